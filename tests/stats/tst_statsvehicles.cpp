/*
 * Runs a StatsDialog through whole lookups and compares its widgets and the files under "User
 * Data" with exact expected values. A lookup types a nickname, clicks the search button and waits
 * while the dialog fetches the account, its totals, its clan, its vehicles and, when needed, the
 * encyclopedia pages from a local fake server. The server's handler reads reply members of the
 * test class at request time, so a test changes a member first and looks up afterwards. The
 * environment, settings and server are built anew before each test, while within one test the
 * cache and history files carry over between lookups, which many checks depend on.
 */
#include "fakehttpserver.h"
#include "services/credentials.h"
#include "stats/statschart.h"
#include "stats/statsdialog.h"
#include "testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

namespace {

// The dialog receives this id through WG_APPLICATION_ID, and the request checks expect the same
// text back as the application_id query item.
const QString kAppId = QStringLiteral("0123456789abcdef0123456789abcdef");
// The same account number is written out as 500123 in the replies of serve() and in the reply of
// the no-vehicles test. Changing it here alone would break the match between those bodies and
// playerInfoBody().
const QString kAccount = QStringLiteral("500123");
// Both paths are relative, and the cache path is Europe's alone: a lookup in North America writes
// vehicles_na.json instead.
const QString kCachePath = QStringLiteral("User Data/vehicles_eu.json");
const QString kHistoryPath = QStringLiteral("User Data/stats_history.json");

using Items = QList<QPair<QString, QString>>;

QByteArray fixture(const QString& name)
{
    return readBytes(testDataPath(QStringLiteral("stats/") + name));
}

// Only battles, wins and damage vary. The remaining totals are fixed, and the history test repeats
// them when it checks the saved snapshot: rating 5123, 50 xp, 10 hits, 20 shots and 7 frags. Each
// arg() call fills the lowest numbered marker still left, so the calls must stay in the order
// account, battles, wins, damage.
QByteArray playerInfoBody(qint64 battles, qint64 wins, qint64 damage)
{
    return QStringLiteral(R"({"status":"ok","data":{"%1":{"global_rating":5123,)"
                          R"("statistics":{"all":{"battles":%2,)"
                          R"("wins":%3,"hits":10,"shots":20,"damage_dealt":%4,"xp":50,)"
                          R"("frags":7,"max_frags":3,"max_xp":900}}}}})")
        .arg(kAccount)
        .arg(battles)
        .arg(wins)
        .arg(damage)
        .toUtf8();
}

// A cache file as the program keeps it, written by hand: names of its own show it was used.
// missing: the played ids its fetch did not find, noted at missingChecked.
QByteArray cacheBytes(const QDateTime& fetched, bool withPrototype,
                      const QList<qint64>& missing = {}, const QDateTime& missingChecked = {})
{
    // The "(cache)" suffix tells a name read from this file from one that was fetched. Vehicle
    // 5377 is listed here but is absent from the fake encyclopedia, so it shows as "Known here
    // (cache)" when the file is used and as "#5377" after a fetch.
    QJsonObject vehicles{
        {"1",
         QJsonObject{
             {"name", "T-34 (cache)"}, {"tier", 5}, {"type", "mediumTank"}, {"nation", "ussr"}}},
        {"2049",
         QJsonObject{
             {"name", "A-20 (cache)"}, {"tier", 4}, {"type", "lightTank"}, {"nation", "ussr"}}},
        {"3137", QJsonObject{{"name", "AMX 50 100 (cache)"},
                             {"tier", 8},
                             {"type", "heavyTank"},
                             {"nation", "france"}}},
        {"5377",
         QJsonObject{
             {"name", "Known here (cache)"}, {"tier", 6}, {"type", "SPG"}, {"nation", "uk"}}},
    };
    // Without the prototype the file lacks 60001, which the player has played. That gap is what
    // the tests use to make a cache incomplete.
    if (withPrototype)
        vehicles.insert("60001", QJsonObject{{"name", "Prototype X (cache)"},
                                             {"tier", 10},
                                             {"type", "wheeledVehicle"},
                                             {"nation", "atlantis"}});
    QJsonObject root{{"fetched", fetched.toUTC().toString(Qt::ISODate)}, {"vehicles", vehicles}};
    // The default QDateTime is invalid, so a caller that gives no check time gets a file with
    // neither key, which is a gap nobody has noted yet.
    if (missingChecked.isValid()) {
        QJsonArray ids;
        for (const qint64 id : missing)
            ids.append(id);
        root.insert("missing", ids);
        root.insert("missing_checked", missingChecked.toUTC().toString(Qt::ISODate));
    }
    return QJsonDocument(root).toJson();
}

QByteArray historyBytes(const QDateTime& time, qint64 battles, qint64 wins, qint64 damage)
{
    // Region and account id must match those of the lookup for the entry to count as an earlier
    // one. The rating 5100 is 23 below the 5123 of playerInfoBody(), which gives the "+23" the
    // history test expects.
    const QJsonObject entry{{"time", time.toUTC().toString(Qt::ISODate)},
                            {"region", "eu"},
                            {"account_id", kAccount},
                            {"nickname", "Player_1"},
                            {"battles", battles},
                            {"wins", wins},
                            {"damage_dealt", damage},
                            {"xp", 1},
                            {"hits", 1},
                            {"shots", 1},
                            {"frags", 1},
                            {"global_rating", 5100}};
    return QJsonDocument(QJsonObject{{"snapshots", QJsonArray{entry}}}).toJson();
}

// The files store UTC while the dialog shows local time, so expected texts go through the same
// conversion and hold in whatever time zone the test runs.
QString localText(const QDateTime& time)
{
    return time.toLocalTime().toString("dd.MM.yyyy HH:mm");
}

} // namespace

