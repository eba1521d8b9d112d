#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// Reading the replies of the player statistics API, apart from the transport, so that any bytes
// can be fed to them. An error is the Ukrainian text to show the user; empty means success.

// The reply body as a JSON object; false when it is anything else.
bool parseReplyObject(const QByteArray& body, QJsonObject& object);

// The text of a reply whose "status" is not "ok"; empty when the status is "ok".
QString apiErrorText(const QJsonObject& reply);

struct AccountListReply
{
    QString accountId; // decimal
    QString error;
};

// The reply to an account search; nickname is the one searched for, named when nobody is found.
AccountListReply parseAccountListReply(const QByteArray& body, const QString& nickname);

struct PlayerInfoReply
{
    QJsonObject player; // the player's entry under "data"
    QString error;
};

// The reply to an account information request for accountId.
PlayerInfoReply parsePlayerInfoReply(const QByteArray& body, const QString& accountId);

// The text of the clan line from the reply to a clan request for accountId: the tag, "Без клану",
// or a bracketed status. A failed reply never ends a lookup; it is written to the diagnostic
// stream and named in the text.
QString parseClanInfoReply(const QByteArray& body, const QString& accountId);

// The personal rating of a player's entry ("global_rating"); empty when it has none.
std::optional<qint64> globalRatingOf(const QJsonObject& player);

struct PlayerSummary
{
    QString html;
    QString error;
};

// The summary of a player's entry: the heading with the region's short name ("EU"), the clan line,
// battles, the personal rating ("—" when the reply has none), the four ratios and the two records.
PlayerSummary playerSummaryHtml(const QJsonObject& player, const QString& nickname,
                                const QString& regionName, const QString& clanTag);
