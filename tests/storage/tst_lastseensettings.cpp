/*
 * Checks how a write of the game's file updates the record of last seen settings. The table test
 * feeds the merge itself with settings parsed from short text lines and turns the result back into
 * lines to compare. The other tests go through real files: they write a game file, call
 * writeLastSeenChanges with the written bytes and the list of changes, then compare the record
 * with an export made by ConfigEditor. They cover an existing record, no record and a damaged one.
 */
#include "storage/configeditor.h"
#include "storage/lastseensettings.h"
#include "storage/pathtext.h"
#include "testenvironment.h"

#include <QFile>
#include <QTest>
#include <stdexcept>

// The record of the settings last seen as a write of the game's file leaves it: only the settings
// the write changed take their new values.

namespace {

// Settings as lines "Category|key=value", in their order.
FilteredSettings settingsFrom(const QStringList& lines)
{
    FilteredSettings settings;
    for (const QString& line : lines) {
        // Each line needs a bar and an equals sign after it. In "Sound Settings|masterVolume=0.5"
        // the bar is at 14 and the equals sign at 27, so the key is the 12 characters from 15 and
        // the value starts at 28. The first equals sign after the bar ends the key, so a value may
        // hold more of them.
        const int bar = line.indexOf(QLatin1Char('|'));
        const int equals = line.indexOf(QLatin1Char('='), bar);
        settings[line.left(bar).toStdString()].emplace_back(
            line.mid(bar + 1, equals - bar - 1).toStdString(), line.mid(equals + 1).toStdString());
    }
    return settings;
}

QStringList linesOf(const FilteredSettings& settings)
{
    // Categories come out in the container's order, not the order they were added: the expected
    // rows list Device before Sound even where the record began with Sound. A category without
    // settings gives no line.
    QStringList lines;
    for (const auto& [category, pairs] : settings)
        for (const auto& [key, value] : pairs)
            lines << QString::fromStdString(category + "|" + key + "=" + value);
    return lines;
}

// Changed settings as "Category|key#occurrence".
std::vector<ChangedSetting> changedFrom(const QStringList& lines)
{
    std::vector<ChangedSetting> changed;
    for (const QString& line : lines) {
        const int bar = line.indexOf(QLatin1Char('|'));
        // The last hash is taken, so a key may itself hold one. Occurrences count from zero within
        // a category: "#1" is the second setting with that key.
        const int hash = line.lastIndexOf(QLatin1Char('#'));
        changed.push_back({line.left(bar).toStdString(),
                           line.mid(bar + 1, hash - bar - 1).toStdString(),
                           line.mid(hash + 1).toULongLong()});
    }
    return changed;
}

const QString sound = QStringLiteral("Sound Settings|");
const QString device = QStringLiteral("Device Settings|");

// The login is there to be left out: the export holds only known settings. Values sit between
// tabs, so master "0.5" becomes "\t0.5\t" inside its element.
QByteArray gameFile(const QByteArray& master, const QByteArray& music, const QByteArray& window)
{
    return "<root><loginInfo><login>player@example.com</login></loginInfo>"
           "<scriptsPreferences><soundPrefs><masterVolume>\t" +
           master + "\t</masterVolume><volume_music>\t" + music +
           "\t</volume_music></soundPrefs></scriptsPreferences>"
           "<devicePreferences><windowMode>\t" +
           window + "\t</windowMode></devicePreferences></root>\n";
}

QString lastSeenFile()
{
    return QString::fromStdString(pathToUtf8(lastSeenSettingsPath(GameClient::WorldOfTanks)));
}

} // namespace

class LastSeenSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void recordWithChanges_data();
    void recordWithChanges();
    void writeChanges_recordsOnlyTheChangedOnes();
    void writeChanges_withoutRecordRecordsTheWholeFile();
    void writeChanges_damagedRecordStaysForTheCount();
};

