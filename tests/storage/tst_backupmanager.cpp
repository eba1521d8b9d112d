/*
 * Runs BackupManager against a game file in a test environment and checks three things: the bytes
 * on disk, the message boxes shown and the text of the error thrown. Answers are handed to a
 * ModalResponder before the call, because a modal box holds up the call until something closes it.
 * Disk failures are set up with real obstacles, such as files and links in the way, or with
 * injectFault, which is reset right after the call. The refusal and failure tests also check that
 * the former game file survives.
 */
#include "modalresponder.h"
#include "storage/backupmanager.h"
#include "storage/configmanager.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;
using safewrite_testing::Fault;

class BackupManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void createBackup_copiesGameFileIntoNewFolder();
    void createBackup_sameSecondKeepsTheEarlierFile_data();
    void createBackup_sameSecondKeepsTheEarlierFile();
    void createBackup_gate_data();
    void createBackup_gate();
    void createBackup_failures_data();
    void createBackup_failures();
    void restore_replacesGameFile_data();
    void restore_replacesGameFile();
    void restore_refused_data();
    void restore_refused();
    void restore_fileSystemFailureKeepsGameFile_data();
    void restore_fileSystemFailureKeepsGameFile();
};

// A complete preferences file without findings, and one whose windowMode needs the user's Yes.
static const QByteArray cleanPreferences =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/>"
    "<devicePreferences><windowMode>1</windowMode></devicePreferences></root>\n";
static const QByteArray doubtfulPreferences =
    "<root><scriptsPreferences><soundPrefs/><controlMode/></scriptsPreferences>"
    "<graphicsPreferences/><devicePreferences><windowMode>7</windowMode></devicePreferences>"
    "</root>\n";
// The volume differs from the one in cleanPreferences, so the bytes show whether a restore has
// replaced the file or left it alone.
static const QByteArray oldGamePreferences =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.9</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/><devicePreferences/></root>\n";

// The titles of the boxes start with this text or the one below, followed by " - " and the result,
// which shows which operation asked for the check.
static const QString createAction = QStringLiteral("Створення резервної копії (перевірка джерела)");
static const QString restoreAction =
    QStringLiteral("Відновлення з резервної копії (перевірка джерела)");

// Hidden and system entries are included so that a leftover temporary file or a broken link is
// noticed too. The names come sorted, and a folder that does not exist gives an empty list.
static QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Goes through UTF-8 because the tests use Cyrillic file names, which the narrow encoding of the
// system may not be able to hold.
static fs::path toPath(const QString& path)
{
    return utf8ToPath(path.toStdString());
}

static QString gameFolder(const TestEnvironment& env)
{
    return QFileInfo(env.gamePreferencesPath()).absolutePath();
}

// Runs call and returns the message of the runtime error it must throw.
static QString failureOf(const std::function<void()>& call)
{
    // File system errors of the standard library derive from runtime_error and are caught here as
    // well; an exception of another type passes through and fails the test. A call that returns
    // normally gives "<no error>", which createBackup_gate uses as the sign of success.
    try {
        call();
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no error>");
}

// The wording depends on the platform, so the expected text is taken from the system instead of
// being written out in the tests.
static QString systemReason(std::errc error)
{
    return QString::fromStdString(std::make_error_code(error).message());
}

void BackupManagerTest::createBackup_copiesGameFileIntoNewFolder()
{
    TestEnvironment env;
    // The explicit length carries the bytes past the embedded NUL, where a plain C string would
    // end. Together with a two-byte letter and CR LF they show that the copy is made byte for
    // byte, without any text conversion.
    const QByteArray gameBytes = cleanPreferences + QByteArray("<!-- ґ -->\r\n\0tail", 17);
    env.writeGameFile(gameBytes);
    QVERIFY(!QFileInfo::exists(QStringLiteral("Restored Configs")));
    // No answer is queued, since a clean game file is backed up without a box; the last check of
    // this test confirms that none appeared.
    ModalResponder responder;

    // The two readings of the clock enclose the call, so the time in the file name can be checked
    // without knowing it beforehand.
    const QDateTime before = QDateTime::currentDateTime();
    const fs::path backup = BackupManager().createBackup();
    const QDateTime after = QDateTime::currentDateTime();

    QVERIFY(backup.is_absolute());
    const QString backupPath = QString::fromStdString(pathToUtf8(backup));
    const QString folder = QDir(env.workDir()).filePath(QStringLiteral("Restored Configs"));
    QCOMPARE(QFileInfo(backupPath).absolutePath(), folder);

    const QString name = QFileInfo(backupPath).fileName();
    static const QRegularExpression pattern(
        QStringLiteral(R"(^preferences_(\d{4}_\d\d_\d\d_\d{6})\.xml$)"));
    const QRegularExpressionMatch match = pattern.match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy_MM_dd_HHmmss"));
    // The pattern counts digits and would accept a month 13; the conversion to a date rejects it.
    QVERIFY2(stamp.isValid(), qPrintable(name));
    // The name holds whole seconds, so the lower bound drops its milliseconds: a call begun at
    // 12:00:05.700 may give a file stamped 12:00:05, which is earlier than the unrounded start.
    QVERIFY(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after);

    QCOMPARE(readBytes(backupPath), gameBytes);
    QCOMPARE(readBytes(env.gamePreferencesPath()), gameBytes);
    // The new backup is the one entry in the folder, so no temporary file was left behind.
    QCOMPARE(folderEntries(folder), QStringList{name});
    QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
}

void BackupManagerTest::createBackup_sameSecondKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("first"); // what made the first file: "backup" or "apply"
    QTest::addColumn<bool>("gameChanged");

    QTest::newRow("second backup of other bytes") << "backup" << true;
    QTest::newRow("second backup of the same bytes") << "backup" << false;
    // The copy an apply keeps of the game's former file is the one the log names as the way back.
    QTest::newRow("backup right after an apply") << "apply" << true;
}

