#include "app/mainwindow.h"
#include "commandtesting.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "standingame.h"
#include "storage/configeditor.h"
#include "storage/gameprocesses.h"
#include "storage/pathtext.h"
#include "testenvironment.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <stdexcept>
#include <vector>

// The game's file with what is not settings: the saved login, an account's data, key bindings.
static const QByteArray gameFile =
    "<root>\n"
    "<loginInfo><login>player@example.com</login></loginInfo>\n"
    "<scriptsPreferences>"
    "<soundPrefs><masterVolume>0.5</masterVolume><volume_music>0.3</volume_music></soundPrefs>"
    "<controlMode><arcadeMode><camera><sensitivity>1.0</sensitivity></camera></arcadeMode>"
    "</controlMode>"
    "<accounts><account1><favourites>7</favourites></account1></accounts>"
    "</scriptsPreferences>\n"
    "<graphicsPreferences><entry><label>TEXTURE_QUALITY</label><activeOption>1</activeOption>"
    "</entry></graphicsPreferences>\n"
    "<devicePreferences><windowMode>1</windowMode></devicePreferences>\n"
    "<keyMappings><fire>KEY_SPACE</fire></keyMappings>\n"
    "</root>\n";

// The same file with other values, as a friend's whole config or the game after an update.
static QByteArray withValues(const QByteArray& master, const QByteArray& windowMode)
{
    // Each replacement looks for the tag with its original value, 0.5 or 1, up to the next "<". If
    // gameFile gets other values there, nothing is replaced and the tests compare identical files.
    // withValues("0.9", "1") changes the volume alone.
    QByteArray bytes = gameFile;
    bytes.replace("<masterVolume>0.5<", "<masterVolume>" + master + "<");
    bytes.replace("<windowMode>1<", "<windowMode>" + windowMode + "<");
    return bytes;
}

// Resolved from the current directory on each call rather than kept in a constant, because each
// test works in the folder of its own TestEnvironment.
static QString restoredConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

