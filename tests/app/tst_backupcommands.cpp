/*
 * Presses the create and restore buttons of the main window and checks what is left afterwards:
 * the message boxes, the lines of the log area, the records of the operation log and the bytes on
 * disk. The answers to the dialogs are queued in a ModalResponder before the click, because the
 * commands run their dialogs inside it, and the results are read once the click has returned. The
 * failure tests take their expectations from tables, and the same row also decides which answers
 * are queued and which fault is set up. TestEnvironment is built before the window and the files,
 * since the paths checked here start from the working directory.
 */
#include "app/mainwindow.h"
#include "commandtesting.h"
#include "heldopenfile.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <memory>

// The table of restore failures has a column of QList<OperationRecord>. QTest keeps table cells as
// QVariant, so the element type has to be known to Qt's meta-type system.
Q_DECLARE_METATYPE(OperationRecord)

// The backup and restore buttons of the main window, driven as a user would.
class BackupCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the private slots in this order. A slot whose name ends in _data fills the
    // table for the slot with the same base name, which then runs once per row, so both names must
    // be changed together.
    void createBackup_reportsOnlyTheFileName();
    void createBackup_failureIsReported_data();
    void createBackup_failureIsReported();
    void restore_passesBothGatesAndReplacesGameFile_data();
    void restore_passesBothGatesAndReplacesGameFile();
    void restore_cancelledChooserChangesNothing();
    void restore_failureIsReported_data();
    void restore_failureIsReported();
};

// Raises no question in either check of a restore: the window's check stays silent and the
// component's check shows a success box.
static const QByteArray cleanPreferences =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/>"
    "<devicePreferences><windowMode>1</windowMode></devicePreferences></root>\n";
// Well-formed and with the expected root, yet both checks of a restore warn about it. The warning
// can be accepted or declined, which lets a test steer how far the command gets.
static const QByteArray doubtfulPreferences =
    "<root><scriptsPreferences><soundPrefs/><controlMode/></scriptsPreferences>"
    "<graphicsPreferences/><devicePreferences><windowMode>7</windowMode></devicePreferences>"
    "</root>\n";
// Differs from the clean settings in its volume (0.9 against 0.5) and its empty devicePreferences,
// so comparing bytes tells whether the game file was replaced and whose settings a restore point
// holds.
static const QByteArray oldGamePreferences =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.9</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/><devicePreferences/></root>\n";

static const QString chooserTitle = QStringLiteral("Виберіть файл резервної копії");
// A restore checks its source twice, first in the window and then in the backup component. The
// boxes of the two checks differ in this first part of the title, so the expected titles also
// prove which check asked.
static const QString windowGate = QStringLiteral("Відновлення з копії");
static const QString componentGate =
    QStringLiteral("Відновлення з резервної копії (перевірка джерела)");
static const QString backupGate = QStringLiteral("Створення резервної копії (перевірка джерела)");

static QString restoredConfigs()
{
    // Worked out at every call: a static constant would be filled before the first test runs and
    // would hold the working directory of that moment.
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

static QStringList restoredConfigsEntries()
{
    // Hidden entries and folders are listed too, so that a temporary file left behind by a failed
    // write shows up as well.
    return QDir(restoredConfigs())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The one file the command added to "Restored Configs", empty when it added none.
static QString addedRestorePoint(const QStringList& before)
{
    // Subtracts the earlier names from the present ones. A file written over under its old name
    // therefore does not count as added.
    QStringList added = restoredConfigsEntries();
    for (const QString& name : before)
        added.removeAll(name);
    // With several new files the names are joined, so the caller's check fails and prints them. If
    // before held a.xml and the folder now holds a.xml, b.xml and c.xml, the result is
    // "b.xml,c.xml", which names no file. An empty list joins to an empty string.
    return added.size() == 1 ? added.first() : added.join(QLatin1Char(','));
}

static const QString autoBackupLine = QStringLiteral("Автоматична резервна копія перед заміною: ");

void BackupCommandsTest::createBackup_reportsOnlyTheFileName()
{
    TestEnvironment env;
    env.writeGameFile(cleanPreferences);
    MainWindow window;
    ModalResponder responder;
    // Queued before the click, since the message box holds up the command until it is answered.
    responder.press(QMessageBox::Ok);

    click(window, "createBackupButton");

    // One entry with hidden files included means that the copy arrived complete under its final
    // name and no helper file stayed beside it.
    const QStringList backups = QDir(restoredConfigs()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(backups.size(), 1);
    const QString name = backups.first();
    // Accepts preferences_2024_03_01_235959.xml. The anchors refuse a name with a further suffix,
    // such as _02 or _start, so a copy made by hand into an empty folder has to get the plain
    // name.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^preferences_\d{4}_\d\d_\d\d_\d{6}\.xml$)"))
                 .match(name)
                 .hasMatch(),
             qPrintable(name));
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + name), cleanPreferences);

    const QString text = QStringLiteral("Резервну копію успішно створено: ") + name;
    QCOMPARE(boxesSeen(responder), QStringList{"information|Резервне копіювання"});
    QCOMPARE(responder.seen()[0].text, text);
    QCOMPARE(responder.seen()[0].buttons, QStringList{"Ok"});
    QCOMPARE(responder.unexpected().size(), 0);
    // The second log line is the text of the box word for word. Both name the file without its
    // folder.
    QCOMPARE(commandLogLines(window), QStringList({"Створення резервної копії...", text}));
    QCOMPARE(
        commandRecords(),
        QList<OperationRecord>({record("MainWindow::CreateBackup", true, "Starting backup process"),
                                record("BackupManager::createBackup", true, name)}));
}

