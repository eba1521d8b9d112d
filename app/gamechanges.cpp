/*
 * Counts the game settings that differ from the record of the last seen ones, and keeps that
 * record. countGameChanges reads the game's file first and the record second, and rewrites the
 * record only when it is absent or unreadable. A found difference leaves the record alone, so the
 * same count comes back until rememberGameSettings is called. The note bar turns a count into
 * text, hides for zero and passes its buttons' clicks on as signals.
 */
#include "app/gamechanges.h"

#include "app/commandoutput.h"
#include "storage/configeditor.h"
#include "storage/gamepaths.h"
#include "storage/lastseensettings.h"
#include "storage/settingsdiff.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The game's known settings now; empty without a game file or with one that cannot be read.
std::optional<FilteredSettings> gameSettingsNow(const fs::path& gameFile)
{
    std::error_code error;
    // With an error_code a failed lookup gives false instead of an exception, so it ends as
    // nullopt just as a missing file does.
    if (!fs::is_regular_file(gameFile, error))
        return std::nullopt;
    try {
        return ConfigEditor().getFilteredSettings(gameFile);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

int countGameChanges(const CommandOutput& output)
{
    fs::path gameFile;
    try {
        gameFile = gamePreferencesPath();
    } catch (const std::exception&) {
        return 0;
    }
    const std::optional<FilteredSettings> game = gameSettingsNow(gameFile);
    // Checked before the record is touched: while the game's file is missing or unreadable, the
    // record stays as it was.
    if (!game)
        return 0;
    std::optional<FilteredSettings> lastSeen;
    try {
        lastSeen = readLastSeenSettings();
    } catch (const std::exception& error) {
        qWarning("countGameChanges: %s", error.what());
        try {
            // The unreadable record is put aside before a new one is written; if that fails, the
            // failure is logged and the new record is still attempted.
            putLastSeenSettingsAside();
        } catch (const std::exception& failure) {
            qWarning("countGameChanges: %s", failure.what());
        }
        rememberGameSettings();
        output.log(
            QStringLiteral("Попередній стан налаштувань гри не прочитано; збережено поточний."));
        return 0;
    }
    // With no record yet, the current settings become the baseline and the count is 0; later
    // changes are counted from here.
    if (!lastSeen) {
        rememberGameSettings();
        return 0;
    }
    return countSettingDifferences(*lastSeen, *game);
}

// Standard exceptions end here as a warning, so countGameChanges can call this even from its own
// catch block.
void rememberGameSettings()
{
    try {
        const fs::path gameFile = gamePreferencesPath();
        std::error_code error;
        // Without a game file nothing is written and the earlier record stays.
        if (fs::is_regular_file(gameFile, error))
            writeLastSeenSettings(gameFile);
    } catch (const std::exception& error) {
        // Only the note of what the game changed depends on it; the next write tries again.
        qWarning("rememberGameSettings: %s", error.what());
    }
}

GameChangesNote::GameChangesNote(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("gameChangesNote"));
    setFrameShape(QFrame::StyledPanel);
    // The palette's own colours for a hint, so the bar reads as a note in light and dark themes.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);

    textLabel_ = new QLabel(this);
    textLabel_->setObjectName(QStringLiteral("gameChangesLabel"));
    textLabel_->setWordWrap(true);
    textLabel_->setTextFormat(Qt::PlainText);
    reviewGameChangesButton = new QPushButton(QStringLiteral("Переглянути зміни"), this);
    reviewGameChangesButton->setObjectName(QStringLiteral("reviewGameChangesButton"));
    dismissGameChangesButton = new QPushButton(QStringLiteral("Зрозуміло"), this);
    dismissGameChangesButton->setObjectName(QStringLiteral("dismissGameChangesButton"));
    connect(reviewGameChangesButton, &QPushButton::clicked, this,
            &GameChangesNote::reviewRequested);
    connect(dismissGameChangesButton, &QPushButton::clicked, this, &GameChangesNote::dismissed);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(reviewGameChangesButton);
    buttons->addWidget(dismissGameChangesButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textLabel_);
    layout->addLayout(buttons);
    hide();
}

QString GameChangesNote::text(int count)
{
    return QStringLiteral("Після попереднього запуску Tarnwick у грі змінилося налаштувань: %1.")
        .arg(count);
}

void GameChangesNote::showCount(int count)
{
    // A count of 3 is shown as text, while 0 or less hides the bar and leaves the old label text
    // behind it.
    if (count <= 0) {
        hide();
        return;
    }
    textLabel_->setText(text(count));
    show();
}
