#include "app/mainwindow.h"
#include "assistant/aichatdialog.h"
#include "assistant/settingsadvice.h"
#include "commandtesting.h"
#include "editor/settingdisplaynames.h"
#include "fakehttpserver.h"
#include "gamebytes.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "services/credentials.h"
#include "storage/configeditor.h"
#include "storage/pathtext.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// The shape of a real key: 39 characters.
const QString kKey = QStringLiteral("AIzaSyTestKey0123456789abcdefghijklmnop");

const QString kGreeting = QStringLiteral("Привіт! Я AI Помічник. Запитуйте про World of Tanks.");
const QString kWaiting = QStringLiteral("AI думає... 0 с");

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
    "Tanks, ввічливо вкажи на це. ");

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

// The conversation a request carries, one "role: text" per turn.
QStringList turnsOf(const RecordedRequest& request)
{
    QStringList turns;
    for (const QJsonValue& turn : QJsonDocument::fromJson(request.body)["contents"].toArray()) {
        const QJsonArray parts = turn["parts"].toArray();
        turns << turn["role"].toString() + QStringLiteral(": ") +
                     (parts.size() == 1 ? parts[0]["text"].toString()
                                        : QStringLiteral("(%1 parts)").arg(parts.size()));
    }
    return turns;
}

QString lastQuestion(const RecordedRequest& request)
{
    const QJsonArray turns = QJsonDocument::fromJson(request.body)["contents"].toArray();
    return turns.isEmpty() ? QString() : turns.last()["parts"][0]["text"].toString();
}

// The text parts of the request's system instruction, in order.
QStringList systemPartsOf(const RecordedRequest& request)
{
    QStringList parts;
    const QJsonValue instruction = QJsonDocument::fromJson(request.body)["systemInstruction"];
    for (const QJsonValue& part : instruction["parts"].toArray())
        parts << part["text"].toString();
    return parts;
}

// A reply whose text is the advisor's JSON object; changes is the JSON text of its array.
QByteArray adviceBody(const QString& answer, const QByteArray& changes)
{
    const QJsonObject advice{{"answer", answer},
                             {"changes", QJsonDocument::fromJson(changes).array()}};
    return answerBody(QString::fromUtf8(QJsonDocument(advice).toJson(QJsonDocument::Compact)));
}

// A game file with private data around the known settings: a login, a server, a password, an
// attribute, a comment and an element the reader does not know. None of it may leave the machine.
const QByteArray kPrivateGame = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- comment-secret: last login from 10.1.2.3 -->
<root>
	<login>secret-login@example.com</login>
	<loginInfo><server>secret-server.example</server><password>hunter2-secret</password></loginInfo>
	<scriptsPreferences>
		<soundPrefs>
			<masterVolume owner="attr-secret">0.5</masterVolume>
			<soundMode>1</soundMode>
			<volume_music_hangar>0.3</volume_music_hangar>
		</soundPrefs>
		<controlMode>
			<sniperMode><camera><horzInvert>false</horzInvert><sensitivity>0.5</sensitivity></camera></sniperMode>
		</controlMode>
		<lastServer>secret-cluster</lastServer>
	</scriptsPreferences>
	<graphicsPreferences>
		<graphicsSettingsVersion>3</graphicsSettingsVersion>
		<entry><label>TEXTURE_QUALITY</label><activeOption>2</activeOption></entry>
		<entry><label>HAVOK_ENABLED</label><activeOption>1</activeOption></entry>
	</graphicsPreferences>
	<devicePreferences>
		<windowMode>1</windowMode>
		<gamma>1.2</gamma>
	</devicePreferences>
</root>
)";
const QStringList kPrivateMarkers = {
    "secret", "hunter2", "10.1.2.3", "owner=", "volume_music_hangar", "login", "<"};

// What the assistant is shown of kPrivateGame.
const QString kSettingsPart = QStringLiteral(
    "Поточні налаштування гравця:\n"
    "Control Settings | sniperMode/horzInvert | Снайперський: Інверсія по горизонталі | false | "
    "true або false | Гра бере це значення з вашого облікового запису після входу: змінюйте його "
    "в налаштуваннях гри.\n"
    "Control Settings | sniperMode/sensitivity | Снайперський: Чутливість миші | 0.5 | дробове "
    "число від 0.01 до 1\n"
    "Device Settings | windowMode | Режим вікна | 1 | ціле число від 0 до 2\n"
    "Device Settings | gamma | Гамма | 1.2 | дробове число від 0.5 до 2.5\n"
    "Graphics Settings | graphicsSettingsVersion | Версія налаштувань графіки | 3 | лише для "
    "читання, не змінювати\n"
    "Graphics Settings | TEXTURE_QUALITY | Якість текстур | 2 | ціле число від 0 до 4 | 0 — "
    "найвища якість, більше число — нижча якість\n"
    "Graphics Settings | HAVOK_ENABLED | Фізика руйнувань Havok | 1 | 1 або 0 | 1 — увімкнено, 0 "
    "— вимкнено\n"
    "Sound Settings | masterVolume | Загальна гучність | 0.5 | дробове число від 0 до 1\n"
    "Sound Settings | soundMode | Режим звуку | 1 | лише для читання, не змінювати\n"
    "Графіка: 0 — найвища якість, більше число — нижча якість; перемикачі: 1 — увімкнено, 0 — "
    "вимкнено.");

// The lines of kSettingsPart that say which way the numbers go, as the request's bytes carry
// them.
const QStringList kMeaningLines = {
    "\"Поточні налаштування гравця:\\n",
    "\\nGraphics Settings | TEXTURE_QUALITY | Якість текстур | 2 | ціле число від 0 до 4 | 0 — "
    "найвища якість, більше число — нижча якість\\n",
    "\\nGraphics Settings | HAVOK_ENABLED | Фізика руйнувань Havok | 1 | 1 або 0 | 1 — "
    "увімкнено, 0 — вимкнено\\n",
    "\\nGraphics Settings | graphicsSettingsVersion | Версія налаштувань графіки | 3 | лише для "
    "читання, не змінювати\\n",
    "\\nГрафіка: 0 — найвища якість, більше число — нижча якість; перемикачі: 1 — увімкнено, 0 "
    "— вимкнено.\""};

// The reply format asked for when the settings go along.
QJsonObject expectedGenerationConfig()
{
    const QByteArray text = R"({
      "responseMimeType": "application/json",
      "responseSchema": {
        "type": "OBJECT",
        "properties": {
          "answer": {"type": "STRING", "description": "Відповідь гравцеві звичайним текстом."},
          "changes": {
            "type": "ARRAY",
            "description": "Конкретні зміни налаштувань гравця, лише для налаштувань зі списку поточних і лише коли вони доречні; інакше порожній масив.",
            "items": {
              "type": "OBJECT",
              "properties": {
                "category": {"type": "STRING", "description": "Категорія налаштування точно як у списку."},
                "key": {"type": "STRING", "description": "Ключ налаштування точно як у списку."},
                "value": {"type": "STRING", "description": "Нове значення в дозволених для цього налаштування межах і форматі."},
                "reason": {"type": "STRING", "description": "Коротко, навіщо ця зміна."}
              },
              "required": ["category", "key", "value", "reason"],
              "propertyOrdering": ["category", "key", "value", "reason"]
            }
          }
        },
        "required": ["answer", "changes"],
        "propertyOrdering": ["answer", "changes"]
      }
    })";
    return QJsonDocument::fromJson(text).object();
}

