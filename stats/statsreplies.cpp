/*
 * Turns reply bodies of the statistics API into values for the program or a text for the user,
 * without any network access. The readers check in a fixed order, first that the body is a JSON
 * object, then "status", then the shape of "data", and stop at the first failure.
 * parseAccountListReply returns the account id as decimal text, the form in which the player and
 * clan readers look up their entry under "data". playerSummaryHtml then builds the HTML from the
 * player's entry and the clan text.
 */
#include "stats/statsreplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtDebug>

// The reply body as a JSON object; false when it is anything else.
bool parseReplyObject(const QByteArray& body, QJsonObject& object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A body may be valid JSON and still be refused, such as a top-level array. The output object
    // is written only after this check, so a failed call leaves it as it was.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    object = document.object();
    return true;
}

QString apiErrorText(const QJsonObject& reply)
{
    // A missing "status", or one that is not a string, reads as an empty string here and so counts
    // as a failure.
    if (reply.value(QStringLiteral("status")).toString() == QStringLiteral("ok")) {
        return {};
    }
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (!error.isObject()) {
        return QStringLiteral("Невідома помилка API");
    }
    const QJsonValue message = error.toObject().value(QStringLiteral("message"));
    return message.isString() ? message.toString()
                              : QStringLiteral("Не вдалося прочитати помилку API");
}

namespace {

// A percentage with two decimals: ratio(1, 3) gives "33.33". The division is in floating point and
// has no check for zero, so the caller must make sure that whole is at least 1.
QString ratio(qint64 part, qint64 whole)
{
    // Fixed notation with "." whatever the locale: the figures read the same for every user.
    return QString::number(static_cast<double>(part) * 100.0 / static_cast<double>(whole), 'f', 2);
}

// The mean per battle with two decimals: 1000 over 3 battles gives "333.33". As with ratio,
// battles must not be zero.
QString average(qint64 total, qint64 battles)
{
    return QString::number(static_cast<double>(total) / static_cast<double>(battles), 'f', 2);
}

} // namespace

AccountListReply parseAccountListReply(const QByteArray& body, const QString& nickname)
{
    AccountListReply result;
    QJsonObject object;
    if (!parseReplyObject(body, object)) {
        result.error =
            QStringLiteral("Помилка: Не вдалося розпарсити JSON відповідь для ID гравця.");
        return result;
    }
    const QString apiError = apiErrorText(object);
    if (!apiError.isEmpty()) {
        result.error = QStringLiteral("Помилка API пошуку ID: %1").arg(apiError);
        return result;
    }
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!data.isArray()) {
        result.error = QStringLiteral(
            "Помилка: Неправильна структура відповіді API (відсутній масив 'data').");
        return result;
    }
    const QJsonArray players = data.toArray();
    if (players.isEmpty()) {
        result.error = QStringLiteral("Гравець з нікнеймом '%1' не знайдений.").arg(nickname);
        return result;
    }
    // Takes the first player the API lists. The id arrives as a JSON number and becomes text
    // because the later replies use it as an object key.
    result.accountId =
        QString::number(players.first().toObject().value(QStringLiteral("account_id")).toInteger());
    return result;
}

PlayerInfoReply parsePlayerInfoReply(const QByteArray& body, const QString& accountId)
{
    PlayerInfoReply result;
    QJsonObject object;
    if (!parseReplyObject(body, object)) {
        result.error =
            QStringLiteral("Помилка: Не вдалося розпарсити JSON відповідь статистики гравця.");
        return result;
    }
    const QString apiError = apiErrorText(object);
    if (!apiError.isEmpty()) {
        result.error = QStringLiteral("Помилка API статистики гравця: %1").arg(apiError);
        return result;
    }
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!data.isObject()) {
        result.error = QStringLiteral("Помилка: Неправильна структура відповіді API статистики "
                                      "(відсутній об'єкт 'data').");
        return result;
    }
    const QJsonValue player = data.toObject().value(accountId);
    // The entry may be null or the key absent altogether; both mean that there is nothing to show
    // for this id.
    if (player.isUndefined() || player.isNull()) {
        result.error = QStringLiteral("Помилка: Дані для гравця з ID ") + accountId +
                       QStringLiteral(" не знайдені у відповіді статистики.");
        return result;
    }
    // An entry that is not an object becomes an empty one here; playerSummaryHtml then reports it,
    // as it finds no "statistics" in it.
    result.player = player.toObject();
    return result;
}