// The vehicle table, the encyclopedia kept in "User Data", the lookup history and the charts, as
// the statistics dialog shows them after lookups against the local fake server.
class TestStatsVehicles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests among the private slots. It calls initTestCase() once, init() and
    // cleanup() around each test function and each data row, and a slot ending in _data before the
    // test of the same name to fill its rows.
    void initTestCase();
    void init();
    void cleanup();

    void region_rememberedAndNamedInHeading();
    void region_changeClearsTheTabs();
    void vehicles_tableFromStatsAndEncyclopedia();
    void vehicles_headerClickSortsNumbersAsNumbers();
    void cache_usedOrFetchedAgain_data();
    void cache_usedOrFetchedAgain();
    void cache_outdatedShownWhenRefreshFails_data();
    void cache_outdatedShownWhenRefreshFails();
    void history_blockAfterMoreAndAfterNoNewBattles();
    void history_damagedFileKeptAside();
    void charts_seriesFromTableAndHistory();
    void charts_timeAxisLabelsFirstLastAndInside_data();
    void charts_timeAxisLabelsFirstLastAndInside();
    void errors_eachTabHasItsOwnLine_data();
    void errors_eachTabHasItsOwnLine();
    void noVehiclesPlayed_emptyTableWithoutError();

private:
    // Answers every request by its path; the per-vehicle and encyclopedia replies can be
    // replaced by a test.
    void serve();
    void lookup(StatsDialog& dialog, const QString& nickname = QStringLiteral("Player_1"));
    QStringList paths(int from = 0) const;
    static QString overview(StatsDialog& dialog)
    {
        return dialog.findChild<QTextBrowser*>("resultView")->toPlainText();
    }
    static QStringList column(QTableView* table, int column);

    // Members are destroyed in reverse order, so the server goes before the environment here too,
    // as in cleanup().
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<FakeHttpServer> server_;
    // This and the two members below are what the server's handler answers with. They are read at
    // each request, so an assignment between two lookups affects the second one only.
    QByteArray playerInfo_ = playerInfoBody(12345, 6789, 12345678);
    ScriptedReply vehicleStats_;
    // Keyed by the page_no query item as text, so "1" is the first page. A page without an entry
    // is answered with 404.
    QHash<QString, ScriptedReply> encyclopediaPages_;
};

void TestStatsVehicles::initTestCase()
{
    // Test mode moves the standard paths to separate locations. The organization and application
    // names are what a default-constructed QSettings uses to find its store, so they must be set
    // before init() clears it and must differ from those of a real installation.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_statsvehicles"));
}

void TestStatsVehicles::init()
{
    // The environment is made first because everything after it, from the relative "User Data"
    // directory onwards, is set up inside it.
    env_ = std::make_unique<TestEnvironment>();
    QVERIFY(QDir().mkpath("User Data"));
    // The region is remembered in the settings. A value left by an earlier test would change the
    // starting region, and with it the cache file used and the heading shown.
    QSettings().clear();
    installMemoryCredentialStore();
    qputenv("WG_APPLICATION_ID", kAppId.toUtf8());
    server_ = std::make_unique<FakeHttpServer>();
    // The server has to be running before its address is put into the environment, and both
    // variables have to be set before a test creates its dialog.
    QVERIFY(server_->start());
    qputenv("TARNWICK_WG_API_URL", server_->baseUrl().toString().toUtf8());
    // The test object lives through all the tests, so replies replaced by one of them are put back
    // here. Otherwise a failing page set for an error row would still be served to the tests after
    // it.
    playerInfo_ = playerInfoBody(12345, 6789, 12345678);
    vehicleStats_ = ScriptedReply::json(fixture("tanks_stats.json"));
    encyclopediaPages_ = {{"1", ScriptedReply::json(fixture("encyclopedia_page1.json"))},
                          {"2", ScriptedReply::json(fixture("encyclopedia_page2.json"))}};
    serve();
}

void TestStatsVehicles::cleanup()
{
    // The handler holds a pointer to this object and its replies, so the server stops first. The
    // variables are removed last so that nothing later in the process picks up the fake address.
    server_.reset();
    env_.reset();
    QSettings().clear();
    qunsetenv("WG_APPLICATION_ID");
    qunsetenv("TARNWICK_WG_API_URL");
}

void TestStatsVehicles::serve()
{
    // The lambda captures this and not the replies themselves, which is why init() can install it
    // once and the tests can still swap replies afterwards.
    server_->setHandler([this](const RecordedRequest& request) {
        if (request.path == "/wot/account/list/")
            return ScriptedReply::json(
                R"({"status":"ok","data":[{"nickname":"Player_1","account_id":500123}]})");
        if (request.path == "/wot/account/info/")
            return ScriptedReply::json(playerInfo_);
        if (request.path == "/wot/clans/accountinfo/")
            return ScriptedReply::json(R"({"status":"ok","data":{"500123":{"clan":{"tag":"T"}}}})");
        if (request.path == "/wot/tanks/stats/")
            return vehicleStats_;
        if (request.path == "/wot/encyclopedia/vehicles/")
            return encyclopediaPages_.value(request.queryItem("page_no"),
                                            ScriptedReply::text("no such page", 404));
        // A request to a path not listed above gets a 500, so a new or misspelt address appears as
        // a failed lookup instead of passing unnoticed.
        return ScriptedReply::text("unexpected", 500);
    });
}

// Works like a user: it fills in the nickname, clicks the button and keeps the event loop running
// until the replies are in. It returns with the button enabled again, so a test may call it
// several times in a row on the same dialog.
void TestStatsVehicles::lookup(StatsDialog& dialog, const QString& nickname)
{
    auto* button = dialog.findChild<QPushButton*>("searchButton");
    dialog.findChild<QLineEdit*>("nicknameEdit")->setText(nickname);
    // Counting from the requests already made lets the same condition serve a second or third
    // lookup.
    const int before = server_->requests().size();
    QTest::mouseClick(button, Qt::LeftButton);
    // A lookup sends at least four requests: account list, account info, clan and vehicle
    // statistics. "More than before + 3" is met by the fourth; with none made earlier, that is a
    // count of 4. Encyclopedia pages come on top only when the cache does not do, so tests that
    // care about them wait a little longer themselves. Checking the button alone would not be
    // enough, as it is also enabled before the lookup begins.
    QVERIFY(QTest::qWaitFor(
        [&] { return server_->requests().size() > before + 3 && button->isEnabled(); }, 10000));
}

// Gives the request paths in the order of arrival, starting at index from. Tests compare the whole
// list or count how often one path occurs.
QStringList TestStatsVehicles::paths(int from) const
{
    QStringList result;
    for (const RecordedRequest& request : server_->requests().mid(from))
        result.append(request.path);
    return result;
}

