/*
 * Drives the main window's user name, exit, help, statistics, about and API key commands through
 * buttons and menu entries, and checks what each leaves behind. A typical test counts the log
 * lines and operation records, queues answers on a ModalResponder, then triggers the command; the
 * answers must be queued first, because the trigger returns only after the dialogs have closed. It
 * then compares the boxes the responder saw, the lines and records added since the count and,
 * where a command stores something, the files. Each test or data row runs in a new
 * TestEnvironment.
 */
#include "app/mainwindow.h"
#include "fakehttpserver.h"
#include "modalresponder.h"
#include "operationlog.h"
#include "services/credentials.h"
#include "testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <memory>

// Declared at global scope so that QTest can hold an OperationRecord in a data column and QFETCH
// can take it out again. QList<OperationRecord>, the type of the extraRecords column, is then
// known to the meta-type system without a line of its own.
Q_DECLARE_METATYPE(OperationRecord)

namespace {

// The log area's messages, without their time stamps.
QStringList logTexts(const MainWindow& window)
{
    // Callers note the size before a command and look at mid() from there, so lines the window
    // logged while being built stay out of the comparison.
    QStringList texts;
    const auto* area = window.findChild<QPlainTextEdit*>(QStringLiteral("outputLogArea"));
    // The stamp is taken to be 22 characters wide, so mid(22) starts at the message itself; a
    // shorter line gives an empty string rather than an error.
    for (const QString& line : area->toPlainText().split('\n'))
        texts << line.mid(22);
    return texts;
}

// Sends a mouse press and release to the button with this object name. When the command opens a
// modal dialog, the call stays inside that dialog's event loop and returns after it has closed.
void click(const MainWindow& window, const char* button)
{
    QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// A Qt message handler is a plain function and cannot carry state of its own, so the captured
// texts live in this static list. The list outlives a data row, which is why the API key test
// clears it before it installs the handler.
QStringList& capturedMessages()
{
    static QStringList messages;
    return messages;
}

// Stores the text and passes nothing on, so messages do not reach the console while this handler
// is installed.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    capturedMessages().append(text);
}

// A relative path, resolved against the current directory by the direct QDir and QFileInfo calls
// below.
const QString kNameFile = QStringLiteral("User Data/userdata.txt");

} // namespace

// QTest runs the private slots in the order declared here, apart from the reserved names:
// initTestCase runs once at the start, init and cleanup around each test function and each of its
// data rows. A slot ending in _data is not a test; it fills the table for the slot whose name it
// extends, so the two names must be changed together.
class TestDialogCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setUsername_data();
    void setUsername();
    void setUsername_storeFailureIsReported();
    void showUsername_data();
    void showUsername();
    void exit_logsExitThenApplicationExit();
    void dialogCommand_logsTwoLinesAndOneRecord_data();
    void dialogCommand_logsTwoLinesAndOneRecord();
    void stats_nicknameFieldStartsWithSavedName();
    void menus_settingsToolsThenHelp();
    void helpMenuCommand_logsTwoLinesAndOneRecord_data();
    void helpMenuCommand_logsTwoLinesAndOneRecord();
    void about_namesVersionPurposeAndLicence();
    void apiKeys_keySetInDialogIsUsedByNextStatsDialog_data();
    void apiKeys_keySetInDialogIsUsedByNextStatsDialog();

private:
    // Made anew for each row: rows that expect no name file depend on not finding the one an
    // earlier row wrote.
    std::unique_ptr<TestEnvironment> env_;
};

