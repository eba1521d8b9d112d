/*
 * Drives the main window's commands against real preference files of up to three game clients and
 * checks that a command writes just the chosen client's file. Tests mostly write files that differ
 * by volume, build a window, queue the dialog answers in a ModalResponder, trigger a button or
 * action, then compare file bytes and the names added to Restored Configs. A client is an index
 * from 0 to 2, shared by four parallel lists and by the cast to GameClient, so their orders must
 * agree. The chosen client and QSettings outlive a window, so they are reset around each test, and
 * a stored choice must be set before the window is built.
 */
#include "app/mainwindow.h"
#include "commandtesting.h"
#include "gamefile/gamefilewatch.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "storage/gamepaths.h"
#include "testenvironment.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

// The clients of the game beside World of Tanks: the common test (preferences_ct.xml) and the
// sandbox (preferences_sb.xml), chosen in the main window, each with its own copies and records.
class GameClientsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init and cleanup around each data row, not once per function. A test that
    // loops over clients itself therefore has to undo the choice of client between passes.
    void init();
    void cleanup();

    // Qt Test runs a slot ending in _data first, then the test of the same name once per row, so
    // the two names have to change together.
    void commands_actOnTheChosenClientOnly_data();
    void commands_actOnTheChosenClientOnly();
    void export_refusesEveryClientsFile();
    void restore_offersTheChosenClientsCopies_data();
    void restore_offersTheChosenClientsCopies();
    void restore_anotherClientsCopyAsksFirst_data();
    void restore_anotherClientsCopyAsksFirst();
    void view_namesTheChosenClientsMissingFile();
    void choice_keptAcrossRestartAndFallsBack();
    void row_followsTheGameFolder();
    void backupsList_showsTheChosenClientsCopies();
    void copiesAtStart_everyClientWithItsOwnLimit();
    void lastSeen_keptPerClient();
    void takeFromClient_twoClients();
    void takeFromClient_threeClients();
};