// Reads from the model attached to the view, so the texts come in the order of the rows on screen,
// sorting included. A cell without data gives an empty string, as for the tier of an unknown
// vehicle.
QStringList TestStatsVehicles::column(QTableView* table, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

void TestStatsVehicles::region_rememberedAndNamedInHeading()
{
    {
        // The inner block destroys this dialog before the next one is made, so the region found by
        // the second dialog can only come from the settings.
        StatsDialog dialog;
        auto* region = dialog.findChild<QComboBox*>("regionComboBox");
        QVERIFY(region);
        QCOMPARE(region->count(), 3);
        QCOMPARE(region->itemText(0), QString("Європа (EU)"));
        QCOMPARE(region->itemText(1), QString("Північна Америка (NA)"));
        QCOMPARE(region->itemText(2), QString("Азія (Asia)"));
        QCOMPARE(region->currentIndex(), 0); // Europe the first time
        // Showing the default region must not store it; the key appears once the user picks
        // something.
        QVERIFY(!QSettings().contains("stats/region"));
        region->setCurrentIndex(1);
        QCOMPARE(QSettings().value("stats/region").toString(), QString("na"));

        // The override in the environment serves every region: the lookup reaches the fake
        // server and is kept apart from Europe's.
        lookup(dialog);
        QVERIFY2(overview(dialog).startsWith("Статистика гравця: Player_1 (NA)\nКлан: [T]"),
                 qPrintable(overview(dialog)));
        QVERIFY(QFile::exists("User Data/vehicles_na.json"));
        QVERIFY(!QFile::exists(kCachePath));
    }
    StatsDialog again;
    QCOMPARE(again.findChild<QComboBox*>("regionComboBox")->currentText(),
             QString("Північна Америка (NA)"));
    // The account and the fake server stay the same for Asia. Only the region differs, so a
    // comparison with the North American lookup would show that histories are mixed.
    again.findChild<QComboBox*>("regionComboBox")->setCurrentIndex(2);
    QCOMPARE(QSettings().value("stats/region").toString(), QString("asia"));
    lookup(again);
    QVERIFY(overview(again).startsWith("Статистика гравця: Player_1 (Asia)\n"));
    // A player's history is per region: Asia has no earlier lookup of this account.
    QVERIFY(!overview(again).contains("З попереднього пошуку"));
}

void TestStatsVehicles::region_changeClearsTheTabs()
{
    StatsDialog dialog;
    lookup(dialog);
    // Ten more battles, ten more wins and 10000 more damage than the first lookup. The second
    // lookup is needed because the history block and the history chart appear only when there is
    // an earlier one to compare with.
    playerInfo_ = playerInfoBody(12355, 6799, 12355678);
    lookup(dialog);
    auto* view = dialog.findChild<QTextBrowser*>("resultView");
    auto* table = dialog.findChild<QTableView*>("vehiclesTable");
    auto* tierChart = dialog.findChild<StatsChart*>("tierChart");
    auto* historyChart = dialog.findChild<StatsChart*>("historyChart");
    // Everything there to be cleared: the overview with its history block, the table, both charts.
    QVERIFY(view->toPlainText().contains("З попереднього пошуку"));
    QCOMPARE(table->model()->rowCount(), 5);
    QVERIFY(!tierChart->data().isEmpty());
    QVERIFY(!historyChart->isHidden());

    // Changing the region sends no lookup here; the checks follow at once, so the clearing has to
    // happen within the change itself.
    dialog.findChild<QComboBox*>("regionComboBox")->setCurrentIndex(1);

    QCOMPARE(view->toPlainText(), QString());
    // With its text empty the view falls back to the placeholder, which lists the overview's lines
    // without values.
    QCOMPARE(view->placeholderText(),
             QString("Статистика гравця: \n Клан: \n Кількість боїв: \n Відсоток перемог: \n"
                     " Відсоток влучень: \n Середня шкода: \n Середній досвід: \n"
                     " Максимум знищено за бій: \n Максимальний досвід за бій: \n"));
    QCOMPARE(table->model()->rowCount(), 0);
    QVERIFY(tierChart->data().isEmpty());
    QVERIFY(historyChart->isHidden());
    QVERIFY(!dialog.findChild<QLabel*>("historyHintLabel")->isHidden());
    QVERIFY(dialog.findChild<QLabel*>("vehiclesStatusLabel")->isHidden());
    QVERIFY(dialog.findChild<QLabel*>("chartsStatusLabel")->isHidden());
}

void TestStatsVehicles::vehicles_tableFromStatsAndEncyclopedia()
{
    StatsDialog dialog;
    lookup(dialog);
    // lookup() may return after the fourth request, while this test needs both encyclopedia pages
    // as well: 4 + 2 = 6.
    QVERIFY(server_->waitForRequests(6));

    // The list is compared in order, so the requests must go out one after another and not side by
    // side.
    QCOMPARE(paths(), (QStringList{"/wot/account/list/", "/wot/account/info/",
                                   "/wot/clans/accountinfo/", "/wot/tanks/stats/",
                                   "/wot/encyclopedia/vehicles/", "/wot/encyclopedia/vehicles/"}));
    const QList<RecordedRequest>& requests = server_->requests();
    QCOMPARE(requests[3].queryItems,
             (Items{{"application_id", kAppId},
                    {"account_id", kAccount},
                    {"fields", "tank_id,mark_of_mastery,all.battles,all.wins,all.damage_dealt"}}));
    // Requests 0 to 3 are the account list, the account info, the clan and the vehicle statistics,
    // so page 1 is at index 4 and page 2 at index 5.
    for (int page = 1; page <= 2; ++page)
        QCOMPARE(requests[3 + page].queryItems, (Items{{"application_id", kAppId},
                                                       {"language", "en"},
                                                       {"fields", "name,tier,type,nation"},
                                                       {"limit", "100"},
                                                       {"page_no", QString::number(page)}}));

    auto* tabs = dialog.findChild<QTabWidget*>("resultTabs");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("Загалом"));
    QCOMPARE(tabs->tabText(1), QString("Техніка"));
    QCOMPARE(tabs->tabText(2), QString("Графіки"));
    QCOMPARE(tabs->widget(0), dialog.findChild<QTextBrowser*>("resultView"));

    auto* table = dialog.findChild<QTableView*>("vehiclesTable");
    QStringList headers;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        headers.append(table->model()->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{"Техніка", "Рівень", "Тип", "Нація", "Боїв", "Перемог, %",
                                   "Середня шкода", "Знак майстерності"}));
    QCOMPARE(table->model()->rowCount(), 5);
    // Rows come with the most battles first. Vehicle 5377 is not in the encyclopedia, so it shows
    // its id and blank tier, type and nation but keeps its own figures. The prototype's type and
    // nation have no translation and appear as the raw codes. Rates and averages are rounded to
    // two decimals: 3 wins in 9 battles give 33.33. A vehicle without a mastery mark gets a dash.
    const QList<QStringList> expected = {
        {"AMX 50 100", "VIII", "Важкий танк", "Франція", "250", "52.00", "2000.00", "1 ступінь"},
        {"T-34", "V", "Середній танк", "СРСР", "120", "55.00", "800.00", "Майстер"},
        {"#5377", "", "", "", "40", "50.00", "250.00", "3 ступінь"},
        {"Prototype X", "X", "wheeledVehicle", "atlantis", "12", "58.33", "4000.00", "2 ступінь"},
        {"A-20", "IV", "Легкий танк", "СРСР", "9", "33.33", "222.22", "—"},
    };
    for (int row = 0; row < expected.size(); ++row) {
        QStringList cells;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            cells.append(table->model()->index(row, c).data().toString());
        QCOMPARE(cells, expected[row]);
    }
    QVERIFY(dialog.findChild<QLabel*>("vehiclesStatusLabel")->isHidden());
    QVERIFY(dialog.findChild<QLabel*>("chartsStatusLabel")->isHidden());

    // The encyclopedia is kept for the next lookup, every page of it.
    const QJsonObject cache = QJsonDocument::fromJson(readBytes(kCachePath)).object();
    // Vehicle 1297 is kept although the player never used it, while the played 5377 is absent
    // because no page has it. QJsonObject sorts its keys as text, hence "1297" before "2049".
    QCOMPARE(cache.value("vehicles").toObject().keys(),
             (QStringList{"1", "1297", "2049", "3137", "60001"}));
    const QDateTime fetched = QDateTime::fromString(cache.value("fetched").toString(), Qt::ISODate);
    // The stamp decides later whether the cache is still fresh. A minute of slack covers the time
    // the lookup itself takes.
    QVERIFY(qAbs(fetched.secsTo(QDateTime::currentDateTimeUtc())) < 60);
}

