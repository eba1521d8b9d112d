#include "app/gameguard.h"

#include "app/commandoutput.h"
#include "storage/gameprocesses.h"
#include "validation/plainmessagebox.h"

#include <QProgressDialog>
#include <QTimer>
#include <exception>

namespace {

bool gameRunning()
{
    try {
        return !runningGameProcesses().empty();
    } catch (const std::exception& error) {
        // A system that will not list its processes cannot say the game runs; the command goes
        // on as it did before the check existed.
        qWarning("gameRunning: %s", error.what());
        return false;
    }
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
    check.setInterval(1000);
    QObject::connect(&check, &QTimer::timeout, &dialog, [&] {
        if (gameRunning())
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
    if (!gameRunning())
        return true;
    if (playerWaitsForTheGame(output.boxParent())) {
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
