/*
 * Edits config files through the main window's edit button and checks the boxes shown, the log
 * lines, the operation records and the bytes on disk. The command goes through file chooser,
 * validation gate, edit dialog and save in that order, and actions queued on a ModalResponder
 * before the click answer the modal steps while the click is still running. The same actions are
 * where tests break, replace or rewrite the file, since they run between two steps of the command.
 * Each test builds its own TestEnvironment and then its window, so the window is destroyed first.
 */
#include "app/mainwindow.h"
#include "commandtesting.h"
#include "gamebytes.h"
#include "heldopenfile.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "storage/configeditor.h"
#include "storage/safewrite.h"
#include "testenvironment.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

// Needed for the records column, which holds a QList of this type: with the element type declared,
// QTest can store and fetch the list.
Q_DECLARE_METATYPE(OperationRecord)

// The edit command, driven through the main window's button as a user would.
class EditCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void edit_savesTheValuesIntoTheChosenFile();
    void edit_givesTheGameItsOwnBytes();
    void edit_stopsWithoutWriting_data();
    void edit_stopsWithoutWriting();
    void edit_noKnownSettings_boxComesBeforeLogLine();
    void edit_saveFailureIsASaveError_data();
    void edit_saveFailureIsASaveError();
    void edit_failureBeforeTheDialogIsAPreparationError_data();
    void edit_failureBeforeTheDialogIsAPreparationError();
    void edit_gameOwnFile_data();
    void edit_gameOwnFile();
};

// Complete and clean for the validator: the gate lets it through without asking.
static const QByteArray cleanConfig =
    "<root>"
    "<scriptsPreferences>"
    "<soundPrefs><masterVolume>0.5</masterVolume><soundMode>1</soundMode></soundPrefs>"
    "<controlMode><sniperMode><camera><horzInvert>false</horzInvert>"
    "<sensitivity>0.5</sensitivity></camera></sniperMode></controlMode>"
    "</scriptsPreferences>"
    "<graphicsPreferences>"
    "<entry><label>TEXTURE_QUALITY</label><activeOption>2</activeOption></entry>"
    "</graphicsPreferences>"
    "<devicePreferences><windowMode>1</windowMode><gamma>1.00</gamma></devicePreferences>"
    "</root>\n";
// Well-formed and complete, but with a value the validator doubts.
static const QByteArray doubtfulConfig =
    "<root><scriptsPreferences><soundPrefs><masterVolume>0.5</masterVolume></soundPrefs>"
    "<controlMode/></scriptsPreferences><graphicsPreferences/>"
    "<devicePreferences><windowMode>7</windowMode></devicePreferences></root>\n";
// Has the sections the gate looks for, so no gate box appears, but none of the settings the editor
// can list.
static const QByteArray noKnownSettings =
    "<root><scriptsPreferences><soundPrefs/><controlMode/></scriptsPreferences>"
    "<graphicsPreferences/><devicePreferences/></root>\n";

static const QString chooserTitle = QStringLiteral("Виберіть конфіг користувача");
// The gate puts this text in front of its own, so a refused file shows the title "Редагування
// конфігу - Помилка валідації".
static const QString editGate = QStringLiteral("Редагування конфігу");
// Has a space and Cyrillic letters, so the paths, log lines and messages built from it are tested
// with both.
static const QString configName = QStringLiteral("мій конфіг.xml");

// Walks the two levels of the tree, categories and the settings below them, and matches the key
// kept as user data in column 0 rather than the text on display. Returns null when the tree or the
// key is not there; changeAndSave then skips the change but still presses save.
static QTreeWidgetItem* rowOf(QWidget* dialog, const QString& key)
{
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("settingsTreeWidget"));
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = tree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            if (category->child(j)->data(0, Qt::UserRole).toString() == key)
                return category->child(j);
        }
    }
    return nullptr;
}

static void pressSave(QWidget* dialog)
{
    // click() runs the button's handlers directly and does nothing on a disabled button.
    dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
}

// Changes one value in the open editor and saves.
static ModalResponder::Action changeAndSave(const QString& key, const QString& value)
{
    // Key and value are captured by copy, because the action runs later, when the arguments passed
    // in may be gone. Column 1 holds the value the user edits.
    return [key, value](QWidget* dialog) {
        if (QTreeWidgetItem* row = rowOf(dialog, key))
            row->setText(1, value);
        pressSave(dialog);
    };
}

