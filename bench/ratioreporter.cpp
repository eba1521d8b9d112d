#include "bench/ratioreporter.h"

#include <algorithm>
#include <cstdio>

void RatioReporter::compare(const std::string& candidate, const std::string& baseline)
{
    pairs_.emplace_back(candidate, baseline);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
            times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::medianTime(const std::string& name) const
{
    const auto found = times_.find(name);
    if (found == times_.end() || found->second.empty())
        return 0;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const auto& [candidate, baseline] : pairs_) {
        const double candidateTime = medianTime(candidate);
        const double baselineTime = medianTime(baseline);
        if (candidateTime <= 0 || baselineTime <= 0) {
            std::printf("ratio %s / %s: not measured\n", candidate.c_str(), baseline.c_str());
            continue;
        }
        std::printf("ratio %s / %s: %.3fx\n", candidate.c_str(), baseline.c_str(),
                    candidateTime / baselineTime);
    }
    std::fflush(stdout);
}
