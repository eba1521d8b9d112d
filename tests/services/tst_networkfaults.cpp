#include "assistant/aichatdialog.h"
#include "fakehttpserver.h"
#include "services/credentials.h"
#include "stats/statsdialog.h"
#include "testenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

// What a misbehaving service or network does to the two online dialogs: each fault ends in an
// error line with the controls enabled again, and the next request works.
class NetworkFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stats_faultEndsIdleWithErrorLine_data();
    void stats_faultEndsIdleWithErrorLine();
    void aiChat_faultEndsReadyWithErrorLine_data();
    void aiChat_faultEndsReadyWithErrorLine();

private:
    static void addFaultRows();

    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<FakeHttpServer> server_;
    std::unique_ptr<FakeHttpServer> elsewhere_;
};

namespace {

const QString kAppId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kKey = QStringLiteral("AIzaSyTestKey0123456789abcdefghijklmnop");
// A wait no request reaches however loaded the machine: a fault ends a request by itself.
const int kNoTimeoutMs = 10 * 60 * 1000;
// The wait for a request whose reply never ends: only the time-out can end it, so a short one
// races nothing.
const int kShortTimeoutMs = 300;
// Qt sends a request again when its connection is reset unanswered. Windows sockets (seen in
// Wine, on a loaded machine, about one run in two) sometimes never report the reset of that
// second connection, so only the request's own time-out ends it: either end is a network error
// shown and the dialog ready again, which is what the row checks. The time-out is long enough
// for a reported reset to come first on any machine.
const int kResetTimeoutMs = 5000;

// Only a hang guard, within CTest's own limit: every wait below waits for the dialog's own event.
const int kPatienceMs = 120000;

bool endsByTimeout(const QString& fault)
{
    return fault == QLatin1String("stalled") || fault == QLatin1String("trickle");
}

bool mayEndByTimeout(const QString& fault)
{
    return fault == QLatin1String("reset");
}

// The wait for each request sent from now on, by both dialogs.
void setRequestTimeout(int milliseconds)
{
    qputenv("TARNWICK_REQUEST_TIMEOUT_MS", QByteArray::number(milliseconds));
    aichat_testing::setReplyTimeout(std::chrono::milliseconds(milliseconds));
}

const qsizetype kHugeSize = 20 * 1024 * 1024;
// Within what a reply may carry, and far beyond what a line can hold. Broken anywhere, as Qt
// does by default, such a word keeps the GUI thread busy for many minutes, past the test's own
// time limit.
const qsizetype kLongWordSize = 3 * 1024 * 1024;

QString longWord(qsizetype size)
{
    return QString(size, QLatin1Char('y'));
}

// A service error, in the shape both services use, whose message is one long word.
QByteArray longWordReply(qsizetype size)
{
    const QJsonObject error{{"message", longWord(size)}};
    return QJsonDocument(QJsonObject{{"status", "error"}, {"error", error}})
        .toJson(QJsonDocument::Compact);
}

QByteArray htmlPage()
{
    return "<!DOCTYPE html><html><head><title>500 Internal Server Error</title></head>"
           "<body><h1>Internal Server Error</h1><p>The server encountered an internal error "
           "and was unable to complete your request.</p></body></html>";
}

// 20 MB that are not JSON, the way a proxy's error page or a wrong file would come.
QByteArray hugeBody()
{
    QByteArray body = "<html><body>";
    body += QByteArray(kHugeSize - body.size() - 14, 'x');
    body += "</body></html>";
    return body;
}

QByteArray answerBody(const QString& text)
{
    const QJsonObject part{{"text", text}};
    const QJsonObject content{{"parts", QJsonArray{part}}, {"role", "model"}};
    const QJsonObject candidate{{"content", content}, {"finishReason", "STOP"}};
    return QJsonDocument(QJsonObject{{"candidates", QJsonArray{candidate}}})
        .toJson(QJsonDocument::Compact);
}

ScriptedReply redirectTo(const QUrl& target)
{
    ScriptedReply reply = ScriptedReply::text("", 302);
    reply.headers.append({"Location", target.toEncoded()});
    return reply;
}

ScriptedReply faultReply(const QString& fault, const QUrl& elsewhere)
{
    if (fault == QLatin1String("reset"))
        return ScriptedReply::reset();
    if (fault == QLatin1String("html500")) {
        ScriptedReply reply = ScriptedReply::text(htmlPage(), 500);
        reply.contentType = "text/html; charset=utf-8";
        return reply;
    }
    if (fault == QLatin1String("huge"))
        return ScriptedReply::text(hugeBody());
    if (fault == QLatin1String("hugeUnannounced")) {
        // Well-formed for both services, and only its end tells how long it is.
        ScriptedReply reply = ScriptedReply::json(longWordReply(kHugeSize));
        reply.sendLength = false;
        return reply;
    }
    if (fault == QLatin1String("longWord"))
        return ScriptedReply::json(longWordReply(kLongWordSize));
    if (fault == QLatin1String("stalled"))
        return ScriptedReply::stalled(R"({"status":"ok","da)", 4096);
    if (fault == QLatin1String("trickle"))
        return ScriptedReply::trickle(100);
    if (fault == QLatin1String("redirect"))
        return redirectTo(elsewhere.resolved(QUrl(QStringLiteral("/landing"))));
    qFatal("unknown fault %s", qPrintable(fault));
    return {};
}

// Each transcript paragraph as "<colour of the sender> <paragraph text>".
QStringList transcript(AIChatDialog& dialog)
{
    QStringList lines;
    const QTextDocument* document = dialog.findChild<QTextBrowser*>("chatView")->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString colour =
            block.begin().atEnd()
                ? QStringLiteral("?")
                : block.begin().fragment().charFormat().foreground().color().name();
        lines << colour + QLatin1Char(' ') + block.text();
    }
    return lines;
}