// A backup in the second of an earlier backup or restore point never replaces that file: the
// same bytes are that backup, other bytes go to the first free numbered name of the second.
void BackupManagerTest::createBackup_sameSecondKeepsTheEarlierFile()
{
    QFETCH(QString, first);
    QFETCH(bool, gameChanged);
    TestEnvironment env;
    // The added comment changes the bytes but leaves the preferences free of findings, so the
    // second backup passes the check without a box.
    const QByteArray second = gameChanged ? cleanPreferences + "<!-- second -->" : cleanPreferences;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/мій.xml"), second);
    ModalResponder responder;
    // A second boundary may fall between the two calls; another try then lands within one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Files of an attempt that crossed a second boundary are removed, since they would upset
        // the comparison of the folder's entries.
        QDir(QStringLiteral("Restored Configs")).removeRecursively();
        env.writeGameFile(cleanPreferences);
        fs::path earlier;
        // Both branches reach the same state: the earlier file holds cleanPreferences and the game
        // file holds the second bytes. After a backup the test writes them itself; an apply writes
        // them and returns the copy of the former file as its restore point.
        if (first == QLatin1String("backup")) {
            earlier = BackupManager().createBackup();
            env.writeGameFile(second);
        } else {
            const ReplaceOutcome outcome = ConfigManager().applyConfig(toPath(chosen));
            QVERIFY2(outcome.replaced, outcome.error.c_str());
            earlier = outcome.restorePoint;
        }
        const fs::path later = BackupManager().createBackup();
        const QString earlierName = QString::fromStdString(pathToUtf8(earlier.filename()));
        const QString laterName = QString::fromStdString(pathToUtf8(later.filename()));
        // "preferences_" and the second, without any number or extension.
        const int secondLength = int(std::strlen("preferences_YYYY_MM_DD_HHMMSS"));
        const QString ofSecond = earlierName.left(secondLength);
        if (laterName.left(secondLength) != ofSecond)
            continue;

        // The earlier file must still hold the first bytes; overwriting it would lose the way
        // back.
        QCOMPARE(readBytes(QString::fromStdString(pathToUtf8(earlier))), cleanPreferences);
        QCOMPARE(readBytes(QString::fromStdString(pathToUtf8(later))), second);
        if (gameChanged) {
            // Numbering starts at 02, because the earlier file counts as the first of its second.
            QCOMPARE(laterName, ofSecond + QStringLiteral("_02.xml"));
            QCOMPARE(folderEntries(QStringLiteral("Restored Configs")),
                     QStringList({earlierName, laterName}));
        } else {
            // With equal bytes the call returns the path of the existing file and adds nothing to
            // the folder.
            QCOMPARE(later, earlier);
            QCOMPARE(folderEntries(QStringLiteral("Restored Configs")), QStringList{earlierName});
        }
        QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
        return;
    }
    // Reached when each of the five attempts fell across a second boundary, which leaves the rule
    // untested and so must not pass.
    QFAIL("no two files were made within one second");
}

