#include "app/mainwindow.h"

#include "app/backupcommand.h"
#include "app/backupsdialog.h"
#include "app/comparecommand.h"
#include "app/editcommand.h"
#include "app/gamechangesnote.h"
#include "app/helpdialog.h"
#include "app/nicknamecommands.h"
#include "app/replacecommands.h"
#include "app/settingsexport.h"
#include "app/singleinstance.h"
#include "app/validatecommand.h"
#include "app/viewcommand.h"
#include "assistant/aichatdialog.h"
#include "gamefile/gamechanges.h"
#include "gamefile/gameclientchoice.h"
#include "gamefile/gamefilewatch.h"
#include "gamefile/startupcopy.h"
#include "services/apikeysdialog.h"
#include "stats/statsdialog.h"
#include "storage/appinitializer.h"
#include "storage/gamepaths.h"
#include "tarnwick/version.h"
#include "ui_mainwindow.h"
#include "validation/plainmessagebox.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <exception>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow),
      output_(
          this, [this](const QString& line) { appendLog(line); }, logger_),
      gameChangesNote_(new GameChangesNote(this))
{
    ui->setupUi(this);
    keepLogAtItsEnd();
    setWindowIcon(QIcon(QStringLiteral(":/tarnwick")));

    appendLog(QStringLiteral("Запуск програми..."));
    logger_.logOperation("Application::Start", true, "");

    setupConnections();
    setupSettingsMenu();
    setupToolsMenu();
    setupHelpMenu();
    setupGameChangesNote();
    gameclientchoice::chooseKeptClient(output_);
    setupClientRow();
    updateTitle();
    onCheckFoldersClicked();
    reportSavedNicknameAtStart(output_);

    appendLog(QStringLiteral("Програма готова до роботи."));
}

MainWindow::~MainWindow()
{
    appendLog(QStringLiteral("Завершення роботи програми..."));
    logger_.logOperation("Application::Exit", true, "");
    delete ui;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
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
    const QSize room = available.size().shrunkBy(frame);
    const QSize fitted =
        size().boundedTo(room).expandedTo(minimumSize().expandedTo(minimumSizeHint()));
    if (fitted != size())
        resize(fitted);
    const QSize outer = fitted.grownBy(frame);
    const QPoint at = frameGeometry().topLeft();
    const QPoint inside(
        std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width())),
        std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height())));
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
    connect(ui->checkFoldersButton, &QPushButton::clicked, this,
            &MainWindow::onCheckFoldersClicked);
    connect(ui->createBackupButton, &QPushButton::clicked, this,
            &MainWindow::onCreateBackupClicked);
    connect(ui->restoreBackupButton, &QPushButton::clicked, this,
            &MainWindow::onRestoreBackupClicked);
    connect(ui->setUsernameButton, &QPushButton::clicked, this, &MainWindow::onSetUsernameClicked);
    connect(ui->showUsernameButton, &QPushButton::clicked, this,
            &MainWindow::onShowUsernameClicked);
    connect(ui->showConfigButton, &QPushButton::clicked, this, &MainWindow::onShowConfigClicked);
    connect(ui->editConfigButton, &QPushButton::clicked, this, &MainWindow::onEditConfigClicked);
    connect(ui->changeConfigButton, &QPushButton::clicked, this,
            &MainWindow::onChangeConfigClicked);
    connect(ui->checkCurrentConfigButton, &QPushButton::clicked, this,
            &MainWindow::onCheckCurrentConfigClicked);
    connect(ui->validateConfigButton, &QPushButton::clicked, this,
            &MainWindow::onValidateConfigClicked);
    connect(ui->exitButton, &QPushButton::clicked, this, &MainWindow::onExitClicked);

    if (ui->helpButton)
        connect(ui->helpButton, &QPushButton::clicked, this, &MainWindow::onHelpButtonClicked);
    else
        qWarning("setupConnections: ui->helpButton is null!");
    if (ui->statsButton)
        connect(ui->statsButton, &QPushButton::clicked, this, &MainWindow::onStatsButtonClicked);
    else
        qWarning("setupConnections: ui->statsButton is null!");
    if (ui->aiChatButton)
        connect(ui->aiChatButton, &QPushButton::clicked, this, &MainWindow::onAIChatButtonClicked);
    else
        qWarning("setupConnections: ui->aiChatButton is null!");
}

