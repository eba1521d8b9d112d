/*
 * Drives ConfigEditor through reading, saving, exporting and changing the XML preferences of a
 * game, and checks both the settings it returns and the bytes it leaves. A typical test writes a
 * small XML file into a fresh TestEnvironment, calls the editor, and compares either flattened
 * "Category | key = value" lines or the raw content. Saves are checked by reading the file back
 * with the same editor, so the reading tests are the ground the saving tests stand on. Where
 * warnings matter, a StderrCapture is set up just before the save and its whole text compared, an
 * empty text meaning that each value found its element.
 */
#include "gamebytes.h"
#include "stderrcapture.h"
#include "storage/configeditor.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using safewrite_testing::Fault;

// QTest::addColumn and QFETCH pass row values through QVariant, which needs the type registered.
// The macro has to stand at global scope and before the first use of the type in a column.
Q_DECLARE_METATYPE(FilteredSettings)

class ConfigEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. A slot whose name ends in _data
    // is not a test of its own: it runs before the slot with the same name less the suffix and
    // fills the table that slot fetches from, so the two names must be changed together.
    void read_workedExample();
    void read_edgeCases_data();
    void read_edgeCases();
    void read_realisticFile();
    void read_placesSayWhatSavingCanWrite();
    void read_failures_data();
    void read_failures();

    void save_unchangedRewritesWithTabsAndFreshDeclaration();
    void save_placesValues_data();
    void save_placesValues();
    void save_warnsAboutWhatItCannotPlace_data();
    void save_warnsAboutWhatItCannotPlace();
    void save_loadFailuresLeaveFileAlone_data();
    void save_loadFailuresLeaveFileAlone();
    void save_writeFailureLeavesFileByteIdentical_data();
    void save_writeFailureLeavesFileByteIdentical();
    void save_roundTripsEveryFixture_data();
    void save_roundTripsEveryFixture();
    void save_manySettingsPlacesEveryValue();
    void save_givesTheGameItsOwnBytes_data();
    void save_givesTheGameItsOwnBytes();
    void save_valueKeepsItsPlace_data();
    void save_valueKeepsItsPlace();
    void save_keepsOtherTextsAsWritten();
    void export_givesTheGameItsOwnBytes();
    void export_ofSettingsIsTheFilesExport_data();
    void export_ofSettingsIsTheFilesExport();
    // These two pairs cover withChangedSettings, which edits single texts inside the given
    // content, whereas saveFilteredSettings writes the whole document anew with its own
    // indentation.
    void change_touchesOnlyTheChangedTexts_data();
    void change_touchesOnlyTheChangedTexts();
    void change_refusesWhatItCannotPlace_data();
    void change_refusesWhatItCannotPlace();
};

// One line per pair, "Category | key = value", so that a mismatch prints readably.
static QStringList lines(const FilteredSettings& settings)
{
    // The order of the result is part of what the tests compare: categories come in the order the
    // settings iterate, which the expectations show as Control, Device, Graphics, Sound, and pairs
    // in the order they were read. A key that occurs twice gives two lines.
    QStringList result;
    for (const auto& [category, pairs] : settings)
        for (const auto& [key, value] : pairs)
            result << QString::fromStdString(category + " | " + key + " = " + value);
    return result;
}

// Turns a Qt string into the path type the editor takes.
static fs::path local(const QString& name)
{
    // toStdString gives UTF-8 and u8path reads it as UTF-8, so the Cyrillic file names used below
    // keep their letters even where the platform's narrow encoding is another one.
    return fs::u8path(name.toStdString());
}

static QStringList folderEntries(const QString& folder)
{
    // Hidden and system entries are listed too, so a temporary file left beside the saved one
    // shows up in the comparison even if its name starts with a dot.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Runs the call and gives back the message of the std::runtime_error it throws. Another kind of
// exception passes through and fails the test, so a match also proves the type thrown.
static QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        // The messages are Ukrainian text around a path, so the bytes have to be read as UTF-8 to
        // compare equal to the QString expectations.
        return QString::fromUtf8(error.what());
    }
    // A call that does not throw yields this marker, which differs from each expected message, so
    // a missing error appears as a readable mismatch.
    return QStringLiteral("<no error>");
}

// One file with something to take and something to leave in several sections: a sound key that is
// not known, a mode without a camera, and an entry whose label is empty.
void ConfigEditorTest::read_workedExample()
{
    // The file is written and then read under the same bare name, so the read depends on the
    // environment's folder being the current directory while env is alive.
    TestEnvironment env;
    env.writeFile(QStringLiteral("example.xml"), R"(<root>
  <scriptsPreferences>
    <soundPrefs>
      <soundMode>1</soundMode>
      <volume_music_hangar>0.5</volume_music_hangar>
      <masterVolume>0.8</masterVolume>
    </soundPrefs>
    <controlMode>
      <sniperMode><zoom>4</zoom></sniperMode>
      <arcadeMode><camera><sensitivity>0.3</sensitivity></camera></arcadeMode>
    </controlMode>
  </scriptsPreferences>
  <graphicsPreferences>
    <entry><label>TEXTURE_QUALITY</label><activeOption>0</activeOption></entry>
    <graphicsSettingsVersion>3</graphicsSettingsVersion>
    <entry><label></label><activeOption>7</activeOption></entry>
  </graphicsPreferences>
  <devicePreferences><windowMode>1</windowMode></devicePreferences>
</root>)");

    const FilteredSettings settings = ConfigEditor().getFilteredSettings(local("example.xml"));

    // Sound keys keep the order of the file, soundMode before masterVolume, but
    // graphicsSettingsVersion comes before TEXTURE_QUALITY although its element stands after that
    // entry: direct graphics keys are gathered first. volume_music_hangar, sniperMode/zoom and the
    // entry with the empty label give no line.
    QCOMPARE(lines(settings), QStringList({
                                  "Control Settings | arcadeMode/sensitivity = 0.3",
                                  "Device Settings | windowMode = 1",
                                  "Graphics Settings | graphicsSettingsVersion = 3",
                                  "Graphics Settings | TEXTURE_QUALITY = 0",
                                  "Sound Settings | soundMode = 1",
                                  "Sound Settings | masterVolume = 0.8",
                              }));
}

