/*
 * Applies a chosen config over the game's preferences.xml and compares the files byte for byte
 * afterwards. A test builds its TestEnvironment first, puts the files in place, calls
 * changeCurrentConfig, then checks the bytes, the folder's listing or the exact error text. The
 * failure cases spoil the choice, APPDATA, the file system or the write itself, and expect the old
 * game file to survive unchanged. The last test covers the path lookup alone.
 */
#include "storage/configmanager.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace fs = std::filesystem;
using safewrite_testing::Fault;

class ConfigManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void apply_createsFolderChainAndCopiesBytes();
    void apply_replacesExistingGameFile();
    void apply_refusesBadChoice_data();
    void apply_refusesBadChoice();
    void apply_failureLeavesGameFileByteIdentical_data();
    void apply_failureLeavesGameFileByteIdentical();
    void gamePath_isTheGameFileWhetherOrNotItExists();
};

// Goes through UTF-8 because names here hold Cyrillic letters: on Windows a path built from a
// plain narrow string would be read in the system's code page.
static fs::path local(const QString& name)
{
    return fs::u8path(name.toStdString());
}

// Hidden and system entries count too, so a temporary file left behind under a dot name still
// shows. QDir sorts by name unless told otherwise, so two listings can be compared directly.
static QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// std::filesystem::filesystem_error derives from std::runtime_error, so it is caught as well;
// exceptions of other types pass through. A call that throws nothing gives a marker that matches
// none of the expected messages.
static QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no error>");
}

static QByteArray binaryConfig()
{
    QByteArray bytes("<root>\r\n\t<!-- налаштування -->\r\n");
    // 31 is odd, so i * 31 modulo 256 runs through all 256 byte values, zero included: i = 9 gives
    // 279, stored as 23. A copy that stops at a zero byte or translates line ends would differ.
    for (int i = 0; i < 100000; ++i)
        bytes.append(static_cast<char>(i * 31));
    return bytes;
}

void ConfigManagerTest::apply_createsFolderChainAndCopiesBytes()
{
    TestEnvironment env;
    const QByteArray bytes = binaryConfig();
    const QString chosen = env.writeFile(QStringLiteral("User Configs/мій конфіг.xml"), bytes);
    QVERIFY(!QFileInfo::exists(env.appDataDir() + QStringLiteral("/Wargaming.net")));

    ConfigManager().changeCurrentConfig(local(chosen));

    QCOMPARE(readBytes(env.gamePreferencesPath()), bytes);
    QCOMPARE(readBytes(chosen), bytes);
    // The game file must stand alone: no temporary file or restore point may stay beside it.
    QCOMPARE(folderEntries(QFileInfo(env.gamePreferencesPath()).path()),
             QStringList{QStringLiteral("preferences.xml")});
}

void ConfigManagerTest::apply_replacesExistingGameFile()
{
    TestEnvironment env;
    // Far longer than the 7 bytes that replace it: a write that did not cut the file would leave
    // 199993 old bytes behind them.
    const QString game = env.writeGameFile(QByteArray(200000, 'g'));
    const QString chosen = env.writeFile(QStringLiteral("short.xml"), "<root/>");

    ConfigManager().changeCurrentConfig(local(chosen));

    QCOMPARE(readBytes(game), QByteArray("<root/>"));
    QCOMPARE(folderEntries(QFileInfo(game).path()), QStringList{QStringLiteral("preferences.xml")});
}

void ConfigManagerTest::apply_refusesBadChoice_data()
{
    QTest::addColumn<QString>("choice");  // "missing", "folder" or "file"
    QTest::addColumn<QString>("appData"); // "unset", "file" or "ok"
    QTest::addColumn<QString>("message"); // %1: the chosen path, %2: APPDATA's value

    const QString missing = QStringLiteral("Обраний файл конфігурації користувача не знайдено: %1");
    const QString folder = QStringLiteral("Вибраний шлях не є файлом: %1");
    QTest::newRow("missing path") << "missing"
                                  << "ok" << missing;
    QTest::newRow("folder") << "folder"
                            << "ok" << folder;
    // With both the choice and APPDATA unusable, the message must name the choice, which fixes the
    // order of the checks.
    QTest::newRow("missing path is named before APPDATA") << "missing"
                                                          << "unset" << missing;
    QTest::newRow("folder is named before APPDATA") << "folder"
                                                    << "unset" << folder;
    QTest::newRow("APPDATA unset") << "file"
                                   << "unset"
                                   << "Не вдалося отримати системний шлях APPDATA.";
    QTest::newRow("APPDATA is a file") << "file"
                                       << "file"
                                       << "Шлях APPDATA не існує або не є директорією: %2";
}

