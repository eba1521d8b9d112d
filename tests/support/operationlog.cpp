/*
 * Reads the operation log back so that a test can compare it with the records it expects. The file
 * is cut into raw lines, one pattern takes each line apart into a record, and equality and
 * printing let QCOMPARE work on the result.
 */
#include "operationlog.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

bool OperationRecord::operator==(const OperationRecord& other) const
{
    // The timestamp is left out, so a parsed record can equal one built by record().
    return operation == other.operation && success == other.success &&
           hasDetails == other.hasDetails && details == other.details;
}

QStringList operationLogLines()
{
    QFile file(QStringLiteral("User Data/logs.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Lines end with the platform's text-mode line end; anything else is a malformed line.
#ifdef Q_OS_WIN
    const QString lineEnd = QStringLiteral("\r\n");
#else
    const QString lineEnd = QStringLiteral("\n");
#endif
    QStringList lines = QString::fromUtf8(file.readAll()).split(lineEnd);
    // The line end after the last line leaves an empty piece: "a\nb\n" splits into "a", "b" and
    // "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<OperationRecord> operationLog()
{
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d{4}-\d\d-\d\d_\d\d:\d\d:\d\d) \| (.*?) \| Result: \[(OK|NOK)\](?: \| Details: (.*))?$)"));
    QList<OperationRecord> records;
    for (const QString& line : operationLogLines()) {
        const QRegularExpressionMatch match = shape.match(line);
        if (!match.hasMatch()) {
            // qFail only records the failure and comes back, so the return below ends the parsing.
            QTest::qFail(qPrintable(QStringLiteral("malformed log line: ") + line), __FILE__,
                         __LINE__);
            return records;
        }
        OperationRecord entry;
        entry.timestamp = match.captured(1);
        entry.operation = match.captured(2);
        entry.success = match.captured(3) == QLatin1String("OK");
        // The start is -1 when the optional group took no part, so details that are present but
        // empty still count.
        entry.hasDetails = match.capturedStart(4) >= 0;
        entry.details = match.captured(4);
        records.append(entry);
    }
    return records;
}

OperationRecord record(const QString& operation, bool success, const QString& details)
{
    OperationRecord entry;
    entry.operation = operation;
    entry.success = success;
    entry.hasDetails = !details.isEmpty();
    entry.details = details;
    return entry;
}

char* toString(const OperationRecord& record)
{
    QString text = record.operation + (record.success ? QStringLiteral(" [OK]") : QStringLiteral(" [NOK]"));
    if (record.hasDetails)
        text += QStringLiteral(" | ") + record.details;
    // QTest frees this text with delete[], which matches qstrdup.
    return qstrdup(text.toUtf8().constData());
}
