/*
 * Each test lays out a working folder on disk, builds a MainWindow there and, by hand, calls
 * saveStartupCopy(), which the constructor leaves undone. It then compares four traces of that
 * call: the files in "Restored Configs", the window's log lines, the operation records and the
 * index in "User Data/backups.json". The helpers resolve paths against the current directory, so a
 * TestEnvironment has to exist before they are used. Settings and files must be in place before
 * the call under test, and init() clears the settings between tests so that limits do not carry
 * over.
 */
#include "app/backupsdialog.h"
#include "app/mainwindow.h"
#include "commandtesting.h"
#include "gamefile/commandoutput.h"
#include "heldopenfile.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "storage/logger.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(OperationRecord)

// The copy of the game's file that the main window keeps at start-up, and the limit on them.
class StartupCopyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs this before each test function and again before each data row, while
    // initTestCase() runs once at the start.
    void init();

    void construction_logsOnlyTheStartUpLines();
    void copyAtStart_data();
    void copyAtStart();
    void copyAtStart_failureIsLoggedAndRecorded();
    void prune_removesTheOldestStartCopiesOnly();
    void prune_lowerLimitWaitsForTheNextCopy();
    void prune_copyJustSavedStaysWhateverItsName();
    void prune_fileHeldOpenStays();
    void cyrillicWorkingFolder();
};

static const QByteArray gameBytes =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume></soundPrefs>"
    "</scriptsPreferences></root>\n";

// The log line ends with the copy's file name, so tests append the name they found on disk.
static const QString savedLine = QStringLiteral("Збережено копію під час запуску: ");

// Worked out anew on each call, so it follows a test that changes the current directory, as
// cyrillicWorkingFolder() does.
static QString restoredConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

