/*
 * Drives the main window's two compare actions from trigger to final message box, against real
 * files. A test writes the game's file, builds the window, writes the config or backup to compare,
 * queues its answers in a ModalResponder and only then triggers the action. The dialogs, the
 * transfer and any restore run inside that call, so the checks can follow directly after it. What
 * they look at is the boxes shown, the log lines, the operation records, the game file's bytes and
 * the copies in the restore folder. The static helpers below find rows in the comparison dialog
 * and turn XML into flat lists, so that a change in one value can be told from a change anywhere
 * else.
 */
#include "app/mainwindow.h"
#include "commandtesting.h"
#include "gamebytes.h"
#include "heldopenfile.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <pugixml.hpp>

// Lets QVariant carry an OperationRecord. The macro specializes a Qt template, so it has to stay
// at namespace scope, outside any function or class.
Q_DECLARE_METATYPE(OperationRecord)

// Taking chosen settings from a comparison into the game's file, and comparing a backup, driven
// through the main window.
class TransferCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the private slots through the meta-object and runs them as tests, so a new
    // test needs a declaration here and no other registration.
    void transfer_changesOnlyTheCheckedValues();
    void transfer_givesTheGameItsOwnBytes();
    void transfer_twoRowsChangeOnlyTheirText();
    // A slot ending in _data is not a test itself: it fills the table for the slot with the same
    // name without the suffix, which then runs once per row.
    void transfer_gameFileChangedMeanwhile_data();
    void transfer_gameFileChangedMeanwhile();
    void transfer_gameRewroteNumbersInItsOwnForm();
    void transfer_gameWritesItsFileBeforeTheReplacement();
    void transfer_writeRefused_data();
    void transfer_writeRefused();
    void compareBackup_cancelled();
    void compareBackup_restoresFromThere();
};

// The player's file: private data all around the known settings, which have a repeated key, a
// value with white space around it and a graphics entry without activeOption.
static const QByteArray gameFile = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- last login from 10.1.2.3 -->
<root>
	<login>player@example.com</login>
	<scriptsPreferences>
		<soundPrefs>
			<masterVolume owner="me">0.5</masterVolume>
			<volume_music> 0.4 </volume_music>
			<soundMode>1</soundMode>
			<masterVolume>0.1</masterVolume>
		</soundPrefs>
		<controlMode>
			<sniperMode><camera><horzInvert>false</horzInvert><sensitivity>0.5</sensitivity></camera></sniperMode>
		</controlMode>
		<accounts><account name="Player_1"><filters>7</filters></account></accounts>
	</scriptsPreferences>
	<graphicsPreferences>
		<graphicsSettingsVersion>3</graphicsSettingsVersion>
		<entry><label>TEXTURE_QUALITY</label><activeOption>2</activeOption></entry>
		<entry><label>HAVOK_ENABLED</label></entry>
	</graphicsPreferences>
	<devicePreferences>
		<windowMode>1</windowMode>
		<gamma>1.2</gamma>
	</devicePreferences>
	<keyMappings><fire>MOUSE0</fire></keyMappings>
</root>
)";

// A friend's config: six settings can be taken; read-only ones, a refused value and one the game
// has no place for cannot.
static const QByteArray friendFile = R"(<root>
	<login>friend@example.com</login>
	<scriptsPreferences>
		<soundPrefs>
			<masterVolume>0.5</masterVolume>
			<volume_music>0,7</volume_music>
			<soundMode>2</soundMode>
			<masterVolume>0.9</masterVolume>
		</soundPrefs>
		<controlMode><sniperMode><camera><horzInvert>true</horzInvert><sensitivity>0.8</sensitivity></camera></sniperMode></controlMode>
	</scriptsPreferences>
	<graphicsPreferences>
		<graphicsSettingsVersion>4</graphicsSettingsVersion>
		<entry><label>TEXTURE_QUALITY</label><activeOption>0</activeOption></entry>
		<entry><label>HAVOK_ENABLED</label><activeOption>1</activeOption></entry>
	</graphicsPreferences>
	<devicePreferences><windowMode>0</windowMode><gamma>7</gamma></devicePreferences>
</root>
)";

// The log has these two lines first in the tests that get as far as the comparison dialog. Both
// come before the line announcing a transfer or restore, which shows that the file is touched
// after the dialog has closed.
static const QString opening = QStringLiteral("Відкриття порівняння конфігів...");
static const QString closed = QStringLiteral("Вікно порівняння закрито.");
// One title and one text serve for whatever change is found in the game's file. The exact cause
// goes into the operation record, not to the player.
static const QString changedTitle = QStringLiteral("Файл налаштувань гри змінився");
static const QString changedText =
    QStringLiteral("Файл налаштувань гри змінився після порівняння. Відкрийте порівняння ще раз.");

