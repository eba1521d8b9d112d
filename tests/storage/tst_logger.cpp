/*
 * Checks the lines Logger appends to User Data/logs.txt and what it does when it cannot write
 * them. Tests make one or two logOperation calls inside a TestEnvironment, then read the log back
 * as raw bytes and compare the stamp, the text and the line end. The blocked-folder tests capture
 * stderr, where the error must appear while the call still returns normally.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>
#include <ctime>

#include "stderrcapture.h"
#include "storage/logger.h"
#include "testenvironment.h"

class LoggerTest : public QObject
{
    Q_OBJECT

private slots:
    void writesOneLinePerCall_data();
    void writesOneLinePerCall();
    void appendsToEarlierLines();
    void timestampIsLocalTime();
    void createsMissingFolder();
    void folderBlockedByFile_reportsAndReturns();
    void folderCannotBeCreated_reportsAndReturns();
};

static QByteArray logBytes()
{
    return readBytes(QStringLiteral("User Data/logs.txt"));
}

// The log is a Windows text file there: its lines end in CR LF.
#ifdef Q_OS_WIN
static const QByteArray lineEnd("\r\n");
#else
static const QByteArray lineEnd("\n");
#endif

// The date and time take 19 characters and " | " takes 3, which is why the tests cut at 22 to
// reach the text and at 19 for the stamp alone. Only the shape is checked, not the ranges.
static const QRegularExpression stampedLine(
    QStringLiteral(R"(^\d{4}-\d\d-\d\d_\d\d:\d\d:\d\d \| )"));

void LoggerTest::writesOneLinePerCall_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("afterStamp");

    QTest::newRow("ok with details")
        << "MainWindow::CheckFolders" << true << "Starting check"
        << "MainWindow::CheckFolders | Result: [OK] | Details: Starting check";
    // Empty details drop the whole "Details" part, separator included.
    QTest::newRow("failure without details")
        << "Application::Exit" << false << "" << "Application::Exit | Result: [NOK]";
    QTest::newRow("details of one space are written")
        << "A::b" << true << " " << "A::b | Result: [OK] | Details:  ";
    QTest::newRow("Ukrainian details byte for byte")
        << "AppInitializer::checkFolders" << false << "Помилка: «файл» не знайдено"
        << "AppInitializer::checkFolders | Result: [NOK] | Details: Помилка: «файл» не знайдено";
}

void LoggerTest::writesOneLinePerCall()
{
    QFETCH(QString, operation);
    QFETCH(bool, success);
    QFETCH(QString, details);
    QFETCH(QString, afterStamp);
    TestEnvironment env;

    Logger().logOperation(operation.toStdString(), success, details.toStdString());

    const QByteArray bytes = logBytes();
    QVERIFY(bytes.endsWith(lineEnd));
    QCOMPARE(bytes.count('\n'), 1);
    const QString line = QString::fromUtf8(bytes.chopped(lineEnd.size()));
    QVERIFY2(stampedLine.match(line).hasMatch(), qPrintable(line));
    QCOMPARE(line.mid(22), afterStamp);
    // Compared again as bytes, since decoding can hide bytes that are not valid UTF-8. The stamp
    // is plain ASCII, so offset 22 is the same in bytes and in characters.
    QCOMPARE(bytes.mid(22).chopped(lineEnd.size()), afterStamp.toUtf8());
}

void LoggerTest::appendsToEarlierLines()
{
    TestEnvironment env;
    env.writeFile(QStringLiteral("User Data/logs.txt"), "earlier line\n");

    Logger logger;
    logger.logOperation("First", true, "");
    logger.logOperation("Second", false, "why");

    const QList<QByteArray> lines = logBytes().split('\n');
    // Three line feeds split into four pieces, the last one empty.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QByteArray("earlier line"));
    // Splitting at the line feed leaves the "\r" of a Windows line end on each logged line;
    // elsewhere this is empty.
    const QByteArray cr = lineEnd.chopped(1);
    QVERIFY(lines[1].endsWith(" | First | Result: [OK]" + cr));
    QVERIFY(lines[2].endsWith(" | Second | Result: [NOK] | Details: why" + cr));
    QVERIFY(lines[3].isEmpty());
}

void LoggerTest::timestampIsLocalTime()
{
    TestEnvironment env;
    // Fourteen hours east of UTC: a UTC stamp could not pass for this one.
    const QByteArray previous = qgetenv("TZ");
    // POSIX writes the offset with its sign reversed: minus 14 means 14 hours ahead of UTC. tzset
    // makes the C library take up the new value.
    qputenv("TZ", "TST-14");
    tzset();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(14 * 3600);
    Logger().logOperation("Clock", true, "");
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(14 * 3600);
    // A null value means TZ was not set at all, so it is removed again and not set to an empty
    // string. This happens before any check, since a failing one would return and leave the zone
    // changed.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();

    const QString stamp = QString::fromUtf8(logBytes().left(19));
    QCOMPARE(stamp.size(), 19);
    QDateTime logged = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd_hh:mm:ss"));
    // Relabels the parsed time as UTC without shifting it, to match before and after, which are
    // UTC times moved ahead by 14 hours.
    logged.setTimeSpec(Qt::UTC);
    QVERIFY2(logged.isValid(), qPrintable(stamp));
    // The stamp has whole seconds, so the lower limit drops its milliseconds: with before at
    // 10:00:05.700, a stamp of 10:00:05 must still pass.
    QVERIFY2(logged >= before.addMSecs(-before.time().msec()) && logged <= after,
             qPrintable(stamp + " vs " + before.toString(Qt::ISODate)));
}

void LoggerTest::createsMissingFolder()
{
    TestEnvironment env;
    QVERIFY(!QFileInfo::exists(QStringLiteral("User Data")));

    Logger().logOperation("Application::Start", true, "");

    QVERIFY(QFileInfo(QStringLiteral("User Data")).isDir());
    QCOMPARE(logBytes().count('\n'), 1);
}

void LoggerTest::folderBlockedByFile_reportsAndReturns()
{
    TestEnvironment env;
    // The name is taken by a file, so the log below it cannot be opened, and the file must keep
    // its bytes.
    env.writeFile(QStringLiteral("User Data"), "not a folder");

    StderrCapture err;
    Logger().logOperation("Application::Start", true, "");

    QCOMPARE(QString::fromStdString(err.text()),
             QStringLiteral("ERROR: Could not open log file for writing: ") +
                 QDir::toNativeSeparators(QStringLiteral("User Data/logs.txt\n")));
    QCOMPARE(readBytes(QStringLiteral("User Data")), QByteArray("not a folder"));
}

void LoggerTest::folderCannotBeCreated_reportsAndReturns()
{
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    TestEnvironment env;
    // A link to nowhere: the folder does not exist, yet nothing can be created in its place.
    QVERIFY(QFile::link(QStringLiteral("missing/target"), QStringLiteral("User Data")));

    StderrCapture err;
    Logger().logOperation("Application::Start", true, "");

    // Only the start is compared, because the text after "Error: " comes from the system and
    // differs between platforms.
    QVERIFY2(QString::fromStdString(err.text())
                 .startsWith(QStringLiteral("CRITICAL ERROR: Could not create log directory "
                                            "'User Data'. Error: ")),
             err.text().c_str());
    QVERIFY(err.text().back() == '\n');
    QVERIFY(!QFileInfo::exists(QStringLiteral("missing")));
}

QTEST_APPLESS_MAIN(LoggerTest)
#include "tst_logger.moc"
