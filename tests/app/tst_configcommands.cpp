/*
 * Drives the settings view and the apply command through the main window's buttons, plus the table
 * of display names and the view widget on their own. Command tests follow one path: prepare files
 * and faults, queue answers in a ModalResponder, click a button, then compare boxes, log lines,
 * operation records, open views and file bytes. The two large failure tests are tables whose setup
 * column selects what goes wrong, and whose other columns hold the traces it must leave. Faults,
 * the restore point hook and the APPDATA variable belong to the whole process, so the faults and
 * the hook are cleared right after the click, before any check can leave the test.
 */
#include "app/mainwindow.h"
#include "app/settingsview.h"
#include "commandtesting.h"
#include "heldopenfile.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <system_error>

// Lets Qt Test keep lists of these records in data columns; without it addColumn and QFETCH for
// QList<OperationRecord> would not compile.
Q_DECLARE_METATYPE(OperationRecord)

// The settings view and the apply command, driven through the main window's buttons.
class ConfigCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // The failure tests come in pairs: the _data slot fills a table and the slot of the same name
    // runs once for each of its rows.
    void displayNames_table_data();
    void displayNames_table();

    void showUserConfig_opensViewWithNamesInByteOrder();
    void showGameConfig_opensViewOfTheGameFile();
    void view_meaningsInValueTooltipsAndUnderTheTree();
    void views_areIndependentAndDeleteThemselves();
    void show_noKnownSettings_boxComesBeforeLogLine();
    void show_failuresAreReported_data();
    void show_failuresAreReported();

    void apply_copiesChosenFileOverGameFile_data();
    void apply_copiesChosenFileOverGameFile();
    void apply_failuresLeaveGameFileAlone_data();
    void apply_failuresLeaveGameFileAlone();
    void apply_gameWritesItsFileMeanwhile();
};

// Passes the gate without a question and yields four categories with eight settings, which is the
// 12 rows expected later. It mixes the cases a reader may get wrong: a value with blanks around
// it, keys without a display name, a camera mode outside the named ones, and a Cyrillic value.
static const QByteArray userConfig =
    "<root>"
    "<scriptsPreferences>"
    "<soundPrefs><bass_boost>1</bass_boost><masterVolume> 0.5 </masterVolume></soundPrefs>"
    "<controlMode><arcadeMode><camera><vertInvert>true</vertInvert></camera></arcadeMode>"
    "<assaultSPG><camera><sensitivity>0.4</sensitivity></camera></assaultSPG></controlMode>"
    "</scriptsPreferences>"
    "<graphicsPreferences>"
    "<entry><label>MY_LABEL</label><activeOption>Значення</activeOption></entry>"
    "<entry><label>TEXTURE_QUALITY</label><activeOption>2</activeOption></entry>"
    "<graphicsSettingsVersionMinor>7</graphicsSettingsVersionMinor>"
    "</graphicsPreferences>"
    "<devicePreferences><windowMode>1</windowMode></devicePreferences>"
    "</root>";
// Well-formed and complete, but with a value the validator doubts.
static const QByteArray doubtfulConfig =
    "<root><scriptsPreferences><soundPrefs/><controlMode/></scriptsPreferences>"
    "<graphicsPreferences/><devicePreferences><windowMode>7</windowMode></devicePreferences>"
    "</root>\n";
// Complete sections, none of them holding a known setting.
static const QByteArray noKnownSettings =
    "<root><scriptsPreferences><soundPrefs/><controlMode/></scriptsPreferences>"
    "<graphicsPreferences/><devicePreferences/></root>";
// Its windowMode is 0, while the files applied over it have 1 or 7, so the old bytes cannot be
// mistaken for the new ones in a restore point or in the game folder.
static const QByteArray oldGameFile = "<root><devicePreferences><windowMode>0</windowMode>"
                                      "</devicePreferences></root>\n";

static const QString chooserTitle = QStringLiteral("Виберіть конфіг користувача");
// The box titles are built from these two names: the gate appends its own ending, such as the one
// for a validation warning, while other boxes use the bare name.
static const QString viewGate = QStringLiteral("Перегляд налаштувань");
static const QString applyGate = QStringLiteral("Застосування конфігу");

// Depends on the current directory at the moment of the call, so call it only while the test's
// environment is in place.
static QString userConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("User Configs"));
}

static QString restoredConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

// Hidden entries are included so that a temporary file left in the folder is seen as well as a
// finished copy.
static QStringList restoredConfigsEntries()
{
    return QDir(restoredConfigs())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Followed in the log by the file name of the copy, which is not known beforehand; tests read it
// from the folder after the command has run.
static const QString autoBackupLine = QStringLiteral("Автоматична резервна копія перед заміною: ");

// Counts only visible dialogs. A closed view stays a child of the window until its deferred
// deletion is processed, and it must not be taken for an open one.
static QList<QDialog*> openViews(const MainWindow& window)
{
    QList<QDialog*> views;
    for (QDialog* dialog : window.findChildren<QDialog*>(QStringLiteral("settingsViewDialog")))
        if (dialog->isVisible())
            views << dialog;
    return views;
}

// "Category" for a category row, "  name = value" for a setting row, in tree order.
static QStringList treeRows(const QTreeWidget* tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = tree->topLevelItem(i);
        rows << category->text(0);
        // Both texts are filled in by one arg call, so a percent sign followed by a digit in a
        // name or value is not replaced a second time.
        for (int j = 0; j < category->childCount(); ++j)
            rows << QStringLiteral("  %1 = %2")
                        .arg(category->child(j)->text(0), category->child(j)->text(1));
    }
    return rows;
}

// Replaces the chosen file with a link to itself once the chooser has accepted it, so that
// the gate cannot even read the file's status.
static ModalResponder::Action chooseThenLoop(const QString& path)
{
    return [path](QWidget* widget) {
        // Enters the path and accepts, as a user would. QFileDialog declares accept as protected,
        // so it is called through the QDialog base, where it is public; being virtual, the file
        // dialog's own version still runs.
        widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog*>(qobject_cast<QFileDialog*>(widget))->accept();
        // Done after accepting, because the chooser needs to find a real file. The command gets
        // control back only when this callback has ended, so by then the loop is already in place.
        QFile::remove(path);
        // The link's target is the bare file name, which is resolved in the link's own folder:
        // c.xml points to c.xml, and following it can only end in the error for too many link
        // levels.
        std::filesystem::create_symlink(QFileInfo(path).fileName().toStdString(),
                                        path.toStdString());
    };
}

static QString systemText(std::errc error)
{
    // Takes the wording from the standard library of the platform the test runs on, so the
    // expected reasons need not be spelled out for each system.
    return QString::fromStdString(std::make_error_code(error).message());
}

