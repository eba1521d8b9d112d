#include "app/mainwindow.h"
#include "fakehttpserver.h"
#include "modalresponder.h"
#include "online/aichatdialog.h"
#include "online/credentials.h"
#include "operationlog.h"
#include "testenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// The shape of a real key: 39 characters.
const QString kKey = QStringLiteral("AIzaSyTestKey0123456789abcdefghijklmnop");

const QString kGreeting = QStringLiteral("Привіт! Я AI Помічник. Запитуйте про World of Tanks.");
const QString kWaiting = QStringLiteral("<i>AI генерує відповідь...</i>");

const QString kPrompt = QStringLiteral(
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

const QString kBadFormat =
    QStringLiteral("[Не вдалося обробити відповідь від AI (неправильний формат JSON)]");
const QString kNotParsed = QStringLiteral("[Помилка парсингу відповіді AI]");

// The transcript lines are written as "<colour> <sender>: <text>" with colours by name.
const QString kBlue = QStringLiteral("#0000ff");
const QString kGreen = QStringLiteral("#008000");
const QString kRed = QStringLiteral("#ff0000");

QByteArray answerBody(const QString& text, const QString& finishReason = QStringLiteral("STOP"))
{
    QJsonObject part{{"text", text}};
    QJsonObject content{{"parts", QJsonArray{part}}, {"role", "model"}};
    QJsonObject candidate{{"content", content}, {"finishReason", finishReason}, {"index", 0}};
    return QJsonDocument(QJsonObject{{"candidates", QJsonArray{candidate}}})
        .toJson(QJsonDocument::Compact);
}

// Each transcript paragraph as "<colour of the sender> <paragraph text>", line breaks as "\n".
// The sender must be bold and the whole of it one colour; the message must carry neither.
QStringList transcript(AIChatDialog& dialog)
{
    QStringList lines;
    const QTextDocument* document = dialog.findChild<QTextBrowser*>("chatView")->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        QString colour = QStringLiteral("?");
        bool senderBold = false;
        bool messagePlain = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (fragment.position() == block.position()) {
                colour = format.foreground().color().name();
                senderBold = format.fontWeight() == QFont::Bold && fragment.text().endsWith(':');
            } else if (format.fontWeight() == QFont::Bold || format.fontItalic() ||
                       format.hasProperty(QTextFormat::ForegroundBrush)) {
                messagePlain = false;
            }
        }
        if (!senderBold)
            colour += QStringLiteral("(sender not bold)");
        if (!messagePlain)
            colour += QStringLiteral("(message formatted)");
        lines << colour + QLatin1Char(' ') + text;
    }
    return lines;
}

QString line(const QString& colour, const QString& sender, const QString& text)
{
    return colour + QLatin1Char(' ') + sender + QStringLiteral(": ") + text;
}

// Collects Qt's diagnostic messages while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        messages().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages() << text; });
    }
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }
    bool has(const QString& start) const
    {
        for (const QString& message : messages())
            if (message.startsWith(start))
                return true;
        return false;
    }
    bool mentions(const QString& text) const
    {
        for (const QString& message : messages())
            if (message.contains(text))
                return true;
        return false;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

} // namespace

class AIChatDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parse_replyShapes_data();
    void parse_replyShapes();
    void parse_everyTruncatedReplyIsBadFormat();

    void layout_matchesTheDialog();
    void request_keyInHeaderPromptAndQuestionInBody_data();
    void request_keyInHeaderPromptAndQuestionInBody();
    void exchange_outcomes_data();
    void exchange_outcomes();
    void exchange_timeoutReturnsToReady();
    void exchange_redirects_data();
    void exchange_redirects();
    void exchange_overTrustedTls();
    void key_notConfigured_data();
    void key_notConfigured();
    void send_returnSendsOnceAndWaitingIgnoresSecondSend();
    void send_spacesOnlySendNothing();
    void close_whileWaitingDropsReply();
    void mainWindow_aiButtonOpensAFreshDialogAndLogs();

private:
    void startServer(FakeHttpServer::Transport transport = FakeHttpServer::Transport::Plain);
    static void ask(AIChatDialog& dialog, const QString& question);
    bool waitReady(AIChatDialog& dialog, int requests);
    static void verifyReady(AIChatDialog& dialog);

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<FakeHttpServer> server_;
};

void AIChatDialogTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void AIChatDialogTest::init()
{
    env_ = std::make_unique<TestEnvironment>();
    installMemoryCredentialStore();
    qputenv("GEMINI_API_KEY", kKey.toUtf8());
    qunsetenv("TARNWICK_AI_MODEL");
    aichat_testing::setReplyTimeout(std::chrono::milliseconds(0));
    startServer();
}

void AIChatDialogTest::cleanup()
{
    server_.reset();
    env_.reset();
    qunsetenv("GEMINI_API_KEY");
    qunsetenv("TARNWICK_AI_API_URL");
    qunsetenv("TARNWICK_AI_MODEL");
    aichat_testing::setReplyTimeout(std::chrono::milliseconds(0));
}

void AIChatDialogTest::startServer(FakeHttpServer::Transport transport)
{
    server_ = std::make_unique<FakeHttpServer>(transport);
    QVERIFY(server_->start());
    qputenv("TARNWICK_AI_API_URL", server_->baseUrl().toString().toUtf8());
}

void AIChatDialogTest::ask(AIChatDialog& dialog, const QString& question)
{
    dialog.findChild<QLineEdit*>("questionEdit")->setText(question);
    QTest::mouseClick(dialog.findChild<QPushButton*>("sendButton"), Qt::LeftButton);
}

// Waits until the server has seen that many requests and the dialog is back to Ready.
bool AIChatDialogTest::waitReady(AIChatDialog& dialog, int requests)
{
    auto* button = dialog.findChild<QPushButton*>("sendButton");
    return QTest::qWaitFor(
        [&] { return server_->requests().size() >= requests && button->isEnabled(); }, 10000);
}

void AIChatDialogTest::verifyReady(AIChatDialog& dialog)
{
    QCOMPARE(dialog.findChild<QLabel*>("statusLabel")->text(), QStringLiteral(" "));
    QVERIFY(dialog.findChild<QPushButton*>("sendButton")->isEnabled());
    QVERIFY(dialog.findChild<QLineEdit*>("questionEdit")->isEnabled());
}

void AIChatDialogTest::parse_replyShapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("diagnostic"); // how the warning starts; empty: none expected

    QTest::newRow("answer, trimmed")
        << answerBody(" \n Відповідь\nз двох рядків \n") << "Відповідь\nз двох рядків"
        << "";
    QTest::newRow("no finishReason")
        << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"Так"}]}}]})") << "Так"
        << "";
    QTest::newRow("only the first candidate and part")
        << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"перша"},{"text":"друга"}]},)"
                      R"("finishReason":"STOP"},{"content":{"parts":[{"text":"інша"}]}}]})")
        << "перша"
        << "";
    QTest::newRow("text with a placeholder") << answerBody("Рядок %1 і %2") << "Рядок %1 і %2"
                                             << "";
    QTest::newRow("error member not an object")
        << QByteArray(R"({"error":"x","candidates":[{"content":{"parts":[{"text":"ok"}]}}]})")
        << "ok"
        << "";

    QTest::newRow("finishReason SAFETY")
        << answerBody("частина", "SAFETY")
        << "[Відповідь не завершена або заблокована (Причина: SAFETY)]"
        << "AI Response potentially blocked. Finish Reason: SAFETY";
    QTest::newRow("finishReason lower-case stop")
        << answerBody("x", "stop") << "[Відповідь не завершена або заблокована (Причина: stop)]"
        << "AI Response potentially blocked.";
    QTest::newRow("finishReason a number")
        << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":"x"}]},"finishReason":1}]})")
        << "[Відповідь не завершена або заблокована (Причина: )]"
        << "AI Response potentially blocked.";
    QTest::newRow("finishReason null")
        << QByteArray(
               R"({"candidates":[{"content":{"parts":[{"text":"x"}]},"finishReason":null}]})")
        << "[Відповідь не завершена або заблокована (Причина: )]"
        << "AI Response potentially blocked.";

    QTest::newRow("API error")
        << QByteArray(
               R"({"error":{"code":429,"message":"Quota %1 exceeded","status":"RESOURCE_EXHAUSTED"}})")
        << "[Помилка API: Quota %1 exceeded]"
        << "API Error: Quota %1 exceeded Status: RESOURCE_EXHAUSTED";
    QTest::newRow("API error without message")
        << QByteArray(R"({"error":{"code":500}})") << "[Помилка API: [Невідома помилка API]]"
        << "API Error:";
    QTest::newRow("API error with a numeric message")
        << QByteArray(
               R"({"error":{"message":42},"candidates":[{"content":{"parts":[{"text":"x"}]}}]})")
        << "[Помилка API: [Невідома помилка API]]"
        << "API Error:";

    QTest::newRow("not JSON") << QByteArray("<html>502</html>") << kBadFormat
                              << "Failed to parse API JSON response:";
    QTest::newRow("empty body") << QByteArray() << kBadFormat
                                << "Failed to parse API JSON response:";
    QTest::newRow("JSON array") << QByteArray(R"([{"candidates":[]}])") << kBadFormat
                                << "Failed to parse API JSON response:";
    QTest::newRow("object and trailing bytes") << QByteArray(R"({"candidates":[]} x)") << kBadFormat
                                               << "Failed to parse API JSON response:";

    const QString noText =
        QStringLiteral("Could not find valid text part in Gemini response structure:");
    QTest::newRow("empty object") << QByteArray("{}") << kNotParsed << noText;
    QTest::newRow("no candidates") << QByteArray(R"({"candidates":[]})") << kNotParsed << noText;
    QTest::newRow("candidate not an object")
        << QByteArray(R"({"candidates":["x"]})") << kNotParsed << noText;
    QTest::newRow("no content") << QByteArray(R"({"candidates":[{"finishReason":"STOP"}]})")
                                << kNotParsed << noText;
    QTest::newRow("no parts") << QByteArray(R"({"candidates":[{"content":{"parts":[]}}]})")
                              << kNotParsed << noText;
    QTest::newRow("part without text")
        << QByteArray(R"({"candidates":[{"content":{"parts":[{"inlineData":{}}]}}]})") << kNotParsed
        << noText;
    QTest::newRow("text not a string")
        << QByteArray(
               R"({"candidates":[{"content":{"parts":[{"text":7}]},"finishReason":"STOP"}]})")
        << kNotParsed << "";
}

