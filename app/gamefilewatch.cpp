/*
 * Turns bursts of file system signals into one changed() for each real difference in the file's
 * bytes. Every signal renews the watched paths and restarts the timer; when it runs out, settle
 * compares a fresh read with lastRead_.
 */
#include "app/gamefilewatch.h"

#include "storage/pathtext.h"
#include "storage/safewrite.h"

#include <exception>

namespace fs = std::filesystem;

GameFileWatch::GameFileWatch(const fs::path& gameFile, QObject* parent)
    : QObject(parent), gameFile_(gameFile)
{
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(1000);
    connect(&settleTimer_, &QTimer::timeout, this, &GameFileWatch::settle);
    const auto restart = [this] {
        watch();
        // Starting a running timer begins the second anew: signals at 0, 400 and 900 ms lead to
        // one read at about 1900 ms.
        settleTimer_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, restart);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, restart);
    lastRead_ = readNow();
    watch();
}

void GameFileWatch::watch()
{
    const QString file = QString::fromStdString(pathToUtf8(gameFile_));
    const QString folder = QString::fromStdString(pathToUtf8(gameFile_.parent_path()));
    // A replaced or deleted file drops out of the watch; a file that appears is watched anew.
    if (!watcher_.files().contains(file) && fs::exists(gameFile_))
        watcher_.addPath(file);
    if (!watcher_.directories().contains(folder) && fs::is_directory(gameFile_.parent_path()))
        watcher_.addPath(folder);
}

void GameFileWatch::settle()
{
    watch();
    std::optional<std::string> now = readNow();
    // A missing file is nullopt and an empty one is an empty string, so deletion counts as a
    // change once and staying absent does not.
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
