/*
 * Checks, through real files in a "Restored Configs" folder, how backup names are parsed, how a
 * copy of the game's file is saved at start-up and how older start-up copies are pruned. The tests
 * that touch files build a TestEnvironment, write files with chosen names and bytes, call the
 * storage function, then compare its result with the folder's listing. Names matter because they
 * carry the stamp, number and client by which copies are ordered and grouped. Tables of rows drive
 * most tests, while the two failure tests force an error in a rename or a removal and check what
 * is left.
 */
#include "storage/gamepaths.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"
#include "storage/startupcopies.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

// The copies of the game's file made at start-up and the thinning of them.
class StartupCopiesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests and first calls the slot of the same name ending in
    // _data, if there is one, to fill the table. Renaming a test without its _data slot leaves it
    // with no rows to fetch.
    void backupNames_data();
    void backupNames();
    void copyAtStart_data();
    void copyAtStart();
    void copyAtStart_nameOfThisSecondTaken_data();
    void copyAtStart_nameOfThisSecondTaken();
    void copyAtStart_failedWriteThrowsAndLeavesNothing();
    void prune_data();
    void prune();
    void prune_fileThatCannotBeRemovedStays();
};

// Well-formed XML, because a start-up save reports damaged input instead of copying it. It must
// also differ from the "<other/>" that stands for a changed copy.
static const QByteArray gameBytes =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume></soundPrefs>"
    "</scriptsPreferences></root>\n";

// Built from the current directory at the time of the call, so it names the same folder as the
// relative "Restored Configs/" paths used elsewhere here only while that directory stays the same.
static QString restoredConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

// Lists hidden entries and folders too, so a leftover temporary file or a stray folder shows up as
// a difference. A folder that doesn't exist gives an empty list.
static QStringList backupEntries()
{
    QStringList entries =
        QDir(restoredConfigs()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // QDir's own order ignores case; sorting again gives the same order as the QStringList::sort()
    // that prune() applies to its expected names.
    entries.sort();
    return entries;
}

// Goes through UTF-8 rather than the platform's narrow encoding, so that names such as
// "копія_start.xml" compare correctly.
static QString text(const fs::path& path)
{
    return QString::fromStdString(pathToUtf8(path));
}

// Writes "name=same" (the game's bytes) or "name=other" entries into "Restored Configs".
static void writeCopies(const TestEnvironment& env, const QStringList& copies)
{
    // The part before the first "=" is the file name. An entry that doesn't end in "=same" gets
    // "<other/>", so a mistyped suffix counts as other bytes.
    for (const QString& entry : copies)
        env.writeFile(QStringLiteral("Restored Configs/") + entry.section(QLatin1Char('='), 0, 0),
                      entry.endsWith(QLatin1String("=same")) ? gameBytes : QByteArray("<other/>"));
}

// The first seven rows are names that must parse, covering the three clients, copies with and
// without the start mark, and numbers. The remaining rows must be refused.
void StartupCopiesTest::backupNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<QString>("client"); // its key

    // A name without a number parses as number 1, so numbers written out begin at _02. A name
    // without a client tag belongs to "main".
    QTest::newRow("plain") << "preferences_2024_03_01_235959.xml" << true << "2024_03_01_235959"
                           << 1 << false << "main";
    QTest::newRow("numbered") << "preferences_2024_03_01_235959_02.xml" << true
                              << "2024_03_01_235959" << 2 << false << "main";
    QTest::newRow("at start") << "preferences_2024_03_01_235959_start.xml" << true
                              << "2024_03_01_235959" << 1 << true << "main";
    QTest::newRow("at start, numbered") << "preferences_2024_03_01_235959_start_17.xml" << true
                                        << "2024_03_01_235959" << 17 << true << "main";
    QTest::newRow("common test") << "preferences_ct_2024_03_01_235959.xml" << true
                                 << "2024_03_01_235959" << 1 << false << "ct";
    QTest::newRow("common test at start, numbered")
        << "preferences_ct_2024_03_01_235959_start_03.xml" << true << "2024_03_01_235959" << 3
        << true << "ct";
    QTest::newRow("sandbox") << "preferences_sb_2024_03_01_235959_02.xml" << true
                             << "2024_03_01_235959" << 2 << false << "sandbox";
    // Each name misses the pattern narrowly. For example, _01 is refused because the first copy of
    // a second has no number, _2 because a number takes two digits, and _02_start because the
    // number comes after the start mark. The .XML row shows that case counts, and the .bak and
    // old_ rows that the whole name must match.
    const QStringList others = {"my_start.xml",
                                "preferences.xml",
                                "preferences_2024_03_01_2359.xml",
                                "preferences_2024_03_01_235959_01.xml",
                                "preferences_2024_03_01_235959_2.xml",
                                "preferences_2024_03_01_235959_start_2.xml",
                                "preferences_2024_03_01_235959_startup.xml",
                                "preferences_2024_03_01_235959_02_start.xml",
                                "preferences_2024_03_01_235959.xml.bak",
                                "preferences_2024-03-01_235959.xml",
                                "preferences_2024_03_01_235959.XML",
                                "old_preferences_2024_03_01_235959.xml",
                                "preferences_ct.xml",
                                "preferences_ct_2024_03_01_2359.xml",
                                "preferences_ct__2024_03_01_235959.xml",
                                "preferences_xx_2024_03_01_235959.xml",
                                "preferences_sb_ct_2024_03_01_235959.xml"};
    // The values after false are only fillers for the remaining columns; backupNames() returns
    // before it looks at them.
    for (const QString& other : others)
        QTest::newRow(qPrintable(other)) << other << false << QString() << 0 << false << QString();
}