void TestStatsVehicles::vehicles_headerClickSortsNumbersAsNumbers()
{
    StatsDialog dialog;
    // The clicks below go to pixel positions in the header, so the dialog must be shown with the
    // vehicles tab in front for the sections to have a real layout.
    dialog.show();
    dialog.findChild<QTabWidget*>("resultTabs")->setCurrentIndex(1);
    lookup(dialog);
    auto* table = dialog.findChild<QTableView*>("vehiclesTable");
    QVERIFY(QTest::qWaitFor([&] { return table->model()->rowCount() == 5; }));
    QHeaderView* header = table->horizontalHeader();
    const auto clickHeader = [&](int section) {
        // Aims at the middle of the section, away from its edges, where a press would start a
        // resize instead of a sort.
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };

    // Text order would put "2000.00" before "222.22" and "4000.00" before "800.00".
    clickHeader(6);
    const QStringList ascending = {"222.22", "250.00", "800.00", "2000.00", "4000.00"};
    QStringList damage = column(table, 6);
    // The test does not fix which direction a first click gives. It turns a descending column
    // round and compares it with the ascending list, so only the way values are compared is
    // checked.
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(damage.begin(), damage.end());
    QCOMPARE(damage, ascending);
    // A second click on the same section reverses the order, so the two passes cover both
    // directions.
    clickHeader(6);
    damage = column(table, 6);
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(damage.begin(), damage.end());
    QCOMPARE(damage, ascending);
    QCOMPARE(header->sortIndicatorSection(), 6);

    // Battles: "9" is the fewest, not the most; tiers by number, the unknown one lowest.
    clickHeader(4);
    QStringList battles = column(table, 4);
    if (header->sortIndicatorOrder() == Qt::AscendingOrder)
        std::reverse(battles.begin(), battles.end());
    QCOMPARE(battles, (QStringList{"250", "120", "40", "12", "9"}));
    clickHeader(1);
    QStringList tiers = column(table, 1);
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(tiers.begin(), tiers.end());
    QCOMPARE(tiers, (QStringList{"", "IV", "V", "VIII", "X"}));

    // Names alphabetically; the selected vehicle stays selected as its row moves.
    table->selectRow(column(table, 0).indexOf("T-34"));
    clickHeader(0);
    QStringList names = column(table, 0);
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(names.begin(), names.end());
    QCOMPARE(names, (QStringList{"#5377", "A-20", "AMX 50 100", "Prototype X", "T-34"}));
    const QModelIndexList selected = table->selectionModel()->selectedRows(0);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), QString("T-34"));

    // The next lookup comes most battles first again.
    clickHeader(6);
    lookup(dialog);
    QCOMPARE(column(table, 4), (QStringList{"250", "120", "40", "12", "9"}));
    QCOMPARE(header->sortIndicatorSection(), 4);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestStatsVehicles::cache_usedOrFetchedAgain_data()
{
    // Each row gives the file contents before the lookup, whether the encyclopedia must then be
    // requested, and the names expected if it is not. The ages sit on both sides of two limits: a
    // week for the whole cache and a day for a vehicle noted as missing.
    QTest::addColumn<QByteArray>("cache");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QStringList>("names"); // shown from the cache when it is used

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList allKnown = {"AMX 50 100 (cache)", "T-34 (cache)", "Known here (cache)",
                                  "Prototype X (cache)", "A-20 (cache)"};
    // Used when the cache is accepted although it lacks 60001, which then appears by its id.
    const QStringList prototypeMissing = {"AMX 50 100 (cache)", "T-34 (cache)",
                                          "Known here (cache)", "#60001", "A-20 (cache)"};
    // The limits depend on the current time, so the ages are counted back from it. An hour on
    // either side of 24 leaves room for the test's own running time.
    const QDateTime hoursAgo23 = now.addSecs(-23 * 3600);
    const QDateTime hoursAgo25 = now.addSecs(-25 * 3600);
    QTest::newRow("fresh and complete: used")
        << cacheBytes(now.addDays(-6), true) << false << allKnown;
    QTest::newRow("older than a week")
        << cacheBytes(now.addDays(-8), true) << true << QStringList();
    // The file is only a day old, but 60001 is absent and not noted as missing, so the
    // encyclopedia may have gained it since and is fetched.
    QTest::newRow("a played vehicle missing")
        << cacheBytes(now.addDays(-1), false) << true << QStringList();
    // The last fetch already failed to find 60001, and that was less than a day ago, so asking
    // again is put off. With 25 hours in the next row the note has expired.
    QTest::newRow("missing, and so at its fetch 23 h ago: used")
        << cacheBytes(hoursAgo23, false, {60001}, hoursAgo23) << false << prototypeMissing;
    QTest::newRow("missing, and so at its fetch 25 h ago")
        << cacheBytes(hoursAgo25, false, {60001}, hoursAgo25) << true << QStringList();
    // The note covers 12345 and not the played 60001, so it gives no reason to hold back the
    // fetch.
    QTest::newRow("missing, another vehicle was missing at its fetch")
        << cacheBytes(hoursAgo23, false, {12345}, hoursAgo23) << true << QStringList();
    // Cut off in the middle of a string, so it does not parse. It has to lead to a fetch, just as
    // having no file does in the last row.
    QTest::newRow("damaged") << QByteArray("{\"fetched\":\"2026-") << true << QStringList();
    QTest::newRow("missing") << QByteArray() << true << QStringList();
}

