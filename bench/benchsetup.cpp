#include "bench/benchsetup.h"

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool listPairsOnly = false;

} // namespace

bool initializeBenchmarks(int argc, char** argv)
{
    std::vector<char*> args{argv[0]};
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string repetitions = "--benchmark_repetitions=7";
    args.push_back(interleave.data());
    args.push_back(repetitions.data());
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--list-pairs")
            listPairsOnly = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

int runBenchmarks(RatioReporter& reporter)
{
    if (listPairsOnly) {
        for (const auto& [candidate, baseline] : reporter.pairs())
            std::printf("%s\t%s\n", candidate.c_str(), baseline.c_str());
    } else {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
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
