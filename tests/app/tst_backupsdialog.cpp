/*
 * Checks the backups list on its own, with a ListOutput in place of the window, and through the
 * main window where a command or the log area takes part. The table joins two sources: the files
 * in "Restored Configs", which give time, name and size, and the index "User Data/backups.json",
 * which gives the reason for a file name. Tests therefore write files and index first and build
 * the dialog afterwards, since it reads both when constructed. Where the list is opened modally,
 * the steps for it and for the boxes above it are queued before it opens. Stored settings are
 * cleared before each run of a test, and the trash is moved to a temporary home where a test
 * deletes files.
 */
#include "app/backupsdialog.h"
#include "app/mainwindow.h"
#include "commandtesting.h"
#include "gamefile/backupindex.h"
#include "gamefile/commandoutput.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "storage/logger.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <memory>

Q_DECLARE_METATYPE(OperationRecord)

// The backups list: what it shows, why each copy exists, and what its buttons do.
class BackupsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the tests and init before each test function, once
    // for every row of its table.
    void initTestCase();
    void init();

    void list_showsOwnNamesByTheirTimeNewestFirst();
    void list_timeAndSizeTexts_data();
    void list_timeAndSizeTexts();
    void list_emptyFolder_data();
    void list_emptyFolder();
    void list_selectionEnablesTheButtons();
    void reasons_recordedByTheCommandThatMadeTheCopy();
    void index_newestReasonStays();
    void index_reasonsOfFilesGoneDroppedWhenListed();
    void index_damaged_data();
    void index_damaged();
    void index_failedWriteFailsNoCommand();
    void index_unreadableIsSaidSoAndKept();
    void compare_opensTheComparisonAndReadsTheListAgain_data();
    void compare_opensTheComparisonAndReadsTheListAgain();
    void restore_keepsARestorePointThatTheListShows();
    void delete_movesToTheTrash_data();
    void delete_movesToTheTrash();
    void delete_trashThatCannotBeWrittenLeavesTheFile();
    void reasons_toolTipShowsTheTextAsText();
    void openFolder_handsTheFolderToTheOpener_data();
    void openFolder_handsTheFolderToTheOpener();
    void settings_storedAtOnce();
};

// The two settings texts differ, so the bytes found later show whether a file came from the game
// or from the chosen copy.
static const QByteArray cleanPreferences =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/>"
    "<devicePreferences><windowMode>1</windowMode></devicePreferences></root>\n";
static const QByteArray oldGamePreferences =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.9</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/><devicePreferences/></root>\n";

static const QString listTitle = QStringLiteral("Резервні копії");
static const QString openedLine = QStringLiteral("Відкриття списку резервних копій...");
static const QString closedLine = QStringLiteral("Список резервних копій закрито.");
// %1 takes the bare name under which the damaged index was put aside, not its path.
static const QString damagedLine =
    QStringLiteral("Список причин резервних копій пошкоджений: збережено як %1.");

static QString restoredConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

static QString indexPath()
{
    return QDir::current().absoluteFilePath(QStringLiteral("User Data/backups.json"));
}

// The log area and operation log of a dialog run on its own, without the main window.
struct ListOutput
{
    // The folder is made below the working directory, so a TestEnvironment has to exist before a
    // ListOutput is built.
    ListOutput() { QDir().mkpath(QStringLiteral("User Data")); }
    // The order of the members matters: output is constructed from logger and its callback writes
    // to lines, so both have to be declared before it. The callback captures this, hence an object
    // of this type must stay where it was created.
    Logger logger;
    QStringList lines;
    CommandOutput output{nullptr, [this](const QString& line) { lines << line; }, logger};
};

static QList<QStringList> tableRows(const QWidget* dialog)
{
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("backupsTable"));
    QList<QStringList> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c)
            row << (table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("<none>"));
        rows << row;
    }
    return rows;
}

static void selectRow(QWidget* dialog, int row)
{
    dialog->findChild<QTableWidget*>(QStringLiteral("backupsTable"))->selectRow(row);
}

static QPushButton* button(const QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

static void openList(MainWindow& window)
{
    // The list runs modally inside trigger(), so this returns when the list is closed. Steps for
    // it have to be queued beforehand.
    window.findChild<QAction*>(QStringLiteral("backupsAction"))->trigger();
}

// A script step for the list each time it becomes the active window.
static void onList(ModalResponder& responder, const std::function<void(BackupsDialog*)>& step)
{
    // The step is copied into the lambda, because it runs long after onList has returned.
    responder.act([step](QWidget* widget) {
        auto* dialog = qobject_cast<BackupsDialog*>(widget);
        // Another window in place of the list is closed, so that the command can go on. The test
        // then fails on its comparisons instead of hanging in a modal loop.
        if (!dialog) {
            qWarning("expected the backups list, got %s", widget->metaObject()->className());
            widget->close();
            return;
        }
        step(dialog);
    });
}

static void writeIndex(const QJsonObject& copies)
{
    // The index is one object "copies" that maps a bare file name to its reason, for example
    // {"copies": {"a.xml": "Вручну"}}. The file is replaced as a whole, so a test passes the
    // complete content in one call. A failed QVERIFY leaves this helper but not the test that
    // called it.
    QDir().mkpath(QStringLiteral("User Data"));
    QFile file(indexPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("copies"), copies}}).toJson());
}

void BackupsDialogTest::initTestCase()
{
    // Has to happen before the first QSettings() is built: a default-constructed one finds its
    // storage through the organization name, and init() clears that storage.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTest"));
}

void BackupsDialogTest::init()
{
    // Without this the defaults expected by settings_storedAtOnce would depend on values stored by
    // an earlier test or run.
    QSettings().clear();
}

