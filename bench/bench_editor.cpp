// Building the settings editor for a very large FilteredSettings against filling a bare
// QTreeWidget with the same rows: rules, hints, fonts and the delegates should add little to
// what the tree itself costs. A second pair also shows and paints both once, which adds fitting
// the name column to its contents on the editor's side.
#include "bench/benchsetup.h"
#include "bench/ratioreporter.h"
#include "editor/configeditdialog.h"
#include "editor/settingrules.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int rowCount = 20000;

// Rows spread over the four categories, cycling through catalogue keys of every kind and keys
// without a rule, as a file with many repeated elements would give them.
FilteredSettings largeSettings()
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> keysByCategory = {
        {"Control Settings",
         {"arcadeMode/horzInvert", "sniperMode/sensitivity", "postMortemMode/sensitivity"}},
        {"Device Settings", {"windowedWidth", "gamma", "tripleBuffering", "aspectRatio"}},
        {"Graphics Settings",
         {"TEXTURE_QUALITY", "HAVOK_ENABLED", "graphicsSettingsVersion", "CUSTOM_LABEL"}},
        {"Sound Settings", {"masterVolume", "soundMode", "bass_boost"}},
    };
    FilteredSettings settings;
    for (int i = 0; i < rowCount; ++i) {
        const auto& [category, keys] = keysByCategory[i % keysByCategory.size()];
        const std::string& key = keys[(i / keysByCategory.size()) % keys.size()];
        settings[category].emplace_back(key, std::to_string(i % 3));
    }
    return settings;
}

void fillBareTree(QTreeWidget& tree, const FilteredSettings& settings)
{
    tree.setColumnCount(2);
    for (const auto& [category, pairs] : settings) {
        auto* categoryItem = new QTreeWidgetItem({QString::fromStdString(category)});
        QList<QTreeWidgetItem*> rows;
        rows.reserve(static_cast<qsizetype>(pairs.size()));
        for (const auto& [key, value] : pairs)
            rows.append(
                new QTreeWidgetItem({QString::fromStdString(key), QString::fromStdString(value)}));
        categoryItem->addChildren(rows);
        tree.addTopLevelItem(categoryItem);
        categoryItem->setExpanded(true);
    }
}

// Shown and painted once: what the user waits for before the window appears.
void showAndPaint(QWidget& widget)
{
    widget.resize(600, 450);
    widget.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(widget.grab());
}

void bareTree(benchmark::State& state, const FilteredSettings* settings)
{
    for (auto _ : state) {
        QTreeWidget tree;
        fillBareTree(tree, *settings);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void editorDialog(benchmark::State& state, const FilteredSettings* settings)
{
    for (auto _ : state) {
        ConfigEditDialog dialog(*settings, "preferences.xml");
        benchmark::DoNotOptimize(dialog.windowTitle());
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void bareTreeShown(benchmark::State& state, const FilteredSettings* settings)
{
    for (auto _ : state) {
        QTreeWidget tree;
        fillBareTree(tree, *settings);
        showAndPaint(tree);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void editorDialogShown(benchmark::State& state, const FilteredSettings* settings)
{
    for (auto _ : state) {
        ConfigEditDialog dialog(*settings, "preferences.xml");
        showAndPaint(dialog);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

} // namespace

int main(int argc, char** argv)
{
    const auto application = startWidgetApplication(argv[0]);

    if (!initializeBenchmarks(argc, argv))
        return 1;

    const FilteredSettings settings = largeSettings();
    RatioReporter reporter;
    const std::pair<const char*, const char*> pairs[] = {
        {"editorDialog/20000rows", "bareTree/20000rows"},
        {"editorDialogShown/20000rows", "bareTreeShown/20000rows"},
    };
    benchmark::RegisterBenchmark(pairs[0].second, bareTree, &settings)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(pairs[0].first, editorDialog, &settings)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(pairs[1].second, bareTreeShown, &settings)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(pairs[1].first, editorDialogShown, &settings)
        ->Unit(benchmark::kMillisecond);
    for (const auto& [candidate, baseline] : pairs)
        reporter.compare(candidate, baseline);
    return runBenchmarks(reporter);
}
