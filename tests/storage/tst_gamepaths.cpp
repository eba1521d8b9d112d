/*
 * Checks how gamePreferencesPath builds the path of preferences.xml from APPDATA. Each test points
 * the variable at a folder, a file or nothing, then compares the returned path or the error text.
 * The path depends on APPDATA being an existing folder, while the game's folders below it may be
 * missing.
 */
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <stdexcept>

#include "storage/gamepaths.h"
#include "storage/pathtext.h"
#include "testenvironment.h"

class GamePathsTest : public QObject
{
    Q_OBJECT

private slots:
    void pathUnderAppData_evenWhenGameFoldersAreMissing_data();
    void pathUnderAppData_evenWhenGameFoldersAreMissing();
    void unusableAppData_data();
    void unusableAppData();
};

void GamePathsTest::pathUnderAppData_evenWhenGameFoldersAreMissing_data()
{
    QTest::addColumn<QString>("appDataName");
    QTest::newRow("plain") << "Roaming";
    QTest::newRow("cyrillic and spaces") << "Дані програм Олесь";
}

void GamePathsTest::pathUnderAppData_evenWhenGameFoldersAreMissing()
{
    QFETCH(QString, appDataName);
    TestEnvironment env;
    // Put in native form first, because the returned path is compared as text: on Windows a
    // leftover forward slash would make equal paths differ.
    const QString appData = QDir::toNativeSeparators(QDir(env.appDataDir()).filePath(appDataName));
    QVERIFY(QDir().mkpath(appData));
    setEnvironmentText("APPDATA", appData);

    const std::filesystem::path path = gamePreferencesPath();

    QCOMPARE(QString::fromStdString(pathToUtf8(path)),
             QDir::toNativeSeparators(
                 appData + QStringLiteral("/Wargaming.net/WorldOfTanks/preferences.xml")));
    // Asking for the path must not create the game's folders.
    QVERIFY(!QFileInfo::exists(appData + QStringLiteral("/Wargaming.net")));
}

void GamePathsTest::unusableAppData_data()
{
    QTest::addColumn<QString>("value");  // relative to the work folder; empty: unset
    QTest::addColumn<QString>("message");
    QTest::newRow("unset") << QString() << "Не вдалося отримати системний шлях APPDATA.";
    QTest::newRow("regular file") << "roaming.txt"
                                  << "Шлях APPDATA не існує або не є директорією: ";
    QTest::newRow("missing folder") << "gone/Roaming"
                                    << "Шлях APPDATA не існує або не є директорією: ";
}

void GamePathsTest::unusableAppData()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    TestEnvironment env;
    QString appData;
    // Only the "unset" row holds a null string. appData then stays empty, so the expected message
    // ends with no value after it.
    if (value.isNull()) {
        qunsetenv("APPDATA");
    } else {
        appData = QDir::toNativeSeparators(QDir(env.workDir()).filePath(value));
        if (value.endsWith(QLatin1String(".txt")))
            env.writeFile(value, "x");
        setEnvironmentText("APPDATA", appData);
    }

    try {
        gamePreferencesPath();
        // Reached only when nothing was thrown; it records the failure and returns, so the handler
        // below is not involved.
        QFAIL("an unusable APPDATA must throw");
    } catch (const std::runtime_error& error) {
        // The value follows exactly as it was read.
        QCOMPARE(QString::fromUtf8(error.what()), message + appData);
    }
}

QTEST_APPLESS_MAIN(GamePathsTest)
#include "tst_gamepaths.moc"
