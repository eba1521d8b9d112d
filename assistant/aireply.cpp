/*
 * Reads a reply body through a row of checks: it must be a JSON object, carry no error object,
 * have a first candidate not marked as stopped early, and hold text in that candidate's first
 * part. The first check that fails decides the notice, with answered false, so a caller can show
 * the text and still tell it from a real answer. geminiErrorMessage reads only the error,
 * independently of that path.
 */
#include "assistant/aireply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtDebug>

namespace {

const QString notParsedText = QStringLiteral("[Помилка парсингу відповіді AI]");

} // namespace

QString geminiErrorMessage(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // fromJson gives a null document for empty or broken input, so such bodies end here along with
    // arrays.
    if (!document.isObject() || !document.object().contains(QStringLiteral("error")))
        return QString();
    // A step that is missing or has the wrong type reads as empty, so an error that is no object
    // or has no string message gives an empty string too.
    return document.object()
        .value(QStringLiteral("error"))
        .toObject()
        .value(QStringLiteral("message"))
        .toString();
}

GeminiReply parseGeminiReply(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        qWarning() << "Failed to parse API JSON response:" << body;
        return {QStringLiteral("[Не вдалося обробити відповідь від AI (неправильний формат JSON)]"),
                false};
    }
    const QJsonObject root = document.object();

    const QJsonValue error = root.value(QStringLiteral("error"));
    // An error that is null or a plain string does not stop the reading; the candidates are then
    // tried.
    if (error.isObject()) {
        const QJsonValue messageValue = error.toObject().value(QStringLiteral("message"));
        const QString message = messageValue.isString() ? messageValue.toString()
                                                        : QStringLiteral("[Невідома помилка API]");
        qWarning().noquote() << "API Error:" << message << "Status:"
                             << error.toObject().value(QStringLiteral("status")).toString();
        return {QStringLiteral("[Помилка API: %1]").arg(message), false};
    }

    const QJsonArray candidates = root.value(QStringLiteral("candidates")).toArray();
    if (!candidates.isEmpty() && candidates.first().isObject()) {
        const QJsonObject candidate = candidates.first().toObject();
        // A missing finishReason is accepted. Any value other than STOP is refused even if text
        // came with it, so a reply cut short with MAX_TOKENS does not count as an answer.
        if (candidate.contains(QStringLiteral("finishReason"))) {
            const QString reason = candidate.value(QStringLiteral("finishReason")).toString();
            if (reason != QLatin1String("STOP")) {
                qWarning().noquote() << "AI Response potentially blocked. Finish Reason:" << reason;
                return {QStringLiteral("[Відповідь не завершена або заблокована (Причина: %1)]")
                            .arg(reason),
                        false};
            }
        }
        const QJsonArray parts = candidate.value(QStringLiteral("content"))
                                     .toObject()
                                     .value(QStringLiteral("parts"))
                                     .toArray();
        if (!parts.isEmpty() && parts.first().isObject() &&
            parts.first().toObject().contains(QStringLiteral("text"))) {
            const QJsonValue text = parts.first().toObject().value(QStringLiteral("text"));
            if (!text.isString())
                return {notParsedText, false};
            // Text of blanks alone trims to nothing and counts as not answered.
            const QString answer = text.toString().trimmed();
            // An empty turn would make the next request invalid.
            return {answer, !answer.isEmpty()};
        }
    }

    qWarning().noquote() << "Could not find valid text part in Gemini response structure:"
                         << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return {notParsedText, false};
}

QString parseGeminiResponse(const QByteArray& body)
{
    return parseGeminiReply(body).text;
}