void ConfigCommandsTest::displayNames_table_data()
{
    QTest::addColumn<QString>("key");
    // An empty name is an expectation in its own right: the lookup must find nothing for that key.
    QTest::addColumn<QString>("name"); // empty: the key has no display name
    QTest::newRow("first fixed row") << "masterVolume"
                                     << "Загальна гучність";
    QTest::newRow("last fixed row") << "tripleBuffering"
                                    << "Потрійна буферизація";
    QTest::newRow("apostrophe") << "OBJECT_LOD"
                                << "Деталізація об'єктів";
    QTest::newRow("graphics entry") << "SNIPER_MODE_EFFECTS_QUALITY"
                                    << "Якість ефектів (снайп. режим)";
    QTest::newRow("device") << "fullscreenRefresh"
                            << "Частота оновлення";
    // Camera settings are looked up by mode and setting joined with a slash, and their display
    // name joins the two translated parts with a colon.
    QTest::newRow("camera: first mode, first setting") << "strategicMode/horzInvert"
                                                       << "Стратегічний: Інверсія по горизонталі";
    QTest::newRow("camera: arty") << "artyMode/keySensitivity"
                                  << "Арт-САУ: Чутливість клавіатури";
    QTest::newRow("camera: sniper") << "sniperMode/horzInvert"
                                    << "Снайперський: Інверсія по горизонталі";
    QTest::newRow("camera: arcade") << "arcadeMode/sensitivity"
                                    << "Аркадний: Чутливість миші";
    QTest::newRow("camera: last mode, last setting") << "freeVideoMode/scrollSensitivity"
                                                     << "Вільна камера: Чутливість прокрутки";
    // Known to the reader and still without a name; such a setting is shown under its raw key, as
    // the user config test expects.
    QTest::newRow("known sound key without a name") << "bass_boost"
                                                    << "";
    QTest::newRow("known graphics key without a name") << "graphicsSettingsVersionMinor"
                                                       << "";
    QTest::newRow("mode names alone") << "sniperMode"
                                      << "";
    // Only the first letter differs from a valid key, so a lookup that ignores case would fail
    // this row.
    QTest::newRow("case matters") << "SniperMode/horzInvert"
                                  << "";
    // This mode is read from files but has no translated name, which is why the views list it as
    // assaultSPG/sensitivity and the like.
    QTest::newRow("other camera mode") << "assaultSPG/horzInvert"
                                       << "";
    QTest::newRow("camera setting outside the five") << "sniperMode/zoom"
                                                     << "";
}

void ConfigCommandsTest::displayNames_table()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    const QHash<QString, QString> names = settingDisplayNames();
    // There are 48 fixed names plus 25 for the camera: five modes times five settings. The total
    // catches an added or lost entry that none of the rows looks up.
    QCOMPARE(names.size(), 48 + 25);
    // For a missing key value() returns an empty string, which is how the rows with an empty name
    // test for absence.
    QCOMPARE(names.value(key), name);
}

void ConfigCommandsTest::showUserConfig_opensViewWithNamesInByteOrder()
{
    TestEnvironment env;
    MainWindow window;
    window.show();
    const QString path = env.writeFile(QStringLiteral("User Configs/my.xml"), userConfig);
    ModalResponder responder;
    responder.chooseFile(path);

    click(window, "showConfigButton");

    // The chooser is the only window expected: a config without findings passes the gate silently.
    QCOMPARE(boxesSeen(responder), QStringList{"file|" + chooserTitle});
    // For the chooser the responder's text is compared with the folder it should open in, and its
    // filters with the single XML filter.
    QCOMPARE(responder.seen().first().text, userConfigs());
    QCOMPARE(responder.seen().first().filters, QStringList{"XML files (*.xml)"});
    QCOMPARE(responder.unexpected().size(), 0);

    const QList<QDialog*> views = openViews(window);
    // The size is checked first, because first() on an empty list is undefined.
    QCOMPARE(views.size(), 1);
    QDialog* view = views.first();
    QCOMPARE(view->windowTitle(), QStringLiteral("Конфіг Користувача: my.xml"));
    QCOMPARE(view->parentWidget(), &window);
    QVERIFY(!view->isModal());
    // The view frees itself when closed. It is also a child of the main window, so one that is
    // still open goes when the window is destroyed.
    QVERIFY(view->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(view->minimumSize(), QSize(600, 500));
    // Compared with a plain dialog of the same parent, so the test does not depend on which window
    // flags the platform gives by default.
    QCOMPARE(view->windowFlags(), QDialog(&window).windowFlags());

    auto* tree = view->findChild<QTreeWidget*>();
    auto* closeButton = view->findChild<QPushButton*>();
    // Both pointers are used right after this, so the test has to stop here if either widget is
    // absent.
    QVERIFY(tree && closeButton);
    QCOMPARE(closeButton->text(), QStringLiteral("Закрити"));
    // The order in the layout is part of the check: the tree on top, the explanation below it, the
    // button last.
    QCOMPARE(view->layout()->count(), 3);
    QCOMPARE(view->layout()->itemAt(0)->widget(), tree);
    QCOMPARE(view->layout()->itemAt(1)->widget(),
             view->findChild<QLabel*>(QStringLiteral("meaningsLabel")));
    QCOMPARE(view->layout()->itemAt(2)->widget(), closeButton);
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Налаштування"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Значення"));
    QCOMPARE(tree->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QVERIFY(tree->header()->stretchLastSection());
    QVERIFY(tree->alternatingRowColors());

    // Categories come in alphabetical order, not in that of the file, where the sound section is
    // first. Shown names do not decide the order of rows: the Cyrillic name for
    // arcadeMode/vertInvert stands before assaultSPG/sensitivity, although its bytes are higher
    // than those of a Latin a. The volume, written with blanks around it in the file, appears as a
    // bare 0.5.
    QCOMPARE(treeRows(tree), QStringList({
                                 "Control Settings",
                                 "  Аркадний: Інверсія по вертикалі = true",
                                 "  assaultSPG/sensitivity = 0.4",
                                 "Device Settings",
                                 "  Режим вікна = 1",
                                 "Graphics Settings",
                                 "  graphicsSettingsVersionMinor = 7",
                                 "  MY_LABEL = Значення",
                                 "  Якість текстур = 2",
                                 "Sound Settings",
                                 "  bass_boost = 1",
                                 "  Загальна гучність = 0.5",
                             }));
    // Taken from a fresh item, whose default flags do not include editing. Matching them shows
    // that the view is for reading only.
    const Qt::ItemFlags defaultFlags = QTreeWidgetItem().flags();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = tree->topLevelItem(i);
        QVERIFY(category->isExpanded());
        QCOMPARE(category->font(0).weight(), QFont::Bold);
        // Guards against a bold font built from scratch, which could bring another family than the
        // one the tree uses.
        QCOMPARE(category->font(0).family(), tree->font().family());
        QCOMPARE(category->flags(), defaultFlags);
        for (int j = 0; j < category->childCount(); ++j) {
            QCOMPARE(category->child(j)->font(0).weight(), QFont::Normal);
            QCOMPARE(category->child(j)->flags(), defaultFlags);
        }
    }

    QCOMPARE(commandLogLines(window),
             QStringList({"Спроба відображення відфільтрованих налаштувань: my.xml",
                          "Відфільтровані налаштування з 'my.xml' відображено."}));
    // The first operation name ends in the same words that start the window title, so changing the
    // title's wording also changes the records.
    QCOMPARE(commandRecords(),
             QList<OperationRecord>({record("MainWindow::DisplayКонфіг Користувача", true,
                                            "Attempting to display filtered my.xml"),
                                     record("ConfigEditor::getFilteredSettings", true,
                                            "Displayed filtered settings for my.xml")}));
    // Showing a config must not write to it, not even to tidy its blanks.
    QCOMPARE(readBytes(path), userConfig);
}