void TestStatsVehicles::cache_usedOrFetchedAgain()
{
    QFETCH(QByteArray, cache);
    QFETCH(bool, fetched);
    QFETCH(QStringList, names);
    // An empty value means that no cache file exists at all, which is a different case from an
    // empty or damaged file.
    if (!cache.isEmpty())
        env_->writeFile(kCachePath, cache);

    StatsDialog dialog;
    lookup(dialog);
    QTest::qWait(50); // an encyclopedia request that should not come would be here by now
    auto* table = dialog.findChild<QTableView*>("vehiclesTable");
    if (!fetched) {
        // Checking the names alone would not do, since a needless fetch could still be under way;
        // the request count settles it.
        QCOMPARE(paths().count("/wot/encyclopedia/vehicles/"), 0);
        QCOMPARE(column(table, 0), names);
        QCOMPARE(readBytes(kCachePath), cache); // left as it was
        return;
    }
    QCOMPARE(paths().count("/wot/encyclopedia/vehicles/"), 2);
    QCOMPARE(column(table, 0), (QStringList{"AMX 50 100", "T-34", "#5377", "Prototype X", "A-20"}));
    // Replaced by what was fetched, never trusted again; the played vehicle the encyclopedia
    // lacks is noted with the time of the fetch.
    const QJsonObject written = QJsonDocument::fromJson(readBytes(kCachePath)).object();
    QCOMPARE(written.value("vehicles").toObject().value("60001").toObject().value("name"),
             QJsonValue("Prototype X"));
    QVERIFY(!written.value("vehicles").toObject().contains("5377"));
    // QJsonArray{5377} is a list holding that single id. Its check time equals the fetch time
    // because both were set by the same fetch, and it starts the day during which the next lookups
    // leave the encyclopedia alone.
    QCOMPARE(written.value("missing").toArray(), QJsonArray{5377});
    QCOMPARE(written.value("missing_checked"), written.value("fetched"));

    // A vehicle that even the fresh encyclopedia does not know (removed, or of an event) does
    // not send the next lookup to fetch it all again; the table shows it by its id.
    lookup(dialog);
    // The short wait gives an unwanted request time to arrive before the count is compared. The
    // count covers both lookups, so 2 means the second one added nothing.
    QTest::qWait(50);
    QCOMPARE(paths().count("/wot/encyclopedia/vehicles/"), 2);
    QCOMPARE(column(table, 0).value(2), QString("#5377"));
}

void TestStatsVehicles::cache_outdatedShownWhenRefreshFails_data()
{
    QTest::addColumn<QString>("failingPage");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("reason");

    // The two rows fail at different points: before anything was received, and after a good first
    // page. In both cases the old cache must be shown complete, with no half-fetched encyclopedia
    // mixed in.
    QTest::newRow("first page, not JSON")
        << "1" << ScriptedReply::text("<html>") << "відповідь сервісу не вдалося прочитати.";
    QTest::newRow("second page, API error")
        << "2"
        << ScriptedReply::json(R"({"status":"error","error":{"message":"REQUEST_LIMIT_EXCEEDED"}})")
        << "REQUEST_LIMIT_EXCEEDED";
}

void TestStatsVehicles::cache_outdatedShownWhenRefreshFails()
{
    QFETCH(QString, failingPage);
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, reason);
    // Eight days is past the week, so a fetch is due, yet the file still parses and can serve as a
    // fallback. It also lacks the prototype, which shows what happens to a played vehicle that the
    // old file does not know.
    const QByteArray cache = cacheBytes(QDateTime::currentDateTimeUtc().addDays(-8), false);
    env_->writeFile(kCachePath, cache);
    encyclopediaPages_.insert(failingPage, reply);

    StatsDialog dialog;
    lookup(dialog);
    // At least one and not two requests, because a failure on the first page means that the second
    // is never asked for.
    QVERIFY(QTest::qWaitFor([&] { return paths().count("/wot/encyclopedia/vehicles/") >= 1; }));
    QTest::qWait(50);

    // The old names and tiers, the vehicle it lacks by its id, and the error on both tabs.
    QCOMPARE(column(dialog.findChild<QTableView*>("vehiclesTable"), 0),
             (QStringList{"AMX 50 100 (cache)", "T-34 (cache)", "Known here (cache)", "#60001",
                          "A-20 (cache)"}));
    // Tier VI comes from 5377, which only the old cache knows, and X is missing because the
    // prototype has no known tier here. The chart therefore draws on the same old data as the
    // table.
    QCOMPARE(dialog.findChild<StatsChart*>("tierChart")->data().categories,
             (QStringList{"IV", "V", "VI", "VIII"}));
    for (const char* name : {"vehiclesStatusLabel", "chartsStatusLabel"}) {
        auto* label = dialog.findChild<QLabel*>(name);
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), "Не вдалося отримати статистику техніки: " + reason);
    }
    // A failed refresh must leave the file byte for byte as it was, or the fallback would be lost
    // for the next lookup.
    QCOMPARE(readBytes(kCachePath), cache);
    QVERIFY(dialog.findChild<QPushButton*>("searchButton")->isEnabled());
}

