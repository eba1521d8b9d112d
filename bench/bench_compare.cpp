// Opening the comparison of two 1 MB preferences files against opening the settings view of one
// of them. The view validates its file, reads it and shows its tree; the comparison reads both
// files without validating and shows one tree of both, so it should stay within one and a half
// times the view. Also the check at start of what the game changed since last time, against
// pugixml loading the game's file alone: it runs after the window's first paint, and the player
// waits for it there.
#include "app/configcomparedialog.h"
#include "app/settingsview.h"
#include "bench/benchfile.h"
#include "bench/benchsetup.h"
#include "bench/preferencesgenerator.h"
#include "bench/ratioreporter.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gamechanges.h"
#include "storage/configeditor.h"
#include "storage/lastseensettings.h"
#include "storage/logger.h"
#include "validation/filevalidator.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The generated file with every graphics option moved one step, so the two files differ in
// some settings and agree in the rest, as a config and the game's file usually do.
class ChangedCopy
{
public:
    explicit ChangedCopy(const BenchFile& source)
        : path_(fs::path(source.path()).replace_extension(".changed.xml"))
    {
        std::string text = scaledPreferencesText(source.size());
        const std::string closing = "</activeOption>";
        for (std::size_t at = text.find(closing); at != std::string::npos;
             at = text.find(closing, at + closing.size())) {
            // The game pads its values with tabs: the digit is the last one before them.
            std::size_t last = at;
            while (last > 0 && std::isspace(static_cast<unsigned char>(text[last - 1])))
                --last;
            if (last == 0)
                continue;
            char& digit = text[last - 1];
            if (std::isdigit(static_cast<unsigned char>(digit)))
                digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
        }
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~ChangedCopy()
    {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    ChangedCopy(const ChangedCopy&) = delete;
    ChangedCopy& operator=(const ChangedCopy&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Files
{
    const BenchFile* game;
    const ChangedCopy* chosen;
};

// Shown and painted once: what the user waits for before the window appears.
void showAndPaint(QWidget& widget)
{
    widget.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(widget.grab());
}

void settingsView(benchmark::State& state, const Files* files)
{
    const FileValidator validator;
    const ConfigEditor editor;
    for (auto _ : state) {
        const ValidationResult checked = validator.validateFile(files->game->path());
        if (!checked.xmlValid) {
            state.SkipWithError("the generated file is not well-formed");
            break;
        }
        const FilteredSettings settings = editor.getFilteredSettings(files->game->path());
        QDialog* view =
            createSettingsView(nullptr, QStringLiteral("Поточний Конфіг Гри: x"), settings);
        showAndPaint(*view);
        delete view;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files->game->size()));
}

void compareDialog(benchmark::State& state, const Files* files)
{
    const ConfigEditor editor;
    for (auto _ : state) {
        const FilteredSettings chosen = editor.getFilteredSettings(files->chosen->path());
        const ConfigEditor::ReadSettings game = editor.readSettings(files->game->path());
        ConfigCompareDialog dialog(game, chosen, QStringLiteral("x.xml"),
                                   ConfigCompareDialog::FileBytes::Different,
                                   ConfigCompareDialog::ChosenFile::UserConfig);
        showAndPaint(dialog);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * files->game->size()));
}

// A profile whose game file is the 1 MB file and whose record of the last seen settings was taken
// from the changed copy, in a working directory of its own made current for the whole run.
class GameChangesProfile
{
public:
    explicit GameChangesProfile(const Files& files)
    {
        QDir::setCurrent(root_.path());
        qputenv("APPDATA", root_.filePath(QStringLiteral("AppData")).toLocal8Bit());
        const QString gameFolder =
            root_.filePath(QStringLiteral("AppData/Wargaming.net/WorldOfTanks"));
        QDir().mkpath(gameFolder);
        fs::copy_file(files.game->path(), fs::path(gameFolder.toStdString()) / "preferences.xml");
        writeLastSeenSettings(files.chosen->path());
    }

    CommandOutput output()
    {
        return CommandOutput(
            nullptr, [](const QString&) {}, logger_);
    }

private:
    QTemporaryDir root_;
    Logger logger_;
};

void gameChangesCheck(benchmark::State& state, GameChangesProfile* profile)
{
    const CommandOutput output = profile->output();
    for (auto _ : state) {
        const int changed = countGameChanges(output);
        if (changed == 0) {
            state.SkipWithError("the check found no changed setting");
            break;
        }
        benchmark::DoNotOptimize(changed);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto application = startWidgetApplication(argv[0]);

    if (!initializeBenchmarks(argc, argv))
        return 1;

    const BenchFile game(1u << 20);
    const ChangedCopy chosen(game);
    const Files files{&game, &chosen};

    RatioReporter reporter;
    benchmark::RegisterBenchmark("settingsView/1MB", settingsView, &files)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("compareDialog/2x1MB", compareDialog, &files)
        ->Unit(benchmark::kMillisecond);
    reporter.compare("compareDialog/2x1MB", "settingsView/1MB");

    GameChangesProfile profile(files);
    benchmark::RegisterBenchmark("bareLoad/1MB", bareLoad, &game)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("gameChangesCheck/1MB", gameChangesCheck, &profile)
        ->Unit(benchmark::kMillisecond);
    reporter.compare("gameChangesCheck/1MB", "bareLoad/1MB");
    return runBenchmarks(reporter);
}
