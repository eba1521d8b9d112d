/*
 * Replaces the game's settings file, by applying a config or restoring a backup, and checks on
 * real files that the old bytes were copied to Restored Configs first and that a failure leaves no
 * trace. Most tests go through replaceGameFile, which turns a command word into the matching call;
 * the naming tests call makeRestorePoint or createBackup directly. Failures and outside
 * interference come from hooks shared by the whole process, so a test prepares its files, arms a
 * hook, makes the one call and disarms the hook before checking. Results are judged by bytes and
 * by full folder listings, which also reveal leftover temporary files.
 */
#include "modalresponder.h"
#include "storage/backupmanager.h"
#include "storage/configeditor.h"
#include "storage/configmanager.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;
using safewrite_testing::Fault;

// The copy of the game's file that applying a config or restoring a backup keeps first.
class RestorePointTest : public QObject
{
    Q_OBJECT

private slots:
    void replacement_keepsTheOldGameFileFirst_data();
    void replacement_keepsTheOldGameFileFirst();
    void failedRestorePoint_replacesNothing_data();
    void failedRestorePoint_replacesNothing();
    void failedReplacement_leavesNoRestorePoint_data();
    void failedReplacement_leavesNoRestorePoint();
    void takenName_data();
    void takenName();
    void nameTakenJustBeforeCommit_data();
    void nameTakenJustBeforeCommit();
    void gameFileChangedAfterRestorePoint_data();
    void gameFileChangedAfterRestorePoint();
    void gameFileWrittenOnlyByItsWriter();
};

// The replacement has to arrive byte for byte, final newline included. It is well-formed because
// nameTakenJustBeforeCommit also uses it as the game's own file.
static const QByteArray newConfig =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/>"
    "<devicePreferences><windowMode>1</windowMode></devicePreferences></root>\n";
// What the player had tuned, with bytes that a text-mode copy would change.
static const QByteArray oldGameBytes = QByteArray("<root>\r\n<!-- мої -->\0tail\n", 27);

// Marks a failure of the copy step. A failure of the replacement itself begins with another text,
// so the prefix tells which of the two steps went wrong.
static const QString failurePrefix =
    QStringLiteral("Не вдалося створити резервну копію перед заміною: ");

