#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <filesystem>
#include <optional>

class CommandOutput;

// Why each copy in "Restored Configs" exists, in the words the backups list shows.
namespace backupreason {
QString manual();
QString beforeApply(const QString& appliedFile);
QString beforeRestore(const QString& restoredFile);
QString beforeTransfer(const QString& sourceFile);
// Settings taken from another client's file.
QString fromClient(const QString& clientName);
QString beforeEdit();
QString atStart();
// A file the program has no record of.
QString unknown();
} // namespace backupreason

// The reasons by file name, kept in "User Data/backups.json" of the working directory. Losing the
// index loses only the reasons, so its troubles are lines in the log, never a failed command: a
// damaged index is kept aside as backups.json.bad (then .bad.1, .bad.2, ..., never over an older
// one) and started afresh. One instance reads the file once, when first asked, so a command makes
// one and keeps it for all it records.
class BackupIndex
{
public:
    explicit BackupIndex(const CommandOutput& output);

    static QString filePath();

    // Every recorded reason by file name.
    QHash<QString, QString> reasons() const;
    // Records why copy exists, in place of any reason recorded under its name before: a name
    // comes again when the clock was set back, and the new copy is another file.
    void record(const std::filesystem::path& copy, const QString& reason) const;
    void forget(const QString& fileName) const;
    // Forgets the reasons of files no longer in folder. listed: names known to be there.
    void forgetFilesGone(const QString& folder, const QSet<QString>& listed) const;

private:
    // Empty when the index exists but cannot be read (the failure is logged).
    std::optional<QHash<QString, QString>> load() const;
    std::optional<QHash<QString, QString>>& loaded() const;
    void save(const QHash<QString, QString>& reasons) const;
    void reportWriteFailure(const QString& reason) const;

    const CommandOutput& output_;
    mutable bool read_ = false;
    mutable std::optional<QHash<QString, QString>> reasons_;
};