QString line(const char* colour, const QString& sender, const QString& text)
{
    const QString name = QLatin1String(colour) == QLatin1String("blue") ? QStringLiteral("#0000ff")
                         : QLatin1String(colour) == QLatin1String("green")
                             ? QStringLiteral("#008000")
                             : QStringLiteral("#ff0000");
    return name + QLatin1Char(' ') + sender + QStringLiteral(": ") + text;
}

// Keeps Qt's diagnostics (the long word among them) out of the test output.
class QuietMessages
{
public:
    QuietMessages()
        : previous_(
              qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}))
    {
    }
    ~QuietMessages() { qInstallMessageHandler(previous_); }

private:
    QtMessageHandler previous_;
};

} // namespace

void NetworkFaultsTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void NetworkFaultsTest::init()
{
    env_ = std::make_unique<TestEnvironment>();
    installMemoryCredentialStore();
    qputenv("WG_APPLICATION_ID", kAppId.toUtf8());
    qputenv("GEMINI_API_KEY", kKey.toUtf8());
    setRequestTimeout(kNoTimeoutMs);
    server_ = std::make_unique<FakeHttpServer>();
    elsewhere_ = std::make_unique<FakeHttpServer>();
    QVERIFY(server_->start());
    QVERIFY(elsewhere_->start());
    qputenv("TARNWICK_WG_API_URL", server_->baseUrl().toString().toUtf8());
    qputenv("TARNWICK_AI_API_URL", server_->baseUrl().toString().toUtf8());
}

void NetworkFaultsTest::cleanup()
{
    server_.reset();
    elsewhere_.reset();
    env_.reset();
    for (const char* name : {"WG_APPLICATION_ID", "GEMINI_API_KEY", "TARNWICK_REQUEST_TIMEOUT_MS",
                             "TARNWICK_WG_API_URL", "TARNWICK_AI_API_URL"})
        qunsetenv(name);
    aichat_testing::setReplyTimeout(std::chrono::milliseconds(0));
}

void NetworkFaultsTest::addFaultRows()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("connection reset") << "reset";
    QTest::newRow("500 with an HTML page") << "html500";
    QTest::newRow("200 with a 20 MB body") << "huge";
    QTest::newRow("200 with 20 MB of JSON and no length") << "hugeUnannounced";
    QTest::newRow("error message of one 3 MB word") << "longWord";
    QTest::newRow("reply stops part-way") << "stalled";
    QTest::newRow("reply trickles on without end") << "trickle";
    QTest::newRow("redirect to another host") << "redirect";
}

void NetworkFaultsTest::stats_faultEndsIdleWithErrorLine_data()
{
    addFaultRows();
}

