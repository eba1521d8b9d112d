/*
 * Builds the main window and joins its buttons, menus and child widgets to the commands that do
 * the work. A click or menu action either passes output_ to a free function or runs a slot that
 * opens a modal window, and the lines they log end up in the log area through appendLog. The
 * constructor makes the interface first, because the later setup steps use its log area, layouts
 * and menu bar. News about the game clients comes from monitor_ as signals and from window
 * activation, and both lead to refreshClients.
 */
#include "app/mainwindow.h"

#include "app/backupcommand.h"
#include "app/backupsdialog.h"
#include "app/clientrow.h"
#include "app/comparecommand.h"
#include "app/editcommand.h"
#include "app/gamechangesnote.h"
#include "app/gamefilemonitor.h"
#include "app/helpdialog.h"
#include "app/nicknamecommands.h"
#include "app/replacecommands.h"
#include "app/settingsexport.h"
#include "app/singleinstance.h"
#include "app/validatecommand.h"
#include "app/viewcommand.h"
#include "assistant/aichatdialog.h"
#include "gamefile/gameclientchoice.h"
#include "gamefile/startupcopy.h"
#include "services/apikeysdialog.h"
#include "stats/statsdialog.h"
#include "storage/appinitializer.h"
#include "storage/gamepaths.h"
#include "tarnwick/version.h"
#include "ui_mainwindow.h"
#include "validation/plainmessagebox.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <exception>

// The callback given to output_ goes through ui to the log area, so nothing may log through
// output_ before setupUi() has run. Members are initialised in the order the class declares them:
// output_ needs logger_, and monitor_ needs both output_ and gameChangesNote_, so moving a
// declaration in the header can break this list.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow),
      output_(
          this, [this](const QString& line) { appendLog(line); }, logger_),
      gameChangesNote_(new GameChangesNote(this)),
      monitor_(new GameFileMonitor(output_, gameChangesNote_, this))
{
    ui->setupUi(this);
    // Comes before the first log line, so that the scroll bar is followed from the start.
    keepLogAtItsEnd();
    setWindowIcon(QIcon(QStringLiteral(":/tarnwick")));

    appendLog(QStringLiteral("Запуск програми..."));
    logger_.logOperation("Application::Start", true, "");

    setupConnections();
    setupSettingsMenu();
    setupToolsMenu();
    setupHelpMenu();
    setupGameChangesNote();
    // updateTitle() reads chosenGameClient(), so the kept choice has to be settled before the
    // title is set.
    gameclientchoice::chooseKeptClient(output_);
    // Ends in refreshClients(), which also enables or disables the action made by
    // setupToolsMenu(). With the menu built after the row, that action would keep its default
    // state until the next refresh.
    setupClientRow();
    updateTitle();
    // Does the same as a click on the button, so the result of the folder check is in the log from
    // the start.
    onCheckFoldersClicked();
    reportSavedNicknameAtStart(output_);

    appendLog(QStringLiteral("Програма готова до роботи."));
}

MainWindow::~MainWindow()
{
    // Logged while ui still exists, because appendLog() reaches the log area through it. Deleting
    // ui frees the structure of pointers; the widgets themselves are children of the window and go
    // with the base class's destructor.
    appendLog(QStringLiteral("Завершення роботи програми..."));
    logger_.logOperation("Application::Exit", true, "");
    delete ui;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Fits the window on its first show and not again, so a size or place the player gives it
    // later survives hiding and showing. It cannot be done in the constructor, where the window
    // has no frame to measure yet.
    if (!fittedIntoScreen_) {
        fittedIntoScreen_ = true;
        fitIntoScreen();
    }
}