// File names only, sorted, and an empty list when the folder does not exist yet. Tests take it
// before and after a command to see whether a restore point was added.
static QStringList restoredConfigsEntries()
{
    return QDir(restoredConfigs()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// Where the window keeps the settings it last saw in the game's file; a test plants a record here
// to stand for an earlier run.
static QString lastSeenPath()
{
    return QDir::current().absoluteFilePath(QStringLiteral("User Data/last_seen_settings.xml"));
}

// The expected content of the record comes from the program's own export, read from the file as it
// is at the moment of the call. A test that needs the old state must call this before it
// overwrites the file.
static QByteArray exportOf(const QString& path)
{
    return QByteArray::fromStdString(
        ConfigEditor().exportKnownSettings(utf8ToPath(path.toStdString())));
}

// Clicks the button of a box or dialog that carries text; defaultText, when given, gets the text of
// a message box's default button.
static ModalResponder::Action clickButton(const QString& text, QString* defaultText = nullptr)
{
    // The action runs later, when the dialog opens, so the text is copied into it. defaultText
    // stays a pointer and must outlive the command that opens the box.
    return [text, defaultText](QWidget* widget) {
        // Read before the click, which may close the box. A dialog that is no message box, or one
        // without a default button, leaves an empty string, so a check of the default then fails.
        if (defaultText) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            *defaultText = box && box->defaultButton() ? box->defaultButton()->text() : QString();
        }
        // The text must match exactly; a "&" marking a shortcut would count as part of it.
        for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
            if (button->text() == text) {
                button->click();
                // Leaves at once: the click may have closed the dialog, so its list of buttons is
                // not walked any further.
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no button ") + text));
    };
}

// For the program's own dialogs, whose buttons have object names. clickButton() above serves
// message boxes, where just the text tells the buttons apart.
static ModalResponder::Action clickChild(const char* name)
{
    // The pointer is kept, not the characters, so callers should pass a string literal, which
    // lives until the action runs.
    return [name](QWidget* widget) {
        auto* button = widget->findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        button->click();
    };
}

static const QString gameRunningTitle = QStringLiteral("Гра запущена");
static const QString gameRunningText = QStringLiteral(
    "World of Tanks зараз запущено. Під час виходу гра записує свої налаштування у файл і "
    "перезапише зміни, внесені зараз. Закрийте гру, і Tarnwick продовжить.");
static const QString waitButton = QStringLiteral("Продовжити після виходу з гри");
// The same line ends a command whether the player cancels at the warning, while waiting for the
// game, or when the list of processes could not be read.
static const QString cancelledLine =
    QStringLiteral("Файл налаштувань гри не змінено: гра запущена.");
static const QString settingsOnlyTitle = QStringLiteral("Конфіг без особистих даних");
// Two wordings for one count: this one for differences found against the record at start, the next
// for changes noticed while the window is open. %1 takes the number of settings.
static const QString noteText =
    QStringLiteral("Після попереднього запуску Tarnwick у грі змінилося налаштувань: %1.");
static const QString runningNoteText =
    QStringLiteral("Поки працює Tarnwick, у грі змінилося налаштувань: %1.");

class RunningGameTest : public QObject
{
    Q_OBJECT

private slots:
    void guard_data();
    void guard();
    void guard_waitCancelled();
    void guard_notAskedByCommandsThatOnlyRead();

    void lastSeen_firstStartRecordsWithoutNote();
    void lastSeen_differencesAreCounted_data();
    void lastSeen_differencesAreCounted();
    void lastSeen_reviewAndTakePutsValuesBack();
    void lastSeen_reviewCountsAsTheNote();
    void lastSeen_closingTheReviewKeepsTheNote();
    void lastSeen_understoodRecordsTheGameAsItIs();
    void lastSeen_damagedRecordIsPutAside();
    void lastSeen_noGameFileWritesNothing();

    void watch_outsideChangesAreSeen_data();
    void watch_outsideChangesAreSeen();
    void watch_ownWriteIsNoOutsideChange();
    void watch_openViewSaysItIsStale();
    void watch_gameFolderComesAndGoes();
    void guard_cannotTell_data();
    void guard_cannotTell();
    void settingsOnly_unreadableGameFileAsks();

    void settingsOnly_answers_data();
    void settingsOnly_answers();
    void settingsOnly_fromTheComparisonGoesBackToIt();
    void settingsOnly_completeConfigAsksNothing();
    void export_refusesTheGameFile();
};

// The guarded commands, each from its own button, with the game running.
enum class Command
{
    // Puts a chosen config in place of the whole game file.
    Apply,
    Restore,
    // Leads to the same operation name as Restore, but starts from the backups list, which stays
    // open afterwards and has to be closed.
    RestoreFromList,
    // Takes single values from a chosen file through the comparison, instead of replacing the
    // game's file.
    Transfer,
    // Opens the game's own file in the editor, so there is no second file to take values from.
    EditGameFile,
};
// Lets QVariant hold the enum, which addColumn<Command> and QFETCH rely on. It must follow the
// enum at namespace scope.
Q_DECLARE_METATYPE(Command)

void RunningGameTest::guard_data()
{
    // Five commands, each cancelled once and carried out once after the game has closed.
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("wait");
    QTest::newRow("apply, cancelled") << Command::Apply << false;
    QTest::newRow("apply, after the game closed") << Command::Apply << true;
    QTest::newRow("restore, cancelled") << Command::Restore << false;
    QTest::newRow("restore, after the game closed") << Command::Restore << true;
    QTest::newRow("restore from the backups list, cancelled") << Command::RestoreFromList << false;
    QTest::newRow("restore from the backups list, after the game closed")
        << Command::RestoreFromList << true;
    QTest::newRow("transfer, cancelled") << Command::Transfer << false;
    QTest::newRow("transfer, after the game closed") << Command::Transfer << true;
    QTest::newRow("editing the game's file, cancelled") << Command::EditGameFile << false;
    QTest::newRow("editing the game's file, after the game closed")
        << Command::EditGameFile << true;
}

// Runs in three stages: prepare the files and the running game, queue the answers in the order the
// dialogs open, then trigger the command and check what it left behind. The two switches over
// command must stay in step, since the first queues the steps for the dialogs that the second
// opens.
void RunningGameTest::guard()
{
    QFETCH(Command, command);
    QFETCH(bool, wait);
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    // What the game writes as it exits: a volume changed in the game meanwhile.
    const QByteArray atExit = withValues("0.9", "1");
    // The file the command puts in place, or takes a value from.
    const QByteArray chosenBytes = withValues("0.2", "0");
    // Apply and transfer take a player's config; the others get a file among the restore points.
    // Editing does not open it, but it still counts in copiesBefore.
    const QString chosen =
        command == Command::Apply || command == Command::Transfer
            ? env.writeFile(QStringLiteral("User Configs/друг.xml"), chosenBytes)
            : env.writeFile(QStringLiteral("Restored Configs/preferences_2024_01_01_120000.xml"),
                            chosenBytes);
    // Taken before any command runs, so that the restore point a command makes can be told from
    // the file planted here.
    const QStringList copiesBefore = restoredConfigsEntries();

    StandInGame standIn(env.workDir() + QStringLiteral("/game"));
    // What to write has to be set before the process starts; it reaches the file when the game
    // ends, which the test brings about with stop().
    standIn.writeOnExit(game, atExit);
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));

    MainWindow window;
    ModalResponder responder;
    QString operation;
    QString defaultAnswer;
    switch (command) {
    case Command::Apply:
        operation = QStringLiteral("MainWindow::ChangeConfig");
        // The file dialog is the first to open for this command, so its answer is queued first;
        // the guard's answer is added further down.
        responder.chooseFile(chosen);
        break;
    case Command::Restore:
        operation = QStringLiteral("MainWindow::RestoreBackup");
        responder.chooseFile(chosen);
        break;
    case Command::RestoreFromList:
        operation = QStringLiteral("MainWindow::RestoreBackup");
        // Row 0 is the copy written above, as a fresh environment has no other.
        responder.act([](QWidget* list) {
            list->findChild<QTableWidget*>(QStringLiteral("backupsTable"))->selectRow(0);
            clickChild("restoreSelectedButton")(list);
        });
        break;
    case Command::Transfer:
        operation = QStringLiteral("MainWindow::TransferSettings");
        responder.chooseFile(chosen).act(clickChild("transferButton"));
        break;
    case Command::EditGameFile:
        operation = QStringLiteral("MainWindow::EditConfig");
        // Sets windowMode from 1 to 0 and leaves the volume alone, so the result can show both the
        // player's edit and the value the game wrote on its way out.
        responder.chooseFile(game).act([](QWidget* dialog) {
            auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("settingsTreeWidget"));
            int changed = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->data(0, Qt::UserRole).toString() == QStringLiteral("windowMode")) {
                    (*it)->setText(1, QStringLiteral("0"));
                    ++changed;
                }
            // Without this a tree that lacks the row, or has it twice, would go unnoticed until
            // the file is compared.
            QCOMPARE(changed, 1);
            clickChild("saveButton")(dialog);
        });
        break;
    }
    // Restoring checks its source once more and says it passed, before anything else is asked.
    if (command == Command::Restore || command == Command::RestoreFromList)
        responder.press(QMessageBox::Ok);
    if (wait) {
        // The game ends; the waiting dialog sees it at its next look and closes; nothing asks
        // anything more before the file is written.
        responder.act(clickButton(waitButton, &defaultAnswer)).act([&standIn](QWidget* dialog) {
            // The game is stopped while the waiting dialog is open, because the dialog has to
            // notice it by itself. The retry loop keeps handling events, which lets the dialog go
            // on checking; 30 seconds is the limit, not the expected time.
            QVERIFY2(standIn.stop(), qPrintable(standIn.errorString()));
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 30000);
        });
        // Answers the box that reports the outcome: information for most commands, a warning for
        // the transfer.
        responder.press(QMessageBox::Ok);
    } else {
        // After the cancel no further answer is queued, so a box that still opened would be
        // reported as unexpected.
        responder.act(clickButton(QStringLiteral("Скасувати"), &defaultAnswer));
    }
    // The backups list stays open after the restore, whether cancelled or done, so it needs one
    // more step to close it.
    if (command == Command::RestoreFromList)
        responder.reject();

    // Clicking or triggering returns when the last dialog of the command has closed, so everything
    // below sees the finished state.
    switch (command) {
    case Command::Apply:
        click(window, "changeConfigButton");
        break;
    case Command::Restore:
        click(window, "restoreBackupButton");
        break;
    case Command::RestoreFromList:
        window.findChild<QAction*>(QStringLiteral("backupsAction"))->trigger();
        break;
    case Command::Transfer:
        window.findChild<QAction*>(QStringLiteral("compareConfigAction"))->trigger();
        break;
    case Command::EditGameFile:
        click(window, "editConfigButton");
        break;
    }

    // Nothing unexpected and nothing left over: the dialogs that opened are the ones queued above,
    // no more and no fewer.
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.pendingSteps(), 0);
    // Searched by title, because its position depends on the command: restoring, for one, shows
    // another box before it.
    const SeenBox* guardBox = nullptr;
    for (const SeenBox& box : responder.seen())
        if (box.title == gameRunningTitle)
            guardBox = &box;
    QVERIFY(guardBox);
    QCOMPARE(guardBox->kind, QStringLiteral("warning"));
    QCOMPARE(guardBox->text, gameRunningText);
    // Enter pressed without reading must not let the command go on, so the default is to cancel.
    QCOMPARE(defaultAnswer, QStringLiteral("Скасувати"));

    const QStringList lines = commandLogLines(window);
    const QList<OperationRecord> records = commandRecords();
    // Cancelling comes before any write: the file keeps its bytes, and no restore point is left
    // for a change that never happened.
    if (!wait) {
        QVERIFY(lines.contains(cancelledLine));
        QCOMPARE(records.last(), record(operation, false, "Cancelled: the game is running"));
        QCOMPARE(readBytes(game), gameFile);
        QCOMPARE(restoredConfigsEntries(), copiesBefore);
        return;
    }

    QVERIFY(lines.contains(QStringLiteral("Очікування виходу з гри...")));
    QVERIFY(lines.contains(QStringLiteral("Гру закрито.")));
    QVERIFY(lines.indexOf(QStringLiteral("Гру закрито.")) >
            lines.indexOf(QStringLiteral("Очікування виходу з гри...")));
    // The comparison was made with the volume at 0.5 against 0.2, and on exit the game wrote 0.9.
    // The row the player chose is out of date, so the game's value stays and, with nothing
    // written, no restore point is made.
    if (command == Command::Transfer) {
        // The game's exit changed the chosen row: nothing is taken.
        QCOMPARE(boxesSeen(responder).last(),
                 QStringLiteral("warning|Файл налаштувань гри змінився"));
        QCOMPARE(readBytes(game), atExit);
        QCOMPARE(restoredConfigsEntries(), copiesBefore);
        return;
    }
    // Restoring shows two information boxes, the passed check of its source and the result; the
    // other commands show the result alone.
    QCOMPARE(boxesSeen(responder).filter(QStringLiteral("information|")).size(),
             command == Command::Restore || command == Command::RestoreFromList ? 2 : 1);
    // The editor keeps what the game wrote as it closed and changes only the value edited.
    QCOMPARE(readBytes(game),
             command == Command::EditGameFile ? withValues("0.9", "0") : chosenBytes);
    // The restore point holds what the game wrote as it closed.
    QStringList added = restoredConfigsEntries();
    // Removing the earlier names leaves those the command added. One is expected: its content
    // below, volume 0.9, shows that it was made after the game had closed and not when the button
    // was clicked.
    for (const QString& before : copiesBefore)
        added.removeOne(before);
    QCOMPARE(added.size(), 1);
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + added.first()), atExit);
}

