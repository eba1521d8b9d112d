/*
 * Feeds saved and inline JSON replies to the vehicle statistics functions and compares the parsed
 * lists, table rows, cache decisions, history and chart data with fixed values. The helpers read
 * fixture files, merge the two encyclopedia pages and build account snapshots, so the tests share
 * input but no state and can run in any order. Where a slot has a partner ending in _data, that
 * partner fills the table first and the slot then runs once per row. Dates are fixed UTC moments,
 * which keeps ages and limits independent of the day of the run.
 */
#include "stats/statschart.h"
#include "stats/statshistory.h"
#include "stats/vehiclestats.h"
#include "testenvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <cmath>
#include <optional>

namespace {

// A file that cannot be opened comes back as empty bytes instead of stopping the test here, so a
// missing fixture shows up later as a failed comparison in the caller.
QByteArray fixture(const QString& name)
{
    QFile file(testDataPath(QStringLiteral("stats/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

VehicleEncyclopedia fixtureEncyclopedia()
{
    // Vehicles are keyed by tank id, so adding the second page extends the first; an id present on
    // both pages would keep the entry of the second.
    VehicleEncyclopedia all = parseEncyclopediaPage(fixture("encyclopedia_page1.json")).vehicles;
    all.insert(parseEncyclopediaPage(fixture("encyclopedia_page2.json")).vehicles);
    return all;
}

// Builds a snapshot whose remaining counters follow from the battles: 20 battles give 10000 xp,
// 140 hits, 180 shots and 10 frags. The halving is a whole-number division, so 1 battle gives 0
// frags. No rating is set here; tests that need one assign globalRating themselves.
StatsSnapshot snapshot(const QString& accountId, qint64 battles, qint64 wins, qint64 damage,
                       const QDateTime& time = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC),
                       const QString& region = QStringLiteral("eu"))
{
    StatsSnapshot s;
    s.time = time;
    s.region = region;
    s.accountId = accountId;
    s.nickname = QStringLiteral("P");
    s.battles = battles;
    s.wins = wins;
    s.damageDealt = damage;
    s.xp = battles * 500;
    s.hits = battles * 7;
    s.shots = battles * 9;
    s.frags = battles / 2;
    return s;
}

} // namespace

// The per-vehicle replies, the encyclopedia and its copy, the rows and the lookup history, as
// plain functions over fixture replies.
class TestVehicleStats : public QObject
{
    Q_OBJECT

private slots:
    void statsReply_readsPlayedVehicles();
    void statsReply_failures_data();
    void statsReply_failures();
    void encyclopediaPage_readsVehiclesAndPageTotal();
    void words_data();
    void words();
    void rows_joinSortAndNameUnknownVehicles();
    void tiers_battlesAndWinRatePerTier();
    void cache_roundTripAndRefreshRules_data();
    void cache_roundTripAndRefreshRules();
    void history_roundTripAndDamagedShapes();
    void history_keepsAtMost500PerPlayer();
    void history_sinceLastLook_data();
    void history_sinceLastLook();
    void history_chartHasWinRateAndRating();
};

void TestVehicleStats::statsReply_readsPlayedVehicles()
{
    // The second argument is the account id under which the reply keeps its list inside "data"; it
    // has to match the id in the fixture.
    const VehicleStatsReply reply = parseVehicleStatsReply(fixture("tanks_stats.json"), "500123");
    QCOMPARE(reply.error, QString());
    // The vehicle with no battles is not one the player has played.
    QCOMPARE(reply.vehicles.size(), 5);
    // This vehicle is third in the parsed list but first in rows_joinSortAndNameUnknownVehicles,
    // so the ordering for display belongs to vehicleRows and not to the parser.
    const VehicleStat& amx = reply.vehicles[2];
    QCOMPARE(amx.tankId, 3137);
    QCOMPARE(amx.battles, 250);
    QCOMPARE(amx.wins, 130);
    QCOMPARE(amx.damageDealt, 500001);
    QCOMPARE(amx.markOfMastery, 3);

    // A player without vehicles (the API gives null) has an empty list and no error.
    const VehicleStatsReply none =
        parseVehicleStatsReply(R"({"status":"ok","data":{"500123":null}})", "500123");
    QCOMPARE(none.error, QString());
    QVERIFY(none.vehicles.isEmpty());
}

void TestVehicleStats::statsReply_failures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    // Two texts separate bytes that are not JSON from valid JSON whose parts have the wrong type.
    const QString unreadable = "відповідь сервісу не вдалося прочитати.";
    const QString shape = "відповідь сервісу має неочікувану будову.";
    QTest::newRow("not JSON") << QByteArray("<html>") << unreadable;
    // The message sent by the API is expected to pass through unchanged as the error.
    QTest::newRow("API error") << QByteArray(R"({"status":"error","error":{"message":"X"}})")
                               << "X";
    QTest::newRow("data not an object") << QByteArray(R"({"status":"ok","data":[]})") << shape;
    // An object under the account id is wrong for a vehicle list, yet it is a valid encyclopedia
    // entry; the last comparison in statsReply_failures depends on that difference.
    QTest::newRow("entry not a list")
        << QByteArray(R"({"status":"ok","data":{"500123":{"tank_id":1}}})") << shape;
}

void TestVehicleStats::statsReply_failures()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    const VehicleStatsReply reply = parseVehicleStatsReply(body, "500123");
    QCOMPARE(reply.error, error);
    QVERIFY(reply.vehicles.isEmpty());
    // Both parsers must report the same error for the same bad body, with one exception. The body
    // that contains 500123 holds an object under an id, which is what an encyclopedia page looks
    // like, so there the expected error is empty. A new row using that id would fall under the
    // exception too.
    QCOMPARE(parseEncyclopediaPage(body).error, body.contains("500123") ? QString() : error);
}

void TestVehicleStats::encyclopediaPage_readsVehiclesAndPageTotal()
{
    const EncyclopediaPage page = parseEncyclopediaPage(fixture("encyclopedia_page1.json"));
    QCOMPARE(page.error, QString());
    // More than one page is the reason fixtureEncyclopedia has to merge two fixtures.
    QCOMPARE(page.pageTotal, 2);
    QCOMPARE(page.vehicles.size(), 3);
    const VehicleInfo amx = page.vehicles.value(3137);
    QCOMPARE(amx.name, QString("AMX 50 100"));
    QCOMPARE(amx.tier, 8);
    QCOMPARE(amx.type, QString("heavyTank"));
    QCOMPARE(amx.nation, QString("france"));

    // Without "meta" there is one page; a vehicle the API gives as null is left out.
    const EncyclopediaPage bare =
        parseEncyclopediaPage(R"({"status":"ok","data":{"5":null,"6":{"name":"M","tier":1}}})");
    QCOMPARE(bare.pageTotal, 1);
    QCOMPARE(bare.vehicles.keys(), QList<qint64>{6});
}

void TestVehicleStats::words_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("words");
    // The last pair here, like the last nation below, is a code without a translation: it must
    // come back as it is instead of turning into an empty text.
    const QList<QPair<const char*, const char*>> types = {{"lightTank", "Легкий танк"},
                                                          {"mediumTank", "Середній танк"},
                                                          {"heavyTank", "Важкий танк"},
                                                          {"AT-SPG", "ПТ-САУ"},
                                                          {"SPG", "САУ"},
                                                          {"wheeledVehicle", "wheeledVehicle"}};
    for (const auto& [code, words] : types)
        QTest::newRow(code) << "type" << code << words;
    const QList<QPair<const char*, const char*>> nations = {
        {"ussr", "СРСР"},          {"germany", "Німеччина"},    {"usa", "США"},
        {"uk", "Велика Британія"}, {"france", "Франція"},       {"china", "Китай"},
        {"japan", "Японія"},       {"czech", "Чехословаччина"}, {"sweden", "Швеція"},
        {"poland", "Польща"},      {"italy", "Італія"},         {"atlantis", "atlantis"}};
    for (const auto& [code, words] : nations)
        QTest::newRow(code) << "nation" << code << words;
    // The scale of the codes runs against the scale of the words: 3 is the first degree and 1 the
    // third, with 4 above them as master and 0 shown as a dash.
    const QList<QPair<const char*, const char*>> marks = {
        {"4", "Майстер"}, {"3", "1 ступінь"}, {"2", "2 ступінь"}, {"1", "3 ступінь"}, {"0", "—"}};
    // The prefix makes a bare digit readable in the test output. The temporary byte array lives to
    // the end of the statement, which is enough because newRow copies the name.
    for (const auto& [code, words] : marks)
        QTest::newRow(QByteArray("mastery ").append(code).constData())
            << "mastery" << code << words;
}

