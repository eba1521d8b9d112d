#pragma once

#include "storage/gamepaths.h"

#include <QObject>

class CommandOutput;
class GameChangesNote;
class GameFileWatch;

// What the watch of the game's file, the note of the game's changes and the choice of a client do
// together while the program runs: the note counts what changed since the settings were last
// seen, the watch calls for that count again whenever the chosen client's file changes, and
// choosing another client moves both to its file.
class GameFileMonitor : public QObject
{
    Q_OBJECT

public:
    GameFileMonitor(const CommandOutput& output, GameChangesNote* note, QObject* parent = nullptr);

    // Counts the chosen client's changes and shows the note when there are some; the first call
    // starts watching the file.
    void checkGameChanges();
    // Makes client the chosen one: kept for the next start, logged and recorded; the watch, the
    // note and the record of the last settings follow it.
    void chooseClient(GameClient client);
    // The watch of the chosen client's file; null until checkGameChanges() first runs.
    GameFileWatch* watch() const { return watch_; }

signals:
    // Another client became the chosen one.
    void clientChosen(GameClient client);
    // A client's file may have come or gone.
    void clientsMayHaveChanged();

private:
    void startWatching();
    void onGameFileChanged();
    void onReviewRequested();
    void onDismissed();

    const CommandOutput& output_;
    GameChangesNote* note_;
    GameFileWatch* watch_ = nullptr;
    // Set while checkGameChanges() runs for a change the watch saw.
    bool changedOutside_ = false;
};
