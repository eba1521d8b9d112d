/*
 * Tests FileValidator through its one entry point, validateFile, from files it refuses outright to
 * the exact text and order of its value warnings. Most tests change one thing in a clean
 * preferences document, write it into a temporary folder and compare the whole result. Qt runs a
 * slot once for each row of the table that the slot of the same name with "_data" builds. Messages
 * are compared word for word, so a change of wording in the validator has to be made here too.
 */
#include "storage/pathtext.h"
#include "testenvironment.h"
#include "validation/filevalidator.h"
#include "validatorfixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>

namespace {

// toStdString gives UTF-8 whatever the system's code page is, so Cyrillic names are not lost on
// the way to the validator.
std::filesystem::path toPath(const QString& path)
{
    return utf8ToPath(path.toStdString());
}

// Makes the warnings comparable with QCOMPARE, which prints string lists readably. Bytes that are
// not valid UTF-8 turn into replacement characters here, so a test about such bytes must compare
// the raw text.
QStringList toList(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

// Writes the document as a.xml in the working folder of env, replacing what an earlier call left
// there, and validates that file. The environment must stay alive during the call, since its end
// removes the folder.
ValidationResult validate(const TestEnvironment& env, const QByteArray& xml)
{
    return FileValidator().validateFile(toPath(env.writeFile(QStringLiteral("a.xml"), xml)));
}

// The order matters: values_everyCheckInOrder builds its expected warnings by walking this list,
// so it has to follow the order in which the validator reports these keys.
const QStringList soundKeys = {
    "masterVolume",           "volume_micVivox",    "volume_vehicles",     "volume_music",
    "volume_effects",         "volume_ambient",     "volume_gui",          "volume_voice",
    "volume_masterFadeVivox", "volume_masterVivox", "volume_music_hangar", "volume_ev_ambient",
    "volume_ev_effects",      "volume_ev_gui",      "volume_ev_music",     "volume_ev_vehicles",
    "volume_ev_voice"};
// Also in reporting order; these come after the device values.
const QStringList graphicsKeys = {"colorGradingStrength", "brightnessDeferred", "contrastDeferred",
                                  "saturationDeferred"};

// Without a top-level root the validator gives this as its single value warning, beside the
// structure message that says the same.
const QString noRootWarning =
    QStringLiteral("Помилка: Відсутній <root> елемент для перевірки значень.");

} // namespace

class FileValidatorTest : public QObject
{
    Q_OBJECT

private slots:
    void validateFile_refusesWhatIsNoWellFormedFile_data();
    void validateFile_refusesWhatIsNoWellFormedFile();
    void validateFile_statusErrorIsThrown();
    void validateFile_realisticFileIsClean();
    void validateFile_cyrillicPathWithSpaces();
    void structure_data();
    void structure();
    void values_boundaries_data();
    void values_boundaries();
    void values_everyCheckInOrder_data();
    void values_everyCheckInOrder();
    void values_onlyWhereTheKeysBelong_data();
    void values_onlyWhereTheKeysBelong();
    void validateFile_survivesHostileInput_data();
    void validateFile_survivesHostileInput();
    void validateFile_largeFile();
};

// Each row names a way to make the path, the bytes for the file where there is one, and the full
// message. The number at the end of the XML messages is a byte offset into the file.
void FileValidatorTest::validateFile_refusesWhatIsNoWellFormedFile_data()
{
    QTest::addColumn<QString>("setup"); // how the path is made, see below
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // "%path" stands for the path in UTF-8

    QTest::newRow("missing") << "none" << QByteArray() << "Файл не знайдено: %path";
    // The path goes on below a.xml, which is a file and not a folder. This must read as an
    // ordinary missing file and not throw.
    QTest::newRow("below a regular file")
        << "below file" << QByteArray() << "Файл не знайдено: %path";
    // The text ends right after the colon and a blank, because the path put into it is empty.
    QTest::newRow("empty path") << "empty path" << QByteArray() << "Файл не знайдено: ";
    QTest::newRow("folder") << "folder" << QByteArray() << "Шлях не є файлом: %path";
#ifndef Q_OS_WIN // Windows keeps named pipes out of the file system
    QTest::newRow("named pipe") << "fifo" << QByteArray() << "Шлях не є файлом: %path";
#endif
    QTest::newRow("empty file") << "file" << QByteArray("")
                                << "Помилка XML: No document element found (позиція 0)";
    // With no element at all the offset is the length of the input: two blanks, a line feed and a
    // blank make 4.
    QTest::newRow("blanks") << "file" << QByteArray("  \n ")
                            << "Помилка XML: No document element found (позиція 4)";
    QTest::newRow("text without element") << "file" << QByteArray("just text")
                                          << "Помилка XML: No document element found (позиція 9)";
    // Offset 11 is the "r" of "</root>": "<root>" takes 0 to 5, "<a>" 6 to 8, and "</" 9 and 10.
    QTest::newRow("mismatched end tag") << "file" << QByteArray("<root><a></root>")
                                        << "Помилка XML: Start-end tags mismatch (позиція 11)";
    // Chopping 8 bytes leaves size - 8 of them, the last at offset size - 9, which is the position
    // expected.
    QTest::newRow("unclosed root") << "file" << cleanPreferences().chopped(8)
                                   << QString("Помилка XML: Start-end tags mismatch (позиція %1)")
                                          .arg(cleanPreferences().size() - 9);
    // Offset 8 is the 1 that stands where a quote must open the attribute's value.
    QTest::newRow("bad attribute") << "file" << QByteArray("<root a=1/>")
                                   << "Помилка XML: Error parsing element attribute (позиція 8)";
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    // All 16 are passed over in search of an element.
    QTest::newRow("binary") << "file" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                            << "Помилка XML: No document element found (позиція 16)";
}

// Makes the path as the row asks, then checks that a refusal leaves the later parts of the result
// untouched.
void FileValidatorTest::validateFile_refusesWhatIsNoWellFormedFile()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TestEnvironment env;

