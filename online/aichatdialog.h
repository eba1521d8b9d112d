#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QUrl>
#include <chrono>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QTextBrowser;

// The text to show for a successful generateContent reply body: the first candidate's first text
// part, or a bracketed notice when the body is not usable. Needs no widgets or network, so it can
// be driven by any bytes.
QString parseGeminiResponse(const QByteArray& body);

// A chat with the AI assistant about the game: every question goes out as one generateContent
// request (the fixed instruction prompt followed by the question) and its answer, a notice or an
// error line is added to the transcript.
class AIChatDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AIChatDialog(QWidget* parent = nullptr);
    ~AIChatDialog() override;

private slots:
    void onSendButtonClicked();
    void onNetworkReply(QNetworkReply* reply);

private:
    void setupUi();
    bool keyConfigured() const;
    void appendMessage(const QString& sender, const QString& message);
    void sendRequestToGemini(const QString& question);

    QTextBrowser* chatView = nullptr;
    QLabel* statusLabel = nullptr;
    QLineEdit* questionEdit = nullptr;
    QPushButton* sendButton = nullptr;
    QPushButton* closeButton = nullptr;
    QNetworkAccessManager* networkManager = nullptr;
    QString apiKey;
    QUrl apiUrl;
    QString basePrompt;
};

// Tests shorten the wait for an unanswered request instead of sitting through it.
namespace aichat_testing {
// Applies to requests sent from now on; a zero or negative value restores the normal wait.
void setReplyTimeout(std::chrono::milliseconds timeout);
} // namespace aichat_testing