// At 150 % on a laptop the first size is taller than the screen above the taskbar, and the
// window would open with its bottom row under it.
void MainWindow::fitIntoScreen()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Known once the window exists; a window manager that adds its frame later reports none.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The screen's free area less the frame is what the contents may fill. With 1366x728 free and
    // a frame of 8 left, right and below and 31 above, room is 1350x689, and a window of 1200x900
    // becomes 1200x689. The minimum is applied last and wins: with a minimum height of 700 the
    // result is 1200x700.
    const QSize room = available.size().shrunkBy(frame);
    const QSize fitted =
        size().boundedTo(room).expandedTo(minimumSize().expandedTo(minimumSizeHint()));
    if (fitted != size())
        resize(fitted);
    // From here on the frame counts too: the 1200x689 window above takes up 1216x728 on the
    // screen.
    const QSize outer = fitted.grownBy(frame);
    const QPoint at = frameGeometry().topLeft();
    // Clamps the frame's corner. QRect::right() is left + width - 1, hence the + 1 to get the real
    // edge: with 1366 free from 0 and an outer width of 1216, a window at x = 300 goes to min(300,
    // 1366 - 1216) = 150. The outer max() wins when the window is larger than the area, so its top
    // left corner, with the title bar, stays in view.
    const QPoint inside(
        std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width())),
        std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height())));
    // move() places a top-level window by the corner of its frame, the same corner frameGeometry()
    // gives, so the two points can be compared and passed on as they are.
    if (inside != at)
        move(inside);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A player who installed or removed a client elsewhere comes back to this window; on Windows
    // the watch may miss a file made in a folder it saw before.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshClients();
}

void MainWindow::setupConnections()
{
    // Each button hands its work to its command.
    const auto onClick = [this](QPushButton* button, const std::function<void()>& call) {
        // The call is copied into the connection, so the lambda passed in may be a temporary.
        // Naming this as the context ends the connection together with the window.
        connect(button, &QPushButton::clicked, this, call);
    };
    onClick(ui->checkFoldersButton, [this] { onCheckFoldersClicked(); });
    onClick(ui->createBackupButton, [this] { createBackup(output_); });
    onClick(ui->restoreBackupButton, [this] { chooseAndRestoreBackup(output_); });
    onClick(ui->setUsernameButton, [this] { setNickname(output_); });
    onClick(ui->showUsernameButton, [this] { showNickname(output_); });
    onClick(ui->showConfigButton, [this] { showUserConfigSettings(output_); });
    onClick(ui->editConfigButton, [this] { editUserConfig(output_); });
    onClick(ui->changeConfigButton, [this] { chooseAndApplyUserConfig(output_); });
    // watch() is called at each click, not once when the button is connected.
    onClick(ui->checkCurrentConfigButton,
            [this] { showGameConfigSettings(output_, monitor_->watch()); });
    onClick(ui->validateConfigButton, [this] { validateChosenFile(output_); });
    onClick(ui->exitButton, [this] { onExitClicked(); });
    onClick(ui->helpButton, [this] { onHelpButtonClicked(); });
    onClick(ui->statsButton, [this] { onStatsButtonClicked(); });
    onClick(ui->aiChatButton, [this] { onAIChatButtonClicked(); });
}

// The log keeps its newest line in view when it gets shorter (the note above it appears, the window
// is made smaller), unless the player has scrolled back to read.
void MainWindow::keepLogAtItsEnd()
{
    QScrollBar* scrollBar = ui->outputLogArea->verticalScrollBar();
    // The flag follows every move of the scroll bar, by the player or by code. Dragging from 100
    // to 60 with a maximum of 100 clears it; dragging back to 100 sets it again.
    connect(scrollBar, &QScrollBar::valueChanged, this,
            [this, scrollBar](int value) { logAtItsEnd_ = value == scrollBar->maximum(); });
    // Sent before the value is fitted into the new range.
    connect(scrollBar, &QScrollBar::rangeChanged, this, [this, scrollBar](int, int maximum) {
        // With the flag set and the maximum going from 100 to 106, the value goes to 106, and the
        // valueChanged it causes leaves the flag set. With the flag cleared, the value is left
        // alone and the player keeps their place.
        if (logAtItsEnd_)
            scrollBar->setValue(maximum);
    });
}

// Adds one line with the local time to the log area. It writes nothing to logger_, so callers that
// want the operation recorded call logOperation() as well.
void MainWindow::appendLog(const QString& message)
{
    if (!ui->outputLogArea) {
        // Goes to Qt's own message output, as there is no log area to write to.
        qWarning("appendLog: ui->outputLogArea is null!");
        return;
    }
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ui->outputLogArea->appendPlainText(stamp + QStringLiteral(" | ") + message);
    // Jumps to the new line even when the player has scrolled back, which also sets logAtItsEnd_
    // again. The flag therefore guards changes of size, not new lines.
    QScrollBar* scrollBar = ui->outputLogArea->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
}