    // Nothing is created here, so the "none" rows keep a path that does not exist. The other
    // setups put something at this path or change it.
    QString path = env.workDir() + QStringLiteral("/a.xml");
    if (setup == "below file")
        path =
            env.writeFile(QStringLiteral("a.xml"), cleanPreferences()) + QStringLiteral("/b.xml");
    else if (setup == "empty path")
        path.clear();
    else if (setup == "folder")
        QVERIFY(QDir().mkpath(path));
#ifndef Q_OS_WIN
    else if (setup == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    else if (setup == "file")
        env.writeFile(QStringLiteral("a.xml"), bytes);

    const ValidationResult result = FileValidator().validateFile(toPath(path));
    QCOMPARE(result.xmlValid, false);
    // Both sides are compared as UTF-16 text, after the path has been put into the expected
    // message.
    QCOMPARE(QString::fromStdString(result.xmlMessage), QString(message).replace("%path", path));
    // Structure and values are not looked at once the XML is refused: the flag stays false and
    // both texts stay empty.
    QCOMPARE(result.structureValid, false);
    QVERIFY(result.structureMessage.empty());
    QVERIFY(result.valueWarnings.empty());
}

// When the system cannot even tell what a path is, validateFile lets the filesystem_error through
// instead of reporting a missing file.
void FileValidatorTest::validateFile_statusErrorIsThrown()
{
    // The skip leaves the whole function, so where links cannot be made the check of the long name
    // does not run either.
    SKIP_WITHOUT_SYMBOLIC_LINKS();
    TestEnvironment env;
    const std::filesystem::path loop = toPath(env.workDir()) / "loop.xml";
    // The link points to itself, so following it never reaches a file and the status query fails
    // with an error other than "not found".
    std::filesystem::create_symlink(loop, loop);
    QVERIFY_THROWS_EXCEPTION(std::filesystem::filesystem_error, FileValidator().validateFile(loop));

    // Common file systems allow 255 bytes in a name; 300 is beyond that, so the query itself
    // fails.
    const std::filesystem::path tooLong = toPath(env.workDir()) / std::string(300, 'x');
    QVERIFY_THROWS_EXCEPTION(std::filesystem::filesystem_error,
                             FileValidator().validateFile(tooLong));
}

// Guards against false alarms: a full document from the test data must pass with the structure
// message "OK" and an empty warning list.
void FileValidatorTest::validateFile_realisticFileIsClean()
{
    const ValidationResult result = FileValidator().validateFile(
        toPath(testDataPath(QStringLiteral("preferences_realistic.xml"))));
    QVERIFY(result.xmlValid);
    QVERIFY(result.xmlMessage.empty());
    QVERIFY(result.structureValid);
    QCOMPARE(result.structureMessage, std::string("OK"));
    QCOMPARE(toList(result.valueWarnings), QStringList());
}

// Checks that a path with Cyrillic letters and blanks works in both directions: it opens the right
// file, and it comes back unharmed inside a message.
void FileValidatorTest::validateFile_cyrillicPathWithSpaces()
{
    TestEnvironment env;
    // The value 131 is one above the limit, so the warning proves that the content of this very
    // file was read.
    const QString present =
        env.writeFile(QStringLiteral("Мої конфіги/мій файл.xml"), preferencesWith("fov", "131"));
    const ValidationResult found = FileValidator().validateFile(toPath(present));
    QVERIFY(found.xmlValid);
    QCOMPARE(toList(found.valueWarnings),
             QStringList{"<fov>: '131'. Нетипове значення (очікується 50-130)."});

    // The folder exists by now and just the file is missing, so the message depends on the file
    // name alone.
    const QString absent = env.workDir() + QStringLiteral("/Мої конфіги/немає тут.xml");
    const ValidationResult missing = FileValidator().validateFile(toPath(absent));
    QCOMPARE(QString::fromStdString(missing.xmlMessage), "Файл не знайдено: " + absent);
}

// A missing section makes the structure invalid, while a missing sub-section is only mentioned in
// the message and leaves it valid. Value checks go on in whatever sections remain.
void FileValidatorTest::structure_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("warnings");