// Resolved against the current directory at each call, so the path follows that directory when it
// changes between tests.
static QString restoredConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

// Hidden files count too, so a leftover copy cannot escape the checks that expect none. A folder
// that does not exist gives an empty list, the same as an empty folder.
static QStringList restorePoints()
{
    return QDir(restoredConfigs()).entryList(QDir::Files | QDir::Hidden);
}

// Looks two levels deep: groups at the top, settings below them. The first row whose first column
// equals the name wins. Callers use the result without a null check, so the name must match the
// displayed text exactly.
static QTreeWidgetItem* rowNamed(QWidget* dialog, const QString& name)
{
    const auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            if (tree->topLevelItem(i)->child(j)->text(0) == name)
                return tree->topLevelItem(i)->child(j);
    return nullptr;
}

// The friend's one screen setting that can be taken starts cleared; checking it makes every row
// that can be taken checked.
static void checkScreenRow(QWidget* dialog)
{
    // The dialog reacts to the new check state at once: the first test reads the raised count from
    // the label straight after this call.
    rowNamed(dialog, QStringLiteral("Режим вікна"))->setCheckState(0, Qt::Checked);
}

// Every element of an XML file in document order: its path, its attributes and its own text,
// trimmed.
static QStringList elementTree(const QString& path)
{
    // Text that does not parse gives the single entry "unreadable". setText finds no element in
    // such a list, so a broken file shows up as a failed check and not as an empty tree.
    pugi::xml_document document;
    if (!document.load_string(readBytes(path).constData()))
        return {QStringLiteral("unreadable")};
    QStringList elements;
    // A std::function, not auto, because the lambda calls itself by name through the captured
    // reference.
    const std::function<void(const pugi::xml_node&, const QString&)> walk =
        [&](const pugi::xml_node& node, const QString& parentPath) {
            // Text nodes are passed over here; their content is picked up through child_value() of
            // the element that holds them.
            for (const pugi::xml_node& child : node.children()) {
                if (child.type() != pugi::node_element)
                    continue;
                const QString path = parentPath + QLatin1Char('/') + child.name();
                QString attributes;
                // Attributes become part of the entry, which keeps the two masterVolume elements
                // apart: ".../masterVolume owner=me | 0.5" and ".../masterVolume | 0.1". The
                // two-argument arg() fills both places in one pass, so a "%1" inside a value would
                // stay as it is.
                for (const pugi::xml_attribute& attribute : child.attributes())
                    attributes += QStringLiteral(" %1=%2").arg(attribute.name(), attribute.value());
                // An element that holds only other elements ends in " | " with nothing after it.
                // Trimming makes " 0.4 " and "0.4" equal, so white space inside a value has to be
                // checked on the raw bytes.
                elements << path + attributes + QStringLiteral(" | ") +
                                QString::fromUtf8(child.child_value()).trimmed();
                // Called after the element's own entry is added, so a parent stands before its
                // children and the list keeps document order.
                walk(child, path);
            }
        };
    walk(document, QString());
    return elements;
}

// Replaces the text of the first entry equal to the given one, old value included; that value is
// what picks out one of several elements with the same path. If there is no such entry, QVERIFY2
// marks the test failed but returns from this helper only, and the caller goes on.
static void setText(QStringList& tree, const QString& element, const QString& text)
{
    const int index = tree.indexOf(element);
    QVERIFY2(index >= 0, qPrintable(element));
    // The 3 is the length of " | ": path, attributes and separator stay, the rest is replaced.
    // "/root/devicePreferences/windowMode | 1" with "0" becomes
    // "/root/devicePreferences/windowMode | 0", at the same index.
    tree[index] = element.left(element.indexOf(QStringLiteral(" | ")) + 3) + text;
}

// trigger() runs the whole command, dialogs included, before it returns. The responder must have
// its answers queued by then, or nothing would answer the dialogs.
static void compareConfig(MainWindow& window)
{
    window.findChild<QAction*>(QStringLiteral("compareConfigAction"))->trigger();
}

