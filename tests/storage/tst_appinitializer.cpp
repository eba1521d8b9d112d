/*
 * Checks that checkFolders creates five folders by relative path, leaves existing content alone
 * and stops with an exception at the first folder it cannot handle. Each test creates its
 * TestEnvironment before touching relative paths, runs the check and compares what existing()
 * finds with the expected folders.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <stdexcept>

#include "storage/appinitializer.h"
#include "testenvironment.h"

class AppInitializerTest : public QObject
{
    Q_OBJECT

private slots:
    void createsAllFolders_andIsIdempotent();
    void regularFileInPlaceIsLeftAlone();
    void firstFailureStopsTheCheck_data();
    void firstFailureStopsTheCheck();
};

// The order counts: existing() reports in it, and the failure rows expect the folders to be
// created in it.
static const QStringList folders = {"User Data", "Saved Configs", "Restored Configs",
                                    "User Configs", "Reference Config"};

// isDir is false for a regular file and for a dangling link, so a blocked name is not reported as
// present.
static QStringList existing()
{
    QStringList present;
    for (const QString& folder : folders)
        if (QFileInfo(folder).isDir())
            present << folder;
    return present;
}

void AppInitializerTest::createsAllFolders_andIsIdempotent()
{
    TestEnvironment env;
    AppInitializer initializer;
    initializer.checkFolders();
    QCOMPARE(existing(), folders);

    // The marker would vanish if the second check replaced the folder instead of keeping it.
    QFile marker(QStringLiteral("User Configs/mine.xml"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    initializer.checkFolders();
    QCOMPARE(existing(), folders);
    QVERIFY(QFileInfo::exists(QStringLiteral("User Configs/mine.xml")));
}

void AppInitializerTest::regularFileInPlaceIsLeftAlone()
{
    TestEnvironment env;
    env.writeFile(QStringLiteral("Saved Configs"), "keep me");

    AppInitializer().checkFolders();

    QCOMPARE(readBytes(QStringLiteral("Saved Configs")), QByteArray("keep me"));
    // A file in the way is no failure: the three folders after it are still created.
    QCOMPARE(existing(), QStringList({"User Data", "Restored Configs", "User Configs",
                                      "Reference Config"}));
}

void AppInitializerTest::firstFailureStopsTheCheck_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<QStringList>("createdBefore");

    // A dangling link cannot be replaced by a folder; a link to itself cannot even be examined.
    QTest::newRow("first folder cannot be created")
        << "User Data" << "nowhere/at/all" << QStringList();
    QTest::newRow("second folder cannot be created")
        << "Saved Configs" << "nowhere/at/all" << QStringList{"User Data"};
    // The link names itself as its target, so resolving it cannot end.
    QTest::newRow("status cannot be read")
        << "Restored Configs" << "Restored Configs" << QStringList{"User Data", "Saved Configs"};
}

void AppInitializerTest::firstFailureStopsTheCheck()
{
    QFETCH(QString, blocked);
    QFETCH(QString, linkTarget);
    QFETCH(QStringList, createdBefore);
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    TestEnvironment env;
    // The target comes first and the name of the link second.
    QVERIFY(QFile::link(linkTarget, blocked));

    try {
        AppInitializer().checkFolders();
        // QFAIL records the failure and returns, so the handler below does not mistake it for the
        // expected error.
        QFAIL("the check must fail");
    } catch (const std::runtime_error& error) {
        const QString message = QString::fromUtf8(error.what());
        const QString prefix =
            QStringLiteral("Помилка файлової системи при перевірці/створенні папок: ");
        QVERIFY2(message.startsWith(prefix), qPrintable(message));
        // The system's own reason follows, naming the folder.
        QVERIFY2(message.mid(prefix.size()).contains(blocked), qPrintable(message));
    }
    // Nothing after the blocked folder was created: with "Saved Configs" blocked, "User Data"
    // alone exists.
    QCOMPARE(existing(), createdBefore);
}

QTEST_APPLESS_MAIN(AppInitializerTest)
#include "tst_appinitializer.moc"