// Each row is a whole document and the lines it must read as. An empty list means that the file is
// accepted but holds no known setting, which is not an error.
void ConfigEditorTest::read_edgeCases_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("expected");

    // The six are space, tab, line feed, vertical tab, form feed and carriage return. They go from
    // both ends only, so the space inside "0.5 x" stays, and so does the no-break space, two bytes
    // in UTF-8, in front of 0.7. That literal is split because a \x escape takes as many hex
    // digits as follow and would swallow the 0.
    QTest::newRow("six whitespace characters trimmed, nothing else")
        << QByteArray("<root><scriptsPreferences><soundPrefs>"
                      "<masterVolume> \t\n\v\f\r0.5 x \r\n\t</masterVolume>"
                      "<volume_gui>\xC2\xA0"
                      "0.7</volume_gui>"
                      "</soundPrefs></scriptsPreferences></root>")
        << QStringList{"Sound Settings | masterVolume = 0.5 x",
                       "Sound Settings | volume_gui = \u00A0"
                       "0.7"};
    // The second gamma stays behind windowMode instead of moving next to the first. Saving relies
    // on this order to match the repeated values of a key to their elements.
    QTest::newRow("duplicate keys kept in document order")
        << QByteArray("<root><devicePreferences><gamma>1</gamma><windowMode>0</windowMode>"
                      "<gamma>2</gamma></devicePreferences></root>")
        << QStringList{"Device Settings | gamma = 1", "Device Settings | windowMode = 0",
                       "Device Settings | gamma = 2"};
    // The two kinds of graphics setting differ on repeats. A direct key counts once, so the second
    // graphicsSettingsVersion element, 4, is dropped, while an entry labelled with the same name
    // still adds its 9. Labels are trimmed before use, a label of white space alone drops its
    // entry, and an entry without activeOption is kept with an empty value.
    QTest::newRow("graphics only: direct keys in catalogue order, then every labelled entry")
        << QByteArray(
               "<root><graphicsPreferences>"
               "<entry><label> gamma_like </label><activeOption> 5 </activeOption></entry>"
               "<saturationDeferred>0.9</saturationDeferred>"
               "<entry><label> \t </label><activeOption>skipped</activeOption></entry>"
               "<entry><label>NO_OPTION</label></entry>"
               "<entry><label>graphicsSettingsVersion</label><activeOption>9</activeOption></entry>"
               "<graphicsSettingsVersion>3</graphicsSettingsVersion>"
               "<graphicsSettingsVersion>4</graphicsSettingsVersion>"
               "<deviceGUID>ignored</deviceGUID>"
               "</graphicsPreferences></root>")
        << QStringList{"Graphics Settings | graphicsSettingsVersion = 3",
                       "Graphics Settings | saturationDeferred = 0.9",
                       "Graphics Settings | gamma_like = 5", "Graphics Settings | NO_OPTION = ",
                       "Graphics Settings | graphicsSettingsVersion = 9"};
    // Mode names are taken from the file rather than from a list, and modes come in file order,
    // assaultSPG before arcadeMode. The keys inside the camera are limited to known ones, so zoom
    // is left out.
    QTest::newRow("any mode name; modes without camera add nothing")
        << QByteArray("<root><scriptsPreferences><controlMode>"
                      "<assaultSPG><camera><vertInvert>true</vertInvert><zoom>2</zoom></camera></"
                      "assaultSPG>"
                      "<sniperMode/>"
                      "<arcadeMode><camera><sensitivity>0.3</sensitivity>"
                      "<horzInvert>false</horzInvert></camera></arcadeMode>"
                      "</controlMode></scriptsPreferences></root>")
        << QStringList{"Control Settings | assaultSPG/vertInvert = true",
                       "Control Settings | arcadeMode/sensitivity = 0.3",
                       "Control Settings | arcadeMode/horzInvert = false"};
    // The value is the first text directly inside the element. In volume_music that gives 0.1, the
    // 0.2 after the child being ignored, and soundMode, whose text sits one level deeper, reads as
    // empty instead of "default". CDATA content is trimmed like other text.
    QTest::newRow("CDATA, empty and text-less elements")
        << QByteArray("<root><scriptsPreferences><soundPrefs>"
                      "<masterVolume><![CDATA[ 0.25 ]]></masterVolume>"
                      "<volume_voice/>"
                      "<soundMode><nationalPreset>default</nationalPreset></soundMode>"
                      "<volume_music>0.1<x/>0.2</volume_music>"
                      "</soundPrefs></scriptsPreferences></root>")
        << QStringList{"Sound Settings | masterVolume = 0.25", "Sound Settings | volume_voice = ",
                       "Sound Settings | soundMode = ", "Sound Settings | volume_music = 0.1"};
    // Case counts, so MasterVolume is not masterVolume, and a name that merely starts like a known
    // one, such as windowed or volume_music_hangar, does not match either.
    QTest::newRow("names match exactly; unknown elements are left out")
        << QByteArray("<root><scriptsPreferences><soundPrefs>"
                      "<MasterVolume>1</MasterVolume><volume_music_hangar>0.5</volume_music_hangar>"
                      "</soundPrefs></scriptsPreferences>"
                      "<devicePreferences><windowed>true</windowed></devicePreferences></root>")
        << QStringList();
    // soundPrefs and controlMode are looked for inside scriptsPreferences. Directly under root the
    // same elements, with known keys in them, give nothing.
    QTest::newRow("sections outside their parents are not read")
        << QByteArray("<root><soundPrefs><masterVolume>1</masterVolume></soundPrefs>"
                      "<controlMode><arcadeMode><camera><sensitivity>1</sensitivity></camera>"
                      "</arcadeMode></controlMode></root>")
        << QStringList();
    QTest::newRow("root without any section")
        << QByteArray("<root><other/></root>") << QStringList();
    QTest::newRow("declaration and comments around root")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved by the game -->\n"
                      "<root><devicePreferences><gamma> 1.1 </gamma></devicePreferences></root>")
        << QStringList{"Device Settings | gamma = 1.1"};
}

// Also checks that reading has no effect on the file.
void ConfigEditorTest::read_edgeCases()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, expected);
    TestEnvironment env;
    env.writeFile(QStringLiteral("case.xml"), xml);

    QCOMPARE(lines(ConfigEditor().getFilteredSettings(local("case.xml"))), expected);
    // The bytes are compared after the read, so normalising or rewriting the file while loading it
    // would fail here.
    QCOMPARE(readBytes(QStringLiteral("case.xml")), xml);
}

// An entry without activeOption reads as an empty value that saving has nowhere to write; an
// empty activeOption is still a place. The places follow the settings one for one.
void ConfigEditorTest::read_placesSayWhatSavingCanWrite()
{
    TestEnvironment env;
    env.writeFile(QStringLiteral("places.xml"), R"(<root>
  <scriptsPreferences>
    <soundPrefs><masterVolume>0.8</masterVolume></soundPrefs>
    <controlMode><arcadeMode><camera><sensitivity>0.3</sensitivity></camera></arcadeMode></controlMode>
  </scriptsPreferences>
  <graphicsPreferences>
    <entry><label>LIGHTING_QUALITY</label></entry>
    <graphicsSettingsVersion>3</graphicsSettingsVersion>
    <entry><label>WATER_QUALITY</label><activeOption/></entry>
    <entry><label>TEXTURE_QUALITY</label><activeOption>1</activeOption></entry>
    <entry><label>LIGHTING_QUALITY</label><activeOption>2</activeOption></entry>
  </graphicsPreferences>
  <devicePreferences/>
</root>)");
    // readSettings returns the settings together with a parallel list of flags, one for each pair,
    // telling whether a save has an element to write that value into.
    const ConfigEditor::ReadSettings read = ConfigEditor().readSettings(local("places.xml"));
    const FilteredSettings& settings = read.settings;

    // The two ways of reading must not drift apart, since the flags are matched to the settings by
    // position alone.
    QCOMPARE(settings, ConfigEditor().getFilteredSettings(local("places.xml")));
    QCOMPARE(lines(settings), QStringList({
                                  "Control Settings | arcadeMode/sensitivity = 0.3",
                                  "Graphics Settings | graphicsSettingsVersion = 3",
                                  "Graphics Settings | LIGHTING_QUALITY = ",
                                  "Graphics Settings | WATER_QUALITY = ",
                                  "Graphics Settings | TEXTURE_QUALITY = 1",
                                  "Graphics Settings | LIGHTING_QUALITY = 2",
                                  "Sound Settings | masterVolume = 0.8",
                              }));
    // The one false belongs to the first LIGHTING_QUALITY entry, which has no activeOption.
    // WATER_QUALITY also reads as empty but has the element, so its flag is true. The empty
    // devicePreferences adds no category, neither to the settings nor to the flags.
    const SettingPlaces expected{{"Control Settings", {true}},
                                 {"Graphics Settings", {true, false, true, true, true}},
                                 {"Sound Settings", {true}}};
    QVERIFY(read.writable == expected);
}