// Six rows can be taken: volume_music, the second masterVolume, horzInvert, sensitivity, the
// texture entry's activeOption and windowMode. The first masterVolume is 0.5 in both files, so it
// is no difference. The test adds windowMode, drops sensitivity and expects exactly the other five
// to reach the file.
void TransferCommandTest::transfer_changesOnlyTheCheckedValues()
{
    // Declared ahead of the window, so the environment is destroyed after it. APPDATA and the
    // game's file are likewise in place before the window is built.
    TestEnvironment env;
    // The game's folder has a Cyrillic name, as a Windows user name may make it.
    setEnvironmentText("APPDATA", QDir::toNativeSeparators(
                                      QDir::current().absoluteFilePath(QStringLiteral("Гравець"))));
    // The folders below APPDATA are spelled out because this test points APPDATA at a directory of
    // its own.
    const QString game = QDir::toNativeSeparators(env.writeFile(
        QStringLiteral("Гравець/Wargaming.net/WorldOfTanks/preferences.xml"), gameFile));
    MainWindow window;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/friend.xml"), friendFile);
    QString selectionBefore;
    QString selectionScreenChecked;
    QString selectionAfter;
    QStringList tooltips;
    ModalResponder responder;
    // The answers are used up in the order queued: one for the file dialog, one for the
    // comparison, one for the closing message. The list of boxes checked below has the same three
    // in the same order.
    responder.chooseFile(chosen)
        .act([&](QWidget* dialog) {
            auto* label = dialog->findChild<QLabel*>(QStringLiteral("selectionLabel"));
            selectionBefore = label->text();
            // Read before any row is touched. The first four rows cannot be taken, each for its
            // own reason; the last one can, but starts cleared. Putting the name before the
            // tooltip lets a failed comparison show which row is wrong.
            for (const QString name : {"Версія налаштувань графіки", "Фізика руйнувань Havok",
                                       "Режим звуку", "Гамма", "Режим вікна"})
                tooltips << name + QStringLiteral(": ") + rowNamed(dialog, name)->toolTip(0);
            checkScreenRow(dialog);
            selectionScreenChecked = label->text();
            // Sensitivity is 0.5 in the game's file and 0.8 in the friend's. With its row cleared
            // the count falls from 6 to 5, and the expected tree below has no change for it.
            rowNamed(dialog, QStringLiteral("Снайперський: Чутливість миші"))
                ->setCheckState(0, Qt::Unchecked);
            selectionAfter = label->text();
            // click() runs the dialog's handler directly, so the label has to be read before this
            // line.
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        })
        .press(QMessageBox::Ok);

    compareConfig(window);

    QCOMPARE(responder.unexpected().size(), 0);
    // The friend's screen setting starts cleared; the player chooses it.
    QCOMPARE(selectionBefore, QStringLiteral("Вибрано: 5 з 6"));
    QCOMPARE(selectionScreenChecked, QStringLiteral("Вибрано: 6 з 6"));
    QCOMPARE(selectionAfter, QStringLiteral("Вибрано: 5 з 6"));
    QCOMPARE(
        tooltips,
        (QStringList{"Версія налаштувань графіки: Налаштування лише для читання.",
                     "Фізика руйнувань Havok: Цього налаштування немає у файлі гри: його можна "
                     "отримати, лише застосувавши весь конфіг.",
                     "Режим звуку: Налаштування лише для читання.",
                     "Гамма: Неприпустиме значення (дозволено: дробове число від 0.5 до 2.5).",
                     "Режим вікна: Налаштування екрана залежать від монітора: позначте, якщо "
                     "вони підходять і вам."}));

    // Five stands for the six rows less sensitivity. The same sentence must appear in the message
    // box and as the last log line.
    const QString done = QStringLiteral("Вибрані налаштування перенесено у файл гри: 5.");
    QCOMPARE(boxesSeen(responder), (QStringList{"file|Виберіть конфіг для порівняння",
                                                "ConfigCompareDialog|Порівняння: friend.xml",
                                                "information|Налаштування перенесено"}));
    QCOMPARE(responder.seen().last().text, done);
    const QStringList points = restorePoints();
    // The copy's name holds the time it was made and cannot be known beforehand. The test checks
    // its shape and then uses the name it found. The size check has to come first, as it makes
    // points[0] valid.
    QCOMPARE(points.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^preferences_\\d{4}_\\d{2}_\\d{2}_\\d{6}\\.xml$"))
                .match(points[0])
                .hasMatch());
    // The restore point holds the game's file as it was before the transfer, byte for byte.
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + points[0]), gameFile);
    QCOMPARE(commandLogLines(window),
             (QStringList{opening, closed,
                          "Перенесення вибраних налаштувань (5) з friend.xml у файл гри...",
                          "Автоматична резервна копія перед заміною: " + points[0], done}));
    // The copy is recorded between the comparison and the transfer, as it has to exist before the
    // file is replaced. The transfer's record names the source and counts the settings.
    QCOMPARE(commandRecords(),
             (QList<OperationRecord>{
                 record("MainWindow::CompareConfigs", true),
                 record("MainWindow::AutoBackup", true, points[0]),
                 record("MainWindow::TransferSettings", true, "friend.xml, 5 settings")}));

    // The same elements and attributes in the same order; only the taken values differ. The
    // second masterVolume got the second value; the decimal comma went in as a point.
    QStringList expected = elementTree(restoredConfigs() + QLatin1Char('/') + points[0]);
    setText(expected, "/root/scriptsPreferences/soundPrefs/volume_music | 0.4", "0.7");
    // This finds the second masterVolume: the first one's entry contains "owner=me" and the text
    // 0.5.
    setText(expected, "/root/scriptsPreferences/soundPrefs/masterVolume | 0.1", "0.9");
    setText(expected, "/root/scriptsPreferences/controlMode/sniperMode/camera/horzInvert | false",
            "true");
    setText(expected, "/root/graphicsPreferences/entry/activeOption | 2", "0");
    setText(expected, "/root/devicePreferences/windowMode | 1", "0");
    QCOMPARE(elementTree(game), expected);
    // elementTree trims its text, so the spaces around the value are checked here: " 0.4 " became
    // " 0.7 ", with the number alone replaced.
    QVERIFY(readBytes(game).contains("<volume_music> 0.7 </volume_music>"));
    // The chosen config is only read; even its decimal comma stays as it was.
    QCOMPARE(readBytes(chosen), friendFile);
}

