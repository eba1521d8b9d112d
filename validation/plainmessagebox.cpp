/*
 * Shows modal boxes with literal text and translates the clicked button into a value for the
 * caller. Both functions build the box on the stack, finish setting it up before exec(), which
 * blocks until the box closes, and read the click while the box still exists.
 */
#include "validation/plainmessagebox.h"

#include <QPushButton>

QMessageBox::StandardButton showPlainMessage(QWidget* parent, QMessageBox::Icon icon,
                                             const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // A path or a reason can be copied from the box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // Cancel can come back even when it was not among the buttons, so callers should test for the
    // answer they need.
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

int askPlainChoice(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                   const QString& text, const std::vector<PlainChoice>& choices, int defaultChoice,
                   int escapeChoice)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> buttons;
    for (const PlainChoice& choice : choices)
        buttons.push_back(box.addButton(choice.text, choice.role));
    // at() throws for an index outside choices, before the box is shown.
    box.setDefaultButton(buttons.at(static_cast<std::size_t>(defaultChoice)));
    box.setEscapeButton(buttons.at(static_cast<std::size_t>(escapeChoice)));
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return escapeChoice;
}
