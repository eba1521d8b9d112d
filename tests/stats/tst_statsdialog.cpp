/*
 * Drives the statistics dialog through its real widgets while a scripted local HTTP server plays
 * the remote service. init() builds a fresh environment, credential store and server for each test
 * and hands the server's address to the dialog through an environment variable. A test first
 * scripts the replies, by queue in the order the requests will come or by a handler that picks by
 * path, then calls search() and lets waitIdle() run the event loop until the lookup has ended. A
 * full lookup is a chain: account search, player info, clan, then vehicles, each step sent only
 * after the one before it. Results are judged by the requests the server recorded, the HTML or
 * text in the result view, and captured diagnostics.
 */
#include "fakehttpserver.h"
#include "modalresponder.h"
#include "services/credentials.h"
#include "stats/statsdialog.h"
#include "testenvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

// Lets a ScriptedReply, and a QList of them, travel through QVariant, which the addColumn and
// QFETCH calls below need. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

const QString kAppId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kAccount = QStringLiteral("500123");

// Compared character for character with the view's placeholder, so the spaces around the line
// breaks and the final line break count.
const QString kTemplate = QStringLiteral(
    "Статистика гравця: \n Клан: \n Кількість боїв: \n Відсоток перемог: \n Відсоток влучень: \n"
    " Середня шкода: \n Середній досвід: \n Максимум знищено за бій: \n"
    " Максимальний досвід за бій: \n");

using Items = QList<QPair<QString, QString>>;

// The id goes in without quotes, so the account search gives it as a JSON number, while the later
// replies use the same id as a text key. The dialog has to turn the number 500123 into "500123" to
// find its entry.
ScriptedReply accountFound(const QString& id = kAccount)
{
    return ScriptedReply::json(
        QStringLiteral(
            R"({"status":"ok","meta":{"count":1},"data":[{"nickname":"x","account_id":%1}]})")
            .arg(id)
            .toUtf8());
}

// rating: the entry's "global_rating" as JSON; empty: the entry has none.
ScriptedReply playerInfo(const QByteArray& all, const QString& id = kAccount,
                         const QString& rating = QString())
{
    // The field carries its own trailing comma, so it can stand before "statistics" or vanish and
    // leave valid JSON either way. A rating of "5678" gives "global_rating":5678, while "null"
    // gives a field that is present but null, which is a different case from an empty rating.
    const QString ratingField =
        rating.isEmpty() ? QString() : QStringLiteral(R"("global_rating":%1,)").arg(rating);
    // One arg() call with three values fills all markers at once, so a percent sign inside an
    // inserted value is not taken for a marker. The numbers, not the position in the text, decide
    // which value goes where: %3 stands before %2.
    return ScriptedReply::json(
        QStringLiteral(R"({"status":"ok","data":{"%1":{%3"statistics":{"all":%2}}}})")
            .arg(id, QString::fromUtf8(all), ratingField)
            .toUtf8());
}

ScriptedReply clanTagged(const QString& tag, const QString& id = kAccount)
{
    // Built from JSON objects, not from a text pattern, so quotes in a tag are escaped;
    // outsideText_isShownAsText() passes a tag that contains them.
    QJsonObject clan{{"tag", tag}};
    QJsonObject entry{{"clan", clan}};
    QJsonObject data{{id, entry}};
    QJsonObject body{{"status", "ok"}, {"data", data}};
    return ScriptedReply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The expected ratios follow from these numbers: 6789 / 12345 gives 54.99%, 100000 / 123456 gives
// 81.00%, 12345678 / 12345 gives 1000.05 damage and 5555555 / 12345 gives 450.02 experience.
// Changing a value here means working out the expected texts again.
const QByteArray kOrdinaryStats =
    R"({"battles":12345,"wins":6789,"hits":100000,"shots":123456,"damage_dealt":12345678,)"
    R"("xp":5555555,"max_frags":9,"max_xp":2500})";

// The HTML the browser holds after being given html, for exact comparisons that do not depend on
// how Qt rewrites markup.
QString rendered(const QString& html)
{
    // Both sides of a comparison pass through the same setHtml() and toHtml() round trip, so only
    // a difference in content or formatting can make them unequal.
    QTextBrowser reference;
    reference.setHtml(html);
    return reference.toHtml();
}

// The message goes into the markup as it is, so a caller whose text may hold markup characters
// must escape it first, as lookup_failures() does.
QString errorHtml(const QString& escapedMessage)
{
    return QStringLiteral("<font color='red'><b>Помилка:</b><br>%1</font>").arg(escapedMessage);
}

// Collects Qt's diagnostic messages while it lives.
class MessageCapture
{
public:
    // Messages left by an earlier capture are dropped first, so each capture starts empty. While
    // it lives, messages go only to the list and not to the handler that was installed before.
    MessageCapture()
    {
        messages().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                              const QString& text) { messages().append(text); });
    }
    // Puts the earlier handler back, so captures have to end in the reverse order of their
    // creation if they are ever nested.
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    // The list is static because Qt takes a plain function pointer as message handler: the lambda
    // cannot capture an instance. All captures therefore share one list, and it can be read
    // without an object at hand.
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

} // namespace

class TestStatsDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name. initTestCase() runs once, init() and cleanup() run around
    // each test and around each row of a data-driven test, and a slot ending in _data supplies the
    // rows for the slot it is named after.
    void initTestCase();
    void init();
    void cleanup();

    void layout_titlesPlaceholdersAndNames();
    void lookup_threeRequestsThenSummary();
    void lookup_overTrustedTls();
    void lookup_failures_data();
    void lookup_failures();
    void clanLine_data();
    void clanLine();
    void summary_battleEdgeCases_data();
    void summary_battleEdgeCases();
    void searching_placeholdersAndDisabledControls();
    void secondSearch_ignoresLateRepliesOfFirst();
    void nicknameOfSpaces_sendsNothing();
    void outsideText_isShownAsText();
    void nickname_impossibleRefusedBeforeAnyRequest_data();
    void nickname_impossibleRefusedBeforeAnyRequest();
    void applicationId_missingSendsNothing();
    void applicationId_neverInDiagnosticsOrErrors();
    void closingDuringLookup_dropsReply();

private:
    void startServer(FakeHttpServer::Transport transport = FakeHttpServer::Transport::Plain);
    void search(StatsDialog& dialog, const QString& nickname);
    bool waitIdle(StatsDialog& dialog, int requests);
    // The tests reach the widgets by object name, so those names are part of what the dialog must
    // keep. findChild() gives null for a name that is not there.
    static QTextBrowser* view(StatsDialog& dialog)
    {
        return dialog.findChild<QTextBrowser*>("resultView");
    }

    // Declared before the server, so that if cleanup() has not released them the server is still
    // destroyed first, the same order cleanup() uses.
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<FakeHttpServer> server_;
};

void TestStatsDialog::initTestCase()
{
    // Sends QStandardPaths to separate test locations, so a run does not touch the settings and
    // data of the user who starts it.
    QStandardPaths::setTestModeEnabled(true);
}

void TestStatsDialog::init()
{
    env_ = std::make_unique<TestEnvironment>();
    installMemoryCredentialStore();
    // An ID in the environment wins over a stored one, so tests that need a stored ID or none at
    // all have to unset this variable first.
    qputenv("WG_APPLICATION_ID", kAppId.toUtf8());
    // A timeout inherited from the shell would otherwise shorten the waits of tests that expect
    // the normal limit.
    qunsetenv("TARNWICK_REQUEST_TIMEOUT_MS");
    startServer();
}

void TestStatsDialog::cleanup()
{
    // lookup_threeRequestsThenSummary() changes the default locale. Resetting it here and not at
    // the end of that test covers the case where a failed check returns early.
    QLocale::setDefault(QLocale::c());
    server_.reset();
    env_.reset();
    qunsetenv("WG_APPLICATION_ID");
    qunsetenv("TARNWICK_WG_API_URL");
    qunsetenv("TARNWICK_REQUEST_TIMEOUT_MS");
}

void TestStatsDialog::startServer(FakeHttpServer::Transport transport)
{
    // Replaces any server already running, along with the replies queued on it, so a test that
    // wants another transport must call this before it enqueues. The address variable is written
    // again to match the new server.
    server_ = std::make_unique<FakeHttpServer>(transport);
    QVERIFY(server_->start());
    qputenv("TARNWICK_WG_API_URL", server_->baseUrl().toString().toUtf8());
}

void TestStatsDialog::search(StatsDialog& dialog, const QString& nickname)
{
    // setText() works even on a disabled field, but a click on a disabled button does nothing, so
    // this cannot start a search while another is running. The dialog need not be shown, because
    // the click is sent straight to the button.
    dialog.findChild<QLineEdit*>("nicknameEdit")->setText(nickname);
    QTest::mouseClick(dialog.findChild<QPushButton*>("searchButton"), Qt::LeftButton);
}

// Waits until the lookup has ended and the server has seen that many requests.
bool TestStatsDialog::waitIdle(StatsDialog& dialog, int requests)
{
    auto* button = dialog.findChild<QPushButton*>("searchButton");
    // The count alone would be reached while the last reply is still on its way, so the button
    // must be enabled again too. The count runs over the server's whole life: a second search in
    // the same test waits for the sum of both. More requests than asked for also satisfy the wait,
    // so tests that care compare the exact number afterwards.
    return QTest::qWaitFor(
        [&] { return server_->requests().size() >= requests && button->isEnabled(); }, 10000);
}

void TestStatsDialog::layout_titlesPlaceholdersAndNames()
{
    StatsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Статистика гравця World of Tanks"));
    QCOMPARE(dialog.minimumSize(), QSize(550, 450));
    QCOMPARE(dialog.findChild<QLineEdit*>("nicknameEdit")->placeholderText(),
             QString("Введіть нікнейм гравця..."));
    QCOMPARE(dialog.findChild<QPushButton*>("searchButton")->text(), QString("Пошук"));
    auto* close = dialog.findChild<QPushButton*>("closeButton");
    QCOMPARE(close->text(), QString("Закрити"));
    QCOMPARE(close->minimumHeight(), 30);
    QVERIFY(view(dialog)->isReadOnly());
    QVERIFY(view(dialog)->openExternalLinks());
    QCOMPARE(view(dialog)->placeholderText(), kTemplate);
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins(10, 10, 10, 10));

    dialog.show();
    QTest::mouseClick(close, Qt::LeftButton);
    // A new QDialog has the result Rejected, so Accepted shows that the click on the close button
    // really took effect.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(server_->requests().isEmpty());
}