void NetworkFaultsTest::stats_faultEndsIdleWithErrorLine()
{
    QFETCH(QString, fault);
    // The failing lookup is the one for "Broken"; Qt may send its request twice when the
    // connection drops unanswered.
    const ScriptedReply faulty = faultReply(fault, elsewhere_->baseUrl());
    server_->setHandler([faulty](const RecordedRequest& request) {
        if (request.queryItem("search") == QLatin1String("Broken"))
            return faulty;
        if (request.path == QLatin1String("/wot/account/list/"))
            return ScriptedReply::json(
                R"({"status":"ok","data":[{"nickname":"Player_1","account_id":500123}]})");
        if (request.path == QLatin1String("/wot/account/info/"))
            return ScriptedReply::json(
                R"({"status":"ok","data":{"500123":{"statistics":{"all":{"battles":10,)"
                R"("wins":5,"hits":1,"shots":2,"damage_dealt":100,"xp":50,"max_frags":3,)"
                R"("max_xp":900}}}}})");
        return ScriptedReply::json(R"({"status":"ok","data":{"500123":null}})");
    });
    elsewhere_->enqueue(ScriptedReply::text(htmlPage()));
    QuietMessages quiet;

    StatsDialog dialog;
    dialog.show();
    auto* nickname = dialog.findChild<QLineEdit*>("nicknameEdit");
    auto* search = dialog.findChild<QPushButton*>("searchButton");
    auto* view = dialog.findChild<QTextBrowser*>("resultView");

    nickname->setText(QStringLiteral("Broken"));
    if (endsByTimeout(fault))
        setRequestTimeout(kShortTimeoutMs);
    else if (mayEndByTimeout(fault))
        setRequestTimeout(kResetTimeoutMs);
    search->click();
    QVERIFY(server_->waitForRequests(1, kPatienceMs));
    QVERIFY2(QTest::qWaitFor([&] { return search->isEnabled(); }, kPatienceMs), "still searching");
    setRequestTimeout(kNoTimeoutMs);
    QVERIFY(nickname->isEnabled());
    QCOMPARE(nickname->text(), QStringLiteral("Broken"));

    const QString url = server_->baseUrl().toString() + QStringLiteral("/wot/account/list/");
    QString expected;
    const QString timedOut =
        QStringLiteral("Помилка мережі при пошуку ID: Сервіс не відповів вчасно.");
    if (fault == QLatin1String("reset"))
        expected = view->toPlainText().endsWith(timedOut)
                       ? timedOut
                       : QStringLiteral("Помилка мережі при пошуку ID: Connection closed");
    else if (fault == QLatin1String("html500"))
        expected = QStringLiteral("Помилка мережі при пошуку ID: Error transferring %1 - server "
                                  "replied: Internal Server Error")
                       .arg(url);
    else if (fault.startsWith(QLatin1String("huge")))
        expected = QStringLiteral("Помилка мережі при пошуку ID: Відповідь сервісу завелика.");
    else if (fault == QLatin1String("longWord"))
        expected = QStringLiteral("Помилка API пошуку ID: ") + longWord(kLongWordSize);
    else if (fault == QLatin1String("redirect"))
        expected = QStringLiteral("Помилка: Не вдалося розпарсити JSON відповідь для ID гравця.");
    else
        expected = timedOut;
    QCOMPARE(view->toPlainText(), QStringLiteral("Помилка:\n") + expected);
    QVERIFY(!view->toPlainText().contains(kAppId));

    if (fault == QLatin1String("redirect")) {
        // Followed, but the other host learns nothing it was not sent in the redirect.
        QCOMPARE(elsewhere_->requests().size(), 1);
        QCOMPARE(elsewhere_->requests().first().path, QStringLiteral("/landing"));
        QCOMPARE(elsewhere_->requests().first().target, QByteArray("/landing"));
    } else {
        QCOMPARE(elsewhere_->requests().size(), 0);
    }

    // The next lookup goes through as if nothing had happened.
    nickname->setText(QStringLiteral("Player_1"));
    const int before = server_->requests().size();
    search->click();
    QVERIFY(QTest::qWaitFor(
        [&] { return server_->requests().size() >= before + 3 && search->isEnabled(); },
        kPatienceMs));
    QVERIFY2(view->toPlainText().startsWith(
                 QStringLiteral("Статистика гравця: Player_1 (EU)\nКлан: [Без клану]\n")),
             qPrintable(view->toPlainText()));
}

