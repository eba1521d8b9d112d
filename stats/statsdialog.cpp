/*
 * Looks up a player through a chain of network requests and shows the result in three tabs. The
 * account id, player data, clan tag, vehicle statistics and, when the cached vehicle list does not
 * suffice, the encyclopedia pages are fetched one after another, each reply slot starting the next
 * step. pendingReply_ holds the one request under way, and the manager's finished signal is
 * connected to the slot that waits for it; takeReply undoes both. The search controls stay
 * disabled from resetForNewSearch until the lookup ends or fails. Once the overall statistics are
 * shown, later failures touch only the vehicle and chart tabs.
 */
#include "stats/statsdialog.h"

#include "services/credentials.h"
#include "services/replyguard.h"
#include "services/servicesettings.h"
#include "stats/statschart.h"
#include "stats/statsreplies.h"
#include "stats/vehicletable.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"
#include "validation/plainmessagebox.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// The text view shows this only while it is empty, so clearing the view brings the template back.
const QString kTemplatePlaceholder = QStringLiteral(
    "Статистика гравця: \n Клан: \n Кількість боїв: \n Відсоток перемог: \n Відсоток влучень: \n"
    " Середня шкода: \n Середній досвід: \n Максимум знищено за бій: \n"
    " Максимальний досвід за бій: \n");

// A relative path, so it resolves against the working directory of the process.
const std::filesystem::path kUserData = "User Data";
// Must stay below kUserData: constants in one source file are initialised in the order they are
// defined.
const std::filesystem::path kHistoryFile = kUserData / "stats_history.json";
const QString kDeveloperRoomUrl = QStringLiteral("https://developers.wargaming.net/applications/");
// The encyclopedia has some seven pages of 100; anything far beyond is a service gone wrong.
constexpr int kMaxEncyclopediaPages = 50;

// What the game allows in a player's name; anything else can only come back as a service error.
bool isPossibleNickname(const QString& nickname)
{
    // Static, so the pattern is compiled once. "Tank_1" passes; "ab" is too short and "a-b-c" has
    // a character outside the set.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]{3,24}$"));
    return pattern.match(nickname).hasMatch();
}

// The label starts hidden and appears through showStatus. Its parent owns it.
QLabel* statusLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // By default Qt guesses whether a text is markup; the reasons shown here can come from the
    // service and must appear literally.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

} // namespace