void TestDialogCommands::initTestCase()
{
    // Points the writable standard locations at separate test folders, so a run does not use the
    // real ones of the person running it.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDialogCommands::init()
{
    env_ = std::make_unique<TestEnvironment>();
    installMemoryCredentialStore();
    // An id set in the shell would beat the stored one, as the "environment beats the store" row
    // shows, so both variables are cleared before a window exists.
    qunsetenv("WG_APPLICATION_ID");
    qunsetenv("GEMINI_API_KEY");
}

void TestDialogCommands::cleanup()
{
    // The API key test sets both variables and returns early when a check fails. QTest calls
    // cleanup after a failure too, so this is where they are sure to be unset.
    qunsetenv("WG_APPLICATION_ID");
    qunsetenv("TARNWICK_WG_API_URL");
    // Windows and responders are locals of the test functions, so they are already destroyed when
    // the environment goes.
    env_.reset();
}

void TestDialogCommands::setUsername_data()
{
    QTest::addColumn<QByteArray>("stored"); // null: no name file
    QTest::addColumn<QString>("typed");     // null: cancel without typing
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QByteArray>("storedAfter"); // null: no name file
    QTest::addColumn<QStringList>("newLogLines");
    QTest::addColumn<QString>("boxKind"); // empty: no box after the input
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<OperationRecord>("logged");

    // "  Player_1  " is stored, logged and recorded as "Player_1". The row starts without a name
    // file, so it also covers creating one.
    QTest::newRow("trimmed, inner spaces kept")
        << QByteArray() << "  Player_1  " << true << QByteArray("Player_1")
        << QStringList{"Ім'я користувача 'Player_1' успішно встановлено та збережено."}
        << "information"
        << "Ім'я користувача"
        << "Ім'я успішно збережено." << record("MainWindow::SetUsername", true, "Player_1");
    // Trimming takes the leading blank but leaves the one between the two words, and nothing of
    // "Old One" remains in the file.
    QTest::newRow("replaces the stored name")
        << QByteArray("Old One") << " Новий Гравець" << true << QByteArray("Новий Гравець")
        << QStringList{"Ім'я користувача 'Новий Гравець' успішно встановлено та збережено."}
        << "information"
        << "Ім'я користувача"
        << "Ім'я успішно збережено." << record("MainWindow::SetUsername", true, "Новий Гравець");
    // Four blanks trim to nothing and count as an empty name: a warning box and a failure record,
    // but no log line, and the stored "Keep" stays.
    QTest::newRow("spaces only") << QByteArray("Keep") << "    " << true << QByteArray("Keep")
                                 << QStringList{} << "warning"
                                 << "Встановлення імені"
                                 << "Ім'я користувача не може бути порожнім."
                                 << record("MainWindow::SetUsername", false,
                                           "Attempted to set empty name");
    // With no name file beforehand there must be none after cancelling either. The empty boxKind
    // tells the test to expect the input dialog alone.
    QTest::newRow("cancel") << QByteArray() << QString() << false << QByteArray()
                            << QStringList{"Встановлення імені скасовано."} << ""
                            << ""
                            << "" << record("MainWindow::SetUsername", false, "Cancelled by user");
    // Text already typed is dropped on cancel, so "Keep" survives "Typed".
    QTest::newRow("cancel after typing")
        << QByteArray("Keep") << "Typed" << false << QByteArray("Keep")
        << QStringList{"Встановлення імені скасовано."} << ""
        << ""
        << "" << record("MainWindow::SetUsername", false, "Cancelled by user");
}

void TestDialogCommands::setUsername()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QByteArray, storedAfter);
    QFETCH(QStringList, newLogLines);
    QFETCH(QString, boxKind);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    QFETCH(OperationRecord, logged);

    if (!stored.isNull())
        env_->writeFile(kNameFile, stored);
    MainWindow window;
    const int linesBefore = logTexts(window).size();
    const int recordsBefore = operationLog().size();

    ModalResponder responder;
    responder.act([&](QWidget* widget) {
        auto* input = qobject_cast<QInputDialog*>(widget);
        // A failed check here returns from the lambda and not from the test function; QTest still
        // counts the failure.
        QVERIFY(input);
        if (!typed.isNull())
            input->setTextValue(typed);
        if (accept)
            input->accept();
        else
            input->reject();
    });
    // Queued second, so it answers the box that follows the input dialog. Cancel rows queue
    // nothing more, matching the single dialog expected below.
    if (!boxKind.isEmpty())
        responder.press(QMessageBox::Ok);
    click(window, "setUsernameButton");

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.seen().size(), boxKind.isEmpty() ? 1 : 2);
    const SeenBox input = responder.seen().first();
    QCOMPARE(input.kind, QString("input"));
    QCOMPARE(input.title, QString("Встановлення імені користувача"));
    QCOMPARE(input.text, QString("Введіть ваш нікнейм World of Tanks:"));
    QCOMPARE(input.inputText, QString::fromUtf8(stored)); // pre-filled with the stored name
    if (!boxKind.isEmpty()) {
        const SeenBox box = responder.seen().at(1);
        QCOMPARE(box.kind, boxKind);
        QCOMPARE(box.title, boxTitle);
        QCOMPARE(box.text, boxText);
    }
    // Everything added since the counts is compared as one list, so an extra, missing or reordered
    // entry fails as well as a wrong one.
    QCOMPARE(logTexts(window).mid(linesBefore), newLogLines);
    QCOMPARE(operationLog().mid(recordsBefore), QList<OperationRecord>{logged});
    // QCOMPARE takes a null and an empty QByteArray as equal, so this line cannot tell a missing
    // file from an empty one; the exists check after it settles that.
    QCOMPARE(readBytes(kNameFile), storedAfter.isNull() ? QByteArray() : storedAfter);
    QCOMPARE(QFileInfo::exists(kNameFile), !storedAfter.isNull());
}

