#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Runs a modal message box whose text is shown exactly as given: nicknames, file names and error
// texts from outside the program may hold '<' and must never be read as markup. Returns the
// button the user chose (Cancel when the box was closed without one).
QMessageBox::StandardButton
showPlainMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