// Goes past the warning and cancels in the waiting dialog instead. The game is never stopped here,
// so the dialog can close only through its own button.
void RunningGameTest::guard_waitCancelled()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    const QString chosen =
        env.writeFile(QStringLiteral("User Configs/друг.xml"), withValues("0.2", "0"));
    StandInGame standIn(env.workDir() + QStringLiteral("/game"));
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    MainWindow window;
    ModalResponder responder;
    QString waitTitle;
    QString waitText;
    responder.chooseFile(chosen).act(clickButton(waitButton)).act([&](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("gameWaitDialog"));
        // Title and text are read while the dialog is open and kept in locals, since it need not
        // exist once the command has returned.
        waitTitle = dialog->windowTitle();
        waitText = dialog->findChild<QLabel*>()->text();
        clickButton(QStringLiteral("Скасувати"))(dialog);
    });

    click(window, "changeConfigButton");

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(waitTitle, QStringLiteral("Очікування виходу з гри"));
    QCOMPARE(waitText,
             QStringLiteral("Закрийте World of Tanks. Tarnwick продовжить, щойно гра закриється."));
    // The first two lines belong to the command before it meets the guard. After them come the
    // start of the wait and the cancellation, without the line saying that the game has closed.
    QCOMPARE(commandLogLines(window).mid(2),
             QStringList({QStringLiteral("Очікування виходу з гри..."), cancelledLine}));
    // The same record as for a cancel at the warning: the operation log does not tell the two
    // apart.
    QCOMPARE(commandRecords().last(),
             record("MainWindow::ChangeConfig", false, "Cancelled: the game is running"));
    QCOMPARE(readBytes(game), gameFile);
    QCOMPARE(restoredConfigsEntries(), QStringList());
}

void RunningGameTest::guard_notAskedByCommandsThatOnlyRead()
{
    TestEnvironment env;
    env.writeGameFile(gameFile);
    StandInGame standIn(env.workDir() + QStringLiteral("/game"));
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    MainWindow window;
    ModalResponder responder;
    // One Ok for the backup's own result. A warning about the running game would come before it
    // and show in the exact list of boxes below.
    responder.press(QMessageBox::Ok);

    click(window, "createBackupButton");

    QCOMPARE(boxesSeen(responder), QStringList{"information|Резервне копіювання"});
    QCOMPARE(responder.unexpected().size(), 0);
}