void TestStatsVehicles::history_blockAfterMoreAndAfterNoNewBattles()
{
    const QDateTime earlier(QDate(2026, 3, 1), QTime(12, 5), Qt::UTC);
    env_->writeFile(kHistoryPath, historyBytes(earlier, 12000, 6500, 12000000));

    StatsDialog dialog;
    lookup(dialog);
    QStringList lines = overview(dialog).split('\n');
    // The figures cover only the battles since the earlier entry. Battles: 12345 - 12000 = 345.
    // Wins: 6789 - 6500 = 289, and 289 / 345 gives 83.77%. Damage: 345678 / 345 gives 1001.97.
    // Rating: 5123 - 5100 = 23.
    QCOMPARE(lines.last(), QString("З попереднього пошуку (%1): боїв 345, перемог 83.77%, середня "
                                   "шкода 1001.97, особистий рейтинг +23")
                               .arg(localText(earlier)));
    // The lookup history keeps the rating for the next one, and its chart shows it.
    QVERIFY(readBytes(kHistoryPath).contains("\"global_rating\": 5123"));
    // The history chart has two lines: line2 holds the rating and line the win rate, which
    // charts_seriesFromTableAndHistory() checks.
    QCOMPARE(dialog.findChild<StatsChart*>("historyChart")->data().line2,
             (QList<double>{5100, 5123}));

    // Taken after the first lookup and before the second, so it is at or slightly later than the
    // time the dialog will name.
    const QDateTime before = QDateTime::currentDateTime();
    lookup(dialog);
    lines = overview(dialog).split('\n');
    // The earlier lookup is now the one just made, with the same battles.
    const QString same = QString("З попереднього пошуку (%1) нових боїв немає.");
    // The text shows minutes only. If the first lookup ended at 12:04:59 and the clock was read at
    // 12:05:00, the text says 12:04, so the minute before is accepted as well.
    QVERIFY2(lines.last() == same.arg(localText(before)) ||
                 lines.last() == same.arg(localText(before.addSecs(-60))),
             qPrintable(lines.last()));
    // The line above the comparison belongs to the overview proper, which shows that the new
    // comparison replaced the earlier one and was not added below it.
    QCOMPARE(lines.value(lines.size() - 2), QString("Максимальний досвід за бій: 900"));

    const QJsonArray snapshots =
        QJsonDocument::fromJson(readBytes(kHistoryPath)).object().value("snapshots").toArray();
    // The prepared entry plus two lookups. A lookup without new battles is stored too.
    QCOMPARE(snapshots.size(), 3);
    const QJsonObject last = snapshots.last().toObject();
    QCOMPARE(last.value("region").toString(), QString("eu"));
    QCOMPARE(last.value("account_id").toString(), kAccount);
    QCOMPARE(last.value("nickname").toString(), QString("Player_1"));
    // These are the values of playerInfoBody() as totals, not as differences, since the next
    // comparison subtracts them itself.
    for (const auto& [name, value] : QList<QPair<QString, int>>{{"battles", 12345},
                                                                {"wins", 6789},
                                                                {"damage_dealt", 12345678},
                                                                {"xp", 50},
                                                                {"hits", 10},
                                                                {"shots", 20},
                                                                {"frags", 7}})
        QCOMPARE(last.value(name).toInteger(), value);
}

void TestStatsVehicles::history_damagedFileKeptAside()
{
    env_->writeFile(kHistoryPath, "{\"snapshots\":[{\"time\":");
    // A damaged copy from before already holds the name, so setting the new one aside has to
    // replace it instead of failing.
    env_->writeFile(kHistoryPath + ".bad", "an older damaged file");

    StatsDialog dialog;
    lookup(dialog);
    const QStringList lines = overview(dialog).split('\n');
    QCOMPARE(lines.last(), QString("Файл історії пошуків stats_history.json пошкоджений: його "
                                   "збережено як stats_history.json.bad, історію розпочато "
                                   "заново."));
    // The copy must hold the unreadable bytes exactly as found, so that nothing is lost by
    // starting the history again.
    QCOMPARE(readBytes(kHistoryPath + ".bad"), QByteArray("{\"snapshots\":[{\"time\":"));
    const QJsonArray snapshots =
        QJsonDocument::fromJson(readBytes(kHistoryPath)).object().value("snapshots").toArray();
    // Only the lookup just made; nothing is taken over from the damaged file.
    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(snapshots.first().toObject().value("battles").toInteger(), 12345);

    // The fresh file is good: the next lookup warns no more and compares with the first.
    lookup(dialog);
    QVERIFY2(overview(dialog).endsWith("нових боїв немає."), qPrintable(overview(dialog)));
    QVERIFY(!overview(dialog).contains("пошкоджений"));
}