static QStringList folderEntries(const QString& folder)
{
    // Hidden and system entries are included so that leftovers and dangling links are not
    // overlooked. A folder that does not exist gives an empty list, the same as an empty one,
    // which is why the tests check existence separately.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

static QString restoredConfigs()
{
    // Worked out anew on each call from the current directory, so it may only be used once the
    // test's TestEnvironment exists.
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

static QString text(const fs::path& path)
{
    // Goes through UTF-8, since the Cyrillic names used here might not survive a narrow Windows
    // code page.
    return QString::fromStdString(pathToUtf8(path));
}

// Applies chosen ("apply") or restores it ("restore"), answering the restore's own check.
static ReplaceOutcome replaceGameFile(const QString& command, const QString& chosen)
{
    // Has to exist before the call, because a modal box blocks until something answers it.
    ModalResponder responder;
    if (command == QLatin1String("restore"))
        responder.press(QMessageBox::Ok);
    // Any word other than "apply" ends up as a restore, so a mistyped command in a data row would
    // not be noticed here.
    if (command == QLatin1String("apply"))
        return ConfigManager().applyConfig(utf8ToPath(chosen.toStdString()));
    return BackupManager().restoreBackup(utf8ToPath(chosen.toStdString()));
}

void RestorePointTest::replacement_keepsTheOldGameFileFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("gameFileExists");
    QTest::newRow("apply") << "apply" << true;
    QTest::newRow("restore") << "restore" << true;
    // With no game file there is nothing to keep, yet the replacement still has to succeed.
    QTest::newRow("apply without a game file") << "apply" << false;
    QTest::newRow("restore without a game file") << "restore" << false;
}

void RestorePointTest::replacement_keepsTheOldGameFileFirst()
{
    QFETCH(QString, command);
    QFETCH(bool, gameFileExists);
    TestEnvironment env;
    if (gameFileExists)
        env.writeGameFile(oldGameBytes);
    // The restore's source lies in the backup folder, as the chooser offers it.
    const QString chosen =
        command == QLatin1String("apply")
            ? env.writeFile(QStringLiteral("User Configs/новий.xml"), newConfig)
            : env.writeFile(QStringLiteral("Restored Configs/копія.xml"), newConfig);
    // Taken after the chosen file was written: for a restore it already holds копія.xml, for an
    // apply it is empty because the folder is not there yet.
    const QStringList before = folderEntries(restoredConfigs());

    // The two clock readings enclose the call, so that the time in the restore point's name can be
    // checked without knowing the exact second.
    const QDateTime start = QDateTime::currentDateTime();
    const ReplaceOutcome outcome = replaceGameFile(command, chosen);
    const QDateTime end = QDateTime::currentDateTime();

    QCOMPARE(QString::fromStdString(outcome.error), QString());
    QVERIFY(outcome.replaced);
    QCOMPARE(text(outcome.gameFile), env.gamePreferencesPath());
    const fs::path restorePoint = outcome.restorePoint;
    QCOMPARE(readBytes(env.gamePreferencesPath()), newConfig);
    // An empty path is how the outcome says that no copy was made. The backup folder then exists
    // only if the restore's source was put there by this test, so an apply must not create it for
    // nothing.
    if (!gameFileExists) {
        QVERIFY(restorePoint.empty());
        QCOMPARE(folderEntries(restoredConfigs()), before);
        QCOMPARE(QFileInfo::exists(restoredConfigs()), command == QLatin1String("restore"));
        return;
    }
    QVERIFY(restorePoint.is_absolute());
    const QFileInfo point(text(restorePoint));
    QCOMPARE(point.absolutePath(), restoredConfigs());
    // Allows no number after the time: at most копія.xml is in the folder beforehand, so the plain
    // name is free and has to be used.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^preferences_(\d{4}_\d\d_\d\d_\d{6})\.xml$)"));
    const QRegularExpressionMatch match = pattern.match(point.fileName());
    QVERIFY2(match.hasMatch(), qPrintable(point.fileName()));
    const QDateTime stamp =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy_MM_dd_HHmmss"));
    // The name holds whole seconds only. If the call starts at 5.700 s and the copy is made at
    // 5.900 s, the stamp reads 5.000 s and would seem too early; taking the 700 ms off the start
    // makes the comparison fair.
    QVERIFY(stamp >= start.addMSecs(-start.time().msec()) && stamp <= end);
    QCOMPARE(readBytes(point.filePath()), oldGameBytes);
    QStringList expected = QStringList(before) << point.fileName();
    // entryList returns its names sorted, and the Latin "preferences" comes before the Cyrillic
    // копія.xml, so appending alone would give the wrong order for a restore.
    expected.sort();
    QCOMPARE(folderEntries(restoredConfigs()), expected);
}

void RestorePointTest::failedRestorePoint_replacesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("setup");
    // The error code is carried as an int and turned back into std::errc by the test.
    QTest::addColumn<int>("reason");

    for (const char* command : {"apply", "restore"}) {
        // These first two reasons are what the injected faults report. The third row's reason
        // comes from a real obstacle on disk, so it shows that genuine errors are passed on as
        // well.
        QTest::addRow("%s: disk full", command)
            << command << "write fault" << int(std::errc::no_space_on_device);
        QTest::addRow("%s: rename fails", command)
            << command << "rename fault" << int(std::errc::io_error);
        QTest::addRow("%s: backup folder is a file", command)
            << command << "folder is a file" << int(std::errc::not_a_directory);
    }
    // The folder the failed copy had to create goes away with it.
    QTest::newRow("apply: disk full in a new backup folder")
        << "apply"
        << "write fault, no folder" << int(std::errc::no_space_on_device);
}