void TestDialogCommands::setUsername_storeFailureIsReported()
{
    // A folder in place of the name file: it can be neither read nor replaced.
    MainWindow window;
    // mkpath turns userdata.txt itself into a folder. The window is built before that and the
    // counts are taken after it, so only what the click adds is compared.
    QVERIFY(QDir().mkpath(kNameFile));
    const int linesBefore = logTexts(window).size();
    const int recordsBefore = operationLog().size();
    ModalResponder responder;
    responder.enterText("Player_1").press(QMessageBox::Ok);

    click(window, "setUsernameButton");

    QCOMPARE(responder.seen().size(), 2);
    QCOMPARE(responder.seen()[0].inputText, QString()); // the unreadable name is silently empty
    // On Windows the slash in the path becomes a backslash, as the program's message is expected
    // to have it; elsewhere the text stays the same.
    const QString message =
        QDir::toNativeSeparators("Не вдалося відкрити файл User Data/userdata.txt для запису.");
    const QString text = "Не вдалося зберегти ім'я користувача: " + message;
    QCOMPARE(responder.seen()[1].kind, QString("warning"));
    QCOMPARE(responder.seen()[1].title, QString("Помилка збереження"));
    QCOMPARE(responder.seen()[1].text, text);
    QCOMPARE(logTexts(window).mid(linesBefore), QStringList{text});
    // One record is expected, under ProfileManager::setName and with the bare message. The box and
    // the log line carry the same message behind a prefix, and there is no MainWindow::SetUsername
    // record.
    QCOMPARE(operationLog().mid(recordsBefore),
             QList<OperationRecord>{record("ProfileManager::setName", false, message)});
}

