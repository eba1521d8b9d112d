/*
 * Runs a question-and-answer chat over a single HTTP endpoint. A click or Return reaches
 * onSendButtonClicked, which echoes the question and hands it to sendRequestToGemini; the
 * manager's finished signal then brings the reply to onNetworkReply, which adds either the text
 * from parseGeminiResponse or an error line. The disabled send button doubles as the busy flag, so
 * a dialog has one request out at a time. Key, URL and prompt are taken once in the constructor,
 * so changed settings reach only a newly built dialog, while the reply timeout is shared by the
 * whole process.
 */
#include "online/aichatdialog.h"

#include "online/credentials.h"
#include "online/replyguard.h"
#include "online/servicesettings.h"
#include "validation/plainmessagebox.h"

#include <QCoreApplication>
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
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

constexpr std::chrono::milliseconds defaultReplyTimeout{90'000};
// Read anew for each request, both as Qt's transfer timeout and as the limit given to guardReply.
// Only aichat_testing::setReplyTimeout changes it.
std::chrono::milliseconds replyTimeout = defaultReplyTimeout;

// More than labels: appendMessage compares the sender with these to pick the colour, so callers
// pass the constants and not a text of their own.
const QString senderAssistant = QStringLiteral("AI");
const QString senderUser = QStringLiteral("Ви");
const QString senderError = QStringLiteral("Помилка");

const QString blankStatus = QStringLiteral(" ");
const QString notParsedText = QStringLiteral("[Помилка парсингу відповіді AI]");

// Sent in front of every question; the model gets no earlier turns.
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
    "Tanks, ввічливо вкажи на це. \n\nЗапитання користувача: ");

// A model named m gives the path /v1beta/models/m:generateContent under the configured base URL.
QUrl generateContentUrl()
{
    return serviceUrl(aiApiBaseUrl(), QStringLiteral("/v1beta/models/") + aiModelName() +
                                          QStringLiteral(":generateContent"));
}

// Nests the text as contents[0].parts[0].text, the same parts/text shape that parseGeminiResponse
// looks for in an answer. Building it with QJsonDocument escapes quotes, backslashes and line
// breaks, so a question cannot alter the structure of the body.
QByteArray requestBody(const QString& text)
{
    QJsonObject part;
    part.insert(QStringLiteral("text"), text);
    QJsonObject content;
    content.insert(QStringLiteral("parts"), QJsonArray{part});
    QJsonObject root;
    root.insert(QStringLiteral("contents"), QJsonArray{content});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The "message" of an "error" object in a failed reply's body, empty when there is none.
QString apiErrorMessage(const QByteArray& body)
{
    // Empty or malformed bytes give a null document, for which isObject is false, so the empty
    // body of an aborted reply ends here with an empty string.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject() || !document.object().contains(QStringLiteral("error")))
        return QString();
    // A value of the wrong type converts to an empty one, so an error that is a plain string, or a
    // message that is a number, also yields an empty text.
    return document.object()
        .value(QStringLiteral("error"))
        .toObject()
        .value(QStringLiteral("message"))
        .toString();
}

} // namespace