void ConfigCommandsTest::view_meaningsInValueTooltipsAndUnderTheTree()
{
    // Owns the view created below, so the view is deleted when this widget goes out of scope and
    // needs no deletion of its own.
    QWidget parent;
    // Built from hand-made settings instead of a file, which allows combinations chosen for the
    // test, such as a graphics key listed under the device category.
    QDialog* view = createSettingsView(
        &parent, QStringLiteral("Перегляд"),
        FilteredSettings{{"Device Settings", {{"windowMode", "1"}, {"TEXTURE_QUALITY", "2"}}},
                         {"Graphics Settings",
                          {{"graphicsSettingsVersion", "3"},
                           {"TEXTURE_QUALITY", " 2"},
                           {"SNIPER_MODE_GRASS_ENABLED", "1"},
                           {"RENDER_PIPELINE", "0"},
                           {"COLOR_GRADING_TECHNIQUE", "1"}}},
                         {"Sound Settings", {{"masterVolume", "0.5"}}}});
    auto* tree = view->findChild<QTreeWidget*>(QStringLiteral("settingsTreeWidget"));

    QStringList rows;
    // Reads the tooltip of column 1, the value; the name column is not looked at for explanations.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            const QTreeWidgetItem* row = tree->topLevelItem(i)->child(j);
            rows << QStringLiteral("%1 = %2 | %3").arg(row->text(0), row->text(1), row->toolTip(1));
        }
    // Explanations depend on category and key together: TEXTURE_QUALITY has one under graphics but
    // none under devices. The value " 2" keeps its blank and still gets its explanation.
    // RENDER_PIPELINE has a text of its own, while plain values such as the volume stay without
    // one. Rows come out in the order given, so the view itself does no sorting.
    QCOMPARE(rows, (QStringList{
                       "Режим вікна = 1 | ",
                       "Якість текстур = 2 | ",
                       "Версія налаштувань графіки = 3 | ",
                       "Якість текстур =  2 | 0 — найвища якість, більше число — нижча якість",
                       "Трава в снайп. режимі = 1 | 1 — увімкнено, 0 — вимкнено",
                       "RENDER_PIPELINE = 0 | 0 — Покращена графіка, 1 — Стандартна графіка",
                       "Техніка корекції кольору = 1 | ",
                       "Загальна гучність = 0.5 | ",
                   }));
    // The label gives only the general rule for quality levels and switches; the special meaning
    // of RENDER_PIPELINE appears in its tooltip alone.
    QCOMPARE(view->findChild<QLabel*>(QStringLiteral("meaningsLabel"))->text(),
             QStringLiteral("Графіка: 0 — найвища якість, більше число — нижча якість; "
                            "перемикачі: 1 — увімкнено, 0 — вимкнено."));
}

void ConfigCommandsTest::showGameConfig_opensViewOfTheGameFile()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(readBytes(testDataPath("preferences_realistic.xml")));
    MainWindow window;
    // Nothing is queued on purpose: this command is expected to finish without a single box, and
    // the responder is there to notice one.
    ModalResponder responder;

    click(window, "checkCurrentConfigButton");

    // Adding both counts checks that no box came at all, whether it would have been answered or
    // not.
    QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
    const QList<QDialog*> views = openViews(window);
    QCOMPARE(views.size(), 1);
    QCOMPARE(views.first()->windowTitle(), QStringLiteral("Поточний Конфіг Гри: preferences.xml"));
    const QStringList rows = treeRows(views.first()->findChild<QTreeWidget*>());
    QCOMPARE(rows.first(), QStringLiteral("Control Settings"));
    // Samples rows from each category instead of listing the whole file. The sound mode has an
    // empty value and must still be listed, with nothing after the equals sign. The row is passed
    // as the message so that a failure names the missing one.
    for (const char* row :
         {"  Аркадний: Чутливість миші = 0.850000",
          "  Снайперський: Інверсія по горизонталі = false", "  assaultSPG/horzInvert = false",
          "  Режим вікна = 2", "  Версія налаштувань графіки = 4", "  RENDER_PIPELINE = 0",
          "  Режим згладжування = 2",
          "  Режим звуку = ", "  Гучність мікрофону (Vivox) = 0.400000"})
        QVERIFY2(rows.contains(QString::fromUtf8(row)), row);
    // Setting rows start with two spaces and category rows do not, so this pattern keeps the four
    // category titles and also proves that there is no fifth.
    QCOMPARE(rows.filter(QRegularExpression(QStringLiteral("^[^ ]"))),
             QStringList(
                 {"Control Settings", "Device Settings", "Graphics Settings", "Sound Settings"}));

    // The game's command logs a line of its own before the attempt; the same command for a user's
    // file starts directly with the attempt.
    QCOMPARE(commandLogLines(window),
             QStringList({"Перегляд поточного конфігу гри...",
                          "Спроба відображення відфільтрованих налаштувань: preferences.xml",
                          "Відфільтровані налаштування з 'preferences.xml' відображено."}));
    // The first record is written before the file is looked for, so the failure rows further down
    // contain it even when no game file exists.
    QCOMPARE(commandRecords(),
             QList<OperationRecord>(
                 {record("MainWindow::CheckCurrentConfig", true, "Attempting to view game config"),
                  record("MainWindow::DisplayПоточний Конфіг Гри", true,
                         "Attempting to display filtered preferences.xml"),
                  record("ConfigEditor::getFilteredSettings", true,
                         "Displayed filtered settings for preferences.xml")}));
    QCOMPARE(readBytes(game), readBytes(testDataPath("preferences_realistic.xml")));
}

void ConfigCommandsTest::views_areIndependentAndDeleteThemselves()
{
    TestEnvironment env;
    env.writeGameFile(userConfig);
    MainWindow window;
    window.show();

    // Two clicks on the same button must give two windows; an open view is neither reused nor
    // replaced.
    click(window, "checkCurrentConfigButton");
    click(window, "checkCurrentConfigButton");
    const QList<QDialog*> views = openViews(window);
    QCOMPARE(views.size(), 2);
    // QPointer turns null when its object is deleted, which makes the deletion visible; a plain
    // pointer would be left dangling.
    QPointer<QDialog> first = views[0];
    QPointer<QDialog> second = views[1];
    // The main window stays usable while views are open.
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    first->findChild<QPushButton*>()->click();
    // Closing only schedules the deletion, and the test does not return to an event loop that
    // would carry it out, so the pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(!second.isNull() && second->isVisible());
    // Four categories plus eight settings. The second view must still have all its rows after the
    // first is gone, so the two share no tree data.
    QCOMPARE(treeRows(second->findChild<QTreeWidget*>()).size(), 12);

    second->close(); // the title-bar button
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(second.isNull());
}

