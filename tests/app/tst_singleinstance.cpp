#include "app/mainwindow.h"
#include "app/singleinstance.h"
#include "commandtesting.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// One Tarnwick per working folder, with the real program started twice.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void secondStart_showsTheFirstAndEnds();
    void secondStart_whileTheFirstStarts_waitsForIt();
    void twoFolders_runSideBySide();
    void lockLeftByACrash_isTakenOver();
    void lockNobodyHereAnswersFor_isTakenOver_data();
    void lockNobodyHereAnswersFor_isTakenOver();
    void otherComputersLock_isTakenOverAndLogged();
    void firstNotAnswering_secondStaysOut();
    void firstEnds_whileTheSecondWaits_secondStarts();
    void folderWithoutLock_startsAnyway();
    void answer_comesFirstAndTheAskerCloses();
    void showAgain_restoresTheWindow();
    void showAgain_bringsTheOpenBoxForward();
};

namespace {

// Starting under Wine takes a while.
constexpr int kStartTimeoutMs = 90000;

QString userData(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("User Data"));
}

QString operationLogText(const QString& folder)
{
    QFile file(QDir(userData(folder)).filePath(QStringLiteral("logs.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

int recordsOf(const QString& folder, const QString& operation)
{
    return operationLogText(folder).count(QStringLiteral(" | ") + operation +
                                          QStringLiteral(" | "));
}

// Names, sizes and times of the files in "User Data" other than the operation log.
QStringList userDataFiles(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& info : QDir(userData(folder)).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (info.fileName() != QLatin1String("logs.txt"))
            files << info.fileName() + QLatin1Char(' ') + QString::number(info.size()) +
                         QLatin1Char(' ') + info.lastModified().toString(Qt::ISODateWithMs);
    }
    files.sort();
    return files;
}

std::unique_ptr<QProcess> startProgram(const QString& folder, const QStringList& arguments = {},
                                       const QStringList& environment = {})
{
    auto process = std::make_unique<QProcess>();
    process->setWorkingDirectory(folder);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : environment)
        variables.insert(setting.section(QLatin1Char('='), 0, 0),
                         setting.section(QLatin1Char('='), 1));
    process->setProcessEnvironment(variables);
    process->start(QStringLiteral(TARNWICK_PROGRAM), arguments);
    return process;
}

// Asks the Tarnwick of folder to show itself, as a later start does. Once connected it waits for
// the answer rather than asking again, so that each call is one request.
bool askToShow(const QString& folder, const QProcess& first)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverName(folder));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("show\n");
    socket.waitForBytesWritten(1000);
    QElapsedTimer timer;
    timer.start();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(500) &&
            (socket.state() != QLocalSocket::ConnectedState ||
             first.state() == QProcess::NotRunning || timer.elapsed() > kStartTimeoutMs))
            return false;
    }
    return socket.readLine() == "shown\n";
}

// Waits until the program started in folder answers, its window made; false when it ended or
// never answered.
bool waitUntilAnswering(const QString& folder, const QProcess& process)
{
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < kStartTimeoutMs) {
        if (askToShow(folder, process))
            return true;
        QTest::qWait(100);
    }
    return false;
}

// Starts the program in folder and waits until it answers; the answer costs one record of a
// second start.
std::unique_ptr<QProcess> startFirst(const QString& folder, const QStringList& environment = {})
{
    auto process = startProgram(folder, {}, environment);
    if (!waitUntilAnswering(folder, *process))
        qWarning("the program in %s did not answer", qPrintable(folder));
    return process;
}

// The process that holds the folder's lock, 0 when none can be read.
qint64 lockHolder(const QString& folder)
{
    qint64 pid = 0;
    if (!QLockFile(SingleInstance::lockPath(folder)).getLockInfo(&pid, nullptr, nullptr))
        return 0;
    return pid;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(30000);
}