// Checks run from the outside in: a JSON object, then an error, then the first candidate's finish
// reason, then its text. The specific notices must be tried before the general one at the end,
// which would otherwise hide the cause.
QString parseGeminiResponse(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        qWarning() << "Failed to parse API JSON response:" << body;
        return QStringLiteral("[Не вдалося обробити відповідь від AI (неправильний формат JSON)]");
    }
    const QJsonObject root = document.object();

    const QJsonValue error = root.value(QStringLiteral("error"));
    // Only an object counts as an error; a null or a plain string under this key falls through to
    // the candidates.
    if (error.isObject()) {
        const QJsonValue messageValue = error.toObject().value(QStringLiteral("message"));
        const QString message = messageValue.isString() ? messageValue.toString()
                                                        : QStringLiteral("[Невідома помилка API]");
        qWarning().noquote() << "API Error:" << message << "Status:"
                             << error.toObject().value(QStringLiteral("status")).toString();
        return QStringLiteral("[Помилка API: %1]").arg(message);
    }

    const QJsonArray candidates = root.value(QStringLiteral("candidates")).toArray();
    if (!candidates.isEmpty() && candidates.first().isObject()) {
        const QJsonObject candidate = candidates.first().toObject();
        // A missing finish reason is accepted, but one that is present must be exactly STOP. With
        // MAX_TOKENS, for example, any partial text is dropped and the notice names that reason. A
        // value that is not a string reads as an empty reason and is refused too.
        if (candidate.contains(QStringLiteral("finishReason"))) {
            const QString reason = candidate.value(QStringLiteral("finishReason")).toString();
            if (reason != QLatin1String("STOP")) {
                qWarning().noquote() << "AI Response potentially blocked. Finish Reason:" << reason;
                return QStringLiteral("[Відповідь не завершена або заблокована (Причина: %1)]")
                    .arg(reason);
            }
        }
        // A missing key or wrong type at any step gives an empty value, so the chain ends in an
        // empty array and the general notice instead of failing.
        const QJsonArray parts = candidate.value(QStringLiteral("content"))
                                     .toObject()
                                     .value(QStringLiteral("parts"))
                                     .toArray();
        if (!parts.isEmpty() && parts.first().isObject() &&
            parts.first().toObject().contains(QStringLiteral("text"))) {
            // Only the first part is read. An empty text comes back as an empty answer, while a
            // null or a number gives the notice.
            const QJsonValue text = parts.first().toObject().value(QStringLiteral("text"));
            return text.isString() ? text.toString().trimmed() : notParsedText;
        }
    }

    qWarning().noquote() << "Could not find valid text part in Gemini response structure:"
                         << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return notParsedText;
}

// A missing key does not stop construction: the chat still opens and onSendButtonClicked refuses
// each question with its own check. setupUi must run before the connections and the greeting,
// because both use the widgets it creates.
AIChatDialog::AIChatDialog(QWidget* parent) : QDialog(parent)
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

    connect(sendButton, &QPushButton::clicked, this, &AIChatDialog::onSendButtonClicked);
    connect(questionEdit, &QLineEdit::returnPressed, this, &AIChatDialog::onSendButtonClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // The manager's signal covers each reply it issues, so this one connection serves all
    // questions and sendRequestToGemini connects nothing itself.
    connect(networkManager, &QNetworkAccessManager::finished, this, &AIChatDialog::onNetworkReply);

    appendMessage(senderAssistant,
                  QStringLiteral("Привіт! Я AI Помічник. Запитуйте про World of Tanks."));
}

AIChatDialog::~AIChatDialog()
{
    // The manager is destroyed after this part of the object; nothing it still reports about a
    // pending reply may reach a half-destroyed dialog.
    disconnect(networkManager, nullptr, this, nullptr);
}

void AIChatDialog::setupUi()
{
    setWindowTitle(QStringLiteral("AI Помічник Танкіста"));
    setMinimumSize(550, 450);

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
    statusLabel->setStyleSheet(QStringLiteral("QLabel { color : gray; font-style: italic; }"));
    // A fixed height keeps the layout still when the waiting note comes and goes.
    statusLabel->setFixedHeight(statusLabel->fontMetrics().height());
    layout->addWidget(statusLabel);

    // Created without a parent; addLayout below hands it to the main layout, which then owns it.
    auto* questionRow = new QHBoxLayout;
    questionEdit = new QLineEdit(this);
    questionEdit->setObjectName(QStringLiteral("questionEdit"));
    questionEdit->setPlaceholderText(QStringLiteral("Ваше запитання..."));
    questionRow->addWidget(questionEdit, 1);
    sendButton = new QPushButton(QStringLiteral("Надіслати"), this);
    sendButton->setObjectName(QStringLiteral("sendButton"));
    questionRow->addWidget(sendButton);
    layout->addLayout(questionRow);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setMinimumHeight(30);
    closeRow->addWidget(closeButton);
    layout->addLayout(closeRow);

    sendButton->setDefault(true);
    // Push buttons in a dialog are auto-default unless told otherwise, so a focused close button
    // would take over Return from the send button.
    closeButton->setAutoDefault(false);
    questionEdit->setFocus();
}

// The only test a key gets before use. A mistyped key passes it and shows up later as an error
// reply from the service.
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

    // Returns before the field is cleared, so the typed question stays there.
    if (!keyConfigured()) {
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Помилка"),
                         QStringLiteral("API ключ не налаштовано."));
        return;
    }

    appendMessage(senderUser, question);
    questionEdit->clear();
    sendRequestToGemini(question);
}