void BackupManagerTest::createBackup_gate_data()
{
    QTest::addColumn<QByteArray>("gameBytes");
    QTest::addColumn<int>("answer"); // the button pressed in the gate's box, if one appears
    QTest::addColumn<QString>("boxKind");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<bool>("madeBackup");

    QTest::newRow("findings accepted") << doubtfulPreferences << int(QMessageBox::Yes) << "warning"
                                       << createAction + " - Попередження валідації" << true;
    QTest::newRow("findings declined") << doubtfulPreferences << int(QMessageBox::No) << "warning"
                                       << createAction + " - Попередження валідації" << false;
    // Unlike findings, which the user may accept, a malformed file leaves no choice: the box
    // offers just an acknowledgement, and no backup is made.
    QTest::newRow("malformed game file")
        << QByteArray("<root><scriptsPreferences>") << int(QMessageBox::Ok) << "critical"
        << createAction + " - Помилка валідації" << false;
}

void BackupManagerTest::createBackup_gate()
{
    QFETCH(QByteArray, gameBytes);
    QFETCH(int, answer);
    QFETCH(QString, boxKind);
    QFETCH(QString, boxTitle);
    QFETCH(bool, madeBackup);
    TestEnvironment env;
    env.writeGameFile(gameBytes);
    ModalResponder responder;
    // Must come before the call, which does not return while the box is open.
    responder.press(static_cast<QMessageBox::StandardButton>(answer));

    const QString message = failureOf([] { BackupManager().createBackup(); });

    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen()[0].kind, boxKind);
    QCOMPARE(responder.seen()[0].title, boxTitle);
    QVERIFY(responder.seen()[0].text.contains(QStringLiteral("'preferences.xml'")));
    if (madeBackup) {
        QCOMPARE(message, QStringLiteral("<no error>"));
        const QStringList backups = folderEntries(QStringLiteral("Restored Configs"));
        QCOMPARE(backups.size(), 1);
        QCOMPARE(readBytes(QStringLiteral("Restored Configs/") + backups[0]), gameBytes);
    } else {
        QCOMPARE(message, QStringLiteral("Перевірка файлу-джерела перед резервним копіюванням не "
                                         "пройдена або скасована."));
        // The check runs before anything is written, so a refusal does not even create the backup
        // folder.
        QVERIFY(!QFileInfo::exists(QStringLiteral("Restored Configs")));
    }
    QCOMPARE(responder.unexpected().size(), 0);
}

void BackupManagerTest::createBackup_failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message"); // exact, or the start when reason is set
    QTest::addColumn<int>("reason");      // the system's reason carried in the message, or 0

    const QString fileSystem =
        QStringLiteral("Помилка файлової системи при створенні резервної копії: ");
    // This message and the one of the APPDATA file row end with a path known only at run time;
    // createBackup_failures appends it.
    QTest::newRow("game file missing")
        << "no game file"
        << "Файл конфігурації гри для резервного копіювання не знайдено: " << 0;
    QTest::newRow("APPDATA unset") << "APPDATA unset"
                                   << "Не вдалося отримати системний шлях APPDATA." << 0;
    QTest::newRow("APPDATA is a file") << "APPDATA file"
                                       << "Шлях APPDATA не існує або не є директорією: " << 0;
    QTest::newRow("backup folder is a file")
        << "folder is a file" << fileSystem << int(std::errc::not_a_directory);
    // The name is taken by the link although its target does not exist, so creating the folder
    // reports that the file exists.
    QTest::newRow("backup folder cannot be created")
        << "folder is a dangling link" << fileSystem << int(std::errc::file_exists);
    QTest::newRow("disk full while writing")
        << "write fault" << fileSystem << int(std::errc::no_space_on_device);
    QTest::newRow("rename fails") << "rename fault" << fileSystem << int(std::errc::io_error);
}