// "key=value" for each setting of the proposal that differs from the game's file, in order.
QStringList differingSettings(const QString& proposalPath, const QString& gamePath)
{
    const FilteredSettings proposal =
        ConfigEditor().getFilteredSettings(proposalPath.toStdString());
    const FilteredSettings game = ConfigEditor().getFilteredSettings(gamePath.toStdString());
    QStringList differences;
    if (proposal.size() != game.size())
        return {QStringLiteral("(other categories)")};
    for (const auto& [category, pairs] : proposal) {
        const auto& gamePairs = game.at(category);
        if (pairs.size() != gamePairs.size())
            return {QStringLiteral("(other settings in %1)").arg(QString::fromStdString(category))};
        for (std::size_t i = 0; i < pairs.size(); ++i)
            if (pairs[i] != gamePairs[i])
                differences << QString::fromStdString(pairs[i].first + "=" + pairs[i].second);
    }
    return differences;
}

QStringList proposalFiles()
{
    return QDir(QStringLiteral("User Configs"))
        .entryList({QStringLiteral("ai_proposal_*")}, QDir::Files, QDir::Name);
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
    void close_beforeTheRequestLeavesSendsNothing();
    void mainWindow_aiButtonOpensTheChatAndLogs();
    void mainWindow_chatLastsUntilTheProgramEnds();

    void conversation_threeQuestionsThenNewConversation();
    void conversation_failedExchangeIsLeftOut_data();
    void conversation_failedExchangeIsLeftOut();
    void conversation_bound_data();
    void conversation_bound();
    void waiting_countsSecondsAndCancelDropsTheReply();
    void settings_partOfTheInstruction_data();
    void settings_partOfTheInstruction();
    void settings_choiceIsRemembered();
    void proposal_checkedAsTheEditorChecks_data();
    void proposal_checkedAsTheEditorChecks();
    void proposal_laterAnswerAndNewConversationReplaceIt();
    void review_failuresLeaveNoFile_data();
    void review_failuresLeaveNoFile();
    void review_nameTakenMeanwhileIsKept();
    void review_fromTheMainWindowComparesAndApplies();
    void review_takesOnlyTheCheckedChanges();
    void review_twiceWritesOneFileAndATransferIsTold();
    void review_proposalFileGivesTheGameItsOwnBytes();

private:
    void startServer(FakeHttpServer::Transport transport = FakeHttpServer::Transport::Plain);
    static void ask(AIChatDialog& dialog, const QString& question);
    bool waitReady(AIChatDialog& dialog, int requests);
    static void verifyReady(AIChatDialog& dialog);
    // Answers every request with "Відповідь на <question>" (or replyFor's text for it).
    void answerEachQuestion(std::function<QString(const QString&)> replyFor = {});

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<FakeHttpServer> server_;
};

void AIChatDialogTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_aichatdialog"));
}

void AIChatDialogTest::init()
{
    env_ = std::make_unique<TestEnvironment>();
    installMemoryCredentialStore();
    qputenv("GEMINI_API_KEY", kKey.toUtf8());
    qunsetenv("TARNWICK_AI_MODEL");
    aichat_testing::setReplyTimeout(std::chrono::milliseconds(0));
    QSettings().clear();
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
    safewrite_testing::injectFault(safewrite_testing::Fault::None);
    QSettings().clear();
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
    auto* cancel = dialog.findChild<QPushButton*>("cancelButton");
    auto* fresh = dialog.findChild<QPushButton*>("newConversationButton");
    QVERIFY(questionRow);
    QCOMPARE(questionRow->count(), 4);
    QCOMPARE(questionRow->itemAt(0)->widget(), edit);
    QCOMPARE(questionRow->itemAt(1)->widget(), send);
    QCOMPARE(questionRow->itemAt(2)->widget(), cancel);
    QCOMPARE(questionRow->itemAt(3)->widget(), fresh);
    QCOMPARE(qobject_cast<QBoxLayout*>(questionRow)->stretch(0), 1);
    QCOMPARE(edit->placeholderText(), QStringLiteral("Ваше запитання..."));
    QCOMPARE(send->text(), QStringLiteral("Надіслати"));
    QVERIFY(send->isDefault());
    QCOMPARE(cancel->text(), QStringLiteral("Скасувати"));
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(fresh->text(), QStringLiteral("Нова розмова"));
    QVERIFY(fresh->isEnabled());

    auto* closeRow = layout->itemAt(3)->layout();
    auto* include = dialog.findChild<QCheckBox*>("includeSettingsCheckBox");
    auto* review = dialog.findChild<QPushButton*>("reviewChangesButton");
    auto* close = dialog.findChild<QPushButton*>("closeButton");
    QVERIFY(closeRow);
    QCOMPARE(closeRow->count(), 4);
    QCOMPARE(closeRow->itemAt(0)->widget(), include);
    QVERIFY(closeRow->itemAt(1)->spacerItem());
    QCOMPARE(closeRow->itemAt(2)->widget(), review);
    QCOMPARE(closeRow->itemAt(3)->widget(), close);
    QCOMPARE(include->text(), QStringLiteral("Враховувати мої налаштування гри"));
    QVERIFY(!include->isChecked()); // the first time
    QCOMPARE(review->text(), QStringLiteral("Переглянути зміни..."));
    QVERIFY(!review->isEnabled());
    QCOMPARE(close->text(), QStringLiteral("Закрити"));
    QCOMPARE(close->minimumHeight(), 30);
    // Return in the question field sends; it never presses another button.
    for (QPushButton* button : {cancel, fresh, review, close})
        QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));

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

    // The instruction goes apart from the question, which is the conversation's only turn.
    const QJsonObject expected{
        {"systemInstruction", QJsonObject{{"parts", QJsonArray{QJsonObject{{"text", kPrompt}}}}}},
        {"contents",
         QJsonArray{QJsonObject{{"role", "user"},
                                {"parts", QJsonArray{QJsonObject{{"text", question}}}}}}}};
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

    aichat_testing::setReplyTimeout(std::chrono::milliseconds(0)); // answered however slowly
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

void AIChatDialogTest::close_beforeTheRequestLeavesSendsNothing()
{
    server_->enqueue(ScriptedReply::json(answerBody("Не мало піти")));
    AIChatDialog dialog;
    dialog.show();
    // The close waits among the events handled while the waiting state is painted, before the
    // request would go out.
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.findChild<QLineEdit*>("questionEdit")->setText(QStringLiteral("Питання"));
    dialog.findChild<QPushButton*>("sendButton")->click();

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A posted request would be a reply object of the dialog's network manager.
    QCOMPARE(dialog.findChildren<QNetworkReply*>().size(), 0);
    QVERIFY(!dialog.findChild<QPushButton*>("cancelButton")->isEnabled());
    QVERIFY(dialog.findChild<QPushButton*>("sendButton")->isEnabled());
}

void AIChatDialogTest::mainWindow_aiButtonOpensTheChatAndLogs()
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