// Stands in for a first that hangs: holds the folder's lock and its name, takes each request and
// never answers.
class HungFirst
{
public:
    explicit HungFirst(const QString& folder) : lock_(SingleInstance::lockPath(folder))
    {
        QDir().mkpath(userData(folder));
        held_ = lock_.tryLock(0) && server_.listen(SingleInstance::serverName(folder));
        QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
            while (QLocalSocket* socket = server_.nextPendingConnection()) {
                sockets_ << socket;
                QObject::connect(socket, &QLocalSocket::readyRead, socket,
                                 [this, socket] { requests_ += socket->readAll(); });
            }
        });
    }

    bool held() const { return held_; }
    QByteArray requests() const { return requests_; }

    // As a first that ends: its name and lock are gone.
    void end()
    {
        for (const QPointer<QLocalSocket>& socket : sockets_) {
            if (socket)
                socket->abort();
        }
        server_.close();
        lock_.unlock();
    }

private:
    QLockFile lock_;
    QLocalServer server_;
    QList<QPointer<QLocalSocket>> sockets_;
    QByteArray requests_;
    bool held_ = false;
};

} // namespace

void SingleInstanceTest::secondStart_showsTheFirstAndEnds()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    const auto first = startFirst(folder);
    QVERIFY(first->state() == QProcess::Running);
    QTRY_COMPARE_WITH_TIMEOUT(recordsOf(folder, QStringLiteral("Application::SecondStart")), 1,
                              10000);
    const QString logBefore = operationLogText(folder);
    const QStringList filesBefore = userDataFiles(folder);

    const auto second = startProgram(folder);
    QVERIFY(second->waitForFinished(kStartTimeoutMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    // The first says so; the second wrote nothing of its own in "User Data".
    QTRY_COMPARE_WITH_TIMEOUT(recordsOf(folder, QStringLiteral("Application::SecondStart")), 2,
                              10000);
    QCOMPARE(recordsOf(folder, QStringLiteral("Application::Start")), 1);
    QVERIFY(operationLogText(folder).startsWith(logBefore));
    QCOMPARE(userDataFiles(folder), filesBefore);

    // The program's own options answer whatever runs.
    const auto version = startProgram(folder, {QStringLiteral("--version")});
    version->setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(version->waitForFinished(kStartTimeoutMs));
    QCOMPARE(version->exitCode(), 0);
    QVERIFY(first->state() == QProcess::Running);
    stop(*first);
}

void SingleInstanceTest::secondStart_whileTheFirstStarts_waitsForIt()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    // Longer than a later start used to wait before it called the first "not answering".
    const auto first =
        startProgram(folder, {}, {QStringLiteral("TARNWICK_TEST_START_DELAY_MS=5000")});
    QElapsedTimer timer;
    timer.start();
    while (lockHolder(folder) != first->processId() && first->state() != QProcess::NotRunning &&
           timer.elapsed() < kStartTimeoutMs)
        QTest::qWait(20);
    QCOMPARE(lockHolder(folder), first->processId());

    const auto second = startProgram(folder);
    QVERIFY(second->waitForFinished(kStartTimeoutMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    // The first's window came up and took the request.
    QTRY_COMPARE_WITH_TIMEOUT(recordsOf(folder, QStringLiteral("Application::SecondStart")), 1,
                              10000);
    QCOMPARE(recordsOf(folder, QStringLiteral("Application::Start")), 1);
    QVERIFY(operationLogText(folder).indexOf(QStringLiteral("Application::Start")) <
            operationLogText(folder).indexOf(QStringLiteral("Application::SecondStart")));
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
    QCOMPARE(recordsOf(other.path(), QStringLiteral("Application::Start")), 1);
    QCOMPARE(lockHolder(other.path()), second->processId());
    QCOMPARE(lockHolder(QDir::currentPath()), first->processId());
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
    QCOMPARE(recordsOf(folder, QStringLiteral("Application::Start")), 2);
    QCOMPARE(lockHolder(folder), next->processId());
    QCOMPARE(recordsOf(folder, QStringLiteral("Application::ForeignLock")), 0);
    // It holds the folder now: a further start shows it.
    const auto further = startProgram(folder);
    QVERIFY(further->waitForFinished(kStartTimeoutMs));
    QCOMPARE(further->exitCode(), 0);
    stop(*next);
}

void SingleInstanceTest::lockNobodyHereAnswersFor_isTakenOver_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<QString>("foreignHost");

    // QLockFile writes the process, the program, the computer's name, and since Qt 5.10 the
    // computer's and the boot's identifiers.
    QTest::newRow("another computer")
        << QByteArray("4242\ntarnwick\nplayers-laptop\n") << QStringLiteral("players-laptop");
    QTest::newRow("another computer, with its identifiers")
        << QByteArray("4242\ntarnwick\nOFFICE-PC\n5c3b8e0f2d1a4e6b9c7d0a1b2c3d4e5f\n"
                      "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n")
        << QStringLiteral("OFFICE-PC");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("not a lock") << QByteArray("<?xml version=\"1.0\"?>\n<lock/>\n") << QString();
}

void SingleInstanceTest::lockNobodyHereAnswersFor_isTakenOver()
{
    QFETCH(QByteArray, lock);
    QFETCH(QString, foreignHost);
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    env.writeFile(QStringLiteral("User Data/tarnwick.lock"), lock);

    SingleInstance instance(folder);
    QCOMPARE(instance.start(), SingleInstance::Start::First);
    QCOMPARE(instance.foreignLockHost(), foreignHost);
    QCOMPARE(lockHolder(folder), QCoreApplication::applicationPid());

    if (!foreignHost.isEmpty()) {
        MainWindow window;
        window.reportForeignLock(instance.foreignLockHost());
        QCOMPARE(commandLogLines(window),
                 QStringList{QStringLiteral("Знайдено блокування іншого комп'ютера (") +
                             foreignHost + QStringLiteral("); його знято.")});
        QCOMPARE(commandRecords(),
                 QList<OperationRecord>({record("Application::ForeignLock", true, foreignHost)}));
    }
}

void SingleInstanceTest::otherComputersLock_isTakenOverAndLogged()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    // A folder synced from a laptop where Tarnwick ran.
    env.writeFile(QStringLiteral("User Data/tarnwick.lock"), "4242\ntarnwick\nplayers-laptop\n");

    const auto first = startFirst(folder);
    QVERIFY(first->state() == QProcess::Running);
    QCOMPARE(lockHolder(folder), first->processId());
    const QList<OperationRecord> records = operationLog();
    QVERIFY(records.size() >= 2);
    QCOMPARE(records.at(0), record("Application::Start", true));
    QCOMPARE(records.count(record("Application::ForeignLock", true, "players-laptop")), 1);
    stop(*first);
}