// Checks a full-sized fixture line by line, in the exact order the editor returns.
void ConfigEditorTest::read_realisticFile()
{
    const FilteredSettings settings =
        ConfigEditor().getFilteredSettings(local(testDataPath("preferences_realistic.xml")));

    // The list is built in the order of the result: control modes as they follow one another in
    // the file, then device, graphics and sound. arcadeMode and sniperMode carry the same five
    // keys and differ in sensitivity alone, 0.850000 against 0.700000, picked by the first letter
    // of the name.
    QStringList expected;
    for (const char* mode : {"arcadeMode", "sniperMode"})
        expected << QStringLiteral("Control Settings | %1/horzInvert = false").arg(mode)
                 << QStringLiteral("Control Settings | %1/vertInvert = false").arg(mode)
                 << QStringLiteral("Control Settings | %1/keySensitivity = 1.000000").arg(mode)
                 << QStringLiteral("Control Settings | %1/sensitivity = %2")
                        .arg(mode, QLatin1String(mode[0] == 'a' ? "0.850000" : "0.700000"))
                 << QStringLiteral("Control Settings | %1/scrollSensitivity = 1.000000").arg(mode);
    // The remaining modes do not share one set of keys: strategicMode has no inversion settings
    // and assaultSPG no scrollSensitivity. A key that a camera lacks is left out rather than
    // reported as empty.
    expected << "Control Settings | strategicMode/keySensitivity = 1.000000"
             << "Control Settings | strategicMode/sensitivity = 1.000000"
             << "Control Settings | strategicMode/scrollSensitivity = 1.000000"
             << "Control Settings | artyMode/horzInvert = false"
             << "Control Settings | artyMode/vertInvert = false"
             << "Control Settings | artyMode/keySensitivity = 1.000000"
             << "Control Settings | artyMode/sensitivity = 1.000000"
             << "Control Settings | artyMode/scrollSensitivity = 1.000000"
             << "Control Settings | assaultSPG/horzInvert = false"
             << "Control Settings | assaultSPG/vertInvert = false"
             << "Control Settings | assaultSPG/keySensitivity = 1.000000"
             << "Control Settings | assaultSPG/sensitivity = 1.000000";
    expected << "Device Settings | windowMode = 2"
             << "Device Settings | tripleBuffering = true"
             << "Device Settings | aspectRatio = 1.777778"
             << "Device Settings | windowedWidth = 1600"
             << "Device Settings | windowedHeight = 900"
             << "Device Settings | fullscreenWidth = 1920"
             << "Device Settings | fullscreenHeight = 1080"
             << "Device Settings | fullscreenRefresh = 60";
    // The direct key stands ahead of the entries here as in the smaller cases. The entries then
    // follow in the order of the file, so the table below must not be sorted.
    expected << "Graphics Settings | graphicsSettingsVersion = 4";
    const QList<QPair<const char*, int>> entries = {
        {"RENDER_PIPELINE", 0},
        {"TEXTURE_QUALITY", 1},
        {"DECALS_QUALITY", 1},
        {"OBJECT_LOD", 1},
        {"FAR_PLANE", 1},
        {"TERRAIN_QUALITY", 1},
        {"TERRAIN_TESSELLATION_ENABLED", 1},
        {"SNIPER_MODE_TERRAIN_TESSELLATION_ENABLED", 1},
        {"SHADOWS_QUALITY", 2},
        {"LIGHTING_QUALITY", 1},
        {"SPEEDTREE_QUALITY", 1},
        {"FLORA_QUALITY", 2},
        {"WATER_QUALITY", 1},
        {"EFFECTS_QUALITY", 1},
        {"SNIPER_MODE_EFFECTS_QUALITY", 2},
        {"POST_PROCESSING_QUALITY", 2},
        {"MOTION_BLUR_QUALITY", 3},
        {"SNIPER_MODE_GRASS_ENABLED", 0},
        {"SNIPER_MODE_SWINGING_ENABLED", 0},
        {"VEHICLE_DUST_ENABLED", 0},
        {"VEHICLE_TRACES_ENABLED", 0},
        {"SEMITRANSPARENT_LEAVES_ENABLED", 0},
        {"DRR_AUTOSCALER_ENABLED", 1},
        {"COLOR_GRADING_TECHNIQUE", 2},
        {"CUSTOM_AA_MODE", 2},
        {"MSAA_QUALITY", 0},
    };
    for (const auto& [label, option] : entries)
        expected
            << QStringLiteral("Graphics Settings | %1 = %2").arg(QLatin1String(label)).arg(option);
    // soundMode ends the list with an empty value: the element is present but has no text of its
    // own, the case the small "text-less elements" row shows in isolation.
    expected << "Sound Settings | masterVolume = 0.500000"
             << "Sound Settings | volume_vehicles = 0.800000"
             << "Sound Settings | volume_effects = 0.900000"
             << "Sound Settings | volume_gui = 0.700000"
             << "Sound Settings | volume_music = 0.350000"
             << "Sound Settings | volume_ambient = 0.600000"
             << "Sound Settings | volume_micVivox = 0.400000"
             << "Sound Settings | volume_voice = 1.000000"
             << "Sound Settings | soundMode = ";

    QCOMPARE(lines(settings), expected);
}

// Each row gives the message in two pieces, because the path comes last and is known only once the
// test has its folder.
void ConfigEditorTest::read_failures_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes"); // null: nothing is written
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QString>("messageEnd"); // followed by the absolute path

    // The prefix is followed by the parser's own description of the failure, so these rows also
    // pin down which parser error each kind of broken file leads to.
    const QString loadFailed = QStringLiteral("Помилка завантаження XML: ");
    const QString noRoot = QStringLiteral("Відсутній кореневий елемент <root> у файлі: ");
    QTest::newRow("missing file") << "немає.xml" << QByteArray()
                                  << loadFailed + "File was not found"
                                  << " у файлі ";
    // QByteArray("") is empty but not null, so this file is created with zero bytes. The row above
    // passes a null array and leaves the file missing, and the two cases must give different
    // messages.
    QTest::newRow("empty file") << "empty.xml" << QByteArray("")
                                << loadFailed + "No document element found"
                                << " у файлі ";
    QTest::newRow("not well-formed")
        << "broken.xml" << QByteArray("<root><a></root>") << loadFailed + "Start-end tags mismatch"
        << " у файлі ";
    // The document element itself has to be called root; a root further down does not count. The
    // Cyrillic file name checks that the path survives the trip into the message.
    QTest::newRow("top element is not root")
        << "конфіг.xml" << QByteArray("<preferences><root/></preferences>") << noRoot << "";
    QTest::newRow("root in another case") << "case.xml" << QByteArray("<Root/>") << noRoot << "";
}

void ConfigEditorTest::read_failures()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, messageStart);
    QFETCH(QString, messageEnd);
    TestEnvironment env;
    // The message repeats the path as it was passed in, so the absolute path is built here and
    // used both for the call and for the expected text.
    const QString path = QDir(env.workDir()).filePath(fileName);
    // isNull and not isEmpty: an empty file has to be written, a null one must not exist.
    if (!bytes.isNull())
        env.writeFile(fileName, bytes);

    QCOMPARE(errorOf([&] { ConfigEditor().getFilteredSettings(local(path)); }),
             messageStart + messageEnd + path);
}

