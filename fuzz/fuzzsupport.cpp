/*
 * Gives fuzz targets a scratch folder, created when first asked for, and a writer that replaces
 * one file in it on each run. It also swaps the diagnostic outputs for sinks that drop what they
 * get.
 */
#include "fuzzsupport.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzzsupport {

namespace {

class NullBuffer : public std::streambuf
{
protected:
    // Returning eof would mean failure and set the stream's error state; not_eof() turns even an
    // eof argument into success.
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

void removeScratchFolder()
{
    std::error_code ignored;
    fs::remove_all(scratchFolder(), ignored);
}

} // namespace

void silenceDiagnostics()
{
    // Static, because std::cerr keeps using the buffer after this function returns.
    static NullBuffer discard;
    std::cerr.rdbuf(&discard);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

const fs::path& scratchFolder()
{
    static const fs::path folder = [] {
        const fs::path path =
            fs::temp_directory_path() / ("tarnwick-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path);
        std::atexit(removeScratchFolder);
        return path;
    }();
    return folder;
}

fs::path writeScratchFile(const char* name, std::string_view bytes)
{
    const fs::path path = scratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a failure at that point is caught by the check too.
    out.close();
    if (!out) {
        // Without the file every run would test nothing; stop loudly instead.
        std::fprintf(stderr, "fuzz harness: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

} // namespace fuzzsupport
