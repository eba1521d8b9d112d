// Opening the backups list on a folder of 1,000 copies against a bare QTableWidget filled with the
// same 1,000 rows of texts formatted beforehand, after the same folder listing (names and sizes):
// reading the reasons index, the times in the names, the list's own sorting and formatting should
// add little to what the table itself costs, since no copy is ever read.
#include "app/backupsdialog.h"
#include "bench/benchsetup.h"
#include "bench/ratioreporter.h"
#include "gamefile/backupindex.h"
#include "gamefile/commandoutput.h"
#include "storage/logger.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int copyCount = 1000;

// A working directory with "Restored Configs" full of copies of every kind and the index of
// their reasons, made current for the whole run.
struct BackupFolder
{
    QTemporaryDir root;
    QString folder;
    QList<QStringList> texts; // the rows as the list shows them, newest first

    BackupFolder()
    {
        QDir::setCurrent(root.path());
        folder = root.filePath(QStringLiteral("Restored Configs"));
        QDir().mkpath(folder);
        QDir().mkpath(root.filePath(QStringLiteral("User Data")));
        const QByteArray bytes(12 * 1024, 'x');
        const QDateTime start(QDate(2024, 1, 1), QTime(12, 0));
        const QStringList suffixes = {QString(), QStringLiteral("_02"), QStringLiteral("_start"),
                                      QStringLiteral("_start_02")};
        QJsonObject copies;
        for (int i = 0; i < copyCount; ++i) {
            const QString name =
                QStringLiteral("preferences_%1%2.xml")
                    .arg(start.addSecs(i * 3607).toString(QStringLiteral("yyyy_MM_dd_HHmmss")),
                         suffixes[i % suffixes.size()]);
            QFile file(QDir(folder).filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes.left(bytes.size() - i));
            if (i % 3 != 0)
                copies.insert(name, backupreason::beforeApply(QStringLiteral("мій_конфіг.xml")));
        }
        QFile index(BackupIndex::filePath());
        if (index.open(QIODevice::WriteOnly))
            index.write(QJsonDocument(QJsonObject{{QStringLiteral("copies"), copies}}).toJson());

        // Formatted once, here, for the bare table.
        BackupsDialog dialog(output());
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("backupsTable"));
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < BackupsDialog::ColumnCount; ++c)
                row << table->item(r, c)->text();
            texts << row;
        }
    }

    CommandOutput output()
    {
        return CommandOutput(
            nullptr, [](const QString&) {}, logger);
    }

    Logger logger;
};

void bareTable(benchmark::State& state, BackupFolder* backups)
{
    for (auto _ : state) {
        const QFileInfoList entries =
            QDir(backups->folder)
                .entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::NoSort);
        // The listing as a file manager's shows it: names and sizes. On Windows the sizes come
        // with the names; elsewhere each costs a look at the file, on both sides alike.
        qint64 bytes = 0;
        for (const QFileInfo& entry : entries)
            bytes += entry.size();
        benchmark::DoNotOptimize(bytes);
        QTableWidget table(0, BackupsDialog::ColumnCount);
        table.setRowCount(static_cast<int>(entries.size()));
        for (int r = 0; r < backups->texts.size(); ++r)
            for (int c = 0; c < BackupsDialog::ColumnCount; ++c)
                table.setItem(r, c, new QTableWidgetItem(backups->texts[r][c]));
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * copyCount);
}

void backupsDialog(benchmark::State& state, BackupFolder* backups)
{
    const CommandOutput output = backups->output();
    for (auto _ : state) {
        BackupsDialog dialog(output);
        benchmark::DoNotOptimize(&dialog);
    }
    state.SetItemsProcessed(state.iterations() * copyCount);
}

} // namespace

int main(int argc, char** argv)
{
    const auto application = startWidgetApplication(argv[0]);

    if (!initializeBenchmarks(argc, argv))
        return 1;

    BackupFolder backups;
    RatioReporter reporter;
    const char* candidate = "backupsDialog/1000copies";
    const char* baseline = "bareTable/1000copies";
    benchmark::RegisterBenchmark(baseline, bareTable, &backups)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(candidate, backupsDialog, &backups)->Unit(benchmark::kMillisecond);
    reporter.compare(candidate, baseline);
    return runBenchmarks(reporter);
}