    const QString badVolume = "<masterVolume>: '2'. Очікується [0.0, 1.0].";
    const QString badFov = "<fov>: '131'. Нетипове значення (очікується 50-130).";
    // Both tags are renamed together so that the document stays well-formed and fails only on the
    // name of its top element.
    QByteArray renamed = cleanPreferences();
    renamed.replace("<root>", "<preferences>").replace("</root>", "</preferences>");
    QByteArray upperCase = cleanPreferences();
    upperCase.replace("<root>", "<Root>").replace("</root>", "</Root>");

    QTest::newRow("complete") << cleanPreferences() << true << "OK" << QStringList();
    QTest::newRow("declaration and comment first")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved -->\n" + cleanPreferences()
        << true << "OK" << QStringList();
    QTest::newRow("top element not root")
        << renamed << false << "Відсутній кореневий елемент <root>." << QStringList{noRootWarning};
    QTest::newRow("names are case-sensitive")
        << upperCase << false << "Відсутній кореневий елемент <root>."
        << QStringList{noRootWarning};
    // The search for root does not go down: a complete document inside another element counts as
    // having none.
    QTest::newRow("root below the top element")
        << "<wrapper>" + cleanPreferences() + "</wrapper>" << false
        << "Відсутній кореневий елемент <root>." << QStringList{noRootWarning};
    // Two removals give two sentences, graphics before device. Each sentence ends with a blank, so
    // the expected text ends with one too.
    QTest::newRow("no graphics and no device section, values still checked")
        << without(without(preferencesWith("masterVolume", "2"), "graphicsPreferences"),
                   "devicePreferences")
        << false << "Відсутня секція <graphicsPreferences>. Відсутня секція <devicePreferences>. "
        << QStringList{badVolume};
    QTest::newRow("no scripts section")
        << preferencesWithout("scriptsPreferences") << false
        << "Відсутня секція <scriptsPreferences>. " << QStringList();
    // Valid stays true here although the message is not "OK", so callers cannot take the message
    // as the verdict.
    QTest::newRow("only soundPrefs missing, fov still checked")
        << without(preferencesWith("fov", "131"), "soundPrefs") << true
        << "Відсутня підсекція <soundPrefs> всередині <scriptsPreferences>. "
        << QStringList{badFov};
    QTest::newRow("both sub-sections missing")
        << without(preferencesWithout("controlMode"), "soundPrefs") << true
        << "Відсутня підсекція <soundPrefs> всередині <scriptsPreferences>. "
           "Відсутня підсекція <controlMode> всередині <scriptsPreferences>. "
        << QStringList();
    // The section alone makes the result false; the sub-section adds its sentence after it.
    QTest::newRow("section and sub-section missing")
        << without(preferencesWithout("controlMode"), "devicePreferences") << false
        << "Відсутня секція <devicePreferences>. "
           "Відсутня підсекція <controlMode> всередині <scriptsPreferences>. "
        << QStringList();
}