void BackupsDialogTest::list_showsOwnNamesByTheirTimeNewestFirst()
{
    TestEnvironment env;
    ListOutput out;
    // Files written here get the present time on disk. The expected rows show the times of the
    // names, which proves that a name of the pattern counts before the time on disk.
    const auto write = [&env](const QString& name, int size) {
        return env.writeFile(QStringLiteral("Restored Configs/") + name, QByteArray(size, 'x'));
    };
    write(QStringLiteral("preferences_2024_03_01_235959.xml"), 12698);
    // Two copies of the same second. The numbered one is the later of them and is expected above
    // the plain name, although both rows show the same time.
    write(QStringLiteral("preferences_2024_03_01_235959_02.xml"), 0);
    write(QStringLiteral("preferences_2024_03_02_080000_start.xml"), 1536);
    write(QStringLiteral("preferences_2024_03_02_080000_start_03.xml"), 1024 * 1024);
    // Neither this file nor the folder below may be listed: one has another extension, the other
    // has the right extension but is not a file.
    write(QStringLiteral("notes.txt"), 10);
    QDir().mkpath(restoredConfigs() + QStringLiteral("/folder.xml"));
    // Another name is placed by its time on disk, also one of the pattern with a day that does
    // not exist.
    const auto writeDated = [&write](const QString& name, const QDateTime& time) {
        // setFileTime needs an open file, and ReadWrite opens it without cutting its content, so
        // the 100 bytes stay and appear as 0.1 КБ (100 / 1024 = 0.098).
        QFile file(write(name, 100));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    // Two seconds before the copies of 08:00:00 and later than those of 01.03, so this file must
    // land between them: times from names and times from disk are sorted together.
    writeDated(QStringLiteral("мій конфіг (1).xml"),
               QDateTime(QDate(2024, 3, 2), QTime(7, 59, 58)));
    // 30 February fits the pattern of digits but is no date. The expected row shows the time on
    // disk, 28.02.2024 09:00:00.
    writeDated(QStringLiteral("preferences_2024_02_30_120000.xml"),
               QDateTime(QDate(2024, 2, 28), QTime(9, 0)));
    // The last entry belongs to a file that is not in the folder, and an entry in the index alone
    // makes no row. In the other direction, a file without an entry shows "—" as its reason.
    writeIndex({{"preferences_2024_03_01_235959.xml", "Вручну"},
                {"preferences_2024_03_02_080000_start.xml", "Під час запуску"},
                {"preferences_1999_01_01_000000.xml", "Вручну"}});

    BackupsDialog dialog(out.output);

    QCOMPARE(dialog.windowTitle(), listTitle);
    QVERIFY(dialog.isModal());
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("backupsTable"));
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"Дата й час", "Причина", "Файл", "Розмір"}));
    // Sizes are bytes divided by 1024 with one decimal: 12698 gives 12.4, 1536 gives 1.5, and one
    // full mebibyte stays 1024.0 КБ because the unit does not change.
    QCOMPARE(tableRows(&dialog),
             QList<QStringList>(
                 {{"02.03.2024 08:00:00", "—", "preferences_2024_03_02_080000_start_03.xml",
                   "1024.0 КБ"},
                  {"02.03.2024 08:00:00", "Під час запуску",
                   "preferences_2024_03_02_080000_start.xml", "1.5 КБ"},
                  {"02.03.2024 07:59:58", "—", "мій конфіг (1).xml", "0.1 КБ"},
                  {"01.03.2024 23:59:59", "—", "preferences_2024_03_01_235959_02.xml", "0.0 КБ"},
                  {"01.03.2024 23:59:59", "Вручну", "preferences_2024_03_01_235959.xml", "12.4 КБ"},
                  {"28.02.2024 09:00:00", "—", "preferences_2024_02_30_120000.xml", "0.1 КБ"}}));
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("emptyLabel"))->isHidden());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(out.lines, QStringList());
    // Reading the list writes nothing.
    QVERIFY(!QFileInfo::exists(indexPath() + QStringLiteral(".bad")));
}

void BackupsDialogTest::list_timeAndSizeTexts_data()
{
    QTest::addColumn<QString>("stamp"); // of the copy's name
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("size");
    // 256 / 1024 is exactly 0.25, a true half at the second decimal. It must become 0.3; rounding
    // halves to the even digit would give 0.2.
    QTest::newRow("a half rounds up") << "2024_03_01_235959" << 256 << "01.03.2024 23:59:59"
                                      << "0.3 КБ";
    // 51 / 1024 = 0.0498 rounds down to 0.0, while one byte more in the next row gives 0.0508 and
    // rounds up to 0.1.
    QTest::newRow("just below a half") << "2024_12_31_000000" << 51 << "31.12.2024 00:00:00"
                                       << "0.0 КБ";
    QTest::newRow("just above a half") << "2024_12_31_000000" << 52 << "31.12.2024 00:00:00"
                                       << "0.1 КБ";
    // 10188 / 1024 = 9.949 stays 9.9. With 10189 bytes in the next row the value is 9.9503, which
    // has to carry over into 10.0.
    QTest::newRow("below ten") << "1999_01_02_030405" << 10188 << "02.01.1999 03:04:05"
                               << "9.9 КБ";
    QTest::newRow("rounded up to ten") << "0001_01_01_000000" << 10189 << "01.01.0001 00:00:00"
                                       << "10.0 КБ";
    // 12345678 / 1024 = 12056.33: no separator between the thousands. The stamp is the latest that
    // four digits for the year can express, as the row above uses year 0001.
    QTest::newRow("thousands") << "9999_12_31_235959" << 12345678 << "31.12.9999 23:59:59"
                               << "12056.3 КБ";
}

void BackupsDialogTest::list_timeAndSizeTexts()
{
    QFETCH(QString, stamp);
    QFETCH(int, bytes);
    QFETCH(QString, time);
    QFETCH(QString, size);
    TestEnvironment env;
    ListOutput out;
    const QString name = QStringLiteral("preferences_%1.xml").arg(stamp);
    env.writeFile(QStringLiteral("Restored Configs/") + name, QByteArray(bytes, 'x'));

    BackupsDialog dialog(out.output);

    QCOMPARE(tableRows(&dialog), QList<QStringList>({{time, "—", name, size}}));
    // Numbers are aligned to the right so that their decimals stand below each other.
    const QTableWidgetItem* sizeItem =
        dialog.findChild<QTableWidget*>("backupsTable")->item(0, BackupsDialog::SizeColumn);
    QCOMPARE(sizeItem->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
}

void BackupsDialogTest::list_emptyFolder_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("empty folder") << true;
    QTest::newRow("no folder") << false;
}