void BackupManagerTest::createBackup_failures()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(int, reason);
    TestEnvironment env;
    // The other rows need a good game file, so that the failure comes from their own obstacle and
    // not from a missing source.
    if (setup != QLatin1String("no game file"))
        env.writeGameFile(cleanPreferences);
    if (setup == QLatin1String("no game file")) {
        message += env.gamePreferencesPath();
    } else if (setup == QLatin1String("APPDATA unset")) {
        qunsetenv("APPDATA");
    } else if (setup == QLatin1String("APPDATA file")) {
        // APPDATA then names an existing path that is not a folder, which has a message different
        // from the one for an unset variable.
        const QString file = env.writeFile(QStringLiteral("roaming.txt"), "not a folder");
        qputenv("APPDATA", file.toUtf8());
        message += file;
    } else if (setup == QLatin1String("folder is a file")) {
        env.writeFile(QStringLiteral("Restored Configs"), "in the way");
    } else if (setup == QLatin1String("folder is a dangling link")) {
        SKIP_WITHOUT_SYMBOLIC_LINKS();
        QVERIFY(QFile::link(QStringLiteral("nowhere/at/all"), QStringLiteral("Restored Configs")));
    } else if (setup == QLatin1String("write fault")) {
        safewrite_testing::injectFault(Fault::Write);
    } else {
        safewrite_testing::injectFault(Fault::Rename);
    }
    // Listed after the setup, so files the setup itself wrote, such as roaming.txt, do not count
    // as changes.
    const QStringList workBefore = folderEntries(env.workDir());
    ModalResponder responder;

    const QString actual = failureOf([] { BackupManager().createBackup(); });
    // Reset before the checks, because a failed check returns at once and would leave the fault
    // armed for the next test.
    safewrite_testing::injectFault(Fault::None);

    if (reason == 0) {
        // Rows without a system reason fail before any writing: the message is known in full and
        // the work folder gains no entry.
        QCOMPARE(actual, message);
        QCOMPARE(folderEntries(env.workDir()), workBefore);
    } else {
        // The system's reason may stand among other details such as paths, so the start and the
        // reason are looked for separately.
        QVERIFY2(actual.startsWith(message), qPrintable(actual));
        QVERIFY2(actual.contains(systemReason(static_cast<std::errc>(reason))), qPrintable(actual));
        // Nothing half-written stays behind, not even a temporary file.
        if (QFileInfo(QStringLiteral("Restored Configs")).isDir())
            QCOMPARE(folderEntries(QStringLiteral("Restored Configs")), QStringList());
    }
    QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
    // Whatever went wrong, the source of the backup must keep its bytes.
    if (setup != QLatin1String("no game file"))
        QCOMPARE(readBytes(env.gamePreferencesPath()), cleanPreferences);
}

void BackupManagerTest::restore_replacesGameFile_data()
{
    QTest::addColumn<QByteArray>("backupBytes");
    QTest::addColumn<bool>("gameFoldersExist");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("boxKind");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");

    // A restore confirms a clean file with a box of its own, while createBackup stays silent in
    // that case; hence each row here expects exactly one box.
    const QString success = restoreAction + QStringLiteral(" - Валідація успішна");
    const QString successText = QStringLiteral("Файл 'копія_1.xml' успішно пройшов валідацію.");
    QTest::newRow("clean backup shows the gate's success box")
        << cleanPreferences << true << int(QMessageBox::Ok) << "information" << success
        << successText;
    QTest::newRow("game folders missing are created")
        << cleanPreferences << false << int(QMessageBox::Ok) << "information" << success
        << successText;
    // An empty box text means that the wording is not compared, just the kind and the title.
    QTest::newRow("findings accepted")
        << doubtfulPreferences << true << int(QMessageBox::Yes) << "warning"
        << restoreAction + " - Попередження валідації" << QString();
}

void BackupManagerTest::restore_replacesGameFile()
{
    QFETCH(QByteArray, backupBytes);
    QFETCH(bool, gameFoldersExist);
    QFETCH(int, answer);
    QFETCH(QString, boxKind);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    TestEnvironment env;
    const QString backup =
        env.writeFile(QStringLiteral("Restored Configs/копія_1.xml"), backupBytes);
    // Without this call there is no game file, and the restore has to create the folders on the
    // way to it.
    if (gameFoldersExist)
        env.writeGameFile(oldGamePreferences);
    ModalResponder responder;
    responder.press(static_cast<QMessageBox::StandardButton>(answer));

    // Called without failureOf: no error is expected, and an exception leaves the slot and fails
    // the test.
    BackupManager().restoreFromBackup(toPath(backup));

    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen()[0].kind, boxKind);
    QCOMPARE(responder.seen()[0].title, boxTitle);
    if (!boxText.isEmpty())
        QCOMPARE(responder.seen()[0].text, boxText);
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(readBytes(env.gamePreferencesPath()), backupBytes);
    // The backup is copied and not moved, so it can be restored again.
    QCOMPARE(readBytes(backup), backupBytes);
    // Neither a temporary file nor the restore point of the old file may appear beside the game
    // file.
    QCOMPARE(folderEntries(gameFolder(env)), QStringList{QStringLiteral("preferences.xml")});
}

