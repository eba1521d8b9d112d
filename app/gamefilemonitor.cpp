/*
 * Ties the watch of the game's file to the note and to the choice of client. Each check runs
 * through checkGameChanges, which creates the watch if there is none, counts the changes, logs a
 * positive count and updates the note. A change seen by the watch takes the same path with
 * changedOutside_ set, which picks the other wording. Review and dismissal come back from the note
 * as signals.
 */
#include "app/gamefilemonitor.h"

#include "app/comparecommand.h"
#include "app/gamechangesnote.h"
#include "gamefile/commandoutput.h"
#include "gamefile/gamechanges.h"
#include "gamefile/gameclientchoice.h"
#include "gamefile/gamefilewatch.h"

#include <exception>
#include <vector>

GameFileMonitor::GameFileMonitor(const CommandOutput& output, GameChangesNote* note,
                                 QObject* parent)
    : QObject(parent), output_(output), note_(note)
{
    connect(note_, &GameChangesNote::reviewRequested, this, &GameFileMonitor::onReviewRequested);
    connect(note_, &GameChangesNote::dismissed, this, &GameFileMonitor::onDismissed);
}

void GameFileMonitor::startWatching()
{
    try {
        std::vector<std::filesystem::path> companions;
        for (const GameClientInfo& info : gameClients())
            if (info.client != chosenGameClient())
                companions.push_back(gamePreferencesPath(info.client));
        // If a path cannot be had, the exception comes before the assignment: watch_ stays null
        // and the next checkGameChanges tries again.
        watch_ = new GameFileWatch(gamePreferencesPath(), companions, this);
        connect(watch_, &GameFileWatch::changed, this, &GameFileMonitor::onGameFileChanged);
        connect(watch_, &GameFileWatch::folderChanged, this,
                &GameFileMonitor::clientsMayHaveChanged);
    } catch (const std::exception& error) {
        // Without APPDATA there is nothing to watch.
        qWarning("GameFileMonitor: %s", error.what());
    }
}

void GameFileMonitor::checkGameChanges()
{
    if (!watch_)
        startWatching();
    const int count = countGameChanges(output_);
    const auto when =
        changedOutside_ ? GameChangesNote::WhileRunning : GameChangesNote::SinceLastRun;
    if (count > 0) {
        if (changedOutside_)
            output_.log(QStringLiteral("Файл налаштувань гри змінено поза Tarnwick."));
        output_.log(GameChangesNote::text(count, when));
    }
    note_->showCount(count, when);
}

void GameFileMonitor::chooseClient(GameClient client)
{
    if (client == chosenGameClient())
        return;
    // The choice comes first, because the later calls that name no client work on the chosen one.
    chooseGameClient(client);
    gameclientchoice::keep(client);
    output_.log(QStringLiteral("Обрано клієнт гри: %1 (%2).")
                    .arg(gameClientName(client), gameClientFileName(client)));
    output_.record("MainWindow::ChooseClient", true, gameClientInfo(client).fileName);
    emit clientChosen(client);
    // A null watch_ makes checkGameChanges build a new watch for the new client's file. If nothing
    // was watched yet, the count is left to the first outside call.
    const bool watching = watch_ != nullptr;
    delete watch_;
    watch_ = nullptr;
    if (watching)
        checkGameChanges();
}

void GameFileMonitor::onGameFileChanged()
{
    // The flag covers just this synchronous call, so a check made from elsewhere is worded as a
    // change since the last run.
    changedOutside_ = true;
    checkGameChanges();
    changedOutside_ = false;
}

void GameFileMonitor::onReviewRequested()
{
    reviewGameChanges(output_);
    // Taken settings rewrote the record of the last ones; a closed comparison leaves the note.
    note_->showCount(countGameChanges(output_), note_->when());
}

void GameFileMonitor::onDismissed()
{
    // The current settings become the record before the note hides; otherwise the next check would
    // count the dismissed changes again.
    rememberGameSettings();
    note_->showCount(0);
}