// Builds the dialog on the stack with the window as its parent, so it is gone before the closing
// line is logged. It suits dialogs whose constructor takes just the parent; those that need more
// use runLogged() directly. The template is defined here and not in the header, so it can be used
// in this source file alone.
template <typename Dialog>
void MainWindow::runDialog(const QString& openingText, const char* operation,
                           const QString& closedText, const std::function<void(Dialog&)>& prepare)
{
    // prepare may be captured by reference because runLogged() calls the function before it
    // returns.
    runLogged(openingText, operation, closedText, [this, &prepare] {
        Dialog dialog(this);
        if (prepare)
            prepare(dialog);
        dialog.exec();
    });
}

// The operation is recorded as successful once the opening is logged, before show() runs, so the
// record says nothing of what came of the window. show() has to block until the window is closed,
// or the closing line would come too early. An exception from it skips that line.
void MainWindow::runLogged(const QString& openingText, const char* operation,
                           const QString& closedText, const std::function<void()>& show)
{
    appendLog(openingText);
    logger_.logOperation(operation, true, "");
    show();
    appendLog(closedText);
}

void MainWindow::onCheckFoldersClicked()
{
    appendLog(QStringLiteral("Перевірка необхідних папок..."));
    // Records that the check begins; true is not its result.
    logger_.logOperation("MainWindow::CheckFolders", true, "Starting check");
    // A std::exception ends in a report and does not leave the slot, so the constructor, which
    // calls this too, carries on with the start.
    try {
        AppInitializer().checkFolders();
        appendLog(QStringLiteral("Перевірка папок успішно завершена."));
    } catch (const std::exception& error) {
        output_.report(QStringLiteral("Помилка перевірки папок"),
                       QStringLiteral("Помилка під час перевірки папок: %1")
                           .arg(QString::fromUtf8(error.what())),
                       false, "AppInitializer::checkFolders", error.what());
    }
}

void MainWindow::saveStartupCopy()
{
    keepCopyAtStart(output_);
}

void MainWindow::setupGameChangesNote()
{
    // Above the log area, in its layout.
    QLayout* layout = ui->outputLogArea->parentWidget()->layout();
    // Inserting at the log's own index puts the note there and moves the log one place down: a log
    // at 0 ends up at 1 with the note at 0. In a layout that is not a box the note is not placed
    // at all.
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        box->insertWidget(box->indexOf(ui->outputLogArea), gameChangesNote_);
    // Connected before setupClientRow() lets the player pick a client. Both the title and the row
    // depend on the chosen client, so they are brought up to date together.
    connect(monitor_, &GameFileMonitor::clientChosen, this, [this] {
        updateTitle();
        refreshClients();
    });
    connect(monitor_, &GameFileMonitor::clientsMayHaveChanged, this, &MainWindow::refreshClients);
}

void MainWindow::setupClientRow()
{
    clientRow_ = new ClientRow(this);
    // Above the command buttons: between the log and their groups.
    if (auto* central = qobject_cast<QBoxLayout*>(ui->centralwidget->layout()))
        central->insertWidget(1, clientRow_);
    // A pick goes to monitor_ and nothing in the window changes here; title and row follow in the
    // handler of clientChosen.
    connect(clientRow_, &ClientRow::clientPicked, monitor_, &GameFileMonitor::chooseClient);
    refreshClients();
}

void MainWindow::refreshClients()
{
    // Both pointers start as null and are set in different setup steps, while a refresh can also
    // come from a signal or from activation. Each part is updated once it exists.
    if (clientRow_)
        clientRow_->refresh();
    if (takeFromClientAction_)
        takeFromClientAction_->setEnabled(!otherClientsWithFiles().empty());
}

void MainWindow::showAgain()
{
    SingleInstance::bringForward(this);
    appendLog(QStringLiteral("Tarnwick уже запущено: вікно відкрито знову."));
    logger_.logOperation("Application::SecondStart", true, "");
}

void MainWindow::reportForeignLock(const QString& host)
{
    appendLog(QStringLiteral("Знайдено блокування іншого комп'ютера (%1); його знято.").arg(host));
    logger_.logOperation("Application::ForeignLock", true, host.toStdString());
}