void ConfigCommandsTest::show_noKnownSettings_boxComesBeforeLogLine()
{
    TestEnvironment env;
    MainWindow window;
    // Lacks the expected sections, so the gate asks first and has to be answered with Yes before
    // the search for known settings can come up empty.
    const QString incomplete =
        env.writeFile(QStringLiteral("User Configs/порожній.xml"), "<root><other>1</other></root>");
    const QString complete =
        env.writeFile(QStringLiteral("User Configs/empty.xml"), noKnownSettings);
    QStringList logWhenBoxShown;
    // Looks at the log before pressing the button. Checking after the click would be too late, as
    // both the box and the final line would be done by then.
    const auto pressOkAfterLooking = [&](QWidget* box) {
        logWhenBoxShown << commandLogLines(window).last();
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    };
    ModalResponder responder;
    // Answers for both clicks are queued at once: three boxes for the incomplete file and two for
    // the complete one. That is why the messages of interest sit at indices 2 and 4.
    responder.chooseFile(incomplete).press(QMessageBox::Yes).act(pressOkAfterLooking);
    responder.chooseFile(complete).act(pressOkAfterLooking);

    click(window, "showConfigButton");
    click(window, "showConfigButton");

    QCOMPARE(
        boxesSeen(responder),
        QStringList({"file|" + chooserTitle, "warning|" + viewGate + " - Попередження валідації",
                     "warning|Перегляд налаштувань", "file|" + chooserTitle,
                     "warning|Перегляд налаштувань"}));
    QCOMPARE(responder.seen()[2].text,
             QStringLiteral("Не знайдено відомих налаштувань у файлі порожній.xml"));
    QCOMPARE(responder.seen()[2].buttons, QStringList{"Ok"});
    QCOMPARE(responder.seen()[4].text,
             QStringLiteral("Не знайдено відомих налаштувань у файлі empty.xml"));
    QCOMPARE(responder.unexpected().size(), 0);
    // While the box is open the newest line is still the attempt. The line saying that nothing was
    // found is added after the user has dismissed the box.
    QCOMPARE(logWhenBoxShown,
             QStringList({"Спроба відображення відфільтрованих налаштувань: порожній.xml",
                          "Спроба відображення відфільтрованих налаштувань: empty.xml"}));
    // A file without known settings gives a message instead of an empty view.
    QCOMPARE(openViews(window).size(), 0);
    QCOMPARE(commandLogLines(window),
             QStringList({"Спроба відображення відфільтрованих налаштувань: порожній.xml",
                          "Не знайдено відомих налаштувань у файлі: порожній.xml",
                          "Спроба відображення відфільтрованих налаштувань: empty.xml",
                          "Не знайдено відомих налаштувань у файлі: empty.xml"}));
    // The attempt counts as a success and the empty result as a failure of its own, so each file
    // leaves two records.
    QCOMPARE(commandRecords(),
             QList<OperationRecord>({record("MainWindow::DisplayКонфіг Користувача", true,
                                            "Attempting to display filtered порожній.xml"),
                                     record("ConfigEditor::getFilteredSettings", false,
                                            "No known settings found in порожній.xml"),
                                     record("MainWindow::DisplayКонфіг Користувача", true,
                                            "Attempting to display filtered empty.xml"),
                                     record("ConfigEditor::getFilteredSettings", false,
                                            "No known settings found in empty.xml")}));
}

