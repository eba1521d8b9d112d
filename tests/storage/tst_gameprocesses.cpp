#include "standingame.h"
#include "storage/gameprocesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// Whether the game runs: its processes among those the system lists, found by name.
class GameProcessesTest : public QObject
{
    Q_OBJECT

private slots:
    void executableName_data();
    void executableName();
    void standInCopy_listedOnlyWhileItRuns_data();
    void standInCopy_listedOnlyWhileItRuns();
    void firstArgument_data();
    void firstArgument();
    void standIn_writesItsSettingsAsItEnds();
};

// What the check says of the process with this id: the name it gives, or a null string when the
// process is not among the game's.
static QString listedAs(qint64 id)
{
    const std::vector<GameProcess> processes = runningGameProcesses();
    const auto found = std::find_if(processes.begin(), processes.end(),
                                    [id](const GameProcess& process) { return process.id == id; });
    return found == processes.end() ? QString() : QString::fromStdString(found->executable);
}

void GameProcessesTest::executableName_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<bool>("isGame");

    QTest::newRow("the name alone") << "WorldOfTanks.exe" << true;
    QTest::newRow("other case") << "worldoftanks.EXE" << true;
    QTest::newRow("Windows path") << R"(C:\Games\World_of_Tanks\win64\WorldOfTanks.exe)" << true;
    QTest::newRow("Linux path") << "/home/player/Games/WorldOfTanks.exe" << true;
    QTest::newRow("mixed separators") << R"(Z:\home/player\WorldOfTanks.exe)" << true;
    QTest::newRow("a longer name ending in it") << "NotWorldOfTanks.exe" << false;
    QTest::newRow("a name starting with it") << "NotWorldOfTanks.exe.bak" << false;
    QTest::newRow("a folder of that name") << "/opt/WorldOfTanks.exe/launcher" << false;
    QTest::newRow("trailing space") << "WorldOfTanks.exe " << false;
    QTest::newRow("without extension") << "WorldOfTanks" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("only a separator") << "/" << false;
}

void GameProcessesTest::executableName()
{
    QFETCH(QString, executable);
    QFETCH(bool, isGame);
    QCOMPARE(isGameExecutable(executable.toStdString()), isGame);
}

void GameProcessesTest::standInCopy_listedOnlyWhileItRuns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isGame");

    QTest::newRow("the game's name") << "WorldOfTanks.exe" << true;
    QTest::newRow("other case") << "worldoftanks.EXE" << true;
    QTest::newRow("another program") << "NotWorldOfTanks.exe" << false;
}

// A program started under the name, as the player starts the game: on Windows (and in Wine) the
// process snapshot names it, elsewhere its command line.
void GameProcessesTest::standInCopy_listedOnlyWhileItRuns()
{
    QFETCH(QString, name);
    QFETCH(bool, isGame);
    QTemporaryDir folder;
    StandInGame game(folder.filePath(QStringLiteral("win64")), name);

    QVERIFY2(game.start(), qPrintable(game.errorString()));
    const QString listed = listedAs(game.processId());
    QVERIFY2(game.stop(), qPrintable(game.errorString()));
    const QString afterEnd = listedAs(game.processId());

#ifdef Q_OS_WIN
    QCOMPARE(listed, isGame ? name : QString());
#else
    QCOMPARE(listed, isGame ? game.executablePath() : QString());
#endif
    QCOMPARE(afterEnd, QString());
}

void GameProcessesTest::firstArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("isGame");

    QTest::newRow("the name alone") << "WorldOfTanks.exe" << true;
    QTest::newRow("Windows path, as Wine shows it")
        << R"(C:\Games\World_of_Tanks\win64\WorldOfTanks.exe)" << true;
    QTest::newRow("a backup of it") << "NotWorldOfTanks.exe.bak" << false;
}

// Wine and Proton show a Windows program's own path as the first argument, whatever the Linux
// file it runs from is called.
void GameProcessesTest::firstArgument()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names a process by its executable, not by its command line");
#else
    QFETCH(QString, argument);
    QFETCH(bool, isGame);
    QTemporaryDir folder;
    // Named so that only the first argument can make it the game.
    StandInGame game(folder.path(), QStringLiteral("helper"));
    game.setFirstArgument(argument);

    QVERIFY2(game.start(), qPrintable(game.errorString()));
    const QString listed = listedAs(game.processId());
    QVERIFY2(game.stop(), qPrintable(game.errorString()));

    QCOMPARE(listed, isGame ? argument : QString());
    QCOMPARE(listedAs(game.processId()), QString());
#endif
}

// The stand-in writes the file as it exits, as the game does, and not before.
void GameProcessesTest::standIn_writesItsSettingsAsItEnds()
{
    QTemporaryDir folder;
    const QString preferences = folder.filePath(QStringLiteral("Гравець/preferences.xml"));
    QVERIFY(QDir().mkpath(QFileInfo(preferences).absolutePath()));
    QFile file(preferences);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("before") == 6);
    file.close();
    const QByteArray written("<root>\r\n\t<fromTheGame/>\0</root>\n", 31);
    StandInGame game(folder.filePath(QStringLiteral("game")));
    game.writeOnExit(preferences, written);

    QVERIFY2(game.start(), qPrintable(game.errorString()));
    QVERIFY(!listedAs(game.processId()).isNull());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("before"));
    file.close();
    QVERIFY2(game.stop(), qPrintable(game.errorString()));

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
}

QTEST_MAIN(GameProcessesTest)
#include "tst_gameprocesses.moc"