static FilteredSettings readSettings(const QString& path)
{
    // Reads from disk with a new ConfigEditor, so the result does not depend on anything the
    // window still holds. toStdString() gives UTF-8, and u8path says so; on Windows a plain path
    // would read the Cyrillic name in the local code page.
    return ConfigEditor().getFilteredSettings(std::filesystem::u8path(path.toStdString()));
}

void EditCommandTest::edit_savesTheValuesIntoTheChosenFile()
{
    TestEnvironment env;
    MainWindow window;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/") + configName, cleanConfig);
    ModalResponder responder;
    QString dialogTitle;
    responder.chooseFile(chosen)
        .act([&dialogTitle](QWidget* dialog) {
            dialogTitle = dialog->windowTitle();
            rowOf(dialog, "masterVolume")->setText(1, QStringLiteral("2"));
            // This change is made once, before the refused save. The second action touches only
            // the volume, yet the file must end with horzInvert true, so the dialog has to come
            // back with its edits kept.
            rowOf(dialog, "sniperMode/horzInvert")->setText(1, QStringLiteral("true"));
            pressSave(dialog); // refused: the volume is out of range
        })
        .press(QMessageBox::Ok)
        .act(changeAndSave("masterVolume", "0,75"))
        .press(QMessageBox::Ok);

    click(window, "editConfigButton");

    // The refused save shows up as a warning followed by a second ConfigEditDialog entry, before
    // the final information box.
    QCOMPARE(boxesSeen(responder),
             QStringList({"file|" + chooserTitle, "ConfigEditDialog|" + dialogTitle,
                          "warning|Помилка валідації", "ConfigEditDialog|" + dialogTitle,
                          "information|Редагування"}));
    QCOMPARE(dialogTitle, QStringLiteral("Редагування: ") + configName);
    QCOMPARE(responder.seen().last().text, QStringLiteral("Зміни успішно збережено."));
    QCOMPARE(responder.unexpected().size(), 0);

    // The volume typed with a decimal comma is saved with a point.
    const FilteredSettings expected = {
        {"Control Settings",
         {{"sniperMode/horzInvert", "true"}, {"sniperMode/sensitivity", "0.5"}}},
        {"Device Settings", {{"windowMode", "1"}, {"gamma", "1.00"}}},
        {"Graphics Settings", {{"TEXTURE_QUALITY", "2"}}},
        {"Sound Settings", {{"masterVolume", "0.75"}, {"soundMode", "1"}}},
    };
    // The maps are compared whole, so values the user left alone are checked too: windowMode 1,
    // gamma 1.00, soundMode 1 and the others must come back as they were.
    QCOMPARE(readSettings(chosen), expected);

    QCOMPARE(commandLogLines(window),
             QStringList({"Спроба редагування файлу: " + configName,
                          "Збереження змін після редагування...",
                          "Зміни у файлі '" + configName + "' успішно збережено."}));
    // The refused first save leaves neither a record nor a log line; only the attempt and the save
    // that went through are listed.
    QCOMPARE(commandRecords(),
             QList<OperationRecord>(
                 {record("MainWindow::EditConfig", true, "Attempting to edit " + configName),
                  record("ConfigEditor::saveFilteredSettings", true, configName)}));
}

// A config as the game writes it, with every byte outside ASCII as a reference of its own, keeps
// them so; a name typed in the editor is written the same way.
void EditCommandTest::edit_givesTheGameItsOwnBytes()
{
    TestEnvironment env;
    MainWindow window;
    const QString chosen =
        env.writeFile(QStringLiteral("User Configs/") + configName,
                      readBytes(testDataPath(QStringLiteral("preferences_escaped.xml"))));
    QString shown;
    ModalResponder responder;
    responder.chooseFile(chosen)
        .act([&shown](QWidget* dialog) {
            // Read while the dialog is open, since the row belongs to it. "Олег" here means the
            // references in the file were decoded for display.
            shown = rowOf(dialog, "PRESET_NAME")->text(1);
            // changeAndSave only builds an action; the second pair of parentheses runs it at once
            // on this dialog.
            changeAndSave("PRESET_NAME", QStringLiteral("Іван"))(dialog);
        })
        .press(QMessageBox::Ok);

    click(window, "editConfigButton");

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.seen().last().text, QStringLiteral("Зміни успішно збережено."));
    QCOMPARE(shown, QStringLiteral("Олег"));
    // Checked on the raw bytes: an XML reader turns a character reference and the letter itself
    // into the same text and would hide the difference.
    const QByteArray saved = readBytes(chosen);
    QCOMPARE(escapedNameLost(saved, false), QStringList());
    QVERIFY2(saved.contains("<activeOption>" + asTheGameWrites(QStringLiteral("Іван")) +
                            "</activeOption>"),
             saved.constData());
}