StatsDialog::StatsDialog(QWidget* parent) : QDialog(parent)
{
    networkManager = new QNetworkAccessManager(this);
    // Read once for the life of the dialog, unlike the timeout, which sendRequest reads for each
    // request.
    applicationId = wgApplicationId();
    region_ = storedStatsRegion();
    // Needs region_, from which it selects the combo box entry. The signals are connected
    // afterwards, so that this first selection does not run onRegionChanged and store the region
    // again.
    setupUi();
    connect(searchButton, &QPushButton::clicked, this, &StatsDialog::onSearchButtonClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(regionComboBox, &QComboBox::currentIndexChanged, this, &StatsDialog::onRegionChanged);
}

StatsDialog::~StatsDialog()
{
    // The manager dies with the dialog's children, after this object has stopped being a
    // StatsDialog; no reply may reach a slot on the way.
    disconnect(networkManager, nullptr, this, nullptr);
    // abort() emits finished at once, which is why the disconnect has to come first. The reply is
    // a child of the manager and is deleted with it.
    if (pendingReply_) {
        pendingReply_->abort();
    }
}

// Only fills the field; the search waits for the button.
void StatsDialog::setNickname(const QString& nickname)
{
    nicknameEdit->setText(nickname);
}

// Builds the widgets, whose parents own them, and leaves the dialog in the state it has before a
// lookup: empty table, charts without data and the template in the overall tab.
void StatsDialog::setupUi()
{
    setWindowTitle(QStringLiteral("Статистика гравця World of Tanks"));
    setMinimumSize(550, 450);
    resize(860, 640);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* searchRow = new QHBoxLayout;
    regionComboBox = new QComboBox(this);
    regionComboBox->setObjectName(QStringLiteral("regionComboBox"));
    for (const StatsRegionInfo& info : statsRegions()) {
        // The region's code travels as item data, and the slots read that rather than the label or
        // the index, so labels and order can change freely.
        regionComboBox->addItem(info.label, QString::fromLatin1(info.code));
    }
    regionComboBox->setCurrentIndex(
        regionComboBox->findData(QString::fromLatin1(statsRegionInfo(region_).code)));
    searchRow->addWidget(regionComboBox);
    searchRow->addWidget(new QLabel(QStringLiteral("Нікнейм:"), this));
    nicknameEdit = new QLineEdit(this);
    nicknameEdit->setObjectName(QStringLiteral("nicknameEdit"));
    nicknameEdit->setPlaceholderText(QStringLiteral("Введіть нікнейм гравця..."));
    searchRow->addWidget(nicknameEdit, 1);
    searchButton = new QPushButton(QStringLiteral("Пошук"), this);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchRow->addWidget(searchButton);
    layout->addLayout(searchRow);

    resultTabs = new QTabWidget(this);
    resultTabs->setObjectName(QStringLiteral("resultTabs"));
    resultTabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    resultView = new QTextBrowser(resultTabs);
    resultView->setObjectName(QStringLiteral("resultView"));
    resultView->setReadOnly(true);
    // Lets the link in showMissingApplicationId open in the user's browser.
    resultView->setOpenExternalLinks(true);
    resultView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Breaking an overlong word anywhere costs Qt time that grows with the square of its length;
    // such a word (in a service's error message) runs past the edge instead.
    resultView->setWordWrapMode(QTextOption::WordWrap);
    resultView->setPlaceholderText(kTemplatePlaceholder);
    resultTabs->addTab(resultView, QStringLiteral("Загалом"));

    auto* vehiclesPage = new QWidget(resultTabs);
    auto* vehiclesLayout = new QVBoxLayout(vehiclesPage);
    vehiclesStatusLabel = statusLabel(QStringLiteral("vehiclesStatusLabel"), vehiclesPage);
    vehiclesLayout->addWidget(vehiclesStatusLabel);
    vehiclesTable = new QTableView(vehiclesPage);
    vehiclesTable->setObjectName(QStringLiteral("vehiclesTable"));
    // Done once here, before anything passes the table to fillVehicleTable.
    setupVehicleTable(vehiclesTable);
    vehiclesLayout->addWidget(vehiclesTable, 1);
    resultTabs->addTab(vehiclesPage, QStringLiteral("Техніка"));

    auto* chartsPage = new QWidget(resultTabs);
    auto* chartsLayout = new QVBoxLayout(chartsPage);
    chartsStatusLabel = statusLabel(QStringLiteral("chartsStatusLabel"), chartsPage);
    chartsLayout->addWidget(chartsStatusLabel);
    tierChart = new StatsChart(chartsPage);
    tierChart->setObjectName(QStringLiteral("tierChart"));
    chartsLayout->addWidget(tierChart, 1);
    historyChart = new StatsChart(chartsPage);
    historyChart->setObjectName(QStringLiteral("historyChart"));
    chartsLayout->addWidget(historyChart, 1);
    historyHintLabel = new QLabel(
        QStringLiteral("Графік відсотка перемог за часом з'явиться після другого пошуку цього "
                       "гравця в цьому регіоні."),
        chartsPage);
    historyHintLabel->setObjectName(QStringLiteral("historyHintLabel"));
    historyHintLabel->setWordWrap(true);
    historyHintLabel->setAlignment(Qt::AlignCenter);
    chartsLayout->addWidget(historyHintLabel);
    tierChart->setData(tierChartData({}));
    // Needs both the chart and the hint label, since it shows one and hides the other; it must
    // stay below their creation.
    showHistoryChart({});
    resultTabs->addTab(chartsPage, QStringLiteral("Графіки"));
    layout->addWidget(resultTabs);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setMinimumHeight(30);
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);
}

