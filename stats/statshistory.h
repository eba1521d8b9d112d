#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <filesystem>
#include <optional>

// What a player's lifetime totals were at one lookup, kept in "User Data/stats_history.json" so
// the next lookup can say what changed.
struct StatsSnapshot
{
    QDateTime time; // UTC
    QString region; // "eu", "na", "asia"
    QString accountId;
    QString nickname;
    qint64 battles = 0;
    qint64 wins = 0;
    qint64 damageDealt = 0;
    qint64 xp = 0;
    qint64 hits = 0;
    qint64 shots = 0;
    qint64 frags = 0;
    // The personal rating (global_rating); empty when the reply had none.
    std::optional<qint64> globalRating;

    bool samePlayer(const StatsSnapshot& other) const
    {
        return region == other.region && accountId == other.accountId;
    }
};

// The totals of a player's entry of the account information reply ("statistics"."all"), and its
// personal rating ("global_rating").
StatsSnapshot snapshotOfPlayer(const QJsonObject& player, const QDateTime& time,
                               const QString& region, const QString& accountId,
                               const QString& nickname);

struct StatsHistory
{
    bool valid = false; // false: damaged, or of a shape this program did not write
    QList<StatsSnapshot> snapshots;
};

StatsHistory parseStatsHistory(const QByteArray& bytes);
QByteArray statsHistoryBytes(const QList<StatsSnapshot>& snapshots);

inline constexpr int kMaxSnapshotsPerPlayer = 500;

// Appends a snapshot, dropping that player's oldest ones beyond maxPerPlayer.
void appendSnapshot(QList<StatsSnapshot>& snapshots, const StatsSnapshot& snapshot,
                    int maxPerPlayer = kMaxSnapshotsPerPlayer);

// That player's snapshots in that region, oldest first.
QList<StatsSnapshot> snapshotsOfPlayer(const QList<StatsSnapshot>& snapshots,
                                       const StatsSnapshot& player);

// The overview's closing block comparing the current totals with the earlier lookup (as HTML),
// or nothing when there is no earlier lookup with as many battles or fewer.
QString sinceLastLookHtml(const StatsSnapshot& earlier, const StatsSnapshot& current);

struct HistoryUpdate
{
    QList<StatsSnapshot> playerSnapshots; // the player's, the new one last
    bool hasEarlier = false;
    StatsSnapshot earlier; // the player's latest snapshot before this one
    QString warning;       // a line for the overview when the file was damaged or not saved
};

// Adds a snapshot to the history file through the safe write. A damaged file is kept aside as
// "<name>.bad" (replacing an older one) and the history starts afresh; the warning says so.
HistoryUpdate recordSnapshot(const std::filesystem::path& file, const StatsSnapshot& snapshot);