void EditCommandTest::edit_stopsWithoutWriting_data()
{
    // Picks the step at which the user stops: "cancelChooser" in the file chooser, "gate" at the
    // validation box, "cancelDialog" in the editor.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("boxes"); // after the chooser
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QList<OperationRecord>>("records");

    // The attempt is logged once a file has been chosen, so the first row, cancelled in the
    // chooser, has neither this line nor its record.
    const QString attempt = "Спроба редагування файлу: " + configName;
    const OperationRecord attempted =
        record("MainWindow::EditConfig", true, "Attempting to edit " + configName);
    const QString refused = "Перевірка файлу перед редагуванням не пройдена або скасована.";
    const OperationRecord refusedRecord = record(
        "MainWindow::EditConfig", false, "Pre-edit validation failed or cancelled: " + configName);

    QTest::newRow("chooser cancelled")
        << "cancelChooser" << cleanConfig << QStringList()
        << QStringList{"Редагування конфігу скасовано (файл не вибрано)."}
        << QList<OperationRecord>{
               record("MainWindow::EditConfig", false, "Cancelled by user (file selection)")};
    // soundPrefs is opened but not closed, so this is not well-formed XML: the gate shows a
    // critical box and asks nothing.
    QTest::newRow("malformed file refused")
        << "gate" << QByteArray("<root><soundPrefs></root>")
        << QStringList{"critical|" + editGate + " - Помилка валідації"}
        << QStringList{attempt, refused} << QList<OperationRecord>{attempted, refusedRecord};
    // windowMode 7 sits in well-formed XML, so the gate warns and lets the user choose. Declining
    // gives the same log lines and records as the malformed file; only the box differs.
    QTest::newRow("findings declined")
        << "gate" << doubtfulConfig
        << QStringList{"warning|" + editGate + " - Попередження валідації"}
        << QStringList{attempt, refused} << QList<OperationRecord>{attempted, refusedRecord};
    QTest::newRow("dialog cancelled")
        << "cancelDialog" << cleanConfig
        << QStringList{"ConfigEditDialog|Редагування: " + configName}
        << QStringList{attempt, "Редагування файлу '" + configName + "' скасовано користувачем."}
        << QList<OperationRecord>{attempted, record("MainWindow::EditConfig", false,
                                                    "Cancelled by user in dialog: " + configName)};
}

void EditCommandTest::edit_stopsWithoutWriting()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, log);
    QFETCH(QList<OperationRecord>, records);
    TestEnvironment env;
    MainWindow window;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/") + configName, bytes);
    ModalResponder responder;
    if (how == QLatin1String("cancelChooser")) {
        responder.reject();
    } else {
        responder.chooseFile(chosen);
        if (how == QLatin1String("gate"))
            responder.pressKey(Qt::Key_Return); // OK on the critical box, No on the question
        else
            responder.act([](QWidget* dialog) {
                // A change that Cancel must throw away.
                rowOf(dialog, "masterVolume")->setText(1, QStringLiteral("0.1"));
                dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
            });
    }

    click(window, "editConfigButton");

    QCOMPARE(boxesSeen(responder), QStringList{"file|" + chooserTitle} + boxes);
    QCOMPARE(responder.unexpected().size(), 0);
    // The file must hold the same bytes after each way of stopping, including the editor row,
    // where 0.1 had already been typed.
    QCOMPARE(readBytes(chosen), bytes);
    QCOMPARE(commandLogLines(window), log);
    QCOMPARE(commandRecords(), records);
}