void TestStatsVehicles::charts_seriesFromTableAndHistory()
{
    StatsDialog dialog;
    lookup(dialog);
    auto* tierChart = dialog.findChild<StatsChart*>("tierChart");
    auto* historyChart = dialog.findChild<StatsChart*>("historyChart");
    QVERIFY(tierChart && historyChart);

    const ChartData& tiers = tierChart->data();
    QCOMPARE(tiers.title, QString("Бої та відсоток перемог за рівнями техніки"));
    // Tiers IV, V, VIII, X; the vehicle of unknown tier is in no bar.
    QCOMPARE(tiers.categories, (QStringList{"IV", "V", "VIII", "X"}));
    QCOMPARE(tiers.barsName, QString("Боїв"));
    QCOMPARE(tiers.bars, (QList<double>{9, 120, 250, 12}));
    QCOMPARE(tiers.lineName, QString("Перемог, %"));
    // The order follows the tiers: 3 wins in 9 battles at IV, 55% at V, 52% at VIII and 7 in 12 at
    // X. The chart keeps unrounded values, so the expected ones are calculated here and compared
    // within 1e-9 instead of being copied from the table's "33.33".
    const QList<double> expectedRates = {100.0 * 3 / 9, 55.0, 52.0, 100.0 * 7 / 12};
    QCOMPARE(tiers.line.size(), expectedRates.size());
    for (int i = 0; i < expectedRates.size(); ++i)
        QVERIFY2(qAbs(tiers.line[i] - expectedRates[i]) < 1e-9, qPrintable(QString::number(i)));
    // The rate has the right-hand axis of its own, 0 to 100.
    QVERIFY(tiers.lineOnRight);
    QCOMPARE(tiers.lineMin, 0.0);
    QCOMPARE(tiers.lineMax, 100.0);

    // One lookup: no line over time yet, a hint in its place.
    QVERIFY(historyChart->isHidden());
    QVERIFY(!dialog.findChild<QLabel*>("historyHintLabel")->isHidden());

    // A second one with more battles: two points, at the two lookups' times.
    const QDateTime first = QDateTime::fromString(QJsonDocument::fromJson(readBytes(kHistoryPath))
                                                      .object()
                                                      .value("snapshots")
                                                      .toArray()
                                                      .first()
                                                      .toObject()
                                                      .value("time")
                                                      .toString(),
                                                  Qt::ISODateWithMs);
    // Raises the rate slightly: 6789 of 12345 is about 54.99% and 6799 of 12355 about 55.03%. The
    // two points differ by only some 0.04, which would look like a flat line on an axis from 0 to
    // 100.
    playerInfo_ = playerInfoBody(12355, 6799, 12355678);
    lookup(dialog);
    QVERIFY(!historyChart->isHidden());
    QVERIFY(dialog.findChild<QLabel*>("historyHintLabel")->isHidden());
    const ChartData& overTime = historyChart->data();
    // A chart over time sets its points in times and leaves categories empty, the reverse of the
    // tier chart with its bars.
    QVERIFY(overTime.categories.isEmpty());
    QCOMPARE(overTime.times.size(), 2);
    QCOMPARE(overTime.times[0], first.toMSecsSinceEpoch());
    // Not strictly later, because two quick lookups can fall within the resolution of the stored
    // time.
    QVERIFY(overTime.times[1] >= overTime.times[0]);
    QCOMPARE(overTime.line.size(), 2);
    QVERIFY(qAbs(overTime.line[0] - 6789.0 * 100 / 12345) < 1e-9);
    QVERIFY(qAbs(overTime.line[1] - 6799.0 * 100 / 12355) < 1e-9);
    // The axis hugs the values (54.99 and 55.03) instead of spanning 0 to 100.
    QVERIFY(overTime.lineMin <= 54.99 && overTime.lineMin >= 50);
    QVERIFY(overTime.lineMax >= 55.04 && overTime.lineMax <= 60);

    // Both are drawn: the bars' colour and the line's appear on the page.
    dialog.resize(900, 700);
    dialog.show();
    dialog.findChild<QTabWidget*>("resultTabs")->setCurrentIndex(2);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage tierImage = tierChart->grab().toImage();
    const QImage historyImage = historyChart->grab().toImage();
    // Looks for one pixel of exactly this colour. Blended edge pixels do not match, so bars and
    // lines have to be thick enough to leave some in pure colour.
    const auto contains = [](const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == colour)
                    return true;
        return false;
    };
    QVERIFY(contains(tierImage, qRgb(70, 130, 180)));
    QVERIFY(contains(tierImage, qRgb(230, 120, 20)));
    QVERIFY(contains(historyImage, qRgb(230, 120, 20)));
    // The history chart has lines only, so the colour of the bars must not occur in it.
    QVERIFY(!contains(historyImage, qRgb(70, 130, 180)));
}

void TestStatsVehicles::charts_timeAxisLabelsFirstLastAndInside_data()
{
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<double>("plotWidth");
    QTest::addColumn<QStringList>("expected"); // all labels, or with "…" the first and last only

    // Builds local times in 2026, because the labels are expected in local time.
    const auto at = [](int month, int day, int hour, int minute, int second) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch();
    };
    // The label format depends on the span. Within one minute, seconds are needed to tell the two
    // apart; the next row, within a day, shows minutes; from exactly 24 hours on, as in the row
    // after that, the date with its year is shown.
    QTest::newRow("two lookups in one minute")
        << QList<qint64>{at(12, 17, 5, 40, 10), at(12, 17, 5, 40, 30)} << 460.0
        << QStringList{"17.12 05:40:10", "17.12 05:40:30"};
    QTest::newRow("two lookups in a day")
        << QList<qint64>{at(12, 17, 9, 15, 0), at(12, 17, 21, 40, 0)} << 460.0
        << QStringList{"17.12 09:15", "17.12 21:40"};
    QTest::newRow("two lookups a day apart")
        << QList<qint64>{at(12, 16, 9, 15, 0), at(12, 17, 9, 15, 0)} << 460.0
        << QStringList{"16.12.2026", "17.12.2026"};
    QList<qint64> weeks;
    // Gives 1, 8, 15, 22 and 29 November, all within the month. At 900 wide each of the five gets
    // its label.
    for (int i = 0; i < 5; ++i)
        weeks.append(at(11, 1 + 7 * i, 18, 0, 0));
    QTest::newRow("five weekly lookups, room for all")
        << weeks << 900.0
        << QStringList{"01.11.2026", "08.11.2026", "15.11.2026", "22.11.2026", "29.11.2026"};
    QList<qint64> daily;
    for (int i = 0; i < 30; ++i)
        daily.append(at(11, 1 + i, 18, 0, 0));
    // Thirty dates cannot fit into 240, so some must be dropped. Which inner ones stay depends on
    // the font, and "…" leaves that open while the two ends remain fixed.
    QTest::newRow("a month of daily lookups in a narrow chart")
        << daily << 240.0 << QStringList{"01.11.2026", "…", "30.11.2026"};
}