void BackupsDialogTest::list_emptyFolder()
{
    QFETCH(bool, folderExists);
    TestEnvironment env;
    ListOutput out;
    // A file that is no copy lies in the folder, so the list must be empty by its own rule and not
    // just because the folder is.
    if (folderExists)
        env.writeFile(QStringLiteral("Restored Configs/readme.txt"), "not a copy");

    BackupsDialog dialog(out.output);

    QCOMPARE(tableRows(&dialog), QList<QStringList>());
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("emptyLabel"));
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Резервних копій ще немає."));
    // These three act on a selected copy and have nothing to work on here. Opening the folder
    // needs no selection and stays possible.
    for (const char* name : {"compareBackupButton", "restoreSelectedButton", "deleteBackupButton"})
        QVERIFY2(!button(&dialog, name)->isEnabled(), name);
    QVERIFY(button(&dialog, "openFolderButton")->isEnabled());
    // Showing the list must not create the folder: if it was missing before, it still is.
    QCOMPARE(QFileInfo::exists(restoredConfigs()), folderExists);
}

void BackupsDialogTest::list_selectionEnablesTheButtons()
{
    TestEnvironment env;
    ListOutput out;
    env.writeFile(QStringLiteral("Restored Configs/preferences_2024_03_01_235959.xml"), "<a/>");
    env.writeFile(QStringLiteral("Restored Configs/preferences_2024_03_02_235959.xml"), "<a/>");
    BackupsDialog dialog(out.output);
    const QStringList names = {"compareBackupButton", "restoreSelectedButton",
                               "deleteBackupButton"};
    QCOMPARE(button(&dialog, "compareBackupButton")->text(),
             QStringLiteral("Порівняти з поточним конфігом"));
    QCOMPARE(button(&dialog, "restoreSelectedButton")->text(), QStringLiteral("Відновити"));
    QCOMPARE(button(&dialog, "deleteBackupButton")->text(), QStringLiteral("Видалити"));
    QCOMPARE(button(&dialog, "openFolderButton")->text(), QStringLiteral("Відкрити папку"));

    for (const QString& name : names)
        QVERIFY(!button(&dialog, name.toLatin1().constData())->isEnabled());
    // Selecting goes through the table, as with the mouse, so the buttons have to follow the
    // change of selection in both directions. At the start no row is selected.
    selectRow(&dialog, 1);
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("backupsTable"));
    // One selected row of four columns gives four items; a second selected row would make eight.
    QCOMPARE(table->selectedItems().size(), 4);
    for (const QString& name : names)
        QVERIFY(button(&dialog, name.toLatin1().constData())->isEnabled());
    table->clearSelection();
    for (const QString& name : names)
        QVERIFY(!button(&dialog, name.toLatin1().constData())->isEnabled());
}

void BackupsDialogTest::reasons_recordedByTheCommandThatMadeTheCopy()
{
    TestEnvironment env;
    env.writeGameFile(oldGamePreferences);
    MainWindow window;
    const QString config =
        env.writeFile(QStringLiteral("User Configs/мій конфіг.xml"), cleanPreferences);
    const QString backup =
        env.writeFile(QStringLiteral("Restored Configs/старий.xml"), cleanPreferences);
    // The copies already there when the commands start. They are told apart from the new ones by
    // name further down.
    const QStringList before = QDir(restoredConfigs()).entryList(QDir::Files);
    ModalResponder responder;
    QStringList expectedReasons;

    // Each command in its own second, so that each keeps a copy of its own.
    const auto nextSecond = [] {
        // Names carry the time in whole seconds, so waiting for the second to change is enough.
        // Started at 10:00:00.9, the wait ends about a tenth of a second later; the limit of 2000
        // ms leaves room for a slow machine.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > now, 2000);
    };
    responder.press(QMessageBox::Ok);
    click(window, "createBackupButton");
    expectedReasons << "Вручну";
    nextSecond();
    // The appended comment keeps the settings well-formed but changes the bytes, so each copy has
    // content of its own.
    env.writeGameFile(oldGamePreferences + "<!-- 1 -->");
    responder.chooseFile(config).press(QMessageBox::Ok);
    click(window, "changeConfigButton");
    expectedReasons << "Перед застосуванням: мій конфіг.xml";
    nextSecond();
    env.writeGameFile(oldGamePreferences + "<!-- 2 -->");
    // The chosen file is clean, so the window's check shows no box. The two answers are for the
    // success box of the component's check and for the final message.
    responder.chooseFile(backup).press(QMessageBox::Ok).press(QMessageBox::Ok);
    click(window, "restoreBackupButton");
    expectedReasons << "Перед відновленням: старий.xml";
    nextSecond();
    // A start-up copy is left out when the newest copy holds the same bytes. The game file must
    // therefore differ from the restore point made just before.
    env.writeGameFile(oldGamePreferences + "<!-- 3 -->");
    window.saveStartupCopy();
    expectedReasons << "Під час запуску";
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.pendingSteps(), 0);

    ListOutput out;
    BackupsDialog dialog(out.output);
    QStringList reasons;
    QStringList added;
    for (const QStringList& row : tableRows(&dialog)) {
        // The file put into the folder by the test itself was made by no command, so it has no
        // recorded reason.
        if (before.contains(row[2])) {
            QCOMPARE(row[1], QStringLiteral("—"));
            continue;
        }
        // The table shows the newest first. Prepending turns the rows round into the order in
        // which the commands ran, the order of expectedReasons.
        added.prepend(row[2]);
        reasons.prepend(row[1]);
    }
    QCOMPARE(reasons, expectedReasons);
    QVERIFY2(added.last().endsWith(QStringLiteral("_start.xml")), qPrintable(added.last()));
    QCOMPARE(out.lines, QStringList());
}