// The log keeps its newest line in view when it gets shorter (the note above it appears, the window
// is made smaller), unless the player has scrolled back to read.
void MainWindow::keepLogAtItsEnd()
{
    QScrollBar* scrollBar = ui->outputLogArea->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this,
            [this, scrollBar](int value) { logAtItsEnd_ = value == scrollBar->maximum(); });
    // Sent before the value is fitted into the new range.
    connect(scrollBar, &QScrollBar::rangeChanged, this, [this, scrollBar](int, int maximum) {
        if (logAtItsEnd_)
            scrollBar->setValue(maximum);
    });
}

void MainWindow::appendLog(const QString& message)
{
    if (!ui->outputLogArea) {
        qWarning("appendLog: ui->outputLogArea is null!");
        return;
    }
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ui->outputLogArea->appendPlainText(stamp + QStringLiteral(" | ") + message);
    QScrollBar* scrollBar = ui->outputLogArea->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
}

template <typename Dialog>
void MainWindow::runDialog(const QString& openingText, const char* operation,
                           const QString& closedText, const std::function<void(Dialog&)>& prepare)
{
    runLogged(openingText, operation, closedText, [this, &prepare] {
        Dialog dialog(this);
        if (prepare)
            prepare(dialog);
        dialog.exec();
    });
}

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
    logger_.logOperation("MainWindow::CheckFolders", true, "Starting check");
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
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        box->insertWidget(box->indexOf(ui->outputLogArea), gameChangesNote_);
    connect(gameChangesNote_, &GameChangesNote::reviewRequested, this,
            &MainWindow::onReviewGameChangesClicked);
    connect(gameChangesNote_, &GameChangesNote::dismissed, this,
            &MainWindow::onDismissGameChangesClicked);
}