// Compares all five fields of the result, so a row also fails on a warning it did not list.
void FileValidatorTest::structure()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    QFETCH(QStringList, warnings);
    TestEnvironment env;

    const ValidationResult result = validate(env, xml);
    QVERIFY(result.xmlValid);
    QVERIFY(result.xmlMessage.empty());
    QCOMPARE(result.structureValid, valid);
    QCOMPARE(QString::fromStdString(result.structureMessage), message);
    QCOMPARE(toList(result.valueWarnings), warnings);
}

// Each row puts one content into one key of a clean document. The values sit on both sides of a
// limit, such as 640 and 639, so a limit moved by one step shows up.
void FileValidatorTest::values_boundaries_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning"); // empty: none

    // These endings start with the closing quote; a row puts the key, the opening quote and the
    // value in front, as in "<fov>: '49.9" + fov.
    const QString volume = "'. Очікується [0.0, 1.0].";
    const QString number = "'. Очікується число.";
    const QString integer = "'. Очікується ціле число.";
    const QString fov = "'. Нетипове значення (очікується 50-130).";
    const QString refresh = "'. Нетипове значення (очікується 50-240).";
    const QString graphics = "'. Нетипове значення (очікується ~[0.0, 1.0]).";

    // Blanks around a number do not count when it is checked.
    QTest::newRow("volume with spaces") << "masterVolume" << QByteArray("  0.75  ") << "";
    QTest::newRow("volume 0") << "volume_gui" << QByteArray("0") << "";
    QTest::newRow("volume 1") << "volume_gui" << QByteArray("1") << "";
    QTest::newRow("volume 1.01") << "masterVolume" << QByteArray("1.01")
                                 << "<masterVolume>: '1.01" + volume;
    QTest::newRow("volume below 0")
        << "volume_ev_voice" << QByteArray("-0.01") << "<volume_ev_voice>: '-0.01" + volume;
    // Blanks are ignored for the check but kept in the quote, so the tab and the trailing blank
    // show up in the warning.
    QTest::newRow("text quoted as stored")
        << "masterVolume" << QByteArray("\t1.01 ") << "<masterVolume>: '\t1.01 " + volume;
    QTest::newRow("empty volume") << "masterVolume" << QByteArray("")
                                  << "<masterVolume>: '" + number;
    // The references are bytes and not characters: 208 and 158 are D0 9E, the UTF-8 form of the
    // first letter, 208 and 187 are D0 BB, the second, and 49 is the digit 1. The warning must
    // show them joined into letters.
    QTest::newRow("letters the game wrote as one reference per byte")
        << "masterVolume" << QByteArray("&#208;&#158;&#208;&#187;&#49;")
        << QStringLiteral("<masterVolume>: 'Ол1") + number;
    QTest::newRow("volume with decimal comma")
        << "volume_music" << QByteArray("0,5") << "<volume_music>: '0,5" + number;
    // CDATA counts as text, so this is the number 2 and fails on the range, not on being no
    // number.
    QTest::newRow("volume in CDATA")
        << "masterVolume" << QByteArray("<![CDATA[2]]>") << "<masterVolume>: '2" + volume;
    // The text of a nested element is not taken as the value, so the quote is empty as it is for
    // an empty volume.
    QTest::newRow("volume holding an element")
        << "masterVolume" << QByteArray("<v>0.5</v>") << "<masterVolume>: '" + number;
    QTest::newRow("fov 50") << "fov" << QByteArray("50") << "";
    QTest::newRow("fov 130") << "fov" << QByteArray("130") << "";
    QTest::newRow("fov 130.5") << "fov" << QByteArray("130.5") << "<fov>: '130.5" + fov;
    QTest::newRow("fov 49.9") << "fov" << QByteArray("49.9") << "<fov>: '49.9" + fov;
    // A C-style number parser accepts "nan", and it would pass careless range comparisons because
    // each of them is false; here it counts as no number.
    QTest::newRow("fov nan") << "fov" << QByteArray("nan") << "<fov>: 'nan" + number;
    QTest::newRow("windowMode 0") << "windowMode" << QByteArray("0") << "";
    QTest::newRow("windowMode 2") << "windowMode" << QByteArray(" 2 ") << "";
    QTest::newRow("windowMode 3") << "windowMode" << QByteArray("3")
                                  << "<windowMode>: '3'. Очікується 0, 1, або 2.";
    QTest::newRow("windowMode -1")
        << "windowMode" << QByteArray("-1") << "<windowMode>: '-1'. Очікується 0, 1, або 2.";
    // Whole-number keys refuse a decimal point even when the fraction is zero.
    QTest::newRow("windowMode 1.0")
        << "windowMode" << QByteArray("1.0") << "<windowMode>: '1.0" + integer;
    QTest::newRow("windowedWidth 640") << "windowedWidth" << QByteArray("640") << "";
    QTest::newRow("windowedWidth 639")
        << "windowedWidth" << QByteArray("639") << "<windowedWidth>: '639'. Очікується >= 640.";
    // The value is above 2147483647, the largest 32-bit integer, so it is reported as no integer
    // and not wrapped into some other number.
    QTest::newRow("windowedWidth beyond 32 bits") << "windowedWidth" << QByteArray("99999999999")
                                                  << "<windowedWidth>: '99999999999" + integer;
    QTest::newRow("windowedHeight 480") << "windowedHeight" << QByteArray("480") << "";
    QTest::newRow("fullscreenWidth 800") << "fullscreenWidth" << QByteArray("800") << "";
    QTest::newRow("fullscreenHeight 600") << "fullscreenHeight" << QByteArray("600") << "";
    // The warning names 50-240, but it appears only outside 10 to 400: 9 and 401 get it, while 10,
    // 45 and 400 pass.
    QTest::newRow("fullscreenRefresh 9")
        << "fullscreenRefresh" << QByteArray("9") << "<fullscreenRefresh>: '9" + refresh;
    QTest::newRow("fullscreenRefresh 10") << "fullscreenRefresh" << QByteArray("10") << "";
    QTest::newRow("fullscreenRefresh 45") << "fullscreenRefresh" << QByteArray("45") << "";
    QTest::newRow("fullscreenRefresh 400") << "fullscreenRefresh" << QByteArray("400") << "";
    QTest::newRow("fullscreenRefresh 401")
        << "fullscreenRefresh" << QByteArray("401") << "<fullscreenRefresh>: '401" + refresh;
    // The whole text has to be a number; leading digits are not enough.
    QTest::newRow("fullscreenRefresh 60Hz")
        << "fullscreenRefresh" << QByteArray("60Hz") << "<fullscreenRefresh>: '60Hz" + integer;
    // The limits here are looser than the text of the warning: 1.2 and 1.5 pass, and 1.6 is
    // reported.
    QTest::newRow("colorGradingStrength 1.2") << "colorGradingStrength" << QByteArray("1.2") << "";
    QTest::newRow("contrastDeferred 1.5") << "contrastDeferred" << QByteArray("1.5") << "";
    QTest::newRow("colorGradingStrength 1.6")
        << "colorGradingStrength" << QByteArray("1.6") << "<colorGradingStrength>: '1.6" + graphics;
    QTest::newRow("brightnessDeferred below 0")
        << "brightnessDeferred" << QByteArray("-0.1") << "<brightnessDeferred>: '-0.1" + graphics;
    QTest::newRow("saturationDeferred word")
        << "saturationDeferred" << QByteArray("high") << "<saturationDeferred>: 'high" + number;
    // Only the first 100 bytes of an absurdly long value are quoted, never half a character.
    QTest::newRow("100-byte value quoted whole")
        << "masterVolume" << QByteArray(100, 'x')
        << "<masterVolume>: '" + QString(100, 'x') + number;
    // 4 << 20 is 4194304 digits, far more than a double can hold, so the value counts as no
    // number. The quote is 100 digits and the mark for the cut.
    QTest::newRow("4 MB value cut short") << "masterVolume" << QByteArray(4 << 20, '7')
                                          << "<masterVolume>: '" + QString(100, '7') + "…" + number;
    // The value is 1 + 80 * 2 = 161 bytes. "x" and 49 letters make 99 bytes; a 50th letter would
    // end at 101, past the limit, so it is dropped whole.
    QTest::newRow("long Cyrillic value cut between letters")
        << "fov" << ("x" + QStringLiteral("ж").repeated(80)).toUtf8()
        << "<fov>: 'x" + QStringLiteral("ж").repeated(49) + "…" + number;
}