void StartupCopiesTest::backupNames()
{
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QFETCH(QString, stamp);
    QFETCH(int, number);
    QFETCH(bool, atStart);
    QFETCH(QString, client);

    const auto parsed = parseBackupFileName(name.toStdString());
    QCOMPARE(parsed.has_value(), ours);
    // For a refused name there is no parsed value, so the reads through parsed-> below must not be
    // reached.
    if (!ours)
        return;
    QCOMPARE(QString::fromStdString(parsed->stamp), stamp);
    QCOMPARE(parsed->number, number);
    QCOMPARE(parsed->atStart, atStart);
    QCOMPARE(QString::fromUtf8(gameClientInfo(parsed->client).key), client);
}

void StartupCopiesTest::copyAtStart_data()
{
    QTest::addColumn<QByteArray>("game"); // null: no game file
    QTest::addColumn<QStringList>("copies");
    QTest::addColumn<QString>("expected"); // "none", "unchanged", "damaged" or "saved"

    QTest::newRow("no game file") << QByteArray() << QStringList() << "none";
    QTest::newRow("no copy yet") << gameBytes << QStringList() << "saved";
    // Two copies share the stamp 2021_05_06_070809, and number 2 counts as newer than the
    // unnumbered one. Its bytes match the game's, so nothing is saved even though the other two
    // differ. It also shows that a copy without the start mark is compared.
    QTest::newRow("newest copy by its name holds the same bytes")
        << gameBytes
        << QStringList{"preferences_2020_01_01_000000_start.xml=other",
                       "preferences_2021_05_06_070809_02.xml=same",
                       "preferences_2021_05_06_070809.xml=other"}
        << "unchanged";
    // Only the newest copy is compared. A match further back doesn't prevent a new save, so going
    // back to earlier settings is recorded as a change.
    QTest::newRow("an older copy holds the same bytes, the newest others")
        << gameBytes
        << QStringList{"preferences_2020_01_01_000000.xml=same",
                       "preferences_2021_05_06_070809_start.xml=other"}
        << "saved";
    // "my_start.xml" and "zzz.xml" sort after the 2020 copy and hold the same bytes, so the row
    // would give "unchanged" if foreign names were taken into account.
    QTest::newRow("a file of another name does not count")
        << gameBytes
        << QStringList{"preferences_2020_01_01_000000.xml=other", "my_start.xml=same",
                       "zzz.xml=same"}
        << "saved";
    QTest::newRow("the newest copy is another client's")
        << gameBytes
        << QStringList{"preferences_2020_01_01_000000.xml=other",
                       "preferences_ct_2021_05_06_070809_start.xml=same"}
        << "saved";
    QTest::newRow("damaged game file")
        << QByteArray("<root><soundPrefs></root>")
        << QStringList{"preferences_2020_01_01_000000.xml=other"} << "damaged";
    // QByteArray("") is empty but not null, unlike the QByteArray() of the first row. The file
    // therefore exists with no bytes and counts as damaged, not as absent.
    QTest::newRow("empty game file") << QByteArray("") << QStringList() << "damaged";
}

