#include "gamefile/gamefilewatch.h"
#include "storage/gamepaths.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// The watch of the chosen client's file, seen through its two signals: changed() for the file's
// bytes, folderChanged() for the client list.
class GameFileWatchTest : public QObject
{
    Q_OBJECT

private slots:
    void folderChanged_onlyForClientsFilesAndTheGameFolder();
    void failedNotification_isClosedAndTheWatchGoesOn();
};

namespace {

// Under Wine a change takes a while to be reported, and the file settles a second after that.
constexpr int kSeen = 10000;

void writeAt(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A watch of World of Tanks' file with the two other clients' files as companions, as the main
// window makes it.
std::unique_ptr<GameFileWatch> watchOfWorldOfTanks()
{
    return std::make_unique<GameFileWatch>(
        gamePreferencesPath(GameClient::WorldOfTanks),
        std::vector<std::filesystem::path>{gamePreferencesPath(GameClient::CommonTest),
                                           gamePreferencesPath(GameClient::Sandbox)});
}

} // namespace

// Browsers and chat programs write below APPDATA all the time, and the game writes other files of
// its own beside its settings: none of that refreshes the client list, while a client's file that
// comes or goes does. The game file's own change is the mark that the writes before it were seen.
void GameFileWatchTest::folderChanged_onlyForClientsFilesAndTheGameFolder()
{
    TestEnvironment env;
    QVERIFY(env.isValid());
    env.writeGameFile("<root>1</root>");
    const QString appData = env.appDataDir();
    const QString gameFolder = QFileInfo(env.gamePreferencesPath()).absolutePath();
    // Their folders are there before the watch begins, as they are on a player's computer.
    const QStringList others = {appData + QStringLiteral("/SomeBrowser/Profile/cookies"),
                                appData + QStringLiteral("/SomeChat/log.txt"),
                                appData + QStringLiteral("/SomeTool.ini"),
                                gameFolder + QStringLiteral("/custom_data/x.dat")};
    for (const QString& other : others)
        writeAt(other, "before");
    const auto watch = watchOfWorldOfTanks();
    QSignalSpy changed(watch.get(), &GameFileWatch::changed);
    QSignalSpy folderChanged(watch.get(), &GameFileWatch::folderChanged);

    for (const QString& other : others)
        writeAt(other, "written while Tarnwick runs");
    writeAt(appData + QStringLiteral("/SomeBrowser/new.tmp"), "a new file");
    writeAt(gameFolder + QStringLiteral("/replay_last_battle.txt"), "a new file of the game's");
    env.writeGameFile("<root>2</root>");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, kSeen);
    QCOMPARE(folderChanged.count(), 0);

    writeAt(gameFolder + QStringLiteral("/preferences_ct.xml"), "<root>ct</root>");
    QTRY_COMPARE_WITH_TIMEOUT(folderChanged.count(), 1, kSeen);
    QVERIFY(QFile::remove(gameFolder + QStringLiteral("/preferences_ct.xml")));
    QTRY_COMPARE_WITH_TIMEOUT(folderChanged.count(), 2, kSeen);

    // Writes elsewhere after that still send nothing, up to the next mark.
    QVERIFY(QFile::remove(appData + QStringLiteral("/SomeBrowser/new.tmp")));
    writeAt(others.first(), "another cookie");
    env.writeGameFile("<root>3</root>");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, kSeen);
    QCOMPARE(folderChanged.count(), 2);
}

// A notification whose folder is on a network share that went away can no longer wait for the
// next change and stays signalled: the watch closes it rather than waking on it without end, opens
// what it can anew, and still sees the clients' files and the game's file.
void GameFileWatchTest::failedNotification_isClosedAndTheWatchGoesOn()
{
#ifndef Q_OS_WIN
    QSKIP("Windows: the system's change notifications");
#endif
    TestEnvironment env;
    QVERIFY(env.isValid());
    env.writeGameFile("<root>1</root>");
    const QString gameFolder = QFileInfo(env.gamePreferencesPath()).absolutePath();
    const auto watch = watchOfWorldOfTanks();
    QSignalSpy changed(watch.get(), &GameFileWatch::changed);
    QSignalSpy folderChanged(watch.get(), &GameFileWatch::folderChanged);

    int failures = 0;
    gamefilewatch_testing::replaceNextChange([&failures](void*) {
        ++failures;
        return false;
    });
    writeAt(gameFolder + QStringLiteral("/preferences_sb.xml"), "<root>sb</root>");
    QTRY_COMPARE_WITH_TIMEOUT(folderChanged.count(), 1, kSeen);
    env.writeGameFile("<root>2</root>");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, kSeen);
    // The file settles for a second after its change: a notification left signalled would have
    // woken the watch thousands of times by then, where each real change wakes it a few times.
    const int failuresSeen = failures;
    gamefilewatch_testing::replaceNextChange({});
    QVERIFY2(failuresSeen >= 1, "no notification failed");
    QVERIFY2(failuresSeen <= 20, qPrintable(QString::number(failuresSeen)));

    // A client's file that comes is seen only by the notifications, which were opened anew.
    writeAt(gameFolder + QStringLiteral("/preferences_ct.xml"), "<root>ct</root>");
    QTRY_COMPARE_WITH_TIMEOUT(folderChanged.count(), 2, kSeen);
    env.writeGameFile("<root>3</root>");
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, kSeen);
}

QTEST_GUILESS_MAIN(GameFileWatchTest)
#include "tst_gamefilewatch.moc"