void AIChatDialogTest::parse_replyShapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QFETCH(QString, diagnostic);

    MessageCapture capture;
    QCOMPARE(parseGeminiResponse(body), shown);
    if (diagnostic.isEmpty())
        QCOMPARE(capture.messages(), QStringList());
    else
        QVERIFY2(capture.has(diagnostic), qPrintable(capture.messages().join('\n')));
}

// Whatever bytes arrive, the parser answers with a notice; a cut-off reply is never taken apart.
void AIChatDialogTest::parse_everyTruncatedReplyIsBadFormat()
{
    const QByteArray body = answerBody(QStringLiteral("Танк \"Т-34\" \\ юнікод ✓"));
    MessageCapture capture;
    QCOMPARE(parseGeminiResponse(body), QStringLiteral("Танк \"Т-34\" \\ юнікод ✓"));
    for (int length = 0; length < body.size(); ++length)
        QCOMPARE(parseGeminiResponse(body.left(length)), kBadFormat);
}

void AIChatDialogTest::layout_matchesTheDialog()
{
    ModalResponder responder;
    AIChatDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("AI Помічник Танкіста"));
    QCOMPARE(dialog.minimumSize(), QSize(550, 450));

    auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(10, 10, 10, 10));
    QCOMPARE(layout->count(), 4);

    auto* view = dialog.findChild<QTextBrowser*>("chatView");
    QCOMPARE(layout->itemAt(0)->widget(), view);
    QVERIFY(view->isReadOnly());
    QVERIFY(view->openExternalLinks());
    QCOMPARE(view->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(view->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    auto* status = dialog.findChild<QLabel*>("statusLabel");
    QCOMPARE(layout->itemAt(1)->widget(), status);
    QCOMPARE(status->text(), QStringLiteral(" "));
    QCOMPARE(status->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(status->styleSheet(), QStringLiteral("QLabel { color : gray; font-style: italic; }"));
    QCOMPARE(status->minimumHeight(), status->fontMetrics().height());
    QCOMPARE(status->maximumHeight(), status->fontMetrics().height());

    auto* questionRow = layout->itemAt(2)->layout();
    auto* edit = dialog.findChild<QLineEdit*>("questionEdit");
    auto* send = dialog.findChild<QPushButton*>("sendButton");
    QVERIFY(questionRow);
    QCOMPARE(questionRow->count(), 2);
    QCOMPARE(questionRow->itemAt(0)->widget(), edit);
    QCOMPARE(questionRow->itemAt(1)->widget(), send);
    QCOMPARE(qobject_cast<QBoxLayout*>(questionRow)->stretch(0), 1);
    QCOMPARE(edit->placeholderText(), QStringLiteral("Ваше запитання..."));
    QCOMPARE(send->text(), QStringLiteral("Надіслати"));
    QVERIFY(send->isDefault());

    auto* closeRow = layout->itemAt(3)->layout();
    auto* close = dialog.findChild<QPushButton*>("closeButton");
    QVERIFY(closeRow);
    QCOMPARE(closeRow->count(), 2);
    QVERIFY(closeRow->itemAt(0)->spacerItem());
    QCOMPARE(closeRow->itemAt(1)->widget(), close);
    QCOMPARE(close->text(), QStringLiteral("Закрити"));
    QCOMPARE(close->minimumHeight(), 30);
    QVERIFY(!close->autoDefault());

    QCOMPARE(transcript(dialog), QStringList{line(kBlue, "AI", kGreeting)});

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(responder.unexpected().size(), 0);
}

void AIChatDialogTest::request_keyInHeaderPromptAndQuestionInBody_data()
{
    QTest::addColumn<QByteArray>("model"); // empty: not set
    QTest::addColumn<QString>("path");
    QTest::newRow("default model")
        << QByteArray() << "/v1beta/models/gemini-flash-latest:generateContent";
    QTest::newRow("model from the environment")
        << QByteArray("gemini-2.5-pro") << "/v1beta/models/gemini-2.5-pro:generateContent";
}

void AIChatDialogTest::request_keyInHeaderPromptAndQuestionInBody()
{
    QFETCH(QByteArray, model);
    QFETCH(QString, path);
    if (!model.isEmpty())
        qputenv("TARNWICK_AI_MODEL", model);
    server_->enqueue(ScriptedReply::json(answerBody("Відповідь")));
    MessageCapture capture;
    AIChatDialog dialog;

    ask(dialog, QStringLiteral("  <b>Т-34</b> & \"%1\" краще?  "));
    QVERIFY(waitReady(dialog, 1));

    const QString question = QStringLiteral("<b>Т-34</b> & \"%1\" краще?");
    const RecordedRequest request = server_->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, path);
    QCOMPARE(request.target, path.toUtf8()); // no query: the key is not in the URL
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("x-goog-api-key"), kKey.toUtf8());

    const QJsonObject part{{"text", kPrompt + question}};
    const QJsonObject content{{"parts", QJsonArray{part}}};
    const QJsonObject expected{{"contents", QJsonArray{content}}};
    QCOMPARE(QJsonDocument::fromJson(request.body), QJsonDocument(expected));
    QCOMPARE(request.body, QJsonDocument(expected).toJson(QJsonDocument::Indented));

    QCOMPARE(transcript(dialog),
             QStringList({line(kBlue, "AI", kGreeting), line(kGreen, "Ви", question),
                          line(kBlue, "AI", "Відповідь")}));
    QVERIFY(capture.has("Sending API Request to Gemini with base prompt..."));
    QVERIFY(!capture.mentions(kKey));
}

