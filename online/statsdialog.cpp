#include "online/statsdialog.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtDebug>

#include "online/credentials.h"
#include "online/servicesettings.h"

namespace {

const QString kTemplatePlaceholder = QStringLiteral(
    "Статистика гравця: \n Клан: \n Кількість боїв: \n Відсоток перемог: \n Відсоток влучень: \n"
    " Середня шкода: \n Середній досвід: \n Максимум знищено за бій: \n"
    " Максимальний досвід за бій: \n");

// The reply body as a JSON object; false when it is anything else.
bool parseObject(const QByteArray& body, QJsonObject& object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    object = document.object();
    return true;
}

// The text of a reply whose "status" is not "ok"; empty when the status is "ok".
QString apiErrorText(const QJsonObject& reply)
{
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

QString ratio(qint64 part, qint64 whole)
{
    // Fixed notation with "." whatever the locale: the figures read the same for every user.
    return QString::number(static_cast<double>(part) * 100.0 / static_cast<double>(whole), 'f', 2);
}

QString average(qint64 total, qint64 battles)
{
    return QString::number(static_cast<double>(total) / static_cast<double>(battles), 'f', 2);
}

} // namespace

StatsDialog::StatsDialog(QWidget* parent)
    : QDialog(parent), requestTimeout_(serviceRequestTimeout())
{
    networkManager = new QNetworkAccessManager(this);
    applicationId = wgApplicationId();
    baseUrl_ = statsApiBaseUrl();
    setupUi();
    connect(searchButton, &QPushButton::clicked, this, &StatsDialog::onSearchButtonClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

StatsDialog::~StatsDialog()
{
    // The manager dies with the dialog's children, after this object has stopped being a
    // StatsDialog; no reply may reach a slot on the way.
    disconnect(networkManager, nullptr, this, nullptr);
    if (pendingReply_) {
        pendingReply_->abort();
    }
}

void StatsDialog::setupUi()
{
    setWindowTitle(QStringLiteral("Статистика гравця World of Tanks"));
    setMinimumSize(550, 450);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Нікнейм:"), this));
    nicknameEdit = new QLineEdit(this);
    nicknameEdit->setObjectName(QStringLiteral("nicknameEdit"));
    nicknameEdit->setPlaceholderText(QStringLiteral("Введіть нікнейм гравця..."));
    searchRow->addWidget(nicknameEdit, 1);
    searchButton = new QPushButton(QStringLiteral("Пошук"), this);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchRow->addWidget(searchButton);
    layout->addLayout(searchRow);

    resultView = new QTextBrowser(this);
    resultView->setObjectName(QStringLiteral("resultView"));
    resultView->setReadOnly(true);
    resultView->setOpenExternalLinks(true);
    resultView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    resultView->setPlaceholderText(kTemplatePlaceholder);
    layout->addWidget(resultView);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setMinimumHeight(30);
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);
}

void StatsDialog::onSearchButtonClicked()
{
    const QString nickname = nicknameEdit->text().trimmed();
    if (nickname.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Помилка вводу"),
                             QStringLiteral("Будь ласка, введіть нікнейм гравця."));
        return;
    }
    currentNickname = nickname;
    resetForNewSearch();
    if (applicationId.isEmpty()) {
        showError(QStringLiteral(
            "Не налаштовано ідентифікатор застосунку Wargaming API (application_id). Вкажіть "
            "його в меню «Налаштування» → «Ключі API...» або у змінній середовища "
            "WG_APPLICATION_ID."));
        return;
    }
    requestAccountId(currentNickname);
}

void StatsDialog::resetForNewSearch()
{
    resultView->clear();
    resultView->setPlaceholderText(QStringLiteral("Йде пошук гравця '%1'...").arg(currentNickname));
    setSearchEnabled(false);
    accountId.clear();
    playerData = QJsonObject();
    disconnect(networkManager, &QNetworkAccessManager::finished, nullptr, nullptr);
    // Disconnected first, so the aborted reply's finished signal reaches no slot.
    if (pendingReply_) {
        QNetworkReply* abandoned = pendingReply_;
        pendingReply_ = nullptr;
        abandoned->abort();
        abandoned->deleteLater();
    }
}

QNetworkReply* StatsDialog::sendRequest(const QString& path,
                                        const QList<QPair<QString, QString>>& items)
{
    QUrlQuery query;
    query.setQueryItems(items);
    QUrl url = serviceUrl(baseUrl_, path);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(requestTimeout_.count()));
    pendingReply_ = networkManager->get(request);
    return pendingReply_;
}