void TestVehicleStats::words()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, words);
    // Any kind other than "type" and "nation" is treated as a mastery code and converted to a
    // number, so a new kind of word needs its own branch here.
    if (kind == "type")
        QCOMPARE(vehicleTypeText(code), words);
    else if (kind == "nation")
        QCOMPARE(nationText(code), words);
    else
        QCOMPARE(masteryText(code.toInt()), words);
}

void TestVehicleStats::rows_joinSortAndNameUnknownVehicles()
{
    // The statistics carry ids and counters while the encyclopedia carries names, tiers and codes;
    // vehicleRows joins the two by tank id.
    const VehicleStatsReply stats = parseVehicleStatsReply(fixture("tanks_stats.json"), "500123");
    const QList<VehicleRow> rows = vehicleRows(stats.vehicles, fixtureEncyclopedia());
    QStringList names;
    for (const VehicleRow& row : rows)
        names.append(row.name);
    // The comparison fixes the order as well as the names. Vehicle 5377 has no encyclopedia entry,
    // so its row stays in the list under a name made of "#" and the id.
    QCOMPARE(names, (QStringList{"AMX 50 100", "T-34", "#5377", "Prototype X", "A-20"}));
    QCOMPARE(rows[0].tier, 8);
    QCOMPARE(rows[0].type, QString("Важкий танк"));
    QCOMPARE(rows[0].nation, QString("Франція"));
    QCOMPARE(fixedTwo(rows[0].winRate), QString("52.00"));
    QCOMPARE(fixedTwo(rows[0].averageDamage), QString("2000.00")); // 500001 / 250 = 2000.004
    // Tier 0 and an empty type mark the vehicle without an encyclopedia entry. The row after it
    // does have an entry, but with codes that have no translation, so the raw codes are shown.
    QCOMPARE(rows[2].tier, 0);
    QCOMPARE(rows[2].type, QString());
    QCOMPARE(rows[3].type, QString("wheeledVehicle"));
    QCOMPARE(rows[3].nation, QString("atlantis"));
    QCOMPARE(fixedTwo(rows[4].winRate), QString("33.33"));
}