void AIChatDialogTest::mainWindow_chatLastsUntilTheProgramEnds()
{
    answerEachQuestion();
    MainWindow window;
    QList<QStringList> shown; // the transcript as each window opened
    QStringList status;
    ModalResponder responder;
    responder
        .act([&](QWidget* widget) {
            auto* dialog = qobject_cast<AIChatDialog*>(widget);
            shown << transcript(*dialog);
            ask(*dialog, QStringLiteral("Перше"));
            QVERIFY(waitReady(*dialog, 1));
            dialog->reject();
        })
        .act([&](QWidget* widget) {
            auto* dialog = qobject_cast<AIChatDialog*>(widget);
            shown << transcript(*dialog);
            ask(*dialog, QStringLiteral("Друге"));
            QVERIFY(waitReady(*dialog, 2));
            QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        })
        .act([&](QWidget* widget) {
            auto* dialog = qobject_cast<AIChatDialog*>(widget);
            shown << transcript(*dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>("newConversationButton"),
                              Qt::LeftButton);
            dialog->reject();
        })
        .act([&](QWidget* widget) {
            shown << transcript(*qobject_cast<AIChatDialog*>(widget));
            static_cast<QDialog*>(widget)->reject();
        });
    auto* button = window.findChild<QPushButton*>("aiChatButton");

    for (int opening = 0; opening < 4; ++opening)
        button->click();

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.pendingSteps(), 0);
    const QStringList first{line(kBlue, "AI", kGreeting), line(kGreen, "Ви", "Перше"),
                            line(kBlue, "AI", "Відповідь на Перше")};
    const QStringList second =
        first + QStringList{line(kGreen, "Ви", "Друге"), line(kBlue, "AI", "Відповідь на Друге")};
    QCOMPARE(shown,
             (QList<QStringList>{
                 {line(kBlue, "AI", kGreeting)}, first, second, {line(kBlue, "AI", kGreeting)}}));
    // The second window carried on the first one's conversation.
    QCOMPARE(turnsOf(server_->requests()[1]),
             (QStringList{"user: Перше", "model: Відповідь на Перше", "user: Друге"}));
    // A chat made on its own still starts afresh.
    AIChatDialog alone;
    QCOMPARE(transcript(alone), QStringList{line(kBlue, "AI", kGreeting)});
}

void AIChatDialogTest::answerEachQuestion(std::function<QString(const QString&)> replyFor)
{
    server_->setHandler([replyFor](const RecordedRequest& request) {
        const QString question = lastQuestion(request);
        return ScriptedReply::json(answerBody(
            replyFor ? replyFor(question) : QStringLiteral(" Відповідь на %1\n").arg(question)));
    });
}

void AIChatDialogTest::conversation_threeQuestionsThenNewConversation()
{
    answerEachQuestion();
    AIChatDialog dialog;
    const QStringList questions = {"Перше", "Друге", "Третє"};
    for (int i = 0; i < questions.size(); ++i) {
        ask(dialog, questions[i]);
        QVERIFY(waitReady(dialog, i + 1));
    }

    const QList<RecordedRequest> requests = server_->requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(turnsOf(requests[0]), QStringList{"user: Перше"});
    QCOMPARE(turnsOf(requests[1]),
             (QStringList{"user: Перше", "model: Відповідь на Перше", "user: Друге"}));
    QCOMPARE(turnsOf(requests[2]),
             (QStringList{"user: Перше", "model: Відповідь на Перше", "user: Друге",
                          "model: Відповідь на Друге", "user: Третє"}));
    for (const RecordedRequest& request : requests) {
        QCOMPARE(systemPartsOf(request), QStringList{kPrompt});
        QVERIFY(!QJsonDocument::fromJson(request.body).object().contains("generationConfig"));
    }
    QCOMPARE(transcript(dialog).size(), 7);

    auto* fresh = dialog.findChild<QPushButton*>("newConversationButton");
    QTest::mouseClick(fresh, Qt::LeftButton);
    QCOMPARE(transcript(dialog), QStringList{line(kBlue, "AI", kGreeting)});
    verifyReady(dialog);

    ask(dialog, QStringLiteral("Четверте"));
    QVERIFY(waitReady(dialog, 4));
    QCOMPARE(turnsOf(server_->requests()[3]), QStringList{"user: Четверте"});
    QCOMPARE(transcript(dialog),
             QStringList({line(kBlue, "AI", kGreeting), line(kGreen, "Ви", "Четверте"),
                          line(kBlue, "AI", "Відповідь на Четверте")}));
}

void AIChatDialogTest::conversation_failedExchangeIsLeftOut_data()
{
    QTest::addColumn<ScriptedReply>("fault");
    QTest::addColumn<bool>("cancel");

    QTest::newRow("HTTP error") << ScriptedReply::json(
                                       R"({"error":{"code":503,"message":"Overloaded"}})", 503)
                                << false;
    QTest::newRow("blocked") << ScriptedReply::json(answerBody("частина", "SAFETY")) << false;
    QTest::newRow("API error in a successful reply")
        << ScriptedReply::json(R"({"error":{"message":"Quota"}})") << false;
    QTest::newRow("body not JSON") << ScriptedReply::text("<html>502</html>") << false;
    QTest::newRow("no text part") << ScriptedReply::json(R"({"candidates":[{}]})") << false;
    QTest::newRow("empty answer") << ScriptedReply::json(answerBody("  \n ")) << false;
    QTest::newRow("cancelled") << ScriptedReply::noAnswer() << true;
}