void TestStatsDialog::lookup_threeRequestsThenSummary()
{
    // A default locale that groups with "." and writes decimals with ",": the battle count
    // follows it, the ratios do not.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Replies are given out in the order they are queued, which must match the chain: account,
    // player, clan. The null vehicle entry that follows is read as an empty list, hence "0
    // vehicles" in the diagnostics below.
    server_->enqueue(accountFound())
        .enqueue(playerInfo(kOrdinaryStats, kAccount, "5678"))
        .enqueue(clanTagged("ABC"));
    server_->enqueue(ScriptedReply::json(R"({"status":"ok","data":{"500123":null}})"));
    MessageCapture capture;

    StatsDialog dialog;
    // The surrounding spaces must be gone from the request, the heading and the diagnostics alike.
    search(dialog, "  Player_1  ");
    QVERIFY(waitIdle(dialog, 4));

    const QList<RecordedRequest>& requests = server_->requests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[0].path, QString("/wot/account/list/"));
    // The query is compared as an ordered list, so a changed order of parameters fails as well as
    // a changed value.
    QCOMPARE(requests[0].queryItems, (Items{{"application_id", kAppId},
                                            {"search", "Player_1"},
                                            {"limit", "1"},
                                            {"type", "exact"}}));
    QCOMPARE(requests[1].path, QString("/wot/account/info/"));
    QCOMPARE(requests[1].queryItems, (Items{{"application_id", kAppId}, {"account_id", kAccount}}));
    QCOMPARE(requests[2].path, QString("/wot/clans/accountinfo/"));
    QCOMPARE(requests[2].queryItems,
             (Items{{"application_id", kAppId}, {"account_id", kAccount}, {"fields", "clan.tag"}}));
    // Then the vehicles, which fill their own tab.
    QCOMPARE(requests[3].path, QString("/wot/tanks/stats/"));
    for (const RecordedRequest& request : requests) {
        QVERIFY(request.body.isEmpty());
    }

    // Under the German locale 12345 battles become "12.345" and the rating 5678 becomes "5.678".
    // The best experience stays "2500" without grouping, and the ratios keep a decimal point.
    const QString expected = QStringLiteral(
        "<h3>Статистика гравця: Player_1 (EU)</h3><p><b>Клан:</b> [ABC]</p><hr>"
        "<p><b>Кількість боїв:</b> 12.345</p><p><b>Особистий рейтинг:</b> 5.678</p>"
        "<p><b>Відсоток перемог:</b> 54.99%</p><p><b>Відсоток влучень:</b> 81.00%</p>"
        "<p><b>Середня шкода:</b> 1000.05</p><p><b>Середній досвід:</b> 450.02</p>"
        "<p><b>Максимум знищено за бій:</b> 9</p><p><b>Максимальний досвід за бій:</b> 2500</p>");
    QCOMPARE(view(dialog)->toHtml(), rendered(expected));
    QVERIFY(dialog.findChild<QLineEdit*>("nicknameEdit")->isEnabled());

    // The whole list is compared, so the order matters and one additional message, even one from
    // Qt itself, fails the test.
    const QStringList expectedDiagnostics = {
        "Requesting Account ID for: Player_1",     "Account ID found: 500123",
        "Requesting Player Info for ID: 500123",   "Player stats data received.",
        "Requesting Clan Info for ID: 500123",     "Clan info processed. Tag: ABC",
        "Requesting Vehicle Stats for ID: 500123", "Vehicle stats received: 0 vehicles"};
    QCOMPARE(capture.messages(), expectedDiagnostics);
}

void TestStatsDialog::lookup_overTrustedTls()
{
    SKIP_WITHOUT_TLS_SERVER();
    // The certificate has to be trusted before the dialog opens its first connection, otherwise
    // the handshake would be refused and no request would arrive.
    FakeHttpServer::trustTestCertificate();
    startServer(FakeHttpServer::Transport::Tls);
    // Shows that the plain server from init() has been replaced, so the summary below can only
    // have come over TLS.
    QVERIFY(server_->baseUrl().toString().startsWith("https://127.0.0.1:"));
    server_->enqueue(accountFound()).enqueue(playerInfo(kOrdinaryStats)).enqueue(clanTagged("TLS"));

    StatsDialog dialog;
    search(dialog, "Secure");
    QVERIFY(waitIdle(dialog, 3));
    QVERIFY2(view(dialog)->toPlainText().contains("Клан: [TLS]"),
             qPrintable(view(dialog)->toPlainText()));
}