// The game writes each byte outside ASCII as a reference of its own and reads it back as that
// byte: a name in an unknown element, an attribute and a known setting stays as the game wrote it.
void TransferCommandTest::transfer_givesTheGameItsOwnBytes()
{
    TestEnvironment env;
    const QByteArray original = readBytes(testDataPath(QStringLiteral("preferences_escaped.xml")));
    const QString game = env.writeGameFile(original);
    MainWindow window;
    // A config may hold just part of the settings. This one has a single value that differs, and
    // its row starts checked, so the click takes exactly one setting without any row being
    // touched.
    const QString chosen = env.writeFile(
        QStringLiteral("User Configs/volume.xml"),
        "<root><scriptsPreferences><soundPrefs><masterVolume>0.25</masterVolume></soundPrefs>"
        "</scriptsPreferences></root>");
    ModalResponder responder;
    responder.chooseFile(chosen)
        .act([](QWidget* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        })
        .press(QMessageBox::Ok);

    compareConfig(window);

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.seen().last().text,
             QStringLiteral("Вибрані налаштування перенесено у файл гри: 1."));
    const QByteArray saved = readBytes(game);
    QCOMPARE(escapedNameLost(saved), QStringList());
    // Shows that a write took place. Without it, a transfer that left the file alone could pass
    // the check on the names.
    QVERIFY2(saved.contains("<masterVolume>0.25</masterVolume>"), saved.constData());
}

// The game's own file, tabs and line ends as the game writes them: taking two rows changes the
// text of those two elements and not one byte more.
void TransferCommandTest::transfer_twoRowsChangeOnlyTheirText()
{
    TestEnvironment env;
    const QByteArray game = readBytes(testDataPath(QStringLiteral("preferences_realistic.xml")));
    // Made from the game's own bytes, so the two files differ in nothing but the two values
    // replaced here.
    QByteArray friendBytes = game;
    friendBytes.replace("<masterVolume>\t0.500000\t", "<masterVolume>\t0.75\t")
        .replace("<volume_music>\t0.350000\t", "<volume_music>\t0.2\t");
    // The same two replacements on a fresh copy. As these are the only differences, the game's
    // file must end up equal to the friend's. The new value goes in as the friend's file writes
    // it, 0.75 and not 0.750000, between the tabs already there.
    QByteArray expected = game;
    expected.replace("<masterVolume>\t0.500000\t", "<masterVolume>\t0.75\t")
        .replace("<volume_music>\t0.350000\t", "<volume_music>\t0.2\t");
    // replace() does nothing when its pattern is not found. If the test data no longer had these
    // values, the expected bytes would equal the original and the test would prove nothing.
    QVERIFY(expected != game);
    const QString gamePath = env.writeGameFile(game);
    const QString chosen = env.writeFile(QStringLiteral("User Configs/friend.xml"), friendBytes);
    MainWindow window;
    QString selection;
    ModalResponder responder;
    responder.chooseFile(chosen)
        .act([&selection](QWidget* dialog) {
            selection = dialog->findChild<QLabel*>(QStringLiteral("selectionLabel"))->text();
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        })
        .press(QMessageBox::Ok);

    compareConfig(window);

    QCOMPARE(responder.unexpected().size(), 0);
    // Both rows start checked. The total of 2 also shows that each of the two replacements found
    // its text.
    QCOMPARE(selection, QStringLiteral("Вибрано: 2 з 2"));
    QCOMPARE(readBytes(gamePath), expected);
    QCOMPARE(restorePoints().size(), 1);
    // first() needs a list that is not empty, which the size check above makes sure of.
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + restorePoints().first()), game);
}