void RunningGameTest::lastSeen_firstStartRecordsWithoutNote()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    MainWindow window;
    // The comparison with the record does not run in the constructor; the tests call it themselves
    // once the files are in place.
    window.checkGameChanges();

    // Written as the export writes: the settings, nothing private.
    const QByteArray recorded = readBytes(lastSeenPath());
    QCOMPARE(recorded, exportOf(game));
    // One piece each of the login, the account data and the key bindings. Comparing with the
    // export alone would miss a leak in the export itself.
    for (const char* privateData : {"player@example.com", "favourites", "keyMappings"})
        QVERIFY2(!recorded.contains(privateData), privateData);
    QVERIFY(recorded.contains("<masterVolume>0.5</masterVolume>"));
    // isHidden() and not isVisible(): the window is never shown here, so no child counts as
    // visible, while isHidden() still tells whether the note itself was hidden.
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->isHidden());
    QCOMPARE(commandLogLines(window), QStringList());
}

void RunningGameTest::lastSeen_differencesAreCounted_data()
{
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<int>("count");
    QTest::newRow("nothing changed") << gameFile << 0;
    QTest::newRow("a value changed") << withValues("1.0", "1") << 1;
    QTest::newRow("two values changed") << withValues("1.0", "0") << 2;
    QByteArray goneAndAdded = gameFile;
    // One name disappears and another appears with the same value. They are not matched up as a
    // renaming, so this counts as two differences.
    goneAndAdded.replace("<volume_music>0.3</volume_music>", "<volume_gui>0.3</volume_gui>");
    QTest::newRow("a setting gone and one added") << goneAndAdded << 2;
    QByteArray onlyPrivate = gameFile;
    // Key bindings are not part of the export, so a change there must neither raise the count nor
    // show the note.
    onlyPrivate.replace("KEY_SPACE", "KEY_F");
    QTest::newRow("only a key binding changed") << onlyPrivate << 0;
    // The game writes back every number it read in its own form: no setting changed.
    QTest::newRow("numbers written back in the game's form") << withValues("0.500000", "1") << 0;
    QTest::newRow("a number in the game's form, another value") << withValues("0.510000", "1") << 1;
    QByteArray text = gameFile;
    // "1.0x" is not a number, so it cannot equal 1 by value: the two are compared as text and
    // differ.
    text.replace("<windowMode>1<", "<windowMode>1.0x<");
    QTest::newRow("a number and a text") << text << 1;
}

void RunningGameTest::lastSeen_differencesAreCounted()
{
    QFETCH(QByteArray, now);
    QFETCH(int, count);
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    // The record is exported from the first state before the next line overwrites the game's file;
    // the other way round both sides would hold the same settings.
    env.writeFile(QStringLiteral("User Data/last_seen_settings.xml"), exportOf(game));
    env.writeGameFile(now);
    MainWindow window;
    window.checkGameChanges();

    auto* note = window.findChild<QWidget*>(QStringLiteral("gameChangesNote"));
    QCOMPARE(note->isHidden(), count == 0);
    if (count == 0) {
        // With nothing to report the log stays silent as well, not just the note.
        QCOMPARE(commandLogLines(window), QStringList());
        return;
    }
    QCOMPARE(note->findChild<QLabel*>()->text(), noteText.arg(count));
    QCOMPARE(note->findChild<QPushButton*>(QStringLiteral("reviewGameChangesButton"))->text(),
             QStringLiteral("Переглянути зміни"));
    QCOMPARE(note->findChild<QPushButton*>(QStringLiteral("dismissGameChangesButton"))->text(),
             QStringLiteral("Зрозуміло"));
    QCOMPARE(commandLogLines(window), QStringList{noteText.arg(count)});
}

void RunningGameTest::lastSeen_reviewAndTakePutsValuesBack()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    env.writeFile(QStringLiteral("User Data/last_seen_settings.xml"), exportOf(game));
    // Both values differ from the record: volume 0.5 became 1.0 and windowMode 1 became 0. The
    // review has to offer two rows.
    const QByteArray afterUpdate = withValues("1.0", "0");
    env.writeGameFile(afterUpdate);
    MainWindow window;
    window.checkGameChanges();

    ModalResponder responder;
    QStringList headers;
    // Starts as true so that the check below fails if the action never runs.
    bool applyShown = true;
    int checked = 0;
    QString title;
    responder
        .act([&](QWidget* comparison) {
            title = comparison->windowTitle();
            auto* tree = comparison->findChild<QTreeWidget*>(QStringLiteral("compareTree"));
            for (int c = 0; c < tree->columnCount(); ++c)
                headers << tree->headerItem()->text(c);
            applyShown =
                !comparison->findChild<QPushButton*>(QStringLiteral("applyButton"))->isHidden();
            // Top-level items are groups and the settings sit below them. Both differing rows come
            // ticked, so pressing transfer at once takes them all.
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                    checked +=
                        tree->topLevelItem(i)->child(j)->checkState(0) == Qt::Checked ? 1 : 0;
            clickChild("transferButton")(comparison);
        })
        .press(QMessageBox::Ok);
    click(window, "reviewGameChangesButton");

    QCOMPARE(responder.unexpected().size(), 0);
    // Named for the player, not after Tarnwick's own record.
    QCOMPARE(title, QStringLiteral("Зміни в налаштуваннях гри"));
    QCOMPARE(headers.last(), QStringLiteral("До змін"));
    // This is the button for putting a whole file in place, which
    // settingsOnly_fromTheComparisonGoesBackToIt presses; the review leaves it out.
    QVERIFY(!applyShown);
    QCOMPARE(checked, 2);
    QVERIFY2(commandLogLines(window).contains(QStringLiteral(
                 "Перенесення вибраних налаштувань (2) з попереднього стану налаштувань у файл "
                 "гри...")),
             qPrintable(commandLogLines(window).join(QLatin1Char('\n'))));
    QVERIFY(commandRecords().contains(record("MainWindow::TransferSettings", true,
                                             "з попереднього стану налаштувань, 2 settings")));
    QCOMPARE(boxesSeen(responder).last(), QStringLiteral("information|Налаштування перенесено"));
    const QByteArray now = readBytes(game);
    // Both values are back while the login is still there: the settings were written into the
    // game's file, not the record over it.
    QVERIFY(now.contains("<masterVolume>0.5</masterVolume>"));
    QVERIFY(now.contains("<windowMode>1</windowMode>"));
    QVERIFY(now.contains("player@example.com"));
    // The program's own write brings the record up to date, so file and record agree again and the
    // note can go.
    QCOMPARE(readBytes(lastSeenPath()), exportOf(game));
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->isHidden());
    // The update's settings are kept as a restore point.
    const QStringList copies = restoredConfigsEntries();
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + copies.first()), afterUpdate);
    // Its reason names the earlier state as the player knows it, not Tarnwick's record.
    const QJsonObject reasons =
        QJsonDocument::fromJson(readBytes(QStringLiteral("User Data/backups.json")))
            .object()
            .value(QStringLiteral("copies"))
            .toObject();
    QCOMPARE(reasons.value(copies.first()).toString(),
             QStringLiteral("Перед перенесенням налаштувань: попередній стан налаштувань"));
}

