#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <system_error>

#include "storage/safewrite.h"
#include "testenvironment.h"

namespace fs = std::filesystem;
using safewrite_testing::Fault;

class SafeWriteTest : public QObject
{
    Q_OBJECT

private slots:
    void createsNewFile();
    void replacesExistingFile_keepingPermissions();
    void failureLeavesTargetUntouched_data();
    void failureLeavesTargetUntouched();
    void refusesWhatItMustNotReplace_data();
    void refusesWhatItMustNotReplace();
    void copyReplacesTargetWithSourceBytes();
    void copyFromMissingSourceLeavesTargetUntouched();
};

static QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

static fs::path local(const char* name)
{
    return fs::u8path(name);
}

void SafeWriteTest::createsNewFile()
{
    TestEnvironment env;
    QDir().mkdir(QStringLiteral("Папка"));
    writeFileReplacing(local("Папка/нове.xml"), std::string("<root/>\0tail", 12));
    QCOMPARE(readBytes(QStringLiteral("Папка/нове.xml")), QByteArray("<root/>\0tail", 12));
    QCOMPARE(folderEntries(QStringLiteral("Папка")), QStringList{QStringLiteral("нове.xml")});

    writeFileReplacing(local("empty.txt"), "");
    QVERIFY(QFileInfo(QStringLiteral("empty.txt")).isFile());
    QCOMPARE(QFileInfo(QStringLiteral("empty.txt")).size(), 0);
}

void SafeWriteTest::replacesExistingFile_keepingPermissions()
{
    TestEnvironment env;
    const QString target = env.writeFile(QStringLiteral("prefs.xml"), QByteArray(5000, 'o'));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    writeFileReplacing(local("prefs.xml"), "new");

    QCOMPARE(readBytes(target), QByteArray("new"));
    QCOMPARE(QFile::permissions(target) & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                 QFile::ReadGroup);
    QCOMPARE(folderEntries(env.workDir()), QStringList{QStringLiteral("prefs.xml")});
}

void SafeWriteTest::failureLeavesTargetUntouched_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("temporary file cannot be created") << int(Fault::CreateTemporary);
    QTest::newRow("disk full while writing") << int(Fault::Write);
    QTest::newRow("flush fails") << int(Fault::Sync);
    QTest::newRow("rename fails") << int(Fault::Rename);
}

void SafeWriteTest::failureLeavesTargetUntouched()
{
    QFETCH(int, fault);
    TestEnvironment env;
    const QString target = env.writeFile(QStringLiteral("prefs.xml"), "original bytes");

    safewrite_testing::injectFault(static_cast<Fault>(fault));
    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             writeFileReplacing(local("prefs.xml"), "replacement"));

    QCOMPARE(readBytes(target), QByteArray("original bytes"));
    QCOMPARE(folderEntries(env.workDir()), QStringList{QStringLiteral("prefs.xml")});

    // The fault fired once; the next write goes through.
    writeFileReplacing(local("prefs.xml"), "replacement");
    QCOMPARE(readBytes(target), QByteArray("replacement"));
}

void SafeWriteTest::refusesWhatItMustNotReplace_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("expectedError");
    QTest::newRow("read-only file") << "readonly" << int(std::errc::permission_denied);
    QTest::newRow("folder in place of the file") << "folder" << int(std::errc::is_a_directory);
    QTest::newRow("missing parent folder") << "noparent" << int(std::errc::no_such_file_or_directory);
    QTest::newRow("parent is a regular file") << "fileparent" << int(std::errc::not_a_directory);
}

void SafeWriteTest::refusesWhatItMustNotReplace()
{
    QFETCH(QString, setup);
    QFETCH(int, expectedError);
    TestEnvironment env;
    QString target = QStringLiteral("prefs.xml");
    if (setup == QLatin1String("readonly")) {
        env.writeFile(target, "locked settings");
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else if (setup == QLatin1String("folder")) {
        QDir().mkpath(QStringLiteral("prefs.xml/inner"));
    } else if (setup == QLatin1String("noparent")) {
        target = QStringLiteral("missing/prefs.xml");
    } else {
        env.writeFile(QStringLiteral("plain"), "plain file");
        target = QStringLiteral("plain/prefs.xml");
    }
    const QStringList before = folderEntries(env.workDir());

    try {
        writeFileReplacing(fs::u8path(target.toStdString()), "replacement");
        QFAIL("the write must be refused");
    } catch (const fs::filesystem_error& error) {
        QCOMPARE(error.code(), std::make_error_code(static_cast<std::errc>(expectedError)));
    }

    QCOMPARE(folderEntries(env.workDir()), before);
    if (setup == QLatin1String("readonly")) {
        QCOMPARE(readBytes(target), QByteArray("locked settings"));
        QCOMPARE(QFile::permissions(target) & (QFile::WriteOwner | QFile::WriteGroup),
                 QFileDevice::Permissions());
    }
    if (setup == QLatin1String("folder"))
        QVERIFY(QFileInfo(QStringLiteral("prefs.xml/inner")).isDir());
}

void SafeWriteTest::copyReplacesTargetWithSourceBytes()
{
    TestEnvironment env;
    QByteArray source;
    for (int i = 0; i < 70000; ++i)
        source.append(static_cast<char>(i * 7));
    env.writeFile(QStringLiteral("backup.xml"), source);
    const QString target = env.writeFile(QStringLiteral("game/preferences.xml"), "old");

    copyFileReplacing(local("backup.xml"), local("game/preferences.xml"));

    QCOMPARE(readBytes(target), source);
    QCOMPARE(folderEntries(QStringLiteral("game")), QStringList{QStringLiteral("preferences.xml")});
}

void SafeWriteTest::copyFromMissingSourceLeavesTargetUntouched()
{
    TestEnvironment env;
    const QString target = env.writeFile(QStringLiteral("preferences.xml"), "old");
    QDir().mkdir(QStringLiteral("a folder"));

    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             copyFileReplacing(local("vanished.xml"), local("preferences.xml")));
    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             copyFileReplacing(local("a folder"), local("preferences.xml")));
#ifdef Q_OS_LINUX
    // Opens fine, then fails to read at offset 0: a read error part-way through a source.
    QVERIFY_THROWS_EXCEPTION(fs::filesystem_error,
                             copyFileReplacing("/proc/self/mem", local("preferences.xml")));
#endif

    QCOMPARE(readBytes(target), QByteArray("old"));
    QCOMPARE(folderEntries(env.workDir()),
             QStringList({QStringLiteral("a folder"), QStringLiteral("preferences.xml")}));
}

QTEST_APPLESS_MAIN(SafeWriteTest)
#include "tst_safewrite.moc"