void BackupsDialogTest::index_newestReasonStays()
{
    TestEnvironment env;
    ListOutput out;
    // The index works on names alone: no copy is written in this test, yet reasons can be recorded
    // and read.
    const BackupIndex index(out.output);
    const std::filesystem::path copy =
        std::filesystem::current_path() / "Restored Configs" / "preferences_2024_01_01_000000.xml";

    // The index keeps the bare file name as its key, though record() is given a path. A second
    // record() for the same name replaces the first reason.
    index.record(copy, backupreason::manual());
    // The name again, after the clock was set back: a new copy with a reason of its own.
    index.record(copy, backupreason::beforeApply(QStringLiteral("інший.xml")));
    index.record(copy.parent_path() / "b.xml", backupreason::atStart());
    QCOMPARE(index.reasons(), (QHash<QString, QString>{{"preferences_2024_01_01_000000.xml",
                                                        "Перед застосуванням: інший.xml"},
                                                       {"b.xml", "Під час запуску"}}));
    index.forget(QStringLiteral("b.xml"));
    // A new BackupIndex is built for the reading, so the result shows that forget() reached the
    // file and not just the object it was called on.
    QCOMPARE(BackupIndex(out.output).reasons(),
             (QHash<QString, QString>{
                 {"preferences_2024_01_01_000000.xml", "Перед застосуванням: інший.xml"}}));
    QCOMPARE(out.lines, QStringList());
}

void BackupsDialogTest::index_reasonsOfFilesGoneDroppedWhenListed()
{
    TestEnvironment env;
    ListOutput out;
    const QString kept = QStringLiteral("preferences_2024_01_01_000000.xml");
    const QString player = QStringLiteral("мій конфіг.xml");
    env.writeFile(QStringLiteral("Restored Configs/") + kept, "<a/>");
    env.writeFile(QStringLiteral("Restored Configs/") + player, "<a/>");
    // The first two names have a file in the folder, the last two have none. Building the dialog
    // must drop exactly the last two, and the file with the player's own name counts like a copy
    // of the pattern.
    writeIndex({{kept, "Вручну"},
                {player, "Перед відновленням: старий.xml"},
                {"preferences_2023_01_01_000000.xml", "Вручну"},
                {"preferences_2023_01_01_000000_start.xml", "Під час запуску"}});

    BackupsDialog dialog(out.output);

    const QHash<QString, QString> remaining{{kept, "Вручну"},
                                            {player, "Перед відновленням: старий.xml"}};
    QCOMPARE(BackupIndex(out.output).reasons(), remaining);
    // Opened again with nothing gone, the index stays as it is.
    const QByteArray written = readBytes(indexPath());
    // Comparing the bytes of the whole file would also show a rewrite that changed no more than
    // its layout.
    dialog.reload();
    QCOMPARE(readBytes(indexPath()), written);
    QCOMPARE(BackupIndex(out.output).reasons(), remaining);
    QCOMPARE(out.lines, QStringList());
}

// Each row gives the content of an index that cannot be used, the names already taken by earlier
// ones, and the name expected for this one. The names tried are .bad, then .bad.1, .bad.2 and so
// on.
void BackupsDialogTest::index_damaged_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QStringList>("older"); // damaged indexes put aside before
    QTest::addColumn<QString>("aside");
    const QStringList one = {"backups.json.bad"};
    // Cut off inside a string, as after an interrupted write: this is not valid JSON.
    QTest::newRow("cut short") << QByteArray("{\"copies\": {\"a.xml\": \"Вру") << one
                               << "backups.json.bad.1";
    QTest::newRow("empty file") << QByteArray("") << one << "backups.json.bad.1";
    // Valid JSON, but an array has no "copies" to look up. The two rows below fail one level
    // deeper, with "copies" of the wrong type or missing.
    QTest::newRow("an array") << QByteArray("[]") << one << "backups.json.bad.1";
    QTest::newRow("copies not an object")
        << QByteArray("{\"copies\": [\"a.xml\"]}") << one << "backups.json.bad.1";
    QTest::newRow("no copies") << QByteArray("{\"other\": {}}") << one << "backups.json.bad.1";
    QTest::newRow("the first one") << QByteArray("[]") << QStringList() << "backups.json.bad";
    QTest::newRow("the third one")
        << QByteArray("[]") << QStringList{"backups.json.bad", "backups.json.bad.1"}
        << "backups.json.bad.2";
    // .bad and .bad.2 are taken and .bad.1 is free, so .bad.1 is used: the search takes the first
    // gap and does not continue after the highest number.
    QTest::newRow("the first free name")
        << QByteArray("[]") << QStringList{"backups.json.bad", "backups.json.bad.2"}
        << "backups.json.bad.1";
}

