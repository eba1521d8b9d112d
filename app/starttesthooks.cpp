/*
 * Turns the environment into a struct of plain values once, so that the start code asks only that
 * struct and an unset hook leaves the normal course alone.
 */
#include "app/starttesthooks.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

// Text that is no number, or a negative one, counts as unset: "abc" and "-5" give unset, while "0"
// stays 0, which lets an answer wait of zero differ from -1.
int millisecondsFrom(const char* name, int unset)
{
    bool number = false;
    const int value = qEnvironmentVariableIntValue(name, &number);
    return number && value >= 0 ? value : unset;
}

} // namespace

StartTestHooks StartTestHooks::fromEnvironment()
{
    StartTestHooks hooks;
    hooks.startDelayMs = millisecondsFrom("TARNWICK_TEST_START_DELAY_MS", 0);
    hooks.answerWaitMs = millisecondsFrom("TARNWICK_TEST_ANSWER_WAIT_MS", -1);
    hooks.closeWarning = !qEnvironmentVariableIsEmpty("TARNWICK_TEST_CLOSE_WARNING");
    return hooks;
}

int StartTestHooks::answerWait(int normalMs) const
{
    return answerWaitMs >= 0 ? answerWaitMs : normalMs;
}

void StartTestHooks::delayStart() const
{
    if (startDelayMs > 0)
        QThread::msleep(static_cast<unsigned long>(startDelayMs));
}

void StartTestHooks::closeWarningWhenShown() const
{
    if (!closeWarning)
        return;
    // Polling works because a modal box runs an event loop of its own, in which this timer still
    // fires.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
            poll->deleteLater();
        }
    });
    poll->start(50);
}