void RestorePointTest::failedRestorePoint_replacesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, setup);
    QFETCH(int, reason);
    TestEnvironment env;
    const QString game = env.writeGameFile(oldGameBytes);
    QString chosen;
    // With a file in the place of the backup folder nothing can be stored inside it, so the chosen
    // file lies beside it.
    if (setup == QLatin1String("folder is a file")) {
        env.writeFile(QStringLiteral("Restored Configs"), "in the way");
        chosen = env.writeFile(QStringLiteral("копія.xml"), newConfig);
    } else if (setup == QLatin1String("write fault, no folder")) {
        // Nothing is put in the backup folder here, so the failing copy has to create the folder
        // itself and remove it again.
        chosen = env.writeFile(QStringLiteral("User Configs/новий.xml"), newConfig);
    } else {
        chosen = env.writeFile(QStringLiteral("Restored Configs/копія.xml"), newConfig);
    }
    // These three values describe the backup folder before the call and are compared again
    // afterwards. The bytes matter when a plain file stands in its place.
    const bool folderExisted = QFileInfo::exists(restoredConfigs());
    const QStringList before = folderEntries(restoredConfigs());
    const QByteArray folderBytes = readBytes(restoredConfigs());
    // The write fault is armed for the row with the blocked folder too, but the call must give up
    // on the folder before it writes: the expected reason is "not a directory", not "disk full".
    safewrite_testing::injectFault(setup == QLatin1String("rename fault") ? Fault::Rename
                                                                          : Fault::Write);

    const ReplaceOutcome outcome = replaceGameFile(command, chosen);
    // Disarms a fault that never fired, as happens with the blocked folder; otherwise it would hit
    // the next write made in this process.
    safewrite_testing::injectFault(Fault::None);

    const QString message = QString::fromStdString(outcome.error);
    QVERIFY2(message.startsWith(failurePrefix), qPrintable(message));
    // The text for an error code differs between platforms, so the expected wording is taken from
    // the library and not spelled out.
    QVERIFY2(message.contains(QString::fromStdString(
                 std::make_error_code(static_cast<std::errc>(reason)).message())),
             qPrintable(message));
    QVERIFY(!outcome.replaced);
    QCOMPARE(text(outcome.gameFile), game);
    QVERIFY(outcome.restorePoint.empty());
    QCOMPARE(readBytes(game), oldGameBytes);
    // The game's folder must hold nothing but its own file, so not even an unfinished temporary
    // file may stay there.
    QCOMPARE(folderEntries(QFileInfo(game).path()), QStringList{"preferences.xml"});
    QCOMPARE(QFileInfo::exists(restoredConfigs()), folderExisted);
    QCOMPARE(folderEntries(restoredConfigs()), before);
    QCOMPARE(readBytes(restoredConfigs()), folderBytes);
    QCOMPARE(readBytes(chosen), newConfig);
}

void RestorePointTest::failedReplacement_leavesNoRestorePoint_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    // Each command has its own wording for a failed replacement. Neither begins like
    // failurePrefix, so a failure of the copy step could not pass for the one wanted here.
    QTest::newRow("apply") << "apply"
                           << "Помилка файлової системи при застосуванні конфігу: ";
    QTest::newRow("restore") << "restore"
                             << "Помилка файлової системи при відновленні з копії: ";
}