void SingleInstanceTest::firstNotAnswering_secondStaysOut()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    HungFirst hung(folder);
    QVERIFY(hung.held());
    const QStringList filesBefore = userDataFiles(folder);

    // It waits (shortened here) for the first, warns, and ends once its warning is closed.
    const auto second = startProgram(folder, {},
                                     {QStringLiteral("TARNWICK_TEST_ANSWER_WAIT_MS=3000"),
                                      QStringLiteral("TARNWICK_TEST_CLOSE_WARNING=1")});
    // The stand-in takes requests while this waits.
    QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, kStartTimeoutMs);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 1);

    QVERIFY(hung.requests().startsWith("show\n"));
    QCOMPARE(operationLogText(folder), QString());
    QCOMPARE(userDataFiles(folder), filesBefore);
    QCOMPARE(SingleInstance::notAnsweringTitle(), QStringLiteral("Tarnwick уже запущено"));
    QCOMPARE(SingleInstance::notAnsweringText(),
             QStringLiteral("Tarnwick у цій папці вже запущено, але він не відповідає. Закрийте "
                            "його (або завершіть у диспетчері завдань) і запустіть Tarnwick "
                            "знову."));
}

void SingleInstanceTest::firstEnds_whileTheSecondWaits_secondStarts()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    HungFirst hung(folder);
    QVERIFY(hung.held());

    const auto second = startProgram(folder);
    QTRY_VERIFY_WITH_TIMEOUT(hung.requests().startsWith("show\n"), kStartTimeoutMs);
    QVERIFY(second->state() == QProcess::Running);
    hung.end();

    QVERIFY(waitUntilAnswering(folder, *second));
    QCOMPARE(lockHolder(folder), second->processId());
    QCOMPARE(recordsOf(folder, QStringLiteral("Application::Start")), 1);
    stop(*second);
}