void BackupsDialogTest::index_damaged()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QStringList, older);
    QFETCH(QString, aside);
    TestEnvironment env;
    env.writeGameFile(cleanPreferences);
    MainWindow window;
    // The older files contain their own names, so the check at the end would notice if one had
    // been overwritten or swapped.
    for (const QString& name : older)
        env.writeFile(QStringLiteral("User Data/") + name,
                      "an older damaged index: " + name.toUtf8());
    env.writeFile(QStringLiteral("User Data/backups.json"), damaged);
    env.writeFile(QStringLiteral("Restored Configs/preferences_2024_01_01_000000.xml"), "<a/>");
    ModalResponder responder;
    onList(responder, [](BackupsDialog* dialog) {
        // With an unusable index the copy is still listed, just without a reason. value() gives an
        // empty string when there is no row, so a missing row fails the comparison without reading
        // past the end.
        QCOMPARE(tableRows(dialog).value(0).value(1), QStringLiteral("—"));
        dialog->reject();
    });
    responder.press(QMessageBox::Ok);
    const QString asidePath = QFileInfo(indexPath()).absolutePath() + QLatin1Char('/') + aside;

    openList(window);
    QVERIFY(QFileInfo::exists(asidePath));
    QCOMPARE(readBytes(asidePath), damaged);
    // The damaged index was moved, not copied, and no empty one was put in its place. The next
    // recorded reason creates the file again.
    QVERIFY(!QFileInfo::exists(indexPath()));
    // Started afresh by the next copy.
    click(window, "createBackupButton");

    QCOMPARE(responder.unexpected().size(), 0);
    // Takes what follows the first ": " in the message, which is the name of the new copy.
    const QString backupName = responder.seen().last().text.section(QStringLiteral(": "), 1);
    // The damage is reported once, when the list opens. Making the backup afterwards finds no
    // index at all, and that is not an error.
    QCOMPARE(
        commandLogLines(window),
        QStringList({openedLine, damagedLine.arg(aside), closedLine, "Створення резервної копії...",
                     "Резервну копію успішно створено: " + backupName}));
    QCOMPARE(readBytes(asidePath), damaged);
    for (const QString& name : older)
        QCOMPARE(readBytes(QStringLiteral("User Data/") + name),
                 "an older damaged index: " + name.toUtf8());
    // The fresh index holds just the new copy. Nothing from the damaged one is carried over, not
    // even for the file that is still in the folder.
    QCOMPARE(QJsonDocument::fromJson(readBytes(indexPath())).object(),
             (QJsonObject{{"copies", QJsonObject{{backupName, "Вручну"}}}}));
}

void BackupsDialogTest::index_failedWriteFailsNoCommand()
{
    TestEnvironment env;
    env.writeGameFile(cleanPreferences);
    MainWindow window;
    ModalResponder responder;
    responder.press(QMessageBox::Ok);
    // The copy is the first write, the index the second.
    safewrite_testing::injectFault(safewrite_testing::Fault::Rename, 1);

    click(window, "createBackupButton");

    QCOMPARE(boxesSeen(responder), QStringList{"information|Резервне копіювання"});
    const QString backupName = responder.seen().last().text.section(QStringLiteral(": "), 1);
    QVERIFY(QFileInfo::exists(restoredConfigs() + QLatin1Char('/') + backupName));
    const QStringList lines = commandLogLines(window);
    // The copy is announced first, and the trouble with the index follows as one extra line. The
    // box reports success, because the copy itself is complete.
    QCOMPARE(lines.mid(0, 2), QStringList({"Створення резервної копії...",
                                           "Резервну копію успішно створено: " + backupName}));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(
        lines[2].startsWith(QStringLiteral("Не вдалося записати список причин резервних копій: ")),
        qPrintable(lines[2]));
    // The operation log shows the backup as successful and has no record of the index, so a lost
    // reason cannot be mistaken for a lost copy.
    QCOMPARE(
        commandRecords(),
        QList<OperationRecord>({record("MainWindow::CreateBackup", true, "Starting backup process"),
                                record("BackupManager::createBackup", true, backupName)}));
    // The write failed while renaming, so the file never appeared under its final name.
    QVERIFY(!QFileInfo::exists(indexPath()));
}

// An index that cannot be read is not one that could not be written, and is never written over.
void BackupsDialogTest::index_unreadableIsSaidSoAndKept()
{
    TestEnvironment env;
    env.writeGameFile(cleanPreferences);
    // A folder in its place cannot be read, also by root.
    QVERIFY(QDir().mkpath(indexPath()));
    MainWindow window;
    ModalResponder responder;
    responder.press(QMessageBox::Ok);

    click(window, "createBackupButton");

    QCOMPARE(boxesSeen(responder), QStringList{"information|Резервне копіювання"});
    const QStringList lines = commandLogLines(window);
    QCOMPARE(lines.size(), 3);
    // The line must speak of reading. The test before this one expects the same kind of line to
    // speak of writing.
    QVERIFY2(
        lines[2].startsWith(QStringLiteral("Не вдалося прочитати список причин резервних копій: ")),
        qPrintable(lines[2]));
    // An index that cannot be read stays where it is. Only content that was read and found damaged
    // is put aside under another name.
    QVERIFY(QFileInfo(indexPath()).isDir());
}

void BackupsDialogTest::compare_opensTheComparisonAndReadsTheListAgain_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("button") << false;
    QTest::newRow("double click") << true;
}

void BackupsDialogTest::compare_opensTheComparisonAndReadsTheListAgain()
{
    QFETCH(bool, doubleClick);
    TestEnvironment env;
    env.writeGameFile(oldGamePreferences);
    MainWindow window;
    const QString name = QStringLiteral("preferences_2024_01_01_000000.xml");
    env.writeFile(QStringLiteral("Restored Configs/") + name, cleanPreferences);
    const QString added = QStringLiteral("preferences_2024_01_02_000000.xml");
    ModalResponder responder;
    onList(responder, [doubleClick](BackupsDialog* dialog) {
        selectRow(dialog, 0);
        if (!doubleClick) {
            button(dialog, "compareBackupButton")->click();
            return;
        }
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("backupsTable"));
        // The rectangle is given in coordinates of the viewport, so the mouse events have to go to
        // the viewport and not to the table.
        const QRect cell = table->visualItemRect(table->item(0, 2));
        // An item view accepts a double click on a cell only after a press on the same cell, so a
        // plain click comes first, as with a real mouse.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // Should the double click open nothing, the list closes and the test fails, not hangs.
        QTimer::singleShot(3000, dialog, [dialog] {
            // With the comparison on top the list is not the active modal window and is left
            // alone. The dialog is also the timer's context, so the timer does not fire once the
            // dialog is gone.
            if (QApplication::activeModalWidget() == dialog)
                dialog->reject();
        });
    });
    // A copy that appears meanwhile shows once the comparison is closed.
    responder.act([&env, &added](QWidget* comparison) {
        env.writeFile(QStringLiteral("Restored Configs/") + added, "<a/>");
        comparison->close();
    });
    // Filled by the second step for the list, which runs when the list becomes the active window
    // again after the comparison has closed.
    QList<QStringList> rowsAfter;
    onList(responder, [&rowsAfter](BackupsDialog* dialog) {
        rowsAfter = tableRows(dialog);
        dialog->reject();
    });

    openList(window);

    QCOMPARE(boxesSeen(responder),
             QStringList({"BackupsDialog|" + listTitle, "ConfigCompareDialog|Порівняння: " + name,
                          "BackupsDialog|" + listTitle}));
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(rowsAfter.size(), 2);
    // The name of 2 January is newer than that of 1 January, so the file added during the
    // comparison is expected in the first row.
    QCOMPARE(rowsAfter[0][2], added);
    // The lines of the comparison lie between those of the list: the list stayed open underneath
    // and was closed last.
    QCOMPARE(commandLogLines(window), QStringList({openedLine, "Відкриття порівняння конфігів...",
                                                   "Вікно порівняння закрито.", closedLine}));
    QCOMPARE(commandRecords(),
             QList<OperationRecord>({record("MainWindow::ShowBackups", true, ""),
                                     record("MainWindow::CompareConfigs", true, "")}));
    QCOMPARE(readBytes(env.gamePreferencesPath()), oldGamePreferences);
}