void FileValidatorTest::values_boundaries()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);
    TestEnvironment env;

    const ValidationResult result = validate(env, preferencesWith(key, content));
    // An empty text in the row means that the list must be empty, not that it holds an empty
    // warning.
    QCOMPARE(toList(result.valueWarnings),
             warning.isEmpty() ? QStringList() : QStringList{warning});
    // A value out of range never touches the verdict on the structure in these rows.
    QVERIFY(result.structureValid);
}

// Builds two documents in which all 28 checked keys are wrong at once, to pin down the order of
// the warnings and to show that one finding does not hide another.
void FileValidatorTest::values_everyCheckInOrder_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("warnings");

    // These keys need a bad value of their own: each is one step past its limit, where the sound
    // and graphics keys share one value.
    const QList<QPair<QString, QByteArray>> outside = {{"windowMode", "3"},
                                                       {"windowedWidth", "639"},
                                                       {"windowedHeight", "479"},
                                                       {"fullscreenWidth", "799"},
                                                       {"fullscreenHeight", "599"},
                                                       {"fullscreenRefresh", "401"},
                                                       {"fov", "131"}};
    QByteArray allOutside = cleanPreferences();
    QByteArray allWords = cleanPreferences();
    // 1.6 is above the volume limit of 1.0 and above the 1.5 that graphics values may still have.
    // The fov content set here is replaced in the next loop.
    for (const QString& key : soundKeys + graphicsKeys + QStringList{"fov"}) {
        allOutside = withContent(allOutside, key, "1.6");
        allWords = withContent(allWords, key, "x");
    }
    for (const auto& [key, value] : outside) {
        allOutside = withContent(allOutside, key, value);
        allWords = withContent(allWords, key, "x");
    }

    QStringList outsideWarnings;
    QStringList wordWarnings;
    // Expected order: the sound keys, then fov, the device values and last the graphics values.
    for (const QString& key : soundKeys) {
        outsideWarnings << "<" + key + ">: '1.6'. Очікується [0.0, 1.0].";
        wordWarnings << "<" + key + ">: 'x'. Очікується число.";
    }
    outsideWarnings << "<fov>: '131'. Нетипове значення (очікується 50-130)."
                    << "<windowMode>: '3'. Очікується 0, 1, або 2."
                    << "<windowedWidth>: '639'. Очікується >= 640."
                    << "<windowedHeight>: '479'. Очікується >= 480."
                    << "<fullscreenWidth>: '799'. Очікується >= 800."
                    << "<fullscreenHeight>: '599'. Очікується >= 600."
                    << "<fullscreenRefresh>: '401'. Нетипове значення (очікується 50-240).";
    wordWarnings << "<fov>: 'x'. Очікується число.";
    // The device values are whole numbers, so their text differs from the one for fov, sound and
    // graphics.
    for (const QString& key :
         QStringList{"windowMode", "windowedWidth", "windowedHeight", "fullscreenWidth",
                     "fullscreenHeight", "fullscreenRefresh"})
        wordWarnings << "<" + key + ">: 'x'. Очікується ціле число.";
    for (const QString& key : graphicsKeys) {
        outsideWarnings << "<" + key + ">: '1.6'. Нетипове значення (очікується ~[0.0, 1.0]).";
        wordWarnings << "<" + key + ">: 'x'. Очікується число.";
    }

    QTest::newRow("every value out of range") << allOutside << outsideWarnings;
    QTest::newRow("no value a number") << allWords << wordWarnings;
}