void LastSeenSettingsTest::recordWithChanges_data()
{
    // record is what was last seen, written is the whole content after the write, changed names
    // the settings the write touched, and expected is the record after the merge.
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QStringList>("expected");

    // The game changed masterVolume since it was recorded; the write changed volume_music.
    const QStringList record{sound + "masterVolume=0.5", sound + "volume_music=0.3",
                             device + "windowMode=1"};
    QTest::newRow("a value changed, what the game changed stays")
        << record
        << QStringList{sound + "masterVolume=1.0", sound + "volume_music=0.8",
                       device + "windowMode=1"}
        << QStringList{sound + "volume_music#0"}
        << QStringList{device + "windowMode=1", sound + "masterVolume=0.5",
                       sound + "volume_music=0.8"};
    // Neither the new values in written nor the missing windowMode matter while changed is empty:
    // a difference alone never alters the record.
    QTest::newRow("nothing changed")
        << record << QStringList{sound + "masterVolume=1.0", sound + "volume_music=0.8"}
        << QStringList()
        << QStringList{device + "windowMode=1", sound + "masterVolume=0.5",
                       sound + "volume_music=0.3"};
    // volume_music follows masterVolume in written, so it goes right after it here too.
    // volume_voice is also new, but it is not named as changed and stays out.
    QTest::newRow("a setting the record lacks joins after the one before it")
        << QStringList{sound + "masterVolume=0.5", sound + "volume_gui=0.2"}
        << QStringList{sound + "masterVolume=0.9", sound + "volume_music=0.8",
                       sound + "volume_voice=0.1", sound + "volume_gui=0.2"}
        << QStringList{sound + "volume_music#0"}
        << QStringList{sound + "masterVolume=0.5", sound + "volume_music=0.8",
                       sound + "volume_gui=0.2"};
    // The changes are named last to first, yet the result follows the order in written;
    // masterVolume has nothing before it there and goes to the front.
    QTest::newRow("added at the start, and two added in the written order")
        << QStringList{sound + "volume_gui=0.2"}
        << QStringList{sound + "masterVolume=0.9", sound + "volume_music=0.8",
                       sound + "volume_gui=0.2", sound + "volume_voice=0.1"}
        << QStringList{sound + "volume_voice#0", sound + "volume_music#0", sound + "masterVolume#0"}
        << QStringList{sound + "masterVolume=0.9", sound + "volume_music=0.8",
                       sound + "volume_gui=0.2", sound + "volume_voice=0.1"};
    QTest::newRow("a category the record lacks")
        << QStringList{sound + "masterVolume=0.5"} << QStringList{device + "windowMode=0"}
        << QStringList{device + "windowMode#0"}
        << QStringList{device + "windowMode=0", sound + "masterVolume=0.5"};
    QTest::newRow("a setting written lacks leaves the record, and its empty category")
        << record << QStringList{sound + "masterVolume=0.5", sound + "volume_music=0.3"}
        << QStringList{device + "windowMode#0", sound + "volume_music#0"}
        << QStringList{sound + "masterVolume=0.5", sound + "volume_music=0.3"};
    QTest::newRow("a repeated key: only the occurrence changed")
        << QStringList{sound + "masterVolume=0.1", sound + "masterVolume=0.2",
                       sound + "masterVolume=0.3"}
        << QStringList{sound + "masterVolume=0.7", sound + "masterVolume=0.8",
                       sound + "masterVolume=0.9"}
        << QStringList{sound + "masterVolume#1"}
        << QStringList{sound + "masterVolume=0.1", sound + "masterVolume=0.8",
                       sound + "masterVolume=0.3"};
    // The record has no masterVolume at all, and occurrence 0 is not named as changed. Adding
    // occurrence 1 alone would make 0.2 the first, under the wrong number.
    QTest::newRow("a later occurrence the record cannot hold yet stays out")
        << QStringList{sound + "volume_gui=0.2"}
        << QStringList{sound + "masterVolume=0.1", sound + "masterVolume=0.2"}
        << QStringList{sound + "masterVolume#1"} << QStringList{sound + "volume_gui=0.2"};
    // Named from the highest number down, so each removal takes the last one left and the numbers
    // still to come stay right: #2 goes, then #1, then #0.
    QTest::newRow("the last occurrences go in turn")
        << QStringList{sound + "masterVolume=0.1", sound + "masterVolume=0.2",
                       sound + "masterVolume=0.3", sound + "volume_gui=0.2"}
        << QStringList{sound + "volume_gui=0.2"}
        << QStringList{sound + "masterVolume#2", sound + "masterVolume#1", sound + "masterVolume#0"}
        << QStringList{sound + "volume_gui=0.2"};
    // Occurrence 1 is not named as changed, so it must stay. Removing occurrence 0 would turn 0.2
    // into occurrence 0, so the record keeps both.
    QTest::newRow("an occurrence gone before one that stays is kept")
        << QStringList{sound + "masterVolume=0.1", sound + "masterVolume=0.2"}
        << QStringList{sound + "volume_gui=0.2"} << QStringList{sound + "masterVolume#0"}
        << QStringList{sound + "masterVolume=0.1", sound + "masterVolume=0.2"};
    QTest::newRow("a setting on neither side")
        << record << record << QStringList{sound + "volume_gui#0"}
        << QStringList{device + "windowMode=1", sound + "masterVolume=0.5",
                       sound + "volume_music=0.3"};
}