void TestVehicleStats::tiers_battlesAndWinRatePerTier()
{
    QList<VehicleRow> rows(4);
    // The values are given by position, so the order of the fields in VehicleRow matters: after
    // the two empty texts come battles, wins and win rate, here 100, 60 and 60 percent.
    rows[0] = {1, "A", 5, "", "", 100, 60, 60, 0, 0};
    rows[1] = {2, "B", 5, "", "", 50, 15, 30, 0, 0};
    rows[2] = {3, "C", 8, "", "", 10, 5, 50, 0, 0};
    rows[3] = {4, "#4", 0, "", "", 99, 99, 100, 0, 0}; // unknown tier: left out
    const QList<TierSummary> tiers = tierSummaries(rows);
    // Four rows shrink to two tiers: the two rows of tier 5 are merged, tier 8 stays alone and
    // tier 0 is dropped.
    QCOMPARE(tiers.size(), 2);
    QCOMPARE(tiers[0].tier, 5);
    QCOMPARE(tiers[0].battles, 150);
    QCOMPARE(fixedTwo(tiers[0].winRate), QString("50.00")); // 75 of 150, not the mean of 60 and 30
    QCOMPARE(tiers[1].tier, 8);
    QCOMPARE(tierText(8), QString("VIII"));
    QCOMPARE(tierText(11), QString("XI"));
}