namespace {

// Each client's file tells itself by its volume; the screen setting differs too.
QByteArray clientBytes(const QString& volume, const QString& windowMode = QStringLiteral("1"))
{
    // Tests compare these bytes exactly, so any change to the layout reaches every expectation at
    // once. The two-argument arg() fills both places in one pass: clientBytes("0.2") holds volume
    // 0.2 and window mode 1.
    return QStringLiteral("<root><scriptsPreferences><soundPrefs><masterVolume>%1</masterVolume>"
                          "</soundPrefs><controlMode/></scriptsPreferences><graphicsPreferences/>"
                          "<devicePreferences><windowMode>%2</windowMode></devicePreferences>"
                          "</root>\n")
        .arg(volume, windowMode)
        .toUtf8();
}

// These four lists are read with the same client index, and that index is also cast to GameClient.
// A client added or moved in one list must be moved in the others and match the enum's order.
const QStringList clientFiles = {"preferences.xml", "preferences_ct.xml", "preferences_sb.xml"};
// The values kept under the game/client setting, which the window reads back when it starts.
const QStringList clientKeys = {"main", "ct", "sandbox"};
const QStringList clientNames = {"World of Tanks", "Загальний тест", "Пісочниця"};
// The first prefix also begins the other two, so a plain "starts with" test would take a common
// test copy for one of World of Tanks. isCopyName tells them apart by the digits that must follow.
const QStringList copyPrefixes = {"preferences_", "preferences_ct_", "preferences_sb_"};

// The clients' files lie side by side, so the folder of the main file serves for all three. The
// path is worked out from text alone and neither the file nor the folder needs to exist.
QString gameFolder(const TestEnvironment& env)
{
    return QFileInfo(env.gamePreferencesPath()).absolutePath();
}

QString clientFile(const TestEnvironment& env, int client)
{
    return gameFolder(env) + QLatin1Char('/') + clientFiles[client];
}

// Creates the folder if needed and replaces whatever the file held. The bytes reach the disk when
// the local QFile is destroyed on return. A failed check leaves just this helper: the failure is
// recorded, but the calling test goes on.
void writeClientFile(const TestEnvironment& env, int client, const QByteArray& bytes)
{
    QDir().mkpath(gameFolder(env));
    QFile file(clientFile(env, client));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The three clients' files, each with its own volume: 0.1, 0.2, 0.3.
void writeAllClients(const TestEnvironment& env)
{
    for (int client = 0; client < 3; ++client)
        writeClientFile(env, client, clientBytes(QStringLiteral("0.%1").arg(client + 1)));
}

// Resolved anew on each call, so it follows the current directory at that moment.
QString restoredConfigs()
{
    return QDir::current().absoluteFilePath(QStringLiteral("Restored Configs"));
}

// Folders are left out and hidden files are counted, so a leftover hidden file would show up as an
// added one. The sort by name gives addedFiles a fixed order, which the test of copies at start
// relies on. A missing folder gives an empty list.
QStringList restoredConfigsEntries()
{
    return QDir(restoredConfigs()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Compares names, not contents: with a and b before and b and c now, the result is c. A deleted
// file or one rewritten under its old name is not reported, so a caller that cares about those
// must check the folder itself.
QStringList addedFiles(const QStringList& before)
{
    QStringList added = restoredConfigsEntries();
    for (const QString& name : before)
        added.removeAll(name);
    return added;
}

// A copy's name for client: its file's name, a time stamp, then suffix.
bool isCopyName(const QString& name, int client, const QString& suffix = QString())
{
    // Anchored at both ends, with four digits required right after the prefix. So
    // preferences_ct_2026_12_01_120000.xml is a copy for client 1 but not for client 0, and a name
    // ending in _start.xml matches only when that suffix is passed in.
    return QRegularExpression(QStringLiteral("^%1\\d{4}_\\d\\d_\\d\\d_\\d{6}%2\\.xml$")
                                  .arg(QRegularExpression::escape(copyPrefixes[client]),
                                       QRegularExpression::escape(suffix)))
        .match(name)
        .hasMatch();
}

// Maps a copy's file name to the reason noted for it. A missing file or broken JSON gives an empty
// object, so a later lookup yields an empty string and the comparison fails plainly.
QJsonObject backupReasons()
{
    QFile file(QDir::current().absoluteFilePath(QStringLiteral("User Data/backups.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("copies").toObject();
}

// The row is what gets hidden, so it is reached as the parent of its combo box, which findChild
// finds even while hidden. Tests ask isHidden() rather than isVisible(), because the latter is
// false for everything in a window that was not shown.
QWidget* clientRow(MainWindow& window)
{
    return window.findChild<QComboBox*>(QStringLiteral("gameClientComboBox"))->parentWidget();
}

// Joins each entry's name with the file name in its tooltip, as in "World of Tanks
// (preferences.xml)", so one comparison covers the order, the names and the files.
QStringList comboItems(MainWindow& window)
{
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("gameClientComboBox"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i) + QStringLiteral(" (") +
                     combo->itemData(i, Qt::ToolTipRole).toString() + QLatin1Char(')');
    return items;
}

// Chooses the client in the row as the player does, with the keyboard.
void chooseInRow(MainWindow& window, const QString& name)
{
    // Real key presses make the combo box report a choice by the user, which setCurrentIndex()
    // alone would not.
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("gameClientComboBox"));
    const int wanted = combo->findText(name);
    QVERIFY2(wanted >= 0, qPrintable(name));
    combo->setFocus();
    // Moves one entry per key press, so entries on the way are chosen too. From index 0 to 1 takes
    // a single Down. The check at the end stops the loop when a key no longer moves the choice;
    // without it the test would hang.
    while (combo->currentIndex() != wanted) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, before < wanted ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(combo->currentIndex() != before);
    }
}

QAction* takeFromClientAction(MainWindow& window)
{
    return window.findChild<QAction*>(QStringLiteral("takeFromClientAction"));
}

// Presses Yes where a box asks, OK where it tells.
ModalResponder::Action acceptBox()
{
    // Ends whatever dialog it is given, since one left open would block the command that opened
    // it. A dialog of another kind is closed with a warning, and the test's later comparisons then
    // show what went wrong.
    return [](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) {
            qWarning("expected a message box, got %s", widget->metaObject()->className());
            widget->close();
            return;
        }
        // button() returns null for a button the box does not have, so a box without Yes falls
        // through to OK.
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        (yes ? yes : box->button(QMessageBox::Ok))->click();
    };
}

// Must run while the dialog is still open, before a button that closes it is clicked.
QStringList checkStates(QWidget* dialog)
{
    QStringList states;
    auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    // Only rows under a group that carry a check state are taken; group headings and rows without
    // a check box are passed over. The states come in the order of the tree, so expected lists
    // must keep that order.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->parent() && (*it)->data(0, Qt::CheckStateRole).isValid())
            states << (*it)->text(0) + QStringLiteral(": ") +
                          ((*it)->checkState(0) == Qt::Checked ? QStringLiteral("checked")
                                                               : QStringLiteral("unchecked"));
    return states;
}

} // namespace

void GameClientsTest::initTestCase()
{
    // Sends the standard paths to Qt's test locations, and the organization name gives default
    // QSettings objects a store of their own. Both come before any window or setting is used, so
    // the player's real settings are not touched.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("TarnwickTest"));
}

void GameClientsTest::init()
{
    // The switch must be set after the clearing, which would remove it. With start copies off,
    // files that turn up in Restored Configs can be put down to the command under test.
    QSettings().clear();
    QSettings().setValue(QStringLiteral("backup/onStart"), false);
}

void GameClientsTest::cleanup()
{
    // The choice belongs to the process and not to a window, so destroying the window does not
    // undo it. Doing this here covers failed rows as well, since cleanup runs after them too.
    chooseGameClient(GameClient::WorldOfTanks);
    QSettings().clear();
}

void GameClientsTest::commands_actOnTheChosenClientOnly_data()
{
    QTest::addColumn<int>("client");
    QTest::addColumn<QString>("command");
    // Five commands for three clients make 15 rows, named like "backup, ct".
    for (const char* command : {"backup", "restore", "apply", "transfer", "view"})
        for (int client = 0; client < 3; ++client)
            QTest::addRow("%s, %s", command, qPrintable(clientKeys[client]))
                << client << QString::fromLatin1(command);
}

void GameClientsTest::commands_actOnTheChosenClientOnly()
{
    QFETCH(int, client);
    QFETCH(QString, command);
    TestEnvironment env;
    writeAllClients(env);
    // Stored before the window is built, because the window takes up the choice as it starts.
    QSettings().setValue(QStringLiteral("game/client"), clientKeys[client]);
    MainWindow window;
    // World of Tanks leaves the title plain; the other clients put their name in it.
    QCOMPARE(window.windowTitle(), client == 0
                                       ? QStringLiteral("Tarnwick by Feldane")
                                       : QStringLiteral("Tarnwick — ") + clientNames[client]);
    QCOMPARE(chosenGameClient(), static_cast<GameClient>(client));
    const QByteArray before = clientBytes(QStringLiteral("0.%1").arg(client + 1));
    // Differs from all three files in both settings. That lets the checks tell a whole file taken
    // over (0.9 and 0) from a transfer of the volume alone (0.9 and 1).
    const QByteArray source = clientBytes(QStringLiteral("0.9"), QStringLiteral("0"));
    const QStringList copiesBefore = restoredConfigsEntries();
    ModalResponder responder;

    // What the chosen client's file holds afterwards; null: as before.
    QByteArray expected;
    if (command == QLatin1String("backup")) {
        // A command waits inside its modal dialogs, so the answers must be queued before the
        // click. Queued afterwards, they would come too late.
        responder.press(QMessageBox::Ok);
        click(window, "createBackupButton");
        const QStringList added = addedFiles(copiesBefore);
        QCOMPARE(added.size(), 1);
        QVERIFY2(isCopyName(added.first(), client), qPrintable(added.first()));
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + added.first()), before);
    } else if (command == QLatin1String("restore") || command == QLatin1String("apply")) {
        // The restored file's name has no client prefix, so the question about another client's
        // copy does not come up here.
        const bool restore = command == QLatin1String("restore");
        const QString chosen =
            env.writeFile(restore ? QStringLiteral("Restored Configs/моя копія.xml")
                                  : QStringLiteral("User Configs/friend.xml"),
                          source);
        // Listed only after the chosen file is written: for a restore that file lies in this same
        // folder and would otherwise be counted as a second added copy.
        const QStringList copies = restoredConfigsEntries();
        // The file check, and for a backup its own check too, then the outcome.
        responder.chooseFile(chosen).act(acceptBox());
        // Applying a config takes three steps (file, check, outcome) and restoring takes four. One
        // step too many or too few is caught by the counts after the branches.
        if (restore)
            responder.act(acceptBox());
        click(window, restore ? "restoreBackupButton" : "changeConfigButton");
        expected = source;
        // The restore point is the chosen client's, named after its file.
        const QStringList added = addedFiles(copies);
        QCOMPARE(added.size(), 1);
        QVERIFY2(isCopyName(added.first(), client), qPrintable(added.first()));
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + added.first()), before);
    } else if (command == QLatin1String("transfer")) {
        const QString chosen = env.writeFile(QStringLiteral("User Configs/friend.xml"), source);
        responder.chooseFile(chosen)
            .act([](QWidget* dialog) {
                // The rows' check boxes are left as the dialog set them, since those defaults are
                // part of what is tested.
                dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
            })
            .press(QMessageBox::Ok);
        window.findChild<QAction*>(QStringLiteral("compareConfigAction"))->trigger();
        // The screen row of a friend's config starts unchecked: only the volume is taken.
        expected = clientBytes(QStringLiteral("0.9"));
        // The list taken at the start still serves here, because the friend's config was written
        // to another folder.
        const QStringList added = addedFiles(copiesBefore);
        QCOMPARE(added.size(), 1);
        QVERIFY2(isCopyName(added.first(), client), qPrintable(added.first()));
    } else {
        // This dialog does not hold up the click, so no answer is queued; it is looked up
        // afterwards among the window's visible dialogs.
        click(window, "checkCurrentConfigButton");
        QDialog* view = nullptr;
        for (QDialog* dialog : window.findChildren<QDialog*>())
            if (dialog->isVisible())
                view = dialog;
        QVERIFY(view);
        QCOMPARE(view->windowTitle(),
                 QStringLiteral("Поточний Конфіг Гри: ") + clientFiles[client]);
        QStringList rows;
        auto* tree = view->findChild<QTreeWidget*>();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            rows << (*it)->text(0) + QStringLiteral(" = ") + (*it)->text(1);
        // The volume shown proves which file was read: client 1 must show 0.2, where the other two
        // would show 0.1 or 0.3.
        QVERIFY2(rows.contains(QStringLiteral("Загальна гучність = 0.%1").arg(client + 1)),
                 qPrintable(rows.join(QLatin1Char('\n'))));
        view->close();
    }
    // The first count catches a dialog that nobody planned for, the second a planned one that did
    // not appear.
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.pendingSteps(), 0);

    // Reads all three files, so a write that strayed to another client is caught as well. After a
    // transfer with client 1 chosen, file 1 holds 0.9 while files 0 and 2 still hold 0.1 and 0.3.
    // A null expectation, as for backup and view, demands that the chosen file is unchanged too.
    for (int other = 0; other < 3; ++other) {
        const QByteArray held = readBytes(clientFile(env, other));
        if (other == client && !expected.isNull())
            QCOMPARE(held, expected);
        else
            QCOMPARE(held, clientBytes(QStringLiteral("0.%1").arg(other + 1)));
    }
}