void AIChatDialogTest::exchange_outcomes_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("shown"); // "{url}" stands for the request URL

    const QString transferError =
        QStringLiteral("Помилка мережі: Error transferring {url} - server replied: ");
    QTest::newRow("answer with line breaks and markup")
        << ScriptedReply::json(answerBody("<b>Броня</b> & кут\n\nнахилу %1"))
        << line(kBlue, "AI", "<b>Броня</b> & кут\n\nнахилу %1");
    QTest::newRow("blocked") << ScriptedReply::json(answerBody("", "SAFETY"))
                             << line(kBlue, "AI",
                                     "[Відповідь не завершена або заблокована (Причина: SAFETY)]");
    QTest::newRow("blocked, reason not a string")
        << ScriptedReply::json(
               R"({"candidates":[{"content":{"parts":[{"text":"x"}]},"finishReason":{}}]})")
        << line(kBlue, "AI", "[Відповідь не завершена або заблокована (Причина: )]");
    QTest::newRow("API error in a successful reply")
        << ScriptedReply::json(R"({"error":{"message":"Model overloaded","status":"UNAVAILABLE"}})")
        << line(kBlue, "AI", "[Помилка API: Model overloaded]");
    QTest::newRow("body not JSON")
        << ScriptedReply::text("Service temporarily unavailable") << line(kBlue, "AI", kBadFormat);
    QTest::newRow("no usable text part")
        << ScriptedReply::json(R"({"candidates":[{"content":{}}]})")
        << line(kBlue, "AI", kNotParsed);
    QTest::newRow("HTTP error with API message")
        << ScriptedReply::json(
               R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.",)"
               R"("status":"INVALID_ARGUMENT"}})",
               400)
        << line(kRed, "Помилка",
                transferError + "Bad Request. API key not valid. Please pass a valid API key.");
    QTest::newRow("HTTP error, error without message")
        << ScriptedReply::json(R"({"error":{"code":503}})", 503)
        << line(kRed, "Помилка", transferError + "Service Unavailable.");
    QTest::newRow("HTTP error, body not JSON")
        << ScriptedReply::text("<h1>oops</h1>", 500)
        << line(kRed, "Помилка", transferError + "Internal Server Error.");
    QTest::newRow("HTTP error, empty body")
        << ScriptedReply::json("", 404) << line(kRed, "Помилка", transferError + "Not Found.");
    QTest::newRow("connection closed without answer")
        << ScriptedReply::disconnect()
        << line(kRed, "Помилка", "Помилка мережі: Connection closed.");
}

