/*
 * Keeps a map from backup file name to reason, in memory and as a JSON file. Every access goes
 * through loaded(), which reads the file on first use. The changing methods then alter the map in
 * place and write all of it back, but only when something changed. If the index cannot be read,
 * the map stays unset: this instance then shows no reasons and writes nothing, which leaves the
 * file on disk as it is.
 */
#include "gamefile/backupindex.h"

#include "gamefile/commandoutput.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <exception>

namespace backupreason {

QString manual()
{
    return QStringLiteral("Вручну");
}

QString beforeApply(const QString& appliedFile)
{
    return QStringLiteral("Перед застосуванням: %1").arg(appliedFile);
}

QString beforeRestore(const QString& restoredFile)
{
    return QStringLiteral("Перед відновленням: %1").arg(restoredFile);
}

QString beforeTransfer(const QString& sourceFile)
{
    return QStringLiteral("Перед перенесенням налаштувань: %1").arg(sourceFile);
}

QString fromClient(const QString& clientName)
{
    return QStringLiteral("Перенесено з клієнта «%1»").arg(clientName);
}

QString beforeEdit()
{
    return QStringLiteral("Перед редагуванням");
}

QString atStart()
{
    return QStringLiteral("Під час запуску");
}

QString unknown()
{
    return QStringLiteral("—");
}

} // namespace backupreason

namespace {

// The file has the form {"copies": {"file name": "reason"}}. load() takes a file without this
// object for damaged, so renaming the key would set existing indexes aside.
const QLatin1String copiesKey("copies");

} // namespace

BackupIndex::BackupIndex(const CommandOutput& output) : output_(output) {}

QString BackupIndex::filePath()
{
    // Resolved anew on each call, so the working directory must stay the same between loading and
    // saving.
    return QDir::current().absoluteFilePath(QStringLiteral("User Data/backups.json"));
}

std::optional<QHash<QString, QString>>& BackupIndex::loaded() const
{
    // A separate flag is needed because an empty optional is itself a result: a failed load is
    // remembered, not tried again.
    if (!read_) {
        reasons_ = load();
        read_ = true;
    }
    return reasons_;
}

QHash<QString, QString> BackupIndex::reasons() const
{
    // A failed load looks the same here as an index without entries.
    return loaded().value_or(QHash<QString, QString>());
}

void BackupIndex::record(const std::filesystem::path& copy, const QString& reason) const
{
    std::optional<QHash<QString, QString>>& reasons = loaded();
    if (!reasons)
        return;
    // Only the file name is the key, so copies of the same name in different folders would share
    // one entry.
    const QString name = QString::fromStdString(pathToUtf8(copy.filename()));
    const auto known = reasons->constFind(name);
    // Recording the same reason again costs no write.
    if (known != reasons->constEnd() && *known == reason)
        return;
    reasons->insert(name, reason);
    save(*reasons);
}

void BackupIndex::forget(const QString& fileName) const
{
    std::optional<QHash<QString, QString>>& reasons = loaded();
    if (reasons && reasons->remove(fileName) > 0)
        save(*reasons);
}

void BackupIndex::forgetFilesGone(const QString& folder, const QSet<QString>& listed) const
{
    std::optional<QHash<QString, QString>>& reasons = loaded();
    if (!reasons)
        return;
    const QDir dir(folder);
    bool changed = false;
    for (auto it = reasons->begin(); it != reasons->end();) {
        // A name missing from the listing is looked for: a folder that could not be listed
        // still holds its copies.
        if (!listed.contains(it.key()) && !QFileInfo::exists(dir.filePath(it.key()))) {
            // erase() already returns the next entry, so only the other branch steps forward;
            // stepping here as well would skip one.
            it = reasons->erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        save(*reasons);
}

std::optional<QHash<QString, QString>> BackupIndex::load() const
{
    const QString path = filePath();
    QFile file(path);
    // No file yet is a normal start: the empty map, unlike nullopt, lets the first record() create
    // the index.
    if (!file.exists())
        return QHash<QString, QString>();
    if (!file.open(QIODevice::ReadOnly)) {
        // Writing afresh now would drop reasons that are only out of reach for a moment.
        output_.log(QStringLiteral("Не вдалося прочитати список причин резервних копій: %1")
                        .arg(file.errorString()));
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Closed before the file may be put aside, since Windows does not rename a file that is still
    // open here.
    file.close();
    const QJsonValue copies = document.object().value(copiesKey);
    // Valid JSON can still have the wrong shape: "[]" fails the second test, {"copies": []} the
    // third.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !copies.isObject()) {
        QString aside;
        try {
            aside = QString::fromStdString(
                pathToUtf8(putFileAside(utf8ToPath(path.toStdString())).filename()));
        } catch (const std::exception& failure) {
            // Written afresh, the damaged index would be lost.
            reportWriteFailure(QString::fromUtf8(failure.what()));
            return std::nullopt;
        }
        output_.log(QStringLiteral("Список причин резервних копій пошкоджений: збережено як %1.")
                        .arg(aside));
        return QHash<QString, QString>();
    }
    QHash<QString, QString> reasons;
    const QJsonObject object = copies.toObject();
    // Entries whose value is not a string are skipped, so they are gone from the file after the
    // next save.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            reasons.insert(it.key(), it.value().toString());
    return reasons;
}

// Rewrites the whole index. A failure is only logged and the map keeps its change, so a later
// successful save by this instance writes it too.
void BackupIndex::save(const QHash<QString, QString>& reasons) const
{
    QJsonObject copies;
    for (auto it = reasons.begin(); it != reasons.end(); ++it)
        copies.insert(it.key(), it.value());
    QJsonObject root;
    root.insert(copiesKey, copies);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    try {
        const QString path = filePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFileReplacing(utf8ToPath(path.toStdString()),
                           std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const std::exception& error) {
        reportWriteFailure(QString::fromUtf8(error.what()));
    }
}

void BackupIndex::reportWriteFailure(const QString& reason) const
{
    output_.log(
        QStringLiteral("Не вдалося записати список причин резервних копій: %1").arg(reason));
}