void MainWindow::setupClientRow()
{
    clientRow_ = new QWidget(this);
    clientRow_->setObjectName(QStringLiteral("clientRow"));
    auto* row = new QHBoxLayout(clientRow_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Клієнт гри:"), clientRow_);
    gameClientComboBox_ = new QComboBox(clientRow_);
    gameClientComboBox_->setObjectName(QStringLiteral("gameClientComboBox"));
    gameClientComboBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(gameClientComboBox_);
    row->addWidget(label);
    row->addWidget(gameClientComboBox_);
    row->addStretch();
    // Above the command buttons: between the log and their groups.
    if (auto* central = qobject_cast<QBoxLayout*>(ui->centralwidget->layout()))
        central->insertWidget(1, clientRow_);
    connect(gameClientComboBox_, QOverload<int>::of(&QComboBox::activated), this,
            &MainWindow::onGameClientActivated);
    refreshClients();
}

void MainWindow::refreshClients()
{
    if (!gameClientComboBox_)
        return;
    std::vector<GameClient> present = presentGameClients();
    // The chosen client stays listed while its file is away (the player may have deleted it for
    // the game to make it anew).
    if (std::find(present.begin(), present.end(), chosenGameClient()) == present.end()) {
        present.push_back(chosenGameClient());
        std::sort(present.begin(), present.end());
    }
    QStringList keys;
    for (const GameClient client : present)
        keys << QString::fromUtf8(gameClientInfo(client).key);
    QStringList listed;
    for (int i = 0; i < gameClientComboBox_->count(); ++i)
        listed << gameClientComboBox_->itemData(i).toString();
    if (keys != listed) {
        const QSignalBlocker blocker(gameClientComboBox_);
        gameClientComboBox_->clear();
        for (const GameClient client : present) {
            gameClientComboBox_->addItem(gameClientName(client),
                                         QString::fromUtf8(gameClientInfo(client).key));
            gameClientComboBox_->setItemData(gameClientComboBox_->count() - 1,
                                             gameClientFileName(client), Qt::ToolTipRole);
        }
    }
    const int chosen =
        gameClientComboBox_->findData(QString::fromUtf8(gameClientInfo(chosenGameClient()).key));
    if (chosen != gameClientComboBox_->currentIndex()) {
        const QSignalBlocker blocker(gameClientComboBox_);
        gameClientComboBox_->setCurrentIndex(chosen);
    }
    clientRow_->setVisible(present.size() > 1);
    // Another client's file to take settings from.
    bool otherFile = false;
    for (const GameClient client : present) {
        std::error_code error;
        try {
            otherFile =
                otherFile || (client != chosenGameClient() &&
                              std::filesystem::is_regular_file(gamePreferencesPath(client), error));
        } catch (const std::exception&) {
        }
    }
    if (takeFromClientAction_)
        takeFromClientAction_->setEnabled(otherFile);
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

void MainWindow::onGameClientActivated(int index)
{
    const std::optional<GameClient> client =
        gameClientWithKey(gameClientComboBox_->itemData(index).toString().toStdString());
    if (!client || *client == chosenGameClient())
        return;
    chooseGameClient(*client);
    gameclientchoice::keep(*client);
    appendLog(QStringLiteral("Обрано клієнт гри: %1 (%2).")
                  .arg(gameClientName(*client), gameClientFileName(*client)));
    logger_.logOperation("MainWindow::ChooseClient", true, gameClientInfo(*client).fileName);
    updateTitle();
    refreshClients();
    // The watch, the note and the record of the last settings follow the chosen client.
    const bool watching = gameFileWatch_ != nullptr;
    delete gameFileWatch_;
    gameFileWatch_ = nullptr;
    if (watching)
        checkGameChanges();
}

void MainWindow::onTakeFromClientTriggered()
{
    takeSettingsFromClient(output_);
}

void MainWindow::checkGameChanges()
{
    if (!gameFileWatch_) {
        try {
            std::vector<std::filesystem::path> companions;
            for (const GameClientInfo& info : gameClients())
                if (info.client != chosenGameClient())
                    companions.push_back(gamePreferencesPath(info.client));
            gameFileWatch_ = new GameFileWatch(gamePreferencesPath(), companions, this);
            connect(gameFileWatch_, &GameFileWatch::changed, this, &MainWindow::onGameFileChanged);
            connect(gameFileWatch_, &GameFileWatch::folderChanged, this,
                    &MainWindow::refreshClients);
        } catch (const std::exception& error) {
            // Without APPDATA there is nothing to watch.
            qWarning("checkGameChanges: %s", error.what());
        }
    }
    const int count = countGameChanges(output_);
    const auto when =
        changedOutside_ ? GameChangesNote::WhileRunning : GameChangesNote::SinceLastRun;
    if (count > 0) {
        if (changedOutside_)
            appendLog(QStringLiteral("Файл налаштувань гри змінено поза Tarnwick."));
        appendLog(GameChangesNote::text(count, when));
    }
    gameChangesNote_->showCount(count, when);
}

void MainWindow::onGameFileChanged()
{
    changedOutside_ = true;
    checkGameChanges();
    changedOutside_ = false;
}

void MainWindow::onReviewGameChangesClicked()
{
    reviewGameChanges(output_);
    // Taken settings rewrote the record of the last ones; a closed comparison leaves the note.
    gameChangesNote_->showCount(countGameChanges(output_), gameChangesNote_->when());
}

void MainWindow::onDismissGameChangesClicked()
{
    rememberGameSettings();
    gameChangesNote_->showCount(0);
}

void MainWindow::onCreateBackupClicked()
{
    createBackup(output_);
}

void MainWindow::onRestoreBackupClicked()
{
    chooseAndRestoreBackup(output_);
}

void MainWindow::onSetUsernameClicked()
{
    setNickname(output_);
}

void MainWindow::onShowUsernameClicked()
{
    showNickname(output_);
}

void MainWindow::onShowConfigClicked()
{
    showUserConfigSettings(output_);
}

void MainWindow::onEditConfigClicked()
{
    editUserConfig(output_);
}

void MainWindow::onChangeConfigClicked()
{
    chooseAndApplyUserConfig(output_);
}

void MainWindow::onCheckCurrentConfigClicked()
{
    showGameConfigSettings(output_, gameFileWatch_);
}

void MainWindow::onValidateConfigClicked()
{
    validateChosenFile(output_);
}

void MainWindow::onExitClicked()
{
    appendLog(QStringLiteral("Завершення роботи програми..."));
    logger_.logOperation("MainWindow::Exit", true, "");
    QCoreApplication::quit();
}

void MainWindow::onHelpButtonClicked()
{
    runDialog<HelpDialog>(QStringLiteral("Відкриття вікна довідки..."), "MainWindow::ShowHelp",
                          QStringLiteral("Вікно довідки закрито."));
}

void MainWindow::onStatsButtonClicked()
{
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
                  AIChatDialog dialog(&aiChat_, this);
                  connect(&dialog, &AIChatDialog::proposalReady, this,
                          &MainWindow::onAIProposalReady);
                  dialog.exec();
              });
}

