#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One line of "User Data/logs.txt" taken apart.
struct OperationRecord
{
    QString timestamp;
    QString operation;
    bool success = false;
    bool hasDetails = false;
    QString details;

    bool operator==(const OperationRecord& other) const;
};

// Raw lines of the operation log in the current working directory (empty when there is none).
QStringList operationLogLines();
// The same lines parsed; a line that does not have the log's shape fails the current test.
QList<OperationRecord> operationLog();
// A record with no timestamp, for comparisons.
OperationRecord record(const QString& operation, bool success, const QString& details = QString());

// Prints a record readably when QCOMPARE fails.
char* toString(const OperationRecord& record);