void ConfigManagerTest::apply_refusesBadChoice()
{
    QFETCH(QString, choice);
    QFETCH(QString, appData);
    QFETCH(QString, message);
    TestEnvironment env;
    // Written before APPDATA is changed, and the path is kept, so the last check can still find
    // the file when the variable is unset.
    const QString game = env.writeGameFile("game bytes");
    QString chosen = QDir(env.workDir()).filePath(QStringLiteral("вибір.xml"));
    if (choice == QLatin1String("folder"))
        QDir().mkpath(chosen);
    else if (choice == QLatin1String("file"))
        env.writeFile(QStringLiteral("вибір.xml"), "<root/>");
    const QString appDataFile = env.writeFile(QStringLiteral("appdata-file"), "x");
    if (appData == QLatin1String("unset"))
        qunsetenv("APPDATA");
    else if (appData == QLatin1String("file"))
        qputenv("APPDATA", QFile::encodeName(appDataFile));

    // The markers are replaced by name, not with arg(), which fills the lowest-numbered marker
    // left: in the row that has only %2, the chosen path would land where APPDATA's value belongs.
    QCOMPARE(errorOf([&] { ConfigManager().changeCurrentConfig(local(chosen)); }),
             QString(message)
                 .replace(QLatin1String("%1"), chosen)
                 .replace(QLatin1String("%2"), appDataFile));
    QCOMPARE(readBytes(game), QByteArray("game bytes"));
}

void ConfigManagerTest::apply_failureLeavesGameFileByteIdentical_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("reason"); // the system's text inside the message
    QTest::newRow("read-only game file") << "readonly" << int(Fault::None) << "Permission denied";
    QTest::newRow("game folder is a file")
        << "folderIsFile" << int(Fault::None) << "Not a directory";
    QTest::newRow("game folder not writable")
        << "" << int(Fault::CreateTemporary) << "Input/output error";
    QTest::newRow("disk full") << "" << int(Fault::Write) << "No space left on device";
    QTest::newRow("rename fails") << "" << int(Fault::Rename) << "Input/output error";
#ifdef Q_OS_LINUX
    // A regular file whose reading fails part-way, as a source on a vanishing drive would.
    QTest::newRow("source cannot be read")
        << "unreadableSource" << int(Fault::None) << "Input/output error";
#endif
}

void ConfigManagerTest::apply_failureLeavesGameFileByteIdentical()
{
    QFETCH(QString, setup);
    QFETCH(int, fault);
    QFETCH(QString, reason);
    TestEnvironment env;
    QString chosen = env.writeFile(QStringLiteral("chosen.xml"), binaryConfig());
    QString game = env.writeGameFile("<root>old settings</root>");
    const QFileDevice::Permissions readOnly =
        QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (setup == QLatin1String("readonly")) {
        QFile::setPermissions(game, readOnly);
    } else if (setup == QLatin1String("folderIsFile")) {
        // "WorldOfTanks" is a file: it stands where the folder should be and must stay as it is.
        const QString gameFolder = QFileInfo(game).path();
        // The folder goes together with the game file in it; a file then takes the folder's name,
        // and game is pointed at that file so the checks below guard its bytes.
        QVERIFY(QDir(gameFolder).removeRecursively());
        QFile placeholder(gameFolder);
        QVERIFY(placeholder.open(QIODevice::WriteOnly) && placeholder.write("not a folder") > 0);
        placeholder.close();
        game = gameFolder;
    } else if (setup == QLatin1String("unreadableSource")) {
        // On Linux this opens as a regular file, but a read at offset 0 hits an unmapped address
        // and fails with EIO, the reason its row expects.
        chosen = QStringLiteral("/proc/self/mem");
    }
    const QByteArray before = readBytes(game);
    const QString folder = QFileInfo(game).path();
    const QStringList entriesBefore = folderEntries(folder);
    // The first write keeps the old game file as a restore point; the fault hits the replacement.
    safewrite_testing::injectFault(static_cast<Fault>(fault), 1);

    const QString message = errorOf([&] { ConfigManager().changeCurrentConfig(local(chosen)); });
    // Cleared before the checks: a failing check returns from the function at once and would leave
    // the fault set for the next row.
    safewrite_testing::injectFault(Fault::None);

    const QString prefix = QStringLiteral("Помилка файлової системи при застосуванні конфігу: ");
    QVERIFY2(message.startsWith(prefix) && message.contains(reason), qPrintable(message));
    QCOMPARE(readBytes(game), before);
    QCOMPARE(folderEntries(folder), entriesBefore);
    // Qt also reports what the current user may do, as ReadUser and WriteUser, which were not part
    // of the set value. They are masked out so that only the owner, group and other bits are
    // compared.
    if (setup == QLatin1String("readonly"))
        QCOMPARE(QFile::permissions(game) & ~(QFile::ReadUser | QFile::WriteUser), readOnly);
}

void ConfigManagerTest::gamePath_isTheGameFileWhetherOrNotItExists()
{
    TestEnvironment env;
    const ConfigManager manager;
    const fs::path expected = local(env.gamePreferencesPath());

    QCOMPARE(manager.getCurrentGameConfigPath(), expected);
    QVERIFY(!fs::exists(expected));
    env.writeGameFile("<root/>");
    QCOMPARE(manager.getCurrentGameConfigPath(), expected);

    // The manager was built while APPDATA was still set, so the error shows that the variable is
    // read at the call and not kept from construction.
    qunsetenv("APPDATA");
    QCOMPARE(errorOf([&] { manager.getCurrentGameConfigPath(); }),
             QStringLiteral("Не вдалося отримати системний шлях APPDATA."));
}

QTEST_APPLESS_MAIN(ConfigManagerTest)
#include "tst_configmanager.moc"