void AIChatDialogTest::exchange_outcomes()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, shown);
    // By question, not by turn: Qt sends a request again once when the connection drops unanswered.
    server_->setHandler([reply](const RecordedRequest& request) {
        return request.body.contains("Друге") ? ScriptedReply::json(answerBody("Друга відповідь"))
                                              : reply;
    });
    MessageCapture capture;
    AIChatDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    ask(dialog, QStringLiteral("Перше"));
    QVERIFY(waitReady(dialog, 1));
    verifyReady(dialog);
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>("questionEdit"));

    const QString url = server_->baseUrl().toString() +
                        QStringLiteral("/v1beta/models/gemini-flash-latest:generateContent");
    shown.replace(QStringLiteral("{url}"), url);
    QCOMPARE(transcript(dialog),
             QStringList({line(kBlue, "AI", kGreeting), line(kGreen, "Ви", "Перше"), shown}));
    if (shown.startsWith(kRed)) {
        const QString text = shown.mid(shown.indexOf(QStringLiteral("Помилка мережі")));
        QVERIFY2(capture.messages().contains(text), qPrintable(capture.messages().join('\n')));
    }

    ask(dialog, QStringLiteral("Друге"));
    QVERIFY(waitReady(dialog, 2));
    QCOMPARE(transcript(dialog).mid(3),
             QStringList({line(kGreen, "Ви", "Друге"), line(kBlue, "AI", "Друга відповідь")}));
    QVERIFY(!capture.mentions(kKey));
    QVERIFY(!transcript(dialog).join('\n').contains(kKey));
}

void AIChatDialogTest::exchange_timeoutReturnsToReady()
{
    aichat_testing::setReplyTimeout(std::chrono::milliseconds(300));
    server_->enqueue(ScriptedReply::noAnswer());
    server_->enqueue(ScriptedReply::json(answerBody("Тепер є")));
    AIChatDialog dialog;

    ask(dialog, QStringLiteral("Чекаю"));
    QVERIFY(waitReady(dialog, 1));
    verifyReady(dialog);
    QCOMPARE(transcript(dialog).last(),
             line(kRed, "Помилка", "Помилка мережі: сервіс AI не відповів вчасно."));

    ask(dialog, QStringLiteral("Ще раз"));
    QVERIFY(waitReady(dialog, 2));
    QCOMPARE(transcript(dialog).last(), line(kBlue, "AI", "Тепер є"));
}

void AIChatDialogTest::exchange_redirects_data()
{
    QTest::addColumn<bool>("sameOrigin");
    QTest::newRow("to the same server, followed") << true;
    QTest::newRow("to another server, refused") << false;
}