void TestVehicleStats::cache_roundTripAndRefreshRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("ageHours");
    QTest::addColumn<bool>("playsUnknown");
    QTest::addColumn<bool>("refresh");

    // cache_roundTripAndRefreshRules builds the same moment again, adds the age to it and compares
    // it with the parsed time, so both places have to change together.
    const QDateTime fetched(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const QByteArray good = encyclopediaCacheBytes(fixtureEncyclopedia(), fetched);
    // The third argument lists played ids that the encyclopedia did not have at the time of the
    // fetch. For a while such an id does not ask for another fetch, which would otherwise be
    // repeated at each lookup.
    const QByteArray lacking5377 = encyclopediaCacheBytes(fixtureEncyclopedia(), fetched, {5377});
    // 6 days are 144 hours and lie within the week of 168 hours; the next row, with 192 hours,
    // lies beyond it.
    QTest::newRow("fresh, every vehicle known") << good << 6 * 24 << false << false;
    QTest::newRow("older than a week") << good << 8 * 24 << false << true;
    // A negative age is below any upper limit, so a fetch time ahead of the present needs its own
    // rule to bring about a refresh.
    QTest::newRow("from the future") << good << -2 * 24 << false << true;
    QTest::newRow("a played vehicle missing") << good << 24 << true << true;
    QTest::newRow("missing at the fetch 23 h ago") << lacking5377 << 23 << true << false;
    // This row and the next pin the limit of the missing list: at exactly 24 hours it still holds,
    // at 25 hours it has lapsed.
    QTest::newRow("missing at the fetch a day ago") << lacking5377 << 24 << true << false;
    QTest::newRow("missing at the fetch 25 h ago") << lacking5377 << 25 << true << true;
    // A lapsed list matters just when an unknown vehicle is played; otherwise the limit of a week
    // decides.
    QTest::newRow("missing list, nothing missing now") << lacking5377 << 25 << false << false;
    QTest::newRow("missing list from the future") << lacking5377 << -1 << true << true;
    // The list excuses the ids it names and no others: with 4242 on it, the unknown 5377 asks for
    // a refresh even after one hour.
    QTest::newRow("another vehicle on the missing list")
        << encyclopediaCacheBytes(fixtureEncyclopedia(), fetched, {4242}) << 1 << true << true;
    // Takes good cache bytes and swaps the number in the list for a string. The two rows below
    // show that this costs the excuse for 5377 but leaves the vehicles usable.
    QJsonObject otherShape = QJsonDocument::fromJson(lacking5377).object();
    otherShape.insert("missing", QJsonArray{"5377"});
    const QByteArray otherShapeBytes = QJsonDocument(otherShape).toJson();
    QTest::newRow("missing list of another shape: the rest still used")
        << otherShapeBytes << 1 << false << false;
    QTest::newRow("missing list of another shape: no excuse")
        << otherShapeBytes << 1 << true << true;
    // In this row and the two after it the age of 24 hours is within the week and no unknown
    // vehicle is played, so the refresh has to come from the unusable bytes.
    QTest::newRow("not JSON") << QByteArray("{\"fetched\":") << 24 << false << true;
    QTest::newRow("no time") << QByteArray(R"({"vehicles":{"1":{"name":"T-34","tier":5}}})") << 24
                             << false << true;
    QTest::newRow("entry of another shape")
        << QByteArray(R"({"fetched":"2026-03-01T12:00:00Z","vehicles":{"1":{"name":5,"tier":5}}})")
        << 24 << false << true;
}

void TestVehicleStats::cache_roundTripAndRefreshRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, ageHours);
    QFETCH(bool, playsUnknown);
    QFETCH(bool, refresh);

    const EncyclopediaCache cache = parseEncyclopediaCache(bytes);
    const QDateTime fetched(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Both ids are in the fixture encyclopedia, so by themselves they give no reason for a
    // refresh; 5377, added below, is not in it.
    QList<VehicleStat> played = {{3137, 1, 1, 1, 0}, {60001, 1, 0, 1, 0}};
    if (playsUnknown)
        played.append({5377, 1, 1, 1, 0});
    // The age is turned into a present moment: 25 gives a time 90000 seconds after the fetch, and
    // -48 gives one two days before it.
    QCOMPARE(encyclopediaNeedsRefresh(cache, played, fetched.addSecs(qint64(ageHours) * 3600)),
             refresh);
    // Damaged bytes have no content to compare, so the round trip is checked just for caches that
    // parsed.
    if (cache.valid) {
        QCOMPARE(cache.fetched, fetched);
        QCOMPARE(cache.vehicles.size(), fixtureEncyclopedia().size());
        QCOMPARE(cache.vehicles.value(60001).nation, QString("atlantis"));
        QCOMPARE(cache.vehicles.value(1).tier, 5);
    }
}

