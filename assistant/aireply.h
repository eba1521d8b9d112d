#pragma once

#include <QByteArray>
#include <QString>

// Reading the generative-language service's replies, apart from sending them: plain functions on
// the body's bytes, with no widgets or network, so any bytes can drive them.

// The text to show for a successful generateContent reply body: the first candidate's first text
// part, or a bracketed notice when the body is not usable.
QString parseGeminiResponse(const QByteArray& body);

// The same, telling an answer (answered: true, the text trimmed) from a bracketed notice.
struct GeminiReply
{
    QString text;
    bool answered = false;
};
GeminiReply parseGeminiReply(const QByteArray& body);

// The "message" of an "error" object in a failed reply's body, empty when there is none.
QString geminiErrorMessage(const QByteArray& body);