void ConfigCommandsTest::show_failuresAreReported_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("setup");
    // Holds only the boxes that follow the chooser; the test puts the chooser in front itself
    // where one opens.
    QTest::addColumn<QStringList>("boxes"); // after the chooser, when it opens
    QTest::addColumn<QStringList>("log");   // %1: the file's path; the last line may end in
                                            // the system's reason
    QTest::addColumn<QList<OperationRecord>>("records"); // details: %1 as above
    // When filled, it is looked for inside the last log line, and the last entries of log and
    // records are then taken as beginnings rather than whole texts.
    QTest::addColumn<QString>("reason");                 // empty: texts are exact

    // The records and lines below recur in many rows. Every user row that gets as far as the gate
    // begins with this attempt.
    const OperationRecord userAttempt = record("MainWindow::DisplayКонфіг Користувача", true,
                                               "Attempting to display filtered c.xml");
    const OperationRecord gameStart =
        record("MainWindow::CheckCurrentConfig", true, "Attempting to view game config");
    const OperationRecord gameAttempt = record("MainWindow::DisplayПоточний Конфіг Гри", true,
                                               "Attempting to display filtered preferences.xml");
    const QString userLine =
        QStringLiteral("Спроба відображення відфільтрованих налаштувань: c.xml");
    const QString gameLine =
        QStringLiteral("Спроба відображення відфільтрованих налаштувань: preferences.xml");
    // The same line serves a file refused by the gate and findings declined by the user; only the
    // box shown tells the two apart.
    const QString refusedLine =
        QStringLiteral("Перевірка файлу перед показом налаштувань не пройдена або скасована.");
    const QString gameStartLine = QStringLiteral("Перегляд поточного конфігу гри...");
    // Keeps its %1 until the test knows the path, so one text serves both the user's and the
    // game's file.
    const QString readError = QStringLiteral("Відсутній кореневий елемент <root> у файлі: %1");

    // Ends before a file is known, so there is no attempt; the record belongs to the button's own
    // command and marks the cancelling as a failure.
    QTest::newRow("user config: chooser cancelled")
        << "showConfigButton"
        << "cancel" << QStringList() << QStringList{"Перегляд конфігу користувача скасовано."}
        << QList<OperationRecord>{record("MainWindow::ShowUserConfig", false,
                                         "Cancelled by user (file selection)")}
        << "";
    QTest::newRow("user config: malformed file refused by the gate")
        << "showConfigButton"
        << "malformed" << QStringList{"critical|" + viewGate + " - Помилка валідації"}
        << QStringList{userLine, refusedLine}
        << QList<OperationRecord>{userAttempt,
                                  record("MainWindow::DisplayКонфіг Користувача", false,
                                         "Pre-display validation failed or cancelled: c.xml")}
        << "";
    QTest::newRow("user config: findings declined")
        << "showConfigButton"
        << "doubtful" << QStringList{"warning|" + viewGate + " - Попередження валідації"}
        << QStringList{userLine, refusedLine}
        << QList<OperationRecord>{userAttempt,
                                  record("MainWindow::DisplayКонфіг Користувача", false,
                                         "Pre-display validation failed or cancelled: c.xml")}
        << "";
    // Here the gate only warns, and after Yes the reader fails on the absent root element. The
    // apply command treats the same content more strictly and refuses it outright.
    QTest::newRow("user config: reading fails after the gate")
        << "showConfigButton"
        << "noRoot"
        << QStringList{"warning|" + viewGate + " - Попередження валідації",
                       "warning|Помилка відображення налаштувань"}
        << QStringList{userLine,
                       "Помилка під час отримання/відображення налаштувань з 'c.xml': " + readError}
        << QList<OperationRecord>{userAttempt,
                                  record("ConfigEditor::getFilteredSettings", false, readError)}
        << "";
    // The failure comes before the chooser opens, so no file name appears and no attempt is logged
    // or recorded.
    QTest::newRow("user config: folder cannot be created")
        << "showConfigButton"
        << "noFolder" << QStringList{"warning|Помилка відображення налаштувань"}
        << QStringList{"Помилка перегляду конфігу користувача: Помилка файлової системи при "
                       "перегляді налаштувань: "}
        << QList<OperationRecord>{record("MainWindow::ShowUserConfig", false,
                                         "Помилка файлової системи при перегляді налаштувань: ")}
        << systemText(std::errc::file_exists);
    // The attempt is already recorded when the gate raises, so it stays, and the error is then
    // recorded under the outer command, not under the display step.
    QTest::newRow("user config: the gate raises")
        << "showConfigButton"
        << "loop" << QStringList{"warning|Помилка відображення налаштувань"}
        << QStringList{userLine, "Помилка перегляду конфігу користувача: Помилка файлової системи "
                                 "при перегляді налаштувань: "}
        << QList<OperationRecord>{userAttempt,
                                  record("MainWindow::ShowUserConfig", false,
                                         "Помилка файлової системи при перегляді налаштувань: ")}
        << systemText(std::errc::too_many_symbolic_link_levels);

    // A missing game file ends the command before the attempt line, with a box that has its own
    // title.
    QTest::newRow("game file missing: nothing validated")
        << "checkCurrentConfigButton"
        << "noGameFile" << QStringList{"warning|Перегляд конфігу"}
        << QStringList{gameStartLine, "Поточний конфіг гри не знайдено."}
        << QList<OperationRecord>{gameStart, record("ConfigManager::getCurrentGameConfigPath",
                                                    false, "preferences.xml not found")}
        << "";
    // Without APPDATA the path cannot be worked out, so the reason is known in full and the texts
    // are compared exactly.
    QTest::newRow("game folder cannot be determined")
        << "checkCurrentConfigButton"
        << "noAppData" << QStringList{"warning|Помилка"}
        << QStringList{gameStartLine, "Помилка отримання шляху до конфігу гри: Не вдалося "
                                      "отримати системний шлях APPDATA."}
        << QList<OperationRecord>{gameStart,
                                  record("ConfigManager::getCurrentGameConfigPath", false,
                                         "Не вдалося отримати системний шлях APPDATA.")}
        << "";
    QTest::newRow("game file: findings declined")
        << "checkCurrentConfigButton"
        << "doubtful" << QStringList{"warning|" + viewGate + " - Попередження валідації"}
        << QStringList{gameStartLine, gameLine, refusedLine}
        << QList<OperationRecord>{gameStart, gameAttempt,
                                  record("MainWindow::DisplayПоточний Конфіг Гри", false,
                                         "Pre-display validation failed or cancelled: "
                                         "preferences.xml")}
        << "";
    // The same path as for a user's file, with the game's start line and record in front and the
    // other file name in the texts.
    QTest::newRow("game file: reading fails after the gate")
        << "checkCurrentConfigButton"
        << "noRoot"
        << QStringList{"warning|" + viewGate + " - Попередження валідації",
                       "warning|Помилка відображення налаштувань"}
        << QStringList{gameStartLine, gameLine,
                       "Помилка під час отримання/відображення налаштувань з 'preferences.xml': " +
                           readError}
        << QList<OperationRecord>{gameStart, gameAttempt,
                                  record("ConfigEditor::getFilteredSettings", false, readError)}
        << "";
    // The recorded detail is expected to be empty at its start, as it consists of the system's
    // wording alone; the reason column and the comparison with the log line check its content.
    QTest::newRow("game file is a link to itself")
        << "checkCurrentConfigButton"
        << "loop" << QStringList{"warning|Помилка"}
        << QStringList{gameStartLine, "Помилка отримання шляху до конфігу гри: "}
        << QList<OperationRecord>{gameStart,
                                  record("ConfigManager::getCurrentGameConfigPath", false, "")}
        << systemText(std::errc::too_many_symbolic_link_levels);
}

void ConfigCommandsTest::show_failuresAreReported()
{
    QFETCH(QString, button);
    QFETCH(QString, setup);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, log);
    QFETCH(QList<OperationRecord>, records);
    QFETCH(QString, reason);
    TestEnvironment env;
    MainWindow window;
    // Decides much of what follows: which file is prepared, whether a chooser opens, and which
    // path is filled into the expected texts.
    const bool game = button == QLatin1String("checkCurrentConfigButton");
    const QString path = game ? env.gamePreferencesPath()
                              : QDir(userConfigs()).absoluteFilePath(QStringLiteral("c.xml"));
    // Only three setups need special content. The rest use the good config, so their failure can
    // come only from the circumstances and not from the file.
    const QByteArray bytes = setup == QLatin1String("malformed")  ? QByteArray("<root><a></root>")
                             : setup == QLatin1String("doubtful") ? doubtfulConfig
                             : setup == QLatin1String("noRoot")
                                 ? QByteArray("<config><root/></config>")
                                 : userConfig;
    // Written after the window exists and with the folder created on demand, as the game's folder
    // may not be there yet. The file object closes at the end of this block, so its bytes are on
    // disk before the click.
    if (setup != QLatin1String("noGameFile")) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    // Checked before any link is made, so on a system that does not allow them the row is skipped
    // instead of failing in its setup.
    if (setup == QLatin1String("loop") || setup == QLatin1String("noFolder"))
        SKIP_WITHOUT_SYMBOLIC_LINKS();
    ModalResponder responder;
    if (setup == QLatin1String("noFolder")) {
        // The folder must go first, for a link cannot take a name that is in use. The link leads
        // nowhere: the folder does not exist, but its name is taken, and creating it fails with
        // the expected file exists error.
        QDir(userConfigs()).removeRecursively();
        QVERIFY(QFile::link(QStringLiteral("nowhere/at/all"), userConfigs()));
    } else if (setup == QLatin1String("noAppData")) {
        qunsetenv("APPDATA");
    } else if (setup == QLatin1String("loop") && game) {
        // Only for the game's file. For a user's file the loop has to wait until the chooser has
        // accepted it, which chooseThenLoop takes care of.
        QFile::remove(path);
        std::filesystem::create_symlink("preferences.xml", path.toStdString());
    }
    // No chooser opens for the game's file, nor when the user folder cannot be created, so no
    // answer is queued and no chooser expected in those cases.
    if (!game && setup != QLatin1String("noFolder")) {
        if (setup == QLatin1String("cancel"))
            responder.reject();
        else if (setup == QLatin1String("loop"))
            responder.act(chooseThenLoop(path));
        else
            responder.chooseFile(path);
        boxes.prepend(QStringLiteral("file|") + chooserTitle);
    }
    // The gate's answer has to be queued ahead of the OK for the closing box. With No the command
    // stops there; with Yes it goes on to the reading that fails.
    if (setup == QLatin1String("doubtful"))
        responder.press(QMessageBox::No);
    else if (setup == QLatin1String("noRoot"))
        responder.press(QMessageBox::Yes);
    // Queued for every setup, also where no closing box comes, as after cancelling; it then simply
    // stays unused. An extra box would still be noticed, because the list of boxes is compared in
    // full.
    responder.press(QMessageBox::Ok);

    click(window, qPrintable(button));

    QCOMPARE(boxesSeen(responder), boxes);
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(openViews(window).size(), 0);
    // Uses replace rather than arg, since most of the expected lines have no place to fill, and
    // replace leaves those as they are.
    for (QString& line : log)
        line.replace(QLatin1String("%1"), path);
    for (OperationRecord& entry : records)
        entry.details.replace(QLatin1String("%1"), path);

    const QStringList lines = commandLogLines(window);
    const QList<OperationRecord> written = commandRecords();
    if (reason.isEmpty()) {
        QCOMPARE(lines, log);
        QCOMPARE(written, records);
    } else {
        // The message ends in the system's own wording; its start and reason are checked.
        QCOMPARE(lines.size(), log.size());
        // All lines but the last must match exactly. For the game file that links to itself there
        // are two lines: the first is compared whole, the second by its beginning and by the
        // reason it contains.
        QCOMPARE(lines.mid(0, log.size() - 1), log.mid(0, log.size() - 1));
        QVERIFY2(lines.last().startsWith(log.last()), qPrintable(lines.last()));
        QVERIFY2(lines.last().contains(reason), qPrintable(lines.last()));
        QCOMPARE(written.size(), records.size());
        QCOMPARE(written.mid(0, records.size() - 1), records.mid(0, records.size() - 1));
        QCOMPARE(written.last().operation, records.last().operation);
        QVERIFY(!written.last().success);
        QVERIFY2(written.last().details.startsWith(records.last().details),
                 qPrintable(written.last().details));
        // The log line is the record's detail with a possible introduction in front, so the ending
        // of both, which the system supplies, has to be the same text.
        QVERIFY2(lines.last().endsWith(written.last().details), qPrintable(lines.last()));
    }
    // Boxes that report an error repeat the last log line. The list is not empty here, as each row
    // has either a chooser or a box of its own, and the gate's titles do not begin this way.
    if (boxes.last().startsWith(QLatin1String("warning|Помилка")))
        QCOMPARE(responder.seen().last().text, lines.last());
    // The one message that differs from its log line, so it is checked by itself.
    if (setup == QLatin1String("noGameFile"))
        QCOMPARE(responder.seen().last().text,
                 QStringLiteral("Файл конфігурації гри (preferences.xml) не знайдено."));
}

