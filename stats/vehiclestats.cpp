/*
 * Reads the per-vehicle statistics and the vehicle encyclopedia from reply bodies, stores the
 * encyclopedia as JSON and joins both into table rows. The tank id links the two: the played
 * vehicles are checked against the cached encyclopedia to decide on a new fetch, and vehicleRows
 * looks each of them up by it. tierSummaries works on the finished rows, so it depends on the
 * tiers that vehicleRows filled in. No function here keeps changeable state between calls.
 */
#include "stats/vehiclestats.h"

#include "stats/statsreplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <algorithm>

namespace {

const QString kUnreadable = QStringLiteral("відповідь сервісу не вдалося прочитати.");
const QString kWrongShape = QStringLiteral("відповідь сервісу має неочікувану будову.");

// Reads a reply and its "data" object. Returns the error text of a reply that is not JSON, whose
// status is not "ok" or that has no such object; empty otherwise.
QString readReply(const QByteArray& body, QJsonObject& reply, QJsonObject& data)
{
    if (!parseReplyObject(body, reply)) {
        return kUnreadable;
    }
    const QString error = apiErrorText(reply);
    if (!error.isEmpty()) {
        return error;
    }
    const QJsonValue value = reply.value(QStringLiteral("data"));
    if (!value.isObject()) {
        return kWrongShape;
    }
    // Set only on success, while reply is filled as soon as the body parses. parseEncyclopediaPage
    // needs both, because "meta" stands beside "data" and not inside it.
    data = value.toObject();
    return {};
}

// 3 of 4 gives 75.0. A whole of zero gives 0.0 instead of a NaN, so callers need no check of their
// own.
double percent(qint64 part, qint64 whole)
{
    return whole > 0 ? static_cast<double>(part) * 100.0 / static_cast<double>(whole) : 0.0;
}

// toInteger() returns 0 for a number with a fraction, so 12.5 is compared with 0 and refused,
// while 12 equals itself and passes. Strings and null already fail isDouble().
bool isWholeNumber(const QJsonValue& value)
{
    return value.isDouble() && value.toDouble() == static_cast<double>(value.toInteger());
}

} // namespace

VehicleStatsReply parseVehicleStatsReply(const QByteArray& body, const QString& accountId)
{
    VehicleStatsReply result;
    QJsonObject reply;
    QJsonObject data;
    result.error = readReply(body, reply, data);
    if (!result.error.isEmpty()) {
        return result;
    }
    const QJsonValue entry = data.value(accountId);
    // Returns with an empty list and an empty error, which callers read as success: the player has
    // no vehicles.
    if (entry.isNull() || entry.isUndefined()) {
        return result;
    }
    if (!entry.isArray()) {
        result.error = kWrongShape;
        return result;
    }
    const QJsonArray vehicles = entry.toArray();
    result.vehicles.reserve(vehicles.size());
    for (const QJsonValue& value : vehicles) {
        const QJsonObject vehicle = value.toObject();
        // An array element that is not an object became an empty one above, so it has no "tank_id"
        // and is skipped here too. One bad element does not cost the rest of the list.
        if (!isWholeNumber(vehicle.value(QStringLiteral("tank_id")))) {
            continue; // nothing to name it by
        }
        const QJsonObject all = vehicle.value(QStringLiteral("all")).toObject();
        VehicleStat stat;
        stat.tankId = vehicle.value(QStringLiteral("tank_id")).toInteger();
        stat.battles = all.value(QStringLiteral("battles")).toInteger();
        stat.wins = all.value(QStringLiteral("wins")).toInteger();
        stat.damageDealt = all.value(QStringLiteral("damage_dealt")).toInteger();
        stat.markOfMastery = vehicle.value(QStringLiteral("mark_of_mastery")).toInt();
        // Drops vehicles without battles, and also those whose "all" is missing, since their
        // battles read 0.
        if (stat.battles > 0) {
            result.vehicles.append(stat);
        }
    }
    return result;
}