void GameClientsTest::export_refusesEveryClientsFile()
{
    TestEnvironment env;
    writeAllClients(env);
    QSettings().setValue(QStringLiteral("game/client"), QStringLiteral("ct"));
    MainWindow window;
    // The common test is chosen, yet all three files are tried as the target: the refusal covers
    // the other clients' files as well as the chosen one.
    for (int target = 0; target < 3; ++target) {
        ModalResponder responder;
        // The save dialog's own question whether to replace the file, then the refusal.
        responder.chooseFile(clientFile(env, target))
            .press(QMessageBox::Yes)
            .press(QMessageBox::Ok);
        window.findChild<QAction*>(QStringLiteral("exportSettingsAction"))->trigger();
        QCOMPARE(responder.unexpected().size(), 0);
        // The responder is new in each pass, so this counts one export: the save dialog, the
        // question about replacing and the refusal.
        QCOMPARE(responder.seen().size(), 3);
        QCOMPARE(responder.seen().last().text,
                 QStringLiteral("Експорт не може перезаписати файл налаштувань гри."));
        // Checked after each attempt, not once at the end, so a failure points to the target that
        // caused the damage.
        for (int client = 0; client < 3; ++client)
            QCOMPARE(readBytes(clientFile(env, client)),
                     clientBytes(QStringLiteral("0.%1").arg(client + 1)));
    }
}