void TestDialogCommands::showUsername_data()
{
    QTest::addColumn<bool>("nameIsFolder");
    QTest::addColumn<QByteArray>("stored"); // null: no name file
    QTest::addColumn<QString>("boxKind");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QList<OperationRecord>>("extraRecords");

    const QString readError =
        QDir::toNativeSeparators("Не вдалося відкрити файл User Data/userdata.txt для читання.");
    // Only the first line of the file is the name: "Козак UA\nsecond line" is shown as "Козак UA".
    QTest::newRow("stored") << false << QByteArray("Козак UA\nsecond line") << "information"
                            << "Ім'я користувача"
                            << "Поточне ім'я користувача: Козак UA"
                            << "Поточне ім'я користувача: Козак UA" << QList<OperationRecord>{};
    QTest::newRow("markup in the name is shown as typed")
        << false << QByteArray("<b>X</b>") << "information"
        << "Ім'я користувача"
        << "Поточне ім'я користувача: <b>X</b>"
        << "Поточне ім'я користувача: <b>X</b>" << QList<OperationRecord>{};
    QTest::newRow("none stored") << false << QByteArray() << "information"
                                 << "Ім'я користувача"
                                 << "Ім'я користувача ще не встановлено або файл не знайдено."
                                 << "Ім'я користувача не знайдено."
                                 << QList<OperationRecord>{
                                        record("ProfileManager::loadNameFromFile", false,
                                               "Username not set or file not found")};
    // QByteArray("") is empty but not null, so the test writes a file of zero bytes here, where
    // the row before has no file at all. Both must count as no name set.
    QTest::newRow("empty file") << false << QByteArray("") << "information"
                                << "Ім'я користувача"
                                << "Ім'я користувача ще не встановлено або файл не знайдено."
                                << "Ім'я користувача не знайдено."
                                << QList<OperationRecord>{
                                       record("ProfileManager::loadNameFromFile", false,
                                              "Username not set or file not found")};
    QTest::newRow("unreadable") << true << QByteArray() << "warning"
                                << "Помилка завантаження"
                                << "Помилка завантаження імені: " + readError
                                << "Помилка завантаження імені: " + readError
                                << QList<OperationRecord>{record("ProfileManager::loadNameFromFile",
                                                                 false, readError)};
}

void TestDialogCommands::showUsername()
{
    QFETCH(bool, nameIsFolder);
    QFETCH(QByteArray, stored);
    QFETCH(QString, boxKind);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    QFETCH(QString, logLine);
    QFETCH(QList<OperationRecord>, extraRecords);

    MainWindow window;
    // The folder and the file share one path, so a row asks for one or the other: "unreadable"
    // keeps stored null and nothing is written over the folder.
    if (nameIsFolder)
        QVERIFY(QDir().mkpath(kNameFile));
    if (!stored.isNull())
        env_->writeFile(kNameFile, stored);
    const int linesBefore = logTexts(window).size();
    const int recordsBefore = operationLog().size();
    ModalResponder responder;
    responder.press(QMessageBox::Ok);

    click(window, "showUsernameButton");

    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen()[0].kind, boxKind);
    QCOMPARE(responder.seen()[0].title, boxTitle);
    QCOMPARE(responder.seen()[0].text, boxText);
    // As plain text, a name such as "<b>X</b>" is shown letter for letter; the box would otherwise
    // be free to read it as markup and show a bold X.
    QCOMPARE(responder.seen()[0].textFormat, Qt::PlainText);
    QCOMPARE(logTexts(window).mid(linesBefore),
             (QStringList{"Завантаження імені користувача для показу...", logLine}));
    // The attempt is recorded as a success before the outcome is known, so a failing row ends with
    // two records: this one, then the row's own.
    QCOMPARE(operationLog().mid(recordsBefore),
             QList<OperationRecord>{
                 record("MainWindow::ShowUsername", true, "Attempting to load name for display")} +
                 extraRecords);
}

void TestDialogCommands::exit_logsExitThenApplicationExit()
{
    int exitCode = -1;
    {
        MainWindow window;
        window.show();
        // Asking the application to quit before exec() has started has no effect, so the click
        // waits in a zero timer and runs once the event loop does.
        QTimer::singleShot(0, &window, [&] { click(window, "exitButton"); });
        // Should the exit command fail to end the loop, this ends it with code 99, and the
        // comparison with 0 after the block fails.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); }); // never hang
        exitCode = QApplication::exec();
        QCOMPARE(logTexts(window).constLast(), QString("Завершення роботи програми..."));
        QCOMPARE(operationLog().constLast(), record("MainWindow::Exit", true));
    }
    QCOMPARE(exitCode, 0);
    // Inside the block MainWindow::Exit was still the newest record; Application::Exit is expected
    // once the block has ended and the window is destroyed. The inner scope is there to bring that
    // destruction before this check.
    const QList<OperationRecord> log = operationLog();
    QCOMPARE(log.mid(log.size() - 2), (QList<OperationRecord>{record("MainWindow::Exit", true),
                                                              record("Application::Exit", true)}));
}