EncyclopediaPage parseEncyclopediaPage(const QByteArray& body)
{
    EncyclopediaPage result;
    QJsonObject object;
    QJsonObject vehicles;
    result.error = readReply(body, object, vehicles);
    if (!result.error.isEmpty()) {
        return result;
    }
    for (auto it = vehicles.begin(); it != vehicles.end(); ++it) {
        bool ok = false;
        // The ids are object keys and therefore text. ok turns false for a key that is not a
        // decimal number or does not fit 64 bits.
        const qint64 id = it.key().toLongLong(&ok);
        if (!ok || !it.value().isObject()) {
            continue; // an id the API no longer knows is null
        }
        const QJsonObject vehicle = it.value().toObject();
        VehicleInfo info;
        info.name = vehicle.value(QStringLiteral("name")).toString();
        info.tier = vehicle.value(QStringLiteral("tier")).toInt();
        info.type = vehicle.value(QStringLiteral("type")).toString();
        info.nation = vehicle.value(QStringLiteral("nation")).toString();
        result.vehicles.insert(id, info);
    }
    const int pageTotal =
        object.value(QStringLiteral("meta")).toObject().value(QStringLiteral("page_total")).toInt();
    // A missing "meta" or "page_total" reads as 0; the page just read still counts, so the total
    // is at least 1.
    result.pageTotal = std::max(pageTotal, 1);
    return result;
}

