#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Watches one client's settings file (the game's preferences.xml, ...) while the program runs. The
// game may replace the file rather than rewrite it, the player may delete it (or the game's whole
// folder) and the game make it anew, and a fresh install has no folder yet: so the file is watched
// when it exists, together with the nearest folder on the way to it that exists, down from the
// folder of APPDATA, and that folder's parent; the watch steps down as folders appear and back up
// as they go, after every signal. Changes settle for a second before the file is read; changed()
// comes only when its bytes differ from the last ones read (a file that appears or goes is such a
// change). Nothing runs while nothing changes. Windows keeps a watched folder from being deleted,
// and the player must be able to delete the game's: there only the file itself is watched, which
// holds no folder once it is gone, and the folder of APPDATA with everything below it, where a
// change counts only when the game's file looks other than at the last look.
class GameFileWatch : public QObject
{
    Q_OBJECT

public:
    // companions: the other clients' files beside gameFile; while one exists it is watched too,
    // and its coming and going is sent as folderChanged() (on Windows the folder watch alone may
    // not see it).
    explicit GameFileWatch(const std::filesystem::path& gameFile,
                           std::vector<std::filesystem::path> companions = {},
                           QObject* parent = nullptr);
    ~GameFileWatch() override;

signals:
    void changed();
    // Something in the game's folder or on the way to it may have changed (a client's file came
    // or went): sent at once for every notification, without settling, also when the file itself
    // stayed as it was.
    void folderChanged();

private:
    void watch();
    // What is to be watched now: the file and the companions that exist, the nearest existing
    // folder on the way to the file and that folder's parent (neither above the folder of
    // APPDATA).
    QStringList wanted() const;
    void settle();
    // The file's bytes, empty when it cannot be read (also when it is missing).
    std::optional<std::string> readNow() const;

    std::filesystem::path gameFile_;
    std::vector<std::filesystem::path> companions_;
    QFileSystemWatcher watcher_;
    QTimer settleTimer_;
    std::optional<std::string> lastRead_;
#ifdef Q_OS_WIN
    // Whether the file is there, its size and its time of last writing (to the system's 100 ns),
    // as a cheap first look.
    struct Look
    {
        bool exists = false;
        std::uint64_t size = 0;
        std::uint64_t written = 0;
        bool operator!=(const Look& other) const
        {
            return exists != other.exists || size != other.size || written != other.written;
        }
    };
    Look lookNow() const;
    void watchBelowAppData();
    // Watches the game's folder itself for files made or deleted, or lets it go.
    void watchGameFolder(bool wanted);
    void* changes_ = nullptr; // the change notification's handle
    void* folderChanges_ = nullptr;
    class QWinEventNotifier* folderNotifier_ = nullptr;
    Look lastLook_;
#endif
};
