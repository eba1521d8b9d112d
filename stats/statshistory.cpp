/*
 * Keeps a local history of player lookups in a JSON file and says in HTML what changed between two
 * of them. A player reply is first reduced to a snapshot, which recordSnapshot then merges into
 * the file: read, parse, find that player's previous snapshot, append, trim, write back. Parsing
 * is all or nothing, and a file that cannot be read or set aside is left untouched, with the
 * reason put in the returned warning. The seven counters go through one pair of parallel tables,
 * so reply, file and struct use the same names in the same order.
 */
#include "stats/statshistory.h"

#include "stats/statsreplies.h"
#include "stats/vehiclestats.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QtDebug>
#include <system_error>

namespace {

// These are the keys both in the player reply and in the history file, so renaming one makes files
// already saved fail to parse.
const char* const kCountNames[] = {"battles", "wins",  "damage_dealt", "xp",
                                   "hits",    "shots", "frags"};

// Maps a position in kCountNames to the matching field, so index 2 is damage_dealt and
// damageDealt. The two lists must keep the same order and length; a mismatch would store counts
// under the wrong key without an error. The index is not checked: callers loop from 0 to
// kCountTotal - 1.
qint64* countsOf(StatsSnapshot& snapshot, int index)
{
    qint64* const counts[] = {&snapshot.battles, &snapshot.wins, &snapshot.damageDealt,
                              &snapshot.xp,      &snapshot.hits, &snapshot.shots,
                              &snapshot.frags};
    return counts[index];
}

constexpr int kCountTotal = static_cast<int>(sizeof(kCountNames) / sizeof(kCountNames[0]));

// Only the last path component goes into messages, converted through UTF-8 so that names outside
// ASCII survive.
QString fileNameOf(const std::filesystem::path& path)
{
    return QString::fromStdString(pathToUtf8(path.filename()));
}

} // namespace

StatsSnapshot snapshotOfPlayer(const QJsonObject& player, const QDateTime& time,
                               const QString& region, const QString& accountId,
                               const QString& nickname)
{
    StatsSnapshot snapshot;
    snapshot.time = time.toUTC();
    snapshot.region = region;
    snapshot.accountId = accountId;
    snapshot.nickname = nickname;
    const QJsonObject all = player.value(QStringLiteral("statistics"))
                                .toObject()
                                .value(QStringLiteral("all"))
                                .toObject();
    // A count missing from the reply becomes 0 here, whereas parseStatsHistory refuses a file
    // entry that lacks one.
    for (int i = 0; i < kCountTotal; ++i) {
        *countsOf(snapshot, i) = all.value(QLatin1String(kCountNames[i])).toInteger();
    }
    snapshot.globalRating = globalRatingOf(player);
    return snapshot;
}

// Callers must test valid before using snapshots: an early return leaves valid unset while the
// list may already hold the entries read before the bad one.
StatsHistory parseStatsHistory(const QByteArray& bytes)
{
    StatsHistory history;
    QJsonObject root;
    if (!parseReplyObject(bytes, root)) {
        return history;
    }
    const QJsonValue list = root.value(QStringLiteral("snapshots"));
    if (!list.isArray()) {
        return history;
    }
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject entry = value.toObject();
        StatsSnapshot snapshot;
        snapshot.time = QDateTime::fromString(entry.value(QStringLiteral("time")).toString(),
                                              Qt::ISODateWithMs);
        snapshot.region = entry.value(QStringLiteral("region")).toString();
        snapshot.accountId = entry.value(QStringLiteral("account_id")).toString();
        snapshot.nickname = entry.value(QStringLiteral("nickname")).toString();
        // An entry that is not an object yields empty fields above, so checking here, before the
        // counts, is soon enough. The nickname may be empty, since region and account id are the
        // required identity.
        if (!value.isObject() || !snapshot.time.isValid() || snapshot.region.isEmpty() ||
            snapshot.accountId.isEmpty()) {
            return history; // nothing is dropped quietly: the whole file is set aside
        }
        for (int i = 0; i < kCountTotal; ++i) {
            const QJsonValue count = entry.value(QLatin1String(kCountNames[i]));
            if (!count.isDouble()) {
                return history;
            }
            *countsOf(snapshot, i) = count.toInteger();
        }
        // Lookups kept before the rating was have none; a rating of another kind is damage.
        const QJsonValue rating = entry.value(QStringLiteral("global_rating"));
        if (rating.isDouble()) {
            snapshot.globalRating = rating.toInteger();
        } else if (!rating.isUndefined() && !rating.isNull()) {
            return history;
        }
        snapshot.time = snapshot.time.toUTC();
        history.snapshots.append(snapshot);
    }
    history.valid = true;
    return history;
}

