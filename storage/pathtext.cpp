#include "storage/pathtext.h"

std::string pathToUtf8(const std::filesystem::path& path)
{
    // C++17: u8string() is std::string holding UTF-8.
    return path.u8string();
}

std::filesystem::path utf8ToPath(const std::string& text)
{
    return std::filesystem::u8path(text);
}
