#pragma once

#include "assistant/aichatsession.h"
#include "assistant/aiconversation.h"
#include "assistant/aireply.h"
#include "storage/configeditor.h"
#include "storage/filteredsettings.h"

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>

class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTextBrowser;
class QTimer;

// A chat with the AI assistant about the game. Each question goes out with the conversation so
// far (within a bound) under a fixed instruction. With includeSettingsCheckBox checked the
// assistant also sees the settings the program reads from the game's file and may propose
// changes; those that pass the editor's check can be saved as a config beside the player's own
// and handed on for comparison and applying (proposalReady). The transcript, the conversation and
// the proposal live in a session, so a chat can be closed and carried on in a new window.
class AIChatDialog : public QDialog
{
    Q_OBJECT

public:
    // A chat of its own, starting afresh.
    explicit AIChatDialog(QWidget* parent = nullptr);
    // Carries on the session's chat; the session must outlive the dialog.
    explicit AIChatDialog(AIChatSession* session, QWidget* parent = nullptr);
    ~AIChatDialog() override;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // A proposal was saved as this config file (absolute path): compare it with the game's file
    // and apply it from there.
    void proposalReady(const QString& filePath);

private slots:
    void onSendButtonClicked();
    void onNetworkReply(QNetworkReply* reply);
    void onCancelButtonClicked();
    void onNewConversationButtonClicked();
    void onReviewChangesButtonClicked();
    void onIncludeSettingsToggled(bool checked);
    void onWaitingTick();

private:
    void setupUi();
    bool keyConfigured() const;
    void appendMessage(const QString& sender, const QString& message);
    void showMessage(const QString& sender, const QString& message);
    void updateReviewButton();
    void sendRequestToGemini(const QString& question);
    // The settings part of the instruction, or empty with settingsNotice_ saying why.
    QString readPlayerSettings();
    void showAnswer(const QString& replyText);
    void setWaiting(bool waiting);
    void showReadyStatus();
    void setStatus(const QString& text);
    void abortPendingReply();

    QTextBrowser* chatView = nullptr;
    QLabel* statusLabel = nullptr;
    QLineEdit* questionEdit = nullptr;
    QPushButton* sendButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* newConversationButton = nullptr;
    QCheckBox* includeSettingsCheckBox = nullptr;
    QPushButton* reviewChangesButton = nullptr;
    QPushButton* closeButton = nullptr;
    QNetworkAccessManager* networkManager = nullptr;
    QString apiKey;
    QUrl apiUrl;
    QString basePrompt;

    QTimer* waitingTimer_ = nullptr;
    QElapsedTimer waitingClock_;
    QPointer<QNetworkReply> pendingReply_;
    QString pendingQuestion_;
    bool pendingJson_ = false;
    FilteredSettings pendingSettings_; // what the assistant was shown with the pending question
    SettingPlaces pendingPlaces_;      // where saving can write each of those
    QString settingsNotice_;
    AIChatSession* session_ = nullptr;
    bool closing_ = false; // set once done() has begun: no request may leave after it
};

// Tests shorten the wait for an unanswered request instead of sitting through it.
namespace aichat_testing {
// Applies to requests sent from now on; a zero or negative value restores the normal wait.
void setReplyTimeout(std::chrono::milliseconds timeout);
} // namespace aichat_testing