void TestStatsDialog::lookup_failures_data()
{
    QTest::addColumn<QList<ScriptedReply>>("replies");
    QTest::addColumn<QString>("message"); // %1 = the server's address

    // The address stays a marker here because the rows are built before init() starts the server
    // for each of them; lookup_failures() fills it in. The expected address ends at the path: the
    // query, which holds the application ID, must not appear in the error.
    const QString step1Url = "%1/wot/account/list/";
    const QString step2Url = "%1/wot/account/info/";
    const auto json = [](const char* body) { return ScriptedReply::json(body); };

    QTest::newRow("1: network error") << QList<ScriptedReply>{ScriptedReply::text("down", 503)}
                                      << "Помилка мережі при пошуку ID: Error transferring " +
                                             step1Url + " - server replied: Service Unavailable";
    QTest::newRow("1: connection dropped")
        // The network layer tries a dropped GET once more before it gives up.
        << QList<ScriptedReply>{ScriptedReply::disconnect(), ScriptedReply::disconnect()}
        << "Помилка мережі при пошуку ID: Connection closed";
    QTest::newRow("1: not JSON") << QList<ScriptedReply>{ScriptedReply::text("<html>oops</html>")}
                                 << "Помилка: Не вдалося розпарсити JSON відповідь для ID гравця.";
    // Valid JSON, but not an object at the top, which counts as unreadable just like broken text.
    QTest::newRow("1: JSON array")
        << QList<ScriptedReply>{json("[]")}
        << "Помилка: Не вдалося розпарсити JSON відповідь для ID гравця.";
    QTest::newRow("1: API error with message")
        << QList<ScriptedReply>{json(
               R"({"status":"error","error":{"message":"INVALID_APPLICATION_ID"}})")}
        << "Помилка API пошуку ID: INVALID_APPLICATION_ID";
    // Two fallbacks are told apart. An "error" object whose message is absent or not text gives
    // "could not read the API error", while a reply with no "error" object at all gives "unknown
    // API error".
    QTest::newRow("1: API error, message not text")
        << QList<ScriptedReply>{json(R"({"status":"error","error":{"message":407}})")}
        << "Помилка API пошуку ID: Не вдалося прочитати помилку API";
    QTest::newRow("1: API error without message")
        << QList<ScriptedReply>{json(R"({"status":"error","error":{"code":407}})")}
        << "Помилка API пошуку ID: Не вдалося прочитати помилку API";
    QTest::newRow("1: API error without error object")
        << QList<ScriptedReply>{json(R"({"status":"error"})")}
        << "Помилка API пошуку ID: Невідома помилка API";
    // A reply without a status is treated as a failed one, even though it has a data array.
    QTest::newRow("1: no status") << QList<ScriptedReply>{json(R"({"data":[]})")}
                                  << "Помилка API пошуку ID: Невідома помилка API";
    // The account search must answer with an array, so an object is a malformed reply. An empty
    // array, in the next row, is well formed and means that nobody has this nickname.
    QTest::newRow("1: no data array")
        << QList<ScriptedReply>{json(R"({"status":"ok","data":{}})")}
        << "Помилка: Неправильна структура відповіді API (відсутній масив 'data').";
    QTest::newRow("1: player not found")
        << QList<ScriptedReply>{json(R"({"status":"ok","data":[]})")}
        << "Гравець з нікнеймом 'Player_1' не знайдений.";

    QTest::newRow("2: network error")
        << QList<ScriptedReply>{accountFound(), ScriptedReply::text("", 500)}
        << "Помилка мережі при отриманні статистики: Error transferring " + step2Url +
               " - server replied: Internal Server Error";
    // An empty body arrives without a network error and fails only when it is parsed.
    QTest::newRow("2: not JSON")
        << QList<ScriptedReply>{accountFound(), ScriptedReply::text("")}
        << "Помилка: Не вдалося розпарсити JSON відповідь статистики гравця.";
    QTest::newRow("2: API error with message")
        << QList<
               ScriptedReply>{accountFound(),
                              json(
                                  R"({"status":"error","error":{"message":"ACCOUNT_ID_LIST_LIMIT_EXCEEDED"}})")}
        << "Помилка API статистики гравця: ACCOUNT_ID_LIST_LIMIT_EXCEEDED";
    QTest::newRow("2: API error without message")
        << QList<ScriptedReply>{accountFound(), json(R"({"status":"fail","error":{}})")}
        << "Помилка API статистики гравця: Не вдалося прочитати помилку API";
    QTest::newRow("2: no data object")
        << QList<ScriptedReply>{accountFound(), json(R"({"status":"ok","data":[]})")}
        << "Помилка: Неправильна структура відповіді API статистики (відсутній об'єкт 'data').";
    // The entry is looked up by the ID from the first reply, so data for account 42 does not stand
    // in for 500123. A null entry gets the same message.
    QTest::newRow("2: no entry for the player")
        << QList<ScriptedReply>{accountFound(), json(R"({"status":"ok","data":{"42":{}}})")}
        << "Помилка: Дані для гравця з ID 500123 не знайдені у відповіді статистики.";
    QTest::newRow("2: null entry for the player")
        << QList<ScriptedReply>{accountFound(), json(R"({"status":"ok","data":{"500123":null}})")}
        << "Помилка: Дані для гравця з ID 500123 не знайдені у відповіді статистики.";
    // Missing statistics do not stop the chain at step two: the clan is still asked for, and the
    // error appears only when the summary is to be shown. With three replies and an exact count of
    // three requests, the row also shows that no vehicle request follows.
    QTest::newRow("no statistics to show")
        << QList<ScriptedReply>{accountFound(),
                                json(R"({"status":"ok","data":{"500123":{"nickname":"x"}}})"),
                                clanTagged("ABC")}
        << "Помилка: Відсутні дані статистики для відображення.";
}

void TestStatsDialog::lookup_failures()
{
    QFETCH(QList<ScriptedReply>, replies);
    QFETCH(QString, message);
    for (const ScriptedReply& reply : replies) {
        server_->enqueue(reply);
    }

    StatsDialog dialog;
    search(dialog, " Player_1 ");
    // Each row lists as many replies as there should be requests, so the size of the list serves
    // as the expected count. The dropped connection has two entries because of the repeated GET.
    QVERIFY(waitIdle(dialog, replies.size()));
    QTest::qWait(50); // a request the failure should not have started would arrive by now

    // An exact count, since waitIdle() would accept more: a failed step must end the chain.
    QCOMPARE(server_->requests().size(), replies.size());
    // replace() leaves a message without the marker alone, where arg() would print a warning about
    // a missing one. Escaping comes last, so that the filled-in address is covered too.
    const QString shown =
        QString(message).replace("%1", server_->baseUrl().toString()).toHtmlEscaped();
    QCOMPARE(view(dialog)->toHtml(), rendered(errorHtml(shown)));
    QVERIFY(dialog.findChild<QLineEdit*>("nicknameEdit")->isEnabled());
    QVERIFY(dialog.findChild<QPushButton*>("searchButton")->isEnabled());
}