// Locks the input and posts the prompt and question as one text. onNetworkReply is the only place
// that unlocks it, so a request that never finished would leave the dialog locked; the limits set
// below are there to end a silent one.
void AIChatDialog::sendRequestToGemini(const QString& question)
{
    statusLabel->setText(QStringLiteral("<i>AI генерує відповідь...</i>"));
    // Must come before processEvents, which also delivers waiting clicks and key presses: with the
    // button still enabled, one of them could start a second request from inside this call.
    sendButton->setEnabled(false);
    questionEdit->setEnabled(false);
    // Paint the waiting state before the request goes out.
    QCoreApplication::processEvents();

    QNetworkRequest request(apiUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("x-goog-api-key", apiKey.toUtf8());
    // The key must never follow a redirect to a host the user did not configure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    // Qt applies this to a stretch without any bytes moving, so it ends a stalled transfer and not
    // a slow but steady one.
    request.setTransferTimeout(static_cast<int>(replyTimeout.count()));

    qInfo("Sending API Request to Gemini with base prompt...");
    QNetworkReply* reply = networkManager->post(request, requestBody(basePrompt + question));
    guardReply(reply, replyTimeout, servicesettings::kMaxReplyBytes);
}

// Called for successes and failures alike. The input is unlocked first, so the early return for
// errors cannot leave it locked.
void AIChatDialog::onNetworkReply(QNetworkReply* reply)
{
    statusLabel->setText(blankStatus);
    sendButton->setEnabled(true);
    questionEdit->setEnabled(true);
    questionEdit->setFocus();

    // An aborted reply is closed and has nothing to read.
    const QByteArray body = reply->isReadable() ? reply->readAll() : QByteArray();
    // Deletion is only queued for the event loop, so the error checks below can still use the
    // reply.
    reply->deleteLater();

    // HTTP failures such as status 400 land here as well, since Qt reports them as network errors.
    // Their body can still carry the service's own message, which apiErrorMessage adds to the
    // line.
    if (reply->error() != QNetworkReply::NoError) {
        // Only the reply's limits abort a request: a cancelled one was too large or too slow.
        QString reason = reply->errorString();
        // Tested before the cancel code, because an abort for size would otherwise be reported as
        // a timeout.
        if (replyTooLarge(reply))
            reason = QStringLiteral("відповідь сервісу AI завелика");
        else if (reply->error() == QNetworkReply::OperationCanceledError)
            reason = QStringLiteral("сервіс AI не відповів вчасно");
        // Both places are filled in one pass, so a %2 inside the error text stays as it is.
        // Without a service message the second part is empty and trimmed removes the space left
        // behind.
        const QString text =
            QStringLiteral("Помилка мережі: %1. %2").arg(reason, apiErrorMessage(body)).trimmed();
        qWarning().noquote() << text;
        appendMessage(senderError, text);
        return;
    }

    appendMessage(senderAssistant, parseGeminiResponse(body));
}

void AIChatDialog::appendMessage(const QString& sender, const QString& message)
{
    QString colour = QStringLiteral("green");
    if (sender == senderAssistant)
        colour = QStringLiteral("blue");
    else if (sender == senderError)
        colour = QStringLiteral("red");

    // Escaping has to come before the line breaks are put in, or the br tags would be escaped too
    // and shown as text.
    QString escaped = message.toHtmlEscaped();
    // The pair goes first: replacing the single line feed before it would leave a stray carriage
    // return in front of each break.
    escaped.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br>"));

    // One pass, so a placeholder inside the message is not filled again.
    chatView->append(
        QStringLiteral("<p style='margin: 2px 0px'><font color='%1'><b>%2:</b></font> %3</p>")
            .arg(colour, sender, escaped));
    // Jumps to the newest message even when the reader had scrolled up.
    QScrollBar* scrollBar = chatView->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
}

namespace aichat_testing {
void setReplyTimeout(std::chrono::milliseconds timeout)
{
    // The value outlives the dialog, so a test that shortens it should pass zero afterwards, or
    // later dialogs keep the short wait. For example, 200 waits 200 ms, while 0 or -5 brings back
    // 90 seconds.
    replyTimeout = timeout.count() > 0 ? timeout : defaultReplyTimeout;
}
} // namespace aichat_testing
