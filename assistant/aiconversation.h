#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One answered question of a chat: the question as the transcript shows it and the reply text as
// the service sent it, trimmed (the JSON object itself when one was asked for).
struct ChatExchange
{
    QString question;
    QString reply;
};

namespace aiconversation {
// What goes out with a question at most: the latest exchanges, no more than this many and no more
// than this much text of questions and replies together.
inline constexpr int kMaxSentExchanges = 20;
inline constexpr qsizetype kMaxSentCharacters = 60000;
} // namespace aiconversation

// The latest exchanges within both bounds, in their order; whole exchanges are dropped from the
// oldest.
QList<ChatExchange> exchangesToSend(const QList<ChatExchange>& exchanges);

// Everything one generateContent request carries.
struct ChatRequest
{
    QStringList systemParts;     // the fixed instruction, then any further text parts
    QList<ChatExchange> history; // earlier exchanges, oldest first
    QString question;
    bool jsonReply = false; // ask for an object with "answer" and "changes"
};

// The request body: "systemInstruction" with one text part each, "contents" as alternating user
// and model turns ending with the question, and, for a JSON reply, "generationConfig" with the
// reply's MIME type and schema. Indented JSON in UTF-8.
QByteArray generateContentBody(const ChatRequest& request);
