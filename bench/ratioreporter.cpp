#include "bench/ratioreporter.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

// Colour only on a terminal, so that saved reports stay readable.
RatioReporter::RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
{
}

void RatioReporter::compare(const std::string& candidate, const std::string& baseline)
{
    pairs_.emplace_back(candidate, baseline);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        ran_.insert(run.run_name.function_name);
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        Times& times = times_[run.run_name.function_name];
        times.real.push_back(run.GetAdjustedRealTime());
        times.cpu.push_back(run.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const auto& [candidate, baseline] : pairs_) {
        if (!ran_.count(candidate) && !ran_.count(baseline))
            continue;
        const auto found = times_.find(candidate);
        const auto base = times_.find(baseline);
        const double real = found == times_.end() ? 0 : median(found->second.real);
        const double cpu = found == times_.end() ? 0 : median(found->second.cpu);
        const double baseReal = base == times_.end() ? 0 : median(base->second.real);
        const double baseCpu = base == times_.end() ? 0 : median(base->second.cpu);
        if (real <= 0 || cpu <= 0 || baseReal <= 0 || baseCpu <= 0) {
            std::printf("ratio %s / %s: not measured\n", candidate.c_str(), baseline.c_str());
            continue;
        }
        std::printf("ratio %s / %s: %.3fx wall-clock, %.3fx CPU\n", candidate.c_str(),
                    baseline.c_str(), real / baseReal, cpu / baseCpu);
    }
    std::fflush(stdout);
}
