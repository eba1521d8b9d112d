/*
 * Drives the main window's config comparison from the outside: comparing a chosen file with the
 * game's settings, applying that file from the comparison dialog, and comparing a backup that is
 * then restored. A test that opens dialogs writes its files into a TestEnvironment, creates the
 * window, queues an answer for each coming modal window in a ModalResponder, and only then
 * triggers the action. What the dialog displayed is copied out from inside the responder's
 * callback, as the checks run after the dialog has closed. The outcome is then read from four
 * places that must agree: the boxes seen, the log lines, the operation records and the bytes on
 * disk.
 */
#include "app/configcomparedialog.h"
#include "app/mainwindow.h"
#include "commandtesting.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "testenvironment.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

Q_DECLARE_METATYPE(OperationRecord)

// The "Інструменти" menu's comparison of a chosen config with the game's settings, driven
// through the main window.
class CompareCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void menu_toolsComesAfterSettings();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row it added, so the two names must stay paired.
    void compare_showsBothFilesWithoutTheGate_data();
    void compare_showsBothFilesWithoutTheGate();
    void compare_failuresAreReported_data();
    void compare_failuresAreReported();
    void applyFromDialog_runsTheApplyCommand_data();
    void applyFromDialog_runsTheApplyCommand();
    void compareBackup_gameFileMissingOrBroken_data();
    void compareBackup_gameFileMissingOrBroken();
};

// Holds three settings that the comparison knows: masterVolume 0.5, soundMode 1 and windowMode 1.
// The expected counts and rows below are worked out from these, so a changed value here changes
// them too.
static const QByteArray gameFile =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume>"
    "<soundMode>1</soundMode></soundPrefs><controlMode/></scriptsPreferences>"
    "<graphicsPreferences/><devicePreferences><windowMode>1</windowMode></devicePreferences>"
    "</root>\n";
// Complete, but with a value the validator doubts: applying it asks first, comparing does not.
static const QByteArray chosenFile =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.8</masterVolume>"
    "<soundMode>1</soundMode></soundPrefs><controlMode/></scriptsPreferences>"
    "<graphicsPreferences/><devicePreferences><windowMode>7</windowMode></devicePreferences>"
    "</root>\n";
// Has neither soundMode nor windowMode, yet applying it raises no question, so a missing setting
// is no finding for the validator as long as the sections are there.
static const QByteArray cleanChosenFile =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.8</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/><devicePreferences/></root>\n";

static const QString chooserTitle = QStringLiteral("Виберіть конфіг для порівняння");
// A comparison that opens its dialog logs this line and the next one, in this order. A cancelled
// or failed comparison logs neither, which the exact line lists in compare_failuresAreReported
// check.
static const QString opening = QStringLiteral("Відкриття порівняння конфігів...");
static const QString closed = QStringLiteral("Вікно порівняння закрито.");

// Worked out at each call from the current directory. A static constant would be fixed at program
// start, before a test has built its TestEnvironment.
static QString userConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("User Configs"));
}

static QString restoredConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

