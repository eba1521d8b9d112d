#pragma once

#include <benchmark/benchmark.h>
#include <cstddef>
#include <filesystem>

// A scaled preferences file in the system's temporary folder for one benchmark program,
// removed again when it goes away. Its bytes are read once so that every measurement starts
// from the page cache rather than from the disk.
class BenchFile
{
public:
    explicit BenchFile(std::size_t targetBytes);
    ~BenchFile();

    BenchFile(const BenchFile&) = delete;
    BenchFile& operator=(const BenchFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::size_t size() const { return size_; }

private:
    std::filesystem::path path_;
    std::size_t size_ = 0;
};

// The baseline every file benchmark compares against: pugixml loading the file, nothing more.
void bareLoad(benchmark::State& state, const BenchFile* file);
