#pragma once

#include <QString>
#include <QUrl>
#include <chrono>

// Where the online services live. Each value comes from the environment first (tests and users
// behind a proxy point the program elsewhere), then from QSettings, then the public default.
//
//   TARNWICK_WG_API_URL   QSettings "services/wgApiUrl"   player statistics base URL
//   TARNWICK_AI_API_URL   QSettings "services/aiApiUrl"   generative-language base URL
//   TARNWICK_AI_MODEL     QSettings "services/aiModel"    generative model name
//
// A URL that is not absolute https, or http to this machine (localhost, 127.0.0.0/8, ::1), is
// ignored with a warning and the next source is used. A model name of anything but letters,
// digits, '.', '_' and '-' is ignored with a warning and the default model is used.

// The statistics base URL with a region's public host as the last resort (statsregion.h).
QUrl statsApiBaseUrl(const char* publicHost);
QUrl aiApiBaseUrl();
QString aiModelName();

// How long a request may go without any data before it is given up (TARNWICK_REQUEST_TIMEOUT_MS,
// then QSettings "services/requestTimeoutMs", then 30 s).
std::chrono::milliseconds serviceRequestTimeout();

// Appends a path such as "/wot/account/list/" to a base URL, keeping any path prefix the base
// carries ("https://proxy.example/wg" + "/wot/..." gives "https://proxy.example/wg/wot/...").
QUrl serviceUrl(const QUrl& base, const QString& path);

namespace servicesettings {
inline constexpr char kDefaultStatsApiUrl[] = "https://api.worldoftanks.eu";
inline constexpr char kDefaultAiApiUrl[] = "https://generativelanguage.googleapis.com";
inline constexpr char kDefaultAiModel[] = "gemini-flash-latest";
inline constexpr int kDefaultRequestTimeoutMs = 30000;
// Far beyond any real reply of either service (a long answer is well under 1 MB); a larger one
// is refused rather than held in memory and laid out.
inline constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;
} // namespace servicesettings
