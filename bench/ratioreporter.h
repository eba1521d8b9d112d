#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The console report, followed by the ratio of each candidate's time to its baseline's time,
// both measured in the same run. With repetitions the medians of the repetitions are compared.
// Wall-clock and CPU time are both given: on a busy machine the CPU time is the steadier one.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter();

    // Names as registered with benchmark::RegisterBenchmark, e.g. compare("validateFile/1MB",
    // "bareLoad/1MB").
    void compare(const std::string& candidate, const std::string& baseline);
    const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // The median wall-clock and CPU time of a case.
    struct Median
    {
        double real = 0;
        double cpu = 0;
    };
    // The middle of values (the mean of the middle two), 0 for none.
    static double medianOf(std::vector<double> values);
    // Of every case that ran in this process.
    std::map<std::string, Median> medians() const;
    // Prints the ratio of each pair both of whose sides are in medians ("not measured" when a side
    // has no time), as Finalize does for the cases of this process.
    void printRatios(const std::map<std::string, Median>& medians) const;

private:
    struct Times
    {
        std::vector<double> real;
        std::vector<double> cpu;
    };

    std::map<std::string, Times> times_;
    // Every case that ran, also one that failed: a pair only one of whose sides the filter chose
    // is not reported.
    std::set<std::string> ran_;
    std::vector<std::pair<std::string, std::string>> pairs_;
};
