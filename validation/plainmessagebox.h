#pragma once

#include <QMessageBox>
#include <QString>
#include <vector>

class QWidget;

// Runs a modal message box whose text is shown exactly as given: nicknames, file names and error
// texts from outside the program may hold '<' and must never be read as markup. Returns the
// button the user chose (Cancel when the box was closed without one).
QMessageBox::StandardButton
showPlainMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A button of a box with buttons of the program's own words.
struct PlainChoice
{
    QString text;
    QMessageBox::ButtonRole role;
};

// Runs a modal message box, its text shown as given, with the buttons of choices. Returns the
// index of the button the user chose; escapeChoice when the box was closed without one (Escape,
// the title bar). defaultChoice is the one Enter takes.
int askPlainChoice(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                   const QString& text, const std::vector<PlainChoice>& choices, int defaultChoice,
                   int escapeChoice);
