#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// What a test saw of one modal box or dialog.
struct SeenBox
{
    QString kind;  // "critical", "warning", "information", "question", "message" (no icon),
                   // "file", "input", or the dialog's class name
    QString title;
    QString text;  // message box text, input dialog label, file dialog folder
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;          // standard buttons by name: "Ok", "Yes", "No", ...
    QString defaultButton;        // the default button's name, empty when none
    QString inputText;            // an input dialog's text when it appeared
    QStringList filters;          // a file dialog's name filters
    Qt::TextFormat textFormat = Qt::AutoText; // how a message box reads its text
};

// Watches for modal boxes and dialogs, records each one and answers it by script, in order.
// A box that arrives when the script is used up is recorded in unexpected() and closed, so a
// test never hangs on it.
class ModalResponder : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalResponder(QObject* parent = nullptr);

    // Script steps, each used for the next box that appears.
    ModalResponder& press(QMessageBox::StandardButton button);
    ModalResponder& pressKey(int key);  // e.g. Qt::Key_Return: the box's default answers
    ModalResponder& chooseFile(const QString& absolutePath);
    ModalResponder& enterText(const QString& text);  // input dialog: type, then OK
    ModalResponder& reject();                        // Escape / Cancel / close
    ModalResponder& act(const Action& action);       // anything else

    const QList<SeenBox>& seen() const { return seen_; }
    const QList<SeenBox>& unexpected() const { return unexpected_; }
    int pendingSteps() const { return script_.size(); }

    // Runs the event loop until n boxes have been seen (or the timeout passes).
    bool waitForBoxes(int count, int timeoutMs = 5000);

    static QString buttonName(QMessageBox::StandardButton button);

private:
    void poll();
    SeenBox describe(QWidget* widget) const;

    QTimer timer_;
    QQueue<Action> script_;
    QPointer<QWidget> handling_;
    // Each widget answered so far, with the event loop level it was first seen at.
    QList<QPair<QPointer<QWidget>, int>> answered_;
    QList<SeenBox> seen_;
    QList<SeenBox> unexpected_;
};