void AIChatDialogTest::exchange_redirects()
{
    QFETCH(bool, sameOrigin);
    FakeHttpServer elsewhere;
    QVERIFY(elsewhere.start());
    elsewhere.enqueue(ScriptedReply::json(answerBody("Чужа відповідь")));

    const QUrl target = (sameOrigin ? server_->baseUrl() : elsewhere.baseUrl())
                            .resolved(QUrl(QStringLiteral("/moved")));
    ScriptedReply redirect = ScriptedReply::text("", 307);
    redirect.headers.append({"Location", target.toString().toUtf8()});
    server_->enqueue(redirect);
    server_->enqueue(ScriptedReply::json(answerBody("Своя відповідь")));
    AIChatDialog dialog;

    ask(dialog, QStringLiteral("Куди?"));
    QVERIFY(waitReady(dialog, 1));
    QTest::qWait(100); // room for a request to the other server, if one were sent

    QCOMPARE(elsewhere.requests().size(), 0);
    if (sameOrigin) {
        QCOMPARE(server_->requests().size(), 2);
        QCOMPARE(server_->requests().last().path, QStringLiteral("/moved"));
        QCOMPARE(server_->requests().last().header("x-goog-api-key"), kKey.toUtf8());
        QCOMPARE(transcript(dialog).last(), line(kBlue, "AI", "Своя відповідь"));
    } else {
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(transcript(dialog).last(),
                 line(kRed, "Помилка", "Помилка мережі: Insecure redirect."));
    }
    verifyReady(dialog);
}

void AIChatDialogTest::exchange_overTrustedTls()
{
    SKIP_WITHOUT_TLS_SERVER();
    FakeHttpServer::trustTestCertificate();
    startServer(FakeHttpServer::Transport::Tls);
    QCOMPARE(server_->baseUrl().scheme(), QStringLiteral("https"));
    server_->enqueue(ScriptedReply::json(answerBody("Захищена відповідь")));
    AIChatDialog dialog;

    ask(dialog, QStringLiteral("Через TLS?"));
    QVERIFY(waitReady(dialog, 1));

    QCOMPARE(server_->requests().first().header("x-goog-api-key"), kKey.toUtf8());
    QCOMPARE(transcript(dialog).last(), line(kBlue, "AI", "Захищена відповідь"));
}

void AIChatDialogTest::key_notConfigured_data()
{
    QTest::addColumn<QByteArray>("environmentKey"); // empty: not set
    QTest::addColumn<QString>("storedKey");
    QTest::newRow("configured nowhere") << QByteArray() << QString();
    QTest::newRow("placeholder in the environment") << QByteArray("YOUR_API_KEY_HERE") << QString();
    QTest::newRow("placeholder in the store") << QByteArray() << "YOUR_API_KEY_HERE";
}

void AIChatDialogTest::key_notConfigured()
{
    QFETCH(QByteArray, environmentKey);
    QFETCH(QString, storedKey);
    qunsetenv("GEMINI_API_KEY");
    if (!environmentKey.isEmpty())
        qputenv("GEMINI_API_KEY", environmentKey);
    if (!storedKey.isEmpty())
        installMemoryCredentialStore().write(kGeminiApiKey.storeKey, storedKey);
    ModalResponder responder;
    responder.press(QMessageBox::Ok).press(QMessageBox::Ok);
    MessageCapture capture;

    AIChatDialog dialog;
    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen()[0].kind, QStringLiteral("critical"));
    QCOMPARE(responder.seen()[0].title, QStringLiteral("Помилка конфігурації"));
    QCOMPARE(responder.seen()[0].text, QStringLiteral("API ключ для AI Помічника не налаштовано."));
    QCOMPARE(responder.seen()[0].buttons, QStringList{"Ok"});
    QCOMPARE(responder.seen()[0].textFormat, Qt::PlainText);
    QVERIFY(capture.mentions("key is missing or a placeholder"));
    QCOMPARE(transcript(dialog), QStringList{line(kBlue, "AI", kGreeting)});

    ask(dialog, QStringLiteral(" Питання "));
    QCOMPARE(responder.seen().size(), 2);
    QCOMPARE(responder.seen()[1].kind, QStringLiteral("warning"));
    QCOMPARE(responder.seen()[1].title, QStringLiteral("Помилка"));
    QCOMPARE(responder.seen()[1].text, QStringLiteral("API ключ не налаштовано."));
    QCOMPARE(responder.seen()[1].buttons, QStringList{"Ok"});
    QCOMPARE(responder.seen()[1].textFormat, Qt::PlainText);
    QCOMPARE(dialog.findChild<QLineEdit*>("questionEdit")->text(), QStringLiteral(" Питання "));
    QCOMPARE(transcript(dialog), QStringList{line(kBlue, "AI", kGreeting)});
    verifyReady(dialog);
    QTest::qWait(100);
    QCOMPARE(server_->requests().size(), 0);
    QCOMPARE(responder.unexpected().size(), 0);
}