void ConfigCommandsTest::apply_copiesChosenFileOverGameFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("gameFileExists");
    // An empty list also tells the test not to queue a Yes for the gate.
    QTest::addColumn<QStringList>("gateBoxes");
    QTest::newRow("clean file over an existing game file") << userConfig << true << QStringList();
    // Neither the game file nor a restore point exists beforehand, so applying has to work without
    // anything to replace.
    QTest::newRow("clean file, game folders created") << userConfig << false << QStringList();
    QTest::newRow("findings accepted")
        << doubtfulConfig << true
        << QStringList{"warning|" + applyGate + " - Попередження валідації"};
}

void ConfigCommandsTest::apply_copiesChosenFileOverGameFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, gameFileExists);
    QFETCH(QStringList, gateBoxes);
    TestEnvironment env;
    if (gameFileExists)
        env.writeGameFile(oldGameFile);
    MainWindow window;
    const QString name = QStringLiteral("мій конфіг.xml");
    // The extra line ending shows that the file is copied byte for byte: reading and writing it
    // again as text or as XML could alter or drop it.
    const QString chosen = env.writeFile(QStringLiteral("User Configs/") + name, bytes + "\r\n");
    ModalResponder responder;
    responder.chooseFile(chosen);
    if (!gateBoxes.isEmpty())
        responder.press(QMessageBox::Yes);
    responder.press(QMessageBox::Ok);

    click(window, "changeConfigButton");

    const QString done = QStringLiteral("Конфіг '%1' успішно застосовано до гри.").arg(name);
    QCOMPARE(boxesSeen(responder), QStringList{"file|" + chooserTitle} + gateBoxes +
                                       QStringList{"information|Застосування конфігу"});
    QCOMPARE(responder.seen().first().text, userConfigs());
    QCOMPARE(responder.seen().last().text, done);
    QCOMPARE(responder.seen().last().buttons, QStringList{"Ok"});
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(readBytes(env.gamePreferencesPath()), bytes + "\r\n");
    QCOMPARE(readBytes(chosen), bytes + "\r\n");
    // Only the settings file may be left in the folder. A temporary file from the replacement
    // would show up here, hidden or not.
    QCOMPARE(QDir(QFileInfo(env.gamePreferencesPath()).path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"preferences.xml"});
    // The settings the game had are kept first; without a game file there is nothing to keep.
    const QStringList restorePoints = restoredConfigsEntries();
    // One copy for one replaced file and none when there was nothing to replace. This must hold
    // before the first entry is used below.
    QCOMPARE(restorePoints.size(), gameFileExists ? 1 : 0);
    QStringList lines{"Спроба застосування конфігу: " + name,
                      "Перевірка файлу перед застосуванням пройдена."};
    QList<OperationRecord> records{
        record("MainWindow::ChangeConfig", true, "Attempting to apply " + name)};
    if (gameFileExists) {
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + restorePoints[0]), oldGameFile);
        lines << autoBackupLine + restorePoints[0];
        records << record("MainWindow::AutoBackup", true, restorePoints[0]);
    }
    // The operator appends to the list and returns it, so the closing line is added within the
    // comparison itself. The record list on the next line is completed in the same way.
    QCOMPARE(commandLogLines(window), lines << done);
    QCOMPARE(commandRecords(), records << record("ConfigManager::changeCurrentConfig", true, name));
}