// Saves the settings exactly as read and compares the entire file, which shows what a save changes
// by itself: the layout, the declaration and the padding around known values.
void ConfigEditorTest::save_unchangedRewritesWithTabsAndFreshDeclaration()
{
    TestEnvironment env;
    const QString path = env.writeFile(
        QStringLiteral("user.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- hand-made -->\r\n<root>\r\n"
        "    <graphicsPreferences>\r\n"
        "        <entry><label> TEXTURE_QUALITY "
        "</label><activeOption>\t1\t</activeOption></entry>\r\n"
        "        <deviceGUID>\t4F3A\t</deviceGUID>\r\n"
        "    </graphicsPreferences>\r\n"
        "    <devicePreferences><gamma>  1.2 </gamma><tripleBuffering/></devicePreferences>\r\n"
        "    <scriptsPreferences><soundPrefs a=\"1\"><masterVolume>\n 0.5\n</masterVolume>"
        "</soundPrefs></scriptsPreferences>\r\n"
        "</root>\r\n");
    const ConfigEditor editor;
    const FilteredSettings settings = editor.getFilteredSettings(local(path));
    // Set up after the read, so that just what the save prints is collected.
    StderrCapture errors;

    editor.saveFilteredSettings(local(path), settings);

    // The old declaration with its encoding and the comment in front of root are gone, line ends
    // are plain line feeds, and indentation is one tab a level. Known values are written trimmed,
    // so "\t1\t" becomes 1, but the label and the unknown deviceGUID keep their white space, since
    // a save writes setting values and leaves other texts alone.
    QCOMPARE(readBytes(path), QByteArray("<?xml version=\"1.0\"?>\n"
                                         "<root>\n"
                                         "\t<graphicsPreferences>\n"
                                         "\t\t<entry>\n"
                                         "\t\t\t<label> TEXTURE_QUALITY </label>\n"
                                         "\t\t\t<activeOption>1</activeOption>\n"
                                         "\t\t</entry>\n"
                                         "\t\t<deviceGUID>\t4F3A\t</deviceGUID>\n"
                                         "\t</graphicsPreferences>\n"
                                         "\t<devicePreferences>\n"
                                         "\t\t<gamma>1.2</gamma>\n"
                                         // an empty element read as "" gets an empty text child
                                         "\t\t<tripleBuffering></tripleBuffering>\n"
                                         "\t</devicePreferences>\n"
                                         "\t<scriptsPreferences>\n"
                                         "\t\t<soundPrefs a=\"1\">\n"
                                         "\t\t\t<masterVolume>0.5</masterVolume>\n"
                                         "\t\t</soundPrefs>\n"
                                         "\t</scriptsPreferences>\n"
                                         "</root>\n"));
    QCOMPARE(errors.text(), std::string());
    // The save leaves no second file, such as a temporary one, beside the target.
    QCOMPARE(folderEntries(env.workDir()), QStringList{QStringLiteral("user.xml")});
}

// A small file with every kind of target; rows change some values and list what the file's
// known settings read afterwards.
static const QByteArray targets =
    "<root>"
    "<scriptsPreferences>"
    "<soundPrefs><masterVolume>0.5</masterVolume><masterVolume>0.6</masterVolume>"
    "<volume_gui><![CDATA[0.7]]></volume_gui></soundPrefs>"
    "<controlMode>"
    "<arcadeMode><camera><sensitivity>1</sensitivity></camera></arcadeMode>"
    "<sniperMode><camera><horzInvert>false</horzInvert><sensitivity>1</sensitivity></camera>"
    "</sniperMode>"
    "</controlMode>"
    "</scriptsPreferences>"
    "<graphicsPreferences>"
    "<entry><label>colorGradingStrength</label><activeOption>0</activeOption></entry>"
    "<colorGradingStrength>0.5</colorGradingStrength>"
    "<entry><label> TEXTURE_QUALITY </label><activeOption>1</activeOption></entry>"
    "<entry><label>TEXTURE_QUALITY</label><activeOption>7</activeOption></entry>"
    "</graphicsPreferences>"
    "<devicePreferences><gamma/><windowMode a=\"x\">1<note/></windowMode></devicePreferences>"
    "</root>";

using Replacements = QList<QPair<QString, QString>>; // line as read before -> line after

// Rows give the pairs to save, which may be a small part of the file's settings, and the lines
// expected to differ afterwards. Settings not named in a row must keep their values.
void ConfigEditorTest::save_placesValues_data()
{
    QTest::addColumn<FilteredSettings>("changes");
    QTest::addColumn<Replacements>("replacements");

    // Values are matched to elements by counting: the first value given for a key belongs to the
    // first element read under it, the second value to the second element.
    QTest::newRow("same key twice: each value goes to its own element")
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.1"}, {"masterVolume", "0.2"}}}}
        << Replacements{
               {"Sound Settings | masterVolume = 0.5", "Sound Settings | masterVolume = 0.1"},
               {"Sound Settings | masterVolume = 0.6", "Sound Settings | masterVolume = 0.2"}};
    // The first value equals what the file holds and must still be passed, because it takes up the
    // first place. With 0.9 alone, the first element would be the one to change.
    QTest::newRow("an edit to the second of a repeated key lands in the second element")
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}, {"masterVolume", "0.9"}}}}
        << Replacements{
               {"Sound Settings | masterVolume = 0.6", "Sound Settings | masterVolume = 0.9"}};
    // Counting follows the order of reading and not of the file. The entry stands first in the
    // file, yet the direct element is read first, so 0.9 goes to the direct element and 0.1 to the
    // entry's activeOption.
    QTest::newRow("graphics key both direct and an entry label: the second value to the entry")
        << FilteredSettings{{"Graphics Settings",
                             {{"colorGradingStrength", "0.9"}, {"colorGradingStrength", "0.1"}}}}
        << Replacements{{"Graphics Settings | colorGradingStrength = 0.5",
                         "Graphics Settings | colorGradingStrength = 0.9"},
                        {"Graphics Settings | colorGradingStrength = 0",
                         "Graphics Settings | colorGradingStrength = 0.1"}};
    // The first label is padded with spaces and the second is not. Both count as TEXTURE_QUALITY
    // once trimmed, so the entry holding 7 is the second occurrence and receives the 3.
    QTest::newRow("entry label used twice: the second value to the second entry")
        << FilteredSettings{{"Graphics Settings",
                             {{"TEXTURE_QUALITY", "1"}, {"TEXTURE_QUALITY", "3"}}}}
        << Replacements{{"Graphics Settings | TEXTURE_QUALITY = 7",
                         "Graphics Settings | TEXTURE_QUALITY = 3"}};
    // The part before the slash names the mode, the rest the key inside its camera. arcadeMode has
    // the same key with the same value 1, and it has to stay as it is.
    QTest::newRow("control key goes to its mode's camera")
        << FilteredSettings{{"Control Settings", {{"sniperMode/sensitivity", "2.5"}}}}
        << Replacements{{"Control Settings | sniperMode/sensitivity = 1",
                         "Control Settings | sniperMode/sensitivity = 2.5"}};
    // With one value for a name that has two elements, the direct one takes it and the entry keeps
    // its 0.
    QTest::newRow("direct graphics key wins over an entry label")
        << FilteredSettings{{"Graphics Settings", {{"colorGradingStrength", "0.9"}}}}
        << Replacements{{"Graphics Settings | colorGradingStrength = 0.5",
                         "Graphics Settings | colorGradingStrength = 0.9"}};
    QTest::newRow("entry label (trimmed) updates the first matching activeOption")
        << FilteredSettings{{"Graphics Settings", {{"TEXTURE_QUALITY", "3"}}}}
        << Replacements{{"Graphics Settings | TEXTURE_QUALITY = 1",
                         "Graphics Settings | TEXTURE_QUALITY = 3"}};
    // Three forms of element in one save: gamma has no text node yet, windowMode has an attribute
    // and a child beside its text, and volume_gui holds its value in a CDATA section. The test
    // checks after each row that the attribute, the child and the CDATA section are still there.
    QTest::newRow("empty element gains text, CDATA keeps its form, other children stay")
        << FilteredSettings{{"Device Settings", {{"gamma", "1.3"}, {"windowMode", "2"}}},
                            {"Sound Settings", {{"volume_gui", "0.25"}}}}
        << Replacements{
               {"Device Settings | gamma = ", "Device Settings | gamma = 1.3"},
               {"Device Settings | windowMode = 1", "Device Settings | windowMode = 2"},
               {"Sound Settings | volume_gui = 0.7", "Sound Settings | volume_gui = 0.25"}};
    // Angle brackets, an ampersand and quotes must come back as typed, which holds only if they
    // are escaped on writing and resolved on reading.
    QTest::newRow("text that needs escaping")
        << FilteredSettings{{"Device Settings", {{"gamma", "<1 & \"2\">"}}}}
        << Replacements{{"Device Settings | gamma = ", "Device Settings | gamma = <1 & \"2\">"}};
}

void ConfigEditorTest::save_placesValues()
{
    QFETCH(FilteredSettings, changes);
    QFETCH(Replacements, replacements);
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("targets.xml"), targets);
    const ConfigEditor editor;
    // The expectation starts from what the untouched file reads as, and just the lines named in
    // the row are swapped. A value that lands in a wrong element therefore shows up twice: where
    // it is missing and where it should not be.
    QStringList expected = lines(editor.getFilteredSettings(local(path)));
    // 3 control, 2 device, 4 graphics and 3 sound lines. A fixed count notices a change to the
    // shared document that would otherwise go into the expectation unseen.
    QCOMPARE(expected.size(), 12);
    for (const auto& [before, after] : replacements) {
        // Without this check a misspelt line in a row would give index -1 in the replacement
        // below.
        QVERIFY2(expected.contains(before), qPrintable(before));
        // Swaps the first equal line. The match is on the complete string, so
        // "colorGradingStrength = 0" does not hit the line ending in 0.5.
        expected[expected.indexOf(before)] = after;
    }
    StderrCapture errors;

    editor.saveFilteredSettings(local(path), changes);

    QCOMPARE(lines(editor.getFilteredSettings(local(path))), expected);
    QCOMPARE(errors.text(), std::string());
    const QByteArray saved = readBytes(path);
    // These parts must survive in each row, whether or not it touches their elements. "<note />"
    // with a space is how the writer puts an element without content.
    QVERIFY(saved.contains("<windowMode a=\"x\">"));
    QVERIFY(saved.contains("<note />"));
    QVERIFY(saved.contains("<volume_gui><![CDATA["));
}

