#include "gamefile/gamefilewatch.h"

#include "storage/pathtext.h"
#include "storage/safewrite.h"

#include <exception>
#include <system_error>

namespace fs = std::filesystem;

GameFileWatch::GameFileWatch(const fs::path& gameFile, QObject* parent)
    : QObject(parent), gameFile_(gameFile)
{
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(1000);
    connect(&settleTimer_, &QTimer::timeout, this, &GameFileWatch::settle);
    const auto restart = [this] {
        watch();
        settleTimer_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, restart);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, restart);
    lastRead_ = readNow();
    watch();
}

QStringList GameFileWatch::wanted() const
{
    const auto text = [](const fs::path& path) { return QString::fromStdString(pathToUtf8(path)); };
    // preferences.xml, WorldOfTanks, Wargaming.net, the folder of APPDATA.
    const fs::path top = gameFile_.parent_path().parent_path().parent_path();
    QStringList paths;
    std::error_code error;
    if (fs::is_regular_file(gameFile_, error))
        paths << text(gameFile_);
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
