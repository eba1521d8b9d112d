#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;
class QWidget;

// One Tarnwick per working folder: the first start holds a lock in "User Data" and listens for
// later starts under a name made from the folder's full path, so that copies of Tarnwick in two
// folders are two installs and run side by side. A later start asks the first to show itself and
// ends. It waits for a first that is still starting; only a first that lives on this computer and
// stays silent for a long while is reported as not answering. A lock nobody here can answer for
// (another computer's, an empty one, a crash's) is taken over, and a folder that cannot hold a
// lock at all (read-only) does not keep Tarnwick from starting.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start
    {
        // This is the first: it holds the lock (where the folder allows one) and listens.
        First,
        // Another one in this folder answered and shows itself: this one ends.
        AnotherShown,
        // Another one on this computer holds the lock but did not answer in time: this one ends.
        AnotherNotAnswering,
    };

    // How long a later start waits for a first that lives but has not answered: a first makes its
    // window, keeps its copy and checks the game's changes before it reads the request, which on
    // an old laptop or a loaded machine takes many seconds.
    static constexpr int kWaitForFirstMs = 60000;

    // workFolder: the working folder the lock and the name belong to.
    explicit SingleInstance(const QString& workFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the one that holds it, waiting up to waitMs while it lives on this
    // computer. Nothing is written unless this is the first (the lock, and "User Data" when
    // missing).
    Start start(int waitMs = kWaitForFirstMs);

    // The window is up: requests answered while it was being made are shown now, later ones as
    // they come.
    void windowReady();

    // After First: the computer whose lock was found and taken over, empty when there was none.
    QString foreignLockHost() const;

    // The name the first listens under, from the folder's full path.
    static QString serverName(const QString& workFolder);
    // The lock's file in the folder.
    static QString lockPath(const QString& workFolder);

    // The warning for a first that does not answer.
    static QString notAnsweringTitle();
    static QString notAnsweringText();

    // Brings window forward for a player who started Tarnwick again: restored when minimised,
    // raised and activated; when a modal dialog or box is open, that one comes to the front, as
    // it is what blocks the window.
    static void bringForward(QWidget* window);

signals:
    // A later start in this folder asked the first to show itself.
    void showRequested();

private:
    enum class Lock
    {
        Taken,
        // Held by a process on this computer that still runs.
        Held,
        // The folder cannot hold a lock: read-only, or "User Data" is not a folder.
        Impossible,
    };
    enum class Answer
    {
        Shown,
        NotListening,
        NoAnswer,
    };

    Lock takeLock();
    bool holderRunsHere() const;
    Start startWithoutLock(const QDeadlineTimer& deadline);
    bool listen(bool takeOverName);
    void takeConnections();
    void answer(QLocalSocket* socket);
    Answer askToShow(const QDeadlineTimer& deadline, bool whileHolderRuns) const;

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
    QString foreignLockHost_;
    bool windowReady_ = false;
    bool showPending_ = false;
};