// The game wrote every number back in its own form and changed one setting: the review shows and
// offers that one, as the note counts it.
void RunningGameTest::lastSeen_reviewCountsAsTheNote()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    env.writeFile(QStringLiteral("User Data/last_seen_settings.xml"), exportOf(game));
    // Three numbers come back in the longer form with the same value, 0.5, 0.3 and 1.0; windowMode
    // alone really changes, from 1 to 0.
    QByteArray rewritten = withValues("0.500000", "0");
    rewritten.replace("<volume_music>0.3<", "<volume_music>0.300000<")
        .replace("<sensitivity>1.0<", "<sensitivity>1.000000<");
    env.writeGameFile(rewritten);
    MainWindow window;
    window.checkGameChanges();
    QCOMPARE(
        window.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->findChild<QLabel*>()->text(),
        noteText.arg(1));

    ModalResponder responder;
    QString summary;
    QString selection;
    QStringList shown;
    responder.act([&](QWidget* comparison) {
        summary = comparison->findChild<QLabel*>(QStringLiteral("summaryLabel"))->text();
        selection = comparison->findChild<QLabel*>(QStringLiteral("selectionLabel"))->text();
        // Rows the comparison hides are skipped, so this collects what the player sees. Items
        // without a parent are group headings and are left out too.
        for (QTreeWidgetItemIterator it(
                 comparison->findChild<QTreeWidget*>(QStringLiteral("compareTree")),
                 QTreeWidgetItemIterator::NotHidden);
             *it; ++it)
            if ((*it)->parent())
                shown << (*it)->text(1) + QStringLiteral(" | ") + (*it)->text(2);
        clickChild("closeButton")(comparison);
    });
    click(window, "reviewGameChangesButton");

    QCOMPARE(responder.unexpected().size(), 0);
    // Five settings in all: two volumes, the sensitivity, the texture quality and the window mode.
    // The three rewritten numbers count as equal.
    QCOMPARE(summary, QStringLiteral("Відмінностей: 1 з 5"));
    // The game's present value stands first and the recorded one after it.
    QCOMPARE(shown, QStringList{"0 | 1"});
    QCOMPARE(selection, QStringLiteral("Вибрано: 1 з 1"));
    QCOMPARE(readBytes(game), rewritten);
}

// Closing the review is no decision: neither the file nor the record changes, so the difference is
// found again.
void RunningGameTest::lastSeen_closingTheReviewKeepsTheNote()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    const QByteArray recorded = exportOf(game);
    env.writeFile(QStringLiteral("User Data/last_seen_settings.xml"), recorded);
    env.writeGameFile(withValues("1.0", "1"));
    MainWindow window;
    window.checkGameChanges();
    ModalResponder responder;
    responder.act(clickChild("closeButton"));

    click(window, "reviewGameChangesButton");

    QCOMPARE(responder.unexpected().size(), 0);
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->isHidden());
    QCOMPARE(readBytes(lastSeenPath()), recorded);
    QCOMPARE(readBytes(game), withValues("1.0", "1"));

    // It comes back at the next start for as long as the difference stays.
    MainWindow next;
    next.checkGameChanges();
    QVERIFY(!next.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->isHidden());
}

void RunningGameTest::lastSeen_understoodRecordsTheGameAsItIs()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    env.writeFile(QStringLiteral("User Data/last_seen_settings.xml"), exportOf(game));
    env.writeGameFile(withValues("1.0", "1"));
    MainWindow window;
    window.checkGameChanges();

    // Accepts the game's values: the record is replaced by the present settings, and the game's
    // file is left as it is.
    click(window, "dismissGameChangesButton");

    QVERIFY(window.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->isHidden());
    QCOMPARE(readBytes(lastSeenPath()), exportOf(game));
    QCOMPARE(readBytes(game), withValues("1.0", "1"));
    MainWindow next;
    next.checkGameChanges();
    QVERIFY(next.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->isHidden());
}

void RunningGameTest::lastSeen_damagedRecordIsPutAside()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    // The first name for a damaged record is already taken, so the new one has to get a number
    // instead of overwriting it.
    env.writeFile(QStringLiteral("User Data/last_seen_settings.xml.bad"), "older");
    env.writeFile(QStringLiteral("User Data/last_seen_settings.xml"), "<root><unclosed>");
    MainWindow window;
    window.checkGameChanges();

    // An older one put aside stays.
    QCOMPARE(readBytes(lastSeenPath() + QStringLiteral(".bad")), QByteArray("older"));
    QCOMPARE(readBytes(lastSeenPath() + QStringLiteral(".bad.1")), QByteArray("<root><unclosed>"));
    // After that it goes on as at a first start: a new record from the game's file, and no note,
    // as there is nothing readable to compare with.
    QCOMPARE(readBytes(lastSeenPath()), exportOf(game));
    QCOMPARE(commandLogLines(window),
             QStringList{"Попередній стан налаштувань гри не прочитано; збережено поточний."});
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->isHidden());
}