void TestStatsDialog::clanLine_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("clanLine");
    const auto json = [](const char* body) { return ScriptedReply::json(body); };

    // The dialog puts the tag in brackets. "No clan" is an ordinary result and has one pair, while
    // the texts for a missing tag or a failed request bring their own brackets and so show two.
    QTest::newRow("tag") << clanTagged("WG-EU") << "Клан: [WG-EU]";
    QTest::newRow("no clan: null entry")
        << json(R"({"status":"ok","data":{"500123":null}})") << "Клан: [Без клану]";
    // An empty object means the player has no clan, whereas the empty array in a later row has the
    // wrong type and is reported as an API error.
    QTest::newRow("no clan: no entry")
        << json(R"({"status":"ok","data":{}})") << "Клан: [Без клану]";
    QTest::newRow("entry without tag")
        << json(R"({"status":"ok","data":{"500123":{"clan":{}}}})") << "Клан: [[Немає тегу]]";
    QTest::newRow("tag not text") << json(R"({"status":"ok","data":{"500123":{"clan":{"tag":7}}}})")
                                  << "Клан: [[Немає тегу]]";
    QTest::newRow("network error") << ScriptedReply::text("", 502) << "Клан: [[Помилка мережі]]";
    QTest::newRow("bad JSON") << ScriptedReply::text("{\"status\":") << "Клан: [[Помилка даних]]";
    QTest::newRow("API error") << json(R"({"status":"error","error":{"message":"X"}})")
                               << "Клан: [[Помилка API]]";
    QTest::newRow("data not an object")
        << json(R"({"status":"ok","data":[]})") << "Клан: [[Помилка API]]";
    // This row ends only through the request timeout, which clanLine() shortens for it.
    QTest::newRow("no answer in time") << ScriptedReply::noAnswer() << "Клан: [[Помилка мережі]]";
}

void TestStatsDialog::clanLine()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, clanLine);
    server_->enqueue(accountFound()).enqueue(playerInfo(kOrdinaryStats)).enqueue(reply);
    // A short wait for the clan request alone, set before the dialog reads the player's reply
    // and sends it: the requests before it are answered however slow the machine.
    connect(server_.get(), &FakeHttpServer::requestReceived, this, [](int index) {
        // The index counts from 0: 0 is the account search, 1 the player info, 2 the clan. Setting
        // the limit when request 1 arrives therefore affects the clan request first. The
        // connection goes away with the server in cleanup(), which also unsets the variable.
        if (index == 1)
            qputenv("TARNWICK_REQUEST_TIMEOUT_MS", "300");
    });

    StatsDialog dialog;
    search(dialog, "Player_1");
    QVERIFY(waitIdle(dialog, 3));
    const QStringList lines = view(dialog)->toPlainText().split('\n');
    QCOMPARE(lines.value(1), clanLine);
    // The statistics are shown whatever became of the clan.
    QCOMPARE(lines.value(3), QString("Кількість боїв: 12345"));
    // A reply without the personal rating shows a dash.
    QCOMPARE(lines.value(4), QString("Особистий рейтинг: —"));
    QCOMPARE(lines.value(5), QString("Відсоток перемог: 54.99%"));
}

void TestStatsDialog::summary_battleEdgeCases_data()
{
    QTest::addColumn<QByteArray>("all");
    QTest::addColumn<QString>("rating"); // the entry's global_rating as JSON; empty: none
    QTest::addColumn<QString>("expected");

    // With no battles there is nothing to divide by, so a note takes the place of all four ratios
    // while the two maxima stay. A rating of 0 is a real value and shows as 0, not as a dash.
    QTest::newRow("no battles")
        << QByteArray(R"({"battles":0,"wins":0,"max_frags":0,"max_xp":0})") << "0"
        << QString("<h3>Статистика гравця: Pat (EU)</h3><p><b>Клан:</b> [T]</p><hr>"
                   "<p><b>Кількість боїв:</b> 0</p><p><b>Особистий рейтинг:</b> 0</p>"
                   "<p><i>Недостатньо боїв для розрахунку середніх значень.</i></p>"
                   "<p><b>Максимум знищено за бій:</b> 0</p><p><b>Максимальний досвід за бій:</b> "
                   "0</p>");
    // Battles without shots must not divide by zero: the hit ratio is 0.00%. The averages are
    // exact halves, 1001 / 8 = 125.125 and 17 / 8 = 2.125, so the expected 125.13 and 2.13 also
    // fix that such ties round up. A null rating shows a dash.
    QTest::newRow("no shots")
        << QByteArray(R"({"battles":8,"wins":3,"hits":0,"shots":0,"damage_dealt":1001,"xp":17,)"
                      R"("max_frags":2,"max_xp":640})")
        << "null"
        << QString("<h3>Статистика гравця: Pat (EU)</h3><p><b>Клан:</b> [T]</p><hr>"
                   "<p><b>Кількість боїв:</b> 8</p><p><b>Особистий рейтинг:</b> —</p>"
                   "<p><b>Відсоток перемог:</b> 37.50%</p><p><b>Відсоток влучень:</b> 0.00%</p>"
                   "<p><b>Середня шкода:</b> 125.13</p><p><b>Середній досвід:</b> 2.13</p>"
                   "<p><b>Максимум знищено за бій:</b> 2</p>"
                   "<p><b>Максимальний досвід за бій:</b> 640</p>");
    // Without a "battles" value the count is 0, which leads to the same note as the first row. The
    // rating is absent here instead of null and still shows a dash.
    QTest::newRow("missing values read as 0")
        << QByteArray("{}") << QString()
        << QString("<h3>Статистика гравця: Pat (EU)</h3><p><b>Клан:</b> [T]</p><hr>"
                   "<p><b>Кількість боїв:</b> 0</p><p><b>Особистий рейтинг:</b> —</p>"
                   "<p><i>Недостатньо боїв для розрахунку середніх значень.</i></p>"
                   "<p><b>Максимум знищено за бій:</b> 0</p><p><b>Максимальний досвід за бій:</b> "
                   "0</p>");
}