void TestDialogCommands::dialogCommand_logsTwoLinesAndOneRecord_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<bool>("closeByButton");

    // The help dialog is closed by its own button in this row and by closing the window in the
    // next; both must give the same two lines and one record.
    QTest::newRow("help, close button") << "helpButton"
                                        << "HelpDialog"
                                        << "Відкриття вікна довідки..."
                                        << "MainWindow::ShowHelp"
                                        << "Вікно довідки закрито." << true;
    QTest::newRow("help, window close") << "helpButton"
                                        << "HelpDialog"
                                        << "Відкриття вікна довідки..."
                                        << "MainWindow::ShowHelp"
                                        << "Вікно довідки закрито." << false;
    QTest::newRow("stats") << "statsButton"
                           << "StatsDialog"
                           << "Відкриття вікна статистики гравця..."
                           << "MainWindow::ShowStats"
                           << "Вікно статистики гравця закрито." << true;
}

void TestDialogCommands::dialogCommand_logsTwoLinesAndOneRecord()
{
    QFETCH(QString, button);
    QFETCH(QString, dialogClass);
    QFETCH(QString, opening);
    QFETCH(QString, operation);
    QFETCH(QString, closing);
    QFETCH(bool, closeByButton);

    MainWindow window;
    const int linesBefore = logTexts(window).size();
    const int recordsBefore = operationLog().size();
    ModalResponder responder;
    QWidget* parentSeen = nullptr;
    responder.act([&](QWidget* dialog) {
        // Read inside the action, because the dialog no longer exists when the click returns.
        parentSeen = dialog->parentWidget();
        if (closeByButton)
            QTest::mouseClick(dialog->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        else
            dialog->close();
    });

    click(window, button.toLatin1().constData());

    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen()[0].kind, dialogClass);
    QCOMPARE(parentSeen, &window);
    QCOMPARE(logTexts(window).mid(linesBefore), (QStringList{opening, closing}));
    QCOMPARE(operationLog().mid(recordsBefore), QList<OperationRecord>{record(operation, true)});
    QVERIFY(window.findChildren<QDialog*>().isEmpty()); // destroyed once closed
}

void TestDialogCommands::stats_nicknameFieldStartsWithSavedName()
{
    MainWindow window;
    QStringList fieldTexts;
    const auto readField = [&](QWidget* dialog) {
        fieldTexts << dialog->findChild<QLineEdit*>("nicknameEdit")->text();
        dialog->close();
    };
    ModalResponder responder;
    // The answers are used up in order across three commands: statistics dialog, name input,
    // confirmation box, statistics dialog again. That makes four boxes, with the second
    // StatsDialog at index 3.
    responder.act(readField).enterText("Player_1").press(QMessageBox::Ok).act(readField);

    click(window, "statsButton");
    click(window, "setUsernameButton");
    click(window, "statsButton");

    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(responder.seen().size(), 4);
    QCOMPARE(responder.seen()[3].kind, QString("StatsDialog"));
    // Empty before a name is stored and filled afterwards in the same window, so the name has to
    // be looked up for each new dialog and not once at the start.
    QCOMPARE(fieldTexts, (QStringList{"", "Player_1"}));
}

void TestDialogCommands::menus_settingsToolsThenHelp()
{
    MainWindow window;
    QStringList menus; // "menu: action (object name), ..."
    // Order, texts and object names all count. A separator has neither text nor name and would
    // appear as " ()", so adding one to a menu changes the expected strings too.
    for (QAction* menu : window.menuBar()->actions()) {
        QStringList entries;
        for (QAction* action : menu->menu()->actions())
            entries << action->text() + " (" + action->objectName() + ")";
        menus << menu->text() + ": " + entries.join(", ");
    }
    QCOMPARE(menus,
             (QStringList{"Налаштування: Ключі API... (apiKeysAction)",
                          "Інструменти: Порівняти з поточним конфігом... (compareConfigAction), "
                          "Порівняти резервну копію з поточним конфігом... (compareBackupAction), "
                          "Експортувати налаштування без особистих даних... "
                          "(exportSettingsAction), "
                          "Резервні копії... (backupsAction), "
                          "Взяти налаштування з іншого клієнта... (takeFromClientAction)",
                          "Довідка: Про Tarnwick... (aboutAction), Про Qt... (aboutQtAction)"}));
}