void TransferCommandTest::transfer_gameFileChangedMeanwhile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("gameAfter"); // empty: the file is gone
    QTest::addColumn<QString>("reason");

    // The player agreed to replace 1, but the file now has 2. That stops the transfer although 2
    // would be overwritten with 0 anyway.
    QByteArray otherValue = gameFile;
    otherValue.replace("<windowMode>1</windowMode>", "<windowMode>2</windowMode>");
    QTest::newRow("a checked value changed")
        << "value" << otherValue
        << "Setting windowMode changed in the game settings file since comparison";
    // 0.110000 has the game's six decimals but is not 0.1. The tolerance for the game's number
    // form must not hide a real change; 0.100000 in the same place is accepted in
    // transfer_gameRewroteNumbersInItsOwnForm.
    QByteArray otherNumber = gameFile;
    otherNumber.replace("<masterVolume>0.1</masterVolume>",
                        "<masterVolume>0.110000</masterVolume>");
    QTest::newRow("a checked number changed, in the game's form")
        << "value" << otherNumber
        << "Setting masterVolume changed in the game settings file since comparison";
    // The pattern has no attribute, so it matches the second masterVolume alone. The first one
    // stays, and the value meant for the second must not land on it: the transfer has to report
    // the setting as gone.
    QByteArray settingGone = gameFile;
    settingGone.replace("<masterVolume>0.1</masterVolume>", "");
    QTest::newRow("a checked repeated key's second element removed")
        << "element" << settingGone
        << "Setting masterVolume is no longer in the game settings file";
    QTest::newRow("file gone") << "gone" << QByteArray() << "Game settings file is gone";
    // The closing tag does not match the opening one, so the parser refuses the file. The full
    // reason contains the game file's path, which is known only once the test has written it; the
    // marker is replaced there.
    QTest::newRow("file no longer readable")
        << "malformed" << QByteArray("<root><a></b></root>") << "%MALFORMED";
}

// The player checks every row; the game's file changes while the comparison is open.
void TransferCommandTest::transfer_gameFileChangedMeanwhile()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, gameAfter);
    QFETCH(QString, reason);
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    MainWindow window;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/friend.xml"), friendFile);
    ModalResponder responder;
    responder.chooseFile(chosen)
        .act([&](QWidget* dialog) {
            // By now the comparison has read the original file. Whatever is written below is found
            // only when the transfer reads the file again.
            checkScreenRow(dialog);
            if (gameAfter.isEmpty())
                QFile::remove(game);
            else
                env.writeGameFile(gameAfter);
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        })
        .press(QMessageBox::Ok);

    compareConfig(window);

    QCOMPARE(responder.unexpected().size(), 0);
    // All rows end in the same warning for the player; what tells them apart is the reason in the
    // operation record below.
    QCOMPARE(boxesSeen(responder).last(), "warning|" + changedTitle);
    QCOMPARE(responder.seen().last().text, changedText);
    QCOMPARE(commandLogLines(window),
             (QStringList{opening, closed,
                          "Перенесення вибраних налаштувань (6) з friend.xml у файл гри...",
                          changedText}));
    // QFETCH makes a local variable, so the marker can be replaced by the real text here without
    // touching the table.
    if (reason == QLatin1String("%MALFORMED"))
        reason = QStringLiteral(
                     "Game settings file cannot be read: Помилка завантаження XML: Start-end tags "
                     "mismatch у файлі ") +
                 game;
    QCOMPARE(commandRecords(),
             (QList<OperationRecord>{record("MainWindow::CompareConfigs", true),
                                     record("MainWindow::TransferSettings", false, reason)}));
    QCOMPARE(readBytes(game), gameAfter);
    // For the row with the file gone, the byte comparison above expects no bytes, which an empty
    // file would satisfy too. This check tells a missing file from an empty one.
    QCOMPARE(QFileInfo::exists(game), !gameAfter.isEmpty());
    QCOMPARE(restorePoints(), QStringList());
}

