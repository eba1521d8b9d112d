#pragma once

#include <QApplication>
#include <memory>

class RatioReporter;

// Google Benchmark's setup shared by every bench program: the process is kept on one processor and
// glibc's heap is held (benchsetup.cpp says why); repetitions run interleaved, so a busy neighbour
// cannot favour one side of a ratio, seven of them; flags given on the command line come after
// these and win. Returns false when the command line holds a flag it does not know.
// --list-pairs makes runBenchmarks print the program's pairs instead of running anything;
// --medians-to=FILE adds each case's medians to FILE after the run; --ratios-from=FILE prints the
// ratios of the pairs from the medians in FILE (of a case kept more than once, the median of those)
// instead of running anything.
bool initializeBenchmarks(int argc, char** argv);

// Runs the benchmarks the command line selects and reports them with their ratios, or with
// --list-pairs prints each pair the reporter compares as "candidate<TAB>baseline", one a line.
// ./dev bench measures every case in a process of its own and takes the ratios from the medians
// so kept, so that no other case's heap, caches or fonts weigh on either side of a ratio. Returns
// the program's exit status.
int runBenchmarks(RatioReporter& reporter);

// For the programs that build widgets: an application on the offscreen platform (unless
// QT_QPA_PLATFORM says otherwise) that keeps Qt's debug messages, which widgets under test write
// on every construction, out of the report. Call it before initializeBenchmarks: it keeps the
// process on one processor and holds the heap first, before Qt starts a thread of its own. Keep it
// alive for the whole run.
std::unique_ptr<QApplication> startWidgetApplication(char* programName);