void TestDialogCommands::helpMenuCommand_logsTwoLinesAndOneRecord_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("boxKind");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxTextPart");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("closing");

    QTest::newRow("about") << "aboutAction"
                           << "information"
                           << "Про Tarnwick" << QString("Tarnwick ") + TARNWICK_EXPECTED_VERSION
                           << "Відкриття вікна про програму..."
                           << "MainWindow::ShowAbout"
                           << "Вікно про програму закрито.";
    // Qt's own box, which names the Qt version the program runs with.
    QTest::newRow("about Qt") << "aboutQtAction"
                              << "message"
                              << "Про Qt" << QString("Qt version ") + qVersion()
                              << "Відкриття вікна про Qt..."
                              << "MainWindow::ShowAboutQt"
                              << "Вікно про Qt закрито.";
}

void TestDialogCommands::helpMenuCommand_logsTwoLinesAndOneRecord()
{
    QFETCH(QString, action);
    QFETCH(QString, boxKind);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxTextPart);
    QFETCH(QString, opening);
    QFETCH(QString, operation);
    QFETCH(QString, closing);

    MainWindow window;
    const int linesBefore = logTexts(window).size();
    const int recordsBefore = operationLog().size();
    ModalResponder responder;
    responder.press(QMessageBox::Ok);

    // The action is triggered without opening its menu. Like a button click, the call returns
    // after the box has closed.
    window.findChild<QAction*>(action)->trigger();

    QCOMPARE(responder.seen().size(), 1);
    const SeenBox box = responder.seen()[0];
    QCOMPARE(box.kind, boxKind);
    QCOMPARE(box.title, boxTitle);
    // A part is enough here, since the rest of the "about Qt" text belongs to Qt; the program's
    // own text is compared in full by the next test.
    QVERIFY2(box.text.contains(boxTextPart), qPrintable(box.text));
    QCOMPARE(box.buttons, QStringList{"Ok"});
    QCOMPARE(responder.unexpected().size(), 0);
    QCOMPARE(logTexts(window).mid(linesBefore), (QStringList{opening, closing}));
    QCOMPARE(operationLog().mid(recordsBefore), QList<OperationRecord>{record(operation, true)});
}

void TestDialogCommands::about_namesVersionPurposeAndLicence()
{
    const QString version = TARNWICK_EXPECTED_VERSION;
    // Checks the form of the version before it goes into the expected text: "1.2.3" passes, "1.2"
    // and "1.2.3-beta" do not.
    QVERIFY2(QRegularExpression(R"(^\d+\.\d+\.\d+$)").match(version).hasMatch(),
             qPrintable(version));
#ifdef Q_OS_WIN
    const QString licences = "Тексти ліцензій Tarnwick і бібліотек, що входять до пакета, лежать у "
                             "папці licenses поруч із tarnwick.exe.";
#else
    const QString licences =
        "Текст ліцензії лежить у файлі LICENSE поруч із вихідним кодом програми.";
#endif
    // Compared whole, so a change to the wording of the about box has to be made here too, and in
    // both platform branches if it touches the licence sentence.
    const QString expected =
        "Tarnwick " + version + "\n\n" +
        "Помічник гравця World of Tanks: робить резервні копії файлу налаштувань гри, показує, "
        "редагує й перевіряє його, шукає статистику гравців і відповідає на запитання в чаті з "
        "AI Помічником.\n\n"
        "Ліцензія: GPL-3.0-or-later\n"
        "Програма постачається без жодних гарантій.\n" +
        licences;

    MainWindow window;
    ModalResponder responder;
    responder.press(QMessageBox::Ok);
    window.findChild<QAction*>("aboutAction")->trigger();

    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen()[0].text, expected);
    QCOMPARE(responder.seen()[0].textFormat, Qt::PlainText);
}