void BackupsDialogTest::restore_keepsARestorePointThatTheListShows()
{
    TestEnvironment env;
    env.writeGameFile(oldGamePreferences);
    MainWindow window;
    const QString name = QStringLiteral("preferences_2024_01_01_000000.xml");
    env.writeFile(QStringLiteral("Restored Configs/") + name, cleanPreferences);
    ModalResponder responder;
    onList(responder, [](BackupsDialog* dialog) {
        selectRow(dialog, 0);
        button(dialog, "restoreSelectedButton")->click();
    });
    // One answer for the success box of the component's check, one for the final message. The
    // window's own check is silent for clean settings.
    responder.press(QMessageBox::Ok).press(QMessageBox::Ok);
    QList<QStringList> rowsAfter;
    onList(responder, [&rowsAfter](BackupsDialog* dialog) {
        rowsAfter = tableRows(dialog);
        dialog->reject();
    });

    openList(window);

    const QString componentGate =
        QStringLiteral("Відновлення з резервної копії (перевірка джерела)");
    QCOMPARE(boxesSeen(responder),
             QStringList({"BackupsDialog|" + listTitle,
                          "information|" + componentGate + " - Валідація успішна",
                          "information|Відновлення завершено", "BackupsDialog|" + listTitle}));
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(readBytes(env.gamePreferencesPath()), cleanPreferences);
    QCOMPARE(rowsAfter.size(), 2);
    // The restore point bears the present time and the restored copy a time in 2024, so the new
    // row is on top.
    const QString restorePoint = rowsAfter[0][2];
    QVERIFY2(restorePoint != name && restorePoint.startsWith(QStringLiteral("preferences_")),
             qPrintable(restorePoint));
    // The reason names the copy that was restored, so the player can tell which restore this point
    // undoes.
    QCOMPARE(rowsAfter[0][1], QStringLiteral("Перед відновленням: ") + name);
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + restorePoint), oldGamePreferences);
    const QString done = QStringLiteral("Конфігурацію успішно відновлено з: ") + name;
    QCOMPARE(commandLogLines(window),
             QStringList({openedLine, "Відновлення конфігурації з файлу: " + name,
                          "Перевірка файлу перед відновленням пройдена.",
                          "Автоматична резервна копія перед заміною: " + restorePoint, done,
                          closedLine}));
    QCOMPARE(commandRecords(),
             QList<OperationRecord>(
                 {record("MainWindow::ShowBackups", true, ""),
                  record("MainWindow::RestoreBackup", true, "Attempting restore from " + name),
                  record("MainWindow::AutoBackup", true, restorePoint),
                  record("BackupManager::restoreFromBackup", true, name)}));
}

// HOME and XDG_DATA_HOME in a temporary folder beside the working directory, so that a file
// moved to the trash lands there and never in the real user's trash.
class TemporaryHome
{
public:
    // The old values are read here, before the body changes the variables, so that the destructor
    // can put them back.
    TemporaryHome() : previousHome_(qgetenv("HOME")), previousData_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral(".local/share"))));
        // The trash is made only inside an existing data folder.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    }
    ~TemporaryHome()
    {
        // Runs before home_ is destroyed, so the variables no longer point to the temporary folder
        // when it is removed. An XDG_DATA_HOME that was not set comes back as an empty one, which
        // the XDG rules treat alike.
        qputenv("HOME", previousHome_);
        qputenv("XDG_DATA_HOME", previousData_);
    }
    QString path() const { return home_.path(); }
    // Where Qt keeps the trash for files on the home's drive.
    static QString trash()
    {
        // Asks for the location at the time of the call, although the function is static. It gives
        // the temporary trash only while a TemporaryHome exists.
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Trash");
    }

private:
    QTemporaryDir home_;
    QByteArray previousHome_;
    QByteArray previousData_;
};