// A value that has no element is no reason to give up the save: it is reported on stderr and
// skipped, and the remaining values are written. Rows give the exact warnings in order and what
// the file reads as afterwards.
void ConfigEditorTest::save_warnsAboutWhatItCannotPlace_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<FilteredSettings>("changes");
    QTest::addColumn<QString>("warnings");
    QTest::addColumn<QStringList>("afterwards");

    // Has graphics and device settings but no scriptsPreferences, so both the Sound and the
    // Control category lack a place.
    const QByteArray noScripts = "<root><graphicsPreferences><graphicsSettingsVersion>3"
                                 "</graphicsSettingsVersion></graphicsPreferences>"
                                 "<devicePreferences><gamma>1</gamma></devicePreferences></root>";
    // The row names Sound first and Control last, but the warnings come out with Control first,
    // since the categories are walked in their sorted order. A category gives one warning as a
    // whole, not one for each key.
    QTest::newRow("no scriptsPreferences: categories in byte order, the rest still written")
        << noScripts
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "1"}}},
                            {"Graphics Settings", {{"graphicsSettingsVersion", "5"}}},
                            {"Device Settings", {{"gamma", "2"}}},
                            {"Control Settings", {{"arcadeMode/sensitivity", "1"}}}}
        << "Warning: Category node not found in XML for category during save: Control Settings\n"
           "Warning: Category node not found in XML for category during save: Sound Settings\n"
        << QStringList{"Device Settings | gamma = 2",
                       "Graphics Settings | graphicsSettingsVersion = 5"};
    // An unknown category is skipped even though its key, gamma, exists under Device Settings:
    // keys are not looked up across categories. The windowMode that fails does not keep the gamma
    // after it from being written.
    QTest::newRow("unknown category and unknown key skipped")
        << noScripts
        << FilteredSettings{{"Audio", {{"gamma", "9"}}},
                            {"Device Settings", {{"windowMode", "1"}, {"gamma", "3"}}}}
        << "Warning: Category node not found in XML for category during save: Audio\n"
           "Warning: Setting node could not be found in XML for key: 'windowMode' in category "
           "'Device Settings' during save.\n"
        << QStringList{"Device Settings | gamma = 3",
                       "Graphics Settings | graphicsSettingsVersion = 3"};

    // Three modes that fail differently: arcadeMode has children but no camera, strategicMode has
    // text alone, and sniperMode is complete.
    const QByteArray controls =
        "<root><scriptsPreferences><controlMode>"
        "<arcadeMode><zoom>1</zoom></arcadeMode>"
        "<sniperMode><camera><sensitivity>1</sensitivity></camera></sniperMode>"
        "<strategicMode>0</strategicMode>"
        "</controlMode></scriptsPreferences></root>";
    // The step at which a key gets lost decides the warning: artyMode has no mode element,
    // arcadeMode no camera, and sniperMode/zoom gets as far as the camera but finds no such
    // setting. In sniperMode/sensitivity/x the split is at the first slash, so "sensitivity/x" is
    // sought as one name. The key without a slash gives no warning here, so six pairs yield four
    // warnings and one written value.
    QTest::newRow("control keys that lead nowhere")
        << controls
        << FilteredSettings{{"Control Settings",
                             {{"artyMode/sensitivity", "1"},
                              {"arcadeMode/sensitivity", "1"},
                              {"sniperMode/zoom", "2"},
                              {"sniperMode/sensitivity/x", "3"},
                              {"strategicMode", "5"},
                              {"sniperMode/sensitivity", "4"}}}}
        << "Warning: Control mode node not found: 'artyMode' during save.\n"
           "Warning: <camera> node not found for mode 'arcadeMode' during save.\n"
           "Warning: Setting node could not be found in XML for key: 'sniperMode/zoom' in "
           "category 'Control Settings' during save.\n"
           "Warning: Setting node could not be found in XML for key: 'sniperMode/sensitivity/x' "
           "in category 'Control Settings' during save.\n"
        << QStringList{"Control Settings | sniperMode/sensitivity = 4"};

    // The first value takes the one element there is and the second has none left, so 0.2 is
    // reported instead of overwriting 0.1. volume_music_hangar is not a known setting and does not
    // serve as a spare place.
    QTest::newRow("more values of a key than elements read: the rest is skipped")
        << QByteArray("<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume>"
                      "<volume_music_hangar>0</volume_music_hangar></soundPrefs>"
                      "</scriptsPreferences></root>")
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.1"}, {"masterVolume", "0.2"}}}}
        << "Warning: Setting node could not be found in XML for key: 'masterVolume' in category "
           "'Sound Settings' during save.\n"
        << QStringList{"Sound Settings | masterVolume = 0.1"};

    // Two messages for two situations: MISSING matches neither a direct element nor a label, while
    // NO_OPTION has its entry but nothing in it to write to. No activeOption is created for it, so
    // it still reads as empty.
    QTest::newRow("graphics key without element, entry without activeOption")
        << QByteArray("<root><graphicsPreferences><entry><label>NO_OPTION</label></entry>"
                      "</graphicsPreferences></root>")
        << FilteredSettings{{"Graphics Settings", {{"MISSING", "1"}, {"NO_OPTION", "2"}}}}
        << "Warning: Graphics node (direct or entry/label) not found for key: MISSING during "
           "save.\n"
           "Warning: Setting node could not be found in XML for key: 'NO_OPTION' in category "
           "'Graphics Settings' during save.\n"
        << QStringList{"Graphics Settings | NO_OPTION = "};
}

void ConfigEditorTest::save_warnsAboutWhatItCannotPlace()
{
    QFETCH(QByteArray, xml);
    QFETCH(FilteredSettings, changes);
    QFETCH(QString, warnings);
    QFETCH(QStringList, afterwards);
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("partial.xml"), xml);
    const ConfigEditor editor;
    StderrCapture errors;

    editor.saveFilteredSettings(local(path), changes);

    // The complete text is compared, so an additional warning or another order fails as well.
    QCOMPARE(QString::fromStdString(errors.text()), warnings);
    QCOMPARE(lines(editor.getFilteredSettings(local(path))), afterwards);
    // The file is rewritten in the usual form in spite of the warnings.
    QVERIFY(readBytes(path).startsWith("<?xml version=\"1.0\"?>\n<root>\n\t"));
}

// Saving loads the file again first, and a failure there has its own messages, differing from
// those of reading: the path stands in the middle and the parser's reason follows in brackets. A
// missing root has no parser reason, hence the empty end.
void ConfigEditorTest::save_loadFailuresLeaveFileAlone_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: no file
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QString>("messageEnd"); // after the path

    QTest::newRow("missing file") << QByteArray() << "Не вдалося завантажити файл для збереження: "
                                  << " (File was not found)";
    QTest::newRow("not well-formed")
        << QByteArray("<root><gamma>1</root>") << "Не вдалося завантажити файл для збереження: "
        << " (Start-end tags mismatch)";
    QTest::newRow("no root") << QByteArray("<settings><gamma>1</gamma></settings>")
                             << "Не знайдено <root> елемент у файлі: "
                             << "";
}

void ConfigEditorTest::save_loadFailuresLeaveFileAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, messageStart);
    QFETCH(QString, messageEnd);
    TestEnvironment env;
    // The name is not ASCII, so the row also covers opening and reporting such a path.
    const QString path = QDir(env.workDir()).filePath(QStringLiteral("мій.xml"));
    if (!bytes.isNull())
        env.writeFile(QStringLiteral("мій.xml"), bytes);
    // A real change is passed, so an unchanged file shows that the save stopped before writing,
    // not that it had nothing to write.
    const FilteredSettings changes{{"Device Settings", {{"gamma", "2"}}}};

    QCOMPARE(errorOf([&] { ConfigEditor().saveFilteredSettings(local(path), changes); }),
             messageStart + path + messageEnd);
    QCOMPARE(readBytes(path), bytes.isNull() ? QByteArray() : bytes);
    // For the missing file the folder must still be empty: a failed save must not create the file.
    QCOMPARE(folderEntries(env.workDir()),
             bytes.isNull() ? QStringList() : QStringList{QStringLiteral("мій.xml")});
}