void AIChatDialogTest::conversation_failedExchangeIsLeftOut()
{
    QFETCH(ScriptedReply, fault);
    QFETCH(bool, cancel);
    server_->setHandler([fault](const RecordedRequest& request) {
        const QString question = lastQuestion(request);
        if (question == QStringLiteral("Зламане"))
            return fault;
        return ScriptedReply::json(answerBody(QStringLiteral("Відповідь на ") + question));
    });
    MessageCapture quiet;
    AIChatDialog dialog;

    ask(dialog, QStringLiteral("Перше"));
    QVERIFY(waitReady(dialog, 1));
    ask(dialog, QStringLiteral("Зламане"));
    if (cancel) {
        QVERIFY(server_->waitForRequests(2));
        QTest::mouseClick(dialog.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    }
    QVERIFY(waitReady(dialog, 2));
    QCOMPARE(transcript(dialog)[3], line(kGreen, "Ви", "Зламане"));
    ask(dialog, QStringLiteral("Третє"));
    QVERIFY(waitReady(dialog, 3));

    QCOMPARE(turnsOf(server_->requests().last()),
             (QStringList{"user: Перше", "model: Відповідь на Перше", "user: Третє"}));
    QCOMPARE(transcript(dialog).last(), line(kBlue, "AI", "Відповідь на Третє"));
}

void AIChatDialogTest::conversation_bound_data()
{
    QTest::addColumn<int>("questionLength");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("sentEarlier"); // earlier exchanges the last request carries

    // Each exchange is the question and the reply "ok".
    QTest::newRow("20 earlier exchanges all go") << 6 << 21 << 20;
    QTest::newRow("the 21st earlier exchange stays behind") << 6 << 22 << 20;
    QTest::newRow("60,000 characters all go") << 19998 << 4 << 3;
    QTest::newRow("one character more drops the oldest whole") << 19999 << 4 << 2;
    QTest::newRow("one exchange alone too long") << 30000 << 3 << 1;
}

void AIChatDialogTest::conversation_bound()
{
    QFETCH(int, questionLength);
    QFETCH(int, questions);
    QFETCH(int, sentEarlier);
    answerEachQuestion([](const QString&) { return QStringLiteral("ok"); });
    AIChatDialog dialog;
    auto* status = dialog.findChild<QLabel*>("statusLabel");
    const QString note = QStringLiteral("Найстаріші повідомлення вже не надсилаються.");
    const auto question = [questionLength](int i) {
        const QString start = QStringLiteral("%1:").arg(i);
        return start + QString(questionLength - start.size(), QChar(u'я'));
    };

    for (int i = 0; i < questions; ++i) {
        QCOMPARE(status->text(), QStringLiteral(" "));
        ask(dialog, question(i));
        QVERIFY(waitReady(dialog, i + 1));
    }

    QStringList expected;
    for (int i = questions - 1 - sentEarlier; i < questions - 1; ++i)
        expected << "user: " + question(i) << QStringLiteral("model: ok");
    expected << "user: " + question(questions - 1);
    QCOMPARE(turnsOf(server_->requests().last()), expected);
    const bool dropped = sentEarlier < questions - 1;
    QCOMPARE(status->text(), dropped ? note : QStringLiteral(" "));

    if (dropped) {
        // Still so with the next question; a new conversation sends nothing old.
        ask(dialog, QStringLiteral("Ще"));
        QVERIFY(waitReady(dialog, questions + 1));
        QCOMPARE(status->text(), note);
        QTest::mouseClick(dialog.findChild<QPushButton*>("newConversationButton"), Qt::LeftButton);
        QCOMPARE(status->text(), QStringLiteral(" "));
        ask(dialog, QStringLiteral("Знову"));
        QVERIFY(waitReady(dialog, questions + 2));
        QCOMPARE(turnsOf(server_->requests().last()), QStringList{"user: Знову"});
        QCOMPARE(status->text(), QStringLiteral(" "));
    }
}

void AIChatDialogTest::waiting_countsSecondsAndCancelDropsTheReply()
{
    ScriptedReply late = ScriptedReply::json(answerBody("Запізно"));
    late.delayMs = 1500;
    server_->enqueue(late);
    server_->enqueue(ScriptedReply::json(answerBody("Вчасно")));
    AIChatDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* status = dialog.findChild<QLabel*>("statusLabel");
    auto* cancel = dialog.findChild<QPushButton*>("cancelButton");
    auto* fresh = dialog.findChild<QPushButton*>("newConversationButton");

    ask(dialog, QStringLiteral("Довге питання"));
    QCOMPARE(status->text(), QStringLiteral("AI думає... 0 с"));
    QVERIFY(cancel->isEnabled());
    QVERIFY(!fresh->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton*>("sendButton")->isEnabled());
    QVERIFY(!dialog.findChild<QLineEdit*>("questionEdit")->isEnabled());
    QVERIFY(dialog.findChild<QPushButton*>("closeButton")->isEnabled());
    QStringList seenStatus;
    const bool counted = QTest::qWaitFor(
        [&] {
            if (seenStatus.isEmpty() || seenStatus.last() != status->text())
                seenStatus << status->text();
            return status->text() == QStringLiteral("AI думає... 1 с");
        },
        2500);
    QVERIFY2(counted, qPrintable(seenStatus.join(" / ")));

    QTest::mouseClick(cancel, Qt::LeftButton);
    const QStringList afterCancel = {line(kBlue, "AI", kGreeting),
                                     line(kGreen, "Ви", "Довге питання"),
                                     line(kBlue, "AI", "[Запит скасовано]")};
    QCOMPARE(transcript(dialog), afterCancel);
    verifyReady(dialog);
    QVERIFY(!cancel->isEnabled());
    QVERIFY(fresh->isEnabled());
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<QLineEdit*>("questionEdit"));

    QTest::qWait(1500); // the server's late answer finds nobody listening
    QCOMPARE(transcript(dialog), afterCancel);
    QCOMPARE(status->text(), QStringLiteral(" "));

    ask(dialog, QStringLiteral("Наступне"));
    QVERIFY(waitReady(dialog, 2));
    QCOMPARE(turnsOf(server_->requests().last()), QStringList{"user: Наступне"});
    QCOMPARE(transcript(dialog).mid(3),
             QStringList({line(kGreen, "Ви", "Наступне"), line(kBlue, "AI", "Вчасно")}));
}

void AIChatDialogTest::settings_partOfTheInstruction_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("game"); // "private", "none" or "malformed"
    QTest::addColumn<QStringList>("furtherParts");
    QTest::addColumn<QString>("status"); // "{path}" stands for the game file's path

    QTest::newRow("not checked") << false << "private" << QStringList() << " ";
    QTest::newRow("checked, file with private data")
        << true << "private" << QStringList{kSettingsPart} << " ";
    QTest::newRow("checked, no game file")
        << true << "none" << QStringList()
        << "Файл налаштувань гри не знайдено: поради без ваших налаштувань.";
    QTest::newRow("checked, file not readable")
        << true << "malformed" << QStringList()
        << "Не вдалося прочитати налаштування гри: Помилка завантаження XML: Start-end tags "
           "mismatch у файлі {path}";
}

void AIChatDialogTest::settings_partOfTheInstruction()
{
    QFETCH(bool, checked);
    QFETCH(QString, game);
    QFETCH(QStringList, furtherParts);
    QFETCH(QString, status);
    if (game == QLatin1String("private"))
        env_->writeGameFile(kPrivateGame);
    else if (game == QLatin1String("malformed"))
        env_->writeGameFile("<root><soundPrefs></root>");
    QSettings().setValue("ai/includeSettings", checked);
    // Not the advisor's object: shown as it is, with nothing to review.
    server_->enqueue(ScriptedReply::json(answerBody("Звичайна відповідь")));
    AIChatDialog dialog;
    QCOMPARE(dialog.findChild<QCheckBox*>("includeSettingsCheckBox")->isChecked(), checked);

    ask(dialog, QStringLiteral("Як підняти FPS?"));
    QVERIFY(waitReady(dialog, 1));

    const RecordedRequest request = server_->requests().first();
    QCOMPARE(systemPartsOf(request), QStringList{kPrompt} + furtherParts);
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.keys(), checked
                              ? (QStringList{"contents", "generationConfig", "systemInstruction"})
                              : (QStringList{"contents", "systemInstruction"}));
    if (checked)
        QCOMPARE(body["generationConfig"].toObject(), expectedGenerationConfig());
    for (const QString& marker : kPrivateMarkers)
        QVERIFY2(!request.body.contains(marker.toUtf8()), qPrintable(marker));
    // Each meaning ends its own line, and the summing-up line ends the part.
    for (const QString& meaningLine : kMeaningLines)
        QVERIFY2(request.body.contains(meaningLine.toUtf8()) == !furtherParts.isEmpty(),
                 qPrintable(meaningLine));

    status.replace(QStringLiteral("{path}"), env_->gamePreferencesPath());
    QCOMPARE(dialog.findChild<QLabel*>("statusLabel")->text(), status);
    QCOMPARE(transcript(dialog).last(), line(kBlue, "AI", "Звичайна відповідь"));
    QVERIFY(!dialog.findChild<QPushButton*>("reviewChangesButton")->isEnabled());
}

void AIChatDialogTest::settings_choiceIsRemembered()
{
    {
        AIChatDialog dialog;
        auto* include = dialog.findChild<QCheckBox*>("includeSettingsCheckBox");
        QVERIFY(!include->isChecked());
        QTest::mouseClick(include, Qt::LeftButton);
        QVERIFY(include->isChecked());
    }
    QCOMPARE(QSettings().value("ai/includeSettings"), QVariant(true));
    {
        AIChatDialog dialog;
        auto* include = dialog.findChild<QCheckBox*>("includeSettingsCheckBox");
        QVERIFY(include->isChecked());
        QTest::mouseClick(include, Qt::LeftButton);
    }
    QCOMPARE(QSettings().value("ai/includeSettings"), QVariant(false));
    AIChatDialog dialog;
    QVERIFY(!dialog.findChild<QCheckBox*>("includeSettingsCheckBox")->isChecked());
}