void StartupCopiesTest::copyAtStart()
{
    QFETCH(QByteArray, game);
    QFETCH(QStringList, copies);
    QFETCH(QString, expected);
    TestEnvironment env;
    // A null array writes no file and passes on just the path where the game's file would be.
    const QString gameFile = game.isNull() ? env.gamePreferencesPath() : env.writeGameFile(game);
    writeCopies(env, copies);
    const QStringList before = backupEntries();

    // The stamp in a name has whole seconds. A save at 10:00:00.700 is stamped 10:00:00, which
    // would lie before a start taken in that same second, so start is moved back by one second.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    const StartupCopy copy = saveStartupCopy(utf8ToPath(gameFile.toStdString()));
    const QDateTime end = QDateTime::currentDateTime();

    // The order must follow the values of StartupCopyStatus, as the status is used as the index. A
    // value out of range yields an empty string, which fails the comparison.
    const QStringList statuses = {"none", "unchanged", "damaged", "saved"};
    QCOMPARE(statuses.value(static_cast<int>(copy.status)), expected);
    // Any result but "saved" must return no file and leave the folder's listing as it was.
    if (expected != QLatin1String("saved")) {
        QVERIFY(copy.file.empty());
        QCOMPARE(backupEntries(), before);
        return;
    }
    const QFileInfo made(text(copy.file));
    QCOMPARE(made.absolutePath(), restoredConfigs());
    QStringList after = backupEntries();
    // Once the new name is taken out, the listing must equal the earlier one, which shows that the
    // save added exactly one entry and removed none.
    after.removeOne(made.fileName());
    QCOMPARE(after, before);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(R"(^preferences_(\d{4}_\d\d_\d\d_\d{6})_start\.xml$)"))
            .match(made.fileName());
    QVERIFY2(match.hasMatch(), qPrintable(made.fileName()));
    // Read as local time, like start and end, so the check also fails if the names were stamped in
    // UTC on a machine in another time zone.
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy_MM_dd_HHmmss"));
    QVERIFY2(stamp >= start && stamp <= end, qPrintable(made.fileName()));
    QCOMPARE(readBytes(made.filePath()), game);
}

void StartupCopiesTest::copyAtStart_nameOfThisSecondTaken_data()
{
    QTest::addColumn<QString>("taken"); // what this second's _start name holds
    QTest::addColumn<QString>("expected");
    QTest::newRow("by other bytes: the next number") << "other"
                                                     << "_start_02";
    QTest::newRow("by the same bytes: that file is the copy") << "same"
                                                              << "_start";
}

// Needs a name from the very second in which the save runs, so it reads the stamp before and after
// the call and trusts the result only if both are equal.
void StartupCopiesTest::copyAtStart_nameOfThisSecondTaken()
{
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    TestEnvironment env;
    const QString gameFile = env.writeGameFile(gameBytes);

    // The names are this second's; when the clock moves on meanwhile the case is set up again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Clears what an abandoned attempt left behind; otherwise its files would add to the
        // counts compared below.
        QDir(restoredConfigs()).removeRecursively();
        const QString stamp = QString::fromStdString(backupTimeStamp());
        const QString takenName = QStringLiteral("preferences_%1_start.xml").arg(stamp);
        // A copy dated later with other bytes is the newest, so the game's file counts as changed.
        writeCopies(env, {takenName + QLatin1Char('=') + taken,
                          QStringLiteral("preferences_2999_01_01_000000.xml=other")});
        const QStringList before = backupEntries();

        const StartupCopy copy = saveStartupCopy(utf8ToPath(gameFile.toStdString()));
        // The second changed between making the name and this check, so the save may have used a
        // later stamp and the taken name may not have been met. The attempt is dropped without
        // judging it.
        if (QString::fromStdString(backupTimeStamp()) != stamp)
            continue;

        QVERIFY(copy.status == StartupCopyStatus::Saved);
        const QString name = QStringLiteral("preferences_%1%2.xml").arg(stamp, expected);
        QCOMPARE(text(copy.file.filename()), name);
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + name), gameBytes);
        // The file that held the name must keep its bytes in both rows; a clash must not overwrite
        // it.
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + takenName),
                 taken == QLatin1String("same") ? gameBytes : QByteArray("<other/>"));
        // With "same" the existing file is returned as the saved copy and the count stays, while
        // with "other" the _start_02 file adds one.
        QCOMPARE(backupEntries().size(), before.size() + (taken == QLatin1String("same") ? 0 : 1));
        return;
    }
    QFAIL("the clock moved on during every attempt");
}