void TestVehicleStats::history_roundTripAndDamagedShapes()
{
    // One snapshot with a rating and one without go through the same round trip, so the optional
    // field is tested both present and absent.
    QList<StatsSnapshot> snapshots = {snapshot("1", 10, 5, 100), snapshot("2", 20, 9, 400)};
    snapshots[1].globalRating = 4321;
    const StatsHistory back = parseStatsHistory(statsHistoryBytes(snapshots));
    QVERIFY(back.valid);
    QCOMPARE(back.snapshots.size(), 2);
    // A lookup kept without a rating (also one from before the rating was kept) has none.
    QCOMPARE(back.snapshots[0].globalRating, std::optional<qint64>());
    QCOMPARE(back.snapshots[1].globalRating, std::optional<qint64>(4321));
    QCOMPARE(back.snapshots[1].accountId, QString("2"));
    QCOMPARE(back.snapshots[1].time, snapshots[1].time);
    // Derived by snapshot() from 20 battles: 20 / 2 frags, and 20 * 9 shots in the next line.
    QCOMPARE(back.snapshots[1].frags, 10);
    QCOMPARE(back.snapshots[1].shots, 180);

    // The cases are cut-off JSON, a list at the top, an object in place of the list, an entry
    // lacking most fields, and a rating given as text. The last one is made by inserting the key
    // in front of "frags" in good bytes. A single bad entry makes the whole history invalid.
    for (const QByteArray& damaged :
         {QByteArray("{\"snapshots\":[{"), QByteArray("[]"), QByteArray(R"({"snapshots":{}})"),
          QByteArray(R"({"snapshots":[{"time":"2026-03-01T12:00:00Z","region":"eu"}]})"),
          QByteArray(statsHistoryBytes({snapshot("1", 10, 5, 100)})
                         .replace("\"frags\"", "\"global_rating\": \"high\",\n\"frags\""))})
        QVERIFY2(!parseStatsHistory(damaged).valid, damaged.constData());
    // A history without lookups is valid, which sets it apart from a damaged one.
    QVERIFY(parseStatsHistory(R"({"snapshots":[]})").valid);
}

void TestVehicleStats::history_keepsAtMost500PerPlayer()
{
    QList<StatsSnapshot> snapshots;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    // The snapshot of the other region goes in first and is the oldest, so a limit counted over
    // the whole list or by account id alone would remove it.
    appendSnapshot(snapshots, snapshot("7", 1, 1, 1, start, "na"));
    // Adds battles 100 to 602, one second apart; keeping 500 of the 503 removes 100, 101 and 102.
    for (int i = 0; i < 503; ++i)
        appendSnapshot(snapshots, snapshot("7", 100 + i, 1, 1, start.addSecs(i)));
    // Another region is another player: its one snapshot stays.
    QCOMPARE(snapshots.size(), 501);
    QCOMPARE(snapshots.first().region, QString("na"));
    // The snapshot passed here serves as a key made of region and account id; its zero counters
    // play no part.
    const QList<StatsSnapshot> eu = snapshotsOfPlayer(snapshots, snapshot("7", 0, 0, 0));
    QCOMPARE(eu.size(), 500);
    QCOMPARE(eu.first().battles, 103); // the three oldest went
    QCOMPARE(eu.last().battles, 602);
}

void TestVehicleStats::history_sinceLastLook_data()
{
    QTest::addColumn<qint64>("battles");
    QTest::addColumn<qint64>("wins");
    QTest::addColumn<qint64>("damage");
    QTest::addColumn<qint64>("rating");    // now, and 5000 before; 0: neither lookup has one
    QTest::addColumn<QString>("expected"); // %1 = the earlier lookup's local time

    // The earlier lookup has 1000 battles, 500 wins and 1000000 damage. The differences are 3
    // battles, 2 wins and 4000 damage, hence 66.67% and 1333.33 per battle.
    QTest::newRow("more battles") << qint64(1003) << qint64(502) << qint64(1004000) << qint64(0)
                                  << "<p>З попереднього пошуку (%1): боїв 3, перемог 66.67%, "
                                     "середня шкода 1333.33</p>";
    QTest::newRow("rating up") << qint64(1003) << qint64(502) << qint64(1004000) << qint64(5012)
                               << "<p>З попереднього пошуку (%1): боїв 3, перемог 66.67%, "
                                  "середня шкода 1333.33, особистий рейтинг +12</p>";
    QTest::newRow("rating down") << qint64(1003) << qint64(502) << qint64(1004000) << qint64(4993)
                                 << "<p>З попереднього пошуку (%1): боїв 3, перемог 66.67%, "
                                    "середня шкода 1333.33, особистий рейтинг -7</p>";
    // Zero new battles leave nothing to divide by, so this case has a sentence of its own without
    // averages.
    QTest::newRow("no new battles") << qint64(1000) << qint64(500) << qint64(1000000) << qint64(0)
                                    << "<p>З попереднього пошуку (%1) нових боїв немає.</p>";
    // A count that went down cannot describe new battles, so the text is empty.
    QTest::newRow("fewer battles")
        << qint64(999) << qint64(500) << qint64(1000000) << qint64(0) << QString();
}