void GameClientsTest::restore_offersTheChosenClientsCopies_data()
{
    QTest::addColumn<int>("client");
    for (int client = 0; client < 3; ++client)
        QTest::addRow("%s", qPrintable(clientKeys[client])) << client;
}

void GameClientsTest::restore_offersTheChosenClientsCopies()
{
    QFETCH(int, client);
    TestEnvironment env;
    writeAllClients(env);
    QSettings().setValue(QStringLiteral("game/client"), clientKeys[client]);
    MainWindow window;
    // A copy of each client (one made at start), the player's own file and a folder of theirs.
    for (int c = 0; c < 3; ++c)
        env.writeFile(QStringLiteral("Restored Configs/%1").arg(copyPrefixes[c]) +
                          (c == 1 ? QStringLiteral("2026_12_01_120000_start.xml")
                                  : QStringLiteral("2026_12_01_120000.xml")),
                      clientBytes(QStringLiteral("0.7")));
    // A name without a client prefix belongs to no client, so it must be offered whichever one is
    // chosen.
    env.writeFile(QStringLiteral("Restored Configs/моя копія.xml"), clientBytes("0.8"));
    QVERIFY(QDir().mkpath(restoredConfigs() + QStringLiteral("/старі")));

    QStringList listed;
    ModalResponder responder;
    // Runs inside the chooser's own modal loop while the click below is still waiting, so the list
    // it fills is captured by reference and read after the click returns.
    responder.act([&listed](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog);
        // The chooser filters through a proxy model over the file system model. Both are needed:
        // the source tells when the folder has been read, the proxy what the player gets to see.
        QAbstractProxyModel* shown = dialog->proxyModel();
        QVERIFY(shown);
        auto* files = qobject_cast<QFileSystemModel*>(shown->sourceModel());
        QVERIFY(files);
        // The file system model reads folders in the background, so its rows arrive late. Five
        // entries are due: three copies, the player's file and the folder. Looking earlier could
        // find a list that is short for the wrong reason.
        const QModelIndex folder = files->index(restoredConfigs());
        // Every entry read from the disk, then what the chooser lets through.
        QVERIFY(QTest::qWaitFor([&] { return files->rowCount(folder) == 5; }, 10000));
        // An index belongs to one model, so the folder's index has to be mapped before the
        // filtered rows can be read through the proxy.
        const QModelIndex shownFolder = shown->mapFromSource(folder);
        for (int row = 0; row < shown->rowCount(shownFolder); ++row)
            listed << shown->index(row, 0, shownFolder).data().toString();
        listed.sort();
        dialog->reject();
    });
    click(window, "restoreBackupButton");

    QCOMPARE(responder.unexpected().size(), 0);
    // Three of the five entries remain, as the copies of the other two clients are filtered out.
    // Both lists are sorted, so the order in the chooser does not matter.
    QStringList expected{QStringLiteral("моя копія.xml"), QStringLiteral("старі"),
                         copyPrefixes[client] + (client == 1
                                                     ? QStringLiteral("2026_12_01_120000_start.xml")
                                                     : QStringLiteral("2026_12_01_120000.xml"))};
    expected.sort();
    QCOMPARE(listed, expected);
    QCOMPARE(commandLogLines(window).last(), QStringLiteral("Відновлення з копії скасовано."));
}

void GameClientsTest::restore_anotherClientsCopyAsksFirst_data()
{
    // Both numbers are client indexes: the client chosen in the window and the one whose prefix
    // the copy's name carries.
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("copyOf");
    QTest::addColumn<bool>("restore");
    QTest::newRow("main's copy with ct chosen, restored") << 1 << 0 << true;
    QTest::newRow("main's copy with ct chosen, cancelled") << 1 << 0 << false;
    QTest::newRow("sandbox's copy with main chosen, restored") << 0 << 2 << true;
}

