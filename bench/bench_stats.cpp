// Filling the statistics dialog's vehicle table for a player with 500 vehicles and drawing both
// charts, against filling a bare QTableWidget with the same 500 rows of eight texts: the joined
// rows, numeric sorting, column fitting and the two charts should add little to what the table
// itself costs.
#include "bench/benchsetup.h"
#include "bench/ratioreporter.h"
#include "stats/statschart.h"
#include "stats/statshistory.h"
#include "stats/vehiclestats.h"
#include "stats/vehicletable.h"

#include <QApplication>
#include <QImage>
#include <QTableView>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int vehicleCount = 500;

// Built once before the run and passed to both cases as a const pointer, so both sides work from
// the same data and neither pays for making it.
struct Player
{
    QList<VehicleStat> played;
    VehicleEncyclopedia encyclopedia;
    QList<StatsSnapshot> history;
    QList<QStringList> texts; // the same rows as plain texts, for the bare table
};

Player largePlayer()
{
    const QStringList types = {"lightTank", "mediumTank", "heavyTank", "AT-SPG", "SPG"};
    const QStringList nations = {"ussr",  "germany", "usa",    "uk",     "france", "china",
                                 "japan", "czech",   "sweden", "poland", "italy"};
    Player player;
    for (int i = 0; i < vehicleCount; ++i) {
        // Ids run 1, 17, 33 and so on, so no two vehicles share one.
        const qint64 id = 1 + i * 16;
        // Spreads the battles over 1 to 3000 without random numbers, so every run gets the same
        // table: i = 1 gives 1 + 7919 % 3000 = 1920. Starting at 1 keeps the count from being
        // zero.
        const qint64 battles = 1 + (i * 7919) % 3000;
        // The third value is 40 to 64 percent of the battles, multiplied before the integer
        // division: for i = 1, 1920 * 41 / 100 = 787.
        const VehicleStat stat{id, battles, battles * (40 + i % 25) / 100,
                               battles * (300 + (i * 37) % 2500), i % 5};
        player.played.append(stat);
        // A few vehicles the encyclopedia does not know, as after a game update.
        if (i % 50 != 49)
            player.encyclopedia.insert(id, {QStringLiteral("Vehicle %1").arg(i), 1 + i % 10,
                                            types[i % types.size()], nations[i % nations.size()]});
    }
    // Joining and formatting happen here, outside the timing, so the bare table pays only for its
    // items. Each row needs at least VehicleColumnCount texts, since bareTable indexes that many.
    for (const VehicleRow& row : vehicleRows(player.played, player.encyclopedia))
        player.texts.append({row.name, tierText(row.tier), row.type, row.nation,
                             QString::number(row.battles), fixedTwo(row.winRate),
                             fixedTwo(row.averageDamage), masteryText(row.markOfMastery)});
    // A player who has looked himself up often.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-500);
    // One snapshot a day, from 500 days ago up to yesterday.
    for (int i = 0; i < 500; ++i) {
        StatsSnapshot snapshot;
        snapshot.time = start.addDays(i);
        snapshot.region = QStringLiteral("eu");
        snapshot.accountId = QStringLiteral("500123");
        snapshot.battles = 10000 + i * 12;
        // Wins stay between 50.00 and 50.39 percent of the battles: the first snapshot has 10000 *
        // 5000 / 10000 = 5000.
        snapshot.wins = snapshot.battles * (5000 + i % 40) / 10000;
        player.history.append(snapshot);
    }
    return player;
}

// The table is built and destroyed inside the loop, so freeing its 500 rows of items counts as
// well.
void bareTable(benchmark::State& state, const Player* player)
{
    for (auto _ : state) {
        QTableWidget table;
        // The dimensions come first because setItem needs an existing cell; the table then owns
        // the items.
        table.setColumnCount(VehicleColumnCount);
        table.setRowCount(vehicleCount);
        for (int r = 0; r < player->texts.size(); ++r)
            for (int c = 0; c < VehicleColumnCount; ++c)
                table.setItem(r, c, new QTableWidgetItem(player->texts[r][c]));
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * vehicleCount);
}

// Joins the rows once per iteration and uses them for both the table and the tier chart; the
// history chart draws on the snapshots instead.
void statsVehiclesAndCharts(benchmark::State& state, const Player* player)
{
    // Allocated once outside the loop; both charts paint over the same image in every iteration.
    QImage image(520, 260, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QTableView table;
        setupVehicleTable(&table);
        const QList<VehicleRow> rows = vehicleRows(player->played, player->encyclopedia);
        fillVehicleTable(&table, rows);
        StatsChart tierChart;
        // The chart is never shown, so it gets its size here; render then fills the image exactly.
        tierChart.resize(image.size());
        tierChart.setData(tierChartData(tierSummaries(rows)));
        tierChart.render(&image);
        StatsChart historyChart;
        historyChart.resize(image.size());
        historyChart.setData(historyChartData(player->history));
        historyChart.render(&image);
        // constBits reads the pixels without detaching the image, which could add a copy to the
        // measurement.
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * vehicleCount);
}

} // namespace

int main(int argc, char** argv)
{
    // Must be held in a variable: the widgets need a living QApplication, and dropping the
    // returned pointer would destroy it at once.
    const auto application = startWidgetApplication(argv[0]);

    if (!initializeBenchmarks(argc, argv))
        return 1;

    const Player player = largePlayer();
    RatioReporter reporter;
    // Each name is written once and used for both the registration and the pair, so the two cannot
    // drift apart.
    const char* candidate = "statsVehiclesAndCharts/500vehicles";
    const char* baseline = "bareTable/500vehicles";
    benchmark::RegisterBenchmark(baseline, bareTable, &player)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(candidate, statsVehiclesAndCharts, &player)
        ->Unit(benchmark::kMillisecond);
    reporter.compare(candidate, baseline);
    return runBenchmarks(reporter);
}