void BackupManagerTest::restore_refused_data()
{
    QTest::addColumn<QString>("source");         // relative to the work folder
    QTest::addColumn<QByteArray>("sourceBytes"); // null: create nothing
    QTest::addColumn<int>("answer");             // 0: no box expected
    QTest::addColumn<QString>("boxKind");
    QTest::addColumn<QString>("boxTitle");

    QTest::newRow("missing file") << "Restored Configs/зникла.xml" << QByteArray() << 0 << QString()
                                  << QString();
    // Null bytes together with an expected box tell the test to create a folder under this name.
    // It exists, so it gets past the check for a missing file and is rejected by the validation.
    QTest::newRow("a folder") << "Restored Configs/folder.xml" << QByteArray()
                              << int(QMessageBox::Ok) << "critical"
                              << restoreAction + " - Помилка валідації";
    QTest::newRow("malformed") << "broken.xml" << QByteArray("not xml at all")
                               << int(QMessageBox::Ok) << "critical"
                               << restoreAction + " - Помилка валідації";
    QTest::newRow("findings declined")
        << "doubtful.xml" << doubtfulPreferences << int(QMessageBox::No) << "warning"
        << restoreAction + " - Попередження валідації";
    // The answer column carries a key code here instead of a button. Enter must count as a
    // refusal, so accepting findings takes a deliberate Yes.
    QTest::newRow("findings box closed with Enter")
        << "doubtful.xml" << doubtfulPreferences << int(Qt::Key_Return) << "warning"
        << restoreAction + " - Попередження валідації";
}

void BackupManagerTest::restore_refused()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, sourceBytes);
    QFETCH(int, answer);
    QFETCH(QString, boxKind);
    QFETCH(QString, boxTitle);
    TestEnvironment env;
    env.writeGameFile(oldGamePreferences);
    const QString sourcePath = QDir(env.workDir()).filePath(source);
    // Three setups follow from two columns: bytes given write a file, null bytes with an answer
    // create a folder, and null bytes with 0 leave the path missing.
    if (!sourceBytes.isNull())
        env.writeFile(source, sourceBytes);
    else if (answer != 0)
        QVERIFY(QDir().mkpath(sourcePath));
    ModalResponder responder;
    // The key code has to be told apart first, since the last branch casts the number to a message
    // box button.
    if (answer == int(Qt::Key_Return))
        responder.pressKey(answer);
    else if (answer != 0)
        responder.press(static_cast<QMessageBox::StandardButton>(answer));

    const QString message =
        failureOf([&] { BackupManager().restoreFromBackup(toPath(sourcePath)); });

    // A missing file is noticed before the validation, so no box appears and the message names the
    // path.
    if (answer == 0) {
        QCOMPARE(message,
                 QStringLiteral("Обраний файл резервної копії не знайдено: ") + sourcePath);
        QCOMPARE(responder.seen().size(), 0);
    } else {
        // A malformed file, a folder and a declined warning end in the same message; the kind and
        // title of the box tell them apart.
        QCOMPARE(message,
                 QStringLiteral(
                     "Перевірка файлу-джерела перед відновленням не пройдена або скасована."));
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen()[0].kind, boxKind);
        QCOMPARE(responder.seen()[0].title, boxTitle);
    }
    QCOMPARE(responder.unexpected().size(), 0);
    // A refused restore leaves the game file and its folder as they were.
    QCOMPARE(readBytes(env.gamePreferencesPath()), oldGamePreferences);
    QCOMPARE(folderEntries(gameFolder(env)), QStringList{QStringLiteral("preferences.xml")});
}