QByteArray statsHistoryBytes(const QList<StatsSnapshot>& snapshots)
{
    QJsonArray list;
    // Taken by value because countsOf needs a snapshot it could modify, while the list is const.
    for (StatsSnapshot snapshot : snapshots) {
        QJsonObject entry{
            {QStringLiteral("time"), snapshot.time.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("region"), snapshot.region},
            {QStringLiteral("account_id"), snapshot.accountId},
            {QStringLiteral("nickname"), snapshot.nickname},
        };
        for (int i = 0; i < kCountTotal; ++i) {
            entry.insert(QLatin1String(kCountNames[i]), *countsOf(snapshot, i));
        }
        // The key is left out when there is no rating, so reading it back gives an empty optional
        // and not a rating of 0.
        if (snapshot.globalRating) {
            entry.insert(QStringLiteral("global_rating"), *snapshot.globalRating);
        }
        list.append(entry);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("snapshots"), list}})
        .toJson(QJsonDocument::Indented);
}

// Trims only the player just added. With a limit of 2 and A1, B1, A2 in the list, adding A3 counts
// three for A, erases A1 and stops, leaving B1, A2, A3.
void appendSnapshot(QList<StatsSnapshot>& snapshots, const StatsSnapshot& snapshot,
                    int maxPerPlayer)
{
    snapshots.append(snapshot);
    qsizetype count = 0;
    for (const StatsSnapshot& kept : snapshots) {
        count += kept.samePlayer(snapshot) ? 1 : 0;
    }
    // Oldest first in the file, so the first ones of that player are the oldest.
    for (auto it = snapshots.begin(); count > maxPerPlayer && it != snapshots.end();) {
        if (it->samePlayer(snapshot)) {
            it = snapshots.erase(it);
            --count;
        } else {
            ++it;
        }
    }
}

QList<StatsSnapshot> snapshotsOfPlayer(const QList<StatsSnapshot>& snapshots,
                                       const StatsSnapshot& player)
{
    QList<StatsSnapshot> result;
    for (const StatsSnapshot& snapshot : snapshots) {
        if (snapshot.samePlayer(player)) {
            result.append(snapshot);
        }
    }
    return result;
}

// Averages cover only the battles played between the two snapshots. Going from 1000 battles and
// 500 wins to 1010 and 506 gives 6 * 100 / 10 = 60% wins, not the overall rate.
QString sinceLastLookHtml(const StatsSnapshot& earlier, const StatsSnapshot& current)
{
    const QString when = earlier.time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const qint64 battles = current.battles - earlier.battles;
    if (battles < 0) {
        return {}; // fewer battles than before: not a comparison that means anything
    }
    // Returning here also keeps the divisions below from dividing by zero.
    if (battles == 0) {
        return QStringLiteral("<p>З попереднього пошуку (%1) нових боїв немає.</p>").arg(when);
    }
    const double wins =
        static_cast<double>(current.wins - earlier.wins) * 100.0 / static_cast<double>(battles);
    const double damage = static_cast<double>(current.damageDealt - earlier.damageDealt) /
                          static_cast<double>(battles);
    QString rating;
    // Without a rating on both sides there is no difference to show, and the empty text simply
    // vanishes from the sentence.
    if (earlier.globalRating && current.globalRating) {
        const qint64 change = *current.globalRating - *earlier.globalRating;
        // The plus sign is added by hand because number formatting writes only the minus; a change
        // of 0 gets neither.
        rating = QStringLiteral(", особистий рейтинг %1%L2")
                     .arg(change > 0 ? QStringLiteral("+") : QString())
                     .arg(change);
    }
    return QStringLiteral("<p>З попереднього пошуку (%1): боїв %L2, перемог %3%, середня шкода "
                          "%4%5</p>")
        .arg(when)
        .arg(battles)
        .arg(fixedTwo(wins), fixedTwo(damage), rating);
}