void TestDialogCommands::apiKeys_keySetInDialogIsUsedByNextStatsDialog_data()
{
    QTest::addColumn<QString>("environmentId"); // empty: unset
    QTest::addColumn<QString>("expectedId");
    QTest::newRow("stored key") << ""
                                << "aaaabbbbccccddddeeeeffff00001111";
    // The id typed into the dialog is stored in this row as well, but the request must carry the
    // one from the environment.
    QTest::newRow("environment beats the store") << "99998888777766665555444433332222"
                                                 << "99998888777766665555444433332222";
}

void TestDialogCommands::apiKeys_keySetInDialogIsUsedByNextStatsDialog()
{
    QFETCH(QString, environmentId);
    QFETCH(QString, expectedId);
    const QString enteredId = "aaaabbbbccccddddeeeeffff00001111";
    const QString enteredAiKey = "AIzaTestKeyThatMustNotLeak000000000000";
    if (!environmentId.isEmpty())
        qputenv("WG_APPLICATION_ID", environmentId.toUtf8());
    FakeHttpServer server;
    QVERIFY(server.start());
    // The address is read after the server has started and set before the window that will send
    // the request is built.
    qputenv("TARNWICK_WG_API_URL", server.baseUrl().toString().toUtf8());
    // One reply is queued and one request is expected to use it: an empty data list names no
    // player to ask about further.
    server.enqueue(ScriptedReply::json(R"({"status":"ok","data":[]})"));

    capturedMessages().clear();
    // Stays installed for the window's whole life and is taken out after its block, so messages
    // sent while the window is built or destroyed are searched as well.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    {
        MainWindow window;
        const int linesBefore = logTexts(window).size();
        const int recordsBefore = operationLog().size();
        ModalResponder responder;
        responder.act([&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("wgApplicationIdEdit")->setText(enteredId);
            dialog->findChild<QLineEdit*>("geminiApiKeyEdit")->setText(enteredAiKey);
            QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        });
        responder.act([&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("nicknameEdit")->setText("Player_1");
            QTest::mouseClick(dialog->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
            // qWaitFor keeps the event loop running so that the reply can arrive; the button
            // becoming enabled again marks the end of the search, and only then is the dialog
            // closed.
            QVERIFY(QTest::qWaitFor(
                [&] { return dialog->findChild<QPushButton*>("searchButton")->isEnabled(); }));
            dialog->close();
        });

        window.findChild<QAction*>("apiKeysAction")->trigger();
        click(window, "statsButton");

        QCOMPARE(responder.seen().size(), 2);
        QCOMPARE(responder.seen()[0].kind, QString("ApiKeysDialog"));
        QCOMPARE(responder.seen()[0].title, QString("Ключі API"));
        QCOMPARE(logTexts(window).mid(linesBefore),
                 (QStringList{"Відкриття налаштувань ключів API...", "Вікно ключів API закрито.",
                              "Відкриття вікна статистики гравця...",
                              "Вікно статистики гравця закрито."}));
        QCOMPARE(operationLog().mid(recordsBefore),
                 (QList<OperationRecord>{record("MainWindow::ShowApiKeys", true),
                                         record("MainWindow::ShowStats", true)}));
    }
    qInstallMessageHandler(previous);

    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].queryItem("application_id"), expectedId);
    QCOMPARE(geminiApiKey(), enteredAiKey);
    const QByteArray logFile = readBytes("User Data/logs.txt");
    // Without these two checks, an empty log file or an empty message list would pass the search
    // for keys without proving anything.
    QVERIFY(!logFile.isEmpty());
    QVERIFY(!capturedMessages().isEmpty());
    // expectedId equals enteredId in the first row. In the second it is the environment's id,
    // which has to stay out of the logs just the same.
    for (const QString& secret : {enteredId, enteredAiKey, expectedId}) {
        QVERIFY2(!logFile.contains(secret.toUtf8()), qPrintable(secret));
        for (const QString& message : capturedMessages())
            QVERIFY2(!message.contains(secret), qPrintable(message));
    }
}

// Supplies a main() with the QApplication that widgets need. The .moc file is included because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDialogCommands)
#include "tst_dialogcommands.moc"