// The player checks every row; the game, exiting meanwhile, writes every number back in its own
// form. The values are those the comparison showed: the transfer goes ahead on the file as the game
// left it.
void TransferCommandTest::transfer_gameRewroteNumbersInItsOwnForm()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    MainWindow window;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/friend.xml"), friendFile);
    QByteArray rewritten = gameFile;
    // This pattern begins at ">" because the first masterVolume carries an attribute. volume_music
    // loses the spaces around it along with its short form, so the match cannot depend on either.
    rewritten.replace(">0.5</masterVolume>", ">0.500000</masterVolume>")
        .replace("<volume_music> 0.4 </volume_music>", "<volume_music>0.400000</volume_music>")
        .replace("<masterVolume>0.1</masterVolume>", "<masterVolume>0.100000</masterVolume>")
        .replace("<sensitivity>0.5</sensitivity>", "<sensitivity>0.500000</sensitivity>")
        .replace("<gamma>1.2</gamma>", "<gamma>1.200000</gamma>");
    // Proves that all five replacements found their text: each rewritten number ends in "0000<"
    // once, and the original has no such ending.
    QCOMPARE(rewritten.count("0000<"), qsizetype(5));
    ModalResponder responder;
    responder.chooseFile(chosen)
        .act([&](QWidget* dialog) {
            checkScreenRow(dialog);
            env.writeGameFile(rewritten);
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        })
        .press(QMessageBox::Ok);

    compareConfig(window);

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(boxesSeen(responder).last(), QStringLiteral("information|Налаштування перенесено"));
    // All six rows go through, although three of the numbers to be replaced are now spelled
    // differently: 0.4, 0.1 and 0.5 became 0.400000, 0.100000 and 0.500000.
    QCOMPARE(commandRecords().last(),
             record("MainWindow::TransferSettings", true, "friend.xml, 6 settings"));
    const QStringList points = restorePoints();
    QCOMPARE(points.size(), 1);
    // The copy holds the rewritten form, so it was made from the file as it stood at the transfer
    // and not from what the comparison had read.
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + points[0]), rewritten);
    QStringList expected = elementTree(restoredConfigs() + QLatin1Char('/') + points[0]);
    // The old values are given in the game's new spelling, because the expected tree comes from
    // the rewritten file. The first masterVolume and gamma are not taken and must keep their
    // 0.500000 and 1.200000.
    setText(expected, "/root/scriptsPreferences/soundPrefs/volume_music | 0.400000", "0.7");
    setText(expected, "/root/scriptsPreferences/soundPrefs/masterVolume | 0.100000", "0.9");
    setText(expected, "/root/scriptsPreferences/controlMode/sniperMode/camera/horzInvert | false",
            "true");
    setText(expected,
            "/root/scriptsPreferences/controlMode/sniperMode/camera/sensitivity | 0.500000", "0.8");
    setText(expected, "/root/graphicsPreferences/entry/activeOption | 2", "0");
    setText(expected, "/root/devicePreferences/windowMode | 1", "0");
    QCOMPARE(elementTree(game), expected);
}

// The player checks every row. The game, exiting, writes its file after the restore point was kept
// and before the new values go in: its bytes stay, and the copy made for the write that did not
// happen goes again, neither logged nor listed.
void TransferCommandTest::transfer_gameWritesItsFileBeforeTheReplacement()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    MainWindow window;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/friend.xml"), friendFile);
    QByteArray written = gameFile;
    // Gamma is not among the rows that can be taken, as the friend's 7 is out of range. So no
    // checked value differs here, and yet the write must stop: at this late point any change in
    // the bytes counts, or the game's 1.4 would be lost.
    written.replace("<gamma>1.2</gamma>", "<gamma>1.4</gamma>");
    QStringList pointsWhenWritten;
    ModalResponder responder;
    responder.chooseFile(chosen)
        .act([&](QWidget* dialog) {
            // Set up before the click, so that it fires during the transfer. It notes which copies
            // exist at that moment and then writes the file as the game would. It captures locals
            // by reference, which holds because the transfer ends before compareConfig returns.
            restorepoint_testing::afterNextRestorePoint([&] {
                pointsWhenWritten = restorePoints();
                env.writeGameFile(written);
            });
            checkScreenRow(dialog);
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        })
        .press(QMessageBox::Ok);

    compareConfig(window);
    // Clears the hook ahead of the checks, since a failed check leaves the function at once. A
    // hook that had not fired would otherwise stay behind with references to dead locals.
    restorepoint_testing::afterNextRestorePoint(nullptr);

    // Shows both that the hook ran and that the copy was already there when the game wrote.
    // Without this, the empty folder checked below could simply mean that no copy was ever made.
    QCOMPARE(pointsWhenWritten.size(), 1);
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(boxesSeen(responder).last(), "warning|" + changedTitle);
    QCOMPARE(responder.seen().last().text, changedText);
    QCOMPARE(restorePoints(), QStringList());
    QCOMPARE(commandLogLines(window),
             (QStringList{opening, closed,
                          "Перенесення вибраних налаштувань (6) з friend.xml у файл гри...",
                          changedText}));
    QCOMPARE(commandRecords(),
             (QList<OperationRecord>{record("MainWindow::CompareConfigs", true),
                                     record("MainWindow::TransferSettings", false,
                                            "Game settings file changed before it was replaced")}));
    QCOMPARE(readBytes(game), written);
    // Hidden entries are listed as well, so a temporary file left by the abandoned write would
    // show up here.
    QCOMPARE(QDir(QFileInfo(game).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"preferences.xml"});
}