void StatsDialog::requestAccountId(const QString& nickname)
{
    qInfo().noquote() << "Requesting Account ID for:" << nickname;
    connect(networkManager, &QNetworkAccessManager::finished, this,
            &StatsDialog::onAccountIdReplyFinished);
    sendRequest(QStringLiteral("/wot/account/list/"),
                {{QStringLiteral("application_id"), applicationId},
                 {QStringLiteral("search"), nickname},
                 {QStringLiteral("limit"), QStringLiteral("1")}});
}

void StatsDialog::requestPlayerInfo(const QString& playerAccountId)
{
    qInfo().noquote() << "Requesting Player Info for ID:" << playerAccountId;
    connect(networkManager, &QNetworkAccessManager::finished, this,
            &StatsDialog::onPlayerInfoReplyFinished);
    sendRequest(QStringLiteral("/wot/account/info/"),
                {{QStringLiteral("application_id"), applicationId},
                 {QStringLiteral("account_id"), playerAccountId}});
}

void StatsDialog::requestClanInfo(const QString& playerAccountId)
{
    qInfo().noquote() << "Requesting Clan Info for ID:" << playerAccountId;
    connect(networkManager, &QNetworkAccessManager::finished, this,
            &StatsDialog::onClanInfoReplyFinished);
    sendRequest(QStringLiteral("/wot/clans/accountinfo/"),
                {{QStringLiteral("application_id"), applicationId},
                 {QStringLiteral("account_id"), playerAccountId},
                 {QStringLiteral("fields"), QStringLiteral("clan.tag")}});
}

bool StatsDialog::isCurrentReply(QNetworkReply* reply) const
{
    if (reply != pendingReply_) {
        reply->deleteLater();
        return false;
    }
    return true;
}

QString StatsDialog::networkErrorText(QNetworkReply* reply) const
{
    if (reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError) {
        // Abandoned requests never get here, so a cancelled one is one that ran out of time.
        return QStringLiteral("Сервіс не відповів вчасно.");
    }
    // Qt names the whole URL in some error texts; its query carries the application id.
    QString text = reply->errorString();
    const QUrl url = reply->url();
    const QString withoutQuery = url.adjusted(QUrl::RemoveQuery).toString();
    text.replace(url.toString(QUrl::FullyEncoded), withoutQuery);
    text.replace(url.toString(), withoutQuery);
    if (!applicationId.isEmpty()) {
        text.replace(applicationId, QStringLiteral("***"));
    }
    return text;
}

void StatsDialog::onAccountIdReplyFinished(QNetworkReply* reply)
{
    if (!isCurrentReply(reply)) {
        return;
    }
    disconnect(networkManager, &QNetworkAccessManager::finished, this,
               &StatsDialog::onAccountIdReplyFinished);
    pendingReply_ = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        showError(QStringLiteral("Помилка мережі при пошуку ID: %1").arg(networkErrorText(reply)));
        return;
    }
    QJsonObject object;
    if (!parseObject(reply->readAll(), object)) {
        showError(QStringLiteral("Помилка: Не вдалося розпарсити JSON відповідь для ID гравця."));
        return;
    }
    const QString apiError = apiErrorText(object);
    if (!apiError.isEmpty()) {
        showError(QStringLiteral("Помилка API пошуку ID: %1").arg(apiError));
        return;
    }
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!data.isArray()) {
        showError(QStringLiteral(
            "Помилка: Неправильна структура відповіді API (відсутній масив 'data')."));
        return;
    }
    const QJsonArray players = data.toArray();
    if (players.isEmpty()) {
        showError(QStringLiteral("Гравець з нікнеймом '%1' не знайдений.").arg(currentNickname));
        return;
    }
    accountId =
        QString::number(players.first().toObject().value(QStringLiteral("account_id")).toInteger());
    qInfo().noquote() << "Account ID found:" << accountId;
    resultView->setPlaceholderText(
        QStringLiteral("Отримання статистики для ID: %1...").arg(accountId));
    requestPlayerInfo(accountId);
}

