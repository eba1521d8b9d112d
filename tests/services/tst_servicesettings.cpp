#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "fakehttpserver.h"
#include "services/credentials.h"
#include "services/servicesettings.h"
#include "stats/statsregion.h"
#include "testenvironment.h"

// Endpoints, credentials and the fake server the network tests stand on.
class TestServiceSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endpoints_environmentThenSettingsThenDefault_data();
    void endpoints_environmentThenSettingsThenDefault();
    void aiModel_onlySafeNamesAreUsed_data();
    void aiModel_onlySafeNamesAreUsed();
    void serviceUrl_keepsPathPrefixOfBase_data();
    void serviceUrl_keepsPathPrefixOfBase();
    void requestTimeout_defaultAndOverride();
    void statsRegions_ownHostUnlessOverriddenForAll_data();
    void statsRegions_ownHostUnlessOverriddenForAll();
    void statsRegions_storedChoice();

    void credentials_environmentBeatsStore_data();
    void credentials_environmentBeatsStore();
    void credentials_unavailableStoreReadsNothingAndRefusesWrites();

    void fakeServer_recordsRequestAndRepliesByScript();
    void fakeServer_servesTrustedTls();
    void fakeServer_unscriptedRequestGets500();

private:
    static QNetworkReply* waitFor(QNetworkReply* reply);

    const QList<QByteArray> variables_ = {"TARNWICK_WG_API_URL", "TARNWICK_AI_API_URL",
                                          "TARNWICK_AI_MODEL",   "TARNWICK_REQUEST_TIMEOUT_MS",
                                          "WG_APPLICATION_ID",   "GEMINI_API_KEY"};
};

void TestServiceSettings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_servicesettings"));
}

void TestServiceSettings::init()
{
    for (const QByteArray& name : variables_) {
        qunsetenv(name.constData());
    }
    QSettings().clear();
    installMemoryCredentialStore();
}

void TestServiceSettings::cleanup()
{
    QSettings().clear();
    for (const QByteArray& name : variables_) {
        qunsetenv(name.constData());
    }
}

void TestServiceSettings::endpoints_environmentThenSettingsThenDefault_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("ignored"); // the URL warned about, empty when none

    QTest::newRow("defaults") << ""
                              << ""
                              << ""
                              << "";
    QTest::newRow("settings") << ""
                              << "http://127.0.0.1:8081"
                              << "http://127.0.0.1:8081"
                              << "";
    QTest::newRow("environment beats settings") << " http://127.0.0.1:9000/proxy "
                                                << "http://127.0.0.1:8081"
                                                << "http://127.0.0.1:9000/proxy"
                                                << "";
    // A URL that cannot be a service base falls through to the next source.
    QTest::newRow("bad environment URL") << "ftp://127.0.0.1/x"
                                         << "https://stored.example"
                                         << "https://stored.example"
                                         << "ftp://127.0.0.1/x";
    QTest::newRow("credentials in base URL dropped") << "https://user:secret@127.0.0.1:9000/p?key=1"
                                                     << ""
                                                     << "https://127.0.0.1:9000/p"
                                                     << "";
    // Keys go in clear text only to this machine.
    QTest::newRow("http to another host in the environment") << "http://stats.example"
                                                             << "https://stored.example"
                                                             << "https://stored.example"
                                                             << "http://stats.example";
    QTest::newRow("http to another host in the settings") << ""
                                                          << "http://stats.example"
                                                          << ""
                                                          << "http://stats.example";
    QTest::newRow("http to a host named like localhost") << "http://localhost.example:81"
                                                         << ""
                                                         << ""
                                                         << "http://localhost.example:81";
    QTest::newRow("http to localhost") << "http://LocalHost:81/p"
                                       << ""
                                       << "http://localhost:81/p"
                                       << "";
    QTest::newRow("http anywhere in 127.0.0.0/8") << "http://127.8.9.10:81"
                                                  << ""
                                                  << "http://127.8.9.10:81"
                                                  << "";
    QTest::newRow("http to ::1") << "http://[::1]:81"
                                 << ""
                                 << "http://[::1]:81"
                                 << "";
    QTest::newRow("http to a private address") << "http://192.168.1.2:81"
                                               << ""
                                               << ""
                                               << "http://192.168.1.2:81";
}