void TransferCommandTest::transfer_writeRefused_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("restorePointKept");
    QTest::addColumn<QString>("reason"); // what the failure line carries after its prefix

    // Nothing replaced: the copy made for it goes again.
    const QString fileSystem =
        QStringLiteral("Помилка файлової системи при перенесенні налаштувань: ");
    // The reason holds just the fixed beginning of the message. The system's own words follow it
    // and differ between platforms, so the test compares the start alone.
    QTest::newRow("read-only game file") << "readOnly" << false << fileSystem;
    QTest::newRow("write fails on the disk") << "diskFull" << false << fileSystem;
    QTest::newRow("restore point cannot be made")
        << "restorePointFails" << false
        << QStringLiteral("Не вдалося створити резервну копію перед заміною: ");
#ifdef Q_OS_WIN
    // A running game holds its file: even reading it again is refused.
    QTest::newRow("game file held open by another program")
        << "heldOpen" << false
        << QStringLiteral("Не вдалося створити резервну копію перед заміною: ");
#endif
}

void TransferCommandTest::transfer_writeRefused()
{
    QFETCH(QString, setup);
    QFETCH(bool, restorePointKept);
    QFETCH(QString, reason);
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    MainWindow window;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/friend.xml"), friendFile);
    // Declared outside the lambda, so the file stays held after the click, for the whole of the
    // transfer. As it comes after env, it is also released first if a check ends the test early.
    std::unique_ptr<HeldOpenFile> held;
    ModalResponder responder;
    responder.chooseFile(chosen)
        .act([&](QWidget* dialog) {
            checkScreenRow(dialog);
            // The obstacle is put in place after the comparison has opened, so that it meets the
            // transfer and not the reading before it. The two injected faults differ in where they
            // strike: with the argument 1 the restore point is still written and the replacement
            // fails, without it the restore point itself cannot be made. The expected reasons in
            // the table follow that split.
            if (setup == QLatin1String("readOnly"))
                QFile::setPermissions(game, QFile::ReadOwner | QFile::ReadGroup);
            else if (setup == QLatin1String("diskFull"))
                safewrite_testing::injectFault(safewrite_testing::Fault::Write, 1);
            else if (setup == QLatin1String("restorePointFails"))
                safewrite_testing::injectFault(safewrite_testing::Fault::Write);
            else if (setup == QLatin1String("heldOpen"))
                held = std::make_unique<HeldOpenFile>(game);
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        })
        .press(QMessageBox::Ok);

    compareConfig(window);
    // Switched off before the first check. A failed check returns from the function, and the fault
    // would then go on into later tests.
    safewrite_testing::injectFault(safewrite_testing::Fault::None);
    // If the file had not really been held, a refusal would have come from something else and the
    // row would prove nothing.
    if (held)
        QVERIFY(held->holding());
    // The file must be let go before the end of the test, where its bytes are read: while it is
    // held, reading is refused as well.
    held.reset();

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(boxesSeen(responder).last(),
             QStringLiteral("warning|Помилка перенесення налаштувань"));
    const QString failure = responder.seen().last().text;
    reason.replace(QStringLiteral("%GAME"), game);
    const QString prefix = QStringLiteral("Не вдалося перенести налаштування: ");
    // Prints the whole message on failure, since the part after the expected beginning usually
    // names the cause.
    QVERIFY2(failure.startsWith(prefix + reason), qPrintable(failure));

    const QStringList points = restorePoints();
    QCOMPARE(points.size(), restorePointKept ? 1 : 0);
    QStringList lines{opening, closed,
                      "Перенесення вибраних налаштувань (6) з friend.xml у файл гри..."};
    QList<OperationRecord> records{record("MainWindow::CompareConfigs", true)};
    if (restorePointKept) {
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + points[0]), gameFile);
        lines << "Автоматична резервна копія перед заміною: " + points[0];
        records << record("MainWindow::AutoBackup", true, points[0]);
    }
    lines << failure;
    // The record keeps the bare reason: the box's text without "Не вдалося перенести налаштування:
    // ". The log line above has the message in full.
    records << record("MainWindow::TransferSettings", false, failure.mid(prefix.size()));
    QCOMPARE(commandLogLines(window), lines);
    QCOMPARE(commandRecords(), records);

    // Whichever step was refused, the game's file keeps its original bytes, and no temporary file
    // is left beside it.
    QCOMPARE(readBytes(game), gameFile);
    QCOMPARE(QDir(QFileInfo(game).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"preferences.xml"});
}