void RunningGameTest::lastSeen_noGameFileWritesNothing()
{
    TestEnvironment env;
    {
        // This window is gone before the damaged file appears below, so it cannot react to it and
        // the second window's check is tested by itself.
        MainWindow window;
        window.checkGameChanges();
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->isHidden());
    }
    QVERIFY(!QFile::exists(lastSeenPath()));
    // A damaged game file neither.
    env.writeGameFile("<root><unclosed>");
    MainWindow window;
    window.checkGameChanges();
    QVERIFY(!QFile::exists(lastSeenPath()));
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("gameChangesNote"))->isHidden());
}

void RunningGameTest::watch_outsideChangesAreSeen_data()
{
    // Programs save in both ways. A rename puts a new file at the old path, which a watch tied to
    // the old file alone would lose.
    QTest::addColumn<bool>("byRename");
    QTest::newRow("rewritten in place") << false;
    QTest::newRow("replaced by a rename") << true;
}

void RunningGameTest::watch_outsideChangesAreSeen()
{
    QFETCH(bool, byRename);
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    MainWindow window;
    // The first check makes the record, so the later change is measured against 0.5 and 1.
    window.checkGameChanges();
    auto* note = window.findChild<QWidget*>(QStringLiteral("gameChangesNote"));
    QVERIFY(note->isHidden());

    const QByteArray changed = withValues("1.0", "1");
    if (byRename) {
        const QString temporary = game + QStringLiteral(".tmp");
        QFile file(temporary);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(changed);
        file.close();
        // QFile::rename() does not overwrite, so the old file has to go first. For a moment there
        // is no game file at all, and the watch has to cope with that.
        QVERIFY(QFile::remove(game));
        QVERIFY(QFile::rename(temporary, game));
    } else {
        QFile file(game);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file closes at the end of this block, which writes out what is buffered before the
        // wait begins.
        file.write(changed);
    }

    QTRY_VERIFY_WITH_TIMEOUT(!note->isHidden(), 30000);
    // The whole list is compared, so one save has to give one pair of lines, even though
    // truncating and then writing touches the file twice.
    QCOMPARE(commandLogLines(window),
             QStringList({QStringLiteral("Файл налаштувань гри змінено поза Tarnwick."),
                          runningNoteText.arg(1)}));
}

void RunningGameTest::watch_ownWriteIsNoOutsideChange()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    const QString chosen =
        env.writeFile(QStringLiteral("User Configs/друг.xml"), withValues("0.2", "0"));
    MainWindow window;
    window.checkGameChanges();
    ModalResponder responder;
    responder.chooseFile(chosen).press(QMessageBox::Ok);
    click(window, "changeConfigButton");
    QCOMPARE(readBytes(game), withValues("0.2", "0"));
    // The command records its own result right away, so the watch finds no difference when it
    // looks at the file afterwards.
    QCOMPARE(readBytes(lastSeenPath()), exportOf(game));

    // A later outside change is seen, so the watch had its chance at the own write before it.
    const QStringList linesAfterApply = commandLogLines(window);
    // Handles events for a second and a half, so that a line wrongly logged for the program's own
    // write would have time to appear.
    QTest::qWait(1500);
    QCOMPARE(commandLogLines(window), linesAfterApply);
    // The count shows which state was remembered: from the applied 0.2 and 0, one value changes;
    // from the original 0.5 and 1, it would be two.
    env.writeGameFile(withValues("0.7", "0"));
    auto* note = window.findChild<QWidget*>(QStringLiteral("gameChangesNote"));
    QTRY_VERIFY_WITH_TIMEOUT(!note->isHidden(), 30000);
    QCOMPARE(commandLogLines(window).mid(linesAfterApply.size()),
             QStringList({QStringLiteral("Файл налаштувань гри змінено поза Tarnwick."),
                          runningNoteText.arg(1)}));
}

void RunningGameTest::watch_openViewSaysItIsStale()
{
    TestEnvironment env;
    env.writeGameFile(gameFile);
    MainWindow window;
    window.checkGameChanges();
    // No answer is queued, because this view does not block: the click returns while it is open,
    // and the file can be changed beside it.
    click(window, "checkCurrentConfigButton");
    QDialog* view = window.findChild<QDialog*>(QStringLiteral("settingsViewDialog"));
    QVERIFY(view);
    auto* stale = view->findChild<QLabel*>(QStringLiteral("staleLabel"));
    auto* refresh = view->findChild<QPushButton*>(QStringLiteral("refreshButton"));
    // Neither the label nor the button shows until the file really changes.
    QVERIFY(stale->isHidden() && refresh->isHidden());

    env.writeGameFile(withValues("0.8", "1"));
    QTRY_VERIFY_WITH_TIMEOUT(!stale->isHidden(), 30000);
    QCOMPARE(stale->text(),
             QStringLiteral("Файл налаштувань гри змінився після відкриття цього вікна."));
    QCOMPARE(refresh->text(), QStringLiteral("Оновити"));

    refresh->click();
    QVERIFY(stale->isHidden() && refresh->isHidden());
    auto* tree = view->findChild<QTreeWidget*>(QStringLiteral("settingsTreeWidget"));
    QStringList values;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            values << tree->topLevelItem(i)->child(j)->text(1);
    QVERIFY(values.contains(QStringLiteral("0.8")));
    // No other setting in the file has the value 0.5, so finding it would mean that the old rows
    // were still there after the refresh.
    QVERIFY(!values.contains(QStringLiteral("0.5")));
}

void RunningGameTest::settingsOnly_answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("take the settings") << QStringLiteral("Перенести налаштування");
    QTest::newRow("replace the whole file") << QStringLiteral("Замінити весь файл");
    QTest::newRow("cancel") << QStringLiteral("Скасувати");
}