QString parseClanInfoReply(const QByteArray& body, const QString& accountId)
{
    QJsonObject object;
    if (!parseReplyObject(body, object)) {
        qWarning() << "Failed to parse clan info JSON response.";
        return QStringLiteral("[Помилка даних]");
    }
    if (object.value(QStringLiteral("status")).toString() != QStringLiteral("ok") ||
        !object.value(QStringLiteral("data")).isObject()) {
        // toObject() on a missing or null value gives an empty object, so this chain needs no
        // checks between its steps: without an "error" the message is undefined and the fallback
        // text is logged.
        const QJsonValue message =
            object.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
        // noquote() keeps QDebug from putting the message in quotation marks and escaping its
        // characters.
        qWarning().noquote() << "API error getting clan info:"
                             << (message.isString() ? message.toString()
                                                    : QStringLiteral("Unknown API error"));
        return QStringLiteral("[Помилка API]");
    }
    const QJsonValue entry = object.value(QStringLiteral("data")).toObject().value(accountId);
    // The request itself succeeded, so a null or absent entry is read as a player without a clan,
    // not as an error.
    if (entry.isUndefined() || entry.isNull()) {
        return QStringLiteral("Без клану");
    }
    const QJsonValue tag =
        entry.toObject().value(QStringLiteral("clan")).toObject().value(QStringLiteral("tag"));
    return tag.isString() ? tag.toString() : QStringLiteral("[Немає тегу]");
}

std::optional<qint64> globalRatingOf(const QJsonObject& player)
{
    const QJsonValue rating = player.value(QStringLiteral("global_rating"));
    // True for a JSON number, zero included, so a rating of 0 stays distinct from a missing one.
    if (!rating.isDouble()) {
        return std::nullopt;
    }
    return rating.toInteger();
}

PlayerSummary playerSummaryHtml(const QJsonObject& player, const QString& nickname,
                                const QString& regionName, const QString& clanTag)
{
    PlayerSummary result;
    const QJsonValue statistics = player.value(QStringLiteral("statistics"));
    if (!statistics.isObject()) {
        result.error = QStringLiteral("Помилка: Відсутні дані статистики для відображення.");
        return result;
    }
    // If "all" is missing, this is an empty object and the figures below read 0; the summary then
    // shows the line about too few battles instead of an error.
    const QJsonObject all = statistics.toObject().value(QStringLiteral("all")).toObject();
    const auto integer = [&all](const char* name) {
        return all.value(QLatin1String(name)).toInteger();
    };
    const qint64 battles = integer("battles");
    const qint64 wins = integer("wins");
    const qint64 hits = integer("hits");
    const qint64 shots = integer("shots");
    const qint64 damageDealt = integer("damage_dealt");
    const qint64 xp = integer("xp");
    const int maxFrags = all.value(QStringLiteral("max_frags")).toInt();
    const int maxXp = all.value(QStringLiteral("max_xp")).toInt();

    // The nickname and the tag come from outside and go in as text, never as markup.
    QString& html = result.html;
    // Both values go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls, a "%2" inside the nickname would be replaced by the region name.
    html += QStringLiteral("<h3>Статистика гравця: %1 (%2)</h3>")
                .arg(nickname.toHtmlEscaped(), regionName.toHtmlEscaped());
    html += QStringLiteral("<p><b>Клан:</b> [%1]</p>").arg(clanTag.toHtmlEscaped());
    html += QStringLiteral("<hr>");
    // %L1 groups the digits by the default locale, unlike the figures from ratio and average.
    html += QStringLiteral("<p><b>Кількість боїв:</b> %L1</p>").arg(battles);
    const std::optional<qint64> rating = globalRatingOf(player);
    html += QStringLiteral("<p><b>Особистий рейтинг:</b> %1</p>")
                .arg(rating ? QStringLiteral("%L1").arg(*rating) : QStringLiteral("—"));
    // Keeps zero battles away from the divisions in the other branch.
    if (battles < 1) {
        html += QStringLiteral("<p><i>Недостатньо боїв для розрахунку середніх значень.</i></p>");
    } else {
        html += QStringLiteral("<p><b>Відсоток перемог:</b> %1%</p>").arg(ratio(wins, battles));
        // Shots need their own check: a player can have battles without having fired, and ratio
        // would divide by zero.
        if (shots < 1) {
            html += QStringLiteral("<p><b>Відсоток влучень:</b> 0.00%</p>");
        } else {
            html += QStringLiteral("<p><b>Відсоток влучень:</b> %1%</p>").arg(ratio(hits, shots));
        }
        html +=
            QStringLiteral("<p><b>Середня шкода:</b> %1</p>").arg(average(damageDealt, battles));
        html += QStringLiteral("<p><b>Середній досвід:</b> %1</p>").arg(average(xp, battles));
    }
    html += QStringLiteral("<p><b>Максимум знищено за бій:</b> %1</p>").arg(maxFrags);
    html += QStringLiteral("<p><b>Максимальний досвід за бій:</b> %1</p>").arg(maxXp);
    return result;
}
