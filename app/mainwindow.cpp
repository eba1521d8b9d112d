#include "app/mainwindow.h"

#include <QDateTime>
#include <QIcon>
#include <QMessageBox>
#include <QScrollBar>
#include <exception>

#include "ui_mainwindow.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tarnwick by Feldane"));
    setWindowIcon(QIcon(QStringLiteral(":/tarnwick")));

    appendLog(QStringLiteral("Запуск програми..."));
    logger_.logOperation("Application::Start", true, "");

    setupConnections();
    onCheckFoldersClicked();
    loadUsername();

    appendLog(QStringLiteral("Програма готова до роботи."));
}

MainWindow::~MainWindow()
{
    appendLog(QStringLiteral("Завершення роботи програми..."));
    logger_.logOperation("Application::Exit", true, "");
    delete ui;
}

void MainWindow::setupConnections()
{
    connect(ui->checkFoldersButton, &QPushButton::clicked, this, &MainWindow::onCheckFoldersClicked);
    connect(ui->createBackupButton, &QPushButton::clicked, this, &MainWindow::onCreateBackupClicked);
    connect(ui->restoreBackupButton, &QPushButton::clicked, this,
            &MainWindow::onRestoreBackupClicked);
    connect(ui->setUsernameButton, &QPushButton::clicked, this, &MainWindow::onSetUsernameClicked);
    connect(ui->showUsernameButton, &QPushButton::clicked, this, &MainWindow::onShowUsernameClicked);
    connect(ui->showConfigButton, &QPushButton::clicked, this, &MainWindow::onShowConfigClicked);
    connect(ui->editConfigButton, &QPushButton::clicked, this, &MainWindow::onEditConfigClicked);
    connect(ui->changeConfigButton, &QPushButton::clicked, this, &MainWindow::onChangeConfigClicked);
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

void MainWindow::showMessage(const QString& title, const QString& text, bool warning)
{
    if (warning)
        QMessageBox::warning(this, title, text);
    else
        QMessageBox::information(this, title, text);
}

void MainWindow::loadUsername()
{
    try {
        const QString name = QString::fromStdString(profileManager_.loadNameFromFile());
        if (name.isEmpty())
            appendLog(QStringLiteral(
                "Файл імені користувача не знайдено або він порожній при старті."));
        else
            appendLog(QStringLiteral("Завантажено ім'я користувача: %1").arg(name));
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        appendLog(QStringLiteral("Помилка завантаження імені користувача при старті: %1")
                      .arg(message));
        logger_.logOperation("MainWindow::loadUsername", false, error.what());
    }
}

void MainWindow::onCheckFoldersClicked()
{
    appendLog(QStringLiteral("Перевірка необхідних папок..."));
    logger_.logOperation("MainWindow::CheckFolders", true, "Starting check");
    try {
        appInitializer_.checkFolders();
        appendLog(QStringLiteral("Перевірка папок успішно завершена."));
    } catch (const std::exception& error) {
        const QString text =
            QStringLiteral("Помилка під час перевірки папок: %1").arg(QString::fromUtf8(error.what()));
        appendLog(text);
        showMessage(QStringLiteral("Помилка перевірки папок"), text, true);
        logger_.logOperation("AppInitializer::checkFolders", false, error.what());
    }
}

void MainWindow::onCreateBackupClicked() {}

void MainWindow::onRestoreBackupClicked() {}

void MainWindow::onSetUsernameClicked() {}

void MainWindow::onShowUsernameClicked() {}

void MainWindow::onShowConfigClicked() {}

void MainWindow::onEditConfigClicked() {}

void MainWindow::onChangeConfigClicked() {}

void MainWindow::onCheckCurrentConfigClicked() {}

void MainWindow::onValidateConfigClicked() {}

void MainWindow::onExitClicked() {}

void MainWindow::onHelpButtonClicked() {}

void MainWindow::onStatsButtonClicked() {}

void MainWindow::onAIChatButtonClicked() {}