// The copy is kept, then the replacement fails: the game's file is as it was, so the copy made
// for it goes again and nothing lists a restore point of a replacement that did not happen.
void RestorePointTest::failedReplacement_leavesNoRestorePoint()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    TestEnvironment env;
    const QString game = env.writeGameFile(oldGameBytes);
    const QString chosen = env.writeFile(QStringLiteral("Restored Configs/копія.xml"), newConfig);
    // The 1 lets one write pass before the fault fires: the restore point is written, then the
    // write of the game's file fails. Without it the copy itself would fail, which
    // failedRestorePoint_replacesNothing covers.
    safewrite_testing::injectFault(Fault::Write, 1);

    const ReplaceOutcome outcome = replaceGameFile(command, chosen);
    safewrite_testing::injectFault(Fault::None);

    QVERIFY(!outcome.replaced);
    const QString error = QString::fromStdString(outcome.error);
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QVERIFY2(error.contains(QString::fromStdString(
                 std::make_error_code(std::errc::no_space_on_device).message())),
             qPrintable(error));
    QCOMPARE(text(outcome.gameFile), game);
    QCOMPARE(readBytes(game), oldGameBytes);
    QVERIFY(outcome.restorePoint.empty());
    // Only the source of the replacement is left, so the restore point written a moment earlier
    // has been deleted again.
    QCOMPARE(folderEntries(restoredConfigs()), QStringList({QStringLiteral("копія.xml")}));
}

void RestorePointTest::takenName_data()
{
    // Files already in the backup folder under this second's names: "name=bytes", where the
    // bytes "same" are the game file's and "dir" makes a folder.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected"); // the restore point's suffix; "error": none is free

    QTest::newRow("free") << QStringList() << "";
    // A restore point of its own, with its own reason in the list.
    QTest::newRow("same bytes already there") << QStringList{"=same"} << "_02";
    // An entry that begins with "=" has an empty suffix and so stands for the plain name without a
    // number.
    QTest::newRow("other bytes: the next number") << QStringList{"=other"} << "_02";
    QTest::newRow("a folder of that name") << QStringList{"=dir"} << "_02";
    QTest::newRow("numbers taken in turn") << QStringList{"=other", "_02=other"} << "_03";
    // A file with the same bytes is not reused as the restore point, even under a numbered name,
    // so the search goes on to _03.
    QTest::newRow("a numbered one with the same bytes")
        << QStringList{"=other", "_02=same"} << "_03";
    // The plain name and _02 to _99 make 99 entries, which uses up the names a second has to
    // offer. The number is padded to two digits, so 2 becomes "_02".
    QStringList all{"=other"};
    for (int number = 2; number <= 99; ++number)
        all << QStringLiteral("_%1=other").arg(number, 2, 10, QLatin1Char('0'));
    QTest::newRow("every name of the second taken") << all << "error";
}