void NetworkFaultsTest::aiChat_faultEndsReadyWithErrorLine_data()
{
    addFaultRows();
}

void NetworkFaultsTest::aiChat_faultEndsReadyWithErrorLine()
{
    QFETCH(QString, fault);
    const ScriptedReply faulty = faultReply(fault, elsewhere_->baseUrl());
    // By the question the request ends with: later requests carry the earlier ones too.
    server_->setHandler([faulty](const RecordedRequest& request) {
        const QJsonArray turns = QJsonDocument::fromJson(request.body)["contents"].toArray();
        const QString question = turns.last()["parts"][0]["text"].toString();
        if (question == QStringLiteral("Зламане"))
            return faulty;
        return ScriptedReply::json(answerBody(
            question == QStringLiteral("Перше") ? "Перша відповідь" : "Третя відповідь"));
    });
    elsewhere_->enqueue(ScriptedReply::json(answerBody("Чужа відповідь")));
    QuietMessages quiet;

    AIChatDialog dialog;
    dialog.show();
    auto* question = dialog.findChild<QLineEdit*>("questionEdit");
    auto* send = dialog.findChild<QPushButton*>("sendButton");
    auto* status = dialog.findChild<QLabel*>("statusLabel");
    const auto ask = [&](const QString& text) {
        question->setText(text);
        send->click();
    };

    ask(QStringLiteral("Перше"));
    QVERIFY(QTest::qWaitFor([&] { return send->isEnabled(); }, kPatienceMs));

    if (endsByTimeout(fault))
        setRequestTimeout(kShortTimeoutMs);
    else if (mayEndByTimeout(fault))
        setRequestTimeout(kResetTimeoutMs);
    ask(QStringLiteral("Зламане"));
    QVERIFY(!send->isEnabled());
    QVERIFY2(QTest::qWaitFor([&] { return send->isEnabled(); }, kPatienceMs), "still waiting");
    setRequestTimeout(kNoTimeoutMs);
    QVERIFY(question->isEnabled());
    QCOMPARE(status->text(), QStringLiteral(" "));

    const QString url = server_->baseUrl().toString() +
                        QStringLiteral("/v1beta/models/gemini-flash-latest:generateContent");
    QString shown;
    const QString timedOut =
        line("red", "Помилка", "Помилка мережі: сервіс AI не відповів вчасно.");
    if (fault == QLatin1String("reset"))
        shown = transcript(dialog).value(4) == timedOut
                    ? timedOut
                    : line("red", "Помилка", "Помилка мережі: Connection closed.");
    else if (fault == QLatin1String("html500"))
        shown = line("red", "Помилка",
                     QStringLiteral("Помилка мережі: Error transferring %1 - server replied: "
                                    "Internal Server Error.")
                         .arg(url));
    else if (fault.startsWith(QLatin1String("huge")))
        shown = line("red", "Помилка", "Помилка мережі: відповідь сервісу AI завелика.");
    else if (fault == QLatin1String("longWord"))
        shown = line("blue", "AI", "[Помилка API: " + longWord(kLongWordSize) + "]");
    else if (fault == QLatin1String("redirect"))
        shown = line("red", "Помилка", "Помилка мережі: Insecure redirect.");
    else
        shown = timedOut;

    // Nothing said before the fault is lost, and the question that failed stays in view.
    const QStringList before = {
        line("blue", "AI", "Привіт! Я AI Помічник. Запитуйте про World of Tanks."),
        line("green", "Ви", "Перше"), line("blue", "AI", "Перша відповідь"),
        line("green", "Ви", "Зламане")};
    QCOMPARE(transcript(dialog), before + QStringList{shown});
    // The request carries the key: another host must never see it.
    QCOMPARE(elsewhere_->requests().size(), 0);

    ask(QStringLiteral("Третє"));
    QVERIFY(QTest::qWaitFor([&] { return send->isEnabled(); }, kPatienceMs));
    QCOMPARE(transcript(dialog).mid(before.size() + 1),
             QStringList({line("green", "Ви", "Третє"), line("blue", "AI", "Третя відповідь")}));
}

QTEST_MAIN(NetworkFaultsTest)
#include "tst_networkfaults.moc"