// Lists hidden entries and folders as well as files, so a leftover of any kind shows up in the
// checks and not just finished backups.
static QStringList restoredConfigsEntries()
{
    return QDir(restoredConfigs())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Finds the action by its object name, which has to match the one the window sets. The answers for
// the dialogs must be queued before this call, because the callers check the results as soon as it
// returns.
static void compare(MainWindow& window)
{
    window.findChild<QAction*>(QStringLiteral("compareConfigAction"))->trigger();
}

// What the comparison dialog showed: its summary, then its visible rows as "name | game | chosen".
struct DialogView
{
    QString summary;
    // Category rows hold just the title; setting rows start with two spaces, so the two kinds can
    // be told apart in one flat list.
    QStringList rows;
};

// Reads the comparison dialog as it opens, then clicks one of its buttons.
static ModalResponder::Action readDialogThenClick(DialogView& view, const char* button)
{
    // The view is captured by reference and must outlive the responder that runs this action. The
    // button name is kept as a bare pointer, so pass a string literal. Rows are appended without
    // clearing, so use a fresh view for each dialog.
    return [&view, button](QWidget* widget) {
        view.summary = widget->findChild<QLabel*>(QStringLiteral("summaryLabel"))->text();
        const auto* tree = widget->findChild<QTreeWidget*>(QStringLiteral("compareTree"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* category = tree->topLevelItem(i);
            // Skipping a hidden category also skips its children, whose own hidden flag is not
            // consulted then.
            if (category->isHidden())
                continue;
            view.rows << category->text(0);
            for (int j = 0; j < category->childCount(); ++j) {
                const QTreeWidgetItem* item = category->child(j);
                // The three texts go through one arg call, which fills all places in a single
                // pass; chained calls would treat a %1 inside a setting's value as another place
                // to fill.
                if (!item->isHidden())
                    view.rows << QStringLiteral("  %1 | %2 | %3")
                                     .arg(item->text(0), item->text(1), item->text(2));
            }
        }
        // Clicked last, because the buttons used here end the dialog and its labels and tree have
        // to be read before that.
        widget->findChild<QPushButton*>(QLatin1String(button))->click();
    };
}

void CompareCommandTest::menu_toolsComesAfterSettings()
{
    // Declared before the window, so the environment is set up first and torn down last, after the
    // window is gone.
    TestEnvironment env;
    MainWindow window;
    QStringList menus;
    for (QAction* action : window.menuBar()->actions())
        menus << action->text();
    QCOMPARE(menus, (QStringList{"Налаштування", "Інструменти", "Довідка"}));

    // Index 1 is the tools menu because the comparison above has just proved the order; QCOMPARE
    // leaves the function on a mismatch, so a shorter menu bar does not get this far.
    const QMenu* tools = window.menuBar()->actions().at(1)->menu();
    QStringList actions;
    // The object name is checked along with the text because the tests find these actions by
    // object name, while the user sees only the text.
    for (const QAction* action : tools->actions())
        actions << action->objectName() + QLatin1Char('|') + action->text();
    QCOMPARE(actions,
             (QStringList{"compareConfigAction|Порівняти з поточним конфігом...",
                          "compareBackupAction|Порівняти резервну копію з поточним конфігом...",
                          "exportSettingsAction|Експортувати налаштування без особистих даних...",
                          "backupsAction|Резервні копії...",
                          "takeFromClientAction|Взяти налаштування з іншого клієнта..."}));
}

void CompareCommandTest::compare_showsBothFilesWithoutTheGate_data()
{
    QTest::addColumn<bool>("gameFileExists");
    QTest::addColumn<QByteArray>("chosenBytes");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("rows");

    // windowMode differs (1 and 7), masterVolume differs (0.5 and 0.8) and soundMode is 1 in both,
    // which gives 2 of 3; the equal sound mode must not be among the visible rows.
    QTest::newRow("game file present")
        << true << chosenFile << "Відмінностей: 2 з 3"
        << QStringList{"Device Settings", "  Режим вікна | 1 | 7", "Sound Settings",
                       "  Загальна гучність | 0.5 | 0.8"};
    // With no game side all three settings count as new, so the sound mode row that was left out
    // above appears here, and the middle column is empty.
    QTest::newRow("no game file") << false << chosenFile
                                  << "Файл налаштувань гри не знайдено: усі значення нові."
                                  << QStringList{"Device Settings", "  Режим вікна |  | 7",
                                                 "Sound Settings", "  Загальна гучність |  | 0.8",
                                                 "  Режим звуку |  | 1"};
    QTest::newRow("a byte-for-byte copy of the game file")
        << true << gameFile << "Файли однакові." << QStringList();
    // Only an element the reader does not know differs; then the known settings are all the
    // comparison can vouch for.
    QByteArray unknownDiffers = gameFile;
    // Only the opening tag is matched, since the closing one has a slash before the name. The file
    // stays well-formed and its three known settings are untouched.
    unknownDiffers.replace("<root>", "<root><unknownSection>2</unknownSection>");
    QTest::newRow("same known settings, other bytes")
        << true << unknownDiffers << "Відомі налаштування однакові." << QStringList();
}

void CompareCommandTest::compare_showsBothFilesWithoutTheGate()
{
    QFETCH(bool, gameFileExists);
    QFETCH(QByteArray, chosenBytes);
    QFETCH(QString, summary);
    QFETCH(QStringList, rows);
    TestEnvironment env;
    if (gameFileExists)
        env.writeGameFile(gameFile);
    MainWindow window;
    // The name has a space, Cyrillic letters and a percent sign, and the dialog's title is
    // expected to show it unchanged.
    const QString chosen = env.writeFile(QStringLiteral("User Configs/мій 100%.xml"), chosenBytes);
    DialogView view;
    ModalResponder responder;
    responder.chooseFile(chosen).act(readDialogThenClick(view, "closeButton"));

    compare(window);

    // Exactly two windows: although windowMode 7 in the chosen file is a value the validator
    // doubts, no validation warning may come between the chooser and the dialog.
    QCOMPARE(boxesSeen(responder),
             (QStringList{"file|" + chooserTitle, "ConfigCompareDialog|Порівняння: мій 100%.xml"}));
    QCOMPARE(responder.seen()[0].text, userConfigs());
    QCOMPARE(responder.seen()[0].filters, QStringList{"XML files (*.xml)"});
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(view.summary, summary);
    QCOMPARE(view.rows, rows);
    QCOMPARE(commandLogLines(window), (QStringList{opening, closed}));
    QCOMPARE(commandRecords(), QList<OperationRecord>{record("MainWindow::CompareConfigs", true)});
    // Nothing is written.
    QCOMPARE(readBytes(env.gamePreferencesPath()), gameFileExists ? gameFile : QByteArray());
    QCOMPARE(readBytes(chosen), chosenBytes);
    // Unlike applying, a mere comparison must not leave a restore point behind.
    QCOMPARE(restoredConfigsEntries(), QStringList());
}

void CompareCommandTest::compare_failuresAreReported_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message"); // %1: the unreadable file's path; empty: cancelled

    QTest::newRow("chooser cancelled") << "cancel" << QString();
    QTest::newRow("chosen file not well-formed")
        << "chosen malformed"
        << "Помилка завантаження XML: Start-end tags mismatch у файлі %1";
    // This file is well-formed, so parsing succeeds and the failure comes from the later check for
    // the root element.
    QTest::newRow("chosen file without root") << "chosen without root"
                                              << "Відсутній кореневий елемент <root> у файлі: %1";
    // The wording equals that of the malformed chosen file; only the path put in for %1 tells
    // which of the two files was at fault.
    QTest::newRow("game file not well-formed")
        << "game malformed"
        << "Помилка завантаження XML: Start-end tags mismatch у файлі %1";
}

void CompareCommandTest::compare_failuresAreReported()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    TestEnvironment env;
    QString game = env.writeGameFile(gameFile);
    MainWindow window;
    QString chosen = env.writeFile(QStringLiteral("User Configs/c.xml"), cleanChosenFile);
    // Each setup spoils one file by rewriting it under the same path, so the paths taken above
    // stay valid. The cancel setup leaves both files good, so nothing but the cancelling can end
    // that comparison.
    if (setup == QLatin1String("chosen malformed"))
        env.writeFile(QStringLiteral("User Configs/c.xml"), "<root><a></b></root>");
    else if (setup == QLatin1String("chosen without root"))
        env.writeFile(QStringLiteral("User Configs/c.xml"), "<preferences/>");
    else if (setup == QLatin1String("game malformed"))
        env.writeGameFile("<root><a></b></root>");
    // Taken after the setup, because in the malformed game file case it is the broken bytes that
    // must survive.
    const QByteArray gameBytes = readBytes(game);
    ModalResponder responder;
    if (setup == QLatin1String("cancel"))
        responder.reject();
    else
        responder.chooseFile(chosen).press(QMessageBox::Ok);

    compare(window);

    QCOMPARE(responder.unexpected().size(), 0);
    // Cancelling this chooser leaves a log line but no operation record, so the list of records is
    // expected to be empty.
    if (message.isEmpty()) {
        QCOMPARE(boxesSeen(responder), QStringList{"file|" + chooserTitle});
        QCOMPARE(commandLogLines(window), QStringList{"Порівняння скасовано."});
        QCOMPARE(commandRecords(), QList<OperationRecord>());
    } else {
        message = message.arg(setup.startsWith(QLatin1String("game")) ? game : chosen);
        // The box and the log carry this prefixed text, while the operation record below gets the
        // bare message.
        const QString text = QStringLiteral("Помилка порівняння конфігів: ") + message;
        QCOMPARE(boxesSeen(responder),
                 (QStringList{"file|" + chooserTitle, "warning|Помилка порівняння"}));
        QCOMPARE(responder.seen().last().text, text);
        QCOMPARE(responder.seen().last().buttons, QStringList{"Ok"});
        QCOMPARE(commandLogLines(window), QStringList{text});
        QCOMPARE(commandRecords(),
                 QList<OperationRecord>{record("MainWindow::CompareConfigs", false, message)});
    }
    QCOMPARE(readBytes(game), gameBytes);
}

