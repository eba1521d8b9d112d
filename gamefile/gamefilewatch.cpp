#include "gamefile/gamefilewatch.h"

#include "storage/pathtext.h"
#include "storage/safewrite.h"

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#include <windows.h>
#endif

#include <exception>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

GameFileWatch::GameFileWatch(const fs::path& gameFile, std::vector<fs::path> companions,
                             QObject* parent)
    : QObject(parent), gameFile_(gameFile), companions_(std::move(companions))
{
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(1000);
    connect(&settleTimer_, &QTimer::timeout, this, &GameFileWatch::settle);
    lastRead_ = readNow();
    const auto restart = [this] {
        watch();
        settleTimer_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this,
            [this, restart](const QString& path) {
                if (path == QString::fromStdString(pathToUtf8(gameFile_))) {
                    restart();
                    return;
                }
                watch();
                emit folderChanged();
            });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this, restart] {
        restart();
        emit folderChanged();
    });
#ifdef Q_OS_WIN
    watchBelowAppData();
#endif
    watch();
}

GameFileWatch::~GameFileWatch()
{
#ifdef Q_OS_WIN
    if (changes_)
        FindCloseChangeNotification(changes_);
    watchGameFolder(false);
#endif
}

#ifdef Q_OS_WIN
GameFileWatch::Look GameFileWatch::lookNow() const
{
    Look look;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(gameFile_.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return look;
    const auto joined = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    look.exists = true;
    look.size = joined(data.nFileSizeHigh, data.nFileSizeLow);
    look.written = joined(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    return look;
}

void GameFileWatch::watchBelowAppData()
{
    // preferences.xml, WorldOfTanks, Wargaming.net, the folder of APPDATA.
    const fs::path top = gameFile_.parent_path().parent_path().parent_path();
    const HANDLE handle =
        FindFirstChangeNotificationW(top.c_str(), TRUE,
                                     FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                         FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (handle == INVALID_HANDLE_VALUE) {
        qWarning("GameFileWatch: no change notification for the folder of APPDATA (%lu)",
                 GetLastError());
        return;
    }
    changes_ = handle;
    lastLook_ = lookNow();
    auto* notifier = new QWinEventNotifier(handle, this);
    connect(notifier, &QWinEventNotifier::activated, this, [this] {
        FindNextChangeNotification(changes_);
        watch();
        emit folderChanged();
        // Other programs keep writing below APPDATA; only the game's file wakes the timer, and
        // while it is missing any change does: Wine starts watching a new folder only after it
        // was made, so the file made in it right after may go unreported and is looked for then.
        const Look look = lookNow();
        if (look != lastLook_ || !look.exists) {
            lastLook_ = look;
            settleTimer_.start();
        }
    });
}

void GameFileWatch::watchGameFolder(bool wanted)
{
    if (!wanted) {
        // Also from within its own signal.
        if (folderNotifier_) {
            folderNotifier_->setEnabled(false);
            folderNotifier_->deleteLater();
        }
        folderNotifier_ = nullptr;
        if (folderChanges_)
            FindCloseChangeNotification(folderChanges_);
        folderChanges_ = nullptr;
        return;
    }
    if (folderChanges_)
        return;
    const HANDLE handle = FindFirstChangeNotificationW(gameFile_.parent_path().c_str(), FALSE,
                                                       FILE_NOTIFY_CHANGE_FILE_NAME);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    folderChanges_ = handle;
    folderNotifier_ = new QWinEventNotifier(handle, this);
    connect(folderNotifier_, &QWinEventNotifier::activated, this, [this] {
        FindNextChangeNotification(folderChanges_);
        watch();
        emit folderChanged();
    });
}
#endif

QStringList GameFileWatch::wanted() const
{
    const auto text = [](const fs::path& path) { return QString::fromStdString(pathToUtf8(path)); };
    // preferences.xml, WorldOfTanks, Wargaming.net, the folder of APPDATA.
    const fs::path top = gameFile_.parent_path().parent_path().parent_path();
    QStringList paths;
    std::error_code error;
    if (fs::is_regular_file(gameFile_, error))
        paths << text(gameFile_);
    for (const fs::path& companion : companions_)
        if (fs::is_regular_file(companion, error))
            paths << text(companion);
#ifdef Q_OS_WIN
    // The folders are seen from the folder of APPDATA (see watchBelowAppData); a watched file
    // holds no folder once it is gone.
    return paths;
#endif
    for (fs::path folder = gameFile_.parent_path();; folder = folder.parent_path()) {
        if (fs::is_directory(folder, error)) {
            paths << text(folder);
            if (folder != top)
                paths << text(folder.parent_path());
            break;
        }
        if (folder == top || !folder.has_relative_path())
            break;
    }
    return paths;
}

void GameFileWatch::watch()
{
    const QStringList paths = wanted();
    // A replaced or deleted file, or a deleted folder, drops out of the watch by itself.
    const QStringList watched = watcher_.files() + watcher_.directories();
    for (const QString& path : watched)
        if (!paths.contains(path))
            watcher_.removePath(path);
    for (const QString& path : paths)
        if (!watched.contains(path))
            watcher_.addPath(path);
#ifdef Q_OS_WIN
    // A client's file made or deleted beside the others: the watch of APPDATA's subtree may miss
    // it (Wine reports nothing there for a folder that was there before it began). The game's
    // folder is watched by itself only while a client's file is in it, as Qt's watch of that file
    // does already, and let go once none is, so that the player can delete the folder.
    watchGameFolder(!paths.isEmpty());
#endif
}

void GameFileWatch::settle()
{
    watch();
    std::optional<std::string> now = readNow();
    if (now == lastRead_)
        return;
    lastRead_ = std::move(now);
    emit changed();
}

std::optional<std::string> GameFileWatch::readNow() const
{
    try {
        return readFileBytes(gameFile_);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