void SingleInstanceTest::folderWithoutLock_startsAnyway()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    // No lock can be made when "User Data" is not a folder, even for root, as in a folder
    // the player may not write to.
    const QString file = env.writeFile(QStringLiteral("User Data"), "not a folder");

    {
        SingleInstance instance(folder);
        QCOMPARE(instance.start(), SingleInstance::Start::First);
        QCOMPARE(instance.foreignLockHost(), QString());
    }

    const auto first = startFirst(folder);
    QVERIFY(first->state() == QProcess::Running);
    // Without a lock a later start still finds the first that answers.
    const auto second = startProgram(folder);
    QVERIFY(second->waitForFinished(kStartTimeoutMs));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(first->state() == QProcess::Running);
    QVERIFY(QFileInfo(file).isFile());
    QCOMPARE(readBytes(file), QByteArray("not a folder"));
    stop(*first);
}

void SingleInstanceTest::answer_comesFirstAndTheAskerCloses()
{
    TestEnvironment env;
    const QString folder = QDir::currentPath();
    SingleInstance first(folder);
    QCOMPARE(first.start(), SingleInstance::Start::First);
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    QLocalSocket asker;
    asker.connectToServer(SingleInstance::serverName(folder));
    QVERIFY(asker.waitForConnected(5000));
    asker.write("show\n");
    // Answered while the window is still being made; it is shown once it is up.
    QTRY_VERIFY(asker.canReadLine());
    QCOMPARE(asker.readLine(), QByteArray("shown\n"));
    QTest::qWait(100);
    QCOMPARE(shows.count(), 0);
    first.windowReady();
    QCOMPARE(shows.count(), 1);
    // The first leaves the connection to the asker, which closes it.
    QCOMPARE(asker.state(), QLocalSocket::ConnectedState);

    // Once the window is up a request is shown as it comes.
    QLocalSocket later;
    later.connectToServer(SingleInstance::serverName(folder));
    QVERIFY(later.waitForConnected(5000));
    later.write("show\n");
    QTRY_COMPARE(shows.count(), 2);
    QTRY_VERIFY(later.canReadLine());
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

void SingleInstanceTest::showAgain_bringsTheOpenBoxForward()
{
    TestEnvironment env;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget elsewhere;
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));

    bool boxCameForward = false;
    ModalResponder responder;
    responder.act([&](QWidget* box) {
        // The player went to another window while the box waited.
        elsewhere.activateWindow();
        QTRY_VERIFY(elsewhere.isActiveWindow());
        window.showAgain();
        QTRY_VERIFY(box->isActiveWindow());
        boxCameForward = QApplication::activeWindow() == box;
        box->close();
    });
    QMessageBox::warning(&window, QStringLiteral("Перевірка"), QStringLiteral("Текст"));

    QCOMPARE(responder.seen().size(), 1);
    QVERIFY(boxCameForward);
    QCOMPARE(commandLogLines(window), QStringList{"Tarnwick уже запущено: вікно відкрито знову."});
}

QTEST_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
