#include "bench/benchsetup.h"

#include "bench/ratioreporter.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sched.h>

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

// The processor every bench process runs on, or -1 when none can be chosen.
int chosenProcessor(const cpu_set_t& allowed)
{
    if (const char* named = std::getenv("TARNWICK_BENCH_CPU"); named && *named) {
        char* end = nullptr;
        const long processor = std::strtol(named, &end, 10);
        if (*end != '\0' || processor < 0 || processor >= CPU_SETSIZE ||
            !CPU_ISSET(static_cast<int>(processor), &allowed)) {
            std::fprintf(stderr, "TARNWICK_BENCH_CPU=%s is not a processor this process may use\n",
                         named);
            std::exit(2);
        }
        return static_cast<int>(processor);
    }
    for (int processor = CPU_SETSIZE - 1; processor >= 0; --processor)
        if (CPU_ISSET(processor, &allowed))
            return processor;
    return -1;
}

// Makes this process a steady place to measure, before anything else runs (a second call does
// nothing):
// - It runs on one processor only, the same for every bench process: the last one it may use, or
//   the one TARNWICK_BENCH_CPU names. The processors of a virtual machine need not be equally
//   fast (on this project's machines one ran the same loop 1.5 to 1.8 times slower than the
//   other, and which one changed over time), and a process that the scheduler put on one or moved
//   to the other measured that, not the code.
// - glibc's allocator keeps what is freed instead of handing the top of its heap back to the
//   system and taking large blocks anew from it: otherwise it adapts its thresholds to whatever
//   happened to be freed first, and a case then either kept its memory or faulted in megabytes
//   again at every iteration (3,000 against 140,000 page faults for the same case in two
//   processes), whichever side of a ratio it was.
void holdMachineSteady()
{
    static bool held = false;
    if (held)
        return;
    held = true;

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processor = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                              ? chosenProcessor(allowed)
                              : -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    if (processor >= 0)
        CPU_SET(processor, &one);
    if (processor < 0 || sched_setaffinity(0, sizeof one, &one) != 0)
        std::fprintf(stderr, "cannot keep the benchmarks on one processor: ratios may vary\n");

#ifdef __GLIBC__
    // 32 MiB is the highest mmap threshold glibc accepts; the benchmarks' files are 20 MB.
    if (mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, 1 << 30) != 1)
        std::fprintf(stderr, "cannot hold the allocator's heap: ratios may vary\n");
#endif
}

} // namespace

bool initializeBenchmarks(int argc, char** argv)
{
    holdMachineSteady();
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
    // Before Qt starts any thread of its own, which would otherwise keep every processor.
    holdMachineSteady();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietDebugMessages);
    // QApplication keeps a reference to its argument count.
    static int argumentCount = 1;
    static char* arguments[] = {programName, nullptr};
    return std::make_unique<QApplication>(argumentCount, arguments);
}