void StartupCopiesTest::copyAtStart_failedWriteThrowsAndLeavesNothing()
{
    TestEnvironment env;
    const QString gameFile = env.writeGameFile(gameBytes);
    // Set after the game's file has been written, so the fault is there for the save that follows.
    safewrite_testing::injectFault(safewrite_testing::Fault::Rename);

    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             saveStartupCopy(utf8ToPath(gameFile.toStdString())));
    // Neither a partial copy nor the folder itself may remain after the failure, and the game's
    // own file must be untouched.
    QVERIFY(!QFileInfo::exists(restoredConfigs()));
    QCOMPARE(readBytes(gameFile), gameBytes);
}

// Gives 450 names without the start mark: 300 stamps one minute apart, from 00:00 to 04:59 on 1
// January 2020, with a second copy numbered _02 for each even minute.
static QStringList manyOwnCopies()
{
    QStringList names;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    for (int i = 0; i < 300; ++i) {
        const QString stamp = start.addSecs(i * 60).toString(QStringLiteral("yyyy_MM_dd_HHmmss"));
        names << QStringLiteral("preferences_%1.xml").arg(stamp);
        if (i % 2 == 0)
            names << QStringLiteral("preferences_%1_02.xml").arg(stamp);
    }
    return names;
}

void StartupCopiesTest::prune_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("justSaved");  // empty: none
    QTest::addColumn<QStringList>("pruned"); // in the order removed

    // Listed out of date order. By stamp and then number, the order is 2023_12_31, 2024_03_01
    // unnumbered, 2024_03_01 numbered 02, and 2024_03_02, so a limit of 2 removes the first two.
    const QStringList startCopies = {
        "preferences_2024_03_01_100000_start_02.xml", "preferences_2024_03_02_000000_start.xml",
        "preferences_2024_03_01_100000_start.xml", "preferences_2023_12_31_235959_start.xml"};
    QTest::newRow("the oldest beyond the limit, oldest first")
        << startCopies << 2 << QString()
        << QStringList{"preferences_2023_12_31_235959_start.xml",
                       "preferences_2024_03_01_100000_start.xml"};
    QTest::newRow("at the limit nothing goes") << startCopies << 4 << QString() << QStringList();
    QTest::newRow("a limit below one keeps one")
        << startCopies << 0 << QString()
        << QStringList{"preferences_2023_12_31_235959_start.xml",
                       "preferences_2024_03_01_100000_start.xml",
                       "preferences_2024_03_01_100000_start_02.xml"};
    // The dated names here are from 2001, older than the start-up copies, so they would be the
    // first to go if the pruning took them for its own.
    const QStringList others = {"my_start.xml",
                                "preferences_2001_01_01_000000.xml",
                                "preferences_2001_01_01_000000_02.xml",
                                "preferences_2001_01_01_000000_start.txt",
                                "preferences_2001_01_01_000000_start_1.xml",
                                "preferences_2001_01_01_000000_startup.xml",
                                "копія_start.xml"};
    QTest::newRow("only names of the start-up pattern")
        << startCopies + others << 3 << QString()
        << QStringList{"preferences_2023_12_31_235959_start.xml"};
    // The ct and sb copies are the oldest in the folder but number only two and one, within the
    // limit of 3. The four of the main client exceed it by one, so just its oldest goes.
    QTest::newRow("another client's copies at start count for it alone")
        << startCopies + QStringList{"preferences_ct_2000_01_01_000000_start.xml",
                                     "preferences_ct_2000_01_02_000000_start.xml",
                                     "preferences_sb_2000_01_01_000000_start.xml"}
        << 3 << QString() << QStringList{"preferences_2023_12_31_235959_start.xml"};
    QTest::newRow("hundreds of own copies and restore points are never touched")
        << QStringList{"preferences_2019_01_01_000000_start.xml",
                       "preferences_2030_01_01_000000_start.xml"} +
               manyOwnCopies()
        << 1 << QString() << QStringList{"preferences_2019_01_01_000000_start.xml"};

    // The copy just saved is kept whatever its name says; beyond the limit it is one more.
    const QString newest = QStringLiteral("preferences_2025_01_01_000000_start.xml");
    QTest::newRow("just saved and newest: counts in the limit")
        << startCopies + QStringList{newest} << 2 << newest
        << QStringList{"preferences_2023_12_31_235959_start.xml",
                       "preferences_2024_03_01_100000_start.xml",
                       "preferences_2024_03_01_100000_start_02.xml"};
    // With five copies and a limit of 2, the three oldest are due, and the one just saved is the
    // first of them. It is passed over without another taking its place, so two are removed and
    // three stay.
    const QString setBack = QStringLiteral("preferences_2020_06_01_120000_start.xml");
    QTest::newRow("just saved after the clock was set back: oldest by its name")
        << startCopies + QStringList{setBack} << 2 << setBack
        << QStringList{"preferences_2023_12_31_235959_start.xml",
                       "preferences_2024_03_01_100000_start.xml"};
    // When clocks go back, a copy saved later can carry the earlier time: 02:30 here against
    // 02:45. The only copy due is then the one just saved, so nothing is removed.
    const QString repeatedHour = QStringLiteral("preferences_2024_10_27_023000_start.xml");
    QTest::newRow("just saved in the repeated hour of a time change")
        << QStringList{repeatedHour, "preferences_2024_10_27_024500_start.xml"} << 1 << repeatedHour
        << QStringList();
    // The limit of 1 is filled by the copy dated 2999, which leaves two due. The one just saved is
    // spared and only the January copy goes.
    const QString beforeFuture = QStringLiteral("preferences_2024_05_01_101010_start_02.xml");
    QTest::newRow("just saved, another dated in the future")
        << QStringList{beforeFuture, "preferences_2999_01_01_000000_start.xml",
                       "preferences_2024_01_01_000000_start.xml"}
        << 1 << beforeFuture << QStringList{"preferences_2024_01_01_000000_start.xml"};
}