void GameClientsTest::restore_anotherClientsCopyAsksFirst()
{
    QFETCH(int, chosen);
    QFETCH(int, copyOf);
    QFETCH(bool, restore);
    TestEnvironment env;
    writeAllClients(env);
    QSettings().setValue(QStringLiteral("game/client"), clientKeys[chosen]);
    MainWindow window;
    const QString copyName = copyPrefixes[copyOf] + QStringLiteral("2026_12_01_120000.xml");
    const QByteArray copyBytes = clientBytes(QStringLiteral("0.7"));
    const QString copy = env.writeFile(QStringLiteral("Restored Configs/") + copyName, copyBytes);
    // Taken after the copy is written, so that only the restore point can count as added.
    const QStringList copiesBefore = restoredConfigsEntries();

    QString title;
    QString text;
    QStringList buttons;
    QString defaultButton;
    ModalResponder responder;
    // Typed in, as a player picks a file the chooser does not list.
    responder.chooseFile(copy).act([&, restore](QWidget* widget) {
        // Everything is read off the box before it is answered, because the comparisons run after
        // the command has finished and the box is closed.
        auto* box = qobject_cast<QMessageBox*>(widget);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        // The restoring button carries its own label, so it is looked up by its text.
        if (restore) {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Відновити"))
                    button->click();
        } else {
            // Escape stands for backing out, which must act as the cancel button does.
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    // Only a confirmed restore goes on to two more boxes. When it is cancelled nothing more is
    // queued, so a further box would count as unexpected.
    if (restore)
        responder.act(acceptBox()).act(acceptBox());
    click(window, "restoreBackupButton");

    QCOMPARE(title, QStringLiteral("Копія іншого клієнта"));
    QCOMPARE(text, QStringLiteral("«%1» — копія клієнта «%2», а обрано «%3». Відновити її у файл "
                                  "клієнта «%3»?")
                       .arg(copyName, clientNames[copyOf], clientNames[chosen]));
    // The order of buttons in a message box depends on the platform's style, so they are sorted
    // before comparing.
    buttons.sort();
    QCOMPARE(buttons, QStringList({QStringLiteral("Відновити"), QStringLiteral("Скасувати")}));
    // Cancelling is the default, so pressing Enter without reading does not overwrite the chosen
    // client's file.
    QCOMPARE(defaultButton, QStringLiteral("Скасувати"));
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.pendingSteps(), 0);
    // The copy goes into the chosen client's file, not into the file of the client it was made
    // from. With main's copy restored while ct is chosen, file 1 holds 0.7 and file 0 keeps 0.1.
    for (int client = 0; client < 3; ++client)
        QCOMPARE(readBytes(clientFile(env, client)),
                 client == chosen && restore ? copyBytes
                                             : clientBytes(QStringLiteral("0.%1").arg(client + 1)));
    const QStringList added = addedFiles(copiesBefore);
    if (restore) {
        // The restore point is the chosen client's.
        QCOMPARE(added.size(), 1);
        QVERIFY2(isCopyName(added.first(), chosen), qPrintable(added.first()));
    } else {
        // Cancelling must come before the restore point is made, so no file may be added.
        QCOMPARE(added, QStringList());
        QCOMPARE(commandLogLines(window).last(), QStringLiteral("Відновлення з копії скасовано."));
    }
}

void GameClientsTest::view_namesTheChosenClientsMissingFile()
{
    for (int client = 1; client < 3; ++client) {
        TestEnvironment env;
        writeAllClients(env);
        QSettings().setValue(QStringLiteral("game/client"), clientKeys[client]);
        MainWindow window;
        // Removed only after the window has started. Were it gone earlier, the window would fall
        // back to World of Tanks and the message would not name this client's file.
        QVERIFY(QFile::remove(clientFile(env, client)));
        ModalResponder responder;
        responder.press(QMessageBox::Ok);
        click(window, "checkCurrentConfigButton");
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(
            responder.seen().first().text,
            QStringLiteral("Файл конфігурації гри (%1) не знайдено.").arg(clientFiles[client]));
        // cleanup() runs after the whole function, so the loop itself has to put back the choice
        // before the next window is built.
        chooseGameClient(GameClient::WorldOfTanks);
    }
}

void GameClientsTest::choice_keptAcrossRestartAndFallsBack()
{
    TestEnvironment env;
    writeClientFile(env, 0, clientBytes(QStringLiteral("0.1")));
    writeClientFile(env, 1, clientBytes(QStringLiteral("0.2")));
    {
        // The block ends the window's life before the next one is built, as quitting would.
        MainWindow window;
        QVERIFY(!clientRow(window)->isHidden());
        // The sandbox has no file here, so it is not listed; two files are enough for the row to
        // show.
        QCOMPARE(comboItems(window), QStringList({"World of Tanks (preferences.xml)",
                                                  "Загальний тест (preferences_ct.xml)"}));
        chooseInRow(window, QStringLiteral("Загальний тест"));
        QCOMPARE(chosenGameClient(), GameClient::CommonTest);
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnwick — Загальний тест"));
        QCOMPARE(commandLogLines(window),
                 QStringList{"Обрано клієнт гри: Загальний тест (preferences_ct.xml)."});
        QCOMPARE(commandRecords(), QList<OperationRecord>({record("MainWindow::ChooseClient", true,
                                                                  "preferences_ct.xml")}));
        // The key is stored as soon as the choice is made, without waiting for the window to
        // close.
        QCOMPARE(QSettings().value(QStringLiteral("game/client")).toString(), QStringLiteral("ct"));

        // Backing it up makes a copy of the common test's file.
        ModalResponder responder;
        // Shows that the choice made in the row steers the commands at once, not just the title
        // and the setting.
        responder.press(QMessageBox::Ok);
        const QStringList before = restoredConfigsEntries();
        click(window, "createBackupButton");
        const QStringList added = addedFiles(before);
        QCOMPARE(added.size(), 1);
        QVERIFY2(isCopyName(added.first(), 1), qPrintable(added.first()));
        QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + added.first()),
                 clientBytes(QStringLiteral("0.2")));
    }

    // The next start, as a new process would begin it.
    chooseGameClient(GameClient::WorldOfTanks);
    {
        MainWindow window;
        // The process-wide choice was put back to World of Tanks just before, so the common test
        // can only have come from the stored setting.
        QCOMPARE(chosenGameClient(), GameClient::CommonTest);
        QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("gameClientComboBox"))->currentText(),
                 QStringLiteral("Загальний тест"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnwick — Загальний тест"));
    }

    // The common test is gone by the start after.
    QVERIFY(QFile::remove(clientFile(env, 1)));
    // Without this the choice left by the previous window would stand, and the fallback could not
    // be told from it.
    chooseGameClient(GameClient::WorldOfTanks);
    MainWindow window;
    QCOMPARE(chosenGameClient(), GameClient::WorldOfTanks);
    QVERIFY(clientRow(window)->isHidden());
    QCOMPARE(window.windowTitle(), QStringLiteral("Tarnwick by Feldane"));
    auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("outputLogArea"));
    // Searches the whole log, so other lines written at start do not matter.
    QVERIFY2(log->toPlainText().contains(
                 "Файл клієнта «Загальний тест» не знайдено; обрано World of Tanks."),
             qPrintable(log->toPlainText()));
    // The fallback is stored as well, so the setting no longer names a client whose file is gone.
    QCOMPARE(QSettings().value(QStringLiteral("game/client")).toString(), QStringLiteral("main"));
}

