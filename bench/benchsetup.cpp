#include "bench/benchsetup.h"

#include "bench/ratioreporter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool listPairsOnly = false;
// Where the medians of this run are added, and where the ratios are taken from instead of a run.
std::string mediansTo;
std::string ratiosFrom;

bool takeOption(const std::string& argument, const std::string& name, std::string& value)
{
    const std::string prefix = name + "=";
    if (argument.compare(0, prefix.size(), prefix) != 0)
        return false;
    value = argument.substr(prefix.size());
    return true;
}

} // namespace

bool initializeBenchmarks(int argc, char** argv)
{
    std::vector<char*> args{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string repetitions = "--benchmark_repetitions=7";
    args.push_back(interleave.data());
    args.push_back(repetitions.data());
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--list-pairs")
            listPairsOnly = true;
        else if (!takeOption(argument, "--medians-to", mediansTo) &&
                 !takeOption(argument, "--ratios-from", ratiosFrom))
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

int runBenchmarks(RatioReporter& reporter)
{
    int status = 0;
    if (listPairsOnly) {
        for (const auto& [candidate, baseline] : reporter.pairs())
            std::printf("%s\t%s\n", candidate.c_str(), baseline.c_str());
    } else if (!ratiosFrom.empty()) {
        // Lines of "name<TAB>wall<TAB>CPU", as --medians-to writes them; a case measured in
        // several processes has a line from each, and the median of those counts.
        std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> runs;
        std::ifstream in(ratiosFrom);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string name;
            double real = 0;
            double cpu = 0;
            if (std::getline(fields, name, '\t') && fields >> real >> cpu) {
                runs[name].first.push_back(real);
                runs[name].second.push_back(cpu);
            }
        }
        if (!in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", ratiosFrom.c_str());
            status = 1;
        }
        std::map<std::string, RatioReporter::Median> medians;
        for (const auto& [name, times] : runs)
            medians[name] = RatioReporter::Median{RatioReporter::medianOf(times.first),
                                                  RatioReporter::medianOf(times.second)};
        reporter.printRatios(medians);
    } else {
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (!mediansTo.empty()) {
            std::ofstream out(mediansTo, std::ios::app);
            for (const auto& [name, median] : reporter.medians())
                out << name << '\t' << median.real << '\t' << median.cpu << '\n';
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", mediansTo.c_str());
                status = 1;
            }
        }
    }
    benchmark::Shutdown();
    return status;
}

namespace {

void quietDebugMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

std::unique_ptr<QApplication> startWidgetApplication(char* programName)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietDebugMessages);
    // QApplication keeps a reference to its argument count.
    static int argumentCount = 1;
    static char* arguments[] = {programName, nullptr};
    return std::make_unique<QApplication>(argumentCount, arguments);
}