void BackupsDialogTest::delete_movesToTheTrash_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void BackupsDialogTest::delete_movesToTheTrash()
{
    QFETCH(bool, confirm);
    TestEnvironment env;
    TemporaryHome home;
    ListOutput out;
    const QString name = QStringLiteral("preferences_2024_01_02_000000.xml");
    const QString kept = QStringLiteral("preferences_2024_01_01_000000.xml");
    const QString path = env.writeFile(QStringLiteral("Restored Configs/") + name, "<deleted/>");
    env.writeFile(QStringLiteral("Restored Configs/") + kept, "<kept/>");
    writeIndex({{name, "Вручну"}, {kept, "Під час запуску"}});
    BackupsDialog dialog(out.output);
    // Row 0 is the newest copy, the one of 2 January, which is the one to be deleted.
    selectRow(&dialog, 0);
    ModalResponder responder;
    if (confirm) // OK for the failure's box, where the system has no recycle bin
        responder.press(QMessageBox::Yes).press(QMessageBox::Ok);
    else
        responder.press(QMessageBox::No);

    button(&dialog, "deleteBackupButton")->click();

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(boxesSeen(responder).first(), QStringLiteral("question|Видалення резервної копії"));
    const SeenBox question = responder.seen().first();
    QCOMPARE(question.text, QStringLiteral("Перемістити %1 у кошик?").arg(name));
    QCOMPARE(question.buttons, QStringList({"No", "Yes"}));
    // No is the default, so pressing Enter by habit deletes nothing.
    QCOMPARE(question.defaultButton, QStringLiteral("No"));
    // As plain text, a file name with characters of HTML appears as it is and is not rendered.
    QCOMPARE(question.textFormat, Qt::PlainText);
    // After No nothing may have happened: the file and both rows remain, and neither the log area
    // nor the operation log mentions the question.
    if (!confirm) {
        QCOMPARE(boxesSeen(responder).size(), 1);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(tableRows(&dialog).size(), 2);
        QCOMPARE(out.lines, QStringList());
        QCOMPARE(operationLog(), QList<OperationRecord>());
        return;
    }
    if (runningUnderWine() && QFileInfo::exists(path)) {
        // Wine may have no recycle bin: then the file stays and the failure is reported.
        QCOMPARE(boxesSeen(responder), QStringList({"question|Видалення резервної копії",
                                                    "warning|Видалення резервної копії"}));
        QCOMPARE(out.lines.size(), 1);
        QVERIFY2(
            out.lines[0].startsWith(QStringLiteral("Не вдалося перемістити файл у кошик: ") + name),
            qPrintable(out.lines[0]));
        return;
    }
    QCOMPARE(boxesSeen(responder), QStringList{"question|Видалення резервної копії"});
    QVERIFY(!QFileInfo::exists(path));
#ifdef Q_OS_LINUX
    // On Linux the trash keeps the files in its "files" folder. The content is compared as well,
    // so the file was moved there and not just removed.
    QDirIterator trashed(TemporaryHome::trash() + QStringLiteral("/files"), {name}, QDir::Files);
    QVERIFY2(trashed.hasNext(), qPrintable(TemporaryHome::trash()));
    QCOMPARE(readBytes(trashed.next()), QByteArray("<deleted/>"));
#endif
    QCOMPARE(out.lines, QStringList{"Резервну копію переміщено в кошик: " + name});
    QCOMPARE(operationLog(), QList<OperationRecord>({record("BackupsDialog::Delete", true, name)}));
    // One row is left, and its size of 7 bytes rounds to 0.0 КБ. The row still has its reason, so
    // deleting one copy did not disturb the entry of the other.
    QCOMPARE(tableRows(&dialog),
             QList<QStringList>({{"01.01.2024 00:00:00", "Під час запуску", kept, "0.0 КБ"}}));
    // The reason goes with the file. Left in the index, it would be shown for a later file of the
    // same name.
    QCOMPARE(BackupIndex(out.output).reasons(),
             (QHash<QString, QString>{{kept, "Під час запуску"}}));
}