void CompareCommandTest::applyFromDialog_runsTheApplyCommand_data()
{
    QTest::addColumn<QByteArray>("chosenBytes");
    QTest::addColumn<int>("gateAnswer"); // 0: the file passes without a question
    QTest::addColumn<bool>("applied");

    // Zero can stand for no question because it equals QMessageBox::NoButton and so cannot clash
    // with Yes or No.
    QTest::newRow("clean config") << cleanChosenFile << 0 << true;
    QTest::newRow("findings accepted in the gate") << chosenFile << int(QMessageBox::Yes) << true;
    QTest::newRow("findings declined in the gate") << chosenFile << int(QMessageBox::No) << false;
}

void CompareCommandTest::applyFromDialog_runsTheApplyCommand()
{
    QFETCH(QByteArray, chosenBytes);
    QFETCH(int, gateAnswer);
    QFETCH(bool, applied);
    TestEnvironment env;
    env.writeGameFile(gameFile);
    MainWindow window;
    const QString name = QStringLiteral("мій конфіг.xml");
    const QString chosen = env.writeFile(QStringLiteral("User Configs/") + name, chosenBytes);
    DialogView view;
    ModalResponder responder;
    responder.chooseFile(chosen).act(readDialogThenClick(view, "applyButton"));
    // Answers are queued in the order the windows appear: chooser, comparison, gate, closing
    // message. The clean config thus needs three answers, the accepted findings four, and the
    // declined ones three, as no closing message follows a refusal.
    if (gateAnswer != 0)
        responder.press(static_cast<QMessageBox::StandardButton>(gateAnswer));
    if (applied)
        responder.press(QMessageBox::Ok);

    compare(window);

    const QString gateTitle =
        QStringLiteral("warning|Застосування конфігу - Попередження валідації");
    QStringList boxes{"file|" + chooserTitle, "ConfigCompareDialog|Порівняння: " + name};
    if (gateAnswer != 0)
        boxes << gateTitle;
    if (applied)
        boxes << QStringLiteral("information|Застосування конфігу");
    QCOMPARE(boxesSeen(responder), boxes);
    QCOMPARE(responder.unexpected().size(), 0);

    // The closing line stands before the attempt line: the dialog is already gone when the apply
    // command starts, so the gate does not appear on top of it.
    QStringList lines{opening, closed, "Спроба застосування конфігу: " + name};
    QList<OperationRecord> records{
        record("MainWindow::CompareConfigs", true),
        record("MainWindow::ChangeConfig", true, "Attempting to apply " + name)};
    const QStringList restorePoints = restoredConfigsEntries();
    if (applied) {
        // The count is checked before the first entry is used; on a mismatch QCOMPARE returns, so
        // an empty list is not indexed.
        QCOMPARE(restorePoints.size(), 1);
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + restorePoints[0]), gameFile);
        QCOMPARE(readBytes(env.gamePreferencesPath()), chosenBytes);
        const QString done = QStringLiteral("Конфіг '%1' успішно застосовано до гри.").arg(name);
        QCOMPARE(responder.seen().last().text, done);
        lines << "Перевірка файлу перед застосуванням пройдена."
              << "Автоматична резервна копія перед заміною: " + restorePoints[0] << done;
        // The backup record comes before the replacement record, matching the rule that the old
        // settings are saved before they are overwritten.
        records << record("MainWindow::AutoBackup", true, restorePoints[0])
                << record("ConfigManager::changeCurrentConfig", true, name);
    } else {
        // Declining in the gate stops the command before the restore point is made, so neither a
        // copy nor a changed game file may be found.
        QCOMPARE(restorePoints, QStringList());
        QCOMPARE(readBytes(env.gamePreferencesPath()), gameFile);
        lines << "Перевірка перед застосуванням не пройдена або скасована.";
        records << record("MainWindow::ChangeConfig", false,
                          "Pre-apply validation failed or cancelled: " + name);
    }
    QCOMPARE(commandLogLines(window), lines);
    QCOMPARE(commandRecords(), records);
}

