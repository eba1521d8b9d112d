#pragma once

#include <QString>

// Another program holding a file open without sharing it, as a running game may hold its
// settings file on Windows. Other systems have no such lock: there it holds nothing.
class HeldOpenFile
{
public:
    explicit HeldOpenFile(const QString& path);
    ~HeldOpenFile();

    HeldOpenFile(const HeldOpenFile&) = delete;
    HeldOpenFile& operator=(const HeldOpenFile&) = delete;

    bool holding() const;
    void release();

private:
    void* handle_ = nullptr;
};

// What the program says of such a file, spelled out for expectations.
inline const QString kHeldOpenReasonText = QStringLiteral(
    "файл відкритий іншою програмою (можливо, запущеною грою); закрийте її і спробуйте ще раз");