void GameClientsTest::row_followsTheGameFolder()
{
    TestEnvironment env;
    writeClientFile(env, 0, clientBytes(QStringLiteral("0.1")));
    MainWindow window;
    // The same window stays open to the end: the row and the action must follow the files without
    // a restart.
    window.show();
    window.checkGameChanges();
    QVERIFY(clientRow(window)->isHidden());
    QVERIFY(!takeFromClientAction(window)->isEnabled());

    writeClientFile(env, 1, clientBytes(QStringLiteral("0.2")));
    // News of a file arrives through the event loop some time after the write. The macro keeps the
    // loop running and checks again until the row shows or ten seconds pass; a plain check would
    // fail at once.
    QTRY_VERIFY_WITH_TIMEOUT(!clientRow(window)->isHidden(), 10000);
    QCOMPARE(comboItems(window), QStringList({"World of Tanks (preferences.xml)",
                                              "Загальний тест (preferences_ct.xml)"}));
    QVERIFY(takeFromClientAction(window)->isEnabled());
    // A client that turns up is offered but does not take over the choice.
    QCOMPARE(chosenGameClient(), GameClient::WorldOfTanks);

    QVERIFY(QFile::remove(clientFile(env, 1)));
    QTRY_VERIFY_WITH_TIMEOUT(clientRow(window)->isHidden(), 10000);
    QVERIFY(!takeFromClientAction(window)->isEnabled());
    QCOMPARE(comboItems(window), QStringList{"World of Tanks (preferences.xml)"});

    // Back again, then the player deletes the game's whole folder: nothing Tarnwick watches may
    // keep it.
    writeClientFile(env, 1, clientBytes(QStringLiteral("0.2")));
    // Waits until the new file has been noticed, so the folder is deleted while the window is
    // really following it.
    QTRY_VERIFY_WITH_TIMEOUT(!clientRow(window)->isHidden(), 10000);
    // Windows lets a folder go once the last handle on it is closed.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(gameFolder(env)).removeRecursively(), 10000);
    // Polled on its own, since on Windows a deleted folder can linger until its last handle is
    // closed, even after the call reported success.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(gameFolder(env)), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(clientRow(window)->isHidden(), 10000);
}

void GameClientsTest::backupsList_showsTheChosenClientsCopies()
{
    TestEnvironment env;
    writeAllClients(env);
    // The expected lists below pick from these names by position, so their order must stay. The
    // last one has no client prefix and belongs in the list for each client.
    const QStringList files = {"preferences_2024_03_01_120000.xml",
                               "preferences_ct_2024_03_02_120000.xml",
                               "preferences_ct_2024_03_03_120000_start.xml",
                               "preferences_sb_2024_03_04_120000.xml", "мій конфіг.xml"};
    for (const QString& name : files)
        env.writeFile(QStringLiteral("Restored Configs/") + name, clientBytes("0.5"));

    for (int client = 0; client < 3; ++client) {
        // The function loops without cleanup() between passes, so the previous pass's choice is
        // undone here before the setting names the next client.
        chooseGameClient(GameClient::WorldOfTanks);
        QSettings().setValue(QStringLiteral("game/client"), clientKeys[client]);
        MainWindow window;
        QString title;
        QStringList listed;
        ModalResponder responder;
        responder.act([&](QWidget* dialog) {
            title = dialog->windowTitle();
            auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("backupsTable"));
            // Finds the names by their ending in any column, so the test does not depend on where
            // the table puts them.
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (table->item(r, c) && table->item(r, c)->text().endsWith(".xml"))
                        listed << table->item(r, c)->text();
            dialog->close();
        });
        window.findChild<QAction*>(QStringLiteral("backupsAction"))->trigger();
        QCOMPARE(responder.unexpected().size(), 0);
        QCOMPARE(title, client == 0 ? QStringLiteral("Резервні копії")
                                    : QStringLiteral("Резервні копії — ") + clientNames[client]);
        listed.sort();
        // Each client sees its own copies and the player's file. For client 1 that is both an
        // ordinary copy and one made at start, with positions 1, 2 and 4.
        const QStringList expected = client == 0   ? QStringList{files[0], files[4]}
                                     : client == 1 ? QStringList{files[1], files[2], files[4]}
                                                   : QStringList{files[3], files[4]};
        QCOMPARE(listed, expected);
    }
}

