// Stands in for the game in tests: copied under the game's executable name and started, it runs
// until its standard input closes, then, as the game writes its settings from memory when it
// exits, puts the bytes of one file into another and ends.
//
//   standin [<bytes file> <preferences file>]
//
// It says "running" on its standard output once it is up.

#include <cstdio>
#include <string>

#ifdef _WIN32
// shellapi.h needs the types windows.h declares first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#endif

namespace {

#ifdef _WIN32
using Path = std::wstring;

// The arguments in UTF-16: the test's folders may have names outside the ANSI code page.
bool pathArguments(Path& source, Path& target)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const bool given = arguments && count == 3;
    if (given) {
        source = arguments[1];
        target = arguments[2];
    }
    LocalFree(arguments);
    return given;
}

std::FILE* openFile(const Path& path, const wchar_t* mode)
{
    return _wfopen(path.c_str(), mode);
}
#define MODE(text) L##text
#else
using Path = std::string;

bool pathArguments(int argc, char** argv, Path& source, Path& target)
{
    if (argc != 3)
        return false;
    source = argv[1];
    target = argv[2];
    return true;
}

std::FILE* openFile(const Path& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}
#define MODE(text) text
#endif

bool readAll(const Path& path, std::string& bytes)
{
    std::FILE* in = openFile(path, MODE("rb"));
    if (!in)
        return false;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, read);
    const bool complete = !std::ferror(in);
    std::fclose(in);
    return complete;
}

// In place, as the game writes its file: no temporary file, no rename.
bool writeAll(const Path& path, const std::string& bytes)
{
    std::FILE* out = openFile(path, MODE("wb"));
    if (!out)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    Path source;
    Path target;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    const bool writesOnExit = pathArguments(source, target);
#else
    const bool writesOnExit = pathArguments(argc, argv, source, target);
#endif

    std::puts("running");
    std::fflush(stdout);

    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }

    if (!writesOnExit)
        return 0;
    std::string bytes;
    if (!readAll(source, bytes) || !writeAll(target, bytes)) {
        std::fputs("standin: cannot write the settings\n", stderr);
        return 1;
    }
    return 0;
}