void EditCommandTest::edit_noKnownSettings_boxComesBeforeLogLine()
{
    TestEnvironment env;
    MainWindow window;
    const QString chosen =
        env.writeFile(QStringLiteral("User Configs/") + configName, noKnownSettings);
    ModalResponder responder;
    QStringList linesAtBox;
    responder.chooseFile(chosen).act([&](QWidget* box) {
        // Taken inside the action, while the box is still open: only the attempt line may be
        // there. The line about missing settings is expected once the box has closed, so reading
        // the log after the click could not show the order.
        linesAtBox = commandLogLines(window);
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });

    click(window, "editConfigButton");

    QCOMPARE(boxesSeen(responder), QStringList({"file|" + chooserTitle, "warning|Редагування"}));
    QCOMPARE(responder.seen().last().text,
             "Не знайдено відомих налаштувань для редагування у файлі " + configName);
    QCOMPARE(responder.unexpected().size(), 0);
    const QString attempt = "Спроба редагування файлу: " + configName;
    QCOMPARE(linesAtBox, QStringList{attempt});
    QCOMPARE(
        commandLogLines(window),
        QStringList({attempt, "Не знайдено відомих налаштувань для редагування у: " + configName}));
    QCOMPARE(commandRecords(),
             QList<OperationRecord>(
                 {record("MainWindow::EditConfig", true, "Attempting to edit " + configName),
                  record("ConfigEditor::getFilteredSettings", false,
                         "No known settings found for editing in " + configName)}));
    QCOMPARE(readBytes(chosen), noKnownSettings);
}

void EditCommandTest::edit_saveFailureIsASaveError_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // %1: the chosen file's full path
    QTest::newRow("write fails") << "rename"
                                 << "Не вдалося зберегти зміни у файл: %1";
    QTest::newRow("file made read-only") << "readOnly"
                                         << "Не вдалося зберегти зміни у файл: %1";
    // The save reads the file again before it writes, which is why a file that is gone gives a
    // loading error and not a writing error.
    QTest::newRow("file removed while editing")
        << "removed"
        << "Не вдалося завантажити файл для збереження: %1 (File was not found)";
#ifdef Q_OS_WIN
    // Fails at the same reading step as a removed file, with a different reason in the brackets.
    // It is limited to Windows, where one program's open handle can shut others out.
    QTest::newRow("file held open by another program")
        << "heldOpen"
        << "Не вдалося завантажити файл для збереження: %1 (" + kHeldOpenReasonText + ")";
#endif
}

void EditCommandTest::edit_saveFailureIsASaveError()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    TestEnvironment env;
    MainWindow window;
    const QString chosen = env.writeFile(QStringLiteral("User Configs/") + configName, cleanConfig);
    // The table is filled before this test's environment exists, so the full path can only be put
    // in here.
    message = message.arg(chosen);
    ModalResponder responder;
    // Declared outside the action so that the file stays held after the action returns, until the
    // whole command has finished.
    std::unique_ptr<HeldOpenFile> held;
    responder.chooseFile(chosen)
        .act([&](QWidget* dialog) {
            rowOf(dialog, "windowMode")->setText(1, QStringLiteral("2"));
            // The fault is set up after the editor has read the file and just before save is
            // pressed, so loading works and the save alone fails. The last branch serves the
            // "removed" row.
            if (fault == QLatin1String("rename"))
                safewrite_testing::injectFault(safewrite_testing::Fault::Rename);
            else if (fault == QLatin1String("readOnly"))
                QFile::setPermissions(chosen, QFile::ReadOwner | QFile::ReadGroup);
            else if (fault == QLatin1String("heldOpen"))
                held = std::make_unique<HeldOpenFile>(chosen);
            else
                QFile::remove(chosen);
            pressSave(dialog);
        })
        .press(QMessageBox::Ok);

    click(window, "editConfigButton");
    // Makes sure the file really was held, so that the row cannot pass for some other reason.
    if (fault == QLatin1String("heldOpen"))
        QVERIFY(held && held->holding());
    // Lets go of the file before it is read back below.
    held.reset();

    const QString text = "Помилка збереження змін у файл '" + configName + "': " + message;
    QCOMPARE(boxesSeen(responder),
             QStringList({"file|" + chooserTitle, "ConfigEditDialog|Редагування: " + configName,
                          "warning|Помилка збереження"}));
    QCOMPARE(responder.seen().last().text, text);
    QCOMPARE(responder.unexpected().size(), 0);
    if (fault != QLatin1String("removed"))
        QCOMPARE(readBytes(chosen), cleanConfig);
    // Hidden files are counted as well, so a temporary file left by a failed write would show. The
    // one file allowed is the config itself; after a removal the folder must stay empty, so the
    // save may not create the file again.
    QCOMPARE(QDir(QFileInfo(chosen).path()).entryList(QDir::Files | QDir::Hidden).size(),
             fault == QLatin1String("removed") ? 0 : 1);
    QCOMPARE(commandLogLines(window), QStringList({"Спроба редагування файлу: " + configName,
                                                   "Збереження змін після редагування...", text}));
    QCOMPARE(commandRecords(),
             QList<OperationRecord>(
                 {record("MainWindow::EditConfig", true, "Attempting to edit " + configName),
                  record("ConfigEditor::saveFilteredSettings", false, message)}));
}