void ConfigCommandsTest::apply_failuresLeaveGameFileAlone_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("boxes"); // after the chooser, when it opens
    // In rows with a reason the last line is only a beginning, because the system's wording
    // follows it.
    QTest::addColumn<QStringList>("log");   // the last line may end in the system's reason
    QTest::addColumn<QList<OperationRecord>>("records");
    QTest::addColumn<QString>("reason"); // empty: texts are exact

    const QString name = QStringLiteral("c.xml");
    // Shows how far the command got: rows without this attempt stopped before a file was chosen.
    const OperationRecord attempt =
        record("MainWindow::ChangeConfig", true, "Attempting to apply c.xml");
    const QString attemptLine = QStringLiteral("Спроба застосування конфігу: c.xml");
    const QString passedLine = QStringLiteral("Перевірка файлу перед застосуванням пройдена.");
    const QString refusedLine =
        QStringLiteral("Перевірка перед застосуванням не пройдена або скасована.");
    // The name of the operation tells the stage of a failure. Up to and including the gate it is
    // MainWindow::ChangeConfig; once the gate has passed it is ConfigManager::changeCurrentConfig.
    const OperationRecord refused = record("MainWindow::ChangeConfig", false,
                                           "Pre-apply validation failed or cancelled: c.xml");
    const QString failed = QStringLiteral("Помилка застосування конфігу: ");
    const QString fileSystem =
        QStringLiteral("Помилка файлової системи при застосуванні конфігу: ");
    // All errors raised while applying share this one box title, so only the text in it
    // distinguishes them.
    const QStringList errorBox{"warning|Помилка застосування"};

    QTest::newRow("chooser cancelled")
        << "cancel" << QStringList() << QStringList{"Застосування конфігу користувача скасовано."}
        << QList<OperationRecord>{record("MainWindow::ChangeConfig", false,
                                         "Cancelled by user (file selection)")}
        << "";
    // The box is of the critical kind and offers nothing to accept, unlike the warning in the next
    // row, which the user may still answer with Yes.
    QTest::newRow("malformed file refused")
        << "malformed" << QStringList{"critical|" + applyGate + " - Помилка валідації"}
        << QStringList{attemptLine, refusedLine} << QList<OperationRecord>{attempt, refused} << "";
    QTest::newRow("findings declined")
        << "doubtful" << QStringList{"warning|" + applyGate + " - Попередження валідації"}
        << QStringList{attemptLine, refusedLine} << QList<OperationRecord>{attempt, refused} << "";
    // No findings to accept: a file without <root> cannot be the game's settings.
    QTest::newRow("file without root refused")
        << "noRoot" << QStringList{"critical|" + applyGate + " - Помилка валідації"}
        << QStringList{attemptLine, refusedLine} << QList<OperationRecord>{attempt, refused} << "";
    // The passed line is expected here, which shows that the gate needs no game folder and that
    // the failure belongs to the replacement.
    QTest::newRow("APPDATA unset after the gate")
        << "noAppData" << errorBox
        << QStringList{attemptLine, passedLine,
                       failed + "Не вдалося отримати системний шлях APPDATA."}
        << QList<OperationRecord>{attempt, record("ConfigManager::changeCurrentConfig", false,
                                                  "Не вдалося отримати системний шлях APPDATA.")}
        << "";
    // The copy made before the replacement fails goes again, unnamed: nothing was replaced.
    QTest::newRow("read-only game file")
        << "readOnly" << errorBox << QStringList{attemptLine, passedLine, failed + fileSystem}
        << QList<OperationRecord>{attempt,
                                  record("ConfigManager::changeCurrentConfig", false, fileSystem)}
        << systemText(std::errc::permission_denied);
    // The fault is injected at the last step, the rename, when the new content has already been
    // written. The old game file must still be whole afterwards.
    QTest::newRow("rename over the game file fails")
        << "renameFails" << errorBox << QStringList{attemptLine, passedLine, failed + fileSystem}
        << QList<OperationRecord>{attempt,
                                  record("ConfigManager::changeCurrentConfig", false, fileSystem)}
        << systemText(std::errc::io_error);
    // Without a copy of the old settings nothing may be replaced, so a failing backup stops the
    // whole command, and the message names the backup and not the game file.
    const QString noRestorePoint =
        QStringLiteral("Не вдалося створити резервну копію перед заміною: ");
    QTest::newRow("restore point cannot be made")
        << "restorePointFails" << errorBox
        << QStringList{attemptLine, passedLine, failed + noRestorePoint}
        << QList<OperationRecord>{attempt, record("ConfigManager::changeCurrentConfig", false,
                                                  noRestorePoint)}
        << systemText(std::errc::no_space_on_device);
#ifdef Q_OS_WIN
    // Held open by a running game: what a replacement would lose cannot be told, so the player is
    // asked first; replacing it all, not even the restore point can read it.
    QTest::newRow("game file held open by another program")
        << "heldOpen"
        << QStringList{QStringLiteral("question|Конфіг без особистих даних"), errorBox.first()}
        << QStringList{attemptLine, passedLine, failed + noRestorePoint}
        << QList<OperationRecord>{attempt, record("ConfigManager::changeCurrentConfig", false,
                                                  noRestorePoint)}
        << kHeldOpenReasonText;
#endif
    // The command stops before the chooser, so there is a single line and a single record, without
    // an attempt.
    QTest::newRow("folder cannot be created")
        << "noFolder" << errorBox << QStringList{failed + fileSystem}
        << QList<OperationRecord>{record("MainWindow::ChangeConfig", false, fileSystem)}
        << systemText(std::errc::file_exists);
    // The passed line is absent because the gate itself raises; the attempt before it remains in
    // both log and records.
    QTest::newRow("the gate raises")
        << "loop" << errorBox << QStringList{attemptLine, failed + fileSystem}
        << QList<OperationRecord>{attempt, record("MainWindow::ChangeConfig", false, fileSystem)}
        << systemText(std::errc::too_many_symbolic_link_levels);
}

