/*
 * Keeps the game regions in one table and finds rows by enum value or by stored code. The region
 * saved in QSettings and the API base URL are reached through these lookups. Both lookups fall
 * back to Europe, so neither reports a failure.
 */
#include "stats/statsregion.h"

#include "services/servicesettings.h"

#include <QSettings>

namespace {
const QString kRegionKey = QStringLiteral("stats/region");
}

const QList<StatsRegionInfo>& statsRegions()
{
    static const QList<StatsRegionInfo> regions = {
        {StatsRegion::Eu, "eu", "EU", QStringLiteral("Європа (EU)"),
         servicesettings::kDefaultStatsApiUrl},
        {StatsRegion::Na, "na", "NA", QStringLiteral("Північна Америка (NA)"),
         "https://api.worldoftanks.com"},
        {StatsRegion::Asia, "asia", "Asia", QStringLiteral("Азія (Asia)"),
         "https://api.worldoftanks.asia"},
    };
    return regions;
}

const StatsRegionInfo& statsRegionInfo(StatsRegion region)
{
    for (const StatsRegionInfo& info : statsRegions()) {
        if (info.region == region) {
            return info;
        }
    }
    // Reached only by a value without a row, so Europe must stay first.
    return statsRegions().first();
}

StatsRegion statsRegionFromCode(const QString& code)
{
    for (const StatsRegionInfo& info : statsRegions()) {
        if (code == QLatin1String(info.code)) {
            return info.region;
        }
    }
    return StatsRegion::Eu;
}

StatsRegion storedStatsRegion()
{
    // An unset key reads as an empty string, which matches no code and gives Europe.
    return statsRegionFromCode(QSettings().value(kRegionKey).toString());
}

void storeStatsRegion(StatsRegion region)
{
    QSettings().setValue(kRegionKey, QString::fromLatin1(statsRegionInfo(region).code));
}

QUrl statsApiBaseUrl(StatsRegion region)
{
    // Picks the overload taking a host, not this function: a const char* does not convert to
    // StatsRegion.
    return statsApiBaseUrl(statsRegionInfo(region).publicHost);
}
