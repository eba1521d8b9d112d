#pragma once

#include <QApplication>
#include <memory>

class RatioReporter;

// Makes this process a steady place to measure, before anything else runs (both functions below
// call it; a second call does nothing):
// - It runs on one processor only, the same for every bench process: the last one it may use, or
//   the one TARNWICK_BENCH_CPU names. The processors of a virtual machine need not be equally
//   fast (on this project's machines one ran the same loop 1.5 to 1.8 times slower than the
//   other), and a process that the scheduler put on one or moved to the other measured that, not
//   the code.
// - glibc's allocator keeps what is freed instead of handing the top of its heap back to the
//   system and taking large blocks anew from it: otherwise it adapts its thresholds to whatever
//   happened to be freed first, and a case then either kept its memory or faulted in megabytes
//   again at every iteration (3,000 against 140,000 page faults for the same case in two
//   processes), whichever side of a ratio it was.
void holdMachineSteady();

// Google Benchmark's setup shared by every bench program: repetitions run interleaved, so a busy
// neighbour cannot favour one side of a ratio, seven of them; flags given on the command line come
// after these and win. Returns false when the command line holds a flag it does not know.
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
// on every construction, out of the report. Keep it alive for the whole run.
std::unique_ptr<QApplication> startWidgetApplication(char* programName);