// Both base URLs follow the same rules; an empty expectation is each one's public default.
void TestServiceSettings::endpoints_environmentThenSettingsThenDefault()
{
    QFETCH(QString, environment);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QFETCH(QString, ignored);

    if (!stored.isEmpty()) {
        QSettings settings;
        settings.setValue("services/wgApiUrl", stored);
        settings.setValue("services/aiApiUrl", stored);
    }
    if (!environment.isEmpty()) {
        qputenv("TARNWICK_WG_API_URL", environment.toUtf8());
        qputenv("TARNWICK_AI_API_URL", environment.toUtf8());
    }
    const QRegularExpression warning(
        "^Ignoring service URL from [A-Za-z_]+ that is not http\\(s\\): \"" +
        QRegularExpression::escape(ignored) + "\"$");
    for (int i = 0; !ignored.isEmpty() && i < 2; ++i)
        QTest::ignoreMessage(QtWarningMsg, warning);
    QCOMPARE(statsApiBaseUrl(StatsRegion::Eu).toString(),
             expected.isEmpty() ? QStringLiteral("https://api.worldoftanks.eu") : expected);
    QCOMPARE(aiApiBaseUrl().toString(),
             expected.isEmpty() ? QStringLiteral("https://generativelanguage.googleapis.com")
                                : expected);
}

void TestServiceSettings::statsRegions_ownHostUnlessOverriddenForAll_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("expected"); // EU, NA, Asia

    QTest::newRow("public hosts")
        << QString() << QString()
        << QStringList{"https://api.worldoftanks.eu", "https://api.worldoftanks.com",
                       "https://api.worldoftanks.asia"};
    const QString proxy = "https://proxy.example/wg";
    QTest::newRow("stored override serves every region")
        << QString() << proxy << QStringList{proxy, proxy, proxy};
    QTest::newRow("environment override serves every region")
        << QString("http://127.0.0.1:8080") << proxy
        << QStringList{"http://127.0.0.1:8080", "http://127.0.0.1:8080", "http://127.0.0.1:8080"};
}

void TestServiceSettings::statsRegions_ownHostUnlessOverriddenForAll()
{
    QFETCH(QString, environment);
    QFETCH(QString, stored);
    QFETCH(QStringList, expected);
    if (!stored.isEmpty())
        QSettings().setValue("services/wgApiUrl", stored);
    if (!environment.isEmpty())
        qputenv("TARNWICK_WG_API_URL", environment.toUtf8());
    const QList<StatsRegion> regions = {StatsRegion::Eu, StatsRegion::Na, StatsRegion::Asia};
    QStringList hosts;
    for (StatsRegion region : regions)
        hosts.append(statsApiBaseUrl(region).toString());
    QCOMPARE(hosts, expected);
}

void TestServiceSettings::statsRegions_storedChoice()
{
    QCOMPARE(storedStatsRegion(), StatsRegion::Eu); // the first time
    storeStatsRegion(StatsRegion::Asia);
    QCOMPARE(QSettings().value("stats/region").toString(), QString("asia"));
    QCOMPARE(storedStatsRegion(), StatsRegion::Asia);
    QSettings().setValue("stats/region", "mars");
    QCOMPARE(storedStatsRegion(), StatsRegion::Eu);
    QCOMPARE(QString::fromLatin1(statsRegionInfo(StatsRegion::Na).shortName), QString("NA"));
}