void RunningGameTest::settingsOnly_answers()
{
    QFETCH(QString, answer);
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    // A friend's export: settings only.
    const QString friendGame = env.writeFile(QStringLiteral("friend.xml"), withValues("0.2", "1"));
    // The export drops the friend's login, accounts and key bindings, which makes the chosen file
    // lack parts that the game's file has.
    const QByteArray exported = exportOf(friendGame);
    const QString chosen = env.writeFile(QStringLiteral("User Configs/settings_x.xml"), exported);
    MainWindow window;
    ModalResponder responder;
    QString defaultAnswer;
    responder.chooseFile(chosen).act(clickButton(answer, &defaultAnswer));
    // What follows depends on the answer: taking the settings opens the comparison, which is
    // closed untouched; replacing shows a result box; cancelling opens nothing more.
    if (answer == QStringLiteral("Перенести налаштування"))
        responder.act(clickChild("closeButton"));
    else if (answer == QStringLiteral("Замінити весь файл"))
        responder.press(QMessageBox::Ok);

    click(window, "changeConfigButton");

    QCOMPARE(responder.unexpected().size(), 0);
    // Index 0 is the file dialog, so the question is the second thing to open.
    const SeenBox& question = responder.seen().at(1);
    QCOMPARE(question.kind, QStringLiteral("question"));
    QCOMPARE(question.title, settingsOnlyTitle);
    QCOMPARE(question.text,
             QStringLiteral("У «settings_x.xml» немає частини даних, які є у файлі гри "
                            "(збережений логін, дані облікових записів, прив'язки клавіш тощо): "
                            "заміна всього файлу їх видалить. Перенести лише налаштування?"));
    // The default is the answer that loses nothing from the game's file.
    QCOMPARE(defaultAnswer, QStringLiteral("Перенести налаштування"));
    if (answer == QStringLiteral("Перенести налаштування")) {
        QCOMPARE(responder.seen().at(2).kind, QStringLiteral("ConfigCompareDialog"));
        QCOMPARE(readBytes(game), gameFile);
    } else if (answer == QStringLiteral("Замінити весь файл")) {
        // Replacing the whole file does what the question warned of: the game's file becomes the
        // export byte for byte, without the login.
        QCOMPARE(readBytes(game), exported);
    } else {
        QCOMPARE(readBytes(game), gameFile);
        QCOMPARE(commandLogLines(window).last(), QStringLiteral("Заміну конфігу скасовано."));
        QCOMPARE(commandRecords().last(),
                 record("MainWindow::ChangeConfig", false, "Cancelled: settings-only config"));
    }
}

void RunningGameTest::settingsOnly_fromTheComparisonGoesBackToIt()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    const QString friendGame = env.writeFile(QStringLiteral("friend.xml"), withValues("0.2", "1"));
    const QString chosen =
        env.writeFile(QStringLiteral("User Configs/settings_x.xml"), exportOf(friendGame));
    MainWindow window;
    ModalResponder responder;
    // Starts as false, so it turns true only if the comparison comes back and is visible when the
    // last action runs.
    bool stillOpen = false;
    responder.chooseFile(chosen)
        .act(clickChild("applyButton"))
        .act(clickButton(QStringLiteral("Перенести налаштування")))
        .act([&stillOpen](QWidget* comparison) {
            stillOpen = comparison->isVisible();
            clickChild("closeButton")(comparison);
        });

    window.findChild<QAction*>(QStringLiteral("compareConfigAction"))->trigger();

    QCOMPARE(responder.unexpected().size(), 0);
    QVERIFY(stillOpen);
    // File dialog, comparison, question: that makes index 2. Taking the settings then returns to
    // the open comparison instead of opening a second one.
    QCOMPARE(boxesSeen(responder).at(2), QStringLiteral("question|") + settingsOnlyTitle);
    QCOMPARE(readBytes(game), gameFile);
}

void RunningGameTest::settingsOnly_completeConfigAsksNothing()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    // A whole file, with someone else's login in the same place.
    QByteArray whole = withValues("0.2", "0");
    // The question depends on which parts are missing, not on what they hold, so another login in
    // the same place asks nothing.
    whole.replace("player@example.com", "friend@example.com");
    const QString chosen = env.writeFile(QStringLiteral("User Configs/друг.xml"), whole);
    MainWindow window;
    ModalResponder responder;
    responder.chooseFile(chosen).press(QMessageBox::Ok);

    click(window, "changeConfigButton");

    QCOMPARE(boxesSeen(responder),
             QStringList({QStringLiteral("file|Виберіть конфіг користувача"),
                          QStringLiteral("information|Застосування конфігу")}));
    // The chosen file arrives whole, with the other login in it.
    QCOMPARE(readBytes(game), whole);
}

void RunningGameTest::export_refusesTheGameFile()
{
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    MainWindow window;
    ModalResponder responder;
    // The save dialog asks before it names an existing file.
    responder.chooseFile(QFileInfo(game).absoluteFilePath())
        .press(QMessageBox::Yes)
        .press(QMessageBox::Ok);

    window.findChild<QAction*>(QStringLiteral("exportSettingsAction"))->trigger();

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(boxesSeen(responder).last(), QStringLiteral("warning|Експорт налаштувань"));
    QCOMPARE(responder.seen().last().text,
             QStringLiteral("Експорт не може перезаписати файл налаштувань гри."));
    QCOMPARE(commandLogLines(window).last(),
             QStringLiteral("Експорт не може перезаписати файл налаштувань гри."));
    QCOMPARE(commandRecords().last(),
             record("MainWindow::ExportSettings", false, "Target is the game settings file"));
    // Even with the overwrite confirmed in the save dialog, the export stops before writing: it
    // holds settings only and would remove everything else from the file.
    QCOMPARE(readBytes(game), gameFile);
}