void AIChatDialogTest::proposal_checkedAsTheEditorChecks_data()
{
    QTest::addColumn<QByteArray>("game"); // empty: kPrivateGame
    QTest::addColumn<QByteArray>("changes");
    QTest::addColumn<QStringList>("notices"); // the AI lines after the answer
    QTest::addColumn<QStringList>("saved");   // "key=value" the proposal file changes

    const auto proposed = [](int count) {
        return QStringLiteral("[Запропоновано змін: %1. Натисніть «Переглянути зміни...»]")
            .arg(count);
    };
    QTest::newRow("valid")
        << QByteArray()
        << QByteArray(R"([{"category":"Sound Settings","key":"masterVolume","value":"0.8",)"
                      R"("reason":"Тихіше"}])")
        << QStringList{proposed(1)} << QStringList{"masterVolume=0.8"};
    QTest::newRow("decimal comma saved as a point")
        << QByteArray()
        << QByteArray(R"([{"category":"Sound Settings","key":"masterVolume","value":"0,75"},)"
                      R"({"category":"Control Settings","key":"sniperMode/sensitivity",)"
                      R"("value":" 0,3 "}])")
        << QStringList{proposed(2)}
        << QStringList{"sniperMode/sensitivity=0.3", "masterVolume=0.75"};
    QTest::newRow("a number despite the schema")
        << QByteArray()
        << QByteArray(R"([{"category":"Device Settings","key":"gamma","value":1.5}])")
        << QStringList{proposed(1)} << QStringList{"gamma=1.5"};
    QTest::newRow("not in the file")
        << QByteArray()
        << QByteArray(R"([{"category":"Graphics Settings","key":"FOO_QUALITY","value":"1"},)"
                      R"({"category":"Device Settings","key":"windowedWidth","value":"1920"},)"
                      R"({"category":"Graphics Settings","key":"masterVolume","value":"0.8"}])")
        << QStringList{"[Пропущено: FOO_QUALITY = 1 — немає такого налаштування у файлі гри]",
                       "[Пропущено: Ширина (вікно) = 1920 — немає такого налаштування у файлі гри]",
                       "[Пропущено: Загальна гучність = 0.8 — немає такого налаштування у файлі "
                       "гри]"}
        << QStringList();
    QTest::newRow("read-only")
        << QByteArray()
        << QByteArray(
               R"([{"category":"Graphics Settings","key":"graphicsSettingsVersion",)"
               R"("value":"4"},{"category":"Sound Settings","key":"soundMode","value":"2"}])")
        << QStringList{"[Пропущено: Версія налаштувань графіки = 4 — налаштування лише для "
                       "читання]",
                       "[Пропущено: Режим звуку = 2 — налаштування лише для читання]"}
        << QStringList();
    QTest::newRow("out of range or not of the kind")
        << QByteArray()
        << QByteArray(R"([{"category":"Graphics Settings","key":"TEXTURE_QUALITY","value":"7"},)"
                      R"({"category":"Sound Settings","key":"masterVolume","value":"1.5"},)"
                      R"({"category":"Device Settings","key":"gamma","value":"яскраво"},)"
                      R"({"category":"Device Settings","key":"windowMode","value":"1.0"},)"
                      R"({"category":"Control Settings","key":"sniperMode/horzInvert",)"
                      R"("value":"True"},)"
                      R"({"category":"Graphics Settings","key":"HAVOK_ENABLED","value":"true"}])")
        << QStringList{"[Пропущено: Якість текстур = 7 — неприпустиме значення (дозволено: ціле "
                       "число від 0 "
                       "до 4)]",
                       "[Пропущено: Загальна гучність = 1.5 — неприпустиме значення (дозволено: "
                       "дробове "
                       "число від 0 до 1)]",
                       "[Пропущено: Гамма = яскраво — неприпустиме значення (дозволено: дробове "
                       "число від "
                       "0.5 до 2.5)]",
                       "[Пропущено: Режим вікна = 1.0 — неприпустиме значення (дозволено: ціле "
                       "число від 0 "
                       "до 2)]",
                       "[Пропущено: Снайперський: Інверсія по горизонталі = True — неприпустиме "
                       "значення (дозволено: true або false)]",
                       "[Пропущено: Фізика руйнувань Havok = true — неприпустиме значення "
                       "(дозволено: 1 "
                       "або 0)]"}
        << QStringList();
    QTest::newRow("unchanged values dropped without a line")
        << QByteArray()
        << QByteArray(R"([{"category":"Sound Settings","key":"masterVolume","value":"0,50"},)"
                      R"({"category":"Device Settings","key":"gamma","value":"1.20"},)"
                      R"({"category":"Graphics Settings","key":"TEXTURE_QUALITY","value":" 2 "},)"
                      R"({"category":"Control Settings","key":"sniperMode/horzInvert",)"
                      R"("value":"false"}])")
        << QStringList() << QStringList();
    QTest::newRow("a repeated key counts at its first occurrence")
        << QByteArray()
        << QByteArray(R"([{"category":"Sound Settings","key":"masterVolume","value":"0.7"},)"
                      R"({"category":"Sound Settings","key":"masterVolume","value":"0.9"},)"
                      R"({"category":"Sound Settings","key":"masterVolume","value":"9"}])")
        << QStringList{proposed(1)} << QStringList{"masterVolume=0.7"};
    QTest::newRow("mixed, in the order sent")
        << QByteArray()
        << QByteArray(R"([{"category":"Graphics Settings","key":"TEXTURE_QUALITY","value":"4"},)"
                      R"({"category":"Sound Settings","key":"soundMode","value":"0"},)"
                      R"({"category":"Device Settings","key":"windowMode","value":"2"},)"
                      R"({"category":"Device Settings","key":"gamma","value":"9"}])")
        << QStringList{"[Пропущено: Режим звуку = 0 — налаштування лише для читання]",
                       "[Пропущено: Гамма = 9 — неприпустиме значення (дозволено: дробове число "
                       "від 0.5 до "
                       "2.5)]",
                       proposed(2)}
        << QStringList{"windowMode=2", "TEXTURE_QUALITY=4"};
    // An entry without activeOption reads as empty and cannot be written; a text value differing
    // only in surrounding spaces reads back as it was, and a number of a setting without a rule
    // written another way is the game's number; an empty activeOption can be written.
    QTest::newRow("only what the proposal file will differ in counts")
        << QByteArray("<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume>"
                      "</soundPrefs></scriptsPreferences><graphicsPreferences>"
                      "<entry><label>LIGHTING_QUALITY</label></entry>"
                      "<entry><label>CUSTOM_LOOK</label><activeOption>warm</activeOption></entry>"
                      "<entry><label>CUSTOM_LEVEL</label><activeOption>1.000000</activeOption>"
                      "</entry>"
                      "<entry><label>WATER_QUALITY</label><activeOption/></entry>"
                      "<entry><label>TEXTURE_QUALITY</label><activeOption>2</activeOption></entry>"
                      "</graphicsPreferences></root>")
        << QByteArray(R"([{"category":"Graphics Settings","key":"LIGHTING_QUALITY","value":"1"},)"
                      R"({"category":"Graphics Settings","key":"CUSTOM_LOOK","value":" warm "},)"
                      R"({"category":"Graphics Settings","key":"CUSTOM_LEVEL","value":"1"},)"
                      R"({"category":"Graphics Settings","key":"WATER_QUALITY","value":"1"},)"
                      R"({"category":"Graphics Settings","key":"TEXTURE_QUALITY","value":"3"}])")
        << QStringList{"[Пропущено: Якість освітлення = 1 — немає такого налаштування у файлі гри]",
                       proposed(2)}
        << QStringList{"WATER_QUALITY=1", "TEXTURE_QUALITY=3"};
}

