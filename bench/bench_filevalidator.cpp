// validateFile against a bare pugixml load of the same file: the checks on top of parsing
// should cost next to nothing.
#include "bench/benchfile.h"
#include "bench/benchsetup.h"
#include "bench/ratioreporter.h"
#include "validation/filevalidator.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

// Creates the validator once outside the timed loop, so only the validateFile calls are measured.
void validateFile(benchmark::State& state, const BenchFile* file)
{
    const FileValidator validator;
    for (auto _ : state) {
        const ValidationResult result = validator.validateFile(file->path());
        // Any failed check or value warning ends the case with an error, so a run that did not
        // validate cleanly gives no time for the ratio. SkipWithError does not leave the loop by
        // itself, hence the break.
        if (!result.xmlValid || !result.structureValid || !result.valueWarnings.empty()) {
            state.SkipWithError("the generated file did not validate cleanly");
            break;
        }
        benchmark::DoNotOptimize(result.valueWarnings.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file->size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (!initializeBenchmarks(argc, argv))
        return 1;

    const BenchFile small(1u << 20);
    const BenchFile large(20u << 20);

    RatioReporter reporter;
    // Only pointers to the two files are registered, so small and large must live until
    // runBenchmarks returns.
    for (const auto& [label, file] : {std::pair{"1MB", &small}, std::pair{"20MB", &large}}) {
        const std::string baseline = std::string("bareLoad/") + label;
        const std::string candidate = std::string("validateFile/") + label;
        benchmark::RegisterBenchmark(baseline.c_str(), bareLoad, file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(candidate.c_str(), validateFile, file)
            ->Unit(benchmark::kMillisecond);
        // The names must equal the registered ones, because the reporter looks times up by name;
        // the candidate comes first.
        reporter.compare(candidate, baseline);
    }
    return runBenchmarks(reporter);
}