// Remembers the choice for later sessions and empties the tabs. region_ is left alone until the
// next search takes it from the combo box, and the box is disabled during a lookup, so a running
// one does not lose its results here.
void StatsDialog::onRegionChanged(int index)
{
    storeStatsRegion(statsRegionFromCode(regionComboBox->itemData(index).toString()));
    // What is on screen belongs to the other region.
    clearResults();
    resultView->setPlaceholderText(kTemplatePlaceholder);
}

// An empty name only brings up a message and leaves the last results in place. The other refusals
// come after the reset, so their error text replaces what was shown.
void StatsDialog::onSearchButtonClicked()
{
    const QString nickname = nicknameEdit->text().trimmed();
    if (nickname.isEmpty()) {
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Помилка вводу"),
                         QStringLiteral("Будь ласка, введіть нікнейм гравця."));
        return;
    }
    currentNickname = nickname;
    // Region and base URL are fixed once per lookup: the requests of the chain, the history entry
    // and the cache file all use the same region.
    region_ = statsRegionFromCode(regionComboBox->currentData().toString());
    baseUrl_ = statsApiBaseUrl(region_);
    // Disables the search controls, so any way out below must enable them again; showError and
    // showMissingApplicationId both do.
    resetForNewSearch();
    if (!isPossibleNickname(nickname)) {
        showError(QStringLiteral("Нікнейм гравця може містити лише латинські літери, цифри та "
                                 "знак _ (від 3 до 24 символів)."));
        return;
    }
    if (applicationId.isEmpty()) {
        showMissingApplicationId();
        return;
    }
    requestAccountId(currentNickname);
}

// Empties what is shown in the three tabs but leaves the state of the lookup alone, as a change of
// region calls it too.
void StatsDialog::clearResults()
{
    resultView->clear();
    fillVehicleTable(vehiclesTable, {});
    vehiclesStatusLabel->hide();
    chartsStatusLabel->hide();
    tierChart->setData(tierChartData({}));
    showHistoryChart({});
}

// Brings the dialog back to a state in which no reply is awaited and no data of the last lookup is
// left. It must run before the first request, because takeReply accepts only the reply in
// pendingReply_.
void StatsDialog::resetForNewSearch()
{
    clearResults();
    resultView->setPlaceholderText(QStringLiteral("Йде пошук гравця '%1'...").arg(currentNickname));
    setSearchEnabled(false);
    accountId.clear();
    playerData = QJsonObject();
    playedVehicles_.clear();
    fetchedVehicles_.clear();
    // showEncyclopediaError falls back on this copy, which may belong to another region's lookup.
    outdatedCache_ = {};
    encyclopediaPage_ = 0;
    // The null receiver and slot drop every connection of the signal, whichever step was being
    // waited for.
    disconnect(networkManager, &QNetworkAccessManager::finished, nullptr, nullptr);
    // Disconnected first, so the aborted reply's finished signal reaches no slot.
    if (pendingReply_) {
        QNetworkReply* abandoned = pendingReply_;
        // Cleared before abort(), which emits finished at once, so that the abandoned reply no
        // longer counts as the current one.
        pendingReply_ = nullptr;
        abandoned->abort();
        abandoned->deleteLater();
    }
}

// The requests of the chain all go out through here. The caller connects its slot first; this
// method then makes the reply the current one by storing it in pendingReply_, which takeReply
// compares later.
QNetworkReply* StatsDialog::sendRequest(const QString& path,
                                        const QList<QPair<QString, QString>>& items)
{
    QUrlQuery query;
    query.setQueryItems(items);
    QUrl url = serviceUrl(baseUrl_, path);
    url.setQuery(query);
    QNetworkRequest request(url);
    // Read for each request, so that a changed setting counts from the next one on.
    const std::chrono::milliseconds timeout = serviceRequestTimeout();
    // Qt counts this from the last data received, not from the start of the request. The value
    // comes from an int, so the cast loses nothing.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    pendingReply_ = networkManager->get(request);
    // Given the same timeout and the size limit; networkErrorText later asks replyTooLarge whether
    // the reply ran into that limit.
    guardReply(pendingReply_, timeout, servicesettings::kMaxReplyBytes);
    return pendingReply_;
}