void TestServiceSettings::aiModel_onlySafeNamesAreUsed_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warned");

    QTest::newRow("default") << ""
                             << ""
                             << "gemini-flash-latest" << false;
    QTest::newRow("settings") << ""
                              << "gemini-2.5_pro-001"
                              << "gemini-2.5_pro-001" << false;
    QTest::newRow("environment beats settings") << " gemini-x "
                                                << "gemini-y"
                                                << "gemini-x" << false;
    QTest::newRow("slash in the environment") << "../../other/path"
                                              << "gemini-y"
                                              << "gemini-flash-latest" << true;
    QTest::newRow("query in the settings") << ""
                                           << "m?key=1"
                                           << "gemini-flash-latest" << true;
    QTest::newRow("percent escape") << "m%2Fx"
                                    << ""
                                    << "gemini-flash-latest" << true;
    QTest::newRow("colon") << "m:other"
                           << ""
                           << "gemini-flash-latest" << true;
    QTest::newRow("space inside") << "gemini flash"
                                  << ""
                                  << "gemini-flash-latest" << true;
    QTest::newRow("letters beyond ASCII") << "модель"
                                          << ""
                                          << "gemini-flash-latest" << true;
}

void TestServiceSettings::aiModel_onlySafeNamesAreUsed()
{
    QFETCH(QString, environment);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QFETCH(bool, warned);

    if (!stored.isEmpty())
        QSettings().setValue("services/aiModel", stored);
    if (!environment.isEmpty())
        qputenv("TARNWICK_AI_MODEL", environment.toUtf8());
    if (warned)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Ignoring AI model name with characters other "
                                                "than letters, digits, '.', '_' and '-': \""));
    QCOMPARE(aiModelName(), expected);
}

void TestServiceSettings::serviceUrl_keepsPathPrefixOfBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("host only") << "https://api.worldoftanks.eu"
                               << "https://api.worldoftanks.eu/wot/account/list/";
    QTest::newRow("trailing slash") << "http://127.0.0.1:81/"
                                    << "http://127.0.0.1:81/wot/account/list/";
    QTest::newRow("prefix") << "http://127.0.0.1:81/wg/"
                            << "http://127.0.0.1:81/wg/wot/account/list/";
}

void TestServiceSettings::serviceUrl_keepsPathPrefixOfBase()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(serviceUrl(QUrl(base), "/wot/account/list/").toString(), expected);
}

void TestServiceSettings::requestTimeout_defaultAndOverride()
{
    QCOMPARE(serviceRequestTimeout(), std::chrono::milliseconds(30000));
    qputenv("TARNWICK_REQUEST_TIMEOUT_MS", "0");
    QCOMPARE(serviceRequestTimeout(), std::chrono::milliseconds(30000));
    qputenv("TARNWICK_REQUEST_TIMEOUT_MS", "250");
    QCOMPARE(serviceRequestTimeout(), std::chrono::milliseconds(250));
}

void TestServiceSettings::credentials_environmentBeatsStore_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("source");

    QTest::newRow("nowhere") << ""
                             << ""
                             << "" << int(CredentialSource::None);
    QTest::newRow("store") << ""
                           << "from-store"
                           << "from-store" << int(CredentialSource::Store);
    QTest::newRow("environment beats store") << "from-env"
                                             << "from-store"
                                             << "from-env" << int(CredentialSource::Environment);
    QTest::newRow("blank environment is unset") << "   "
                                                << "from-store"
                                                << "from-store" << int(CredentialSource::Store);
}

void TestServiceSettings::credentials_environmentBeatsStore()
{
    QFETCH(QString, environment);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QFETCH(int, source);

    for (const CredentialName& name : {kWgApplicationId, kGeminiApiKey}) {
        MemoryCredentialStore& store = installMemoryCredentialStore();
        qunsetenv(name.environmentVariable);
        if (!stored.isEmpty()) {
            QVERIFY(store.write(name.storeKey, stored));
        }
        if (!environment.isEmpty()) {
            qputenv(name.environmentVariable, environment.toUtf8());
        }
        QCOMPARE(credentialValue(name), expected);
        QCOMPARE(int(credentialSource(name)), source);
    }
    // The two credentials are kept apart.
    installMemoryCredentialStore().write(kGeminiApiKey.storeKey, "ai-only");
    qunsetenv("WG_APPLICATION_ID");
    qunsetenv("GEMINI_API_KEY");
    QCOMPARE(geminiApiKey(), QString("ai-only"));
    QCOMPARE(wgApplicationId(), QString());
}