void FileValidatorTest::values_everyCheckInOrder()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, warnings);
    TestEnvironment env;
    // 17 sound keys, fov, 6 device values and 4 graphics values make 28. The count catches a key
    // dropped from the lists above, which would otherwise shrink input and expectation alike.
    QCOMPARE(warnings.size(), 28);
    QCOMPARE(toList(validate(env, xml).valueWarnings), warnings);
}

// Checks where the validator looks for a key: in its own section, at the first match, and without
// a word when the key is absent.
void FileValidatorTest::values_onlyWhereTheKeysBelong_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("warnings");

    const QString badVolume = "<masterVolume>: '2'. Очікується [0.0, 1.0].";
    // The content closes fov early, puts a volume beside it and opens a second fov, which the
    // document's own end tag closes. The result is well-formed, with a bad volume outside
    // soundPrefs.
    const QByteArray strayVolume =
        withContent(cleanPreferences(), "fov", "95</fov><masterVolume>2</masterVolume><fov>");
    QTest::newRow("volume outside soundPrefs is not checked") << strayVolume << QStringList();
    // The content closes the first masterVolume and opens another. The first holds 0.5, which is
    // fine, and the 2 in the second goes unnoticed.
    QTest::newRow("only the first of repeated keys is checked")
        << withContent(cleanPreferences(), "masterVolume", "0.5</masterVolume><masterVolume>2")
        << QStringList();
    QTest::newRow("a repeated key is checked once")
        << withContent(cleanPreferences(), "masterVolume", "2</masterVolume><masterVolume>2")
        << QStringList{badVolume};
    // Three values are bad, but windowMode goes away with its section, so two warnings remain.
    QTest::newRow("a missing section skips only its own keys")
        << without(withContent(withContent(preferencesWith("masterVolume", "2"), "windowMode", "7"),
                               "saturationDeferred", "9"),
                   "devicePreferences")
        << QStringList{badVolume,
                       "<saturationDeferred>: '9'. Нетипове значення (очікується ~[0.0, 1.0])."};
    // Two bad values of the same section, the first of them not even a number: both must be
    // reported.
    QTest::newRow("a finding on windowMode does not stop the device checks")
        << withContent(preferencesWith("windowMode", "x"), "fullscreenRefresh", "5")
        << QStringList{"<windowMode>: 'x'. Очікується ціле число.",
                       "<fullscreenRefresh>: '5'. Нетипове значення (очікується 50-240)."};
    // The bad fov shows that the checks did run, so the silence about the two removed keys means
    // something.
    QTest::newRow("absent keys are skipped silently")
        << without(without(preferencesWith("fov", "20"), "masterVolume"), "windowMode")
        << QStringList{"<fov>: '20'. Нетипове значення (очікується 50-130)."};
}