void MainWindow::setBaseTitle(const QString& title)
{
    // Stored even while another client is chosen and its name fills the title; it shows once World
    // of Tanks is chosen again.
    baseTitle_ = title;
    updateTitle();
}

void MainWindow::updateTitle()
{
    const GameClient client = chosenGameClient();
    setWindowTitle(client == GameClient::WorldOfTanks
                       ? baseTitle_
                       : QStringLiteral("Tarnwick — %1").arg(gameClientName(client)));
}

void MainWindow::checkGameChanges()
{
    monitor_->checkGameChanges();
}

void MainWindow::onExitClicked()
{
    // Recorded as MainWindow::Exit, while the destructor records Application::Exit, so the record
    // tells the button from other ways of closing.
    appendLog(QStringLiteral("Завершення роботи програми..."));
    logger_.logOperation("MainWindow::Exit", true, "");
    // Ends the event loop and destroys nothing itself; the window goes later, when its owner
    // destroys it.
    QCoreApplication::quit();
}

void MainWindow::onHelpButtonClicked()
{
    runDialog<HelpDialog>(QStringLiteral("Відкриття вікна довідки..."), "MainWindow::ShowHelp",
                          QStringLiteral("Вікно довідки закрито."));
}

void MainWindow::onStatsButtonClicked()
{
    // Empty when there is no readable nickname, and the dialog opens all the same. The reference
    // captured below holds, because runDialog() returns before this variable goes.
    const QString nickname = savedNickname();
    runDialog<StatsDialog>(QStringLiteral("Відкриття вікна статистики гравця..."),
                           "MainWindow::ShowStats",
                           QStringLiteral("Вікно статистики гравця закрито."),
                           [&nickname](StatsDialog& dialog) { dialog.setNickname(nickname); });
}

void MainWindow::onAIChatButtonClicked()
{
    runLogged(QStringLiteral("Відкриття AI Помічника..."), "MainWindow::ShowAIChat",
              QStringLiteral("Вікно AI Помічника закрито."), [this] {
                  // The dialog gets the address of aiChat_, a member of the window, so the
                  // conversation outlives each dialog. This extra argument is why runDialog() does
                  // not fit.
                  AIChatDialog dialog(&aiChat_, this);
                  // Connected before exec(), which does not return until the chat is closed; a
                  // proposal is reviewed while the chat is still open.
                  connect(&dialog, &AIChatDialog::proposalReady, this, [this](const QString& file) {
                      reviewAIProposal(output_, aiChat_, file);
                  });
                  dialog.exec();
              });
}

void MainWindow::setupSettingsMenu()
{
    QMenu* settingsMenu = ui->menubar->addMenu(QStringLiteral("Налаштування"));
    // Object names are not shown to the player. They let findChild() look up a menu or action
    // whatever its text, so a renamed one breaks such lookups.
    settingsMenu->setObjectName(QStringLiteral("settingsMenu"));
    QAction* apiKeysAction = settingsMenu->addAction(QStringLiteral("Ключі API..."));
    apiKeysAction->setObjectName(QStringLiteral("apiKeysAction"));
    connect(apiKeysAction, &QAction::triggered, this, &MainWindow::onApiKeysTriggered);
}

void MainWindow::onApiKeysTriggered()
{
    runDialog<ApiKeysDialog>(QStringLiteral("Відкриття налаштувань ключів API..."),
                             "MainWindow::ShowApiKeys",
                             QStringLiteral("Вікно ключів API закрито."));
}

