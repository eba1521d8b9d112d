#include "standingame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Long enough for a busy machine or Wine starting a program cold; a wait that ends sooner fails
// the test instead of hanging it.
constexpr int kPatienceMilliseconds = 60000;

} // namespace

StandInGame::StandInGame(const QString& folder, const QString& executableName)
    : executablePath_(QDir::toNativeSeparators(QDir(folder).absoluteFilePath(executableName)))
{
}

StandInGame::~StandInGame()
{
    if (process_.state() != QProcess::NotRunning)
        stop();
}

void StandInGame::writeOnExit(const QString& preferencesPath, const QByteArray& bytes)
{
    preferencesPath_ = QDir::toNativeSeparators(preferencesPath);
    bytes_ = bytes;
}

#ifndef Q_OS_WIN
void StandInGame::setFirstArgument(const QString& argument)
{
    firstArgument_ = argument;
}
#endif

bool StandInGame::start()
{
    const QFileInfo copy(executablePath_);
    QDir().mkpath(copy.absolutePath());
    // QFile::copy does not overwrite, so a copy left by an earlier start has to go first.
    QFile::remove(executablePath_);
    if (!QFile::copy(QStringLiteral(TARNWICK_STANDIN_GAME), executablePath_))
        return fail(QStringLiteral("cannot copy %1 to %2")
                        .arg(QStringLiteral(TARNWICK_STANDIN_GAME), executablePath_));

    QStringList arguments;
    if (!preferencesPath_.isEmpty()) {
        // Beside the copy: the bytes stay readable whatever the test does to its own files.
        const QString bytesFile = executablePath_ + QStringLiteral(".settings");
        // The file object closes at the end of this block, so the bytes are flushed before the
        // child can read them.
        QFile file(bytesFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size())
            return fail(QStringLiteral("cannot write %1").arg(bytesFile));
        arguments << bytesFile << preferencesPath_;
    }
    if (firstArgument_.isEmpty()) {
        process_.start(executablePath_, arguments);
    } else {
        // bash's exec replaces itself with the program, under the same process id, with the
        // first argument it is given.
        process_.start(QStringLiteral("bash"),
                       QStringList{QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" \"$@\""),
                                   firstArgument_, executablePath_} +
                           arguments);
    }
    if (!process_.waitForStarted(kPatienceMilliseconds))
        return fail(
            QStringLiteral("cannot start %1: %2").arg(executablePath_, process_.errorString()));
    // Kept here because QProcess reports 0 once the process has ended.
    processId_ = process_.processId();
    // The program says so once it runs as itself.
    while (!process_.canReadLine()) {
        // Output may arrive in pieces, so the wait repeats until a whole line is there.
        if (!process_.waitForReadyRead(kPatienceMilliseconds))
            return fail(QStringLiteral("%1 did not say it runs").arg(executablePath_));
    }
    // Trimming drops the line end, which is "\r\n" from a Windows program.
    if (process_.readLine().trimmed() != "running")
        return fail(
            QStringLiteral("%1 said something else than that it runs").arg(executablePath_));
    return true;
}

bool StandInGame::stop()
{
    // End of input is what the child's read loop waits for; without this the wait below would run
    // out.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kPatienceMilliseconds)) {
        process_.kill();
        process_.waitForFinished(kPatienceMilliseconds);
        return fail(QStringLiteral("%1 did not end when asked").arg(executablePath_));
    }
    // The child returns 1 when it cannot copy the bytes, and its message on standard error goes
    // into the text.
    if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
        return fail(QStringLiteral("%1 ended with code %2: %3")
                        .arg(executablePath_)
                        .arg(process_.exitCode())
                        .arg(QString::fromLocal8Bit(process_.readAllStandardError())));
    return true;
}

qint64 StandInGame::processId() const
{
    return processId_;
}

QString StandInGame::executablePath() const
{
    return executablePath_;
}

QString StandInGame::errorString() const
{
    return error_;
}

bool StandInGame::fail(const QString& why)
{
    error_ = why;
    // A start that fails half way must not leave the child running. The result is false in each
    // case, so callers can return it directly.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kPatienceMilliseconds);
    }
    return false;
}
