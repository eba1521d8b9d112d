#include "app/singleinstance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#endif

namespace {

const QByteArray showRequest = "show\n";
const QByteArray shownReply = "shown\n";

// A connection whose other side never closes it is let go after this.
constexpr int kConnectionLifeMs = 30000;

QString fullPath(const QString& folder)
{
    const QFileInfo info(folder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = info.absoluteFilePath();
#ifdef Q_OS_WIN
    // The same folder whatever letters it is written in.
    path = QDir::toNativeSeparators(path).toLower();
#endif
    return path;
}

int remainingMs(const QDeadlineTimer& deadline, int atMost)
{
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, atMost));
}

// The name QLockFile writes into a lock made here.
QString thisComputer()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("COMPUTERNAME");
#else
    return QSysInfo::machineHostName();
#endif
}

// Whether process pid runs and is the program named appName (not another that got its number).
bool processRuns(qint64 pid, const QString& appName)
{
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        // Another user's process runs; a number that belongs to none is refused otherwise.
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    bool runs = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    if (runs && QueryFullProcessImageNameW(process, 0, path, &length)) {
        const QString name = QFileInfo(QString::fromWCharArray(path, length)).completeBaseName();
        runs = name.compare(appName, Qt::CaseInsensitive) == 0;
    }
    CloseHandle(process);
    return runs;
#else
    if (::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
        return false;
#ifdef Q_OS_LINUX
    QString program = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (program.isEmpty())
        return false;
    // A program replaced while it runs (a rebuild, an update) is still the same program.
    const QLatin1String replaced(" (deleted)");
    if (program.endsWith(replaced))
        program.chop(replaced.size());
    return QFileInfo(program).fileName() == QFileInfo(appName).fileName();
#else
    Q_UNUSED(appName);
    return true;
#endif
#endif
}

// Who holds a lock file, as far as this computer can tell.
struct LockHolder
{
    enum class Kind
    {
        // Empty, or not a lock QLockFile wrote.
        Unknown,
        // A process on this computer that still runs.
        RunningHere,
        // A process on this computer that is gone (a crash).
        GoneHere,
        // A process on another computer: the folder was synced or carried here.
        Elsewhere,
    };
    Kind kind = Kind::Unknown;
    QString host;
};

LockHolder lockHolder(const QLockFile& lock)
{
    qint64 pid = 0;
    QString host;
    QString appName;
    if (!lock.getLockInfo(&pid, &host, &appName))
        return {};
    if (!host.isEmpty() && host.compare(thisComputer(), Qt::CaseInsensitive) != 0)
        return {LockHolder::Kind::Elsewhere, host};
    return {processRuns(pid, appName) ? LockHolder::Kind::RunningHere : LockHolder::Kind::GoneHere,
            host};
}

} // namespace