void TransferCommandTest::compareBackup_cancelled()
{
    TestEnvironment env;
    env.writeGameFile(gameFile);
    MainWindow window;
    ModalResponder responder;
    // The single answer dismisses the file dialog, so no comparison opens.
    responder.reject();

    window.findChild<QAction*>(QStringLiteral("compareBackupAction"))->trigger();

    QCOMPARE(boxesSeen(responder), QStringList{"file|Виберіть резервну копію для порівняння"});
    // For a file dialog the responder's text is the folder it opens in: here the one holding the
    // restore points.
    QCOMPARE(responder.seen()[0].text, restoredConfigs());
    QCOMPARE(responder.seen()[0].filters, QStringList{"XML files (*.xml)"});
    QCOMPARE(commandLogLines(window), QStringList{"Порівняння скасовано."});
    // Cancelling leaves a line in the log but no operation record, and the line about opening a
    // comparison is missing too, as that step was not reached.
    QCOMPARE(commandRecords(), QList<OperationRecord>());
}

// The comparison of a backup restores the whole file through the restore command, gate and all.
void TransferCommandTest::compareBackup_restoresFromThere()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    MainWindow window;
    // Follows the naming of the automatic copies, so the backup looks like one the program made
    // itself.
    const QString name = QStringLiteral("preferences_2026_01_02_030405.xml");
    // Values the gate finds nothing against, so that the restore goes through without a question.
    QByteArray backupBytes = friendFile;
    // 7 lies outside the allowed 0.5 to 2.5, while 1.0 is inside it. With this change gamma can be
    // taken, which raises the number of such rows from six to seven.
    backupBytes.replace("<gamma>7</gamma>", "<gamma>1.0</gamma>");
    backupBytes.replace("0,7", "0.7");
    const QString backup = env.writeFile(QStringLiteral("Restored Configs/") + name, backupBytes);
    QString applyText;
    QString selection;
    ModalResponder responder;
    // Two presses of OK: the first closes the report on the checked source, the second the message
    // that the restore is done.
    responder.chooseFile(backup)
        .act([&](QWidget* dialog) {
            // The button for the whole file, not the one for the checked rows: the selection plays
            // no part in what is restored.
            auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("applyButton"));
            applyText = apply->text();
            selection = dialog->findChild<QLabel*>(QStringLiteral("selectionLabel"))->text();
            apply->click();
        })
        .press(QMessageBox::Ok)
        .press(QMessageBox::Ok);

    window.findChild<QAction*>(QStringLiteral("compareBackupAction"))->trigger();

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(applyText, QStringLiteral("Відновити з цієї копії"));
    // Nothing was checked by hand, so here the screen row starts checked too. In a friend's config
    // it starts cleared, because that screen may be a different one.
    QCOMPARE(selection, QStringLiteral("Вибрано: 7 з 7"));
    const QString done = QStringLiteral("Конфігурацію успішно відновлено з: %1").arg(name);
    QCOMPARE(boxesSeen(responder),
             (QStringList{"file|Виберіть резервну копію для порівняння",
                          "ConfigCompareDialog|Порівняння: " + name,
                          "information|Відновлення з резервної копії (перевірка джерела) - "
                          "Валідація успішна",
                          "information|Відновлення завершено"}));
    QCOMPARE(responder.seen().last().text, done);
    // The whole backup replaces the game's file byte for byte, private parts included, where a
    // transfer changes just the chosen values.
    QCOMPARE(readBytes(game), backupBytes);
    QStringList points = restorePoints();
    // The chosen backup lies in the same folder as the automatic copies. With its name taken out,
    // the one left is the copy made before the replacement.
    points.removeAll(name);
    QCOMPARE(points.size(), 1);
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + points[0]), gameFile);
    QCOMPARE(commandLogLines(window),
             (QStringList{opening, closed, "Відновлення конфігурації з файлу: " + name,
                          "Перевірка файлу перед відновленням пройдена.",
                          "Автоматична резервна копія перед заміною: " + points[0], done}));
    // The attempt is recorded as successful before its outcome is known; the outcome has a record
    // of its own at the end, after the one for the automatic copy.
    QCOMPARE(commandRecords(),
             (QList<OperationRecord>{
                 record("MainWindow::CompareConfigs", true),
                 record("MainWindow::RestoreBackup", true, "Attempting restore from " + name),
                 record("MainWindow::AutoBackup", true, points[0]),
                 record("BackupManager::restoreFromBackup", true, name)}));
}

// Supplies main() with the application object that the window's widgets need. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header; the generated code has to come after the class.
QTEST_MAIN(TransferCommandTest)
#include "tst_transfercommand.moc"