void TestStatsDialog::summary_battleEdgeCases()
{
    QFETCH(QByteArray, all);
    QFETCH(QString, rating);
    QFETCH(QString, expected);
    server_->enqueue(accountFound())
        .enqueue(playerInfo(all, kAccount, rating))
        .enqueue(clanTagged("T"));

    StatsDialog dialog;
    search(dialog, "Pat");
    QVERIFY(waitIdle(dialog, 3));
    QCOMPARE(view(dialog)->toHtml(), rendered(expected));
}

void TestStatsDialog::searching_placeholdersAndDisabledControls()
{
    StatsDialog dialog;
    struct Seen
    {
        QString placeholder;
        QString text;
        bool searchEnabled;
        bool editEnabled;
        bool closeEnabled;
    };
    QList<Seen> seen;
    const QHash<QString, ScriptedReply> replies = {
        {"/wot/account/list/", accountFound()},
        {"/wot/account/info/", playerInfo(kOrdinaryStats)},
        {"/wot/clans/accountinfo/", clanTagged("ABC")}};
    // The handler looks at the dialog when a request arrives and before its reply is returned,
    // which is the state a user sees while that step is waiting.
    server_->setHandler([&](const RecordedRequest& request) {
        if (!replies.contains(request.path)) // the vehicles come after the overview
            return ScriptedReply::json(R"({"status":"ok","data":{"500123":null}})");
        QTextBrowser* browser = view(dialog);
        seen.append({browser->placeholderText(), browser->toPlainText(),
                     dialog.findChild<QPushButton*>("searchButton")->isEnabled(),
                     dialog.findChild<QLineEdit*>("nicknameEdit")->isEnabled(),
                     dialog.findChild<QPushButton*>("closeButton")->isEnabled()});
        return replies.value(request.path);
    });

    search(dialog, " First ");
    QVERIFY(waitIdle(dialog, 4));
    search(dialog, "Second");
    // Eight in total: four requests for each of the two searches.
    QVERIFY(waitIdle(dialog, 8));

    const QStringList expected = {"Йде пошук гравця 'First'...",
                                  "Отримання статистики для ID: 500123...",
                                  "Отримання інформації про клан для ID: 500123...",
                                  "Йде пошук гравця 'Second'...",
                                  "Отримання статистики для ID: 500123...",
                                  "Отримання інформації про клан для ID: 500123..."};
    // Two searches with three recorded steps each make six entries. The sizes are compared first
    // because the loop below uses one index for both lists.
    QCOMPARE(seen.size(), expected.size());
    for (int i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen[i].placeholder, expected[i]);
        QCOMPARE(seen[i].text, QString()); // the earlier result is gone while searching
        QVERIFY(!seen[i].searchEnabled);
        QVERIFY(!seen[i].editEnabled);
        // Closing has to stay possible while a lookup runs; only starting another one is locked.
        QVERIFY(seen[i].closeEnabled);
    }
    QVERIFY(view(dialog)->toPlainText().startsWith("Статистика гравця: Second (EU)"));
}

// The first answer is due 200 ms after its request and the second after 500 ms. The second search
// starts as soon as the first request has arrived, so the stale account 111 comes in while the
// dialog is still waiting for 222.
void TestStatsDialog::secondSearch_ignoresLateRepliesOfFirst()
{
    // The first lookup's answer comes while the second lookup waits for its own first answer.
    server_->setHandler([](const RecordedRequest& request) {
        if (request.queryItem("search") == "Slow") {
            ScriptedReply late = accountFound("111");
            late.delayMs = 200;
            return late;
        }
        if (request.path == "/wot/account/list/") {
            ScriptedReply later = accountFound("222");
            later.delayMs = 500;
            return later;
        }
        if (request.path == "/wot/account/info/") {
            return playerInfo(kOrdinaryStats, request.queryItem("account_id"));
        }
        // Answers both the clan and the vehicle request, for whichever account is asked about.
        return clanTagged("FAST", request.queryItem("account_id"));
    });

    StatsDialog dialog;
    search(dialog, "Slow");
    // Makes sure the first request is already with the server, so there is a late reply to ignore
    // when the second search begins.
    QVERIFY(server_->waitForRequests(1));
    // The controls are locked while searching; the search itself can still be started again.
    dialog.findChild<QLineEdit*>("nicknameEdit")->setText("Fast");
    // Calls the slot by name because a click on the disabled button would be lost. invokeMethod()
    // gives false if the slot has been renamed, so that cannot pass unnoticed.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "onSearchButtonClicked"));
    QVERIFY(waitIdle(dialog, 5));
    QTest::qWait(100);

    // The first lookup's account went no further; the second's ends with its vehicles.
    QCOMPARE(server_->requests().size(), 5);
    for (const RecordedRequest& request : server_->requests().mid(1)) {
        QVERIFY(request.queryItem("account_id") != "111");
    }
    QVERIFY(view(dialog)->toPlainText().startsWith("Статистика гравця: Fast (EU)\nКлан: [FAST]"));
}