// The enum travels as an int, which needs no registration as a column type. Fault::None does
// double duty and marks the row where nothing is injected and the file's permissions are the
// obstacle.
void ConfigEditorTest::save_writeFailureLeavesFileByteIdentical_data()
{
    QTest::addColumn<int>("fault"); // Fault::None: the file is read-only
    QTest::newRow("read-only file") << int(Fault::None);
    QTest::newRow("temporary file cannot be created") << int(Fault::CreateTemporary);
    QTest::newRow("disk full") << int(Fault::Write);
    QTest::newRow("flush fails") << int(Fault::Sync);
    QTest::newRow("rename fails") << int(Fault::Rename);
}

void ConfigEditorTest::save_writeFailureLeavesFileByteIdentical()
{
    QFETCH(int, fault);
    TestEnvironment env;
    // Written by hand with two-space indentation and no declaration, so even a save that rewrote
    // the same value would change the bytes.
    const QByteArray original =
        "<root>\n  <devicePreferences><gamma>1</gamma></devicePreferences>\n"
        "</root>";
    const QString path = env.writeFile(QStringLiteral("prefs.xml"), original);
    const QFileDevice::Permissions readOnly =
        QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    if (fault == int(Fault::None))
        QFile::setPermissions(path, readOnly);
    else
        safewrite_testing::injectFault(static_cast<Fault>(fault));
    const FilteredSettings changes{{"Device Settings", {{"gamma", "2"}}}};
    // The text collected here is not compared, as the test is about the exception and the file.
    StderrCapture diagnostics;

    // The same message is expected for the read-only file and for each injected fault: the caller
    // learns that the save failed and for which path, not at which step.
    QCOMPARE(errorOf([&] { ConfigEditor().saveFilteredSettings(local(path), changes); }),
             QStringLiteral("Не вдалося зберегти зміни у файл: ") + path);

    QCOMPARE(readBytes(path), original);
    // After each failure just the original is left, so a temporary file that was already created
    // has to be removed again.
    QCOMPARE(folderEntries(env.workDir()), QStringList{QStringLiteral("prefs.xml")});
    // The failed save must not have loosened the permissions. WriteUser is masked out because Qt's
    // User flags tell what the current user can do, which for a privileged account may include
    // writing to a file marked read-only.
    if (fault == int(Fault::None))
        QCOMPARE(QFile::permissions(path) & ~QFile::WriteUser, readOnly);
    // Takes the injected fault away again, so that later saves in this process do not run into it.
    safewrite_testing::injectFault(Fault::None);
}

// One row for each XML file in the data folder, so a new fixture is covered without touching this
// test.
void ConfigEditorTest::save_roundTripsEveryFixture_data()
{
    QTest::addColumn<QString>("fixture");
    const QDir data(testDataPath(QString()));
    // Sorted by name, which keeps the order of the rows the same from one machine to the next.
    const QStringList files = data.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // Makes a wrong or empty data folder fail here by name rather than leave the test without
    // rows.
    QVERIFY(files.contains(QStringLiteral("preferences_realistic.xml")));
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << data.filePath(file);
}

// Reading, saving unchanged and reading again gives the same settings; a file that cannot be
// read cannot be saved either and stays as it was.
void ConfigEditorTest::save_roundTripsEveryFixture()
{
    QFETCH(QString, fixture);
    TestEnvironment env;
    const QByteArray original = readBytes(fixture);
    // The test works on a copy, since the save below would otherwise overwrite the fixture itself.
    const QString path = env.writeFile(QStringLiteral("copy.xml"), original);
    const ConfigEditor editor;

    FilteredSettings before;
    try {
        before = editor.getFilteredSettings(local(path));
    } catch (const std::runtime_error&) {
        // Settings are still empty at this point, as the read threw. The save has to refuse
        // because of the file, not because of what it is given.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 editor.saveFilteredSettings(local(path), before));
        QCOMPARE(readBytes(path), original);
        return;
    }
    StderrCapture errors;
    editor.saveFilteredSettings(local(path), before);

    // Lines are compared and not bytes, because a save may change layout and padding while the
    // values stay equal.
    QCOMPARE(lines(editor.getFilteredSettings(local(path))), lines(before));
    QCOMPARE(errors.text(), std::string());
    // Shows that the file was really rewritten. A save that did nothing would pass the comparison
    // of values.
    QVERIFY(readBytes(path).startsWith("<?xml version=\"1.0\"?>\n"));
}

// A hundred thousand graphics entries and as many control modes, each value changed: every one
// lands in its own element. Looking each setting up by scanning its siblings made a file of this
// size take many minutes to save.
void ConfigEditorTest::save_manySettingsPlacesEveryValue()
{
    // Names are numbered, mode0 to mode99999 and L0 to L99999, so each lookup has a single right
    // answer among a hundred thousand siblings.
    const int count = 100000;
    QByteArray bytes = "<root><scriptsPreferences><controlMode>";
    for (int i = 0; i < count; ++i)
        bytes += "<mode" + QByteArray::number(i) +
                 "><camera><sensitivity>0</sensitivity></camera></mode" + QByteArray::number(i) +
                 ">";
    bytes += "</controlMode></scriptsPreferences><graphicsPreferences>";
    for (int i = 0; i < count; ++i)
        bytes += "<entry><label>L" + QByteArray::number(i) +
                 "</label><activeOption>0</activeOption></entry>";
    bytes += "</graphicsPreferences></root>";
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("many.xml"), bytes);
    const ConfigEditor editor;
    FilteredSettings edited = editor.getFilteredSettings(local(path));
    // Confirms that reading finds both sets in full before the save is judged by them.
    QCOMPARE(edited.at("Control Settings").size(), std::size_t(count));
    QCOMPARE(edited.at("Graphics Settings").size(), std::size_t(count));
    int changed = 0;
    // The counter runs on across the categories, so control values become 1 to 100000 and graphics
    // values 100001 to 200000. No two are equal, and a value in the wrong element cannot pass
    // unnoticed.
    for (auto& [category, pairs] : edited)
        for (auto& pair : pairs)
            pair.second = std::to_string(++changed);
    StderrCapture errors;

    editor.saveFilteredSettings(local(path), edited);

    QCOMPARE(lines(editor.getFilteredSettings(local(path))), lines(edited));
    QCOMPARE(errors.text(), std::string());
}

// Returns the value of the first pair with this key, so for a repeated key the later ones are not
// seen. The category has to exist, as at() throws otherwise.
static std::string valueOf(const FilteredSettings& settings, const std::string& category,
                           const std::string& key)
{
    for (const auto& [name, value] : settings.at(category))
        if (name == key)
            return value;
    // Tells an absent key from one whose value is empty.
    return "<none>";
}

// A game's file names its player in an unknown element, an attribute and a known setting, each
// as the game writes it; whatever is saved gives the game those bytes back.
void ConfigEditorTest::save_givesTheGameItsOwnBytes_data()
{
    QTest::addColumn<QString>("typed"); // null: the values are saved as read
    QTest::addColumn<QByteArray>("written");

    // Read and saved without an edit: the name is shown decoded as letters, and the save has to
    // turn it back into the references the game uses.
    QTest::newRow("saved as read") << QString() << asTheGameWrites(QStringLiteral("Олег"));
    QTest::newRow("a name typed in the editor")
        << QStringLiteral("Іван") << asTheGameWrites(QStringLiteral("Іван"));
    // What is typed is text, even if it looks like a reference. Its ampersand is escaped, giving
    // &amp;#208;, so that reading returns the six typed characters and not a byte with that
    // number.
    QTest::newRow("markup and a reference typed")
        << QStringLiteral("<Ів & &#208;>")
        << "&lt;" + asTheGameWrites(QStringLiteral("Ів")) + " &amp; &amp;#208;&gt;";
}

