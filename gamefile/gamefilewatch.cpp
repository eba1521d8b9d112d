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

namespace {

gamefilewatch_testing::NextChange nextChangeStandIn;

} // namespace

GameFileWatch::GameFileWatch(const fs::path& gameFile, std::vector<fs::path> companions,
                             QObject* parent)
    : QObject(parent), gameFile_(gameFile), companions_(std::move(companions))
{
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(1000);
    connect(&settleTimer_, &QTimer::timeout, this, &GameFileWatch::settle);
    lastRead_ = readNow();
    lastPresence_ = presenceNow();
    const auto restart = [this] {
        watch();
        settleTimer_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this,
            [this, restart](const QString& path) {
                if (path == QString::fromStdString(pathToUtf8(gameFile_)))
                    restart();
                else
                    watch();
                reportPresence();
            });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this, restart] {
        restart();
        reportPresence();
    });
#ifdef Q_OS_WIN
    lastLook_ = lookNow();
#endif
    watch();
}

GameFileWatch::~GameFileWatch()
{
#ifdef Q_OS_WIN
    closeNotification(appData_);
    closeNotification(gameFolder_);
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

bool GameFileWatch::openNotification(Notification& notification, const fs::path& folder,
                                     bool subtree, unsigned long filter,
                                     void (GameFileWatch::*onChange)())
{
    if (notification.handle)
        return true;
    const HANDLE handle = FindFirstChangeNotificationW(folder.c_str(), subtree, filter);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    notification.handle = handle;
    notification.notifier = new QWinEventNotifier(handle, this);
    connect(notification.notifier, &QWinEventNotifier::activated, this,
            [this, &notification, onChange] {
                const bool waitsAgain = nextChangeStandIn
                                            ? nextChangeStandIn(notification.handle)
                                            : FindNextChangeNotification(notification.handle);
                // One that cannot wait for the next change (its folder was on a share that went
                // away) stays signalled and would wake this at once, again and again: it is
                // closed, and the watch below opens what can be opened anew.
                if (!waitsAgain) {
                    qWarning("GameFileWatch: a change notification failed (%lu); watching anew",
                             GetLastError());
                    closeNotification(notification);
                }
                (this->*onChange)();
            });
    return true;
}

void GameFileWatch::closeNotification(Notification& notification)
{
    if (notification.notifier) {
        // The notifier stops waiting before the handle it waits on is closed.
        notification.notifier->setEnabled(false);
        notification.notifier->deleteLater();
    }
    if (notification.handle)
        FindCloseChangeNotification(notification.handle);
    notification = Notification{};
}

void GameFileWatch::watchBelowAppData()
{
    // preferences.xml, WorldOfTanks, Wargaming.net, the folder of APPDATA.
    const fs::path top = gameFile_.parent_path().parent_path().parent_path();
    if (!openNotification(appData_, top, true,
                          FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                              FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE,
                          &GameFileWatch::onAppDataChange))
        qWarning("GameFileWatch: no change notification for the folder of APPDATA (%lu)",
                 GetLastError());
}

void GameFileWatch::onAppDataChange()
{
    watch();
    reportPresence();
    // Other programs keep writing below APPDATA; only the game's file wakes the timer, and while
    // it is missing any change does: Wine starts watching a new folder only after it was made, so
    // the file made in it right after may go unreported and is looked for then.
    const Look look = lookNow();
    if (look != lastLook_ || !look.exists) {
        lastLook_ = look;
        settleTimer_.start();
    }
}

void GameFileWatch::watchGameFolder(bool wanted)
{
    if (!wanted) {
        closeNotification(gameFolder_);
        return;
    }
    openNotification(gameFolder_, gameFile_.parent_path(), false, FILE_NOTIFY_CHANGE_FILE_NAME,
                     &GameFileWatch::onGameFolderChange);
}

void GameFileWatch::onGameFolderChange()
{
    watch();
    reportPresence();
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
    // Opened anew after a notification that failed.
    watchBelowAppData();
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
    // A client's file that came unreported with its new folder (see onAppDataChange).
    reportPresence();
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

std::vector<bool> GameFileWatch::presenceNow() const
{
    std::error_code error;
    std::vector<bool> presence{fs::is_directory(gameFile_.parent_path(), error),
                               fs::is_regular_file(gameFile_, error)};
    for (const fs::path& companion : companions_)
        presence.push_back(fs::is_regular_file(companion, error));
    return presence;
}

void GameFileWatch::reportPresence()
{
    std::vector<bool> now = presenceNow();
    if (now == lastPresence_)
        return;
    lastPresence_ = std::move(now);
    emit folderChanged();
}

void gamefilewatch_testing::replaceNextChange(NextChange nextChange)
{
    nextChangeStandIn = std::move(nextChange);
}