void BackupManagerTest::restore_fileSystemFailureKeepsGameFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("reason");

    QTest::newRow("temporary file cannot be created")
        << "create temporary" << int(std::errc::io_error);
    QTest::newRow("game file read-only") << "read-only" << int(std::errc::permission_denied);
    // A folder stands where the game file should be, so there is nothing a file could replace.
    QTest::newRow("game file is a folder") << "folder" << int(std::errc::is_a_directory);
    QTest::newRow("backup vanishes after the check")
        << "vanish" << int(std::errc::no_such_file_or_directory);
    QTest::newRow("disk full while writing") << "write" << int(std::errc::no_space_on_device);
    QTest::newRow("rename fails") << "rename" << int(std::errc::io_error);
    QTest::newRow("game folder path blocked by a file")
        << "blocked" << int(std::errc::not_a_directory);
}

void BackupManagerTest::restore_fileSystemFailureKeepsGameFile()
{
    QFETCH(QString, fault);
    QFETCH(int, reason);
    TestEnvironment env;
    const QString backup =
        env.writeFile(QStringLiteral("Restored Configs/backup.xml"), cleanPreferences);
    QString gamePath = env.gamePreferencesPath();
    QByteArray gameBytes = oldGamePreferences;

    if (fault == QLatin1String("blocked")) {
        // Wargaming.net is a file: there is no game file, only the path to it is blocked.
        gamePath = env.writeFile(QStringLiteral("../appdata/Wargaming.net"), "a file");
        gameBytes = "a file";
    } else if (fault == QLatin1String("folder")) {
        // The inner folder is there to prove afterwards that the folder in the way was not emptied
        // or replaced.
        QVERIFY(QDir().mkpath(gamePath + QStringLiteral("/inner")));
        gameBytes.clear();
    } else {
        env.writeGameFile(gameBytes);
    }
    // Write permission is taken away after the file has been written, since the setup could not
    // write to it otherwise.
    if (fault == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(gamePath, QFile::ReadOwner | QFile::ReadGroup));
    // Read after the setup, so the comparison at the end covers the read-only bits as well as the
    // ordinary case.
    const QFile::Permissions gamePermissions = QFile::permissions(gamePath);
    // The first write keeps the old game file as a restore point; the fault hits the replacement.
    if (fault == QLatin1String("create temporary"))
        safewrite_testing::injectFault(Fault::CreateTemporary, 1);
    else if (fault == QLatin1String("write"))
        safewrite_testing::injectFault(Fault::Write, 1);
    else if (fault == QLatin1String("rename"))
        safewrite_testing::injectFault(Fault::Rename, 1);

    ModalResponder responder;
    // The action runs while the success box is open, which is after the check and before the
    // copying. It has to click OK itself, or the box would stay open and the call would not
    // return.
    if (fault == QLatin1String("vanish")) {
        // The backup passes the check, then disappears before it is copied.
        responder.act([backup](QWidget* box) {
            QFile::remove(backup);
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
    } else {
        responder.press(QMessageBox::Ok); // the gate's success box
    }

    const QString message = failureOf([&] { BackupManager().restoreFromBackup(toPath(backup)); });
    // Disarmed before the first check can leave the function, as in createBackup_failures.
    safewrite_testing::injectFault(Fault::None);

    const QString prefix = QStringLiteral("Помилка файлової системи при відновленні з копії: ");
    QVERIFY2(message.startsWith(prefix), qPrintable(message));
    QVERIFY2(message.contains(systemReason(static_cast<std::errc>(reason))), qPrintable(message));
    // The box appears in each row, because the backup itself passes the check and the failure
    // comes later, in the file work.
    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.unexpected().size(), 0);
    // A folder has no bytes to compare, so its inner folder stands in as the proof that it was
    // left alone.
    if (fault == QLatin1String("folder")) {
        QVERIFY(QFileInfo(gamePath + QStringLiteral("/inner")).isDir());
    } else {
        QCOMPARE(readBytes(gamePath), gameBytes);
        QCOMPARE(QFile::permissions(gamePath), gamePermissions);
    }
    // In the blocked row a file takes the place of a parent folder, so there is no game folder to
    // list. In the others, a temporary file left by the failed restore would show up here.
    if (fault != QLatin1String("blocked"))
        QCOMPARE(folderEntries(gameFolder(env)), QStringList{QStringLiteral("preferences.xml")});
}

// Message boxes are widgets and need an application object, so this program uses QTEST_MAIN, which
// creates one before the tests run.
QTEST_MAIN(BackupManagerTest)
#include "tst_backupmanager.moc"
