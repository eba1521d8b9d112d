#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

// Shared by the fuzz targets: a private scratch folder for the files they hand to the code under
// test, and silence for the diagnostics that code writes on every odd input.
namespace fuzzsupport {

// Discards std::cerr and Qt's message log, so that the fuzzer's own output stays readable and
// fast. Qt still formats every message; only the printing is skipped.
void silenceDiagnostics();

// A folder of this process's own under the temporary folder (TMPDIR), removed at exit.
const std::filesystem::path& scratchFolder();

// Replaces the file name in the scratch folder with bytes and returns its path.
std::filesystem::path writeScratchFile(const char* name, std::string_view bytes);

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzzsupport
