/*
 * Looks up a player with three requests in a row: account id, statistics, clan tag. Each request
 * connects its own slot to the manager's finished signal; the slot disconnects itself, stores its
 * result and starts the next step, and the last one calls displayStats. pendingReply_ marks the
 * one reply still wanted, and replies other than that are dropped. A failure in the first two
 * steps ends the search in showError, while a failed clan request only puts a note in place of the
 * tag. The search controls stay disabled from resetForNewSearch until a result or an error
 * appears.
 */
#include "online/statsdialog.h"

#include "online/credentials.h"
#include "online/replyguard.h"
#include "online/servicesettings.h"
#include "online/statsreplies.h"
#include "validation/plainmessagebox.h"

#include <QHBoxLayout>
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

namespace {

const QString kTemplatePlaceholder = QStringLiteral(
    "Статистика гравця: \n Клан: \n Кількість боїв: \n Відсоток перемог: \n Відсоток влучень: \n"
    " Середня шкода: \n Середній досвід: \n Максимум знищено за бій: \n"
    " Максимальний досвід за бій: \n");

} // namespace

// The requests use the timeout, application id and base URL copied here instead of asking the
// settings each time. No slot is connected to the manager yet, because each step connects the one
// that fits its reply.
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
    // Aborting emits finished at once, so the disconnect above has to come first. The reply is a
    // child of the manager and is deleted with it.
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
    // Breaking an overlong word anywhere costs Qt time that grows with the square of its length;
    // such a word (in a service's error message) runs past the edge instead.
    resultView->setWordWrapMode(QTextOption::WordWrap);
    // Visible only while the view is empty. The first search replaces it with progress texts,
    // which appear in the same way.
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
    // Returns before the reset, so an earlier result stays on screen.
    if (nickname.isEmpty()) {
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Помилка вводу"),
                         QStringLiteral("Будь ласка, введіть нікнейм гравця."));
        return;
    }
    // Set before the reset, which names the player in its progress text, and used again when the
    // replies are parsed and shown.
    currentNickname = nickname;
    resetForNewSearch();
    // Checked after the reset, so an old result is gone before the error appears; showError also
    // enables the controls that the reset disabled.
    if (applicationId.isEmpty()) {
        showError(QStringLiteral(
            "Не налаштовано ідентифікатор застосунку Wargaming API (application_id). Вкажіть "
            "його в меню «Налаштування» → «Ключі API...» або у змінній середовища "
            "WG_APPLICATION_ID."));
        return;
    }
    requestAccountId(currentNickname);
}

// Brings the dialog to a known state whichever step the previous search had reached: empty view,
// locked controls, no stored player, no connected slot and no reply pending.
void StatsDialog::resetForNewSearch()
{
    resultView->clear();
    resultView->setPlaceholderText(QStringLiteral("Йде пошук гравця '%1'...").arg(currentNickname));
    setSearchEnabled(false);
    accountId.clear();
    playerData = QJsonObject();
    // The null arguments drop each finished connection of the manager, so the step that was
    // waiting need not be known.
    disconnect(networkManager, &QNetworkAccessManager::finished, nullptr, nullptr);
    // Disconnected first, so the aborted reply's finished signal reaches no slot.
    if (pendingReply_) {
        QNetworkReply* abandoned = pendingReply_;
        pendingReply_ = nullptr;
        abandoned->abort();
        abandoned->deleteLater();
    }
}

// Sends a GET request and records it as the one reply that isCurrentReply accepts. There is room
// for just one, so the previous step must be over before this is called.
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
    guardReply(pendingReply_, requestTimeout_, servicesettings::kMaxReplyBytes);
    return pendingReply_;
}