void GameClientsTest::copiesAtStart_everyClientWithItsOwnLimit()
{
    TestEnvironment env;
    writeAllClients(env);
    // Turns back on what init() switched off for the other tests.
    QSettings().setValue(QStringLiteral("backup/onStart"), true);
    QSettings().setValue(QStringLiteral("backup/keepOnStart"), 2);
    // World of Tanks and the common test have two copies at start each (other bytes), the sandbox
    // has one that holds its file as it is.
    const QStringList old = {
        "preferences_2020_01_01_000000_start.xml", "preferences_2020_01_02_000000_start.xml",
        "preferences_ct_2019_01_01_000000_start.xml", "preferences_ct_2019_01_02_000000_start.xml"};
    // These bytes differ from the clients' files, so a new copy is due for both clients. The
    // sandbox's copy below equals its file, so none is due there.
    for (const QString& name : old)
        env.writeFile(QStringLiteral("Restored Configs/") + name, "<root/>");
    env.writeFile(QStringLiteral("Restored Configs/preferences_sb_2018_01_01_000000_start.xml"),
                  clientBytes(QStringLiteral("0.3")));
    const QStringList before = restoredConfigsEntries();

    MainWindow window;
    window.saveStartupCopy();

    const QStringList added = addedFiles(before);
    // Only the two clients whose file differs from their last copy get a new one. The folder is
    // listed by name and digits sort before letters, so World of Tanks comes first and the common
    // test second.
    QCOMPARE(added.size(), 2);
    QVERIFY2(isCopyName(added[0], 0, "_start"), qPrintable(added[0]));
    QVERIFY2(isCopyName(added[1], 1, "_start"), qPrintable(added[1]));
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + added[0]),
             clientBytes(QStringLiteral("0.1")));
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + added[1]),
             clientBytes(QStringLiteral("0.2")));
    // Two kept for each client: its new copy and its newest old one.
    QStringList expected = {"preferences_2020_01_02_000000_start.xml",
                            "preferences_ct_2019_01_02_000000_start.xml",
                            "preferences_sb_2018_01_01_000000_start.xml"};
    // Five files stay: three old ones and the two new. Seven were there once the copies were made,
    // and each of the first two clients lost its oldest. A limit of two shared by all clients
    // would have left far fewer.
    expected << added;
    expected.sort();
    QCOMPARE(restoredConfigsEntries(), expected);
    const QJsonObject reasons = backupReasons();
    for (const QString& name : added)
        QCOMPARE(reasons.value(name).toString(), QStringLiteral("Під час запуску"));
    QStringList lines = commandLogLines(window);
    // One line for each copy removed, in the order of the clients; the filter drops other lines.
    QCOMPARE(lines.filter(QStringLiteral("Видалено стару копію запуску")),
             QStringList({"Видалено стару копію запуску: preferences_2020_01_01_000000_start.xml",
                          "Видалено стару копію запуску: "
                          "preferences_ct_2019_01_01_000000_start.xml"}));
}

void GameClientsTest::lastSeen_keptPerClient()
{
    TestEnvironment env;
    writeClientFile(env, 0, clientBytes(QStringLiteral("0.1")));
    writeClientFile(env, 1, clientBytes(QStringLiteral("0.2")));
    // World of Tanks was last seen with another volume; the common test never.
    const QString mainRecord = env.writeFile(QStringLiteral("User Data/last_seen_settings.xml"),
                                             clientBytes(QStringLiteral("0.7")));
    const QString ctRecord =
        QDir::current().absoluteFilePath(QStringLiteral("User Data/last_seen_settings_ct.xml"));
    QSettings().setValue(QStringLiteral("game/client"), QStringLiteral("ct"));
    MainWindow window;
    window.checkGameChanges();

    auto* note = window.findChild<QWidget*>(QStringLiteral("gameChangesNote"));
    QVERIFY(note);
    // A client without a record has nothing to be compared with, so its first check writes the
    // record and shows no note.
    QVERIFY(note->isHidden());
    QVERIFY(QFileInfo::exists(ctRecord));
    // Looks for the one element because the record is not a plain copy of the game's file.
    QVERIFY(readBytes(ctRecord).contains("<masterVolume>0.2</masterVolume>"));
    QCOMPARE(readBytes(mainRecord), clientBytes(QStringLiteral("0.7")));

    // The common test's file changes while Tarnwick runs: its note, its record.
    writeClientFile(env, 1, clientBytes(QStringLiteral("0.4")));
    // The file went from 0.2 to 0.4 while the window was open, so the note must appear without
    // another call to check.
    QTRY_VERIFY_WITH_TIMEOUT(!note->isHidden(), 10000);
    QCOMPARE(readBytes(mainRecord), clientBytes(QStringLiteral("0.7")));

    // Choosing World of Tanks checks its changes: one since it was last seen.
    chooseInRow(window, QStringLiteral("World of Tanks"));
    QVERIFY(!note->isHidden());
    // The record says 0.7 and the file 0.1, while the window mode is the same in both, so exactly
    // one change is counted.
    QCOMPARE(commandLogLines(window).last(),
             QStringLiteral("Після попереднього запуску Tarnwick у грі змінилося налаштувань: 1."));
    // Showing a note does not update a record. World of Tanks stays at 0.7, and the common test's
    // record stays at 0.2 although its file holds 0.4, so both changes are still there to be
    // looked at.
    QCOMPARE(readBytes(mainRecord), clientBytes(QStringLiteral("0.7")));
    QVERIFY(readBytes(ctRecord).contains("<masterVolume>0.2</masterVolume>"));
}

