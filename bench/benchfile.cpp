/*
 * Writes a generated preferences file, reads it through once and deletes it on destruction, while
 * bareLoad times pugixml on its path.
 */
#include "bench/benchfile.h"

#include "bench/preferencesgenerator.h"

#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <system_error>
#include <unistd.h>

BenchFile::BenchFile(std::size_t targetBytes)
{
    // Process id and target size keep parallel programs and different sizes apart; two files of
    // equal size in one process would share a path.
    path_ =
        std::filesystem::temp_directory_path() / ("tarnwick-bench-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(targetBytes) + ".xml");
    writeScaledPreferences(path_, targetBytes);
    size_ = static_cast<std::size_t>(std::filesystem::file_size(path_));

    std::ifstream warm(path_, std::ios::binary);
    char buffer[1 << 16];
    // The last, short chunk fails the read but still has a gcount above zero.
    while (warm.read(buffer, sizeof buffer) || warm.gcount() > 0) {
    }
}

BenchFile::~BenchFile()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void bareLoad(benchmark::State& state, const BenchFile* file)
{
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(file->path().c_str());
        if (!parsed) {
            state.SkipWithError(parsed.description());
            break;
        }
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file->size()));
}