void AIChatDialogTest::send_returnSendsOnceAndWaitingIgnoresSecondSend()
{
    ScriptedReply slow = ScriptedReply::json(answerBody("Одна відповідь"));
    slow.delayMs = 300;
    server_->enqueue(slow);
    AIChatDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* edit = dialog.findChild<QLineEdit*>("questionEdit");
    auto* send = dialog.findChild<QPushButton*>("sendButton");

    edit->setText(QStringLiteral("Питання"));
    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(dialog.findChild<QLabel*>("statusLabel")->text(), kWaiting);
    QVERIFY(!send->isEnabled());
    QVERIFY(!edit->isEnabled());
    QVERIFY(dialog.findChild<QPushButton*>("closeButton")->isEnabled());
    QCOMPARE(edit->text(), QString());

    edit->setText(QStringLiteral("Друге"));
    QVERIFY(QMetaObject::invokeMethod(&dialog, "onSendButtonClicked"));
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(transcript(dialog),
             QStringList({line(kBlue, "AI", kGreeting), line(kGreen, "Ви", "Питання")}));

    QVERIFY(waitReady(dialog, 1));
    QTest::qWait(100);
    QCOMPARE(server_->requests().size(), 1);
    QCOMPARE(transcript(dialog),
             QStringList({line(kBlue, "AI", kGreeting), line(kGreen, "Ви", "Питання"),
                          line(kBlue, "AI", "Одна відповідь")}));
}

void AIChatDialogTest::send_spacesOnlySendNothing()
{
    ModalResponder responder;
    AIChatDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* edit = dialog.findChild<QLineEdit*>("questionEdit");

    ask(dialog, QStringLiteral("   \t "));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::qWait(100);

    QCOMPARE(server_->requests().size(), 0);
    QCOMPARE(transcript(dialog), QStringList{line(kBlue, "AI", kGreeting)});
    verifyReady(dialog);
    QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
}

void AIChatDialogTest::close_whileWaitingDropsReply()
{
    ScriptedReply late = ScriptedReply::json(answerBody("Запізно"));
    late.delayMs = 200;
    server_->enqueue(late);
    auto dialog = std::make_unique<AIChatDialog>();
    dialog->show();

    ask(*dialog, QStringLiteral("Питання"));
    QVERIFY(server_->waitForRequests(1));
    QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    dialog.reset();

    QTest::qWait(400); // the server answers into a connection nobody listens to any more
    QCOMPARE(server_->requests().size(), 1);
}

void AIChatDialogTest::mainWindow_aiButtonOpensAFreshDialogAndLogs()
{
    MainWindow window;
    auto* logArea = window.findChild<QPlainTextEdit*>("outputLogArea");
    const int startLines = logArea->blockCount();
    const int startRecords = operationLog().size();
    QStringList transcripts;
    ModalResponder responder;
    const auto typeThenClose = [&transcripts](QWidget* widget) {
        auto* dialog = qobject_cast<AIChatDialog*>(widget);
        QVERIFY(dialog);
        transcripts << transcript(*dialog).join('\n');
        dialog->findChild<QLineEdit*>("questionEdit")->setText(QStringLiteral("незакінчене"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
    };
    responder.act(typeThenClose).act(typeThenClose);
    auto* button = window.findChild<QPushButton*>("aiChatButton");

    button->click();
    QCOMPARE(window.findChildren<AIChatDialog*>().size(), 0);
    button->click();

    QCOMPARE(responder.seen().size(), 2);
    QCOMPARE(responder.seen()[0].kind, QStringLiteral("AIChatDialog"));
    QCOMPARE(responder.seen()[0].title, QStringLiteral("AI Помічник Танкіста"));
    QCOMPARE(transcripts, QStringList(2, line(kBlue, "AI", kGreeting)));
    QCOMPARE(responder.unexpected().size(), 0);

    QStringList texts;
    for (const QString& text : logArea->toPlainText().split('\n').mid(startLines))
        texts << text.mid(22); // after "yyyy-MM-dd hh:mm:ss | "
    QCOMPARE(texts, QStringList({"Відкриття AI Помічника...", "Вікно AI Помічника закрито.",
                                 "Відкриття AI Помічника...", "Вікно AI Помічника закрито."}));
    QCOMPARE(operationLog().mid(startRecords),
             QList<OperationRecord>(
                 {record("MainWindow::ShowAIChat", true), record("MainWindow::ShowAIChat", true)}));
}

QTEST_MAIN(AIChatDialogTest)
#include "tst_aichatdialog.moc"