void TestServiceSettings::credentials_unavailableStoreReadsNothingAndRefusesWrites()
{
    MemoryCredentialStore& store = installMemoryCredentialStore();
    QVERIFY(store.write(kGeminiApiKey.storeKey, "kept"));
    store.setAvailable(false);
    QCOMPARE(geminiApiKey(), QString());
    QVERIFY(!store.write(kGeminiApiKey.storeKey, "new"));
    QVERIFY(!store.remove(kGeminiApiKey.storeKey));
    qputenv("GEMINI_API_KEY", "env-key");
    QCOMPARE(geminiApiKey(), QString("env-key"));
}

QNetworkReply* TestServiceSettings::waitFor(QNetworkReply* reply)
{
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return reply;
}

void TestServiceSettings::fakeServer_recordsRequestAndRepliesByScript()
{
    FakeHttpServer server;
    QVERIFY(server.start());
    server.enqueue(ScriptedReply::json(R"({"status":"ok"})"));
    server.enqueue(ScriptedReply::disconnect());

    QNetworkAccessManager manager;
    QUrl url = serviceUrl(server.baseUrl(), "/v1/a b");
    url.setQuery("z=1&a=%D0%BA%20x&z=2");
    QNetworkRequest request(url);
    request.setRawHeader("X-Test", "yes");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reply(waitFor(manager.post(request, QByteArray("{\"q\":1}"))));

    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray(R"({"status":"ok"})"));
    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest& seen = server.requests().first();
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.path, QString("/v1/a b"));
    const QList<QPair<QString, QString>> items = {{"z", "1"}, {"a", "к x"}, {"z", "2"}};
    QCOMPARE(seen.queryItems, items);
    QCOMPARE(seen.header("x-test"), QByteArray("yes"));
    QCOMPARE(seen.body, QByteArray("{\"q\":1}"));

    std::unique_ptr<QNetworkReply> dropped(waitFor(manager.get(QNetworkRequest(url))));
    QVERIFY(dropped->error() != QNetworkReply::NoError);
}

void TestServiceSettings::fakeServer_servesTrustedTls()
{
    SKIP_WITHOUT_TLS_SERVER();
    FakeHttpServer server(FakeHttpServer::Transport::Tls);
    QVERIFY(server.start());
    QCOMPARE(server.baseUrl().scheme(), QString("https"));
    QNetworkAccessManager manager;

    // Untrusted first: a TLS back end that checks certificates refuses the test certificate.
    std::unique_ptr<QNetworkReply> refused(
        waitFor(manager.get(QNetworkRequest(serviceUrl(server.baseUrl(), "/untrusted")))));
    QCOMPARE(refused->error(), QNetworkReply::SslHandshakeFailedError);
    QVERIFY(server.requests().isEmpty());

    // Trust is read when a manager opens its connection, so a fresh one is used, as each dialog
    // has its own.
    FakeHttpServer::trustTestCertificate();
    server.enqueue(ScriptedReply::json(R"({"secure":true})"));
    QNetworkAccessManager trustingManager;
    std::unique_ptr<QNetworkReply> reply(
        waitFor(trustingManager.get(QNetworkRequest(serviceUrl(server.baseUrl(), "/secure")))));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray(R"({"secure":true})"));
    QCOMPARE(server.requests().constLast().path, QString("/secure"));
}

void TestServiceSettings::fakeServer_unscriptedRequestGets500()
{
    FakeHttpServer server;
    QVERIFY(server.start());
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(
        waitFor(manager.get(QNetworkRequest(serviceUrl(server.baseUrl(), "/nothing")))));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
    QVERIFY(reply->readAll().contains("GET /nothing"));
}

QTEST_GUILESS_MAIN(TestServiceSettings)
#include "tst_servicesettings.moc"
