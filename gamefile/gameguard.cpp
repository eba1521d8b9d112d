#include "gamefile/gameguard.h"

#include "gamefile/commandoutput.h"
#include "storage/gameprocesses.h"
#include "validation/plainmessagebox.h"

#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <optional>
#include <string>

namespace {

int pollInterval = 1000;

// Whether the game runs; none when the system will not say (why is in reason).
std::optional<bool> gameRunning(std::string& reason)
{
    try {
        return !runningGameProcesses().empty();
    } catch (const std::exception& error) {
        reason = error.what();
        return std::nullopt;
    }
}

// True when the player goes on although Tarnwick cannot tell whether the game runs.
bool playerGoesOnUnchecked(QWidget* parent, const std::string& reason)
{
    const int goOn = 0;
    const int cancel = 1;
    const int chosen = askPlainChoice(
        parent, QMessageBox::Warning, QStringLiteral("Гра запущена?"),
        QStringLiteral("Не вдалося перевірити, чи запущено World of Tanks: %1. Якщо гра запущена, "
                       "закрийте її: під час виходу вона перезапише зміни.")
            .arg(QString::fromStdString(reason)),
        {{QStringLiteral("Продовжити"), QMessageBox::AcceptRole},
         {QStringLiteral("Скасувати"), QMessageBox::RejectRole}},
        cancel, cancel);
    return chosen == goOn;
}

// True when the player chooses to wait for the game to close.
bool playerWaitsForTheGame(QWidget* parent)
{
    const int wait = 0;
    const int cancel = 1;
    const int chosen = askPlainChoice(
        parent, QMessageBox::Warning, QStringLiteral("Гра запущена"),
        QStringLiteral("World of Tanks зараз запущено. Під час виходу гра записує свої "
                       "налаштування у файл і перезапише зміни, внесені зараз. "
                       "Закрийте гру, і Tarnwick продовжить."),
        {{QStringLiteral("Продовжити після виходу з гри"), QMessageBox::AcceptRole},
         {QStringLiteral("Скасувати"), QMessageBox::RejectRole}},
        cancel, cancel);
    return chosen == wait;
}

// Waits, checking once a second, until no game process is left; false when the player cancels.
bool waitForTheGameToClose(QWidget* parent)
{
    QProgressDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("gameWaitDialog"));
    dialog.setWindowTitle(QStringLiteral("Очікування виходу з гри"));
    dialog.setLabelText(
        QStringLiteral("Закрийте World of Tanks. Tarnwick продовжить, щойно гра закриється."));
    dialog.setCancelButtonText(QStringLiteral("Скасувати"));
    dialog.setRange(0, 0);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);

    bool closed = false;
    QTimer check;
    check.setInterval(pollInterval);
    QObject::connect(&check, &QTimer::timeout, &dialog, [&] {
        // A listing that fails for a moment says nothing: the next look decides.
        std::string ignored;
        if (gameRunning(ignored).value_or(true))
            return;
        closed = true;
        dialog.accept();
    });
    check.start();
    dialog.exec();
    return closed;
}

} // namespace

bool gameClosedBeforeChange(const CommandOutput& output, const std::string& operation)
{
    std::string reason;
    const std::optional<bool> running = gameRunning(reason);
    if (!running) {
        if (playerGoesOnUnchecked(output.boxParent(), reason))
            return true;
    } else if (!*running) {
        return true;
    } else if (playerWaitsForTheGame(output.boxParent())) {
        output.log(QStringLiteral("Очікування виходу з гри..."));
        if (waitForTheGameToClose(output.boxParent())) {
            output.log(QStringLiteral("Гру закрито."));
            return true;
        }
    }
    output.log(QStringLiteral("Файл налаштувань гри не змінено: гра запущена."));
    output.record(operation, false, "Cancelled: the game is running");
    return false;
}

void gameguard_testing::setPollInterval(int milliseconds)
{
    pollInterval = milliseconds;
}