void StatsDialog::requestAccountId(const QString& nickname)
{
    qInfo().noquote() << "Requesting Account ID for:" << nickname;
    // Connected for this step only. If the slots of two steps were connected together, one
    // finished signal would reach both, and a reply would be parsed as the wrong kind.
    connect(networkManager, &QNetworkAccessManager::finished, this,
            &StatsDialog::onAccountIdReplyFinished);
    sendRequest(QStringLiteral("/wot/account/list/"),
                {{QStringLiteral("application_id"), applicationId},
                 {QStringLiteral("search"), nickname},
                 {QStringLiteral("limit"), QStringLiteral("1")},
                 // The default search matches names that start with the text: a name that does
                 // not exist would show another player's statistics.
                 {QStringLiteral("type"), QStringLiteral("exact")}});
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

// The last step, started only once the statistics are stored. The fields item narrows the answer
// to the tag, the one value used from it.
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

// Has a side effect: a reply that is not the pending one is queued for deletion here, so the
// caller must simply return and leave it alone.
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
    // Comes before the cancel test, because an abort for size would otherwise be described as a
    // timeout.
    if (replyTooLarge(reply)) {
        return QStringLiteral("Відповідь сервісу завелика.");
    }
    if (reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError) {
        // Abandoned requests never get here, so a cancelled one is one that ran out of time.
        return QStringLiteral("Сервіс не відповів вчасно.");
    }
    // Qt names the whole URL in some error texts; its query carries the application id.
    QString text = reply->errorString();
    const QUrl url = reply->url();
    const QString withoutQuery = url.adjusted(QUrl::RemoveQuery).toString();
    // Qt may write the URL fully encoded or in its readable form, so both spellings are replaced.
    // For example, /wot/account/list/?application_id=abc&search=x is cut down to
    // /wot/account/list/.
    text.replace(url.toString(QUrl::FullyEncoded), withoutQuery);
    text.replace(url.toString(), withoutQuery);
    // Covers an id that appears apart from the whole URL. The test for empty matters, since
    // replacing an empty string would insert the stars around each character.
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
    // Must be cleared before requestPlayerInfo stores the next reply here. Clearing it afterwards
    // would forget the new reply, and isCurrentReply would then discard it.
    pendingReply_ = nullptr;
    // Only queued, so the reply can still be checked and read until control returns to the event
    // loop.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        showError(QStringLiteral("Помилка мережі при пошуку ID: %1").arg(networkErrorText(reply)));
        return;
    }
    const AccountListReply found = parseAccountListReply(reply->readAll(), currentNickname);
    if (!found.error.isEmpty()) {
        showError(found.error);
        return;
    }
    // Kept in the member because both later requests ask for it and both of their parsers are
    // given it.
    accountId = found.accountId;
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
    const PlayerInfoReply info = parsePlayerInfoReply(reply->readAll(), accountId);
    if (!info.error.isEmpty()) {
        showError(info.error);
        return;
    }
    // Held back until the clan step is over; until then the view shows only progress text.
    playerData = info.player;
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
    // The clan tag is an extra: on failure the note takes its place, the cause goes to the log,
    // and the statistics are still displayed.
    if (reply->error() != QNetworkReply::NoError) {
        tag = QStringLiteral("[Помилка мережі]");
        qWarning().noquote() << "Network error requesting clan info:" << networkErrorText(reply);
    } else {
        tag = parseClanInfoReply(reply->readAll(), accountId);
    }
    reply->deleteLater();
    clanTag = tag;
    qInfo().noquote() << "Clan info processed. Tag:" << clanTag;
    displayStats();
    // Needed for the successful path; when displayStats ended in showError the controls are
    // already enabled and this changes nothing.
    setSearchEnabled(true);
}

void StatsDialog::displayStats()
{
    resultView->clear();
    const PlayerSummary summary = playerSummaryHtml(playerData, currentNickname, clanTag);
    // The summary can fail although the requests succeeded, in which case showError fills the view
    // cleared above.
    if (!summary.error.isEmpty()) {
        showError(summary.error);
        return;
    }
    // Used as markup just as it comes, unlike the text in showError, so any escaping of the
    // nickname and tag is up to playerSummaryHtml.
    resultView->setHtml(summary.html);
}

// Ends a search that failed: it logs, shows the message and unlocks the controls, so callers only
// have to return.
void StatsDialog::showError(const QString& message)
{
    qWarning().noquote() << "StatsDialog Error:" << message;
    // Error texts carry nicknames and the service's own messages: shown as text, not markup.
    resultView->setHtml(QStringLiteral("<font color='red'><b>Помилка:</b><br>%1</font>")
                            .arg(message.toHtmlEscaped()));
    setSearchEnabled(true);
}

// Field and button are switched together, so neither can start or alter a search while one is
// running.
void StatsDialog::setSearchEnabled(bool enabled)
{
    searchButton->setEnabled(enabled);
    nicknameEdit->setEnabled(enabled);
}
