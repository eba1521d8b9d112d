#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The player's vehicles: reading the per-vehicle statistics and the vehicle encyclopedia from the
// statistics API, keeping the encyclopedia between lookups, and joining both into table rows.
// Plain functions, apart from the transport, so that any bytes can be fed to them.

struct VehicleStat
{
    qint64 tankId = 0;
    qint64 battles = 0;
    qint64 wins = 0;
    qint64 damageDealt = 0;
    int markOfMastery = 0;
};

struct VehicleStatsReply
{
    QList<VehicleStat> vehicles;
    // Empty on success. Otherwise what went wrong, for "Не вдалося отримати статистику техніки:
    // %1".
    QString error;
};

// The reply to a per-vehicle statistics request (/wot/tanks/stats/) for accountId. A player with
// no vehicle played (a null entry) has an empty list.
VehicleStatsReply parseVehicleStatsReply(const QByteArray& body, const QString& accountId);

struct VehicleInfo
{
    QString name;
    int tier = 0;
    QString type;   // the API's code: "heavyTank"
    QString nation; // the API's code: "ussr"
};

using VehicleEncyclopedia = QHash<qint64, VehicleInfo>;

struct EncyclopediaPage
{
    VehicleEncyclopedia vehicles;
    int pageTotal = 1;
    QString error; // as for VehicleStatsReply
};

// One page of the vehicle encyclopedia (/wot/encyclopedia/vehicles/); pageTotal from its "meta".
EncyclopediaPage parseEncyclopediaPage(const QByteArray& body);

// The encyclopedia as kept in "User Data/vehicles_<region>.json", with the time it was fetched
// and the played vehicles it still lacked then (removed and event vehicles keep their statistics
// but leave the encyclopedia).
QByteArray encyclopediaCacheBytes(const VehicleEncyclopedia& vehicles, const QDateTime& fetched,
                                  const QList<qint64>& missing = {});

struct EncyclopediaCache
{
    bool valid = false; // false: damaged or of another shape, never to be trusted
    VehicleEncyclopedia vehicles;
    QDateTime fetched;
    QList<qint64> missing; // played ids the fetch did not find
    QDateTime missingChecked;
};

EncyclopediaCache parseEncyclopediaCache(const QByteArray& bytes);

// Kept for a week: the encyclopedia changes only with game updates.
inline constexpr qint64 kEncyclopediaMaxAgeSeconds = 7 * 24 * 60 * 60;
// A vehicle the last fetch did not find is looked for again after a day: a new one may be added.
inline constexpr qint64 kMissingVehiclesMaxAgeSeconds = 24 * 60 * 60;

// The played vehicles the encyclopedia does not list.
QList<qint64> vehiclesMissingFrom(const VehicleEncyclopedia& vehicles,
                                  const QList<VehicleStat>& played);

// True when the cache must be fetched again: damaged, fetched more than a week before now (or in
// the future: the clock was changed), or without one of the vehicles the player has played,
// unless the last fetch found that one missing too less than a day before now.
bool encyclopediaNeedsRefresh(const EncyclopediaCache& cache, const QList<VehicleStat>& played,
                              const QDateTime& now);

// The Ukrainian words for the API's codes; an unknown code is shown as it is.
QString vehicleTypeText(const QString& code);
QString nationText(const QString& code);
QString masteryText(int markOfMastery);

struct VehicleRow
{
    qint64 tankId = 0;
    QString name; // "#<id>" for a vehicle the encyclopedia does not know
    int tier = 0; // 0: unknown
    QString type; // in words
    QString nation;
    qint64 battles = 0;
    qint64 wins = 0;
    double winRate = 0;       // percent
    double averageDamage = 0; // per battle
    int markOfMastery = 0;
};

// One row per vehicle played, most battles first (ties by name).
QList<VehicleRow> vehicleRows(const QList<VehicleStat>& played,
                              const VehicleEncyclopedia& encyclopedia);

struct TierSummary
{
    int tier = 0;
    qint64 battles = 0;
    double winRate = 0; // percent over all battles at that tier
};

// Battles and win rate per tier, lowest tier first; only tiers with battles, unknown tiers left
// out.
QList<TierSummary> tierSummaries(const QList<VehicleRow>& rows);

// The tier as players write it: I … XI.
QString tierText(int tier);

// Two decimals with "." whatever the locale, as every figure of the statistics dialog.
QString fixedTwo(double value);