void BackupsDialogTest::delete_trashThatCannotBeWrittenLeavesTheFile()
{
#ifndef Q_OS_LINUX
    QSKIP("the trash is made unwritable the freedesktop way only");
#else
    TestEnvironment env;
    TemporaryHome home;
    ListOutput out;
    // A trash whose folder for the files is a regular file.
    QVERIFY(QDir().mkpath(TemporaryHome::trash()));
    {
        // A regular file stands where the trash needs a folder. This fails for every user, while
        // missing permissions would not stop root.
        QFile blocker(TemporaryHome::trash() + QStringLiteral("/files"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const QString name = QStringLiteral("preferences_2024_01_02_000000.xml");
    const QString path = env.writeFile(QStringLiteral("Restored Configs/") + name, "<kept/>");
    writeIndex({{name, "Вручну"}});
    BackupsDialog dialog(out.output);
    selectRow(&dialog, 0);
    ModalResponder responder;
    responder.press(QMessageBox::Yes).press(QMessageBox::Ok);

    button(&dialog, "deleteBackupButton")->click();

    QCOMPARE(boxesSeen(responder), QStringList({"question|Видалення резервної копії",
                                                "warning|Видалення резервної копії"}));
    const QString text = responder.seen().last().text;
    // The message has the form "... <name> (<reason>)". The reason is the system's own wording, so
    // the test asks only that something stands between the brackets: the text must be longer than
    // the prefix and the closing bracket together.
    const QString prefix = QStringLiteral("Не вдалося перемістити файл у кошик: %1 (").arg(name);
    QVERIFY2(text.startsWith(prefix) && text.endsWith(QLatin1Char(')')) &&
                 text.size() > prefix.size() + 1,
             qPrintable(text));
    QCOMPARE(readBytes(path), QByteArray("<kept/>"));
    QCOMPARE(out.lines, QStringList{text});
    const QList<OperationRecord> records = operationLog();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].operation, QStringLiteral("BackupsDialog::Delete"));
    QVERIFY(!records[0].success);
    // In the record the file name comes first and the reason follows after ": ", without the
    // sentence shown to the user.
    QVERIFY2(records[0].details.startsWith(name + QStringLiteral(": ")),
             qPrintable(records[0].details));
    // The list and the index are unchanged, since the file is still there.
    QCOMPARE(tableRows(&dialog).size(), 1);
    QCOMPARE(BackupIndex(out.output).reasons(), (QHash<QString, QString>{{name, "Вручну"}}));
#endif
}

// What a tooltip of the table shows when the pointer rests on that cell.
static QString shownToolTip(QTableWidget* table, int row, int column)
{
    // The event needs the same point twice, in coordinates of the viewport to find the cell and in
    // global ones to place the tooltip. sendEvent delivers it at once, so the tooltip exists when
    // the call returns.
    const QPoint at = table->visualItemRect(table->item(row, column)).center();
    QHelpEvent event(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(table->viewport(), &event);
    QLabel* tip = nullptr;
    // Qt shows tooltips in a top-level label of its own with this object name; there is no public
    // function that returns it.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            tip = qobject_cast<QLabel*>(widget);
    if (!tip)
        return QStringLiteral("<no tooltip>");
    // Follows the choice QLabel makes for AutoText. A tooltip set to "<b>Вручну</b>" as it stands
    // would be rendered, so this function returns "Вручну" and the comparison with the cell fails.
    // With the markup escaped it returns the tags as text.
    const bool rich = tip->textFormat() == Qt::RichText ||
                      (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(tip->text()));
    const QString shown =
        rich ? QTextDocumentFragment::fromHtml(tip->text()).toPlainText() : tip->text();
    QToolTip::hideText();
    return shown;
}

void BackupsDialogTest::reasons_toolTipShowsTheTextAsText()
{
    TestEnvironment env;
    ListOutput out;
    // Reasons edited by hand, newest copy first.
    const QStringList reasons = {"<b>Вручну</b>", "Перед застосуванням: <i>мій</i> & твій.xml",
                                 "<img src=\"x.png\">", "Вручну", "a &lt; b"};
    QJsonObject copies;
    for (int i = 0; i < reasons.size(); ++i) {
        // The day runs backwards from 09 to 05, so the newest name gets the first reason and the
        // rows come out in the order of the list above.
        const QString name = QStringLiteral("preferences_2024_01_0%1_000000.xml").arg(9 - i);
        env.writeFile(QStringLiteral("Restored Configs/") + name, "<a/>");
        copies.insert(name, reasons[i]);
    }
    writeIndex(copies);
    BackupsDialog dialog(out.output);
    // The cells need a real layout on the screen before a position in them can be asked for a
    // tooltip.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("backupsTable"));

    QStringList cells;
    QStringList tips;
    for (int r = 0; r < table->rowCount(); ++r) {
        cells << table->item(r, BackupsDialog::ReasonColumn)->text();
        tips << shownToolTip(table, r, BackupsDialog::ReasonColumn);
    }
    // The cell and its tooltip must both show the raw text, including tags and the entity "&lt;",
    // which must not turn into "<".
    QCOMPARE(cells, reasons);
    QCOMPARE(tips, reasons);
}

void BackupsDialogTest::openFolder_handsTheFolderToTheOpener_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("opened") << true;
    QTest::newRow("the system cannot open it") << false;
}

void BackupsDialogTest::openFolder_handsTheFolderToTheOpener()
{
    QFETCH(bool, opens);
    TestEnvironment env;
    ListOutput out;
    BackupsDialog dialog(out.output);
    QStringList opened;
    // Replaces the call to the system, so no file manager starts during the test. The return value
    // plays the system's answer, and the folder is noted for the check below.
    dialog.setFolderOpener([&opened, opens](const QString& folder) {
        opened << folder;
        return opens;
    });
    QVERIFY(button(&dialog, "openFolderButton")->isEnabled());
    ModalResponder responder;
    if (!opens)
        responder.press(QMessageBox::Ok);

    button(&dialog, "openFolderButton")->click();

    QCOMPARE(opened, QStringList{restoredConfigs()});
    // Nothing in this test made the folder, so the button creates it before handing it over, and
    // does so even when opening fails.
    QVERIFY(QFileInfo(restoredConfigs()).isDir());
    QCOMPARE(responder.unexpected().size(), 0);
    // Where a failure box was expected, its Ok has been used up, so the box really appeared.
    QCOMPARE(responder.pendingSteps(), 0);
    if (opens) {
        QCOMPARE(responder.seen().size(), 0);
        QCOMPARE(out.lines, QStringList());
        return;
    }
    // The message shows the path with the separators of the platform, while the opener receives it
    // with forward slashes.
    const QString line =
        QStringLiteral("Не вдалося відкрити папку: ") + QDir::toNativeSeparators(restoredConfigs());
    QCOMPARE(boxesSeen(responder), QStringList{"warning|Резервні копії"});
    QCOMPARE(responder.seen().first().text, line);
    QCOMPARE(out.lines, QStringList{line});
}

void BackupsDialogTest::settings_storedAtOnce()
{
    TestEnvironment env;
    ListOutput out;
    {
        BackupsDialog dialog(out.output);
        auto* check = dialog.findChild<QCheckBox*>(QStringLiteral("startupCopyCheckBox"));
        auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("keepStartupCopiesSpinBox"));
        QCOMPARE(check->text(),
                 QStringLiteral("Зберігати копію під час запуску, якщо файл гри змінився"));
        // With cleared settings these are the defaults: start-up copies are on and the newest 30
        // are kept. The minimum of 1 fits the thinning, which keeps at least one copy.
        QVERIFY(check->isChecked());
        QCOMPARE(spin->value(), 30);
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 1000);
        // The label is looked up through its buddy, which also proves that it is tied to the
        // number field for keyboard access.
        QLabel* label = nullptr;
        for (QLabel* candidate : dialog.findChildren<QLabel*>())
            if (candidate->buddy() == spin)
                label = candidate;
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Зберігати копій запуску:"));

        check->setChecked(false);
        spin->setValue(7);
        // Stored before the dialog closes.
        QCOMPARE(QSettings().value("backup/onStart").toBool(), false);
        QCOMPARE(QSettings().value("backup/keepOnStart").toInt(), 7);
    }
    // A stored value outside the range, as after an edit by hand, must be brought to the limit:
    // 5000 is shown as 1000. The switched-off check box is read back from what the first dialog
    // stored.
    QSettings().setValue("backup/keepOnStart", 5000);
    BackupsDialog again(out.output);
    QVERIFY(!again.findChild<QCheckBox*>(QStringLiteral("startupCopyCheckBox"))->isChecked());
    QCOMPARE(again.findChild<QSpinBox*>(QStringLiteral("keepStartupCopiesSpinBox"))->value(), 1000);
}

// The generated main() creates the QApplication and calls the slots. The moc file has to follow
// the class, since the class is declared in this .cpp file.
QTEST_MAIN(BackupsDialogTest)
#include "tst_backupsdialog.moc"
