#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>

class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTextBrowser;

// Looks a player up by nickname through the game maker's public API (European region): account
// id, then statistics, then clan tag, each request started by the reply to the one before.
class StatsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StatsDialog(QWidget* parent = nullptr);
    ~StatsDialog() override;

private slots:
    void onSearchButtonClicked();
    void onAccountIdReplyFinished(QNetworkReply* reply);
    void onPlayerInfoReplyFinished(QNetworkReply* reply);
    void onClanInfoReplyFinished(QNetworkReply* reply);

private:
    void setupUi();
    void requestAccountId(const QString& nickname);
    void requestPlayerInfo(const QString& playerAccountId);
    void requestClanInfo(const QString& playerAccountId);
    QNetworkReply* sendRequest(const QString& path, const QList<QPair<QString, QString>>& items);
    bool isCurrentReply(QNetworkReply* reply) const;
    QString networkErrorText(QNetworkReply* reply) const;
    void resetForNewSearch();
    void displayStats();
    void showError(const QString& message);
    void setSearchEnabled(bool enabled);

    QLineEdit* nicknameEdit = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* closeButton = nullptr;
    QTextBrowser* resultView = nullptr;
    QNetworkAccessManager* networkManager = nullptr;

    QString applicationId;
    QString currentNickname;
    QString accountId;
    QJsonObject playerData;
    QString clanTag;

    QUrl baseUrl_;
    std::chrono::milliseconds requestTimeout_;
    // The one request in flight; a reply that is not this one belongs to an abandoned lookup.
    QPointer<QNetworkReply> pendingReply_;
};
