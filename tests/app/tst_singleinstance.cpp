#include "app/mainwindow.h"
#include "app/singleinstance.h"
#include "commandtesting.h"
#include "testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// One Tarnwick per working folder, with the real program started twice.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void secondStart_showsTheFirstAndEnds();
    void twoFolders_runSideBySide();
    void lockLeftByACrash_isTakenOver();
    void firstNotAnswering_secondStaysOut();
    void showAgain_restoresTheWindow();
};

namespace {

// Starting under Wine takes a while.
constexpr int kStartTimeoutMs = 90000;

QString userData(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("User Data"));
}

QString operationLog(const QString& folder)
{
    QFile file(QDir(userData(folder)).filePath(QStringLiteral("logs.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Names, sizes and times of the files in "User Data".
QStringList userDataFiles(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& info : QDir(userData(folder)).entryInfoList(QDir::Files | QDir::Hidden))
        files << info.fileName() + QLatin1Char(' ') + QString::number(info.size()) +
                     QLatin1Char(' ') + info.lastModified().toString(Qt::ISODateWithMs);
    files.sort();
    return files;
}

std::unique_ptr<QProcess> startProgram(const QString& folder, const QStringList& arguments = {})
{
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(folder);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(TARNWICK_PROGRAM), arguments);
    return process;
}

// Starts the program in folder and waits until its window is made (its first record).
std::unique_ptr<QProcess> startFirst(const QString& folder)
{
    const int starts = operationLog(folder).count(QStringLiteral("Application::Start"));
    auto process = startProgram(folder);
    QElapsedTimer timer;
    timer.start();
    while (operationLog(folder).count(QStringLiteral("Application::Start")) == starts &&
           process->state() != QProcess::NotRunning && timer.elapsed() < kStartTimeoutMs)
        QTest::qWait(100);
    return process;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(30000);
}

} // namespace

void SingleInstanceTest::secondStart_showsTheFirstAndEnds()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    const auto first = startFirst(folder);
    QVERIFY(first->state() == QProcess::Running);
    const QString logBefore = operationLog(folder);
    QStringList filesBefore = userDataFiles(folder);
    filesBefore = filesBefore.filter(QRegularExpression(QStringLiteral("^(?!logs\\.txt )")));

    const auto second = startProgram(folder);
    QVERIFY(second->waitForFinished(kStartTimeoutMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    // The first says so; the second wrote nothing of its own in "User Data".
    QTRY_VERIFY_WITH_TIMEOUT(
        operationLog(folder).contains(QStringLiteral("Application::SecondStart")), 10000);
    QCOMPARE(operationLog(folder).count(QStringLiteral("Application::Start")), 1);
    QVERIFY(operationLog(folder).startsWith(logBefore));
    QStringList filesAfter = userDataFiles(folder);
    filesAfter = filesAfter.filter(QRegularExpression(QStringLiteral("^(?!logs\\.txt )")));
    QCOMPARE(filesAfter, filesBefore);

    // The program's own options answer whatever runs.
    const auto version = startProgram(folder, {QStringLiteral("--version")});
    version->setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(version->waitForFinished(kStartTimeoutMs));
    QCOMPARE(version->exitCode(), 0);
    QVERIFY(first->state() == QProcess::Running);
    stop(*first);
}

void SingleInstanceTest::twoFolders_runSideBySide()
{
    TestEnvironment env;
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const auto first = startFirst(QDir::currentPath());
    const auto second = startFirst(other.path());
    QVERIFY(first->state() == QProcess::Running);
    QVERIFY(second->state() == QProcess::Running);
    QVERIFY(operationLog(other.path()).contains(QStringLiteral("Application::Start")));
    QVERIFY(SingleInstance::serverName(QDir::currentPath()) !=
            SingleInstance::serverName(other.path()));
    stop(*second);
    stop(*first);
}

void SingleInstanceTest::lockLeftByACrash_isTakenOver()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    const auto crashed = startFirst(folder);
    QVERIFY(crashed->state() == QProcess::Running);
    stop(*crashed);
    QVERIFY(QFileInfo::exists(SingleInstance::lockPath(folder)));

    const auto next = startFirst(folder);
    QVERIFY(next->state() == QProcess::Running);
    QCOMPARE(operationLog(folder).count(QStringLiteral("Application::Start")), 2);
    // It holds the folder now: a further start shows it.
    const auto further = startProgram(folder);
    QVERIFY(further->waitForFinished(kStartTimeoutMs));
    QCOMPARE(further->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        operationLog(folder).contains(QStringLiteral("Application::SecondStart")), 10000);
    stop(*next);
}

void SingleInstanceTest::firstNotAnswering_secondStaysOut()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    // A first that hangs: this test holds its lock and its name and never answers.
    QVERIFY(QDir().mkpath(userData(folder)));
    QLockFile lock(SingleInstance::lockPath(folder));
    QVERIFY(lock.tryLock(0));
    QLocalServer hung;
    QVERIFY(hung.listen(SingleInstance::serverName(folder)));

    // In this process: asked, no answer in time.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(SingleInstance(folder).start(500), SingleInstance::Start::AnotherNotAnswering);
    QVERIFY(timer.elapsed() >= 450);

    // The real program: it warns (its box waits for the player) and never makes its window.
    const QStringList filesBefore = userDataFiles(folder);
    const auto second = startProgram(folder);
    QVERIFY(second->waitForStarted(kStartTimeoutMs));
    QTest::qWait(runningUnderWine() ? 8000 : 4000);
    QVERIFY(!operationLog(folder).contains(QStringLiteral("Application::Start")));
    QCOMPARE(userDataFiles(folder), filesBefore);
    QCOMPARE(SingleInstance::notAnsweringTitle(), QStringLiteral("Tarnwick уже запущено"));
    QCOMPARE(SingleInstance::notAnsweringText(),
             QStringLiteral("Tarnwick у цій папці вже запущено, але він не відповідає. Закрийте "
                            "його (або завершіть у диспетчері завдань) і запустіть Tarnwick "
                            "знову."));
    stop(*second);
}

void SingleInstanceTest::showAgain_restoresTheWindow()
{
    TestEnvironment env;
    MainWindow window;
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());

    window.showAgain();

    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    QCOMPARE(commandLogLines(window), QStringList{"Tarnwick уже запущено: вікно відкрито знову."});
    QCOMPARE(commandRecords(), QList<OperationRecord>({record("Application::SecondStart", true)}));
}

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