void FileValidatorTest::values_onlyWhereTheKeysBelong()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, warnings);
    TestEnvironment env;
    QCOMPARE(toList(validate(env, xml).valueWarnings), warnings);
}

// Input meant to exhaust or confuse the parser. It must end in an ordinary result, with at most
// one warning, and not in a crash.
void FileValidatorTest::validateFile_survivesHostileInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("xmlValid");
    QTest::addColumn<QByteArray>("firstWarning"); // raw bytes; empty: no warnings

    QByteArray deep = cleanPreferences();
    // A walk that calls itself for each level would need 100000 nested calls, enough to threaten
    // the stack.
    const int depth = 100000;
    deep.insert(deep.indexOf("</root>"),
                QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth));
    QTest::newRow("deeply nested elements") << deep << true << QByteArray();

    // The same depth without end tags, so the parser has to give up while all the levels are still
    // open.
    QByteArray unclosedDeep = "<root>" + QByteArray("<a>").repeated(depth);
    QTest::newRow("deeply nested, never closed") << unclosedDeep << false << QByteArray();

    // These three bytes form no UTF-8 character; the warning has to quote them exactly as they are
    // in the file.
    QTest::newRow("invalid UTF-8 in a value")
        << preferencesWith("masterVolume", "\xff\xfe\xc3") << true
        << QByteArray("<masterVolume>: '\xff\xfe\xc3'. Очікується число.");

    // FF FE marks little-endian UTF-16. The units are copied as they lie in memory, two bytes
    // each, so mark and text agree on a little-endian machine. The warning is expected in UTF-8,
    // which shows that the text was converted.
    QByteArray utf16("\xff\xfe", 2);
    const QString text = QString::fromUtf8(preferencesWith("fov", "сто"));
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with byte-order mark")
        << utf16 << true << QByteArray("<fov>: 'сто'. Очікується число.");

    // "<root>" is 6 bytes, the zeros 2 and "</root>" 7, together 15. Without the length the array
    // would stop at the first zero and hold the start tag alone.
    QTest::newRow("NUL bytes inside")
        << QByteArray("<root>\0\0</root>", 15) << false << QByteArray();
}