QByteArray encyclopediaCacheBytes(const VehicleEncyclopedia& vehicles, const QDateTime& fetched,
                                  const QList<qint64>& missing)
{
    QJsonObject list;
    for (auto it = vehicles.begin(); it != vehicles.end(); ++it) {
        // JSON object keys must be strings, so the id is written in decimal;
        // parseEncyclopediaCache turns it back with toLongLong. The field names here must match
        // the ones read there.
        list.insert(QString::number(it.key()), QJsonObject{{QStringLiteral("name"), it->name},
                                                           {QStringLiteral("tier"), it->tier},
                                                           {QStringLiteral("type"), it->type},
                                                           {QStringLiteral("nation"), it->nation}});
    }
    // The time is written in UTC, so the age worked out later does not depend on the time zone of
    // the computer. Qt::ISODate has whole seconds only, so milliseconds are lost.
    QJsonObject root{
        {QStringLiteral("fetched"), fetched.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("vehicles"), list},
    };
    // With nothing missing, neither key is written. On reading, missingChecked then stays invalid,
    // and encyclopediaNeedsRefresh asks for a fetch for any played vehicle that is not listed.
    if (!missing.isEmpty()) {
        QJsonArray ids;
        for (const qint64 id : missing) {
            ids.append(id);
        }
        root.insert(QStringLiteral("missing"), ids);
        root.insert(QStringLiteral("missing_checked"), fetched.toUTC().toString(Qt::ISODate));
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// valid is set only after every vehicle has passed, so a cache returned early can already hold a
// time and some vehicles. Callers must look at valid before using the rest.
EncyclopediaCache parseEncyclopediaCache(const QByteArray& bytes)
{
    EncyclopediaCache cache;
    QJsonObject root;
    if (!parseReplyObject(bytes, root)) {
        return cache;
    }
    cache.fetched =
        QDateTime::fromString(root.value(QStringLiteral("fetched")).toString(), Qt::ISODate);
    const QJsonValue list = root.value(QStringLiteral("vehicles"));
    if (!cache.fetched.isValid() || !list.isObject()) {
        return cache;
    }
    const QJsonObject vehicles = list.toObject();
    for (auto it = vehicles.begin(); it != vehicles.end(); ++it) {
        bool ok = false;
        const qint64 id = it.key().toLongLong(&ok);
        const QJsonObject vehicle = it.value().toObject();
        const QJsonValue name = vehicle.value(QStringLiteral("name"));
        const QJsonValue tier = vehicle.value(QStringLiteral("tier"));
        if (!ok || !it.value().isObject() || !name.isString() || !tier.isDouble()) {
            return cache; // one entry of another shape: the file is not ours or was damaged
        }
        // Only the name and the tier are required: a missing type or nation is stored as an empty
        // string and does not make the cache invalid.
        cache.vehicles.insert(id, {name.toString(), tier.toInt(),
                                   vehicle.value(QStringLiteral("type")).toString(),
                                   vehicle.value(QStringLiteral("nation")).toString()});
    }
    cache.valid = true;
    // The list only spares fetches: one of another shape is left out, not the whole cache.
    const QDateTime checked = QDateTime::fromString(
        root.value(QStringLiteral("missing_checked")).toString(), Qt::ISODate);
    const QJsonArray missing = root.value(QStringLiteral("missing")).toArray();
    // all_of is true for an empty array, so a valid time without ids is accepted as a check that
    // found nothing missing. A single id that is not a whole number discards the list together
    // with its time.
    if (checked.isValid() && std::all_of(missing.begin(), missing.end(), isWholeNumber)) {
        cache.missingChecked = checked;
        for (const QJsonValue& id : missing) {
            cache.missing.append(id.toInteger());
        }
    }
    return cache;
}

// Keeps the order of played; an id that occurs twice there is also returned twice.
QList<qint64> vehiclesMissingFrom(const VehicleEncyclopedia& vehicles,
                                  const QList<VehicleStat>& played)
{
    QList<qint64> missing;
    for (const VehicleStat& stat : played) {
        if (!vehicles.contains(stat.tankId)) {
            missing.append(stat.tankId);
        }
    }
    return missing;
}

bool encyclopediaNeedsRefresh(const EncyclopediaCache& cache, const QList<VehicleStat>& played,
                              const QDateTime& now)
{
    if (!cache.valid) {
        return true;
    }
    // secsTo() is negative when the fetch lies after now. An age of exactly 604800 seconds is
    // still accepted, while eight days, 691200 seconds, are not.
    const qint64 age = cache.fetched.secsTo(now);
    if (age < 0 || age > kEncyclopediaMaxAgeSeconds) {
        return true;
    }
    // -1 stands for a list without a usable time and fails the range check below, just like a time
    // in the future.
    const qint64 missingAge =
        cache.missingChecked.isValid() ? cache.missingChecked.secsTo(now) : -1;
    const bool missingListCurrent = missingAge >= 0 && missingAge <= kMissingVehiclesMaxAgeSeconds;
    const QList<qint64> missing = vehiclesMissingFrom(cache.vehicles, played);
    // One unexcused vehicle is enough for a fetch. If the list is 20 hours old and names 5, while
    // 5 and 7 are absent from the encyclopedia, 7 asks for the fetch. Without the list, a vehicle
    // removed from the encyclopedia would ask for one at every lookup.
    return std::any_of(missing.begin(), missing.end(), [&](qint64 id) {
        return !missingListCurrent || !cache.missing.contains(id);
    });
}

QString vehicleTypeText(const QString& code)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("lightTank"), QStringLiteral("Легкий танк")},
        {QStringLiteral("mediumTank"), QStringLiteral("Середній танк")},
        {QStringLiteral("heavyTank"), QStringLiteral("Важкий танк")},
        {QStringLiteral("AT-SPG"), QStringLiteral("ПТ-САУ")},
        {QStringLiteral("SPG"), QStringLiteral("САУ")},
    };
    // The second argument is what value() returns for a code not in the table, here the code
    // itself.
    return words.value(code, code);
}

QString nationText(const QString& code)
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("ussr"), QStringLiteral("СРСР")},
        {QStringLiteral("germany"), QStringLiteral("Німеччина")},
        {QStringLiteral("usa"), QStringLiteral("США")},
        {QStringLiteral("uk"), QStringLiteral("Велика Британія")},
        {QStringLiteral("france"), QStringLiteral("Франція")},
        {QStringLiteral("china"), QStringLiteral("Китай")},
        {QStringLiteral("japan"), QStringLiteral("Японія")},
        {QStringLiteral("czech"), QStringLiteral("Чехословаччина")},
        {QStringLiteral("sweden"), QStringLiteral("Швеція")},
        {QStringLiteral("poland"), QStringLiteral("Польща")},
        {QStringLiteral("italy"), QStringLiteral("Італія")},
    };
    return words.value(code, code);
}