void TestVehicleStats::history_sinceLastLook()
{
    QFETCH(qint64, battles);
    QFETCH(qint64, wins);
    QFETCH(qint64, damage);
    QFETCH(qint64, rating);
    QFETCH(QString, expected);
    const QDateTime earlierTime(QDate(2026, 3, 1), QTime(12, 5), Qt::UTC);
    StatsSnapshot earlier = snapshot("1", 1000, 500, 1000000, earlierTime);
    StatsSnapshot current = snapshot("1", battles, wins, damage, earlierTime.addDays(1));
    // The 0 in the table means that the rating is absent, so both fields stay unset instead of
    // holding the number 0.
    if (rating != 0) {
        earlier.globalRating = 5000;
        current.globalRating = rating;
    }
    // The text shows local time, so the expected text is converted the same way and the test
    // passes in any time zone.
    const QString when = earlierTime.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    // The empty expectation has no %1 to fill, and calling arg on it would print a warning.
    QCOMPARE(sinceLastLookHtml(earlier, current),
             expected.isEmpty() ? QString() : expected.arg(when));
}

void TestVehicleStats::history_chartHasWinRateAndRating()
{
    const QDateTime start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    QList<StatsSnapshot> snapshots = {
        snapshot("1", 100, 50, 1, start),         // no rating (kept before it was)
        snapshot("1", 0, 0, 0, start.addDays(1)), // neither: left out
        snapshot("1", 0, 0, 0, start.addDays(2)), // a rating without battles
        snapshot("1", 200, 110, 1, start.addDays(3)),
    };
    snapshots[2].globalRating = 3996;
    snapshots[3].globalRating = 4012;

    const ChartData data = historyChartData(snapshots);

    // Three of the four snapshots remain, and the ones with half of the data still keep their
    // place on the time axis.
    QCOMPARE(data.times,
             (QList<qint64>{start.toMSecsSinceEpoch(), start.addDays(2).toMSecsSinceEpoch(),
                            start.addDays(3).toMSecsSinceEpoch()}));
    // Both lines run parallel to the times, so a missing value cannot be skipped: NaN holds its
    // place. The rates are 50 of 100 and 110 of 200 battles.
    QCOMPARE(data.line.size(), 3);
    QCOMPARE(data.line[0], 50.0);
    QVERIFY(std::isnan(data.line[1]));
    QCOMPARE(data.line[2], 55.0);
    QCOMPARE(data.line2Name, QStringLiteral("Особистий рейтинг"));
    QCOMPARE(data.line2.size(), 3);
    QVERIFY(std::isnan(data.line2[0]));
    QCOMPARE(data.line2[1], 3996.0);
    QCOMPARE(data.line2[2], 4012.0);
    // The axis limits lie outside the data: 49 and 56 around the rates 50 and 55, and the round
    // tens 3990 and 4020 around the ratings 3996 and 4012.
    QCOMPARE(data.lineMin, 49.0);
    QCOMPARE(data.lineMax, 56.0);
    QCOMPARE(data.line2Min, 3990.0);
    QCOMPARE(data.line2Max, 4020.0);

    // Without any rating there is no second line.
    snapshots[2].globalRating.reset();
    snapshots[3].globalRating.reset();
    QVERIFY(historyChartData(snapshots).line2.isEmpty());
}

// The tested functions need no application object, so none is created. The moc include must follow
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestVehicleStats)
#include "tst_vehiclestats.moc"