// Hidden files and folders count too, so a temporary file left behind by a save would show up as
// an extra entry. Sorting puts names of the stamped form oldest first, which lets tests pick
// copies by index.
static QStringList backupEntries()
{
    QStringList entries =
        QDir(restoredConfigs()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

// A missing file and one that does not parse both give an empty object. Tests that need the index
// to be absent check for the file itself instead.
static QJsonObject indexCopies()
{
    QFile file(QStringLiteral("User Data/backups.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("copies").toObject();
}

void StartupCopyTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // QSettings() takes its location from this name, so the clear() in init() stays within the
    // tests' own settings.
    QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTest"));
}

void StartupCopyTest::init()
{
    // Without this a "backup/keepOnStart" of 1 or a switched-off "backup/onStart" from one test
    // would still hold in the next.
    QSettings().clear();
}

void StartupCopyTest::construction_logsOnlyTheStartUpLines()
{
    TestEnvironment env;
    env.writeGameFile(gameBytes);
    ModalResponder responder;
    MainWindow window;

    auto* area = window.findChild<QPlainTextEdit*>(QStringLiteral("outputLogArea"));
    QStringList lines = area->toPlainText().split(QLatin1Char('\n'));
    // Cuts the 22 characters in front of each message, leaving text that can be compared exactly.
    for (QString& line : lines)
        line = line.mid(22);
    QCOMPARE(lines, QStringList({"Запуск програми...", "Перевірка необхідних папок...",
                                 "Перевірка папок успішно завершена.",
                                 "Файл імені користувача не знайдено або він порожній при старті.",
                                 "Програма готова до роботи."}));
    // operationLog() includes the two records made during construction; commandRecords(), used by
    // the other tests, leaves them out.
    QCOMPARE(operationLog(),
             QList<OperationRecord>({record("Application::Start", true),
                                     record("MainWindow::CheckFolders", true, "Starting check")}));
    // There is a game file and no copy yet, a state in which a copy is due. The empty folder
    // therefore shows that construction does not save one, and the same state yields one copy
    // after the call below.
    QCOMPARE(backupEntries(), QStringList());

    window.saveStartupCopy();

    QCOMPARE(backupEntries().size(), 1);
    QCOMPARE(commandLogLines(window), QStringList{savedLine + backupEntries().first()});
    QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
}

// Null and empty arrays differ here: QByteArray() is null and makes copyAtStart() skip writing
// that file, which an empty but non-null array would not.
void StartupCopyTest::copyAtStart_data()
{
    QTest::addColumn<QByteArray>("game");       // null: no game file
    QTest::addColumn<QByteArray>("newestCopy"); // null: no copy
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("expected"); // "nothing", "damaged" or "saved"

    QTest::newRow("no game file") << QByteArray() << QByteArray("<old/>") << true << "nothing";
    QTest::newRow("unchanged") << gameBytes << gameBytes << true << "nothing";
    QTest::newRow("changed") << gameBytes << QByteArray("<old/>") << true << "saved";
    QTest::newRow("first copy") << gameBytes << QByteArray() << true << "saved";
    // The tag <a> is never closed, so the file is not well-formed XML. It also differs from the
    // newest copy, so being unchanged cannot be why nothing is saved.
    QTest::newRow("damaged") << QByteArray("<root><a></root>") << QByteArray("<old/>") << true
                             << "damaged";
    // Same files as in "changed"; the setting alone turns "saved" into "nothing".
    QTest::newRow("turned off") << gameBytes << QByteArray("<old/>") << false << "nothing";
}

void StartupCopyTest::copyAtStart()
{
    QFETCH(QByteArray, game);
    QFETCH(QByteArray, newestCopy);
    QFETCH(bool, enabled);
    QFETCH(QString, expected);
    TestEnvironment env;
    if (!game.isNull())
        env.writeGameFile(game);
    if (!newestCopy.isNull()) {
        // The older copy holds the game's current bytes. In the "changed" row a comparison with
        // just any copy would find a match and save nothing; only a comparison with the newest one
        // gives "saved".
        env.writeFile(QStringLiteral("Restored Configs/preferences_2001_01_01_000000.xml"), game);
        env.writeFile(QStringLiteral("Restored Configs/preferences_2024_05_01_101010.xml"),
                      newestCopy);
    }
    if (!enabled)
        QSettings().setValue("backup/onStart", false);
    MainWindow window;
    const QStringList before = backupEntries();
    ModalResponder responder;

    window.saveStartupCopy();

    QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
    // Both outcomes leave the folder, the records and the index untouched. They differ in the log:
    // a damaged file is reported there, the other cases stay silent.
    if (expected == QLatin1String("nothing") || expected == QLatin1String("damaged")) {
        QCOMPARE(commandLogLines(window),
                 expected == QLatin1String("damaged")
                     ? QStringList{"Копію під час запуску не збережено: файл налаштувань гри "
                                   "пошкоджений."}
                     : QStringList());
        QCOMPARE(commandRecords(), QList<OperationRecord>());
        QCOMPARE(backupEntries(), before);
        QVERIFY(!QFileInfo::exists(QStringLiteral("User Data/backups.json")));
        return;
    }
    // The name depends on the clock, so it is found by taking the earlier entries away from the
    // present ones.
    QStringList added = backupEntries();
    for (const QString& name : before)
        added.removeOne(name);
    QCOMPARE(added.size(), 1);
    const QString name = added.first();
    // A name such as preferences_2024_05_01_101010_start.xml matches; one with a number after
    // "_start" does not.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^preferences_\d{4}_\d\d_\d\d_\d{6}_start\.xml$)"))
                 .match(name)
                 .hasMatch(),
             qPrintable(name));
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + name), game);
    QCOMPARE(commandLogLines(window), QStringList{savedLine + name});
    QCOMPARE(commandRecords(),
             QList<OperationRecord>({record("Application::StartupCopy", true, name)}));
    // The copies that were placed by hand stay out of the index; saving adds an entry for the new
    // file alone.
    QCOMPARE(indexCopies(), (QJsonObject{{name, "Під час запуску"}}));
}

void StartupCopyTest::copyAtStart_failureIsLoggedAndRecorded()
{
    TestEnvironment env;
    env.writeGameFile(gameBytes);
    MainWindow window;
    // Set after the window is built, so that the fault is there for the save and not for
    // construction.
    safewrite_testing::injectFault(safewrite_testing::Fault::Sync);

    window.saveStartupCopy();

    const QStringList lines = commandLogLines(window);
    QCOMPARE(lines.size(), 1);
    const QString prefix = QStringLiteral("Не вдалося зберегти копію під час запуску: ");
    // The length check demands a reason after the prefix, and the record below must carry that
    // same reason as its details.
    QVERIFY2(lines[0].startsWith(prefix) && lines[0].size() > prefix.size(), qPrintable(lines[0]));
    const QList<OperationRecord> records = commandRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].operation, QStringLiteral("Application::StartupCopy"));
    QVERIFY(!records[0].success);
    QCOMPARE(records[0].details, lines[0].mid(prefix.size()));
    // Hidden files are listed as well, so a partly written temporary file would fail this. The
    // index must not name a copy that was never completed, hence the next check.
    QCOMPARE(QDir(restoredConfigs()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!QFileInfo::exists(QStringLiteral("User Data/backups.json")));
}