void CompareCommandTest::compareBackup_gameFileMissingOrBroken_data()
{
    QTest::addColumn<QByteArray>("gameBytes"); // null: no game file
    QTest::addColumn<bool>("fromBackupsList"); // else from the menu

    QTest::newRow("no game file, from the menu") << QByteArray() << false;
    QTest::newRow("game file not well-formed, from the menu")
        << QByteArray("<root><a></b></root>") << false;
    QTest::newRow("game file without root, from the backups list")
        << QByteArray("<preferences/>") << true;
    // An empty byte array built from a literal is not null, so this row writes a file of zero
    // bytes, whereas the first row writes none.
    QTest::newRow("game file empty, from the backups list") << QByteArray("") << true;
}

// A game file that is gone or broken is when a backup is wanted most: its comparison opens with
// nothing to take, and its whole-file button restores the copy.
void CompareCommandTest::compareBackup_gameFileMissingOrBroken()
{
    QFETCH(QByteArray, gameBytes);
    QFETCH(bool, fromBackupsList);
    TestEnvironment env;
    // Must test for null and not for empty, or the empty file row would turn into a second missing
    // file row.
    if (!gameBytes.isNull())
        env.writeGameFile(gameBytes);
    MainWindow window;
    const QString name = QStringLiteral("preferences_2026_01_02_030405.xml");
    // The only file in the folder at this point, so row 0 of the backups table must be this one.
    env.writeFile(QStringLiteral("Restored Configs/") + name, gameFile);
    DialogView view;
    QStringList boxes;
    QString selection;
    // Starts as true, the opposite of the expected value, so the check fails if the callback never
    // gets to read the button.
    bool transferEnabled = true;
    QString apply;
    ModalResponder responder;
    const auto compareThenRestore = [&](QWidget* dialog) {
        // If another window arrives in this place, the child lookups below would yield null.
        // Closing it and warning lets the test go on and fail in its checks instead of crashing.
        if (!qobject_cast<ConfigCompareDialog*>(dialog)) {
            qWarning("expected the comparison, got %s", dialog->metaObject()->className());
            dialog->close();
            return;
        }
        const auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("compareTree"));
        QTreeWidgetItemIterator item(const_cast<QTreeWidget*>(tree));
        // An item carries valid check state data once a check box was given to it, ticked or not.
        // The iterator walks hidden items too, so a box on a hidden row would also be caught.
        for (; *item; ++item)
            if ((*item)->data(0, Qt::CheckStateRole).isValid())
                boxes << (*item)->text(0);
        selection = dialog->findChild<QLabel*>(QStringLiteral("selectionLabel"))->text();
        transferEnabled =
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->isEnabled();
        apply = dialog->findChild<QPushButton*>(QStringLiteral("applyButton"))->text();
        readDialogThenClick(view, "applyButton")(dialog);
    };
    const QString listTitle = QStringLiteral("Резервні копії");
    if (fromBackupsList) {
        responder.act([](QWidget* list) {
            list->findChild<QTableWidget*>(QStringLiteral("backupsTable"))->selectRow(0);
            list->findChild<QPushButton*>(QStringLiteral("compareBackupButton"))->click();
        });
    } else {
        responder.chooseFile(restoredConfigs() + QLatin1Char('/') + name);
    }
    // Two confirmations follow the comparison: one for the successful check of the backup itself,
    // one for the finished restore.
    responder.act(compareThenRestore).press(QMessageBox::Ok).press(QMessageBox::Ok);
    // The list is seen once more after the restore and has to be dismissed, or the trigger would
    // not return.
    if (fromBackupsList)
        responder.reject();

    if (fromBackupsList)
        window.findChild<QAction*>(QStringLiteral("backupsAction"))->trigger();
    else
        window.findChild<QAction*>(QStringLiteral("compareBackupAction"))->trigger();

    QCOMPARE(responder.unexpected().size(), 0);
    const QString done = QStringLiteral("Конфігурацію успішно відновлено з: %1").arg(name);
    QStringList expectedBoxes{
        fromBackupsList ? "BackupsDialog|" + listTitle
                        : QStringLiteral("file|Виберіть резервну копію для порівняння"),
        "ConfigCompareDialog|Порівняння: " + name,
        "information|Відновлення з резервної копії (перевірка джерела) - Валідація успішна",
        "information|Відновлення завершено"};
    if (fromBackupsList)
        expectedBoxes << "BackupsDialog|" + listTitle;
    QCOMPARE(boxesSeen(responder), expectedBoxes);
    // Index 3 is the closing message on both routes: the list or the chooser is 0, the comparison
    // 1, the source check 2.
    QCOMPARE(responder.seen()[3].text, done);

    // The game's column is empty and nothing can be taken; the line above the tree says why.
    QCOMPARE(view.summary,
             QStringLiteral("Файл налаштувань гри відсутній або пошкоджений: цю копію можна лише "
                            "відновити повністю."));
    QCOMPARE(view.rows, (QStringList{"Device Settings", "  Режим вікна |  | 1", "Sound Settings",
                                     "  Загальна гучність |  | 0.5", "  Режим звуку |  | 1"}));
    QCOMPARE(boxes, QStringList());
    QCOMPARE(selection, QString());
    QVERIFY(!transferEnabled);
    QCOMPARE(apply, QStringLiteral("Відновити з цієї копії"));

    // The restore command as from anywhere: a broken file is kept first, a missing one cannot be.
    QCOMPARE(readBytes(env.gamePreferencesPath()), gameFile);
    QStringList points = restoredConfigsEntries();
    // Taking out the backup that was put there by hand leaves just the copies the restore itself
    // made.
    points.removeAll(name);
    QStringList lines{opening, closed, "Відновлення конфігурації з файлу: " + name,
                      "Перевірка файлу перед відновленням пройдена."};
    QList<OperationRecord> records{
        record("MainWindow::CompareConfigs", true),
        record("MainWindow::RestoreBackup", true, "Attempting restore from " + name)};
    if (gameBytes.isNull()) {
        QCOMPARE(points, QStringList());
    } else {
        // Even a broken or zero-byte game file is kept, byte for byte, before the backup replaces
        // it.
        QCOMPARE(points.size(), 1);
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + points[0]), gameBytes);
        lines << "Автоматична резервна копія перед заміною: " + points[0];
        records << record("MainWindow::AutoBackup", true, points[0]);
    }
    lines << done;
    records << record("BackupManager::restoreFromBackup", true, name);
    // From the list, the whole restore is framed: the list's opening line comes first and its
    // closing line last, while its single record is written at the start.
    if (fromBackupsList) {
        lines.prepend(QStringLiteral("Відкриття списку резервних копій..."));
        lines << QStringLiteral("Список резервних копій закрито.");
        records.prepend(record("MainWindow::ShowBackups", true));
    }
    QCOMPARE(commandLogLines(window), lines);
    QCOMPARE(commandRecords(), records);
}

// The test class is declared in this source file, so the moc output included below is needed to
// supply its meta-object.
QTEST_MAIN(CompareCommandTest)
#include "tst_comparecommand.moc"