void TestStatsDialog::nicknameOfSpaces_sendsNothing()
{
    StatsDialog dialog;
    ModalResponder responder;
    // The answer is arranged before the search, because a modal box run with exec() holds up the
    // click that opened it until someone presses a button.
    responder.press(QMessageBox::Ok);
    search(dialog, "   \t ");
    QVERIFY(responder.waitForBoxes(1));

    const SeenBox box = responder.seen().value(0);
    QCOMPARE(box.kind, QString("warning"));
    QCOMPARE(box.title, QString("Помилка вводу"));
    QCOMPARE(box.text, QString("Будь ласка, введіть нікнейм гравця."));
    QCOMPARE(box.buttons, QStringList{"Ok"});
    QCOMPARE(box.textFormat, Qt::PlainText);
    QTest::qWait(50);
    QVERIFY(server_->requests().isEmpty());
    // The view keeps its first placeholder: an empty nickname is reported in a box of its own and
    // does not count as a search. Nicknames with forbidden characters are reported in the view
    // instead.
    QCOMPARE(view(dialog)->placeholderText(), kTemplate);
    QVERIFY(dialog.findChild<QPushButton*>("searchButton")->isEnabled());
}

void TestStatsDialog::outsideText_isShownAsText()
{
    // Markup in a clan tag shows as typed: no link, no formatting.
    server_->enqueue(accountFound())
        .enqueue(playerInfo(kOrdinaryStats))
        .enqueue(clanTagged("<a href=\"https://evil.example\">X</a>"));
    StatsDialog dialog;
    search(dialog, "Player_1");
    QVERIFY(waitIdle(dialog, 3));
    QStringList lines = view(dialog)->toPlainText().split('\n');
    QCOMPARE(lines.value(0), QString("Статистика гравця: Player_1 (EU)"));
    QCOMPARE(lines.value(1), QString("Клан: [<a href=\"https://evil.example\">X</a>]"));
    // Escaped text has &quot; in place of the quotes, so this exact sequence would appear only if
    // the tag had become a real link.
    QVERIFY(!view(dialog)->toHtml().contains("href=\"https://evil.example\""));

    // The same for an error text from the service.
    server_->enqueue(ScriptedReply::json(
        R"({"status":"error","error":{"message":"<img src=x><a href='http://e.example'>fix</a>"}})"));
    search(dialog, "Player_1");
    QVERIFY(waitIdle(dialog, 4));
    QCOMPARE(
        view(dialog)->toPlainText(),
        QString("Помилка:\nПомилка API пошуку ID: <img src=x><a href='http://e.example'>fix</a>"));
    QVERIFY(!view(dialog)->toHtml().contains("<img"));
}

void TestStatsDialog::nickname_impossibleRefusedBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("sent");

    // The rows sit on both sides of each limit: 2 and 25 characters are refused, 3 and 24 are
    // sent. Spaces around the name are not counted, so 23 letters and a digit make 24, but a space
    // inside the name is refused.
    QTest::newRow("Cyrillic letters") << "Гравець" << false;
    QTest::newRow("a space inside") << " Player one " << false;
    QTest::newRow("two characters") << "ab" << false;
    QTest::newRow("25 characters") << QString(25, 'a') << false;
    QTest::newRow("a hyphen") << "Player-1" << false;
    QTest::newRow("markup") << "<i>x</i>" << false;
    QTest::newRow("three characters") << "a_1" << true;
    QTest::newRow("24 characters, spaces around") << "  " + QString(23, 'Z') + "9 " << true;
}

void TestStatsDialog::nickname_impossibleRefusedBeforeAnyRequest()
{
    QFETCH(QString, typed);
    QFETCH(bool, sent);
    // Queued for each row but used only by those that send. The empty array ends the lookup after
    // one request with "not found", so no further replies are needed.
    server_->enqueue(ScriptedReply::json(R"({"status":"ok","data":[]})"));

    StatsDialog dialog;
    search(dialog, typed);
    if (sent) {
        QVERIFY(waitIdle(dialog, 1));
        QCOMPARE(server_->requests().first().queryItem("search"), typed.trimmed());
        QCOMPARE(view(dialog)->toPlainText(),
                 "Помилка:\nГравець з нікнеймом '" + typed.trimmed() + "' не знайдений.");
        return;
    }
    QCOMPARE(view(dialog)->toHtml(),
             rendered(errorHtml("Нікнейм гравця може містити лише латинські літери, цифри та "
                                "знак _ (від 3 до 24 символів).")));
    QVERIFY(dialog.findChild<QPushButton*>("searchButton")->isEnabled());
    QVERIFY(dialog.findChild<QLineEdit*>("nicknameEdit")->isEnabled());
    // The field keeps what was typed, outer spaces included, so the user can correct it instead of
    // typing it again.
    QCOMPARE(dialog.findChild<QLineEdit*>("nicknameEdit")->text(), typed);
    QTest::qWait(50); // a request that should not go would reach the server by now
    QVERIFY(server_->requests().isEmpty());
}

