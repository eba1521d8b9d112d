#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The game's regional servers, each with its own public statistics API and its own players.
enum class StatsRegion
{
    Eu,
    Na,
    Asia,
};

struct StatsRegionInfo
{
    StatsRegion region;
    const char* code;      // "eu": stored in QSettings and used in file names
    const char* shortName; // "EU": named after the player in the overview
    QString label;         // "Європа (EU)": the region chooser's text
    const char* publicHost;
};

// Every region in the chooser's order.
const QList<StatsRegionInfo>& statsRegions();
const StatsRegionInfo& statsRegionInfo(StatsRegion region);
// The region of a stored code; anything unknown is Europe.
StatsRegion statsRegionFromCode(const QString& code);

// The region the player chose last (QSettings "stats/region"), and remembering a choice.
StatsRegion storedStatsRegion();
void storeStatsRegion(StatsRegion region);

// The statistics API's base URL for a region: TARNWICK_WG_API_URL, then the stored
// "services/wgApiUrl" (both for every region alike), then the region's public host.
QUrl statsApiBaseUrl(StatsRegion region);