void GameClientsTest::takeFromClient_twoClients()
{
    TestEnvironment env;
    writeClientFile(env, 0, clientBytes(QStringLiteral("0.1"), QStringLiteral("1")));
    writeClientFile(env, 1, clientBytes(QStringLiteral("0.6"), QStringLiteral("0")));
    MainWindow window;
    // One other client is enough to take from. With just two, no question about which one is
    // asked, so the first dialog is the comparison itself.
    QVERIFY(takeFromClientAction(window)->isEnabled());
    QCOMPARE(takeFromClientAction(window)->text(),
             QStringLiteral("Взяти налаштування з іншого клієнта..."));
    QStringList states;
    // Starts as true so that the check below fails if the dialog step did not run.
    bool applyOffered = true;
    QString title;
    ModalResponder responder;
    responder
        .act([&](QWidget* dialog) {
            title = dialog->windowTitle();
            // Read before the transfer button is clicked, since that closes the dialog.
            states = checkStates(dialog);
            applyOffered =
                dialog->findChild<QPushButton*>(QStringLiteral("applyButton"))->isVisibleTo(dialog);
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        })
        .press(QMessageBox::Ok);
    const QStringList before = restoredConfigsEntries();

    takeFromClientAction(window)->trigger();

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(title, QStringLiteral("Порівняння: preferences_ct.xml"));
    // Every row, the screen's too: it is the same computer.
    QCOMPARE(states, QStringList({"Режим вікна: checked", "Загальна гучність: checked"}));
    QVERIFY(!applyOffered);
    // Both settings arrive, 0.6 and 0. A friend's config would have left the window mode at 1,
    // because its row starts unchecked there.
    QCOMPARE(readBytes(clientFile(env, 0)),
             clientBytes(QStringLiteral("0.6"), QStringLiteral("0")));
    // The client taken from is only read.
    QCOMPARE(readBytes(clientFile(env, 1)),
             clientBytes(QStringLiteral("0.6"), QStringLiteral("0")));
    const QStringList added = addedFiles(before);
    QCOMPARE(added.size(), 1);
    QVERIFY2(isCopyName(added.first(), 0), qPrintable(added.first()));
    // The copy holds the chosen client's file as it was before the transfer, so the player can go
    // back to it.
    QCOMPARE(readBytes(restoredConfigs() + QLatin1Char('/') + added.first()),
             clientBytes(QStringLiteral("0.1"), QStringLiteral("1")));
    QCOMPARE(backupReasons().value(added.first()).toString(),
             QStringLiteral("Перенесено з клієнта «Загальний тест»"));
}

void GameClientsTest::takeFromClient_threeClients()
{
    TestEnvironment env;
    writeAllClients(env);
    QSettings().setValue(QStringLiteral("game/client"), QStringLiteral("ct"));
    MainWindow window;

    // Cancelling the question changes nothing.
    {
        // This responder lives only for the cancelled attempt, so its steps do not mix with those
        // of the second one.
        ModalResponder responder;
        QStringList offered;
        responder.act([&](QWidget* widget) {
            auto* input = qobject_cast<QInputDialog*>(widget);
            QVERIFY(input);
            offered = input->comboBoxItems();
            input->reject();
        });
        takeFromClientAction(window)->trigger();
        // The other clients are offered in their usual order, without the chosen one.
        QCOMPARE(offered, QStringList({"World of Tanks", "Пісочниця"}));
        QCOMPARE(commandLogLines(window).last(),
                 QStringLiteral("Перенесення налаштувань з іншого клієнта скасовано."));
    }
    QCOMPARE(readBytes(clientFile(env, 1)), clientBytes(QStringLiteral("0.2")));

    ModalResponder responder;
    QString title;
    responder
        .act([](QWidget* widget) {
            auto* input = qobject_cast<QInputDialog*>(widget);
            QVERIFY(input);
            // For a dialog with a list of items this selects the matching entry, so the text has
            // to equal one of those offered.
            input->setTextValue(QStringLiteral("Пісочниця"));
            input->accept();
        })
        .act([&](QWidget* dialog) {
            title = dialog->windowTitle();
            dialog->findChild<QPushButton*>(QStringLiteral("transferButton"))->click();
        })
        .press(QMessageBox::Ok);
    const QStringList before = restoredConfigsEntries();
    takeFromClientAction(window)->trigger();

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(title, QStringLiteral("Порівняння: preferences_sb.xml"));
    // Only the chosen client, index 1, changes: it takes the sandbox's 0.3 while World of Tanks
    // keeps 0.1 and the sandbox its own 0.3.
    for (int client = 0; client < 3; ++client)
        QCOMPARE(readBytes(clientFile(env, client)),
                 clientBytes(client == 1 ? QStringLiteral("0.3")
                                         : QStringLiteral("0.%1").arg(client + 1)));
    const QStringList added = addedFiles(before);
    QCOMPARE(added.size(), 1);
    QVERIFY2(isCopyName(added.first(), 1), qPrintable(added.first()));
    // The reason names the client the settings came from, while the copy's own name carries the
    // client that was written to.
    QCOMPARE(backupReasons().value(added.first()).toString(),
             QStringLiteral("Перенесено з клієнта «Пісочниця»"));
}

// Creates the QApplication that widgets need and runs the slots. The class is declared in this
// source file, so its generated meta-object code has to be included after it.
QTEST_MAIN(GameClientsTest)
#include "tst_gameclients.moc"
