#include "bench/benchfile.h"

#include "bench/preferencesgenerator.h"

#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

BenchFile::BenchFile(std::size_t targetBytes)
{
    path_ =
        std::filesystem::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(targetBytes) + ".xml");
    writeScaledPreferences(path_, targetBytes);
    size_ = static_cast<std::size_t>(std::filesystem::file_size(path_));

    std::ifstream warm(path_, std::ios::binary);
    char buffer[1 << 16];
    while (warm.read(buffer, sizeof buffer) || warm.gcount() > 0) {
    }
}

BenchFile::~BenchFile()
{
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}