void StartupCopiesTest::prune()
{
    QFETCH(QStringList, files);
    QFETCH(int, keep);
    QFETCH(QString, justSaved);
    QFETCH(QStringList, pruned);
    TestEnvironment env;
    for (const QString& name : files)
        env.writeFile(QStringLiteral("Restored Configs/") + name, "<root/>");
    // A folder of the pattern is no copy.
    QVERIFY(
        QDir().mkpath(QStringLiteral("Restored Configs/preferences_2000_01_01_000000_start.xml")));

    const fs::path folder = utf8ToPath(restoredConfigs().toStdString());
    // An empty path means that no copy was just saved. Otherwise the path is built on the same
    // folder value that is passed to the pruning.
    const fs::path saved =
        justSaved.isEmpty() ? fs::path() : folder / utf8ToPath(justSaved.toStdString());

    const std::vector<PrunedCopy> outcome = pruneStartupCopies(folder, keep, saved);

    QStringList removed;
    for (const PrunedCopy& copy : outcome) {
        QCOMPARE(QString::fromStdString(copy.error), QString());
        removed << text(copy.file.filename());
    }
    // Compares the order as well as the names, since the outcome lists copies oldest first.
    QCOMPARE(removed, pruned);
    QStringList expected = files;
    for (const QString& name : pruned)
        expected.removeOne(name);
    expected << QStringLiteral("preferences_2000_01_01_000000_start.xml");
    expected.sort();
    QCOMPARE(backupEntries(), expected);
}

void StartupCopiesTest::prune_fileThatCannotBeRemovedStays()
{
    TestEnvironment env;
    const QStringList files = {"preferences_2024_01_01_000000_start.xml",
                               "preferences_2024_01_02_000000_start.xml",
                               "preferences_2024_01_03_000000_start.xml"};
    for (const QString& name : files)
        env.writeFile(QStringLiteral("Restored Configs/") + name, "<root/>");
    // Stands in for the removal step, so the refusal doesn't depend on file permissions, which
    // work differently between platforms and users.
    const auto refuseFirst = [&files](const fs::path& file) {
        if (text(file.filename()) == files[0])
            throw fs::filesystem_error("remove", file,
                                       std::make_error_code(std::errc::permission_denied));
        fs::remove(file);
    };

    const std::vector<PrunedCopy> outcome =
        pruneStartupCopies(utf8ToPath(restoredConfigs().toStdString()), 1, {}, refuseFirst);

    // Checked before the entries are indexed. With three copies and a limit of 1, two are due, and
    // the failed one is reported along with the removed one.
    QCOMPARE(outcome.size(), std::size_t(2));
    QCOMPARE(text(outcome[0].file.filename()), files[0]);
    // The error holds the plain message of the error code, not the longer what() text with the
    // paths in it.
    QCOMPARE(QString::fromStdString(outcome[0].error),
             QString::fromStdString(std::make_error_code(std::errc::permission_denied).message()));
    QCOMPARE(text(outcome[1].file.filename()), files[1]);
    QCOMPARE(QString::fromStdString(outcome[1].error), QString());
    // The refusal neither stops the next removal nor is made up for by removing files[2], so two
    // copies stay despite the limit of 1.
    QCOMPARE(backupEntries(), QStringList({files[0], files[2]}));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(StartupCopiesTest)
#include "tst_startupcopies.moc"