void ConfigEditorTest::save_givesTheGameItsOwnBytes()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, written);
    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("escaped.xml"),
                                       readBytes(testDataPath("preferences_escaped.xml")));
    const ConfigEditor editor;
    FilteredSettings settings = editor.getFilteredSettings(local(path));
    // Reading turns the references into proper letters, which is what an editor shows and changes.
    QCOMPARE(QString::fromStdString(valueOf(settings, "Graphics Settings", "PRESET_NAME")),
             QStringLiteral("Олег"));
    const QString expected = typed.isNull() ? QStringLiteral("Олег") : typed;
    // Only the one pair is changed. The others are passed back as read, so the save writes them
    // too.
    for (auto& [key, value] : settings.at("Graphics Settings"))
        if (key == "PRESET_NAME")
            value = expected.toStdString();

    editor.saveFilteredSettings(local(path), settings);

    const QByteArray saved = readBytes(path);
    // Looks at the other places of the name as well, beyond the setting that was just written; an
    // empty list means that none of them was lost.
    QCOMPARE(escapedNameLost(saved, false), QStringList());
    // Checks the raw bytes, since reading back alone would also succeed if the letters had been
    // written as plain UTF-8.
    QVERIFY2(saved.contains("<activeOption>" + written + "</activeOption>"), saved.constData());
    QCOMPARE(QString::fromStdString(valueOf(editor.getFilteredSettings(local(path)),
                                            "Graphics Settings", "PRESET_NAME")),
             expected);
}

// Whatever the writer writes is what reading the file gives back: no later text of the element
// takes its place, and no character is turned into another.
void ConfigEditorTest::save_valueKeepsItsPlace_data()
{
    QTest::addColumn<QByteArray>("content"); // of <masterVolume>
    QTest::addColumn<QByteArray>("value");   // null: the value read is saved
    QTest::addColumn<QByteArray>("expected");

    // The text before the element is white space and reads as empty. It has to remain the
    // element's first text after the save, as otherwise the 0.5 behind the child would become the
    // value.
    QTest::newRow("white space the reader trims, then an element and a text")
        << QByteArray("\v\v\v<x/>\v\v0.5\v") << QByteArray() << QByteArray("");
    // The same danger with a cleared value: 0.3 becomes an empty text in front of the child, and
    // the next read must give that and not 0.5.
    QTest::newRow("a value cleared in front of an element and a text")
        << QByteArray("0.3<x/>0.5") << QByteArray("") << QByteArray("");
    // Two spaces are trimmed to an empty value on reading, so "" is expected here as well, and
    // again not the 0.5.
    QTest::newRow("spaces typed in front of an element and a text")
        << QByteArray("0.3<x/>0.5") << QByteArray("  ") << QByteArray("");
    // A value of one NUL character is not an empty one. The length is given explicitly because a
    // QByteArray made from a plain C string ends at the first NUL.
    QTest::newRow("a NUL reference in front of an element and a text")
        << QByteArray("&#0;<x/>0.5") << QByteArray() << QByteArray("\0", 1);
    // XML turns a raw carriage return into a line feed on parsing, so the value keeps its
    // character only if it is written as a reference again.
    QTest::newRow("a carriage return reference")
        << QByteArray("0.5&#13;1") << QByteArray() << QByteArray("0.5\r1");
    // Both characters inside one typed value: a, carriage return, b, NUL and c make the length of
    // 5, and what follows the NUL must not be cut off.
    QTest::newRow("a carriage return and a NUL typed")
        << QByteArray("0.5") << QByteArray("a\rb\0c", 5) << QByteArray("a\rb\0c", 5);
    // The sequence ]]> ends a CDATA section, so this value cannot be put into the existing section
    // as it stands and still has to read back whole.
    QTest::newRow("a value its CDATA section cannot hold")
        << QByteArray("<![CDATA[0.5]]>") << QByteArray("a]]>b") << QByteArray("a]]>b");
}

void ConfigEditorTest::save_valueKeepsItsPlace()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    TestEnvironment env;
    const QString path =
        env.writeFile(QStringLiteral("place.xml"),
                      "<root><scriptsPreferences><soundPrefs><masterVolume>" + content +
                          "</masterVolume></soundPrefs></scriptsPreferences></root>");
    const ConfigEditor editor;
    // Built with an explicit length, so that a NUL inside the expectation is kept instead of
    // ending the string.
    const std::string wanted(expected.constData(), std::size_t(expected.size()));
    FilteredSettings settings = editor.getFilteredSettings(local(path));
    // Rows without a value save what was read, so the read itself is checked here first. In the
    // other rows the settings are replaced by the single pair to save.
    if (value.isNull())
        QCOMPARE(valueOf(settings, "Sound Settings", "masterVolume"), wanted);
    else
        settings = {
            {"Sound Settings",
             {{"masterVolume", std::string(value.constData(), std::size_t(value.size()))}}}};

    editor.saveFilteredSettings(local(path), settings);

    QCOMPARE(valueOf(editor.getFilteredSettings(local(path)), "Sound Settings", "masterVolume"),
             wanted);
    // The child element must still be there. Dropping it together with the text behind it would
    // also make the value read correctly.
    if (content.contains("<x/>"))
        QVERIFY(readBytes(path).contains("<x />"));
}

// Texts and attribute values saving does not write stay as the file had them, references and all;
// a double quote read from between single quotes is written as a reference.
void ConfigEditorTest::save_keepsOtherTextsAsWritten()
{
    // The login element is unknown to the editor and mixes the spellings that a parser would
    // resolve: named, decimal and hexadecimal references, and a CDATA section in which &#208; is
    // plain text.
    TestEnvironment env;
    const QString path = env.writeFile(
        QStringLiteral("other.xml"),
        "<root><login a='say \"hi\" &#208;' b=\"&#xD0;&amp;&lt;&#10;\">x &amp; &#x41;&#208;"
        "<![CDATA[&#208;]]></login>"
        "<devicePreferences><gamma>1</gamma></devicePreferences></root>");
    const ConfigEditor editor;

    editor.saveFilteredSettings(local(path), {{"Device Settings", {{"gamma", "2"}}}});

    const QByteArray saved = readBytes(path);
    // &#x41; is still a reference although it stands for an ordinary A, and &#10; has not become a
    // line break. Just the quotes around attribute a change from single to double, which is why
    // the double quotes inside it turn into &quot;.
    QVERIFY2(saved.contains("<login a=\"say &quot;hi&quot; &#208;\" b=\"&#xD0;&amp;&lt;&#10;\">"
                            "x &amp; &#x41;&#208;<![CDATA[&#208;]]></login>"),
             saved.constData());
    QCOMPARE(lines(editor.getFilteredSettings(local(path))),
             QStringList{"Device Settings | gamma = 2"});
}

// The export is a file for the game too.
void ConfigEditorTest::export_givesTheGameItsOwnBytes()
{
    // The export comes back as a string; this test writes no file.
    const std::string exported = ConfigEditor().exportKnownSettings(
        local(testDataPath(QStringLiteral("preferences_escaped.xml"))));

    const QByteArray bytes = QByteArray::fromStdString(exported);
    // Letters outside ASCII must leave as references, as in a saved file, so the export as a whole
    // may hold no other bytes.
    QVERIFY2(!hasByteOutsideAscii(bytes), exported.c_str());
    QVERIFY2(bytes.contains("<activeOption>" + asTheGameWrites(QStringLiteral("Олег")) +
                            "</activeOption>"),
             exported.c_str());
}

void ConfigEditorTest::export_ofSettingsIsTheFilesExport_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QDir data(testDataPath(QString()));
    // Each XML file in the data folder becomes a row. The test requires at least one setting from
    // each of them, so a fixture that cannot be read or holds no known setting does not fit in
    // this folder.
    for (const QString& file : data.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(file)) << readBytes(data.filePath(file));
    // Four settings that all read as an empty value, from an empty tag, a missing activeOption, a
    // blank one and an empty pair of tags. Settings alone cannot tell these apart, so the export
    // from the file must not differ between them in a way the other export cannot follow.
    QTest::newRow("empty values, an entry without its option")
        << QByteArray("<root><graphicsPreferences><colorGradingStrength/><entry><label>SHADOWS"
                      "</label></entry><entry><label>AA</label><activeOption> </activeOption>"
                      "</entry></graphicsPreferences><devicePreferences><gamma></gamma>"
                      "</devicePreferences></root>");
    // arcadeMode appears on both sides of sniperMode. The settings record this just by the order
    // of their keys, and both exports have to arrive at the same arrangement from it.
    QTest::newRow("a mode again after another")
        << QByteArray("<root><scriptsPreferences><controlMode><arcadeMode><camera><sensitivity>1"
                      "</sensitivity></camera></arcadeMode><sniperMode><camera><horzInvert>true"
                      "</horzInvert></camera></sniperMode><arcadeMode><camera><sensitivity>2"
                      "</sensitivity></camera></arcadeMode></controlMode></scriptsPreferences>"
                      "</root>");
}