void AIChatDialogTest::proposal_checkedAsTheEditorChecks()
{
    QFETCH(QByteArray, game);
    QFETCH(QByteArray, changes);
    QFETCH(QStringList, notices);
    QFETCH(QStringList, saved);
    const QByteArray gameBytes = game.isEmpty() ? kPrivateGame : game;
    const QString gameFile = env_->writeGameFile(gameBytes);
    QSettings().setValue("ai/includeSettings", true);
    server_->enqueue(ScriptedReply::json(adviceBody(QStringLiteral("Ось що раджу."), changes)));
    ModalResponder responder; // a box here would be a fault: it is recorded and closed
    AIChatDialog dialog;
    QSignalSpy ready(&dialog, &AIChatDialog::proposalReady);

    ask(dialog, QStringLiteral("Що змінити?"));
    QVERIFY(waitReady(dialog, 1));

    QStringList expected{line(kBlue, "AI", "Ось що раджу.")};
    for (const QString& notice : notices)
        expected << line(kBlue, "AI", notice);
    QCOMPARE(transcript(dialog).mid(2), expected);
    auto* review = dialog.findChild<QPushButton*>("reviewChangesButton");
    QCOMPARE(review->isEnabled(), !saved.isEmpty());
    if (saved.isEmpty())
        return;

    QTest::mouseClick(review, Qt::LeftButton);
    QCOMPARE(ready.size(), 1);
    const QString proposal = ready.first().first().toString();
    const QStringList files = proposalFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^ai_proposal_\d{4}_\d\d_\d\d_\d{6}\.xml$)"))
                 .match(files[0])
                 .hasMatch(),
             qPrintable(files[0]));
    // The path comes in the system's own form (backslashes on Windows).
    QCOMPARE(QDir::fromNativeSeparators(proposal),
             QDir::current().absoluteFilePath("User Configs/" + files[0]));
    QCOMPARE(differingSettings(proposal, gameFile), saved);
    // Everything else of the game's file is kept; the game's file itself is untouched.
    if (game.isEmpty())
        QVERIFY(readBytes(proposal).contains("<password>hunter2-secret</password>"));
    QCOMPARE(readBytes(gameFile), gameBytes);
    QCOMPARE(operationLog().last(), record("AIChatDialog::SaveProposal", true, files[0]));
    QCOMPARE(boxesSeen(responder), QStringList());
    QCOMPARE(responder.unexpected().size(), 0);
}

void AIChatDialogTest::proposal_laterAnswerAndNewConversationReplaceIt()
{
    const QString game = env_->writeGameFile(kPrivateGame);
    QSettings().setValue("ai/includeSettings", true);
    const QByteArray change =
        R"([{"category":"Graphics Settings","key":"TEXTURE_QUALITY","value":"0","reason":"FPS"}])";
    server_->enqueue(ScriptedReply::json(adviceBody(QStringLiteral("Знизьте текстури."), change)));
    server_->enqueue(ScriptedReply::json(adviceBody(QStringLiteral("Більше нічого."), "[]")));
    server_->enqueue(ScriptedReply::json(adviceBody(QStringLiteral("Знову текстури."), change)));
    AIChatDialog dialog;
    auto* review = dialog.findChild<QPushButton*>("reviewChangesButton");

    ask(dialog, QStringLiteral("Перше"));
    QVERIFY(waitReady(dialog, 1));
    QVERIFY(review->isEnabled());
    ask(dialog, QStringLiteral("Друге"));
    QVERIFY(waitReady(dialog, 2));
    QVERIFY(!review->isEnabled());
    // The model's turn is the object it sent, not the answer shown.
    const QJsonObject firstReply{{"answer", "Знизьте текстури."},
                                 {"changes", QJsonDocument::fromJson(change).array()}};
    QCOMPARE(turnsOf(server_->requests()[1]),
             (QStringList{"user: Перше",
                          "model: " + QString::fromUtf8(
                                          QJsonDocument(firstReply).toJson(QJsonDocument::Compact)),
                          "user: Друге"}));

    ask(dialog, QStringLiteral("Третє"));
    QVERIFY(waitReady(dialog, 3));
    QVERIFY(review->isEnabled());
    QTest::mouseClick(dialog.findChild<QPushButton*>("newConversationButton"), Qt::LeftButton);
    QVERIFY(!review->isEnabled());
    QCOMPARE(transcript(dialog), QStringList{line(kBlue, "AI", kGreeting)});
    QCOMPARE(proposalFiles(), QStringList());
}

void AIChatDialogTest::review_failuresLeaveNoFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reasonStart");

    const QString fileSystem =
        QStringLiteral("Помилка файлової системи при збереженні пропозиції: ");
    QTest::newRow("game file gone since the answer") << "game gone" << fileSystem;
    QTest::newRow("User Configs is a file") << "folder is a file" << fileSystem;
    QTest::newRow("copy cannot be written") << "copy fails" << fileSystem;
    QTest::newRow("changes cannot be written")
        << "writer fails" << QStringLiteral("Не вдалося зберегти зміни у файл: ");
}

void AIChatDialogTest::review_failuresLeaveNoFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, reasonStart);
    const QString game = env_->writeGameFile(kPrivateGame);
    QSettings().setValue("ai/includeSettings", true);
    server_->enqueue(ScriptedReply::json(adviceBody(
        QStringLiteral("Так."),
        R"([{"category":"Device Settings","key":"windowMode","value":"0","reason":""}])")));
    ModalResponder responder;
    responder.press(QMessageBox::Ok);
    AIChatDialog dialog;
    QSignalSpy ready(&dialog, &AIChatDialog::proposalReady);
    ask(dialog, QStringLiteral("Вікно?"));
    QVERIFY(waitReady(dialog, 1));
    const QStringList before = transcript(dialog);

    if (fault == QLatin1String("game gone"))
        QVERIFY(QFile::remove(game));
    else if (fault == QLatin1String("folder is a file"))
        env_->writeFile(QStringLiteral("User Configs"), "not a folder");
    else if (fault == QLatin1String("copy fails"))
        safewrite_testing::injectFault(safewrite_testing::Fault::Rename);
    else
        safewrite_testing::injectFault(safewrite_testing::Fault::Rename, 1);
    QTest::mouseClick(dialog.findChild<QPushButton*>("reviewChangesButton"), Qt::LeftButton);

    QCOMPARE(ready.size(), 0);
    QCOMPARE(boxesSeen(responder), QStringList{"warning|Помилка збереження пропозиції"});
    const QString prefix = QStringLiteral("Не вдалося зберегти пропозицію AI: ");
    const QString text = responder.seen()[0].text;
    QVERIFY2(text.startsWith(prefix + reasonStart), qPrintable(text));
    QCOMPARE(operationLog().last(),
             record("AIChatDialog::SaveProposal", false, text.mid(prefix.size())));
    QCOMPARE(proposalFiles(), QStringList());
    if (fault != QLatin1String("game gone"))
        QCOMPARE(readBytes(game), kPrivateGame);
    // The chat goes on as it was, and the proposal can be tried again.
    QCOMPARE(transcript(dialog), before);
    QVERIFY(dialog.findChild<QPushButton*>("reviewChangesButton")->isEnabled());
}

