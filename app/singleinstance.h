#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

// One Tarnwick per working folder: the first start holds a lock in "User Data" and listens for
// later starts under a name made from the folder's full path, so that copies of Tarnwick in two
// folders are two installs and run side by side. A later start asks the first to show itself and
// ends; when the first does not answer, the player is told to close it.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start
    {
        // This is the first: it holds the lock and listens.
        First,
        // Another one in this folder answered and shows itself: this one ends.
        AnotherShown,
        // Another one holds the lock but did not answer in time: this one ends.
        AnotherNotAnswering,
    };

    // workFolder: the working folder the lock and the name belong to.
    explicit SingleInstance(const QString& workFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks the one that holds it. A lock whose holder is gone (a crash) is
    // taken over. Nothing is written unless this is the first (the lock, and "User Data" when
    // missing).
    Start start(int answerTimeoutMs = 2000);

    // The name the first listens under, from the folder's full path.
    static QString serverName(const QString& workFolder);
    // The lock's file in the folder.
    static QString lockPath(const QString& workFolder);

    // The warning for a first that does not answer.
    static QString notAnsweringTitle();
    static QString notAnsweringText();

signals:
    // A later start in this folder asked the first to show itself.
    void showRequested();

private:
    bool listen();
    bool askToShow(int timeoutMs) const;

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
