#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "modalresponder.h"
#include "operationlog.h"

class QWidget;

// What a command run from the main window left behind, for the command tests.

// Presses the main window's button of that object name.
void click(QWidget& window, const char* button);
// The lines the commands added to the log area after the five of start-up, without their time
// stamps; a line without a stamp comes back as the only entry, marked "unstamped line: ".
QStringList commandLogLines(const QWidget& window);
// The operation-log records after the two that start-up writes.
QList<OperationRecord> commandRecords();
// Each box the responder saw, as "kind|title".
QStringList boxesSeen(const ModalResponder& responder);