SingleInstance::SingleInstance(const QString& workFolder, QObject* parent)
    : QObject(parent), folder_(workFolder)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& workFolder)
{
    const QByteArray hash =
        QCryptographicHash::hash(fullPath(workFolder).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("tarnwick-") + QString::fromLatin1(hash.toHex().left(32));
}

QString SingleInstance::lockPath(const QString& workFolder)
{
    return QDir(workFolder).filePath(QStringLiteral("User Data/tarnwick.lock"));
}

QString SingleInstance::notAnsweringTitle()
{
    return QStringLiteral("Tarnwick уже запущено");
}

QString SingleInstance::notAnsweringText()
{
    return QStringLiteral("Tarnwick у цій папці вже запущено, але він не відповідає. Закрийте "
                          "його (або завершіть у диспетчері завдань) і запустіть Tarnwick знову.");
}

QString SingleInstance::foreignLockHost() const
{
    return foreignLockHost_;
}

SingleInstance::Start SingleInstance::start(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    while (true) {
        switch (takeLock()) {
        case Lock::Taken:
            if (!listen(true))
                qWarning("SingleInstance: cannot listen as %s", qPrintable(serverName(folder_)));
            return Start::First;
        case Lock::Impossible:
            return startWithoutLock(deadline);
        case Lock::Held:
            break;
        }
        if (askToShow(deadline, true) == Answer::Shown)
            return Start::AnotherShown;
        if (deadline.hasExpired())
            return Start::AnotherNotAnswering;
        // The first may be starting up: the lock is taken before it listens.
        QThread::msleep(100);
    }
}

SingleInstance::Lock SingleInstance::takeLock()
{
    const QString file = lockPath(folder_);
    // A second start finds the folder there and writes nothing.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return Lock::Impossible;
    lock_ = std::make_unique<QLockFile>(file);
    // Held for as long as its holder lives, however long that is; QLockFile takes over the lock
    // of a process on this computer that is gone.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return Lock::Taken;
    if (lock_->error() != QLockFile::LockFailedError)
        return Lock::Impossible;

    LockHolder holder = lockHolder(*lock_);
    if (holder.kind == LockHolder::Kind::Unknown) {
        // A start that has just made the file writes into it right after: give it that moment.
        QThread::msleep(100);
        holder = lockHolder(*lock_);
    }
    if (holder.kind == LockHolder::Kind::RunningHere)
        return Lock::Held;
    // Nobody here can answer for this lock. Removing it fails while a process on this computer
    // holds it open, so a running Tarnwick keeps its own.
    if (!lock_->removeStaleLockFile() && QFileInfo::exists(file))
        return Lock::Impossible;
    if (!lock_->tryLock(0))
        // Another start took it over first, or the folder refuses the new one.
        return lock_->error() == QLockFile::LockFailedError ? Lock::Held : Lock::Impossible;
    if (holder.kind == LockHolder::Kind::Elsewhere)
        foreignLockHost_ = holder.host;
    return Lock::Taken;
}

bool SingleInstance::holderRunsHere() const
{
    QLockFile lock(lockPath(folder_));
    return lockHolder(lock).kind == LockHolder::Kind::RunningHere;
}

SingleInstance::Start SingleInstance::startWithoutLock(const QDeadlineTimer& deadline)
{
    lock_.reset();
    // Without a lock only the name tells of another Tarnwick here: one that listens is waited for,
    // and when none does this one runs.
    const Answer answer = askToShow(deadline, false);
    if (answer == Answer::Shown)
        return Start::AnotherShown;
    // A name nobody listens under is a crash's leftover; one that answers slowly is left alone.
    if (!listen(answer == Answer::NotListening))
        qWarning("SingleInstance: cannot listen as %s", qPrintable(serverName(folder_)));
    return Start::First;
}

bool SingleInstance::listen(bool takeOverName)
{
    server_ = new QLocalServer(this);
    // Only this user's programs may ask.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Connected before listening: on Windows a request that arrives while listen() sets up the
    // pipes is announced from inside listen(), and would wait unseen.
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::takeConnections);
    const QString name = serverName(folder_);
    if (!server_->listen(name)) {
        // A crash leaves its socket file behind on Unix.
        if (takeOverName)
            QLocalServer::removeServer(name);
        if (!takeOverName || !server_->listen(name)) {
            delete server_;
            server_ = nullptr;
            return false;
        }
    }
    return true;
}

void SingleInstance::takeConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        QTimer::singleShot(kConnectionLifeMs, socket, [socket] { socket->disconnectFromServer(); });
        // Sent before the connection was taken from the server.
        if (socket->canReadLine())
            answer(socket);
    }
}

void SingleInstance::answer(QLocalSocket* socket)
{
    if (!socket->canReadLine())
        return;
    if (socket->readLine() != showRequest) {
        socket->disconnectFromServer();
        return;
    }
    // The reply goes out before the window is touched, and the asking side closes the
    // connection: on Windows a pipe closed by this side loses what the other has not read yet.
    socket->write(shownReply);
    socket->flush();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (windowReady_)
                emit showRequested();
            else
                showPending_ = true;
        },
        Qt::QueuedConnection);
}

void SingleInstance::windowReady()
{
    windowReady_ = true;
    if (showPending_) {
        showPending_ = false;
        emit showRequested();
    }
}

SingleInstance::Answer SingleInstance::askToShow(const QDeadlineTimer& deadline,
                                                 bool whileHolderRuns) const
{
#ifdef Q_OS_WIN
    // Windows lets a program bring its window to the front only when the foreground one allows
    // it: this start is that one.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    QLocalSocket socket;
    socket.connectToServer(serverName(folder_));
    if (!socket.waitForConnected(remainingMs(deadline, 1000)))
        return Answer::NotListening;
    socket.write(showRequest);
    socket.waitForBytesWritten(remainingMs(deadline, 1000));
    // A first that is still making its window reads the request once it is up: the request
    // waits for it for as long as it runs.
    while (!socket.canReadLine()) {
        if (deadline.hasExpired())
            return Answer::NoAnswer;
        if (socket.waitForReadyRead(remainingMs(deadline, 250)))
            continue;
        if (socket.state() != QLocalSocket::ConnectedState)
            return Answer::NoAnswer;
        if (whileHolderRuns && !holderRunsHere())
            return Answer::NoAnswer;
    }
    const bool shown = socket.readLine() == shownReply;
    socket.disconnectFromServer();
    return shown ? Answer::Shown : Answer::NoAnswer;
}

void SingleInstance::bringForward(QWidget* window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    QWidget* front = QApplication::activeModalWidget();
    if (!front || front == window) {
        window->activateWindow();
        return;
    }
    if (front->isMinimized())
        front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->raise();
    front->activateWindow();
}
