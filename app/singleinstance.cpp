#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QByteArray showRequest = "show\n";
const QByteArray shownReply = "shown\n";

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

SingleInstance::Start SingleInstance::start(int answerTimeoutMs)
{
    const QString lockFile = lockPath(folder_);
    // A second start finds the folder there and writes nothing.
    if (!QFileInfo(lockFile).absoluteDir().exists())
        QDir().mkpath(QFileInfo(lockFile).absolutePath());
    lock_ = std::make_unique<QLockFile>(lockFile);
    // Held for as long as its holder lives, however long that is; a holder that is gone leaves a
    // stale lock, which tryLock takes over.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        if (!listen())
            qWarning("SingleInstance: cannot listen as %s", qPrintable(serverName(folder_)));
        return Start::First;
    }
    lock_.reset();
    return askToShow(answerTimeoutMs) ? Start::AnotherShown : Start::AnotherNotAnswering;
}

bool SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    // Only this user's programs may ask.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(folder_);
    if (!server_->listen(name)) {
        // A crash leaves its socket file behind on Unix; the lock says nobody uses it.
        QLocalServer::removeServer(name);
        if (!server_->listen(name))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray request = socket->readLine();
                if (request != showRequest) {
                    socket->disconnectFromServer();
                    return;
                }
                emit showRequested();
                socket->write(shownReply);
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::askToShow(int timeoutMs) const
{
#ifdef Q_OS_WIN
    // Windows lets a program bring its window to the front only when the foreground one allows
    // it: this start is that one.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The first may be starting up: the lock is taken before it listens.
    while (true) {
        socket.connectToServer(serverName(folder_));
        if (socket.waitForConnected(
                static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(
            static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0))))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(
                                         std::max<qint64>(deadline.remainingTime(), 0))))
            return false;
    }
    return socket.readLine() == shownReply;
}