void RestorePointTest::takenName()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    TestEnvironment env;
    const QString game = env.writeGameFile(oldGameBytes);
    // An old modification time exposes a file that was rewritten with identical bytes, which a
    // comparison of contents would miss.
    const QDateTime old = QDateTime::fromString(QStringLiteral("2001-02-03T04:05:06"), Qt::ISODate);

    // The names are those of the current second; when the clock moves on during the call the
    // setup is made again for the new second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Clears what an earlier attempt left, since those names carry a stamp that is no longer
        // current and would upset the entry counts below.
        QDir(restoredConfigs()).removeRecursively();
        // Uses the function that the code under test stamps its names with, so both agree on the
        // format.
        const QString stamp = QString::fromStdString(backupTimeStamp());
        const auto nameOf = [&stamp](const QString& suffix) {
            return QStringLiteral("preferences_%1%2.xml").arg(stamp, suffix);
        };
        for (const QString& entry : present) {
            // Splits "_02=other" into the suffix "_02" and the kind "other"; "=same" gives an
            // empty suffix and "same".
            const QString suffix = entry.section(QLatin1Char('='), 0, 0);
            const QString kind = entry.section(QLatin1Char('='), 1);
            const QString relative = QStringLiteral("Restored Configs/") + nameOf(suffix);
            if (kind == QLatin1String("dir")) {
                QVERIFY(QDir().mkpath(relative));
                continue;
            }
            const QString path = env.writeFile(
                relative, kind == QLatin1String("same") ? oldGameBytes : QByteArray("other"));
            QFile file(path);
            // Opened for reading and writing because setFileTime needs an open file, while opening
            // for writing alone would empty it.
            QVERIFY(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(old, QFileDevice::FileModificationTime));
        }

        QString message;
        fs::path made;
        // An exception is only noted at this point. Whether it counts is decided after the clock
        // check, as a call that ran into the next second met none of the prepared names.
        try {
            made = makeRestorePoint(utf8ToPath(game.toStdString()));
        } catch (const std::runtime_error& error) {
            message = QString::fromUtf8(error.what());
        }
        // If the second changed, the new name may not have collided with anything, so the attempt
        // says nothing and is repeated. The first attempt within one second ends the test through
        // one of the returns below.
        if (QString::fromStdString(backupTimeStamp()) != stamp)
            continue;

        // What was there before stays as it was.
        for (const QString& entry : present) {
            const QString path = restoredConfigs() + QLatin1Char('/') +
                                 nameOf(entry.section(QLatin1Char('='), 0, 0));
            const QString kind = entry.section(QLatin1Char('='), 1);
            if (kind == QLatin1String("dir")) {
                QVERIFY(QFileInfo(path).isDir());
                continue;
            }
            QCOMPARE(readBytes(path),
                     kind == QLatin1String("same") ? oldGameBytes : QByteArray("other"));
            QCOMPARE(QFileInfo(path).lastModified(), old);
        }
        if (expected == QLatin1String("error")) {
            QVERIFY2(message.startsWith(failurePrefix), qPrintable(message));
            QVERIFY2(message.contains(QString::fromStdString(
                         std::make_error_code(std::errc::file_exists).message())),
                     qPrintable(message));
            // No entry was added, so neither a copy nor a temporary file is left when every name
            // was taken.
            QCOMPARE(folderEntries(restoredConfigs()).size(), present.size());
            return;
        }
        QCOMPARE(message, QString());
        QCOMPARE(text(made),
                 QDir::toNativeSeparators(restoredConfigs() + QLatin1Char('/') + nameOf(expected)));
        QCOMPARE(readBytes(text(made)), oldGameBytes);
        QCOMPARE(folderEntries(restoredConfigs()).size(), present.size() + 1);
        // A numbered name sorts after this second's own name and before the next second's.
        const QString format = QStringLiteral("yyyy_MM_dd_HHmmss");
        // Adding the second to a real time handles the carry: 115959 is followed by 120000, not by
        // 115960.
        const QString nextSecond =
            QStringLiteral("preferences_%1.xml")
                .arg(QDateTime::fromString(stamp, format).addSecs(1).toString(format));
        // The list starts in the order wanted and must keep it when sorted by character codes. For
        // example _120005.xml, _120005_02.xml and _120006.xml stay in place, because "." comes
        // before "_" and the next second already differs in an earlier digit. When no number was
        // needed the first two names are equal, which passes as well.
        QStringList names{nameOf(QString()), text(made.filename()), nextSecond};
        std::sort(names.begin(), names.end());
        QCOMPARE(names[1], text(made.filename()));
        return;
    }
    QFAIL("the clock moved on during every attempt");
}

void RestorePointTest::nameTakenJustBeforeCommit_data()
{
    QTest::addColumn<QString>("command"); // "restore point" or "backup"
    QTest::addColumn<QString>("appears"); // what another program puts there: "other" or "same"

    for (const char* command : {"restore point", "backup"}) {
        QTest::addRow("%s: other bytes", command) << command << "other";
        QTest::addRow("%s: the same bytes", command) << command << "same";
    }
}

