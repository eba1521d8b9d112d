#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// The game for tests: a small program copied into a folder under the game's executable name and
// started, so that a look at the running processes finds it as it would find the game. It runs
// until it is asked to end; as it ends it writes given bytes into a preferences file, as the game
// writes its settings from memory when it exits.
class StandInGame
{
public:
    // The copy goes into folder (made when missing), named executableName.
    explicit StandInGame(const QString& folder,
                         const QString& executableName = QStringLiteral("WorldOfTanks.exe"));
    // Ends it when it still runs.
    ~StandInGame();

    StandInGame(const StandInGame&) = delete;
    StandInGame& operator=(const StandInGame&) = delete;

    // As it ends it puts bytes in place of preferencesPath's content; without this it writes
    // nothing.
    void writeOnExit(const QString& preferencesPath, const QByteArray& bytes);
#ifndef Q_OS_WIN
    // What its command line shows as its first argument, in place of the copy's path: under Wine
    // or Proton that is the game's Windows path.
    void setFirstArgument(const QString& argument);
#endif

    // Copies the program, starts it and returns once it runs. False, with errorString() saying
    // why, when it cannot.
    bool start();
    // Asks it to end and returns once it is gone. False, with errorString() saying why, when it
    // did not end by itself in time (it is then killed) or failed to write its settings.
    bool stop();

    qint64 processId() const;
    // The copy, in the platform's own form.
    QString executablePath() const;
    QString errorString() const;

private:
    bool fail(const QString& why);

    QString executablePath_;
    QString preferencesPath_;
    QByteArray bytes_;
    QString firstArgument_;
    QString error_;
    qint64 processId_ = 0;
    QProcess process_;
};
