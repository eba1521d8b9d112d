#include "assistant/aichatdialog.h"

#include "assistant/aireply.h"
#include "assistant/settingsadvice.h"
#include "editor/settingdisplaynames.h"
#include "editor/settingrules.h"
#include "services/credentials.h"
#include "services/replyguard.h"
#include "services/servicesettings.h"
#include "storage/appinitializer.h"
#include "storage/configeditor.h"
#include "storage/gamepaths.h"
#include "storage/logger.h"
#include "storage/pathtext.h"
#include "validation/plainmessagebox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>
#include <exception>
#include <filesystem>
#include <optional>

namespace {

constexpr std::chrono::milliseconds defaultReplyTimeout{90'000};
std::chrono::milliseconds replyTimeout = defaultReplyTimeout;

const QString senderAssistant = QStringLiteral("AI");
const QString senderUser = QStringLiteral("Ви");
const QString senderError = QStringLiteral("Помилка");

const QString blankStatus = QStringLiteral(" ");
const QString greeting = QStringLiteral("Привіт! Я AI Помічник. Запитуйте про World of Tanks.");
const QString includeSettingsKey = QStringLiteral("ai/includeSettings");

// The assistant's standing instruction; the questions and answers go as turns of their own.
const QString instructionPrompt = QStringLiteral(
    "Ти - корисний AI-асистент для гравців World of Tanks. Грати на САУ - дуже погано. "
    "Універсальне обладнання для важкого, середнього танку - гарматний досилач, стабілізатор, "
    "поліпшене загартування/турбонагнітач. Універсальне обладнання для пт-сау - гарматний "
    "досилач, поліпшене загартування та турбонагнітач. Універсальне обладнання для легкого "
    "танку - просвітлена оптика, малошумна система вихлопу, командирський оглядовий прилад. "
    "Універсальне обладнання для сау - ніяке, на цьому класі техніки грати не потрібно. "
    "Відповідай на запитання щодо механік гри, танків, тактик, налаштувань гри, але уникай тем, "
    "не пов'язаних з World of Tanks. Будь ввічливим та надавай чіткі відповіді. У своїх "
    "відповідях не використовуй спеціальні символи *. Якщо запитання не стосується World of "
    "Tanks, ввічливо вкажи на це. ");

QUrl generateContentUrl()
{
    return serviceUrl(aiApiBaseUrl(), QStringLiteral("/v1beta/models/") + aiModelName() +
                                          QStringLiteral(":generateContent"));
}

// A failure while saving a proposal, in the words the player sees.
std::string proposalFailure(const std::exception& error)
{
    if (dynamic_cast<const std::filesystem::filesystem_error*>(&error))
        return std::string("Помилка файлової системи при збереженні пропозиції: ") + error.what();
    return error.what();
}

} // namespace

AIChatDialog::AIChatDialog(QWidget* parent) : AIChatDialog(nullptr, parent) {}

AIChatDialog::AIChatDialog(AIChatSession* session, QWidget* parent)
    : QDialog(parent), session_(session ? session : new AIChatSession(this))
{
    networkManager = new QNetworkAccessManager(this);

    apiKey = geminiApiKey();
    if (!keyConfigured()) {
        qWarning("AIChatDialog: the Gemini API key is missing or a placeholder; the AI features "
                 "will not work.");
        showPlainMessage(this, QMessageBox::Critical, QStringLiteral("Помилка конфігурації"),
                         QStringLiteral("API ключ для AI Помічника не налаштовано."));
    }

    // The key travels in a header, never in the URL: URLs end up in error texts.
    apiUrl = generateContentUrl();
    basePrompt = instructionPrompt;

    setupUi();

    // Looked at four times a second, so the count turns within a quarter second of each whole
    // second however the timer is served.
    waitingTimer_ = new QTimer(this);
    waitingTimer_->setInterval(250);

    connect(sendButton, &QPushButton::clicked, this, &AIChatDialog::onSendButtonClicked);
    connect(questionEdit, &QLineEdit::returnPressed, this, &AIChatDialog::onSendButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &AIChatDialog::onCancelButtonClicked);
    connect(newConversationButton, &QPushButton::clicked, this,
            &AIChatDialog::onNewConversationButtonClicked);
    connect(reviewChangesButton, &QPushButton::clicked, this,
            &AIChatDialog::onReviewChangesButtonClicked);
    connect(includeSettingsCheckBox, &QCheckBox::toggled, this,
            &AIChatDialog::onIncludeSettingsToggled);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(networkManager, &QNetworkAccessManager::finished, this, &AIChatDialog::onNetworkReply);
    connect(waitingTimer_, &QTimer::timeout, this, &AIChatDialog::onWaitingTick);

    if (session_->transcript().isEmpty())
        session_->appendMessage(senderAssistant, greeting);
    for (const AIChatSession::Message& message : session_->transcript())
        showMessage(message.sender, message.text);
    connect(session_, &AIChatSession::messageAppended, this, &AIChatDialog::showMessage);
    connect(session_, &AIChatSession::proposalChanged, this, &AIChatDialog::updateReviewButton);
    updateReviewButton();
    showReadyStatus();
}

AIChatDialog::~AIChatDialog()
{
    // The manager is destroyed after this part of the object; nothing it still reports about a
    // pending reply may reach a half-destroyed dialog.
    disconnect(networkManager, nullptr, this, nullptr);
}

void AIChatDialog::done(int result)
{
    // Closing while waiting gives the request up; nothing of it is shown later.
    closing_ = true;
    abortPendingReply();
    setWaiting(false);
    QDialog::done(result);
}

void AIChatDialog::showEvent(QShowEvent* event)
{
    closing_ = false;
    QDialog::showEvent(event);
}

void AIChatDialog::setupUi()
{
    setWindowTitle(QStringLiteral("AI Помічник Танкіста"));
    setMinimumSize(550, 450);
    resize(680, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    chatView = new QTextBrowser(this);
    chatView->setObjectName(QStringLiteral("chatView"));
    chatView->setReadOnly(true);
    chatView->setOpenExternalLinks(true);
    chatView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Breaking an overlong word anywhere costs Qt time that grows with the square of its length
    // (a minute and a half for one megabyte); such a word runs past the edge instead.
    chatView->setWordWrapMode(QTextOption::WordWrap);
    layout->addWidget(chatView);

    statusLabel = new QLabel(blankStatus, this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusLabel->setTextFormat(Qt::PlainText);
    // A long notice (a path in an error) is cut at the edge rather than widening the window; its
    // whole text is the tooltip.
    statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    statusLabel->setStyleSheet(QStringLiteral("QLabel { color : gray; font-style: italic; }"));
    // A fixed height keeps the layout still when the waiting note comes and goes.
    statusLabel->setFixedHeight(statusLabel->fontMetrics().height());
    layout->addWidget(statusLabel);

    auto* questionRow = new QHBoxLayout;
    questionEdit = new QLineEdit(this);
    questionEdit->setObjectName(QStringLiteral("questionEdit"));
    questionEdit->setPlaceholderText(QStringLiteral("Ваше запитання..."));
    questionRow->addWidget(questionEdit, 1);
    sendButton = new QPushButton(QStringLiteral("Надіслати"), this);
    sendButton->setObjectName(QStringLiteral("sendButton"));
    questionRow->addWidget(sendButton);
    cancelButton = new QPushButton(QStringLiteral("Скасувати"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setEnabled(false);
    questionRow->addWidget(cancelButton);
    newConversationButton = new QPushButton(QStringLiteral("Нова розмова"), this);
    newConversationButton->setObjectName(QStringLiteral("newConversationButton"));
    questionRow->addWidget(newConversationButton);
    layout->addLayout(questionRow);

    auto* closeRow = new QHBoxLayout;
    includeSettingsCheckBox =
        new QCheckBox(QStringLiteral("Враховувати мої налаштування гри"), this);
    includeSettingsCheckBox->setObjectName(QStringLiteral("includeSettingsCheckBox"));
    includeSettingsCheckBox->setChecked(QSettings().value(includeSettingsKey, false).toBool());
    closeRow->addWidget(includeSettingsCheckBox);
    closeRow->addStretch();
    reviewChangesButton = new QPushButton(QStringLiteral("Переглянути зміни..."), this);
    reviewChangesButton->setObjectName(QStringLiteral("reviewChangesButton"));
    reviewChangesButton->setEnabled(false);
    reviewChangesButton->setMinimumHeight(30);
    closeRow->addWidget(reviewChangesButton);
    closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setMinimumHeight(30);
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);

    sendButton->setDefault(true);
    // Enter in the question field sends; it never presses any other button.
    for (QPushButton* button :
         {cancelButton, newConversationButton, reviewChangesButton, closeButton})
        button->setAutoDefault(false);
    questionEdit->setFocus();
}

bool AIChatDialog::keyConfigured() const
{
    return !apiKey.isEmpty() && apiKey != QLatin1String("YOUR_API_KEY_HERE");
}

void AIChatDialog::onSendButtonClicked()
{
    const QString question = questionEdit->text().trimmed();
    // Return in the field also activates the default button; the disabled button stops the
    // second trigger while the first request is out.
    if (question.isEmpty() || !sendButton->isEnabled())
        return;

    if (!keyConfigured()) {
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Помилка"),
                         QStringLiteral("API ключ не налаштовано."));
        return;
    }

    appendMessage(senderUser, question);
    questionEdit->clear();
    sendRequestToGemini(question);
}

QString AIChatDialog::readPlayerSettings()
{
    pendingSettings_.clear();
    pendingPlaces_.clear();
    try {
        const std::filesystem::path gameFile = gamePreferencesPath();
        if (!std::filesystem::exists(gameFile)) {
            settingsNotice_ =
                QStringLiteral("Файл налаштувань гри не знайдено: поради без ваших налаштувань.");
            return QString();
        }
        // Read for every question: the game may have changed its file meanwhile.
        ConfigEditor::ReadSettings read = ConfigEditor().readSettings(gameFile);
        pendingSettings_ = std::move(read.settings);
        pendingPlaces_ = std::move(read.writable);
    } catch (const std::exception& error) {
        settingsNotice_ = QStringLiteral("Не вдалося прочитати налаштування гри: %1")
                              .arg(QString::fromUtf8(error.what()));
        return QString();
    }
    return playerSettingsText(pendingSettings_, settingRulesCatalogue(), settingDisplayNames());
}

void AIChatDialog::sendRequestToGemini(const QString& question)
{
    ChatRequest chat;
    chat.systemParts << basePrompt;
    settingsNotice_.clear();
    pendingJson_ = includeSettingsCheckBox->isChecked();
    if (pendingJson_) {
        const QString settingsText = readPlayerSettings();
        if (!settingsText.isEmpty())
            chat.systemParts << settingsText;
    }
    chat.history = exchangesToSend(session_->conversation);
    if (chat.history.size() < session_->conversation.size())
        session_->olderExchangesDropped = true;
    chat.question = question;
    chat.jsonReply = pendingJson_;
    pendingQuestion_ = question;

    setWaiting(true);
    // Paint the waiting state before the request goes out. A close may be among the events; once
    // it has begun nothing goes out.
    QCoreApplication::processEvents();
    if (closing_)
        return;

    QNetworkRequest request(apiUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("x-goog-api-key", apiKey.toUtf8());
    // The key must never follow a redirect to a host the user did not configure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(replyTimeout.count()));

    qInfo("Sending API Request to Gemini with base prompt...");
    QNetworkReply* reply = networkManager->post(request, generateContentBody(chat));
    guardReply(reply, replyTimeout, servicesettings::kMaxReplyBytes);
    pendingReply_ = reply;
}

void AIChatDialog::setWaiting(bool waiting)
{
    sendButton->setEnabled(!waiting);
    questionEdit->setEnabled(!waiting);
    newConversationButton->setEnabled(!waiting);
    cancelButton->setEnabled(waiting);
    if (waiting) {
        waitingClock_.start();
        waitingTimer_->start();
        onWaitingTick();
    } else {
        waitingTimer_->stop();
        showReadyStatus();
    }
}

void AIChatDialog::onWaitingTick()
{
    setStatus(QStringLiteral("AI думає... %1 с").arg(waitingClock_.elapsed() / 1000));
}

void AIChatDialog::showReadyStatus()
{
    if (!settingsNotice_.isEmpty())
        setStatus(settingsNotice_);
    else if (session_->olderExchangesDropped)
        setStatus(QStringLiteral("Найстаріші повідомлення вже не надсилаються."));
    else
        setStatus(blankStatus);
}

void AIChatDialog::setStatus(const QString& text)
{
    if (statusLabel->text() == text)
        return;
    statusLabel->setText(text);
    statusLabel->setToolTip(text.trimmed());
}

void AIChatDialog::abortPendingReply()
{
    if (!pendingReply_)
        return;
    // Forgotten first: the abort reports the reply finished at once, and it must find nothing
    // waiting for it.
    QNetworkReply* reply = pendingReply_;
    pendingReply_ = nullptr;
    reply->abort();
}

void AIChatDialog::onCancelButtonClicked()
{
    if (!pendingReply_)
        return;
    abortPendingReply();
    setWaiting(false);
    appendMessage(senderAssistant, QStringLiteral("[Запит скасовано]"));
    questionEdit->setFocus();
}

void AIChatDialog::onNetworkReply(QNetworkReply* reply)
{
    reply->deleteLater();
    // A cancelled request, or one given up on: nothing of it is shown.
    if (reply != pendingReply_)
        return;
    pendingReply_ = nullptr;

    setWaiting(false);
    questionEdit->setFocus();

    // An aborted reply is closed and has nothing to read.
    const QByteArray body = reply->isReadable() ? reply->readAll() : QByteArray();

    if (reply->error() != QNetworkReply::NoError) {
        // Only the reply's limits abort a request: a cancelled one was too large or too slow.
        QString reason = reply->errorString();
        if (replyTooLarge(reply))
            reason = QStringLiteral("відповідь сервісу AI завелика");
        else if (reply->error() == QNetworkReply::OperationCanceledError)
            reason = QStringLiteral("сервіс AI не відповів вчасно");
        const QString text = QStringLiteral("Помилка мережі: %1. %2")
                                 .arg(reason, geminiErrorMessage(body))
                                 .trimmed();
        qWarning().noquote() << text;
        appendMessage(senderError, text);
        return;
    }

    const GeminiReply parsed = parseGeminiReply(body);
    if (!parsed.answered) {
        appendMessage(senderAssistant, parsed.text);
        return;
    }
    session_->conversation.append({pendingQuestion_, parsed.text});
    showAnswer(parsed.text);
}

void AIChatDialog::showAnswer(const QString& replyText)
{
    // The latest answer's proposal is the one to review, also when it proposes nothing.
    session_->setProposal({});

    const std::optional<AdvisorAnswer> advice =
        pendingJson_ ? parseAdvisorAnswer(replyText) : std::nullopt;
    if (!advice) {
        appendMessage(senderAssistant, replyText);
        return;
    }

    appendMessage(senderAssistant, advice->answer);
    const CheckedProposal checked =
        checkProposedChanges(advice->changes, pendingSettings_, pendingPlaces_,
                             settingRulesCatalogue(), settingDisplayNames());
    for (const QString& notice : checked.skipped)
        appendMessage(senderAssistant, notice);

    if (checked.count == 0)
        return;
    session_->setProposal(checked.changes);
    appendMessage(senderAssistant,
                  QStringLiteral("[Запропоновано змін: %1. Натисніть «Переглянути зміни...»]")
                      .arg(checked.count));
}

void AIChatDialog::onNewConversationButtonClicked()
{
    if (pendingReply_)
        return;
    settingsNotice_.clear();
    chatView->clear();
    session_->clear();
    appendMessage(senderAssistant, greeting);
    showReadyStatus();
    questionEdit->setFocus();
}

void AIChatDialog::onIncludeSettingsToggled(bool checked)
{
    QSettings().setValue(includeSettingsKey, checked);
}

void AIChatDialog::onReviewChangesButtonClicked()
{
    if (!session_->proposalReviewable())
        return;
    // A proposal reviewed before is compared again from the config it was saved as.
    const QString previous = session_->proposalFile();
    if (!previous.isEmpty() && QFileInfo(previous).isFile()) {
        emit proposalReady(previous);
        return;
    }
    Logger logger;
    QString savedPath;
    try {
        const std::filesystem::path saved =
            saveProposalFile(gamePreferencesPath(), session_->proposal(), userConfigsFolder());
        savedPath = QString::fromStdString(pathToUtf8(saved));
        logger.logOperation("AIChatDialog::SaveProposal", true, pathToUtf8(saved.filename()));
    } catch (const std::exception& error) {
        const std::string reason = proposalFailure(error);
        logger.logOperation("AIChatDialog::SaveProposal", false, reason);
        showPlainMessage(this, QMessageBox::Warning,
                         QStringLiteral("Помилка збереження пропозиції"),
                         QStringLiteral("Не вдалося зберегти пропозицію AI: %1")
                             .arg(QString::fromStdString(reason)));
        return;
    }
    session_->setProposalFile(savedPath);
    emit proposalReady(savedPath);
}

void AIChatDialog::appendMessage(const QString& sender, const QString& message)
{
    // The session tells every window showing the chat, this one among them.
    session_->appendMessage(sender, message);
}

void AIChatDialog::updateReviewButton()
{
    reviewChangesButton->setEnabled(session_->proposalReviewable());
}

void AIChatDialog::showMessage(const QString& sender, const QString& message)
{
    QString colour = QStringLiteral("green");
    if (sender == senderAssistant)
        colour = QStringLiteral("blue");
    else if (sender == senderError)
        colour = QStringLiteral("red");

    QString escaped = message.toHtmlEscaped();
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));

    // One pass, so a placeholder inside the message is not filled again.
    chatView->append(
        QStringLiteral("<p style='margin: 2px 0px'><font color='%1'><b>%2:</b></font> %3</p>")
            .arg(colour, sender, escaped));
    QScrollBar* scrollBar = chatView->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
}

namespace aichat_testing {
void setReplyTimeout(std::chrono::milliseconds timeout)
{
    replyTimeout = timeout.count() > 0 ? timeout : defaultReplyTimeout;
}
} // namespace aichat_testing
