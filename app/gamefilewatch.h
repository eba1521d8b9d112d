#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>

// Watches the game's preferences.xml while the program runs. The game may replace the file rather
// than rewrite it, and the player may delete it and the game make it anew, so both the file and its
// folder are watched and the watch is set again after every signal. Changes settle for a second
// before the file is read; changed() comes only when its bytes differ from the last ones read.
// Nothing runs while nothing changes.
class GameFileWatch : public QObject
{
    Q_OBJECT

public:
    explicit GameFileWatch(const std::filesystem::path& gameFile, QObject* parent = nullptr);

signals:
    void changed();

private:
    void watch();
    void settle();
    // The file's bytes, empty when it cannot be read (also when it is missing).
    std::optional<std::string> readNow() const;

    std::filesystem::path gameFile_;
    QFileSystemWatcher watcher_;
    QTimer settleTimer_;
    std::optional<std::string> lastRead_;
};