void AIChatDialogTest::review_nameTakenMeanwhileIsKept()
{
    env_->writeGameFile(kPrivateGame);
    QSettings().setValue("ai/includeSettings", true);
    server_->enqueue(ScriptedReply::json(adviceBody(
        QStringLiteral("Так."),
        R"([{"category":"Device Settings","key":"windowMode","value":"0","reason":""}])")));
    AIChatDialog dialog;
    QSignalSpy ready(&dialog, &AIChatDialog::proposalReady);
    ask(dialog, QStringLiteral("Вікно?"));
    QVERIFY(waitReady(dialog, 1));

    // Another program creates the very name the proposal is about to take.
    QString taken;
    safewrite_testing::beforeNextCommit(
        [&taken](const std::filesystem::path&, const std::filesystem::path& target) {
            taken = QString::fromStdString(pathToUtf8(target));
            QFile file(taken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("someone else's");
        });
    QTest::mouseClick(dialog.findChild<QPushButton*>("reviewChangesButton"), Qt::LeftButton);

    QVERIFY(!taken.isEmpty());
    QCOMPARE(readBytes(taken), QByteArray("someone else's"));
    QCOMPARE(ready.size(), 1);
    const QString proposal = QDir::fromNativeSeparators(ready.first().first().toString());
    QCOMPARE(proposal, QDir::fromNativeSeparators(taken).replace(".xml", "_02.xml"));
    QVERIFY(readBytes(proposal).contains("<password>hunter2-secret</password>"));
}

void AIChatDialogTest::review_fromTheMainWindowComparesAndApplies()
{
    const QString game = env_->writeGameFile(kPrivateGame);
    QSettings().setValue("ai/includeSettings", true);
    server_->enqueue(ScriptedReply::json(
        adviceBody(QStringLiteral("Для FPS знизьте якість текстур."),
                   R"([{"category":"Graphics Settings","key":"TEXTURE_QUALITY","value":"0",)"
                   R"("reason":"Менше відеопам'яті"}])")));
    MainWindow window;
    const int startRecords = operationLog().size();

    QString compareTitle;
    QString summary;
    QStringList rows;
    QStringList transcriptAfter;
    bool reviewEnabledAfter = true;
    bool chatDriven = false;
    // The chat comes back to the top each time a box over it closes; only its first showing is
    // driven, the rest are left alone.
    const ModalResponder::Action handle = [&](QWidget* widget) {
        if (auto* dialog = qobject_cast<AIChatDialog*>(widget)) {
            if (chatDriven)
                return;
            chatDriven = true;
            ask(*dialog, QStringLiteral("Як підняти FPS?"));
            QVERIFY(waitReady(*dialog, 1));
            // Runs the comparison and the apply to their end before it returns.
            QTest::mouseClick(dialog->findChild<QPushButton*>("reviewChangesButton"),
                              Qt::LeftButton);
            transcriptAfter = transcript(*dialog);
            reviewEnabledAfter =
                dialog->findChild<QPushButton*>("reviewChangesButton")->isEnabled();
            QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        } else if (widget->inherits("ConfigCompareDialog")) {
            compareTitle = widget->windowTitle();
            summary = widget->findChild<QLabel*>("summaryLabel")->text();
            const auto* tree = widget->findChild<QTreeWidget*>("compareTree");
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* category = tree->topLevelItem(i);
                for (int j = 0; j < category->childCount(); ++j)
                    if (!category->child(j)->isHidden())
                        rows << QStringLiteral("%1 | %2 | %3")
                                    .arg(category->child(j)->text(0), category->child(j)->text(1),
                                         category->child(j)->text(2));
            }
            widget->findChild<QPushButton*>("applyButton")->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            box->button(QMessageBox::Ok)->click();
        }
    };
    ModalResponder responder;
    for (int step = 0; step < 8; ++step)
        responder.act(handle);

    window.findChild<QPushButton*>("aiChatButton")->click();

    QCOMPARE(responder.unexpected().size(), 0);
    const QStringList files = proposalFiles();
    QCOMPARE(files.size(), 1);
    const QString name = files[0];
    const QString applied = QStringLiteral("Конфіг '%1' успішно застосовано до гри.").arg(name);
    QStringList boxes = boxesSeen(responder);
    const QString chat = QStringLiteral("AIChatDialog|AI Помічник Танкіста");
    boxes.erase(std::remove(boxes.begin() + 1, boxes.end(), chat), boxes.end());
    QCOMPARE(boxes, (QStringList{chat, "ConfigCompareDialog|Порівняння: " + name,
                                 "information|Застосування конфігу"}));
    QCOMPARE(compareTitle, "Порівняння: " + name);
    QCOMPARE(summary, QStringLiteral("Відмінностей: 1 з 9"));
    QCOMPARE(rows, QStringList{"Якість текстур | 2 | 0"});
    QCOMPARE(std::find_if(responder.seen().begin(), responder.seen().end(),
                          [](const SeenBox& box) { return box.kind == "information"; })
                 ->text,
             applied);

    // The game now has the proposal; what it had is kept as a restore point.
    const QString proposal = QDir::current().absoluteFilePath("User Configs/" + name);
    QCOMPARE(readBytes(game), readBytes(proposal));
    const QStringList restorePoints =
        QDir(QStringLiteral("Restored Configs")).entryList(QDir::Files);
    QCOMPARE(restorePoints.size(), 1);
    QCOMPARE(readBytes("Restored Configs/" + restorePoints[0]), kPrivateGame);

    QCOMPARE(commandLogLines(window),
             (QStringList{"Відкриття AI Помічника...", "Пропозицію AI збережено: " + name,
                          "Відкриття порівняння конфігів...", "Вікно порівняння закрито.",
                          "Спроба застосування конфігу: " + name,
                          "Перевірка файлу перед застосуванням пройдена.",
                          "Автоматична резервна копія перед заміною: " + restorePoints[0], applied,
                          "Вікно AI Помічника закрито."}));
    QCOMPARE(operationLog().mid(startRecords),
             (QList<OperationRecord>{
                 record("MainWindow::ShowAIChat", true),
                 record("AIChatDialog::SaveProposal", true, name),
                 record("MainWindow::CompareConfigs", true),
                 record("MainWindow::ChangeConfig", true, "Attempting to apply " + name),
                 record("MainWindow::AutoBackup", true, restorePoints[0]),
                 record("ConfigManager::changeCurrentConfig", true, name)}));

    // The chat stayed open with its conversation all along, and was told the proposal is in
    // the game now: it cannot be reviewed again.
    QCOMPARE(
        transcriptAfter,
        (QStringList{line(kBlue, "AI", kGreeting), line(kGreen, "Ви", "Як підняти FPS?"),
                     line(kBlue, "AI", "Для FPS знизьте якість текстур."),
                     line(kBlue, "AI", "[Запропоновано змін: 1. Натисніть «Переглянути зміни...»]"),
                     line(kBlue, "AI", "[Зміни застосовано]")}));
    QVERIFY(!reviewEnabledAfter);
}

void AIChatDialogTest::review_twiceWritesOneFileAndATransferIsTold()
{
    env_->writeGameFile(kPrivateGame);
    QSettings().setValue("ai/includeSettings", true);
    server_->enqueue(ScriptedReply::json(
        adviceBody(QStringLiteral("Знизьте текстури."),
                   R"([{"category":"Graphics Settings","key":"TEXTURE_QUALITY","value":"3",)"
                   R"("reason":"FPS"}])")));
    MainWindow window;
    QStringList compared; // the comparison's title each time it opened
    QStringList filesAfterReviews;
    QList<bool> reviewEnabled; // after the two reviews, after the transfer, on reopening
    QStringList lastLines;     // the transcript's last line after the transfer and on reopening
    int opening = 1;
    int driven = 0; // the openings driven so far
    const ModalResponder::Action handle = [&](QWidget* widget) {
        if (auto* dialog = qobject_cast<AIChatDialog*>(widget)) {
            // The chat comes back to the top each time a window over it closes: only its first
            // showing of each opening is driven.
            if (driven == opening)
                return;
            driven = opening;
            if (opening == 1) {
                ask(*dialog, QStringLiteral("Як підняти FPS?"));
                QVERIFY(waitReady(*dialog, 1));
                auto* review = dialog->findChild<QPushButton*>("reviewChangesButton");
                // The first comparison is closed, the second takes the proposed setting.
                QTest::mouseClick(review, Qt::LeftButton);
                reviewEnabled << review->isEnabled();
                QTest::mouseClick(review, Qt::LeftButton);
                filesAfterReviews = proposalFiles();
                reviewEnabled << review->isEnabled();
                lastLines << transcript(*dialog).last();
                dialog->reject();
            } else {
                reviewEnabled
                    << dialog->findChild<QPushButton*>("reviewChangesButton")->isEnabled();
                lastLines << transcript(*dialog).last();
                dialog->reject();
            }
        } else if (widget->inherits("ConfigCompareDialog")) {
            compared << widget->windowTitle();
            if (compared.size() == 1)
                static_cast<QDialog*>(widget)->reject();
            else
                widget->findChild<QPushButton*>("transferButton")->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            box->button(QMessageBox::Ok)->click();
        }
    };
    ModalResponder responder;
    for (int step = 0; step < 10; ++step)
        responder.act(handle);
    auto* button = window.findChild<QPushButton*>("aiChatButton");

    button->click();
    opening = 2;
    button->click();

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(driven, 2);
    QCOMPARE(filesAfterReviews.size(), 1);
    QCOMPARE(compared, QStringList(2, "Порівняння: " + filesAfterReviews[0]));
    QCOMPARE(reviewEnabled, (QList<bool>{true, false, false}));
    QCOMPARE(lastLines, QStringList(2, line(kBlue, "AI", "[Зміни перенесено: 1]")));
    QCOMPARE(proposalFiles(), filesAfterReviews);
}

// The player clears one of two proposed changes in the review and takes the other straight into
// the game's file; everything else of the file stays.
void AIChatDialogTest::review_takesOnlyTheCheckedChanges()
{
    const QString game = env_->writeGameFile(kPrivateGame);
    QSettings().setValue("ai/includeSettings", true);
    server_->enqueue(ScriptedReply::json(adviceBody(
        QStringLiteral("Для FPS знизьте текстури й вимкніть фізику."),
        R"([{"category":"Graphics Settings","key":"TEXTURE_QUALITY","value":"0","reason":"a"},)"
        R"({"category":"Graphics Settings","key":"HAVOK_ENABLED","value":"0","reason":"b"}])")));
    MainWindow window;
    const int startRecords = operationLog().size();

    QString column;
    QString selection;
    bool chatDriven = false;
    const ModalResponder::Action handle = [&](QWidget* widget) {
        if (auto* dialog = qobject_cast<AIChatDialog*>(widget)) {
            if (chatDriven)
                return;
            chatDriven = true;
            ask(*dialog, QStringLiteral("Як підняти FPS?"));
            QVERIFY(waitReady(*dialog, 1));
            QTest::mouseClick(dialog->findChild<QPushButton*>("reviewChangesButton"),
                              Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        } else if (widget->inherits("ConfigCompareDialog")) {
            auto* tree = widget->findChild<QTreeWidget*>("compareTree");
            column = tree->headerItem()->text(2);
            for (QTreeWidgetItem* item : tree->findItems(QStringLiteral("Фізика руйнувань Havok"),
                                                         Qt::MatchExactly | Qt::MatchRecursive))
                item->setCheckState(0, Qt::Unchecked);
            selection = widget->findChild<QLabel*>("selectionLabel")->text();
            widget->findChild<QPushButton*>("transferButton")->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            box->button(QMessageBox::Ok)->click();
        }
    };
    ModalResponder responder;
    for (int step = 0; step < 8; ++step)
        responder.act(handle);

    window.findChild<QPushButton*>("aiChatButton")->click();

    QCOMPARE(responder.unexpected().size(), 0);
    const QStringList files = proposalFiles();
    QCOMPARE(files.size(), 1);
    const QString name = files[0];
    QCOMPARE(column, QStringLiteral("Пропозиція AI"));
    QCOMPARE(selection, QStringLiteral("Вибрано: 1 з 2"));
    const QString done = QStringLiteral("Вибрані налаштування перенесено у файл гри: 1.");
    QStringList boxes = boxesSeen(responder);
    const QString chat = QStringLiteral("AIChatDialog|AI Помічник Танкіста");
    boxes.erase(std::remove(boxes.begin() + 1, boxes.end(), chat), boxes.end());
    QCOMPARE(boxes, (QStringList{chat, "ConfigCompareDialog|Порівняння: " + name,
                                 "information|Налаштування перенесено"}));

    // Only the checked change reached the game's file; its private data is all still there.
    QByteArray expected = kPrivateGame;
    expected.replace("<activeOption>2</activeOption>", "<activeOption>0</activeOption>");
    QCOMPARE(differingSettings(game, env_->writeFile("expected.xml", expected)), QStringList());
    for (const char* kept : {"secret-login@example.com", "hunter2-secret", "owner=\"attr-secret\"",
                             "<volume_music_hangar>0.3</volume_music_hangar>",
                             "<lastServer>secret-cluster</lastServer>"})
        QVERIFY2(readBytes(game).contains(kept), kept);
    const QStringList restorePoints =
        QDir(QStringLiteral("Restored Configs")).entryList(QDir::Files);
    QCOMPARE(restorePoints.size(), 1);
    QCOMPARE(readBytes("Restored Configs/" + restorePoints[0]), kPrivateGame);

    QCOMPARE(commandLogLines(window),
             (QStringList{"Відкриття AI Помічника...", "Пропозицію AI збережено: " + name,
                          "Відкриття порівняння конфігів...", "Вікно порівняння закрито.",
                          "Перенесення вибраних налаштувань (1) з " + name + " у файл гри...",
                          "Автоматична резервна копія перед заміною: " + restorePoints[0], done,
                          "Вікно AI Помічника закрито."}));
    QCOMPARE(operationLog().mid(startRecords),
             (QList<OperationRecord>{
                 record("MainWindow::ShowAIChat", true),
                 record("AIChatDialog::SaveProposal", true, name),
                 record("MainWindow::CompareConfigs", true),
                 record("MainWindow::AutoBackup", true, restorePoints[0]),
                 record("MainWindow::TransferSettings", true, name + ", 1 settings")}));
}

// The proposal is a config for the game: the bytes the game wrote as references stay so, in an
// unknown element, an attribute and a known setting.
void AIChatDialogTest::review_proposalFileGivesTheGameItsOwnBytes()
{
    const QString game =
        env_->writeGameFile(readBytes(testDataPath(QStringLiteral("preferences_escaped.xml"))));
    const FilteredSettings changes{{"Sound Settings", {{"masterVolume", "0.25"}}}};

    const std::filesystem::path proposal =
        saveProposalFile(utf8ToPath(game.toStdString()), changes, utf8ToPath("User Configs"));

    const QByteArray saved = readBytes(QString::fromStdString(pathToUtf8(proposal)));
    QCOMPARE(escapedNameLost(saved), QStringList());
    QVERIFY2(saved.contains("<masterVolume>0.25</masterVolume>"), saved.constData());
}

QTEST_MAIN(AIChatDialogTest)
#include "tst_aichatdialog.moc"
