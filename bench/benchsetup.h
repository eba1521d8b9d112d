#pragma once

#include <QApplication>
#include <memory>

// Google Benchmark's setup shared by every bench program: repetitions run interleaved, so a busy
// neighbour cannot favour one side of a ratio, seven of them; flags given on the command line come
// after these and win. Returns false when the command line holds a flag it does not know.
bool initializeBenchmarks(int argc, char** argv);

// For the programs that build widgets: an application on the offscreen platform (unless
// QT_QPA_PLATFORM says otherwise) that keeps Qt's debug messages, which widgets under test write
// on every construction, out of the report. Keep it alive for the whole run.
std::unique_ptr<QApplication> startWidgetApplication(char* programName);