void StartupCopyTest::prune_removesTheOldestStartCopiesOnly()
{
    TestEnvironment env;
    env.writeGameFile(gameBytes);
    // Three old start copies and the new one make four, so a limit of 2 removes two.
    QSettings().setValue("backup/keepOnStart", 2);
    // Listed newest first: index 0 survives. Of the two with the same stamp, the plain name counts
    // as older than "_02" and goes first.
    const QStringList oldStartCopies = {"preferences_2024_02_01_000000_start.xml",
                                        "preferences_2024_01_01_000000_start_02.xml",
                                        "preferences_2024_01_01_000000_start.xml"};
    for (const QString& name : oldStartCopies)
        env.writeFile(QStringLiteral("Restored Configs/") + name, "<old/>");
    // The player's own copies, restore points and other files, far more than the limit.
    QStringList others = {"my_start.xml", "preferences_2000_01_01_000000_start.bak"};
    // One stamp per minute from 00:00 to 03:19, two names each, gives 400 files. They are dated
    // before the start copies, so pruning by age without regard to the name's form would take them
    // first.
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    for (int i = 0; i < 200; ++i) {
        const QString stamp = start.addSecs(i * 60).toString(QStringLiteral("yyyy_MM_dd_HHmmss"));
        others << QStringLiteral("preferences_%1.xml").arg(stamp)
               << QStringLiteral("preferences_%1_02.xml").arg(stamp);
    }
    for (const QString& name : others)
        env.writeFile(QStringLiteral("Restored Configs/") + name, "<other/>");
    // The copy at index 1 has no entry, so pruning is tried on a file the index knows and on one
    // it does not.
    env.writeFile(
        QStringLiteral("User Data/backups.json"),
        QJsonDocument(QJsonObject{{"copies", QJsonObject{{oldStartCopies[2], "Під час запуску"},
                                                         {oldStartCopies[0], "Під час запуску"},
                                                         {"my_start.xml", "Вручну"}}}})
            .toJson());
    MainWindow window;

    window.saveStartupCopy();

    QStringList added = backupEntries();
    for (const QString& name : others + oldStartCopies)
        added.removeOne(name);
    QCOMPARE(added.size(), 1);
    const QString made = added.first();
    QStringList remaining = others + QStringList{oldStartCopies[0], made};
    remaining.sort();
    QCOMPARE(backupEntries(), remaining);
    // The new copy is saved before anything is deleted, and deletions run from the oldest on.
    QCOMPARE(commandLogLines(window),
             QStringList({savedLine + made, "Видалено стару копію запуску: " + oldStartCopies[2],
                          "Видалено стару копію запуску: " + oldStartCopies[1]}));
    QCOMPARE(
        commandRecords(),
        QList<OperationRecord>({record("Application::StartupCopy", true, made),
                                record("Application::StartupCopyPrune", true, oldStartCopies[2]),
                                record("Application::StartupCopyPrune", true, oldStartCopies[1])}));
    // The removed copy's entry goes with its file, while the entry for the player's own file is
    // kept.
    QCOMPARE(indexCopies(), (QJsonObject{{oldStartCopies[0], "Під час запуску"},
                                         {"my_start.xml", "Вручну"},
                                         {made, "Під час запуску"}}));
}

void StartupCopyTest::prune_lowerLimitWaitsForTheNextCopy()
{
    TestEnvironment env;
    env.writeGameFile(gameBytes);
    const QStringList startCopies = {"preferences_2024_01_01_000000_start.xml",
                                     "preferences_2024_01_02_000000_start.xml"};
    env.writeFile(QStringLiteral("Restored Configs/") + startCopies[0], "<old/>");
    env.writeFile(QStringLiteral("Restored Configs/") + startCopies[1], gameBytes);
    QSettings().setValue("backup/keepOnStart", 1);
    MainWindow window;

    // The game's file is as the newest copy holds it: no copy, so nothing is pruned either.
    window.saveStartupCopy();
    QCOMPARE(backupEntries(), startCopies);
    QCOMPARE(commandLogLines(window), QStringList());

    // A comment after the root element is still well-formed XML, so the file counts as changed and
    // not as damaged.
    env.writeGameFile(gameBytes + "<!-- changed -->");
    window.saveStartupCopy();
    const QStringList entries = backupEntries();
    // The new copy alone fills the limit of 1, so both earlier ones go, including the one that was
    // the newest until now.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(commandLogLines(window),
             QStringList({savedLine + entries[0], "Видалено стару копію запуску: " + startCopies[0],
                          "Видалено стару копію запуску: " + startCopies[1]}));
}