// The value and the number of the degree run in opposite directions: 3 gives "1 ступінь" and 1
// gives "3 ступінь". Anything outside 1 to 4, zero included, gives the dash.
QString masteryText(int markOfMastery)
{
    switch (markOfMastery) {
    case 4:
        return QStringLiteral("Майстер");
    case 3:
        return QStringLiteral("1 ступінь");
    case 2:
        return QStringLiteral("2 ступінь");
    case 1:
        return QStringLiteral("3 ступінь");
    default:
        return QStringLiteral("—");
    }
}

QList<VehicleRow> vehicleRows(const QList<VehicleStat>& played,
                              const VehicleEncyclopedia& encyclopedia)
{
    QList<VehicleRow> rows;
    rows.reserve(played.size());
    for (const VehicleStat& stat : played) {
        VehicleRow row;
        row.tankId = stat.tankId;
        const auto known = encyclopedia.constFind(stat.tankId);
        if (known != encyclopedia.constEnd()) {
            row.name = known->name;
            row.tier = known->tier;
            row.type = vehicleTypeText(known->type);
            row.nation = nationText(known->nation);
        } else {
            // The tier stays 0 and the type and nation stay empty. tierSummaries relies on that 0
            // to leave the vehicle out.
            row.name = QStringLiteral("#%1").arg(stat.tankId);
        }
        row.battles = stat.battles;
        row.wins = stat.wins;
        row.winRate = percent(stat.wins, stat.battles);
        row.averageDamage = stat.battles > 0 ? static_cast<double>(stat.damageDealt) /
                                                   static_cast<double>(stat.battles)
                                             : 0.0;
        row.markOfMastery = stat.markOfMastery;
        rows.append(row);
    }
    // A row with 120 battles comes before one with 80, and two with 80 are ordered by name,
    // compared by character code and not by locale rules. Rows equal in both keep their order from
    // played, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const VehicleRow& a, const VehicleRow& b) {
        return a.battles != b.battles ? a.battles > b.battles : a.name < b.name;
    });
    return rows;
}

QList<TierSummary> tierSummaries(const QList<VehicleRow>& rows)
{
    // QMap iterates in key order, which puts the lowest tier first without a sort. A tier seen for
    // the first time starts at zero battles and zero wins.
    QMap<int, QPair<qint64, qint64>> byTier; // battles, wins
    for (const VehicleRow& row : rows) {
        if (row.tier > 0) {
            byTier[row.tier].first += row.battles;
            byTier[row.tier].second += row.wins;
        }
    }
    QList<TierSummary> summaries;
    for (auto it = byTier.begin(); it != byTier.end(); ++it) {
        // The rate comes from the summed counts, not from the rows' own rates. With 10 wins in 10
        // battles and 40 in 90, it is 50 of 100, or 50%; averaging 100% and 44.44% would give
        // 72.22%.
        summaries.append({it.key(), it->first, percent(it->second, it->first)});
    }
    return summaries;
}

QString tierText(int tier)
{
    static const char* const numerals[] = {"I",   "II",   "III", "IV", "V", "VI",
                                           "VII", "VIII", "IX",  "X",  "XI"};
    // The upper limit must match the number of numerals above, as the tier less one is the index:
    // 8 reads numerals[7], "VIII".
    if (tier >= 1 && tier <= 11) {
        return QString::fromLatin1(numerals[tier - 1]);
    }
    // A higher tier is shown in digits, so 12 gives "12"; 0, an unknown tier, gives an empty text.
    return tier > 0 ? QString::number(tier) : QString();
}

// Rounds and pads: 48.678 gives "48.68" and 50 gives "50.00".
QString fixedTwo(double value)
{
    return QString::number(value, 'f', 2);
}