// Another program (a second Tarnwick, a sync tool) creates the chosen name after it was found
// free and before the copy gets it: its file survives and the copy takes the next number, unless
// that file already holds the same bytes and so is the backup; a restore point is always its own.
void RestorePointTest::nameTakenJustBeforeCommit()
{
    QFETCH(QString, command);
    QFETCH(QString, appears);
    TestEnvironment env;
    // Well-formed, so that the backup's own check of the game file passes without a box.
    const QString game = env.writeGameFile(newConfig);
    const QByteArray theirs = appears == QLatin1String("same") ? newConfig : QByteArray("other");
    QString taken;
    // The hook learns the chosen name from its target argument, since the test cannot know it
    // beforehand. It fires for one commit only, so a second try under the next number goes
    // undisturbed and taken keeps the first name.
    safewrite_testing::beforeNextCommit([&](const fs::path&, const fs::path& target) {
        taken = text(target);
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size());
    });

    // No answer is queued, so that any box opened on the way is recorded and fails the last check
    // of the test.
    ModalResponder responder;
    fs::path made;
    QString message;
    try {
        made = command == QLatin1String("backup")
                   ? BackupManager().createBackup()
                   : makeRestorePoint(utf8ToPath(game.toStdString()));
    } catch (const std::runtime_error& error) {
        message = QString::fromUtf8(error.what());
    }
    // The hook refers to local variables of this test, so it must not stay armed after they are
    // gone.
    safewrite_testing::beforeNextCommit(nullptr);

    QCOMPARE(message, QString());
    // Proves that the hook ran; otherwise the checks below would be about a name nobody had taken.
    QVERIFY(!taken.isEmpty());
    const QString takenName = QFileInfo(taken).fileName();
    // The name of the second itself, which was free when the copy chose it.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^preferences_\d{4}_\d\d_\d\d_\d{6}\.xml$)"))
                 .match(takenName)
                 .hasMatch(),
             qPrintable(takenName));
    QCOMPARE(readBytes(taken), theirs);
    QCOMPARE(readBytes(text(made)), newConfig);
    // A backup whose bytes are already there under the chosen name adds nothing: the path returned
    // is that of the other program's file, and the folder still has one entry.
    if (appears == QLatin1String("same") && command == QLatin1String("backup")) {
        QCOMPARE(QFileInfo(text(made)).fileName(), takenName);
        QCOMPARE(folderEntries(restoredConfigs()), QStringList{takenName});
    } else {
        // Cutting off the four characters of ".xml" lets the number go before the extension, so
        // preferences_X.xml becomes preferences_X_02.xml.
        const QString numbered = takenName.chopped(4) + QStringLiteral("_02.xml");
        QCOMPARE(QFileInfo(text(made)).fileName(), numbered);
        QCOMPARE(folderEntries(restoredConfigs()), QStringList({takenName, numbered}));
    }
    QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
}

void RestorePointTest::gameFileChangedAfterRestorePoint_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("gameFileExists");
    QTest::addColumn<QByteArray>("meanwhile"); // what the game leaves; null: the file removed

    for (const char* command : {"apply", "restore"}) {
        QTest::addRow("%s: the game writes its settings", command)
            << command << true << QByteArray("<root><fromTheGame/></root>");
        QTest::addRow("%s: the file removed", command) << command << true << QByteArray();
        // Here the code saw no game file at the start, so the expected state is "no file" and a
        // newly appeared one counts as a change.
        QTest::addRow("%s: a file appears where there was none", command)
            << command << false << QByteArray("<root><new/></root>");
    }
}

