/*
 * Gives a test its own working directory and APPDATA, and offers helpers to put files there and
 * read them back. The constructor remembers the old state, makes the folders and switches over;
 * the destructor switches back. Since this state belongs to the whole process, two environments
 * alive at once must end in reverse order.
 */
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdlib>
#endif

TestEnvironment::TestEnvironment()
    : previousDir_(QDir::currentPath()),
      previousAppData_(qEnvironmentVariable("APPDATA")),
      hadAppData_(qEnvironmentVariableIsSet("APPDATA"))
{
    QDir root(root_.path());
    root.mkpath(QStringLiteral("work"));
    root.mkpath(QStringLiteral("appdata"));
    // The folder must exist by now, or the change of directory fails; isValid() would then show
    // it.
    QDir::setCurrent(workDir());
    setEnvironmentText("APPDATA", appDataDir());
}

TestEnvironment::~TestEnvironment()
{
    // This has to come before root_ is destroyed after this body, since Windows does not remove a
    // folder that is some process's current directory.
    QDir::setCurrent(previousDir_);
    // An empty APPDATA and an unset one read alike as text, so the flag decides which of them to
    // restore.
    if (hadAppData_)
        setEnvironmentText("APPDATA", previousAppData_);
    else
        qunsetenv("APPDATA");
}

bool TestEnvironment::isValid() const
{
    // The canonical form is compared because the temporary folder may be reached through a link,
    // while the current path comes back resolved.
    return root_.isValid() && QDir::currentPath() == QFileInfo(workDir()).canonicalFilePath();
}

QString TestEnvironment::workDir() const
{
    return root_.filePath(QStringLiteral("work"));
}

QString TestEnvironment::appDataDir() const
{
    return QDir::toNativeSeparators(root_.filePath(QStringLiteral("appdata")));
}

QString TestEnvironment::gamePreferencesPath() const
{
    return QDir::toNativeSeparators(appDataDir() +
                                    QStringLiteral("/Wargaming.net/WorldOfTanks/preferences.xml"));
}

static QString writeAt(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // qFatal ends the whole test program, so callers get a path only for a file that was written
    // in full.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("test setup: cannot write %s", qPrintable(path));
    return QFileInfo(path).absoluteFilePath();
}

QString TestEnvironment::writeFile(const QString& relativePath, const QByteArray& bytes) const
{
    return writeAt(QDir(workDir()).filePath(relativePath), bytes);
}

QString TestEnvironment::writeGameFile(const QByteArray& bytes) const
{
    return QDir::toNativeSeparators(writeAt(gamePreferencesPath(), bytes));
}

void setEnvironmentText(const char* name, const QString& value)
{
#ifdef Q_OS_WIN
    // The C runtime keeps a narrow copy in the ANSI code page beside the wide one; only the wide
    // one carries any text.
    const QString wideName = QString::fromLatin1(name);
    _wputenv_s(reinterpret_cast<const wchar_t*>(wideName.utf16()),
               reinterpret_cast<const wchar_t*>(value.utf16()));
#else
    qputenv(name, value.toUtf8());
#endif
}

bool runningUnderWine()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and the one in Windows does not.
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString testDataPath(const QString& fileName)
{
    return QStringLiteral(TARNWICK_TEST_DATA_DIR "/") + fileName;
}