void BackupCommandsTest::createBackup_failureIsReported_data()
{
    // A default QByteArray is null, while one made from "" is empty but not null. The test relies
    // on that difference to tell "no game file" from a file without content.
    QTest::addColumn<QByteArray>("gameBytes"); // null: no game file
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("message"); // the component's; the game file's path is appended

    QTest::newRow("game file missing")
        << QByteArray() << QStringList{"warning|Помилка резервного копіювання"}
        << "Файл конфігурації гри для резервного копіювання не знайдено: ";
    // Two boxes are expected: the question of the check, then the report of the failure. The test
    // reads the number of boxes to know whether the question needs an answer.
    QTest::newRow("check of the game file declined")
        << doubtfulPreferences
        << QStringList{"warning|" + backupGate + " - Попередження валідації",
                       "warning|Помилка резервного копіювання"}
        << "Перевірка файлу-джерела перед резервним копіюванням не пройдена або скасована.";
}

void BackupCommandsTest::createBackup_failureIsReported()
{
    QFETCH(QByteArray, gameBytes);
    QFETCH(QStringList, boxes);
    QFETCH(QString, message);
    TestEnvironment env;
    // The path is known only once the environment exists, so the table holds the start of the
    // message and the rest is added here.
    if (gameBytes.isNull())
        message += env.gamePreferencesPath();
    else
        env.writeGameFile(gameBytes);
    MainWindow window;
    ModalResponder responder;
    // The queue is answered in order. For the declined check it is No, then Ok for the failure
    // box; for the missing file it is Ok alone.
    if (boxes.size() == 2)
        responder.press(QMessageBox::No); // the check of the game file
    responder.press(QMessageBox::Ok);

    click(window, "createBackupButton");

    const QString text = QStringLiteral("Помилка створення резервної копії: ") + message;
    QCOMPARE(boxesSeen(responder), boxes);
    QCOMPARE(responder.seen().last().text, text);
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(commandLogLines(window), QStringList({"Створення резервної копії...", text}));
    // The first record marks the start of the command and is a success even here. The outcome is
    // in the second one, which carries the message without the prefix that the log area and the
    // box put before it.
    QCOMPARE(
        commandRecords(),
        QList<OperationRecord>({record("MainWindow::CreateBackup", true, "Starting backup process"),
                                record("BackupManager::createBackup", false, message)}));
    // A failed backup must leave nothing behind. The list is also empty when the folder does not
    // exist, so the test does not depend on whether the command made it.
    QCOMPARE(
        QDir(restoredConfigs()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

void BackupCommandsTest::restore_passesBothGatesAndReplacesGameFile_data()
{
    QTest::addColumn<QByteArray>("backupBytes");
    QTest::addColumn<QStringList>("boxes"); // after the chooser

    // The number of boxes tells the test whether the window's check asks: two boxes mean that it
    // stayed silent, three that it needs a Yes of its own.
    QTest::newRow("clean backup: silent first pass, success box on the second")
        << cleanPreferences
        << QStringList{"information|" + componentGate + " - Валідація успішна",
                       "information|Відновлення завершено"};
    QTest::newRow("findings accepted in both passes")
        << doubtfulPreferences
        << QStringList{"warning|" + windowGate + " - Попередження валідації",
                       "warning|" + componentGate + " - Попередження валідації",
                       "information|Відновлення завершено"};
}

void BackupCommandsTest::restore_passesBothGatesAndReplacesGameFile()
{
    QFETCH(QByteArray, backupBytes);
    QFETCH(QStringList, boxes);
    TestEnvironment env;
    env.writeGameFile(oldGamePreferences);
    MainWindow window;
    // Cyrillic letters, spaces and a dot before the extension: the name must come through the path
    // conversions unharmed and appear whole in the box, the log and the records.
    const QString name = QStringLiteral("копія від 31.01.xml");
    const QString backup = env.writeFile(QStringLiteral("Restored Configs/") + name, backupBytes);
    // Taken after the chosen backup was written, so that the one name added later is the restore
    // point.
    const QStringList backupsBefore = restoredConfigsEntries();

    // What the log area ended with when the backup component's own check asked.
    QString logWhenComponentChecked;
    ModalResponder responder;
    responder.chooseFile(backup);
    if (boxes.size() == 3)
        responder.press(QMessageBox::Yes);
    // This step reads the log while the component's box is still open. After the click the log
    // would also hold later lines, and the order of the two checks could no longer be seen.
    responder.act([&](QWidget* box) {
        // With an empty log the index is -1, and value() then gives an empty string, so the
        // comparison below fails instead of the access going out of range.
        logWhenComponentChecked = commandLogLines(window).value(commandLogLines(window).size() - 1);
        auto* message = qobject_cast<QMessageBox*>(box);
        message->button(boxes.size() == 3 ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    responder.press(QMessageBox::Ok);

    click(window, "restoreBackupButton");

    QCOMPARE(boxesSeen(responder), QStringList{"file|" + chooserTitle} + boxes);
    const SeenBox chooser = responder.seen().first();
    // For the file chooser the responder notes the folder it opened in as the text.
    QCOMPARE(chooser.text, restoredConfigs());
    QCOMPARE(chooser.filters, QStringList{"XML files (*.xml)"});
    const QString done = QStringLiteral("Конфігурацію успішно відновлено з: ") + name;
    QCOMPARE(responder.seen().last().text, done);
    QCOMPARE(responder.unexpected().size(), 0);
    // The window had logged its own check as passed before the component's check put up its box.
    QCOMPARE(logWhenComponentChecked,
             QStringLiteral("Перевірка файлу перед відновленням пройдена."));

    QCOMPARE(readBytes(env.gamePreferencesPath()), backupBytes);
    // The settings the game had are kept first, in a file of their own.
    const QString restorePoint = addedRestorePoint(backupsBefore);
    QVERIFY2(restorePoint.startsWith(QStringLiteral("preferences_")), qPrintable(restorePoint));
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + restorePoint), oldGamePreferences);
    // The restore copies from the chosen backup and must leave that file as it was.
    QCOMPARE(readBytes(backup), backupBytes);
    // The line about the restore point stands between the passed check and the success message:
    // the old settings are kept before the replacement is reported as done.
    QCOMPARE(commandLogLines(window), QStringList({"Відновлення конфігурації з файлу: " + name,
                                                   "Перевірка файлу перед відновленням пройдена.",
                                                   autoBackupLine + restorePoint, done}));
    QCOMPARE(commandRecords(),
             QList<OperationRecord>(
                 {record("MainWindow::RestoreBackup", true, "Attempting restore from " + name),
                  record("MainWindow::AutoBackup", true, restorePoint),
                  record("BackupManager::restoreFromBackup", true, name)}));
}

void BackupCommandsTest::restore_cancelledChooserChangesNothing()
{
    TestEnvironment env;
    env.writeGameFile(oldGamePreferences);
    MainWindow window;
    QDir(restoredConfigs()).removeRecursively(); // the chooser makes its folder again
    ModalResponder responder;
    responder.reject();

    click(window, "restoreBackupButton");

    QCOMPARE(boxesSeen(responder), QStringList{"file|" + chooserTitle});
    QCOMPARE(responder.seen().first().text, restoredConfigs());
    QCOMPARE(responder.unexpected().size(), 0);
    QVERIFY(QFileInfo(restoredConfigs()).isDir());
    QCOMPARE(commandLogLines(window), QStringList{"Відновлення з копії скасовано."});
    // A cancelled chooser is recorded as an operation without success, and no attempt is recorded
    // before it, because no file was chosen yet.
    QCOMPARE(commandRecords(),
             QList<OperationRecord>({record("MainWindow::RestoreBackup", false,
                                            "Cancelled by user (file selection)")}));
    QCOMPARE(readBytes(env.gamePreferencesPath()), oldGamePreferences);
}

void BackupCommandsTest::restore_failureIsReported_data()
{
    // Names the fault or the answers that the test prepares. A value it does not look for, such as
    // "acknowledge", prepares nothing beyond choosing the file and the closing Ok.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("backupBytes");
    QTest::addColumn<QStringList>("boxes"); // after the chooser, when it opens
    QTest::addColumn<QStringList>("log");   // the last line may end in the system's reason
    QTest::addColumn<QList<OperationRecord>>("records");
    QTest::addColumn<QString>("reason"); // empty: texts are exact

    // Must match the name under which the test writes the backup, since the expected lines and
    // records are built from it.
    const QString name = QStringLiteral("backup.xml");
    const OperationRecord attempt =
        record("MainWindow::RestoreBackup", true, "Attempting restore from " + name);
    const QString refusedLine =
        QStringLiteral("Перевірка перед відновленням не пройдена або скасована.");
    const OperationRecord refused = record("MainWindow::RestoreBackup", false,
                                           "Pre-restore validation failed or cancelled: " + name);
    const QString starting = QStringLiteral("Відновлення конфігурації з файлу: ") + name;
    const QString passed = QStringLiteral("Перевірка файлу перед відновленням пройдена.");
    const QString failed = QStringLiteral("Помилка відновлення з копії: ");
    const QString fileSystem = QStringLiteral("Помилка файлової системи при відновленні з копії: ");
    const QString componentRefusal =
        QStringLiteral("Перевірка файлу-джерела перед відновленням не пройдена або скасована.");

    QTest::newRow("findings declined in the window's check")
        << "decline first" << doubtfulPreferences
        << QStringList{"warning|" + windowGate + " - Попередження валідації"}
        << QStringList{starting, refusedLine} << QList<OperationRecord>{attempt, refused}
        << QString();
    // Unlike findings, a broken file gives no choice: the box is critical, has only to be
    // acknowledged, and the restore ends before the component is asked.
    QTest::newRow("malformed backup")
        << "acknowledge" << QByteArray("<root><unclosed></root>")
        << QStringList{"critical|" + windowGate + " - Помилка валідації"}
        << QStringList{starting, refusedLine} << QList<OperationRecord>{attempt, refused}
        << QString();
    // Well-formed XML is not enough. Without the expected root element the file is refused in the
    // same way as a malformed one.
    QTest::newRow("backup without root")
        << "acknowledge" << QByteArray("<preferences><scriptsPreferences/></preferences>")
        << QStringList{"critical|" + windowGate + " - Помилка валідації"}
        << QStringList{starting, refusedLine} << QList<OperationRecord>{attempt, refused}
        << QString();
    // The window's check was accepted, so its "passed" line is in the log. The refusal then comes
    // from the component, which is why the failed record bears the component's name and a third
    // box reports the failure.
    QTest::newRow("findings declined in the backup component's check")
        << "decline second" << doubtfulPreferences
        << QStringList{"warning|" + windowGate + " - Попередження валідації",
                       "warning|" + componentGate + " - Попередження валідації",
                       "warning|Помилка відновлення"}
        << QStringList{starting, passed, failed + componentRefusal}
        << QList<OperationRecord>{attempt, record("BackupManager::restoreFromBackup", false,
                                                  componentRefusal)}
        << QString();
    // The restore point is made before the replacement fails, and named.
    QTest::newRow("read-only game file")
        << "read-only game" << cleanPreferences
        << QStringList{"information|" + componentGate + " - Валідація успішна",
                       "warning|Помилка відновлення"}
        << QStringList{starting, passed, failed + fileSystem}
        << QList<OperationRecord>{attempt,
                                  record("BackupManager::restoreFromBackup", false, fileSystem)}
        << QString::fromStdString(std::make_error_code(std::errc::permission_denied).message());
    const QString noRestorePoint =
        QStringLiteral("Не вдалося створити резервну копію перед заміною: ");
    // The fault strikes the first write of the command, which is the restore point. The restore
    // has to stop there, because going on would replace settings of which no copy was kept.
    QTest::newRow("restore point cannot be made")
        << "restore point fails" << cleanPreferences
        << QStringList{"information|" + componentGate + " - Валідація успішна",
                       "warning|Помилка відновлення"}
        << QStringList{starting, passed, failed + noRestorePoint}
        << QList<OperationRecord>{attempt,
                                  record("BackupManager::restoreFromBackup", false, noRestorePoint)}
        << QString::fromStdString(std::make_error_code(std::errc::no_space_on_device).message());
#ifdef Q_OS_WIN
    // Held open by a running game: not even the restore point can read it.
    QTest::newRow("game file held open by another program")
        << "held open game" << cleanPreferences
        << QStringList{"information|" + componentGate + " - Валідація успішна",
                       "warning|Помилка відновлення"}
        << QStringList{starting, passed, failed + noRestorePoint}
        << QList<OperationRecord>{attempt,
                                  record("BackupManager::restoreFromBackup", false, noRestorePoint)}
        << kHeldOpenReasonText;
#endif
    // The folder is needed before the chooser can open. So there is no starting line and no
    // recorded attempt, and a single box reports the failure.
    QTest::newRow("backup folder cannot be created")
        << "no backup folder" << cleanPreferences << QStringList{"warning|Помилка відновлення"}
        << QStringList{failed + fileSystem}
        << QList<OperationRecord>{record("MainWindow::RestoreBackup", false, fileSystem)}
        << QString::fromStdString(std::make_error_code(std::errc::file_exists).message());
    // The file was chosen, so the attempt is logged and recorded. The failure then comes from the
    // window's own check, and the failed record carries the window's name instead of the
    // component's.
    QTest::newRow("the window's check raises")
        << "link loop" << cleanPreferences << QStringList{"warning|Помилка відновлення"}
        << QStringList{starting, failed + fileSystem}
        << QList<OperationRecord>{attempt, record("MainWindow::RestoreBackup", false, fileSystem)}
        << QString::fromStdString(
               std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
}

void BackupCommandsTest::restore_failureIsReported()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, backupBytes);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, log);
    QFETCH(QList<OperationRecord>, records);
    QFETCH(QString, reason);
    TestEnvironment env;
    const QString game = env.writeGameFile(oldGamePreferences);
    MainWindow window;
    const QString backup =
        env.writeFile(QStringLiteral("Restored Configs/backup.xml"), backupBytes);

    if (setup == QLatin1String("link loop") || setup == QLatin1String("no backup folder"))
        SKIP_WITHOUT_SYMBOLIC_LINKS();
    ModalResponder responder;
    if (setup == QLatin1String("no backup folder")) {
        QDir(restoredConfigs()).removeRecursively();
        // The link leads nowhere: something already bears the folder's name, but it is not a
        // folder, so creating the folder fails with "file exists".
        QVERIFY(QFile::link(QStringLiteral("nowhere/at/all"), restoredConfigs()));
    } else if (setup == QLatin1String("link loop")) {
        // The file exists while the chooser accepts it and is a link to itself by the time
        // the window checks it, so the check cannot even read its status.
        responder.act([backup](QWidget* widget) {
            // The object name of the file name field in Qt's own file dialog; a native dialog has
            // no such child widget.
            widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(backup);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs, with its check of the file.
            static_cast<QDialog*>(qobject_cast<QFileDialog*>(widget))->accept();
            QFile::remove(backup);
            // The relative target is looked up from the folder of the link, so the link points to
            // itself.
            std::filesystem::create_symlink("backup.xml", backup.toStdString());
        });
    } else {
        responder.chooseFile(backup);
    }
    if (setup == QLatin1String("decline first")) {
        responder.press(QMessageBox::No);
    } else if (setup == QLatin1String("decline second")) {
        responder.press(QMessageBox::Yes).press(QMessageBox::No);
    } else if (setup == QLatin1String("read-only game")) {
        QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::ReadGroup));
        responder.press(QMessageBox::Ok);
    } else if (setup == QLatin1String("restore point fails")) {
        // Set after the test's own files were written, so that the fault meets a write of the
        // command.
        safewrite_testing::injectFault(safewrite_testing::Fault::Write);
        responder.press(QMessageBox::Ok);
    } else if (setup == QLatin1String("held open game")) {
        responder.press(QMessageBox::Ok);
    }
    // Answers the closing failure box, or the critical box of a refused file. When the window's
    // check is declined no further box follows, and this answer stays unused.
    responder.press(QMessageBox::Ok);
    std::unique_ptr<HeldOpenFile> held;
    if (setup == QLatin1String("held open game")) {
        held = std::make_unique<HeldOpenFile>(game);
        QVERIFY(held->holding());
    }
    // Taken after the setup, because the read-only case changes the permissions itself. The
    // comparison at the end is about what the command did.
    const QFile::Permissions gamePermissions = QFile::permissions(game);
    const QStringList backupsBefore = restoredConfigsEntries();

    click(window, "restoreBackupButton");
    // The fault is process-wide state. It is cleared right after the click, before a failed
    // comparison can leave the function and carry it into the next row.
    safewrite_testing::injectFault(safewrite_testing::Fault::None);
    held.reset();

    const QString restorePoint = addedRestorePoint(backupsBefore);
    // A new file in the backup folder and a log line that announces it must come together. %RP in
    // a row stands for the name of that file, which is known only after the run; a row without
    // such a line requires that no file was added.
    QCOMPARE(!restorePoint.isEmpty(), log.contains(autoBackupLine + "%RP"));
    log.replaceInStrings(QStringLiteral("%RP"), restorePoint);
    for (OperationRecord& expected : records)
        expected.details.replace(QStringLiteral("%RP"), restorePoint);
    if (!restorePoint.isEmpty())
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + restorePoint),
                 oldGamePreferences);

    if (setup != QLatin1String("no backup folder"))
        boxes.prepend(QStringLiteral("file|") + chooserTitle);
    QCOMPARE(boxesSeen(responder), boxes);
    QCOMPARE(responder.unexpected().size(), 0);

    const QStringList lines = commandLogLines(window);
    const QList<OperationRecord> written = commandRecords();
    if (reason.isEmpty()) {
        QCOMPARE(lines, log);
        // Where the system supplies the reason, the row holds the beginning of the last line and
        // of the last record. The entries before them must match exactly; the last ones must begin
        // as expected, and the line must also contain the system's text.
        QCOMPARE(written, records);
    } else {
        // The message ends in the system's own wording; its start and its reason are checked.
        QCOMPARE(lines.size(), log.size());
        QCOMPARE(lines.mid(0, log.size() - 1), log.mid(0, log.size() - 1));
        QVERIFY2(lines.last().startsWith(log.last()), qPrintable(lines.last()));
        QVERIFY2(lines.last().contains(reason), qPrintable(lines.last()));
        QCOMPARE(written.size(), records.size());
        QCOMPARE(written.mid(0, records.size() - 1), records.mid(0, records.size() - 1));
        QCOMPARE(written.last().operation, records.last().operation);
        QVERIFY(!written.last().success);
        QVERIFY2(written.last().details.startsWith(records.last().details),
                 qPrintable(written.last().details));
        // The log line is the prefix plus the details of the record, so both give the same reason,
        // whatever its wording.
        QCOMPARE(QStringLiteral("Помилка відновлення з копії: ") + written.last().details,
                 lines.last());
    }
    // Only the failure box repeats the last log line. The boxes of the window's check have a text
    // of their own.
    if (boxes.last() == QLatin1String("warning|Помилка відновлення"))
        QCOMPARE(responder.seen().last().text, lines.last());

    // Whatever went wrong, the game file keeps its bytes and permissions, and its folder holds no
    // leftover of an unfinished replacement.
    QCOMPARE(readBytes(game), oldGamePreferences);
    QCOMPARE(QFile::permissions(game), gamePermissions);
    QCOMPARE(QDir(QFileInfo(game).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"preferences.xml"});
}

QTEST_MAIN(BackupCommandsTest)
#include "tst_backupcommands.moc"
