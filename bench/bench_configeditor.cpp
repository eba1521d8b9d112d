// ConfigEditor against bare pugixml on the same file: reading the known settings against a
// bare load, and saving every known setting changed against a bare load plus save. Where a save's
// time goes shows in two more pairs: the save against a bare load plus a save made durable the
// same way (a new file, synced, renamed over the old one, the folder synced), and the safe write
// alone against a plain overwrite of the same bytes.
#include "bench/benchfile.h"
#include "bench/benchsetup.h"
#include "bench/ratioreporter.h"
#include "storage/configeditor.h"
#include "storage/safewrite.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <system_error>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A copy of a generated file that the save benchmarks may rewrite, so that the reading ones
// keep the file as generated.
class WritableCopy
{
public:
    explicit WritableCopy(const BenchFile& source)
        : path_(fs::path(source.path()).replace_extension(".save.xml"))
    {
        fs::copy_file(source.path(), path_, fs::copy_options::overwrite_existing);
    }
    ~WritableCopy()
    {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    WritableCopy(const WritableCopy&) = delete;
    WritableCopy& operator=(const WritableCopy&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void getFilteredSettings(benchmark::State& state, const BenchFile* file)
{
    const ConfigEditor editor;
    for (auto _ : state) {
        const FilteredSettings settings = editor.getFilteredSettings(file->path());
        if (settings.size() != 4) {
            state.SkipWithError("the generated file lacks a category");
            break;
        }
        benchmark::DoNotOptimize(settings.begin()->second.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file->size()));
}

void bareLoadSave(benchmark::State& state, const WritableCopy* file)
{
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(file->path().c_str());
        if (!parsed || !document.save_file(file->path().c_str(), "\t")) {
            state.SkipWithError("bare load or save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file->path())));
}

// What a durable replacement must add to a bare save, done by hand: the bytes go to a new file,
// which is synced and renamed over the old one, and the folder is synced so the rename lasts.
bool replaceDurably(const pugi::xml_document& document, const fs::path& target)
{
    const fs::path temporary = fs::path(target).concat(".new");
    if (!document.save_file(temporary.c_str(), "\t"))
        return false;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || std::rename(temporary.c_str(), target.c_str()) != 0)
        return false;
    const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void durableLoadSave(benchmark::State& state, const WritableCopy* file)
{
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(file->path().c_str());
        if (!parsed || !replaceDurably(document, file->path())) {
            state.SkipWithError("load or durable save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file->path())));
}

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same bytes written over the file in place, as pugixml's save_file does: truncated and
// rewritten, nothing synced.
void plainOverwrite(benchmark::State& state, const WritableCopy* file)
{
    const std::string bytes = fileBytes(file->path());
    for (auto _ : state) {
        const int fd = ::open(file->path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        std::size_t written = 0;
        while (fd >= 0 && written < bytes.size()) {
            const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (step <= 0)
                break;
            written += static_cast<std::size_t>(step);
        }
        if (fd < 0 || ::close(fd) != 0 || written != bytes.size()) {
            state.SkipWithError("plain overwrite failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void safeWrite(benchmark::State& state, const WritableCopy* file)
{
    const std::string bytes = fileBytes(file->path());
    for (auto _ : state)
        writeFileReplacing(file->path(), bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Two versions of the file's known settings with every value different, so that each save
// really changes every known element.
std::vector<FilteredSettings> changedVersions(const fs::path& path)
{
    const FilteredSettings read = ConfigEditor().getFilteredSettings(path);
    std::vector<FilteredSettings> versions(2, read);
    for (std::size_t i = 0; i < versions.size(); ++i)
        for (auto& [category, pairs] : versions[i])
            for (auto& [key, value] : pairs)
                value = std::to_string(i) + "." + std::to_string(key.size());
    return versions;
}

void saveFilteredSettings(benchmark::State& state, const WritableCopy* file)
{
    const ConfigEditor editor;
    const std::vector<FilteredSettings> versions = changedVersions(file->path());
    std::size_t turn = 0;
    for (auto _ : state)
        editor.saveFilteredSettings(file->path(), versions[turn++ % versions.size()]);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(file->path())));
}

} // namespace

int main(int argc, char** argv)
{
    if (!initializeBenchmarks(argc, argv))
        return 1;

    const BenchFile small(1u << 20);
    const BenchFile large(20u << 20);
    const WritableCopy smallCopy(small);
    const WritableCopy largeCopy(large);

    RatioReporter reporter;
    const auto add = [&reporter](const std::string& candidate, const std::string& baseline,
                                 auto candidateFunction, auto baselineFunction, auto file) {
        benchmark::RegisterBenchmark(baseline.c_str(), baselineFunction, file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(candidate.c_str(), candidateFunction, file)
            ->Unit(benchmark::kMillisecond);
        reporter.compare(candidate, baseline);
    };
    for (const auto& [label, file, copy] :
         {std::tuple{"1MB", &small, &smallCopy}, std::tuple{"20MB", &large, &largeCopy}}) {
        const std::string size = label;
        add("getFilteredSettings/" + size, "bareLoad/" + size, getFilteredSettings, bareLoad, file);
        add("saveFilteredSettings/" + size, "bareLoadSave/" + size, saveFilteredSettings,
            bareLoadSave, copy);
        reporter.compare("saveFilteredSettings/" + size, "durableLoadSave/" + size);
        // The price of durability itself.
        reporter.compare("durableLoadSave/" + size, "bareLoadSave/" + size);
        benchmark::RegisterBenchmark(("durableLoadSave/" + size).c_str(), durableLoadSave, copy)
            ->Unit(benchmark::kMillisecond);
        add("safeWrite/" + size, "plainOverwrite/" + size, safeWrite, plainOverwrite, copy);
    }
    return runBenchmarks(reporter);
}