// The game, exiting, writes its file after the restore point was kept: the replacement would
// throw that away, and the restore point would not hold it either, so nothing is replaced.
void RestorePointTest::gameFileChangedAfterRestorePoint()
{
    QFETCH(QString, command);
    QFETCH(bool, gameFileExists);
    QFETCH(QByteArray, meanwhile);
    TestEnvironment env;
    const QString game = env.gamePreferencesPath();
    if (gameFileExists)
        env.writeGameFile(oldGameBytes);
    const QString chosen = env.writeFile(QStringLiteral("Restored Configs/копія.xml"), newConfig);
    bool hookRan = false;
    // Runs between the copy step and the replacement. It has to run even if there was no game file
    // to copy, as the third kind of row depends on it.
    restorepoint_testing::afterNextRestorePoint([&] {
        hookRan = true;
        if (meanwhile.isNull())
            QVERIFY(QFile::remove(game));
        else
            env.writeGameFile(meanwhile);
    });

    const ReplaceOutcome outcome = replaceGameFile(command, chosen);
    restorepoint_testing::afterNextRestorePoint(nullptr);

    QVERIFY(hookRan);
    QVERIFY(!outcome.replaced);
    // Sets this case apart from an ordinary failure, so a caller can tell that trying again makes
    // sense.
    QVERIFY(outcome.changedMeanwhile);
    QCOMPARE(QString::fromStdString(outcome.error),
             QStringLiteral("Файл налаштувань гри змінився під час заміни (можливо, його записала "
                            "гра), тому його не замінено. Спробуйте ще раз."));
    QCOMPARE(text(outcome.gameFile), game);
    // Needed beside the comparison of bytes, because a null byte array equals an empty one and a
    // missing file could be confused with an emptied one.
    QCOMPARE(QFileInfo::exists(game), !meanwhile.isNull());
    QCOMPARE(readBytes(game), meanwhile);
    QCOMPARE(folderEntries(QFileInfo(game).path()),
             meanwhile.isNull() ? QStringList() : QStringList{"preferences.xml"});
    // The copy made for the write that did not happen is gone again.
    QVERIFY(outcome.restorePoint.empty());
    QCOMPARE(folderEntries(restoredConfigs()), QStringList{QStringLiteral("копія.xml")});
}

// Every other write of the game's file is refused, whatever name reaches it; its own writer
// writes it.
void RestorePointTest::gameFileWrittenOnlyByItsWriter()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(oldGameBytes);
    QStringList names{game};
#ifdef Q_OS_WIN
    // Windows ignores case in file names, so the upper-case path reaches the same file although
    // the text differs.
    names << game.toUpper();
#else
    // Elsewhere a symbolic link gives the file a second name, so comparing the path as text would
    // not be enough to recognise it.
    QVERIFY(QFile::link(game, QStringLiteral("link.xml")));
    names << QDir::current().absoluteFilePath(QStringLiteral("link.xml"));
#endif
    for (const QString& name : names) {
        const fs::path path = fs::u8path(name.toStdString());
        try {
            writeFileReplacing(path, "other");
            QFAIL(qPrintable(QStringLiteral("written through ") + name));
        } catch (const fs::filesystem_error& error) {
            // The refusal has a code of its own, different from the "permission denied" that a
            // read-only file gives.
            QCOMPARE(error.code(), std::make_error_code(std::errc::operation_not_permitted));
        }
        // The editor's own save is held back by the same rule. A filesystem_error is also a
        // runtime_error, so the check accepts either type.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ConfigEditor().saveFilteredSettings(path, FilteredSettings{}));
    }
    QCOMPARE(readBytes(game), oldGameBytes);
    // Nor made anew where it is missing.
    QVERIFY(QFile::remove(game));
    // The rule depends on the path and not on an existing file, so it also has to stop the
    // creation of a new one.
    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             writeNewFile(fs::u8path(game.toStdString()), "other"));
    QVERIFY(!QFileInfo::exists(game));

    // The callback receives the present bytes, or nothing if there is no file, and returns the new
    // ones. The file was removed above, so the result must be "new"; an outcome ending in "more"
    // would mean that bytes no longer on disk had been passed in.
    const ReplaceOutcome outcome = replaceGameFileWith(
        [](const std::optional<std::string>& former) {
            return NewGameFileBytes{former ? *former + "more" : "new", {}};
        },
        "", "");
    QVERIFY2(outcome.replaced, outcome.error.c_str());
    QCOMPARE(readBytes(game), QByteArray("new"));
}

// The full main is used because the replacements can open message boxes, which need an application
// object.
QTEST_MAIN(RestorePointTest)
#include "tst_restorepoint.moc"