void FileValidatorTest::validateFile_survivesHostileInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, xmlValid);
    QFETCH(QByteArray, firstWarning);
    TestEnvironment env;

    const ValidationResult result = validate(env, bytes);
    QCOMPARE(result.xmlValid, xmlValid);
    if (!xmlValid) {
        // rfind from position 0 can match only at the start, so this tests the prefix. The rest of
        // the message is left open.
        QVERIFY(result.xmlMessage.rfind("Помилка XML: ", 0) == 0);
        return;
    }
    if (firstWarning.isEmpty()) {
        QVERIFY(result.valueWarnings.empty());
    } else {
        // The count comes first because front() on an empty vector is undefined; QCOMPARE leaves
        // the function when it fails.
        QCOMPARE(result.valueWarnings.size(), std::size_t(1));
        // Compared as bytes, since a conversion to QString would replace the invalid ones and hide
        // a difference.
        QCOMPARE(QByteArray::fromStdString(result.valueWarnings.front()), firstWarning);
    }
}

// Checks that size alone breaks nothing: a document of tens of megabytes must be read to the end
// and still give its one warning.
void FileValidatorTest::validateFile_largeFile()
{
    TestEnvironment env;
    // About 50 MB of graphics records in front of a bad value.
    QByteArray xml = preferencesWith("fullscreenRefresh", "500");
    const QByteArray record =
        "\t\t<entry><label>\tSOME_QUALITY\t</label><activeOption>\t1\t</activeOption></entry>\n";
    // A record is 79 bytes, and 52428800 / 79 gives 663655 copies, or 52428745 bytes. The
    // insertion point lies inside the graphics section, so the document stays well-formed.
    xml.insert(xml.indexOf("</graphicsPreferences>"),
               record.repeated(50 * 1024 * 1024 / record.size()));
    // Fails the test if the section's end tag or the record ever changes so that the document is
    // no longer large.
    QVERIFY(xml.size() > 50 * 1000 * 1000);

    const ValidationResult result = validate(env, xml);
    QVERIFY(result.xmlValid);
    QCOMPARE(result.structureMessage, std::string("OK"));
    // The value stands behind all the records, so this warning proves that the parser got past
    // them.
    QCOMPARE(toList(result.valueWarnings),
             QStringList{"<fullscreenRefresh>: '500'. Нетипове значення (очікується 50-240)."});
}

// Runs the slots without creating an application object, so tests added here cannot rely on an
// event loop.
QTEST_APPLESS_MAIN(FileValidatorTest)
#include "tst_filevalidator.moc"
