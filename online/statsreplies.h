#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Reading the replies of the player statistics API, apart from the transport, so that any bytes
// can be fed to them. An error is the Ukrainian text to show the user; empty means success.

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

struct PlayerSummary
{
    QString html;
    QString error;
};

// The summary of a player's entry: clan line, battles, the four ratios and the two records.
PlayerSummary playerSummaryHtml(const QJsonObject& player, const QString& nickname,
                                const QString& clanTag);