// First step. The finished signal belongs to the manager and not to one reply, so each request
// method connects just its own slot and takeReply disconnects it again; a slot left connected
// would also receive the next step's reply.
void StatsDialog::requestAccountId(const QString& nickname)
{
    qInfo().noquote() << "Requesting Account ID for:" << nickname;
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

// Second step. No list of fields is sent, as the player object feeds both the summary and the
// history snapshot in displayStats.
void StatsDialog::requestPlayerInfo(const QString& playerAccountId)
{
    qInfo().noquote() << "Requesting Player Info for ID:" << playerAccountId;
    connect(networkManager, &QNetworkAccessManager::finished, this,
            &StatsDialog::onPlayerInfoReplyFinished);
    sendRequest(QStringLiteral("/wot/account/info/"),
                {{QStringLiteral("application_id"), applicationId},
                 {QStringLiteral("account_id"), playerAccountId}});
}

// Third step, which needs just the clan's tag. Its failure does not stop the lookup.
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

// Runs after the overall tab is filled, so progress is shown in the vehicle tab instead of the
// placeholder. The list of fields keeps the reply small, which matters under the limit of
// kMaxReplyBytes for players with many vehicles.
void StatsDialog::requestVehicleStats(const QString& playerAccountId)
{
    qInfo().noquote() << "Requesting Vehicle Stats for ID:" << playerAccountId;
    showStatus(vehiclesStatusLabel, QStringLiteral("Отримання статистики техніки..."), false);
    connect(networkManager, &QNetworkAccessManager::finished, this,
            &StatsDialog::onVehicleStatsReplyFinished);
    sendRequest(
        QStringLiteral("/wot/tanks/stats/"),
        {{QStringLiteral("application_id"), applicationId},
         {QStringLiteral("account_id"), playerAccountId},
         {QStringLiteral("fields"),
          QStringLiteral("tank_id,mark_of_mastery,all.battles,all.wins,all.damage_dealt")}});
}

void StatsDialog::requestEncyclopediaPage(int page)
{
    qInfo().noquote() << "Requesting Vehicle Encyclopedia page:" << page;
    // The reply slot reads this to decide whether another page follows.
    encyclopediaPage_ = page;
    showStatus(vehiclesStatusLabel, QStringLiteral("Оновлення довідника техніки..."), false);
    // Connected anew for each page, because takeReply has disconnected the slot when the previous
    // page arrived.
    connect(networkManager, &QNetworkAccessManager::finished, this,
            &StatsDialog::onEncyclopediaReplyFinished);
    sendRequest(QStringLiteral("/wot/encyclopedia/vehicles/"),
                {{QStringLiteral("application_id"), applicationId},
                 {QStringLiteral("language"), QStringLiteral("en")},
                 {QStringLiteral("fields"), QStringLiteral("name,tier,type,nation")},
                 {QStringLiteral("limit"), QStringLiteral("100")},
                 {QStringLiteral("page_no"), QString::number(page)}});
}

// The frame every reply slot shares: a reply of an abandoned lookup is only released; the
// current one disconnects its slot and is released once read.
bool StatsDialog::takeReply(QNetworkReply* reply, void (StatsDialog::*slot)(QNetworkReply*))
{
    // Comparing the pointers is enough: at most one request is current, and pendingReply_ is null
    // between steps.
    if (reply != pendingReply_) {
        reply->deleteLater();
        return false;
    }
    disconnect(networkManager, &QNetworkAccessManager::finished, this, slot);
    pendingReply_ = nullptr;
    // Deletion waits for the event loop, so the slot that called can still read the error and the
    // body after this returns.
    reply->deleteLater();
    return true;
}

// Gives a text fit for the screen and the log. The size limit is checked before the error code, so
// its message wins when both apply.
QString StatsDialog::networkErrorText(QNetworkReply* reply) const
{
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
    // The error text may hold the URL encoded or decoded, so both forms are replaced by the URL
    // without its query. An address ending in "/list/?application_id=abc&search=x" is cut to
    // "/list/".
    const QUrl url = reply->url();
    const QString withoutQuery = url.adjusted(QUrl::RemoveQuery).toString();
    text.replace(url.toString(QUrl::FullyEncoded), withoutQuery);
    text.replace(url.toString(), withoutQuery);
    // Catches the id where it stands outside a whole URL. The check is needed because an empty
    // search text matches at every position and would fill the message with asterisks.
    if (!applicationId.isEmpty()) {
        text.replace(applicationId, QStringLiteral("***"));
    }
    return text;
}

// A network failure or an error found in the reply ends the lookup through showError, as no later
// step can work without an account id.
void StatsDialog::onAccountIdReplyFinished(QNetworkReply* reply)
{
    if (!takeReply(reply, &StatsDialog::onAccountIdReplyFinished)) {
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        showError(QStringLiteral("Помилка мережі при пошуку ID: %1").arg(networkErrorText(reply)));
        return;
    }
    const AccountListReply found = parseAccountListReply(reply->readAll(), currentNickname);
    if (!found.error.isEmpty()) {
        showError(found.error);
        return;
    }
    // Kept for the whole lookup: the later requests send it, and the parsers use it to find the
    // player in their replies.
    accountId = found.accountId;
    qInfo().noquote() << "Account ID found:" << accountId;
    resultView->setPlaceholderText(
        QStringLiteral("Отримання статистики для ID: %1...").arg(accountId));
    requestPlayerInfo(accountId);
}

// Still a step the lookup cannot do without, so failures end it through showError.
void StatsDialog::onPlayerInfoReplyFinished(QNetworkReply* reply)
{
    if (!takeReply(reply, &StatsDialog::onPlayerInfoReplyFinished)) {
        return;
    }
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
    // Held back until the clan step is over; displayStats then shows both together.
    playerData = info.player;
    qInfo() << "Player stats data received.";
    resultView->setPlaceholderText(
        QStringLiteral("Отримання інформації про клан для ID: %1...").arg(accountId));
    requestClanInfo(accountId);
}

// Whatever comes back, the lookup goes on to displayStats: a network failure only puts a note
// where the clan tag would be, and the reason goes to the log.
void StatsDialog::onClanInfoReplyFinished(QNetworkReply* reply)
{
    if (!takeReply(reply, &StatsDialog::onClanInfoReplyFinished)) {
        return;
    }
    QString tag;
    if (reply->error() != QNetworkReply::NoError) {
        tag = QStringLiteral("[Помилка мережі]");
        qWarning().noquote() << "Network error requesting clan info:" << networkErrorText(reply);
    } else {
        tag = parseClanInfoReply(reply->readAll(), accountId);
    }
    clanTag = tag;
    qInfo().noquote() << "Clan info processed. Tag:" << clanTag;
    displayStats();
}

// Fills the overall tab, records the lookup in the history and starts the vehicle step. The
// controls stay disabled, since the lookup is not over yet.
void StatsDialog::displayStats()
{
    resultView->clear();
    const StatsRegionInfo& region = statsRegionInfo(region_);
    const PlayerSummary summary = playerSummaryHtml(playerData, currentNickname,
                                                    QString::fromLatin1(region.shortName), clanTag);
    // Checked before recordSnapshot, so player data that cannot be summarised leaves no entry in
    // the history file.
    if (!summary.error.isEmpty()) {
        showError(summary.error);
        return;
    }
    QString html = summary.html;
    const StatsSnapshot snapshot =
        snapshotOfPlayer(playerData, QDateTime::currentDateTimeUtc(),
                         QString::fromLatin1(region.code), accountId, currentNickname);
    // Returns the earlier look to compare with, the snapshots for the chart and a warning to show;
    // a warning does not hold back the statistics.
    const HistoryUpdate history = recordSnapshot(kHistoryFile, snapshot);
    if (!history.warning.isEmpty()) {
        html += QStringLiteral("<p><font color='red'>%1</font></p>")
                    .arg(history.warning.toHtmlEscaped());
    }
    if (history.hasEarlier) {
        html += sinceLastLookHtml(history.earlier, snapshot);
    }
    resultView->setHtml(html);
    showHistoryChart(history.playerSnapshots);
    requestVehicleStats(accountId);
}

// From this step on errors go to showVehiclesError, which leaves the overall tab as it is.
void StatsDialog::onVehicleStatsReplyFinished(QNetworkReply* reply)
{
    if (!takeReply(reply, &StatsDialog::onVehicleStatsReplyFinished)) {
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        showVehiclesError(networkErrorText(reply));
        return;
    }
    const VehicleStatsReply stats = parseVehicleStatsReply(reply->readAll(), accountId);
    if (!stats.error.isEmpty()) {
        showVehiclesError(stats.error);
        return;
    }
    playedVehicles_ = stats.vehicles;
    qInfo() << "Vehicle stats received:" << playedVehicles_.size() << "vehicles";
    // Without vehicles there are no names to look up, so neither the cache nor the encyclopedia is
    // needed.
    if (playedVehicles_.isEmpty()) {
        showVehicles({}); // nothing to name
        return;
    }

    // Stays in its default state when reading throws, and is judged by encyclopediaNeedsRefresh
    // like any other.
    EncyclopediaCache cache;
    try {
        cache = parseEncyclopediaCache(
            QByteArray::fromStdString(readFileBytes(encyclopediaCachePath())));
    } catch (const std::exception&) {
        // Missing or unreadable: fetched again below.
    }
    if (!encyclopediaNeedsRefresh(cache, playedVehicles_, QDateTime::currentDateTimeUtc())) {
        showVehicles(cache.vehicles);
        return;
    }
    // Kept in case the download fails: showEncyclopediaError can still name vehicles from it.
    outdatedCache_ = cache;
    fetchedVehicles_.clear();
    requestEncyclopediaPage(1);
}

// Collects the pages in fetchedVehicles_ and requests the next until the last is in. The cache
// file is written only then, so a failure halfway does not replace it with part of the list.
void StatsDialog::onEncyclopediaReplyFinished(QNetworkReply* reply)
{
    if (!takeReply(reply, &StatsDialog::onEncyclopediaReplyFinished)) {
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        showEncyclopediaError(networkErrorText(reply));
        return;
    }
    const EncyclopediaPage page = parseEncyclopediaPage(reply->readAll());
    if (!page.error.isEmpty()) {
        showEncyclopediaError(page.error);
        return;
    }
    fetchedVehicles_.insert(page.vehicles);
    // With seven pages, page 6 asks for page 7, and page 7 ends the loop. A total of 0 ends it
    // after the first page, and a total of 900 after page 50.
    if (encyclopediaPage_ < std::min(page.pageTotal, kMaxEncyclopediaPages)) {
        requestEncyclopediaPage(encyclopediaPage_ + 1);
        return;
    }
    try {
        // The folder may not exist yet; an existing one is no error.
        std::filesystem::create_directories(kUserData);
        const QByteArray bytes =
            encyclopediaCacheBytes(fetchedVehicles_, QDateTime::currentDateTimeUtc(),
                                   vehiclesMissingFrom(fetchedVehicles_, playedVehicles_));
        // The view only points into bytes, which therefore has to live until the write is done.
        writeFileReplacing(encyclopediaCachePath(),
                           std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const std::exception& error) {
        // Shown all the same; the next lookup fetches it again.
        qWarning() << "Cannot keep the vehicle encyclopedia:" << error.what();
    }
    showVehicles(fetchedVehicles_);
}

// One file per region: the code "eu" would give "User Data/vehicles_eu.json". It follows region_,
// which stays fixed during a lookup.
std::filesystem::path StatsDialog::encyclopediaCachePath() const
{
    return kUserData /
           (std::string("vehicles_") + statsRegionInfo(region_).code + std::string(".json"));
}

// The table and the tier chart are built from the same rows, so their figures agree. The status
// labels and the controls are left to the caller.
void StatsDialog::fillVehicles(const VehicleEncyclopedia& encyclopedia)
{
    const QList<VehicleRow> rows = vehicleRows(playedVehicles_, encyclopedia);
    fillVehicleTable(vehiclesTable, rows);
    tierChart->setData(tierChartData(tierSummaries(rows)));
}

// The successful end of a lookup. An empty encyclopedia is passed when the player has no vehicles,
// and the label then says so.
void StatsDialog::showVehicles(const VehicleEncyclopedia& encyclopedia)
{
    fillVehicles(encyclopedia);
    if (playedVehicles_.isEmpty()) {
        showStatus(vehiclesStatusLabel, QStringLiteral("Гравець ще не провів жодного бою."), false);
    } else {
        vehiclesStatusLabel->hide();
    }
    chartsStatusLabel->hide();
    finishLookup();
}

// Ends a lookup whose overall statistics are already on screen. Both tabs that depend on the
// vehicles get the reason.
void StatsDialog::showVehiclesError(const QString& reason)
{
    const QString message =
        QStringLiteral("Не вдалося отримати статистику техніки: %1").arg(reason);
    qWarning().noquote() << "StatsDialog Error:" << message;
    showStatus(vehiclesStatusLabel, message, true);
    showStatus(chartsStatusLabel, message, true);
    finishLookup();
}

// With an outdated list the rows are shown under the error. fillVehicles is used rather than
// showVehicles, which would hide the status labels and end the lookup a first time. Without one,
// the table stays as clearResults left it.
void StatsDialog::showEncyclopediaError(const QString& reason)
{
    if (outdatedCache_.valid) {
        fillVehicles(outdatedCache_.vehicles);
    }
    showVehiclesError(reason);
}

void StatsDialog::showStatus(QLabel* label, const QString& text, bool error)
{
    label->setText(text);
    // The empty style sheet removes the red that an earlier error may have left on the label.
    label->setStyleSheet(error ? QStringLiteral("color: red;") : QString());
    label->show();
}

// Shows either the chart or the hint in its place. The size of line counts charted lookups,
// including those whose rate is NaN, and it is 0 when none has a rate.
void StatsDialog::showHistoryChart(const QList<StatsSnapshot>& snapshots)
{
    const ChartData data = historyChartData(snapshots);
    historyChart->setData(data);
    // One point is no line: the hint says when there will be one.
    const bool enough = data.line.size() >= 2;
    historyChart->setVisible(enough);
    historyHintLabel->setVisible(!enough);
}

// Reached from showVehicles and showVehiclesError, the two ends of a lookup that got as far as the
// vehicles.
void StatsDialog::finishLookup()
{
    setSearchEnabled(true);
}

// Ends a lookup that fails before the overall statistics are shown: the message takes the whole
// overall tab, and the controls are enabled for another try.
void StatsDialog::showError(const QString& message)
{
    qWarning().noquote() << "StatsDialog Error:" << message;
    // Error texts carry nicknames and the service's own messages: shown as text, not markup.
    resultView->setHtml(QStringLiteral("<font color='red'><b>Помилка:</b><br>%1</font>")
                            .arg(message.toHtmlEscaped()));
    setSearchEnabled(true);
}

void StatsDialog::showMissingApplicationId()
{
    qWarning() << "StatsDialog Error: no application id configured";
    // Needs no escaping, as the text and the address are constants. A single arg() fills both
    // places of %1, the link's target and its visible text.
    resultView->setHtml(
        QStringLiteral(
            "<font color='red'><b>Помилка:</b><br>Не налаштовано ідентифікатор застосунку "
            "Wargaming API (application_id). Вкажіть його в меню «Налаштування» → «Ключі API...» "
            "або у змінній середовища WG_APPLICATION_ID.</font><br>Отримати ідентифікатор можна "
            "безкоштовно в кабінеті розробника Wargaming (Developer Room): увійдіть своїм "
            "обліковим записом Wargaming.net на <a href=\"%1\">%1</a> і додайте застосунок типу "
            "«Standalone».")
            .arg(kDeveloperRoomUrl));
    setSearchEnabled(true);
}

// The three controls are locked together: a second search would abandon the running one, and a
// change of region would clear the tabs while replies still arrive. The close button stays usable,
// and the destructor aborts what is pending.
void StatsDialog::setSearchEnabled(bool enabled)
{
    searchButton->setEnabled(enabled);
    nicknameEdit->setEnabled(enabled);
    regionComboBox->setEnabled(enabled);
}