void TestStatsDialog::applicationId_missingSendsNothing()
{
    qunsetenv("WG_APPLICATION_ID");
    StatsDialog dialog;
    search(dialog, "Player_1");
    QTest::qWait(50);
    QVERIFY(server_->requests().isEmpty());
    // Where to enter one and where to get one, in the one message.
    QCOMPARE(view(dialog)->toPlainText(),
             QString("Помилка:\nНе налаштовано ідентифікатор застосунку Wargaming API "
                     "(application_id). Вкажіть його в меню «Налаштування» → «Ключі API...» або у "
                     "змінній середовища WG_APPLICATION_ID.\nОтримати ідентифікатор можна "
                     "безкоштовно в кабінеті розробника Wargaming (Developer Room): увійдіть своїм "
                     "обліковим записом Wargaming.net на "
                     "https://developers.wargaming.net/applications/ і додайте застосунок типу "
                     "«Standalone»."));
    // In contrast to text from the service, this link comes from the dialog's own message and must
    // be a working one.
    QVERIFY(
        view(dialog)->toHtml().contains("href=\"https://developers.wargaming.net/applications/\""));
    QVERIFY(dialog.findChild<QPushButton*>("searchButton")->isEnabled());
}

void TestStatsDialog::applicationId_neverInDiagnosticsOrErrors()
{
    // Taken from the store this time; the environment would win over it.
    qunsetenv("WG_APPLICATION_ID");
    const QString storedId = QStringLiteral("fedcba9876543210fedcba9876543210");
    installMemoryCredentialStore().write(kWgApplicationId.storeKey, storedId);
    // The queue serves three searches: one reply for the first, four for the second and one for
    // the third. This is why the waits below ask for 1, 5 and 6 requests. The failed clan request
    // in the second does not keep the vehicles from being requested.
    server_->enqueue(ScriptedReply::text("forbidden", 403)); // Qt names the URL in this error
    server_->enqueue(accountFound())
        .enqueue(playerInfo(kOrdinaryStats))
        .enqueue(ScriptedReply::text("", 500))  // the clan
        .enqueue(ScriptedReply::text("", 404)); // the vehicles
    server_->enqueue(ScriptedReply::noAnswer());

    MessageCapture capture;
    StatsDialog dialog;
    search(dialog, "Player_1");
    QVERIFY(waitIdle(dialog, 1));
    // Copied now, because the next search replaces the contents of the view.
    const QString firstError = view(dialog)->toPlainText();
    search(dialog, "Player_1");
    QVERIFY(waitIdle(dialog, 5));
    const QString vehiclesError = dialog.findChild<QLabel*>("vehiclesStatusLabel")->text();
    // Set only after the first two searches, so they run with the normal limit.
    qputenv("TARNWICK_REQUEST_TIMEOUT_MS", "300"); // for the request that is never answered
    search(dialog, "Player_1");
    QVERIFY(waitIdle(dialog, 6));

    // Proves that the stored ID was really in use. Without this, the checks that it appears
    // nowhere would pass even if it had never been read.
    QCOMPARE(server_->requests().value(0).queryItem("application_id"), storedId);
    QVERIFY2(firstError.startsWith("Помилка:\nПомилка мережі при пошуку ID: Error transferring "),
             qPrintable(firstError));
    QVERIFY2(!firstError.contains(storedId), qPrintable(firstError));
    QVERIFY2(vehiclesError.startsWith("Не вдалося отримати статистику техніки: Error transferring"),
             qPrintable(vehiclesError));
    QVERIFY2(!vehiclesError.contains(storedId), qPrintable(vehiclesError));
    // The timeout path.
    QCOMPARE(view(dialog)->toPlainText(),
             QString("Помилка:\nПомилка мережі при пошуку ID: Сервіс не відповів вчасно."));
    // An empty list would let the loop below pass without checking anything.
    QVERIFY(!capture.messages().isEmpty());
    for (const QString& message : capture.messages()) {
        QVERIFY2(!message.contains(storedId), qPrintable(message));
    }
}

// The account is found, but the answer comes only after the dialog has gone: it must start no
// next request and reach no handler, not even one that reports an error.
void TestStatsDialog::closingDuringLookup_dropsReply()
{
    ScriptedReply late = accountFound();
    late.delayMs = 150;
    server_->enqueue(late).enqueue(playerInfo(kOrdinaryStats)).enqueue(clanTagged("ABC"));
    MessageCapture capture;
    {
        StatsDialog dialog;
        search(dialog, "Player_1");
        // The request has to be under way before the dialog closes, otherwise there would be no
        // reply to drop.
        QVERIFY(server_->waitForRequests(1));
        dialog.reject();
        // Forgets what was logged before and during the closing. From here on even a message from
        // the dialog's destructor is recorded, as the capture outlives the dialog.
        MessageCapture::messages().clear();
    }
    // Well beyond the 150 ms delay, so the reply has had its chance to arrive.
    QTest::qWait(400);
    QCOMPARE(server_->requests().size(), 1);
    // Of the three queued replies only the first was taken; the player and clan replies are still
    // waiting.
    QCOMPARE(server_->queuedReplies(), 2);
    QCOMPARE(MessageCapture::messages(), QStringList());
}

// Creates the application object the widgets need before the tests run. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestStatsDialog)
#include "tst_statsdialog.moc"