// The record of the settings last seen is written from settings alone, in the export's form.
void ConfigEditorTest::export_ofSettingsIsTheFilesExport()
{
    QFETCH(QByteArray, bytes);
    // Reading and exporting are given the content as a second argument here, and no file of this
    // name is written.
    const fs::path name = "preferences.xml";
    const ConfigEditor editor;

    const std::string fromFile = editor.exportKnownSettings(name, bytes.toStdString());
    const FilteredSettings settings = editor.readSettings(name, bytes.toStdString()).settings;
    // Keeps two exports of nothing from counting as a match.
    QVERIFY(!settings.empty());

    QCOMPARE(QByteArray::fromStdString(editor.exportSettings(settings)),
             QByteArray::fromStdString(fromFile));
}

using Changes = std::vector<ConfigEditor::SettingChange>;
Q_DECLARE_METATYPE(Changes)

void ConfigEditorTest::change_touchesOnlyTheChangedTexts_data()
{
    // Both columns are whole contents, so a row fixes each byte of the result and not just the
    // value that was changed.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<QByteArray>("after");

    // Laid out to be easily disturbed: a byte order mark at the start, carriage return and line
    // feed at line ends, tabs around the values, and a > inside an attribute.
    const QByteArray game = "\xEF\xBB\xBF<root>\r\n\t<scriptsPreferences>\r\n\t\t<soundPrefs>\r\n"
                            "\t\t\t<masterVolume>\t0.5\t</masterVolume>\r\n"
                            "\t\t\t<volume_music>\t0.3\t</volume_music>\r\n"
                            "\t\t</soundPrefs>\r\n\t</scriptsPreferences>\r\n"
                            "\t<graphicsPreferences>\r\n\t\t<entry>\r\n"
                            "\t\t\t<label>\tTEXTURE_QUALITY\t</label>\r\n"
                            "\t\t\t<activeOption>\t1\t</activeOption>\r\n\t\t</entry>\r\n"
                            "\t</graphicsPreferences>\r\n"
                            "\t<devicePreferences>\r\n\t\t<windowMode>\t1\t</windowMode>\r\n"
                            "\t\t<gamma attr=\"a>b\"/>\r\n\t</devicePreferences>\r\n</root>\r\n";
    // The expected content is made from the input by replacing the two texts alone. The tabs
    // around 0.3 and 1 appear on both sides of the replacement, so the padding has to outlast the
    // change, unlike in a save, which trims it.
    QByteArray twoRows = game;
    twoRows.replace("\t0.3\t", "\t0.75\t").replace("<activeOption>\t1\t", "<activeOption>\t3\t");
    QTest::newRow("two rows of the game's file, its padding and all else kept")
        << game
        << Changes{{"Sound Settings", "volume_music", 0, "0.75"},
                   {"Graphics Settings", "TEXTURE_QUALITY", 0, "3"}}
        << twoRows;
    // The text is "\t0.5\t" and reads as 0.5, the value asked for. Comparing the trimmed value
    // leaves the content as it was.
    QTest::newRow("a value that already reads so stays as written")
        << game << Changes{{"Sound Settings", "masterVolume", 0, "0.5"}} << game;
    // The tag has to be opened up to take the text: the closing slash goes and an end tag is
    // added. The > in the quoted attribute value is not the end of the tag, so a search for the
    // first > would split it in the wrong place.
    QByteArray gamma = game;
    gamma.replace("<gamma attr=\"a>b\"/>", "<gamma attr=\"a>b\">1.2</gamma>");
    QTest::newRow("an empty element written as one tag")
        << game << Changes{{"Device Settings", "gamma", 0, "1.2"}} << gamma;
    // Start and end tag exist but there is no text between them to replace, so the value has to be
    // inserted at that point.
    QTest::newRow("an element with nothing in it")
        << QByteArray("<root><devicePreferences><windowMode></windowMode>"
                      "</devicePreferences></root>")
        << Changes{{"Device Settings", "windowMode", 0, "2"}}
        << QByteArray("<root><devicePreferences><windowMode>2</windowMode>"
                      "</devicePreferences></root>");
    // Я is the two bytes 0xD0 and 0xAF in UTF-8, written as one decimal reference each, 208 and
    // 175. The < becomes &lt;, and the tabs around the old value stay.
    QTest::newRow("letters outside ASCII and markup, written as the game writes them")
        << QByteArray("<root><graphicsPreferences><entry><label>PRESET_NAME</label>"
                      "<activeOption>\tx\t</activeOption></entry></graphicsPreferences></root>")
        << Changes{{"Graphics Settings", "PRESET_NAME", 0, "Я<"}}
        << QByteArray("<root><graphicsPreferences><entry><label>PRESET_NAME</label>"
                      "<activeOption>\t&#208;&#175;&lt;\t</activeOption></entry>"
                      "</graphicsPreferences></root>");
    // The number in a change counts the elements of that key from 0, so 1 means the second
    // windowMode. Both hold the same value, and nothing but this count tells them apart.
    QTest::newRow("the second of a repeated key")
        << QByteArray("<root><devicePreferences><windowMode>1</windowMode>"
                      "<windowMode>1</windowMode></devicePreferences></root>")
        << Changes{{"Device Settings", "windowMode", 1, "0"}}
        << QByteArray("<root><devicePreferences><windowMode>1</windowMode>"
                      "<windowMode>0</windowMode></devicePreferences></root>");
}

// Every byte of the file stays but the text of the elements whose value changes.
void ConfigEditorTest::change_touchesOnlyTheChangedTexts()
{
    QFETCH(QByteArray, before);
    QFETCH(Changes, changes);
    QFETCH(QByteArray, after);
    // Works on content in memory and returns the new content. The name given first is not that of
    // an existing file.
    const std::string changed =
        ConfigEditor().withChangedSettings("p.xml", before.toStdString(), changes);
    QCOMPARE(QByteArray::fromStdString(changed), after);
}

// Where a save would warn and go on, withChangedSettings throws, so a caller does not receive
// content with some of its changes missing.
void ConfigEditorTest::change_refusesWhatItCannotPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Changes>("changes");
    // gamma holds a child and no text, and FAR_PLANE has no activeOption. windowMode is the one
    // setting here that could be changed.
    const QByteArray file = "<root><devicePreferences><windowMode>1</windowMode>"
                            "<gamma><x/></gamma></devicePreferences><graphicsPreferences>"
                            "<entry><label>FAR_PLANE</label></entry></graphicsPreferences></root>";
    QTest::newRow("a setting the file lacks")
        << file << Changes{{"Sound Settings", "masterVolume", 0, "1"}};
    // windowMode is present once, as occurrence 0, so occurrence 1 is refused rather than applied
    // to the nearest element.
    QTest::newRow("an occurrence the file lacks")
        << file << Changes{{"Device Settings", "windowMode", 1, "0"}};
    // Stricter than saving, which writes a value next to child elements and keeps them.
    QTest::newRow("an element holding another element")
        << file << Changes{{"Device Settings", "gamma", 0, "1"}};
    QTest::newRow("an entry without its option")
        << file << Changes{{"Graphics Settings", "FAR_PLANE", 0, "1"}};
    // There is nothing to change, and still the call must fail: the content is checked for its
    // root element even with an empty list.
    QTest::newRow("no settings file") << QByteArray("<other/>") << Changes{};
}

void ConfigEditorTest::change_refusesWhatItCannotPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(Changes, changes);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ConfigEditor().withChangedSettings(
                                                     "p.xml", before.toStdString(), changes));
}

// The tests run without a QCoreApplication object. The moc output is included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(ConfigEditorTest)
#include "tst_configeditor.moc"
