#include "app/gameguard.h"

#include "app/commandoutput.h"
#include "storage/gameprocesses.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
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

enum class Answer
{
    Wait,
    Cancel,
};

Answer askToCloseTheGame(QWidget* parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Гра запущена"),
                    QStringLiteral("World of Tanks зараз запущено. Під час виходу гра записує свої "
                                   "налаштування у файл і перезапише зміни, внесені зараз. "
                                   "Закрийте гру, і Tarnwick продовжить."),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    QPushButton* wait =
        box.addButton(QStringLiteral("Продовжити після виходу з гри"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Скасувати"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == wait ? Answer::Wait : Answer::Cancel;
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
    if (askToCloseTheGame(output.boxParent()) == Answer::Wait) {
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
