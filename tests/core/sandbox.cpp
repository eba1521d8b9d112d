/*
 * Gives a test a throwaway folder as its working directory and points APPDATA at a subfolder of
 * it, then puts both back when the object is destroyed. Both settings belong to the whole process,
 * so two live sandboxes on different threads would disturb each other. The free functions read and
 * write exact bytes and list sorted names, so a test can compare whole contents; relative paths
 * given to them land inside the live sandbox.
 */
#include "sandbox.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// Keeps an unset variable (no value) apart from an empty one, so that the destructor knows whether
// to put a value back or remove the variable.
std::optional<fs::path::string_type> readAppDataVariable()
{
#ifdef _WIN32
    const wchar_t* value = _wgetenv(L"APPDATA");
#else
    const char* value = std::getenv("APPDATA");
#endif
    if (value == nullptr)
        return std::nullopt;
    return fs::path::string_type(value);
}

} // namespace

// The old directory and APPDATA are captured in the initializer list, before the body changes
// either.
Sandbox::Sandbox() : previousDir_(fs::current_path()), previousAppData_(readAppDataVariable())
{
    std::random_device random;
    root_ = fs::temp_directory_path() / ("tarnwick-core-" + std::to_string(random()));
    fs::create_directories(appData());
    fs::current_path(root_);
    setAppData(appData());
}

Sandbox::~Sandbox()
{
    // Leaves the folder first, because Windows does not remove a process's current directory.
    fs::current_path(previousDir_);
    if (previousAppData_)
        setAppData(fs::path(*previousAppData_));
    else
        unsetAppData();
    std::error_code ignored;
    // Read-only files left by a test would stop the clean-up on Windows.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

void Sandbox::setAppData(const fs::path& value)
{
#ifdef _WIN32
    _wputenv_s(L"APPDATA", value.c_str());
#else
    setenv("APPDATA", value.c_str(), 1);
#endif
}

void Sandbox::unsetAppData()
{
#ifdef _WIN32
    // For the Windows runtime an empty value removes the variable.
    _wputenv_s(L"APPDATA", L"");
#else
    unsetenv("APPDATA");
#endif
}

fs::path u8(const char* text)
{
    return fs::u8path(text);
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("test: cannot read " + path.u8string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("test: cannot write " + path.u8string());
}

void makeReadOnly(const fs::path& path)
{
#ifdef _WIN32
    if (!SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY))
        throw std::runtime_error("test: cannot set the read-only attribute");
#else
    if (chmod(path.c_str(), 0444) != 0)
        throw std::runtime_error("test: cannot make the file read-only");
#endif
}

std::string listFolder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().u8string());
    // Directory iteration order is unspecified, so expected lists rely on this sort.
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : "|") + name;
    return joined;
}
