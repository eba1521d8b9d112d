#include "modalresponder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QTest>
#include <QThread>

ModalResponder::ModalResponder(QObject* parent) : QObject(parent)
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalResponder::poll);
    timer_.start();
}

ModalResponder& ModalResponder::press(QMessageBox::StandardButton button)
{
    return act([button](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || box->button(button) == nullptr) {
            qWarning("ModalResponder: no %s button on %s", qPrintable(buttonName(button)),
                     widget->metaObject()->className());
            widget->close();
            return;
        }
        box->button(button)->click();
    });
}

ModalResponder& ModalResponder::pressKey(int key)
{
    return act([key](QWidget* widget) {
        QTest::keyClick(widget, static_cast<Qt::Key>(key));
    });
}

ModalResponder& ModalResponder::chooseFile(const QString& absolutePath)
{
    return act([absolutePath](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        auto* edit = widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (dialog == nullptr || edit == nullptr) {
            qWarning("ModalResponder: expected a file dialog, got %s",
                     widget->metaObject()->className());
            widget->close();
            return;
        }
        edit->setText(absolutePath);
        static_cast<QDialog*>(dialog)->accept();
    });
}

ModalResponder& ModalResponder::enterText(const QString& text)
{
    return act([text](QWidget* widget) {
        auto* dialog = qobject_cast<QInputDialog*>(widget);
        if (dialog == nullptr) {
            qWarning("ModalResponder: expected an input dialog, got %s",
                     widget->metaObject()->className());
            widget->close();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

ModalResponder& ModalResponder::reject()
{
    return act([](QWidget* widget) {
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    });
}

ModalResponder& ModalResponder::act(const Action& action)
{
    script_.enqueue(action);
    return *this;
}

bool ModalResponder::waitForBoxes(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return seen_.size() + unexpected_.size() >= count; }, timeoutMs);
}

QString ModalResponder::buttonName(QMessageBox::StandardButton button)
{
    const QMetaEnum meta = QMetaEnum::fromType<QMessageBox::StandardButtons>();
    return QString::fromLatin1(meta.valueToKey(static_cast<int>(button)));
}

void ModalResponder::poll()
{
    if (handling_ && !handling_->isVisible())
        handling_ = nullptr;

    QWidget* widget = QApplication::activeModalWidget();
    if (widget == nullptr || widget == handling_ || !widget->isVisible())
        return;
    // A dialog under a box that was just answered is the active one for a moment while the box's
    // own event loop ends, before the code that opened the box goes on (maybe to the next box).
    // It is active again only once its own loop runs again.
    const int level = QThread::currentThread()->loopLevel();
    bool known = false;
    for (const auto& [answered, firstLevel] : answered_) {
        if (answered == widget) {
            known = true;
            if (level > firstLevel)
                return;
        }
    }
    if (!known)
        answered_.append({QPointer<QWidget>(widget), level});
    handling_ = widget;

    const SeenBox box = describe(widget);
    Action action;
    if (script_.isEmpty()) {
        unexpected_.append(box);
        action = [](QWidget* w) {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        };
    } else {
        seen_.append(box);
        action = script_.dequeue();
    }

    // Acting from a fresh event keeps this poll out of the nested loop a click may open.
    QPointer<QWidget> target(widget);
    QTimer::singleShot(0, this, [target, action] {
        if (target)
            action(target);
    });
}

SeenBox ModalResponder::describe(QWidget* widget) const
{
    SeenBox box;
    box.title = widget->windowTitle();
    if (auto* message = qobject_cast<QMessageBox*>(widget)) {
        box.icon = message->icon();
        switch (message->icon()) {
        case QMessageBox::Critical: box.kind = QStringLiteral("critical"); break;
        case QMessageBox::Warning: box.kind = QStringLiteral("warning"); break;
        case QMessageBox::Information: box.kind = QStringLiteral("information"); break;
        case QMessageBox::Question: box.kind = QStringLiteral("question"); break;
        default: box.kind = QStringLiteral("message"); break;
        }
        box.text = message->text();
        box.textFormat = message->textFormat();
        for (QAbstractButton* button : message->buttons())
            box.buttons.append(buttonName(message->standardButton(button)));
        box.buttons.sort();
        if (QAbstractButton* fallback = message->defaultButton())
            box.defaultButton = buttonName(message->standardButton(fallback));
    } else if (auto* files = qobject_cast<QFileDialog*>(widget)) {
        box.kind = QStringLiteral("file");
        box.text = files->directory().absolutePath();
        box.filters = files->nameFilters();
    } else if (auto* input = qobject_cast<QInputDialog*>(widget)) {
        box.kind = QStringLiteral("input");
        box.text = input->labelText();
        box.inputText = input->textValue();
    } else {
        box.kind = QString::fromLatin1(widget->metaObject()->className());
    }
    return box;
}