void MainWindow::setupToolsMenu()
{
    QMenu* toolsMenu = ui->menubar->addMenu(QStringLiteral("Інструменти"));
    toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    QAction* compareAction =
        toolsMenu->addAction(QStringLiteral("Порівняти з поточним конфігом..."));
    compareAction->setObjectName(QStringLiteral("compareConfigAction"));
    connect(compareAction, &QAction::triggered, this,
            [this] { chooseAndCompareUserConfig(output_); });
    QAction* compareBackupAction =
        toolsMenu->addAction(QStringLiteral("Порівняти резервну копію з поточним конфігом..."));
    compareBackupAction->setObjectName(QStringLiteral("compareBackupAction"));
    connect(compareBackupAction, &QAction::triggered, this,
            [this] { chooseAndCompareBackup(output_); });
    QAction* exportAction =
        toolsMenu->addAction(QStringLiteral("Експортувати налаштування без особистих даних..."));
    exportAction->setObjectName(QStringLiteral("exportSettingsAction"));
    connect(exportAction, &QAction::triggered, this, [this] { exportGameSettings(output_); });
    QAction* backupsAction = toolsMenu->addAction(QStringLiteral("Резервні копії..."));
    backupsAction->setObjectName(QStringLiteral("backupsAction"));
    connect(backupsAction, &QAction::triggered, this, &MainWindow::onBackupsTriggered);
    // The one action kept in a member, because refreshClients() switches it on and off as the
    // files of other clients come and go.
    takeFromClientAction_ =
        toolsMenu->addAction(QStringLiteral("Взяти налаштування з іншого клієнта..."));
    takeFromClientAction_->setObjectName(QStringLiteral("takeFromClientAction"));
    connect(takeFromClientAction_, &QAction::triggered, this,
            [this] { takeSettingsFromClient(output_); });
}

void MainWindow::onBackupsTriggered()
{
    runLogged(QStringLiteral("Відкриття списку резервних копій..."), "MainWindow::ShowBackups",
              QStringLiteral("Список резервних копій закрито."), [this] {
                  // Given output_ as well as the parent, so it is built here and not through
                  // runDialog().
                  BackupsDialog dialog(output_, this);
                  dialog.exec();
              });
}

void MainWindow::setupHelpMenu()
{
    QMenu* helpMenu = ui->menubar->addMenu(QStringLiteral("Довідка"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    QAction* aboutAction = helpMenu->addAction(QStringLiteral("Про Tarnwick..."));
    aboutAction->setObjectName(QStringLiteral("aboutAction"));
    // The role tells Qt where an action belongs on platforms with their own place for it: macOS
    // shows it in the application menu.
    aboutAction->setMenuRole(QAction::AboutRole);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::onAboutTriggered);
    QAction* aboutQtAction = helpMenu->addAction(QStringLiteral("Про Qt..."));
    aboutQtAction->setObjectName(QStringLiteral("aboutQtAction"));
    aboutQtAction->setMenuRole(QAction::AboutQtRole);
    connect(aboutQtAction, &QAction::triggered, this, &MainWindow::onAboutQtTriggered);
}

void MainWindow::onAboutTriggered()
{
#ifdef Q_OS_WIN
    const QString whereLicences = QStringLiteral(
        "Тексти ліцензій Tarnwick і бібліотек, що входять до пакета, лежать у папці licenses "
        "поруч із tarnwick.exe.");
#else
    const QString whereLicences =
        QStringLiteral("Текст ліцензії лежить у файлі LICENSE поруч із вихідним кодом програми.");
#endif
    // The form of arg() with two texts fills %1 and %2 in a single pass, so a percent sign inside
    // the version or the licence text is not taken for a place marker.
    const QString text =
        QStringLiteral("Tarnwick %1\n\n"
                       "Помічник гравця World of Tanks: робить резервні копії файлу налаштувань "
                       "гри, показує, редагує й перевіряє його, шукає статистику гравців і "
                       "відповідає на запитання в чаті з AI Помічником.\n\n"
                       "Ліцензія: GPL-3.0-or-later\n"
                       "Програма постачається без жодних гарантій.\n%2")
            .arg(QStringLiteral(TARNWICK_VERSION), whereLicences);
    runLogged(QStringLiteral("Відкриття вікна про програму..."), "MainWindow::ShowAbout",
              QStringLiteral("Вікно про програму закрито."), [this, &text] {
                  showPlainMessage(this, QMessageBox::Information, QStringLiteral("Про Tarnwick"),
                                   text);
              });
}

void MainWindow::onAboutQtTriggered()
{
    runLogged(QStringLiteral("Відкриття вікна про Qt..."), "MainWindow::ShowAboutQt",
              QStringLiteral("Вікно про Qt закрито."),
              [this] { QMessageBox::aboutQt(this, QStringLiteral("Про Qt")); });
}