void StartupCopyTest::prune_copyJustSavedStaysWhateverItsName()
{
    TestEnvironment env;
    env.writeGameFile(gameBytes);
    // Made while the clock was ahead: by its name newer than any copy made today.
    const QString future = QStringLiteral("preferences_2999_01_01_000000_start.xml");
    const QString old = QStringLiteral("preferences_2024_01_01_000000_start.xml");
    env.writeFile(QStringLiteral("Restored Configs/") + future, "<future/>");
    env.writeFile(QStringLiteral("Restored Configs/") + old, "<old/>");
    // With room for one copy, keeping the newest by name would keep the 2999 file and delete the
    // copy just made.
    QSettings().setValue("backup/keepOnStart", 1);
    MainWindow window;

    window.saveStartupCopy();

    QStringList added = backupEntries();
    // The file from 2999 is taken out of the list; the log below shows no removal for it either.
    // Two start copies thus remain despite the limit of 1: the new one, and the one whose name is
    // later.
    added.removeOne(future);
    QCOMPARE(added.size(), 1);
    const QString made = added.first();
    QVERIFY2(made.endsWith(QStringLiteral("_start.xml")), qPrintable(made));
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + made), gameBytes);
    QCOMPARE(commandLogLines(window),
             QStringList({savedLine + made, "Видалено стару копію запуску: " + old}));
    QCOMPARE(indexCopies(), (QJsonObject{{made, "Під час запуску"}}));
}

void StartupCopyTest::prune_fileHeldOpenStays()
{
    TestEnvironment env;
    env.writeGameFile(gameBytes);
    const QString name = QStringLiteral("preferences_2024_01_01_000000_start.xml");
    const QString held = env.writeFile(QStringLiteral("Restored Configs/") + name, "<old/>");
    QSettings().setValue("backup/keepOnStart", 1);
    // Stays open until the test ends, so it is still held when pruning tries to delete the file.
    HeldOpenFile holder(held);
    if (!holder.holding())
        QSKIP("this system lets another program's open file be deleted");
    MainWindow window;

    window.saveStartupCopy();

    QVERIFY(QFileInfo::exists(held));
    const QStringList lines = commandLogLines(window);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(savedLine), qPrintable(lines[0]));
    // A failed removal does not undo the save: the new copy is logged first, then the failure with
    // the file's name.
    QCOMPARE(lines[1], QStringLiteral("Не вдалося видалити стару копію запуску: ") + name);
    const QList<OperationRecord> records = commandRecords();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].operation, QStringLiteral("Application::StartupCopyPrune"));
    QVERIFY(!records[1].success);
}

void StartupCopyTest::cyrillicWorkingFolder()
{
    TestEnvironment env;
    env.writeGameFile(gameBytes);
    const QString folder = env.workDir() + QStringLiteral("/Тарнвік дані");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir::setCurrent(folder));
    // The path repeats the folder's name although it is now the current directory, since
    // writeFile() starts from the environment's own folder.
    env.writeFile(QStringLiteral("Тарнвік дані/Restored Configs/preferences_2024_01_01_000000.xml"),
                  "<old/>");
    MainWindow window;

    window.saveStartupCopy();

    const QStringList entries = backupEntries();
    QCOMPARE(entries.size(), 2);
    // The copy from 2024 sorts first, so entries[1] is the one just saved.
    QCOMPARE(commandLogLines(window), QStringList{savedLine + entries[1]});
    Logger logger;
    // The dialog needs an output to report to; this one has no parent widget and drops its log
    // lines.
    const CommandOutput output(
        nullptr, [](const QString&) {}, logger);
    BackupsDialog dialog(output);
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("backupsTable"));
    QCOMPARE(table->rowCount(), 2);
    // The table lists the newest first, the reverse of backupEntries(): row 0 is entries[1] and
    // row 1 the copy from 2024.
    QCOMPARE(table->item(0, BackupsDialog::FileColumn)->text(), entries[1]);
    QCOMPARE(table->item(0, BackupsDialog::ReasonColumn)->text(),
             QStringLiteral("Під час запуску"));
    // The file was written moments ago, so this date can only come from its name:
    // 2024_01_01_000000 becomes 01.01.2024 00:00:00.
    QCOMPARE(table->item(1, BackupsDialog::DateColumn)->text(),
             QStringLiteral("01.01.2024 00:00:00"));
    QCOMPARE(readBytes(folder + QStringLiteral("/Restored Configs/") + entries[1]), gameBytes);
}

QTEST_MAIN(StartupCopyTest)
#include "tst_startupcopy.moc"
