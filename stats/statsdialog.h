#pragma once

#include "stats/statshistory.h"
#include "stats/statsregion.h"
#include "stats/vehiclestats.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <filesystem>

class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextBrowser;
class StatsChart;

// Looks a player up by nickname through the game maker's public API in the chosen region: account
// id, then statistics, then clan tag, then the statistics per vehicle (and the vehicle
// encyclopedia when its copy in "User Data" is out of date), each request started by the reply to
// the one before. The overview shows as soon as the clan is known; the vehicle table and the
// charts fill when theirs arrive.
class StatsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StatsDialog(QWidget* parent = nullptr);
    ~StatsDialog() override;

    // Starts the nickname field with a name, the player's own as saved.
    void setNickname(const QString& nickname);

private slots:
    void onSearchButtonClicked();
    void onAccountIdReplyFinished(QNetworkReply* reply);
    void onPlayerInfoReplyFinished(QNetworkReply* reply);
    void onClanInfoReplyFinished(QNetworkReply* reply);
    void onVehicleStatsReplyFinished(QNetworkReply* reply);
    void onEncyclopediaReplyFinished(QNetworkReply* reply);
    void onRegionChanged(int index);

private:
    void setupUi();
    void requestAccountId(const QString& nickname);
    void requestPlayerInfo(const QString& playerAccountId);
    void requestClanInfo(const QString& playerAccountId);
    void requestVehicleStats(const QString& playerAccountId);
    void requestEncyclopediaPage(int page);
    QNetworkReply* sendRequest(const QString& path, const QList<QPair<QString, QString>>& items);
    bool takeReply(QNetworkReply* reply, void (StatsDialog::*slot)(QNetworkReply*));
    QString networkErrorText(QNetworkReply* reply) const;
    void resetForNewSearch();
    void clearResults();
    void displayStats();
    void showError(const QString& message);
    void showMissingApplicationId();
    void setSearchEnabled(bool enabled);

    std::filesystem::path encyclopediaCachePath() const;
    void fillVehicles(const VehicleEncyclopedia& encyclopedia);
    void showVehicles(const VehicleEncyclopedia& encyclopedia);
    void showVehiclesError(const QString& reason);
    // The encyclopedia could not be fetched again: the copy it was to replace still names the
    // vehicles, when there is one.
    void showEncyclopediaError(const QString& reason);
    // A tab's own status line: progress, or an error in red.
    static void showStatus(QLabel* label, const QString& text, bool error);
    void finishLookup();
    void showHistoryChart(const QList<StatsSnapshot>& snapshots);

    QComboBox* regionComboBox = nullptr;
    QLineEdit* nicknameEdit = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* closeButton = nullptr;
    QTabWidget* resultTabs = nullptr;
    QTextBrowser* resultView = nullptr;
    QTableView* vehiclesTable = nullptr;
    QLabel* vehiclesStatusLabel = nullptr;
    QLabel* chartsStatusLabel = nullptr;
    StatsChart* tierChart = nullptr;
    StatsChart* historyChart = nullptr;
    QLabel* historyHintLabel = nullptr;
    QNetworkAccessManager* networkManager = nullptr;

    QString applicationId;
    QString currentNickname;
    QString accountId;
    QJsonObject playerData;
    QString clanTag;

    StatsRegion region_ = StatsRegion::Eu;
    QUrl baseUrl_;
    // The one request in flight; a reply that is not this one belongs to an abandoned lookup.
    QPointer<QNetworkReply> pendingReply_;

    QList<VehicleStat> playedVehicles_;
    VehicleEncyclopedia fetchedVehicles_;
    EncyclopediaCache outdatedCache_;
    int encyclopediaPage_ = 0;
};