void EditCommandTest::edit_failureBeforeTheDialogIsAPreparationError_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason"); // the start of the message after the command's prefix
    // Only the opening words are fixed, because what follows them is the detail of the particular
    // parsing or file system error.
    QTest::newRow("file broken after the gate asked") << "breakAfterGate"
                                                      << "Помилка завантаження XML: ";
    QTest::newRow("file loops back on itself")
        << "loop"
        << "Помилка файлової системи при редагуванні конфігу: ";
    QTest::newRow("User Configs cannot be created")
        << "noFolder"
        << "Помилка файлової системи при редагуванні конфігу: ";
}

void EditCommandTest::edit_failureBeforeTheDialogIsAPreparationError()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    TestEnvironment env;
    MainWindow window;
    // The doubtful config makes the gate ask a question, and that open box is the moment the first
    // row needs: the old content has been validated but not yet loaded for editing. The action
    // swaps in broken XML, then answers Yes.
    const QString chosen =
        env.writeFile(QStringLiteral("User Configs/") + configName, doubtfulConfig);
    // The other two rows are built on symbolic links, so they are skipped where the test cannot
    // make them.
    if (setup != QLatin1String("breakAfterGate"))
        SKIP_WITHOUT_SYMBOLIC_LINKS();
    ModalResponder responder;
    QStringList boxes{"file|" + chooserTitle};
    if (setup == QLatin1String("breakAfterGate")) {
        responder.chooseFile(chosen).act([chosen](QWidget* box) {
            QFile file(chosen);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write("<root><unclosed></root>");
            file.close();
            qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        boxes << "warning|" + editGate + " - Попередження валідації";
    } else if (setup == QLatin1String("loop")) {
        responder.act([chosen](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
            // accept() is protected in QFileDialog but public in QDialog, hence the cast; being
            // virtual, it still runs the file dialog's version. The file must exist while the
            // chooser accepts it, so the swap comes afterwards, before this action returns and the
            // command goes on.
            static_cast<QDialog*>(dialog)->accept();
            QFile::remove(chosen);
            // The target is the link's own name, relative to its own folder, so following it leads
            // back to the link until the system gives up.
            std::filesystem::create_symlink(configName.toStdString(), chosen.toStdString());
        });
    } else {
        const QString folder = QFileInfo(chosen).path();
        // A link to a path that does not exist takes the folder's place, so User Configs can be
        // neither used nor created. The command then fails before the chooser opens, which is why
        // the chooser entry is cleared from the expected boxes.
        QDir(folder).removeRecursively();
        QVERIFY(QFile::link(QStringLiteral("nowhere/at/all"), folder));
        boxes.clear();
    }
    responder.press(QMessageBox::Ok);
    boxes << "warning|Помилка редагування";

    click(window, "editConfigButton");

    QCOMPARE(boxesSeen(responder), boxes);
    QCOMPARE(responder.unexpected().size(), 0);
    const QStringList lines = commandLogLines(window);
    const QList<OperationRecord> records = commandRecords();
    // The box must repeat the last log line word for word, whichever way the command failed.
    QCOMPARE(responder.seen().last().text, lines.last());
    QCOMPARE(records.last().operation, QStringLiteral("MainWindow::EditConfig"));
    QVERIFY(!records.last().success);
    QVERIFY2(records.last().details.startsWith(reason), qPrintable(records.last().details));

    // No file had been chosen yet, so there is no attempt line or record, and the message speaks
    // of a config without naming a file.
    if (setup == QLatin1String("noFolder")) {
        QCOMPARE(lines, QStringList{"Помилка підготовки до редагування конфігу: " +
                                    records.last().details});
        QCOMPARE(records.size(), 1);
        return;
    }
    QCOMPARE(lines, QStringList({"Спроба редагування файлу: " + configName,
                                 "Помилка підготовки до редагування файлу '" + configName +
                                     "': " + records.last().details}));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.first(),
             record("MainWindow::EditConfig", true, "Attempting to edit " + configName));
    // The loading error also ends with the full path of the file; the loop row is not held to
    // that.
    if (setup == QLatin1String("breakAfterGate"))
        QVERIFY(records.last().details.endsWith(" у файлі " + chosen));
}