void TestStatsVehicles::charts_timeAxisLabelsFirstLastAndInside()
{
    QFETCH(QList<qint64>, times);
    QFETCH(double, plotWidth);
    QFETCH(QStringList, expected);
    // Starts at 50 across and ends at 190 down, so a label placed from the widget's edge instead
    // of the plot's would fail the checks below. For the narrow row the allowed range is 50 to
    // 290.
    const QRectF plot(50, 40, plotWidth, 150);
    const QFontMetrics metrics(QApplication::font());

    const QList<ChartLabel> labels = timeAxisLabels(times, plot, metrics);
    QStringList texts;
    for (const ChartLabel& label : labels)
        texts << label.text;
    // Two labels are required first, because with a single one the first and last checks would
    // look at the same text.
    if (expected.contains("…")) {
        QVERIFY2(texts.size() >= 2, qPrintable(texts.join(", ")));
        QCOMPARE(texts.first(), expected.first());
        QCOMPARE(texts.last(), expected.last());
    } else {
        QCOMPARE(texts, expected);
    }
    // Each under the plot, whole, within its width, and apart from the next.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // The outer labels are the difficult ones: centred under the first or last point, they
        // would stick out by half their width, so they have to be moved inwards.
        const QRectF& rect = labels[i].rect;
        QVERIFY2(rect.left() >= plot.left() && rect.right() <= plot.right(), qPrintable(texts[i]));
        QVERIFY(rect.top() >= plot.bottom());
        // Uses the metrics that were passed to timeAxisLabels(), so a rectangle too narrow for its
        // text, which would be cut off when drawn, is found for the font in use.
        QVERIFY2(rect.width() >= metrics.horizontalAdvance(texts[i]), qPrintable(texts[i]));
        if (i > 0)
            QVERIFY2(labels[i - 1].rect.right() < rect.left(), qPrintable(texts[i]));
    }
}

void TestStatsVehicles::errors_eachTabHasItsOwnLine_data()
{
    QTest::addColumn<QString>("failing"); // "stats", "page1" or "page2"
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("reason"); // %1 = the failing request's address without query

    // The rows cover a transport failure, an error reported inside a valid reply, text that is not
    // JSON, and JSON of the wrong shape (an array where the vehicles should be an object). They
    // are split between the statistics request and both encyclopedia pages.
    QTest::newRow("statistics: server error")
        << "stats" << ScriptedReply::text("", 500)
        << "Error transferring %1 - server replied: Internal Server Error";
    QTest::newRow("statistics: API error")
        << "stats"
        << ScriptedReply::json(R"({"status":"error","error":{"message":"SOURCE_NOT_AVAILABLE"}})")
        << "SOURCE_NOT_AVAILABLE";
    QTest::newRow("statistics: not JSON")
        << "stats" << ScriptedReply::text("<html>") << "відповідь сервісу не вдалося прочитати.";
    QTest::newRow("encyclopedia: first page")
        << "page1" << ScriptedReply::json(R"({"status":"ok","data":[]})")
        << "відповідь сервісу має неочікувану будову.";
    QTest::newRow("encyclopedia: second page")
        << "page2" << ScriptedReply::text("", 503)
        << "Error transferring %1 - server replied: Service Unavailable";
}

void TestStatsVehicles::errors_eachTabHasItsOwnLine()
{
    QFETCH(QString, failing);
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, reason);
    QString path = "/wot/encyclopedia/vehicles/";
    if (failing == "stats") {
        vehicleStats_ = reply;
        path = "/wot/tanks/stats/";
    } else {
        // The last character of "page1" or "page2" is the page number, which is the key of the
        // prepared replies.
        encyclopediaPages_.insert(failing.right(1), reply);
    }

    StatsDialog dialog;
    lookup(dialog);
    QTest::qWait(50);

    // The overview stands as it is, without an error.
    QVERIFY2(overview(dialog).startsWith("Статистика гравця: Player_1 (EU)\nКлан: [T]\n"),
             qPrintable(overview(dialog)));
    QVERIFY(!overview(dialog).contains("Помилка"));
    // The server's address is known only at run time, so it is put in here. QString(reason) makes
    // a copy for replace() to work on, and a reason without %1 passes through unchanged.
    const QString expected = "Не вдалося отримати статистику техніки: " +
                             QString(reason).replace("%1", server_->baseUrl().toString() + path);
    for (const char* name : {"vehiclesStatusLabel", "chartsStatusLabel"}) {
        auto* label = dialog.findChild<QLabel*>(name);
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), expected);
    }
    // No cache file exists in this test, so a failed encyclopedia leaves the table empty even when
    // the statistics arrived. With an outdated file the names in it are shown instead, as in
    // cache_outdatedShownWhenRefreshFails().
    QCOMPARE(dialog.findChild<QTableView*>("vehiclesTable")->model()->rowCount(), 0);
    // Also holds when only the second page failed: the first page on its own must not be saved, or
    // the next lookup would take it for a full encyclopedia.
    QVERIFY(!QFile::exists(kCachePath));
    QVERIFY(dialog.findChild<QPushButton*>("searchButton")->isEnabled());

    // The next lookup goes through and takes the error lines away.
    vehicleStats_ = ScriptedReply::json(fixture("tanks_stats.json"));
    encyclopediaPages_ = {{"1", ScriptedReply::json(fixture("encyclopedia_page1.json"))},
                          {"2", ScriptedReply::json(fixture("encyclopedia_page2.json"))}};
    lookup(dialog);
    QTest::qWait(50);
    QCOMPARE(dialog.findChild<QTableView*>("vehiclesTable")->model()->rowCount(), 5);
    QVERIFY(dialog.findChild<QLabel*>("vehiclesStatusLabel")->isHidden());
    QVERIFY(dialog.findChild<QLabel*>("chartsStatusLabel")->isHidden());
}

void TestStatsVehicles::noVehiclesPlayed_emptyTableWithoutError()
{
    // The service answers null for the account instead of a list. That is a valid reply about a
    // player without battles, and it must not be treated like the broken ones in the error tests.
    vehicleStats_ = ScriptedReply::json(R"({"status":"ok","data":{"500123":null}})");
    StatsDialog dialog;
    lookup(dialog);
    QTest::qWait(50);
    // With no vehicles there are no names to look up, so the encyclopedia is left alone although
    // no cache exists. The wait above lets an unwanted request arrive first.
    QCOMPARE(paths().count("/wot/encyclopedia/vehicles/"), 0);
    QCOMPARE(dialog.findChild<QTableView*>("vehiclesTable")->model()->rowCount(), 0);
    // The line under the vehicles tab also carries plain notices, so being visible does not mean
    // an error. The charts tab stays without one.
    QCOMPARE(dialog.findChild<QLabel*>("vehiclesStatusLabel")->text(),
             QString("Гравець ще не провів жодного бою."));
    QVERIFY(dialog.findChild<QLabel*>("chartsStatusLabel")->isHidden());
}

// The macro creates a QApplication, which the widgets need before any dialog is built. The class
// with Q_OBJECT is defined in a source file and not in a header, so the moc output has to be
// included below it.
QTEST_MAIN(TestStatsVehicles)
#include "tst_statsvehicles.moc"
