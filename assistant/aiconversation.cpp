/*
 * Builds the JSON body of a generateContent request from the instruction parts, earlier exchanges
 * and the new question. exchangesToSend picks how much history fits, while generateContentBody
 * writes whatever history it is given without checking the bounds, so a caller has to trim the
 * history first. Small helpers make the nested pieces, and the reply schema goes in only when a
 * JSON reply is asked for. No state is kept between calls.
 */
#include "assistant/aiconversation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject textPart(const QString& text)
{
    return QJsonObject{{QStringLiteral("text"), text}};
}

QJsonObject turn(const char* role, const QString& text)
{
    return QJsonObject{{QStringLiteral("role"), QLatin1String(role)},
                       {QStringLiteral("parts"), QJsonArray{textPart(text)}}};
}

QJsonObject stringField(const QString& description)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("STRING")},
                       {QStringLiteral("description"), description}};
}

// The reply's shape. The descriptions tell the model what belongs in each field; the fields
// themselves are all the dialog reads.
QJsonObject replySchema()
{
    // Serves both as the required list and as the field order; a name added to the properties but
    // not here would be optional to the model.
    const QStringList changeFields = {QStringLiteral("category"), QStringLiteral("key"),
                                      QStringLiteral("value"), QStringLiteral("reason")};
    const QJsonObject change{
        {QStringLiteral("type"), QStringLiteral("OBJECT")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("category"),
              stringField(QStringLiteral("Категорія налаштування точно як у списку."))},
             {QStringLiteral("key"),
              stringField(QStringLiteral("Ключ налаштування точно як у списку."))},
             {QStringLiteral("value"),
              stringField(QStringLiteral("Нове значення в дозволених для цього налаштування "
                                         "межах і форматі."))},
             {QStringLiteral("reason"), stringField(QStringLiteral("Коротко, навіщо ця зміна."))},
         }},
        {QStringLiteral("required"), QJsonArray::fromStringList(changeFields)},
        {QStringLiteral("propertyOrdering"), QJsonArray::fromStringList(changeFields)},
    };
    // The answer is ordered ahead of the changes, and both are required, so a reply without
    // proposals is to carry an empty array.
    const QStringList fields = {QStringLiteral("answer"), QStringLiteral("changes")};
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("OBJECT")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("answer"),
              stringField(QStringLiteral("Відповідь гравцеві звичайним текстом."))},
             {QStringLiteral("changes"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("ARRAY")},
                          {QStringLiteral("description"),
                           QStringLiteral("Конкретні зміни налаштувань гравця, лише для "
                                          "налаштувань зі списку поточних і лише коли вони "
                                          "доречні; інакше порожній масив.")},
                          {QStringLiteral("items"), change}}},
         }},
        {QStringLiteral("required"), QJsonArray::fromStringList(fields)},
        {QStringLiteral("propertyOrdering"), QJsonArray::fromStringList(fields)},
    };
}

} // namespace

QList<ChatExchange> exchangesToSend(const QList<ChatExchange>& exchanges)
{
    qsizetype characters = 0;
    // Walks back from the newest exchange; first ends as the index of the oldest one to send. With
    // exchanges of 30000, 25000 and 10000 characters, oldest first, the sum goes 10000, 35000, and
    // 65000 would pass 60000, so first stays 1 and the last two go out.
    qsizetype first = exchanges.size();
    while (first > 0 && exchanges.size() - first < aiconversation::kMaxSentExchanges) {
        const ChatExchange& older = exchanges[first - 1];
        const qsizetype size = older.question.size() + older.reply.size();
        // A sum of exactly the limit still fits. Stopping here instead of trying older, shorter
        // exchanges keeps the history without gaps; if the newest exchange alone is too long, the
        // result is empty.
        if (characters + size > aiconversation::kMaxSentCharacters)
            break;
        characters += size;
        --first;
    }
    return exchanges.mid(first);
}

QByteArray generateContentBody(const ChatRequest& request)
{
    QJsonArray systemParts;
    for (const QString& text : request.systemParts)
        systemParts.append(textPart(text));

    QJsonArray contents;
    for (const ChatExchange& exchange : request.history) {
        contents.append(turn("user", exchange.question));
        // The reply goes back as it was stored, so a JSON reply is repeated as JSON text inside
        // the turn.
        contents.append(turn("model", exchange.reply));
    }
    contents.append(turn("user", request.question));

    QJsonObject root{
        {QStringLiteral("systemInstruction"), QJsonObject{{QStringLiteral("parts"), systemParts}}},
        {QStringLiteral("contents"), contents},
    };
    if (request.jsonReply) {
        root.insert(
            QStringLiteral("generationConfig"),
            QJsonObject{{QStringLiteral("responseMimeType"), QStringLiteral("application/json")},
                        {QStringLiteral("responseSchema"), replySchema()}});
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
