#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A private working directory with APPDATA pointing inside it, for the Qt-free core's tests.
// Written against the standard library only, so that the same tests run on Windows.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();

    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path appData() const { return root_ / "AppData"; }

    static void setAppData(const std::filesystem::path& value);
    static void unsetAppData();

private:
    std::filesystem::path root_;
    std::filesystem::path previousDir_;
    std::optional<std::filesystem::path::string_type> previousAppData_;
};

// The platform's separator and text-mode line end, spelled out so expectations do not depend on
// the code under test.
#ifdef _WIN32
inline const std::string kSep = "\\";
inline const std::string kLineEnd = "\r\n";
#else
inline const std::string kSep = "/";
inline const std::string kLineEnd = "\n";
#endif

std::filesystem::path u8(const char* text);
std::string readAll(const std::filesystem::path& path);
void writeAll(const std::filesystem::path& path, const std::string& bytes);
void makeReadOnly(const std::filesystem::path& path);
// Names in a folder, sorted (hidden ones included).
std::string listFolder(const std::filesystem::path& folder);