HistoryUpdate recordSnapshot(const std::filesystem::path& file, const StatsSnapshot& snapshot)
{
    HistoryUpdate update;
    QList<StatsSnapshot> snapshots;
    std::error_code existsError;
    if (std::filesystem::exists(file, existsError)) {
        QByteArray bytes;
        try {
            bytes = QByteArray::fromStdString(readFileBytes(file));
        } catch (const std::exception& error) {
            // Unreadable: it may still be good, so it is neither set aside nor overwritten.
            qWarning() << "Cannot read the lookup history:" << error.what();
            update.warning = QStringLiteral("Не вдалося прочитати історію пошуків %1: %2")
                                 .arg(fileNameOf(file), QString::fromUtf8(error.what()));
            // The caller still gets the current lookup to show, though nothing is saved.
            update.playerSnapshots = {snapshot};
            return update;
        }
        const StatsHistory history = parseStatsHistory(bytes);
        if (history.valid) {
            snapshots = history.snapshots;
        } else {
            std::filesystem::path aside = file;
            // Appends to the whole name, so x.json becomes x.json.bad.
            aside += ".bad";
            try {
                // The copy must succeed before the write further down replaces the damaged
                // original; on failure the function returns early and that original stays in
                // place.
                copyFileReplacing(file, aside);
                update.warning =
                    QStringLiteral("Файл історії пошуків %1 пошкоджений: його збережено як %2, "
                                   "історію розпочато заново.")
                        .arg(fileNameOf(file), fileNameOf(aside));
            } catch (const std::exception& error) {
                qWarning() << "Cannot keep the damaged lookup history aside:" << error.what();
                update.warning = QStringLiteral("Файл історії пошуків %1 пошкоджений, і його не "
                                                "вдалося зберегти окремо: %2")
                                     .arg(fileNameOf(file), QString::fromUtf8(error.what()));
                update.playerSnapshots = {snapshot};
                return update;
            }
        }
    }

    // Looked up before the append, otherwise the last match would be the current snapshot compared
    // with itself.
    const QList<StatsSnapshot> before = snapshotsOfPlayer(snapshots, snapshot);
    if (!before.isEmpty()) {
        update.hasEarlier = true;
        update.earlier = before.last();
    }
    appendSnapshot(snapshots, snapshot);
    // Filled before saving, so a failed write costs the caller only a warning.
    update.playerSnapshots = snapshotsOfPlayer(snapshots, snapshot);
    try {
        // A bare file name has no parent, and creating a directory from an empty path would fail.
        if (file.has_parent_path()) {
            std::filesystem::create_directories(file.parent_path());
        }
        const QByteArray bytes = statsHistoryBytes(snapshots);
        writeFileReplacing(
            file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception& error) {
        qWarning() << "Cannot save the lookup history:" << error.what();
        const QString line = QStringLiteral("Не вдалося зберегти історію пошуків: %1")
                                 .arg(QString::fromUtf8(error.what()));
        // The warning about a damaged file may already be set, so the save error is joined to it
        // and does not replace it.
        update.warning = update.warning.isEmpty() ? line : update.warning + QLatin1Char(' ') + line;
    }
    return update;
}