void EditCommandTest::edit_gameOwnFile_data()
{
    QTest::addColumn<bool>("otherLetterCase");
    QTest::addColumn<QString>("fileName"); // the client's
    QTest::newRow("the game's path") << false << "preferences.xml";
    QTest::newRow("the game's path in other letters") << true << "preferences.xml";
    // While World of Tanks is chosen: the common test's copy and record, World of Tanks untouched.
    QTest::newRow("the common test's file") << false << "preferences_ct.xml";
}

// The game's own file, picked in the editor's chooser: the changed value is written onto the file
// as the game left it while the dialog was open, with a restore point of that, and no note of an
// outside change follows.
void EditCommandTest::edit_gameOwnFile()
{
    QFETCH(bool, otherLetterCase);
    QFETCH(QString, fileName);
#ifndef Q_OS_WIN
    if (otherLetterCase)
        QSKIP("letter case tells names apart here");
#endif
    TestEnvironment env;
    // Padded as the game pads its values, with the login the editor never shows.
    const QByteArray game =
        "<root>\r\n\t<scriptsPreferences>\r\n\t\t<soundPrefs>\r\n"
        "\t\t\t<masterVolume>\t0.5\t</masterVolume>\r\n"
        "\t\t\t<soundMode>\t1\t</soundMode>\r\n"
        "\t\t\t<volume_music>\t0.3\t</volume_music>\r\n\t\t</soundPrefs>\r\n"
        "\t\t<controlMode><sniperMode><camera><horzInvert>\tfalse\t</horzInvert>"
        "<sensitivity>\t0.5\t</sensitivity></camera></sniperMode></controlMode>\r\n"
        "\t\t<loginInfo>\tplayer\t</loginInfo>\r\n\t</scriptsPreferences>\r\n"
        "\t<graphicsPreferences><entry><label>\tTEXTURE_QUALITY\t</label>"
        "<activeOption>\t2\t</activeOption></entry></graphicsPreferences>\r\n"
        "\t<devicePreferences>\r\n\t\t<windowMode>\t1\t</windowMode>\r\n"
        "\t\t<gamma>\t1.00\t</gamma>\r\n\t</devicePreferences>\r\n</root>\r\n";
    // The game, still running, wrote the music volume and the gamma.
    QByteArray gameMeanwhile = game;
    // Each pattern takes in the tabs around the value and occurs once in the file, so exactly two
    // settings change: the music from 0.3 to 0.9 and the gamma from 1.00 to 1.200000.
    gameMeanwhile.replace("\t0.3\t", "\t0.9\t").replace("\t1.00\t", "\t1.200000\t");
    QByteArray expected = gameMeanwhile;
    // The tag is part of the pattern because sensitivity holds a padded 0.5 too and replace()
    // changes each match; only the volume may become 0.25.
    expected.replace("<masterVolume>\t0.5\t", "<masterVolume>\t0.25\t");
    const QByteArray worldOfTanks = "<root><scriptsPreferences/></root>\n";
    // Writes the World of Tanks file in each row. In the common test's row it gets different
    // content and the edited file is put beside it, so a write to the wrong one would be noticed.
    const QString mainPath = env.writeGameFile(fileName == "preferences.xml" ? game : worldOfTanks);
    const QString gamePath = QFileInfo(mainPath).dir().filePath(fileName);
    const auto writeClientFile = [&gamePath](const QByteArray& bytes) {
        QFile file(gamePath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    writeClientFile(game);
    MainWindow window;
    // Lets the window note the settings before any edit. For the World of Tanks file that record
    // has the music at 0.3 and the gamma at 1.00, and the changes counted at the end are measured
    // against it.
    window.checkGameChanges();
    // The whole path is put in capitals and must still be recognised as the game's own file. The
    // log lines checked later use the name as chosen, PREFERENCES.XML.
    const QString chosen = otherLetterCase ? gamePath.toUpper() : gamePath;
    ModalResponder responder;
    responder.chooseFile(chosen)
        .act([&](QWidget* dialog) {
            // The editor has already loaded the older values. Changing the file now makes them out
            // of date, so writing them all back would undo the game's 0.9 and 1.200000.
            writeClientFile(gameMeanwhile);
            // The gamma shown only written another way is no change: the game's new one stays.
            rowOf(dialog, QStringLiteral("gamma"))->setText(1, QStringLiteral("1.0"));
            changeAndSave("masterVolume", "0.25")(dialog);
        })
        .press(QMessageBox::Ok);

    click(window, "editConfigButton");

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.seen().last().text, QStringLiteral("Зміни успішно збережено."));
    // Compared byte for byte: the tabs, the CRLF line ends and the login must survive, with the
    // volume of 0.25 as the sole difference from what the game wrote.
    QCOMPARE(readBytes(gamePath), expected);
    const QStringList copies =
        QDir(QStringLiteral("Restored Configs")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(copies.size(), 1);
    // completeBaseName() drops only the last extension, so the copy's name starts with
    // "preferences_20" or "preferences_ct_20", depending on the client's file.
    QVERIFY2(copies.first().startsWith(QFileInfo(fileName).completeBaseName() + "_20"),
             qPrintable(copies.first()));
    // The restore point holds the file as it stood right before it was replaced, not as it was
    // when the editor opened it.
    QCOMPARE(readBytes(QStringLiteral("Restored Configs/") + copies.first()), gameMeanwhile);
    // The player's value is recorded as seen. The music volume the game wrote while the editor
    // was open stays the game's change, still to be shown, where a record was there to keep the
    // earlier one; the common test's had none, so its file is recorded as written.
    const bool worldOfTanksFile = fileName == "preferences.xml";
    if (!worldOfTanksFile)
        QCOMPARE(readBytes(mainPath), worldOfTanks);
    const QByteArray record =
        readBytes(worldOfTanksFile ? QStringLiteral("User Data/last_seen_settings.xml")
                                   : QStringLiteral("User Data/last_seen_settings_ct.xml"));
    QVERIFY2(record.contains("<masterVolume>0.25</masterVolume>"), record.constData());
    QVERIFY2(record.contains(worldOfTanksFile ? "<volume_music>0.3</volume_music>"
                                              : "<volume_music>0.9</volume_music>"),
             record.constData());
    QVERIFY2(record.contains(worldOfTanksFile ? "<gamma>1.00</gamma>" : "<gamma>1.200000</gamma>"),
             record.constData());
    // The copy's name and its note are searched for as one piece of text, which ties the note to
    // this copy and not to another entry.
    const QByteArray index = readBytes(QStringLiteral("User Data/backups.json"));
    QVERIFY2(index.contains(copies.first().toUtf8() + "\": \"" +
                            QStringLiteral("Перед редагуванням").toUtf8() + "\""),
             index.constData());
    const QString name = QFileInfo(chosen).fileName();
    QCOMPARE(
        commandLogLines(window),
        QStringList({"Спроба редагування файлу: " + name, "Збереження змін після редагування...",
                     "Автоматична резервна копія перед заміною: " + copies.first(),
                     "Зміни у файлі '" + name + "' успішно збережено."}));
    // Only the game's own changes count (the music volume and the gamma it wrote; the gamma the
    // player typed the same way is none of theirs); the common test's file is not World of Tanks'.
    window.checkGameChanges();
    auto* note = window.findChild<QWidget*>(QStringLiteral("gameChangesNote"));
    // isHidden() tells whether the note itself was hidden. isVisible() would be false in each row,
    // because the test does not show the window.
    QCOMPARE(note->isHidden(), !worldOfTanksFile);
    // Against the record, the file differs in the music (0.3 to 0.9) and the gamma (1.00 to
    // 1.200000), hence the 2 that ends the text. The volume was recorded as 0.25 on saving and
    // does not count.
    if (worldOfTanksFile)
        QVERIFY2(note->findChild<QLabel*>()->text().endsWith(QStringLiteral(": 2.")),
                 qPrintable(note->findChild<QLabel*>()->text()));
}

// Creates the QApplication that the window and its dialogs need, then runs the slots of the class
// in the order they are declared.
QTEST_MAIN(EditCommandTest)
#include "tst_editcommand.moc"
