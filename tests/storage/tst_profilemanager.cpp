/*
 * Saves and loads a player name through ProfileManager and compares both the loaded text and the
 * raw bytes on disk with what was given. Each test sets up a TestEnvironment before it touches a
 * file, because the paths are relative and depend on the current folder. Reading is often done by
 * a fresh ProfileManager, so that the name has to come from the file. The failure tests put an
 * obstacle in place first, then check both the message and what was left on disk.
 */
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <stdexcept>

#include "storage/profilemanager.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

// Qt Test runs the private slots in order of declaration; a slot ending in _data fills the rows
// for the slot named before that ending, which then runs once per row.
class ProfileManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void secondNameReplacesFirst();
    void readsFirstLineOnly_data();
    void readsFirstLineOnly();
    void nothingStored_returnsEmptyAndCreatesNothing_data();
    void nothingStored_returnsEmptyAndCreatesNothing();
    void setName_createsFolder();
    void failedWrite_keepsEarlierName();
    void folderBlockedByFile_fails();
    void unreadableFile_fails();
};

static const QString nicknameFile = QStringLiteral("User Data/userdata.txt");

void ProfileManagerTest::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("latin") << "Tanker_2024";
    QTest::newRow("cyrillic") << "Танкіст_Їжак";
    QTest::newRow("spaces inside and around") << "  Big Boss  ";
}

void ProfileManagerTest::roundTrip()
{
    QFETCH(QString, name);
    TestEnvironment env;
    ProfileManager profile;

    profile.setName(name.toStdString());

    QCOMPARE(readBytes(nicknameFile), name.toUtf8());  // no line end, no byte-order mark
    // A second ProfileManager does the loading, so a name merely remembered by the first one would
    // not pass.
    QCOMPARE(QString::fromStdString(ProfileManager().loadNameFromFile()), name);
}

void ProfileManagerTest::secondNameReplacesFirst()
{
    TestEnvironment env;
    ProfileManager profile;
    // Longer than the second name on purpose: writing "second" over it without truncating would
    // leave "second_longer_first_name".
    profile.setName("a_much_longer_first_name");
    profile.setName("second");

    QCOMPARE(readBytes(nicknameFile), QByteArray("second"));
    QCOMPARE(profile.loadNameFromFile(), std::string("second"));
}

void ProfileManagerTest::readsFirstLineOnly_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two lines") << QByteArray("first\nsecond\n") << "first";
    QTest::newRow("spaces kept") << QByteArray("  name  \nother") << "  name  ";
    // The carriage return belongs to the line end, so it must not become part of the name.
    QTest::newRow("windows line end") << QByteArray("Козак\r\nother") << "Козак";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("empty first line") << QByteArray("\nname") << "";
}

void ProfileManagerTest::readsFirstLineOnly()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    TestEnvironment env;
    env.writeFile(nicknameFile, content);

    QCOMPARE(QString::fromStdString(ProfileManager().loadNameFromFile()), expected);
}

void ProfileManagerTest::nothingStored_returnsEmptyAndCreatesNothing_data()
{
    QTest::addColumn<bool>("withFolder");
    QTest::newRow("no folder") << false;
    QTest::newRow("folder without file") << true;
}

void ProfileManagerTest::nothingStored_returnsEmptyAndCreatesNothing()
{
    QFETCH(bool, withFolder);
    TestEnvironment env;
    if (withFolder)
        QDir().mkdir(QStringLiteral("User Data"));

    QCOMPARE(ProfileManager().loadNameFromFile(), std::string());

    // A load must not create the folder as a side effect: it exists afterwards only if the row
    // made it.
    QCOMPARE(QFileInfo::exists(QStringLiteral("User Data")), withFolder);
    QVERIFY(!QFileInfo::exists(nicknameFile));
}

void ProfileManagerTest::setName_createsFolder()
{
    TestEnvironment env;
    QVERIFY(!QFileInfo::exists(QStringLiteral("User Data")));
    ProfileManager().setName("Tanker");
    QVERIFY(QFileInfo(QStringLiteral("User Data")).isDir());
    QCOMPARE(readBytes(nicknameFile), QByteArray("Tanker"));
}

void ProfileManagerTest::failedWrite_keepsEarlierName()
{
    TestEnvironment env;
    ProfileManager profile;
    profile.setName("Earlier");

    // The fault fires inside the next save, after "Earlier" has reached the disk.
    safewrite_testing::injectFault(safewrite_testing::Fault::Write);
    try {
        profile.setName("Later");
        QFAIL("a failed write must throw");
    } catch (const std::runtime_error& error) {
        // The conversion runs over the whole message, which works because its only slash is the
        // one in the path.
        QCOMPARE(QString::fromUtf8(error.what()),
                 QDir::toNativeSeparators(QStringLiteral(
                     "Не вдалося відкрити файл User Data/userdata.txt для запису.")));
    }

    QCOMPARE(readBytes(nicknameFile), QByteArray("Earlier"));
    // Hidden entries are listed too, so a temporary file left by the failed save would show up
    // here.
    QCOMPARE(QDir(QStringLiteral("User Data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("userdata.txt")});
}

void ProfileManagerTest::folderBlockedByFile_fails()
{
    TestEnvironment env;
    env.writeFile(QStringLiteral("User Data"), "a file");

    try {
        ProfileManager().setName("Tanker");
        QFAIL("saving into a file in place of the folder must throw");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QDir::toNativeSeparators(QStringLiteral(
                     "Не вдалося відкрити файл User Data/userdata.txt для запису.")));
    }
    QCOMPARE(readBytes(QStringLiteral("User Data")), QByteArray("a file"));
    // A path below a plain file counts as nothing stored: loading gives an empty name and does not
    // throw.
    QCOMPARE(ProfileManager().loadNameFromFile(), std::string());
}

void ProfileManagerTest::unreadableFile_fails()
{
    TestEnvironment env;
    // Unlike a missing file, something that exists but cannot be read has to be reported, or the
    // caller would take it for an empty name.
    QDir().mkpath(nicknameFile);  // a folder where the file should be

    try {
        ProfileManager().loadNameFromFile();
        QFAIL("reading a folder must throw");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QDir::toNativeSeparators(QStringLiteral(
                     "Не вдалося відкрити файл User Data/userdata.txt для читання.")));
    }
}

QTEST_APPLESS_MAIN(ProfileManagerTest)
#include "tst_profilemanager.moc"
