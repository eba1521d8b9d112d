#include "commandtesting.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

void click(QWidget& window, const char* button)
{
    window.findChild<QPushButton*>(QLatin1String(button))->click();
}

QStringList commandLogLines(const QWidget& window)
{
    static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \| )"));
    auto* area = window.findChild<QPlainTextEdit*>(QStringLiteral("outputLogArea"));
    QStringList texts;
    for (const QString& line : area->toPlainText().split(QLatin1Char('\n'))) {
        if (!stamp.match(line).hasMatch())
            return {QStringLiteral("unstamped line: ") + line};
        texts << line.mid(22);
    }
    return texts.mid(5);
}

QList<OperationRecord> commandRecords()
{
    return operationLog().mid(2);
}

QStringList boxesSeen(const ModalResponder& responder)
{
    QStringList boxes;
    for (const SeenBox& box : responder.seen())
        boxes << box.kind + QLatin1Char('|') + box.title;
    return boxes;
}