void LastSeenSettingsTest::recordWithChanges()
{
    QFETCH(QStringList, record);
    QFETCH(QStringList, written);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, expected);

    // The leading :: is needed: inside this method the plain name means the test slot, which hides
    // the function being tested.
    QCOMPARE(linesOf(::recordWithChanges(settingsFrom(record), settingsFrom(written),
                                         changedFrom(changed))),
             expected);
}

// From the bytes written, in the export's shape; the game's own change and the login stay out.
void LastSeenSettingsTest::writeChanges_recordsOnlyTheChangedOnes()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile("0.5", "0.3", "1"));
    writeLastSeenSettings(utf8ToPath(game.toStdString()), GameClient::WorldOfTanks);
    // Both masterVolume and volume_music differ from the record, but only volume_music is passed
    // as changed below; masterVolume stands for the game's own change.
    const QByteArray written = gameFile("1.0", "0.8", "1");
    // The game's file now holds something else: the record does not come from it.
    env.writeGameFile("<root><unclosed>");

    writeLastSeenChanges(utf8ToPath(game.toStdString()), written.toStdString(),
                         changedFrom({sound + "volume_music#0"}), GameClient::WorldOfTanks);

    // The expected record mixes both sides: masterVolume 0.5 from the old record, volume_music 0.8
    // from the write.
    const QString expectedFile =
        env.writeFile(QStringLiteral("expected.xml"), gameFile("0.5", "0.8", "1"));
    QCOMPARE(readBytes(lastSeenFile()),
             QByteArray::fromStdString(
                 ConfigEditor().exportKnownSettings(utf8ToPath(expectedFile.toStdString()))));
}

void LastSeenSettingsTest::writeChanges_withoutRecordRecordsTheWholeFile()
{
    TestEnvironment env;
    // Unclosed on purpose: were the settings read from this file and not from the bytes passed in,
    // the call could not give the expected record.
    const QString game = env.writeGameFile("<root><unclosed>");
    const QByteArray written = gameFile("1.0", "0.8", "0");

    // Only volume_music is named, yet with no record to merge into, all the written settings go
    // in, masterVolume 1.0 and windowMode 0 among them.
    writeLastSeenChanges(utf8ToPath(game.toStdString()), written.toStdString(),
                         changedFrom({sound + "volume_music#0"}), GameClient::WorldOfTanks);

    QCOMPARE(readBytes(lastSeenFile()),
             QByteArray::fromStdString(ConfigEditor().exportKnownSettings(
                 utf8ToPath(game.toStdString()), written.toStdString())));
}

// Putting a damaged record aside, and saying so, is the count's: the write leaves it.
void LastSeenSettingsTest::writeChanges_damagedRecordStaysForTheCount()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile("0.5", "0.3", "1"));
    env.writeFile(QStringLiteral("User Data/last_seen_settings.xml"), "<root><unclosed>");

    // The game's file and the written bytes are both well formed here, so the error comes from the
    // record. It must reach the caller, and the damaged bytes must stay in place.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             writeLastSeenChanges(utf8ToPath(game.toStdString()),
                                                  gameFile("1.0", "0.8", "0").toStdString(),
                                                  changedFrom({sound + "volume_music#0"}),
                                                  GameClient::WorldOfTanks));
    QCOMPARE(readBytes(lastSeenFile()), QByteArray("<root><unclosed>"));
}

QTEST_APPLESS_MAIN(LastSeenSettingsTest)
#include "tst_lastseensettings.moc"
