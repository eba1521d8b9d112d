#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// The console report, followed by the ratio of each candidate's time to its baseline's time,
// both measured in the same run. With repetitions the median of the repetitions is compared.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Names as registered with benchmark::RegisterBenchmark, e.g. compare("validateFile/1MB", "bareLoad/1MB").
    void compare(const std::string& candidate, const std::string& baseline);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    double medianTime(const std::string& name) const;

    std::map<std::string, std::vector<double>> times_;
    std::vector<std::pair<std::string, std::string>> pairs_;
};