void StatsDialog::onPlayerInfoReplyFinished(QNetworkReply* reply)
{
    if (!isCurrentReply(reply)) {
        return;
    }
    disconnect(networkManager, &QNetworkAccessManager::finished, this,
               &StatsDialog::onPlayerInfoReplyFinished);
    pendingReply_ = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        showError(QStringLiteral("Помилка мережі при отриманні статистики: %1")
                      .arg(networkErrorText(reply)));
        return;
    }
    QJsonObject object;
    if (!parseObject(reply->readAll(), object)) {
        showError(
            QStringLiteral("Помилка: Не вдалося розпарсити JSON відповідь статистики гравця."));
        return;
    }
    const QString apiError = apiErrorText(object);
    if (!apiError.isEmpty()) {
        showError(QStringLiteral("Помилка API статистики гравця: %1").arg(apiError));
        return;
    }
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!data.isObject()) {
        showError(QStringLiteral("Помилка: Неправильна структура відповіді API статистики "
                                 "(відсутній об'єкт 'data')."));
        return;
    }
    const QJsonValue player = data.toObject().value(accountId);
    if (player.isUndefined() || player.isNull()) {
        showError(QStringLiteral("Помилка: Дані для гравця з ID ") + accountId +
                  QStringLiteral(" не знайдені у відповіді статистики."));
        return;
    }
    playerData = player.toObject();
    qInfo() << "Player stats data received.";
    resultView->setPlaceholderText(
        QStringLiteral("Отримання інформації про клан для ID: %1...").arg(accountId));
    requestClanInfo(accountId);
}

void StatsDialog::onClanInfoReplyFinished(QNetworkReply* reply)
{
    if (!isCurrentReply(reply)) {
        return;
    }
    disconnect(networkManager, &QNetworkAccessManager::finished, this,
               &StatsDialog::onClanInfoReplyFinished);
    pendingReply_ = nullptr;

    QString tag;
    QJsonObject object;
    if (reply->error() != QNetworkReply::NoError) {
        tag = QStringLiteral("[Помилка мережі]");
        qWarning().noquote() << "Network error requesting clan info:" << networkErrorText(reply);
    } else if (!parseObject(reply->readAll(), object)) {
        tag = QStringLiteral("[Помилка даних]");
        qWarning() << "Failed to parse clan info JSON response.";
    } else if (object.value(QStringLiteral("status")).toString() != QStringLiteral("ok") ||
               !object.value(QStringLiteral("data")).isObject()) {
        tag = QStringLiteral("[Помилка API]");
        const QJsonValue message =
            object.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
        qWarning().noquote() << "API error getting clan info:"
                             << (message.isString() ? message.toString()
                                                    : QStringLiteral("Unknown API error"));
    } else {
        const QJsonValue entry = object.value(QStringLiteral("data")).toObject().value(accountId);
        if (entry.isUndefined() || entry.isNull()) {
            tag = QStringLiteral("Без клану");
        } else {
            const QJsonValue clanTagValue = entry.toObject()
                                                .value(QStringLiteral("clan"))
                                                .toObject()
                                                .value(QStringLiteral("tag"));
            tag =
                clanTagValue.isString() ? clanTagValue.toString() : QStringLiteral("[Немає тегу]");
        }
    }
    reply->deleteLater();
    clanTag = tag;
    qInfo().noquote() << "Clan info processed. Tag:" << clanTag;
    displayStats();
    setSearchEnabled(true);
}

void StatsDialog::displayStats()
{
    resultView->clear();
    const QJsonValue statistics = playerData.value(QStringLiteral("statistics"));
    if (!statistics.isObject()) {
        showError(QStringLiteral("Помилка: Відсутні дані статистики для відображення."));
        return;
    }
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
    QString html;
    html += QStringLiteral("<h3>Статистика гравця: %1</h3>").arg(currentNickname.toHtmlEscaped());
    html += QStringLiteral("<p><b>Клан:</b> [%1]</p>").arg(clanTag.toHtmlEscaped());
    html += QStringLiteral("<hr>");
    html += QStringLiteral("<p><b>Кількість боїв:</b> %L1</p>").arg(battles);
    if (battles < 1) {
        html += QStringLiteral("<p><i>Недостатньо боїв для розрахунку середніх значень.</i></p>");
    } else {
        html += QStringLiteral("<p><b>Відсоток перемог:</b> %1%</p>").arg(ratio(wins, battles));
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
    resultView->setHtml(html);
}

void StatsDialog::showError(const QString& message)
{
    qWarning().noquote() << "StatsDialog Error:" << message;
    // Error texts carry nicknames and the service's own messages: shown as text, not markup.
    resultView->setHtml(QStringLiteral("<font color='red'><b>Помилка:</b><br>%1</font>")
                            .arg(message.toHtmlEscaped()));
    setSearchEnabled(true);
}

void StatsDialog::setSearchEnabled(bool enabled)
{
    searchButton->setEnabled(enabled);
    nicknameEdit->setEnabled(enabled);
}