// A fresh install has no game folder yet, and "reset your settings" deletes it: the watch waits
// for it further up and comes back down.
void RunningGameTest::watch_gameFolderComesAndGoes()
{
    TestEnvironment env;
    const QString folder = QFileInfo(env.gamePreferencesPath()).absolutePath();
    const QString wargaming = QFileInfo(folder).absolutePath();
    // The test has to begin without the folder that holds the game's folder, so the watch cannot
    // attach to either of them at first.
    QVERIFY(!QFileInfo::exists(wargaming));
    MainWindow window;
    window.checkGameChanges();
    auto* note = window.findChild<QWidget*>(QStringLiteral("gameChangesNote"));

    // The game's first start: remembered as at a first start, no note.
    const QString game = env.writeGameFile(gameFile);
    // checkGameChanges() is not called again, so the record can only come from the watch noticing
    // the new file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lastSeenPath()), 30000);
    QCOMPARE(readBytes(lastSeenPath()), exportOf(game));
    QVERIFY(note->isHidden());

    // The volume goes from the recorded 0.5 to 0.8 and windowMode stays 1, so one setting is
    // counted.
    env.writeGameFile(withValues("0.8", "1"));
    QTRY_VERIFY_WITH_TIMEOUT(!note->isHidden(), 30000);
    QCOMPARE(commandLogLines(window).last(), runningNoteText.arg(1));

    // The whole folder goes: nothing to count, the note goes with it. Windows lets a watched
    // folder go only once the watch lets go of it, as Explorer finds when it tries again.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(wargaming).removeRecursively(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(note->isHidden(), 30000);

    // And comes back with the game's defaults: both values differ from those last seen.
    env.writeGameFile(withValues("1.0", "0"));
    QTRY_VERIFY_WITH_TIMEOUT(!note->isHidden(), 30000);
    QCOMPARE(commandLogLines(window).last(), runningNoteText.arg(2));
}

void RunningGameTest::guard_cannotTell_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("go on") << true;
    QTest::newRow("cancel") << false;
}

// The system will not list its processes: the player decides, before anything is written.
void RunningGameTest::guard_cannotTell()
{
    QFETCH(bool, goOn);
    TestEnvironment env;
    const QString game = env.writeGameFile(gameFile);
    const QByteArray chosenBytes = withValues("0.2", "0");
    const QString chosen = env.writeFile(QStringLiteral("User Configs/друг.xml"), chosenBytes);
    gameprocesses_testing::replaceListing([]() -> std::vector<GameProcess> {
        throw std::runtime_error("Не вдалося прочитати список запущених програм: відмова");
    });
    MainWindow window;
    ModalResponder responder;
    QString defaultAnswer;
    responder.chooseFile(chosen).act(clickButton(
        goOn ? QStringLiteral("Продовжити") : QStringLiteral("Скасувати"), &defaultAnswer));
    if (goOn)
        responder.press(QMessageBox::Ok);

    click(window, "changeConfigButton");
    // Restored before the first check: a failed QCOMPARE leaves the function at once, and the
    // replacement would stay in place for the tests after this one.
    gameprocesses_testing::replaceListing(nullptr);

    QCOMPARE(responder.unexpected().size(), 0);
    const SeenBox& question = responder.seen().at(1);
    QCOMPARE(question.kind, QStringLiteral("warning"));
    QCOMPARE(question.title, QStringLiteral("Гра запущена?"));
    QCOMPARE(question.text,
             QStringLiteral("Не вдалося перевірити, чи запущено World of Tanks: Не вдалося "
                            "прочитати список запущених програм: відмова. Якщо гра запущена, "
                            "закрийте її: під час виходу вона перезапише зміни."));
    QCOMPARE(defaultAnswer, QStringLiteral("Скасувати"));
    if (goOn) {
        // Going on works as if no game were running: the chosen file is put in place and one
        // restore point is kept.
        QCOMPARE(readBytes(game), chosenBytes);
        QCOMPARE(restoredConfigsEntries().size(), 1);
        return;
    }
    QCOMPARE(readBytes(game), gameFile);
    QCOMPARE(restoredConfigsEntries(), QStringList());
    QCOMPARE(commandLogLines(window).last(), cancelledLine);
    // Recorded like any cancel at the guard, although here nobody knows whether the game is
    // running.
    QCOMPARE(commandRecords().last(),
             record("MainWindow::ChangeConfig", false, "Cancelled: the game is running"));
}

// What a whole replacement would lose cannot be told: the player is asked all the same.
void RunningGameTest::settingsOnly_unreadableGameFileAsks()
{
    TestEnvironment env;
    // Cut off inside an element, so the file cannot be parsed, although a login is plainly in it.
    const QByteArray unreadable = "<root><loginInfo>player@example.com";
    const QString game = env.writeGameFile(unreadable);
    const QString friendGame = env.writeFile(QStringLiteral("friend.xml"), withValues("0.2", "1"));
    const QString chosen =
        env.writeFile(QStringLiteral("User Configs/settings_x.xml"), exportOf(friendGame));
    MainWindow window;
    ModalResponder responder;
    responder.chooseFile(chosen).act(clickButton(QStringLiteral("Скасувати")));

    click(window, "changeConfigButton");

    QCOMPARE(responder.unexpected().size(), 0);
    // The file dialog and the question: the cancel ends the command without another box.
    QCOMPARE(responder.seen().size(), 2);
    QCOMPARE(responder.seen().at(1).title, settingsOnlyTitle);
    // The wording differs from the usual question: it says that what would be lost is unknown, not
    // that something is missing.
    QCOMPARE(responder.seen().at(1).text,
             QStringLiteral("Файл гри зараз не вдалося прочитати, тому невідомо, чи є в "
                            "«settings_x.xml» усі його дані (збережений логін, дані облікових "
                            "записів, прив'язки клавіш тощо): заміна всього файлу може їх "
                            "видалити. Перенести лише налаштування?"));
    // The unreadable file is left byte for byte as it was, since it may still hold the player's
    // data.
    QCOMPARE(readBytes(game), unreadable);
    QCOMPARE(commandLogLines(window).last(), QStringLiteral("Заміну конфігу скасовано."));
}

QTEST_MAIN(RunningGameTest)
#include "tst_runninggame.moc"
