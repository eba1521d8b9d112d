/*
 * Collects the time of every successful repetition by case name while passing the runs on to the
 * console report, then prints one ratio per registered pair from the medians. Finalize does this
 * for the current process; printRatios also accepts medians from elsewhere.
 */
#include "bench/ratioreporter.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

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
        // With repetitions the library also reports aggregates such as the mean, which must not
        // count as measurements. The name is recorded before this test so that failed cases are
        // remembered.
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        Times& times = times_[run.run_name.function_name];
        // Adjusted times are per iteration in the case's own time unit, so both sides of a pair
        // must be registered with the same unit.
        times.real.push_back(run.GetAdjustedRealTime());
        times.cpu.push_back(run.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // For example 1, 2, 9 gives 2, and 1, 2, 4, 9 gives 3.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::map<std::string, Median> measured = medians();
    // A case that failed has no time, and its pair says so.
    for (const std::string& name : ran_)
        measured.emplace(name, Median{});
    printRatios(measured);
}

std::map<std::string, RatioReporter::Median> RatioReporter::medians() const
{
    std::map<std::string, Median> result;
    for (const auto& [name, times] : times_)
        result[name] = Median{medianOf(times.real), medianOf(times.cpu)};
    return result;
}

void RatioReporter::printRatios(const std::map<std::string, Median>& medians) const
{
    for (const auto& [candidate, baseline] : pairs_) {
        const auto found = medians.find(candidate);
        const auto base = medians.find(baseline);
        if (found == medians.end() || base == medians.end())
            continue;
        const Median& times = found->second;
        const Median& baseTimes = base->second;
        // Zero stands for no measurement and would also break the division below.
        if (times.real <= 0 || times.cpu <= 0 || baseTimes.real <= 0 || baseTimes.cpu <= 0) {
            std::printf("ratio %s / %s: not measured\n", candidate.c_str(), baseline.c_str());
            continue;
        }
        std::printf("ratio %s / %s: %.3fx wall-clock, %.3fx CPU\n", candidate.c_str(),
                    baseline.c_str(), times.real / baseTimes.real, times.cpu / baseTimes.cpu);
    }
    std::fflush(stdout);
}