void ConfigCommandsTest::apply_failuresLeaveGameFileAlone()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, log);
    QFETCH(QList<OperationRecord>, records);
    QFETCH(QString, reason);
    TestEnvironment env;
    // Every row starts with an existing game file, as the final checks ask whether precisely these
    // bytes survived.
    const QString game = env.writeGameFile(oldGameFile);
    MainWindow window;
    const QByteArray bytes = setup == QLatin1String("malformed")  ? QByteArray("<root><a></root>")
                             : setup == QLatin1String("doubtful") ? doubtfulConfig
                             : setup == QLatin1String("noRoot")
                                 ? QByteArray("<config><root/></config>")
                                 : userConfig;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/c.xml"), bytes);

    if (setup == QLatin1String("loop") || setup == QLatin1String("noFolder"))
        SKIP_WITHOUT_SYMBOLIC_LINKS();
    ModalResponder responder;
    // With the folder turned into a dead link no chooser appears, so none is queued or expected;
    // all other setups go through the else branch.
    if (setup == QLatin1String("noFolder")) {
        QDir(userConfigs()).removeRecursively();
        QVERIFY(QFile::link(QStringLiteral("nowhere/at/all"), userConfigs()));
    } else {
        if (setup == QLatin1String("cancel"))
            responder.reject();
        else if (setup == QLatin1String("loop"))
            responder.act(chooseThenLoop(chosen));
        else if (setup == QLatin1String("noAppData"))
            // The gate reads the file without APPDATA; only the copy needs it.
            responder.act([chosen](QWidget* widget) {
                // Unset while the chooser is open, which is after the window was built and before
                // the chosen file is checked.
                qunsetenv("APPDATA");
                widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
                static_cast<QDialog*>(qobject_cast<QFileDialog*>(widget))->accept();
            });
        else
            responder.chooseFile(chosen);
        boxes.prepend(QStringLiteral("file|") + chooserTitle);
    }
    if (setup == QLatin1String("doubtful"))
        responder.press(QMessageBox::No);
    // The button for replacing the whole file is found by its text. This answer stands before the
    // OK that closes the error box following it.
    if (setup == QLatin1String("heldOpen"))
        responder.act([](QWidget* box) {
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                if (button->text() == QStringLiteral("Замінити весь файл"))
                    button->click();
        });
    responder.press(QMessageBox::Ok);
    // Set only now, because the environment had to write the file first. Any later setup step that
    // writes the game file would fail in this row.
    if (setup == QLatin1String("readOnly"))
        QVERIFY(QFile::setPermissions(game, QFile::ReadOwner | QFile::ReadGroup));
    // Faults are armed after the files are in place and shortly before the click, so that they
    // meet the command under test.
    if (setup == QLatin1String("renameFails"))
        safewrite_testing::injectFault(safewrite_testing::Fault::Rename, 1);
    if (setup == QLatin1String("restorePointFails"))
        safewrite_testing::injectFault(safewrite_testing::Fault::Write);
    // Keeps the file open during the click. Declared outside the condition, since a local inside
    // it would let go of the file before the command runs.
    std::unique_ptr<HeldOpenFile> held;
    if (setup == QLatin1String("heldOpen")) {
        held = std::make_unique<HeldOpenFile>(game);
        // Without this the row could run with the file not held at all and then fail later for a
        // misleading reason.
        QVERIFY(held->holding());
    }
    // Taken after the read-only setup, so in that row the expected state is read-only: the command
    // may not lift the protection to get its way.
    const QFile::Permissions gamePermissions = QFile::permissions(game);
    const QStringList backupsBefore = restoredConfigsEntries();

    click(window, "changeConfigButton");
    // The fault is shared by the whole process. It has to be cleared before the checks, because a
    // failing QCOMPARE returns at once and would leave it armed for the following tests.
    safewrite_testing::injectFault(safewrite_testing::Fault::None);
    // Released before the file is read back, since the reads below could be turned away while it
    // is held open.
    held.reset();

    // Entries that were there before are taken out, so what remains was added by the command.
    QStringList added = restoredConfigsEntries();
    for (const QString& name : backupsBefore)
        added.removeAll(name);
    // A row whose log does not expect the backup line must leave no new copy, even if the failure
    // came after the copy was made, as with the read-only file.
    QCOMPARE(added.size(), log.contains(autoBackupLine + "%RP") ? 1 : 0);
    if (!added.isEmpty()) {
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + added[0]), oldGameFile);
        log.replaceInStrings(QStringLiteral("%RP"), added[0]);
        for (OperationRecord& expected : records)
            expected.details.replace(QStringLiteral("%RP"), added[0]);
    }

    QCOMPARE(boxesSeen(responder), boxes);
    QCOMPARE(responder.unexpected().size(), 0);
    const QStringList lines = commandLogLines(window);
    const QList<OperationRecord> written = commandRecords();
    if (reason.isEmpty()) {
        QCOMPARE(lines, log);
        QCOMPARE(written, records);
    } else {
        QCOMPARE(lines.size(), log.size());
        // Only the final line and the final record may contain system wording; everything before
        // them is compared in full.
        QCOMPARE(lines.mid(0, log.size() - 1), log.mid(0, log.size() - 1));
        QVERIFY2(lines.last().startsWith(log.last()), qPrintable(lines.last()));
        QVERIFY2(lines.last().contains(reason), qPrintable(lines.last()));
        QCOMPARE(written.size(), records.size());
        QCOMPARE(written.mid(0, records.size() - 1), records.mid(0, records.size() - 1));
        // The name of the failing operation is still compared exactly, so an error reported from
        // the wrong stage is caught even though its text is only partly known.
        QCOMPARE(written.last().operation, records.last().operation);
        QVERIFY(!written.last().success);
        QVERIFY2(written.last().details.startsWith(records.last().details),
                 qPrintable(written.last().details));
        // The log line is this prefix plus the recorded detail, with nothing between or after,
        // which also ties the system's wording in both together.
        QCOMPARE(QStringLiteral("Помилка застосування конфігу: ") + written.last().details,
                 lines.last());
    }
    if (boxes.last() == QLatin1String("warning|Помилка застосування"))
        QCOMPARE(responder.seen().last().text, lines.last());

    // The rule that every row must keep: whatever went wrong, the game's file has its old bytes
    // and permissions, and no temporary file lies next to it.
    QCOMPARE(readBytes(game), oldGameFile);
    QCOMPARE(QFile::permissions(game), gamePermissions);
    QCOMPARE(QDir(QFileInfo(game).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"preferences.xml"});
}

// The game, exiting, writes its file after the restore point was kept: its bytes stay, the player
// is told that nothing was replaced, and the copy made for the write that did not happen is
// neither kept, logged nor listed.
void ConfigCommandsTest::apply_gameWritesItsFileMeanwhile()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(oldGameFile);
    MainWindow window;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/c.xml"), userConfig);
    // Differs from both the old game file and the chosen config, so the final check can tell which
    // of the three writers came last.
    const QByteArray written("<root><fromTheGame/></root>");
    QStringList pointsBeforeTheWrite;
    // The hook runs once the copy exists and before the game file is replaced, which is the moment
    // at which a game that is closing could still write. It lists the folder first and then
    // changes the file.
    restorepoint_testing::afterNextRestorePoint([&] {
        pointsBeforeTheWrite = restoredConfigsEntries();
        env.writeGameFile(written);
    });
    ModalResponder responder;
    responder.chooseFile(chosen).press(QMessageBox::Ok);

    click(window, "changeConfigButton");
    // The hook refers to local variables of this test, so it must not stay set after they are
    // gone. Clearing it before the checks covers the case where one of them returns early.
    restorepoint_testing::afterNextRestorePoint(nullptr);

    const QString changed = QStringLiteral(
        "Файл налаштувань гри змінився після вибору файлу. Відкрийте порівняння ще раз.");
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(boxesSeen(responder),
             (QStringList{"file|" + chooserTitle, "warning|Файл налаштувань гри змінився"}));
    QCOMPARE(responder.seen().last().text, changed);
    // Together with the next check this proves that the copy was really made and then removed
    // again; an empty folder at the end alone could also mean that it never existed.
    QCOMPARE(pointsBeforeTheWrite.size(), 1);
    QCOMPARE(restoredConfigsEntries(), QStringList());
    // The list of backups must not mention the removed copy either, or it would offer a file that
    // no longer exists.
    QVERIFY(!readBytes(QStringLiteral("User Data/backups.json")).contains(".xml"));
    // The box and the log show the same message to the user, while the record below has a detail
    // text of its own. No backup line appears, since the copy was not kept.
    QCOMPARE(commandLogLines(window),
             (QStringList{"Спроба застосування конфігу: c.xml",
                          "Перевірка файлу перед застосуванням пройдена.", changed}));
    QCOMPARE(commandRecords(),
             (QList<OperationRecord>{
                 record("MainWindow::ChangeConfig", true, "Attempting to apply c.xml"),
                 record("ConfigManager::changeCurrentConfig", false,
                        "Game settings file changed after the file was chosen")}));
    // The bytes written in the meantime win: the command has to notice the change and give up its
    // own replacement.
    QCOMPARE(readBytes(game), written);
}

// Generates a main function with a QApplication, which the widgets need. The moc include comes
// after the class because the class is declared in this source file.
QTEST_MAIN(ConfigCommandsTest)
#include "tst_configcommands.moc"
