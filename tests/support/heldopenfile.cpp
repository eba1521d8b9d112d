#include "heldopenfile.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

HeldOpenFile::HeldOpenFile(const QString& path)
{
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        handle_ = handle;
#else
    Q_UNUSED(path);
#endif
}

HeldOpenFile::~HeldOpenFile()
{
    release();
}

bool HeldOpenFile::holding() const
{
    return handle_ != nullptr;
}

void HeldOpenFile::release()
{
#ifdef Q_OS_WIN
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
#endif
    handle_ = nullptr;
}