void MainWindow::onAIProposalReady(const QString& filePath)
{
    reviewAIProposal(output_, aiChat_, filePath);
}

void MainWindow::setupSettingsMenu()
{
    QMenu* settingsMenu = ui->menubar->addMenu(QStringLiteral("Налаштування"));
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
    connect(compareAction, &QAction::triggered, this, &MainWindow::onCompareConfigTriggered);
    QAction* compareBackupAction =
        toolsMenu->addAction(QStringLiteral("Порівняти резервну копію з поточним конфігом..."));
    compareBackupAction->setObjectName(QStringLiteral("compareBackupAction"));
    connect(compareBackupAction, &QAction::triggered, this, &MainWindow::onCompareBackupTriggered);
    QAction* exportAction =
        toolsMenu->addAction(QStringLiteral("Експортувати налаштування без особистих даних..."));
    exportAction->setObjectName(QStringLiteral("exportSettingsAction"));
    connect(exportAction, &QAction::triggered, this, &MainWindow::onExportSettingsTriggered);
    QAction* backupsAction = toolsMenu->addAction(QStringLiteral("Резервні копії..."));
    backupsAction->setObjectName(QStringLiteral("backupsAction"));
    connect(backupsAction, &QAction::triggered, this, &MainWindow::onBackupsTriggered);
    takeFromClientAction_ =
        toolsMenu->addAction(QStringLiteral("Взяти налаштування з іншого клієнта..."));
    takeFromClientAction_->setObjectName(QStringLiteral("takeFromClientAction"));
    connect(takeFromClientAction_, &QAction::triggered, this,
            &MainWindow::onTakeFromClientTriggered);
}

void MainWindow::onBackupsTriggered()
{
    runLogged(QStringLiteral("Відкриття списку резервних копій..."), "MainWindow::ShowBackups",
              QStringLiteral("Список резервних копій закрито."), [this] {
                  BackupsDialog dialog(output_, this);
                  dialog.exec();
              });
}

void MainWindow::onCompareConfigTriggered()
{
    chooseAndCompareUserConfig(output_);
}

void MainWindow::onCompareBackupTriggered()
{
    chooseAndCompareBackup(output_);
}

void MainWindow::onExportSettingsTriggered()
{
    exportGameSettings(output_);
}

void MainWindow::setupHelpMenu()
{
    QMenu* helpMenu = ui->menubar->addMenu(QStringLiteral("Довідка"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    QAction* aboutAction = helpMenu->addAction(QStringLiteral("Про Tarnwick..."));
    aboutAction->setObjectName(QStringLiteral("aboutAction"));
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
