#include "app/mainwindow.h"

#include "app/backupindex.h"
#include "app/backupsdialog.h"
#include "app/configcomparedialog.h"
#include "app/gamefilereplacement.h"
#include "app/helpdialog.h"
#include "app/settingsexport.h"
#include "app/settingsview.h"
#include "app/startupcopysettings.h"
#include "assistant/aichatdialog.h"
#include "editor/configeditdialog.h"
#include "services/apikeysdialog.h"
#include "stats/statsdialog.h"
#include "storage/pathtext.h"
#include "storage/restorepoint.h"
#include "storage/safewrite.h"
#include "storage/startupcopies.h"
#include "tarnwick/version.h"
#include "ui_mainwindow.h"
#include "validation/plainmessagebox.h"

#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

// A file-system error gets the command's Ukrainian prefix; any other message passes unchanged.
static std::string failureMessage(const std::exception& error, const char* fileSystemPrefix)
{
    if (dynamic_cast<const std::filesystem::filesystem_error*>(&error))
        return std::string(fileSystemPrefix) + error.what();
    return error.what();
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow),
      output_(
          this, [this](const QString& line) { appendLog(line); }, logger_)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tarnwick by Feldane"));
    setWindowIcon(QIcon(QStringLiteral(":/tarnwick")));

    appendLog(QStringLiteral("Запуск програми..."));
    logger_.logOperation("Application::Start", true, "");

    setupConnections();
    setupSettingsMenu();
    setupToolsMenu();
    setupHelpMenu();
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
    showPlainMessage(this, warning ? QMessageBox::Warning : QMessageBox::Information, title, text);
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

void MainWindow::loadUsername()
{
    try {
        const QString name = QString::fromStdString(profileManager_.loadNameFromFile());
        if (name.isEmpty())
            appendLog(
                QStringLiteral("Файл імені користувача не знайдено або він порожній при старті."));
        else
            appendLog(QStringLiteral("Завантажено ім'я користувача: %1").arg(name));
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        appendLog(
            QStringLiteral("Помилка завантаження імені користувача при старті: %1").arg(message));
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
        const QString text = QStringLiteral("Помилка під час перевірки папок: %1")
                                 .arg(QString::fromUtf8(error.what()));
        appendLog(text);
        showMessage(QStringLiteral("Помилка перевірки папок"), text, true);
        logger_.logOperation("AppInitializer::checkFolders", false, error.what());
    }
}

QString MainWindow::selectBackupFile()
{
    return selectFileInBackups(QStringLiteral("Виберіть файл резервної копії"));
}

QString MainWindow::selectFileInBackups(const QString& caption)
{
    const std::filesystem::path folder = std::filesystem::absolute("Restored Configs");
    if (!std::filesystem::exists(folder))
        std::filesystem::create_directories(folder);
    return QFileDialog::getOpenFileName(this, caption, QString::fromStdString(pathToUtf8(folder)),
                                        QStringLiteral("XML files (*.xml)"));
}

void MainWindow::recordBackupReason(const std::filesystem::path& copy, const QString& reason)
{
    BackupIndex(output_).record(copy, reason);
}

void MainWindow::saveStartupCopy()
{
    if (!startupcopysettings::enabled())
        return;
    StartupCopy copy;
    try {
        copy = ::saveStartupCopy(configManager_.getCurrentGameConfigPath());
    } catch (const std::exception& error) {
        appendLog(QStringLiteral("Не вдалося зберегти копію під час запуску: %1")
                      .arg(QString::fromUtf8(error.what())));
        logger_.logOperation("Application::StartupCopy", false, error.what());
        return;
    }
    if (copy.status == StartupCopyStatus::Damaged) {
        appendLog(QStringLiteral(
            "Копію під час запуску не збережено: файл налаштувань гри пошкоджений."));
        return;
    }
    if (copy.status != StartupCopyStatus::Saved)
        return;
    const std::string name = pathToUtf8(copy.file.filename());
    appendLog(
        QStringLiteral("Збережено копію під час запуску: %1").arg(QString::fromStdString(name)));
    logger_.logOperation("Application::StartupCopy", true, name);
    recordBackupReason(copy.file, backupreason::atStart());
    pruneStartupCopies();
}

void MainWindow::pruneStartupCopies()
{
    const std::vector<PrunedCopy> pruned =
        ::pruneStartupCopies(backupFolder(), startupcopysettings::kept());
    BackupIndex index(output_);
    for (const PrunedCopy& copy : pruned) {
        const std::string name = pathToUtf8(copy.file.filename());
        const QString shown = QString::fromStdString(name);
        if (copy.error.empty()) {
            appendLog(QStringLiteral("Видалено стару копію запуску: %1").arg(shown));
            logger_.logOperation("Application::StartupCopyPrune", true, name);
            index.forget(shown);
        } else {
            appendLog(QStringLiteral("Не вдалося видалити стару копію запуску: %1").arg(shown));
            logger_.logOperation("Application::StartupCopyPrune", false, name + ": " + copy.error);
        }
    }
}

void MainWindow::onCreateBackupClicked()
{
    appendLog(QStringLiteral("Створення резервної копії..."));
    logger_.logOperation("MainWindow::CreateBackup", true, "Starting backup process");
    try {
        const std::filesystem::path backup = backupManager_.createBackup();
        const std::string backupName = pathToUtf8(backup.filename());
        const QString text = QStringLiteral("Резервну копію успішно створено: %1")
                                 .arg(QString::fromStdString(backupName));
        appendLog(text);
        showMessage(QStringLiteral("Резервне копіювання"), text, false);
        logger_.logOperation("BackupManager::createBackup", true, backupName);
        recordBackupReason(backup, backupreason::manual());
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Помилка створення резервної копії: %1")
                                 .arg(QString::fromUtf8(error.what()));
        appendLog(text);
        showMessage(QStringLiteral("Помилка резервного копіювання"), text, true);
        logger_.logOperation("BackupManager::createBackup", false, error.what());
    }
}

// The chooser's folder and the gate's status query can fail on the file system before the backup
// component runs; those failures are reported like the component's own.
static const char* const restoreFileSystemPrefix =
    "Помилка файлової системи при відновленні з копії: ";

void MainWindow::reportRestoreFailure(const std::string& message)
{
    output_.report(
        QStringLiteral("Помилка відновлення"),
        QStringLiteral("Помилка відновлення з копії: %1").arg(QString::fromStdString(message)),
        false, "MainWindow::RestoreBackup", message);
}

void MainWindow::onRestoreBackupClicked()
{
    QString chosen;
    try {
        chosen = selectBackupFile();
    } catch (const std::exception& error) {
        reportRestoreFailure(failureMessage(error, restoreFileSystemPrefix));
        return;
    }
    if (chosen.isEmpty()) {
        appendLog(QStringLiteral("Відновлення з копії скасовано."));
        logger_.logOperation("MainWindow::RestoreBackup", false,
                             "Cancelled by user (file selection)");
        return;
    }
    restoreBackupFile(chosen);
}

bool MainWindow::restoreBackupFile(const QString& chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    const std::string nameUtf8 = name.toStdString();
    const std::filesystem::path backupFile = utf8ToPath(chosen.toStdString());
    appendLog(QStringLiteral("Відновлення конфігурації з файлу: %1").arg(name));
    logger_.logOperation("MainWindow::RestoreBackup", true, "Attempting restore from " + nameUtf8);

    bool approved = false;
    try {
        approved =
            validator_.validateBeforeReplacingGameFile(backupFile, "Відновлення з копії", false);
    } catch (const std::exception& error) {
        reportRestoreFailure(failureMessage(error, restoreFileSystemPrefix));
        return false;
    }
    if (!approved) {
        appendLog(QStringLiteral("Перевірка перед відновленням не пройдена або скасована."));
        logger_.logOperation("MainWindow::RestoreBackup", false,
                             "Pre-restore validation failed or cancelled: " + nameUtf8);
        return false;
    }
    appendLog(QStringLiteral("Перевірка файлу перед відновленням пройдена."));

    ReplacementTexts texts;
    texts.operation = "BackupManager::restoreFromBackup";
    texts.failureTitle = QStringLiteral("Помилка відновлення");
    texts.failureText = QStringLiteral("Помилка відновлення з копії: %1");
    texts.successText = QStringLiteral("Конфігурацію успішно відновлено з: %1").arg(name);
    texts.successTitle = QStringLiteral("Відновлення завершено");
    texts.successDetails = nameUtf8;
    const ReplaceOutcome outcome = replaceGameFileAndReport(
        output_, [&] { return backupManager_.restoreBackup(backupFile); }, texts);
    if (!outcome.restorePoint.empty())
        recordBackupReason(outcome.restorePoint, backupreason::beforeRestore(name));
    return outcome.replaced;
}

void MainWindow::onSetUsernameClicked()
{
    QString current;
    try {
        current = QString::fromStdString(profileManager_.loadNameFromFile());
    } catch (...) {
        // An unreadable name only means the input starts empty.
        current.clear();
    }

    bool accepted = false;
    const QString entered =
        QInputDialog::getText(this, QStringLiteral("Встановлення імені користувача"),
                              QStringLiteral("Введіть ваш нікнейм World of Tanks:"),
                              QLineEdit::Normal, current, &accepted);
    if (!accepted) {
        appendLog(QStringLiteral("Встановлення імені скасовано."));
        logger_.logOperation("MainWindow::SetUsername", false, "Cancelled by user");
        return;
    }
    const QString name = entered.trimmed();
    if (name.isEmpty()) {
        showMessage(QStringLiteral("Встановлення імені"),
                    QStringLiteral("Ім'я користувача не може бути порожнім."), true);
        logger_.logOperation("MainWindow::SetUsername", false, "Attempted to set empty name");
        return;
    }

    const std::string nameUtf8 = name.toStdString();
    try {
        profileManager_.setName(nameUtf8);
        appendLog(
            QStringLiteral("Ім'я користувача '%1' успішно встановлено та збережено.").arg(name));
        showMessage(QStringLiteral("Ім'я користувача"), QStringLiteral("Ім'я успішно збережено."),
                    false);
        logger_.logOperation("MainWindow::SetUsername", true, nameUtf8);
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Не вдалося зберегти ім'я користувача: %1")
                                 .arg(QString::fromUtf8(error.what()));
        appendLog(text);
        showMessage(QStringLiteral("Помилка збереження"), text, true);
        logger_.logOperation("ProfileManager::setName", false, error.what());
    }
}

void MainWindow::onShowUsernameClicked()
{
    appendLog(QStringLiteral("Завантаження імені користувача для показу..."));
    logger_.logOperation("MainWindow::ShowUsername", true, "Attempting to load name for display");
    try {
        const QString name = QString::fromStdString(profileManager_.loadNameFromFile());
        if (!name.isEmpty()) {
            const QString text = QStringLiteral("Поточне ім'я користувача: %1").arg(name);
            appendLog(text);
            showMessage(QStringLiteral("Ім'я користувача"), text, false);
        } else {
            appendLog(QStringLiteral("Ім'я користувача не знайдено."));
            showMessage(QStringLiteral("Ім'я користувача"),
                        QStringLiteral("Ім'я користувача ще не встановлено або файл не знайдено."),
                        false);
            logger_.logOperation("ProfileManager::loadNameFromFile", false,
                                 "Username not set or file not found");
        }
    } catch (const std::exception& error) {
        const QString text =
            QStringLiteral("Помилка завантаження імені: %1").arg(QString::fromUtf8(error.what()));
        appendLog(text);
        showMessage(QStringLiteral("Помилка завантаження"), text, true);
        logger_.logOperation("ProfileManager::loadNameFromFile", false, error.what());
    }
}

QString MainWindow::selectUserConfigFile()
{
    return selectFileInUserConfigs(QStringLiteral("Виберіть конфіг користувача"));
}

QString MainWindow::selectFileInUserConfigs(const QString& caption)
{
    const std::filesystem::path folder = std::filesystem::absolute("User Configs");
    if (!std::filesystem::exists(folder))
        std::filesystem::create_directories(folder);
    return QFileDialog::getOpenFileName(this, caption, QString::fromStdString(pathToUtf8(folder)),
                                        QStringLiteral("XML files (*.xml)"));
}

// Failures that the gate or the chooser let through carry the system's English text; the
// user sees it behind a Ukrainian prefix, as the components do with theirs.
void MainWindow::displayFilteredSettings(const std::filesystem::path& filePath,
                                         const std::string& titlePrefix)
{
    const QString name = QFileInfo(QString::fromStdString(pathToUtf8(filePath))).fileName();
    const std::string nameUtf8 = name.toStdString();
    std::string operation = titlePrefix;
    if (operation.size() > 1 && operation.compare(operation.size() - 2, 2, ": ") == 0)
        operation.resize(operation.size() - 2);
    operation = "MainWindow::Display" + operation;

    appendLog(QStringLiteral("Спроба відображення відфільтрованих налаштувань: %1").arg(name));
    logger_.logOperation(operation, true, "Attempting to display filtered " + nameUtf8);

    if (!validator_.validateBeforeAction(filePath, "Перегляд налаштувань", false)) {
        appendLog(
            QStringLiteral("Перевірка файлу перед показом налаштувань не пройдена або скасована."));
        logger_.logOperation(operation, false,
                             "Pre-display validation failed or cancelled: " + nameUtf8);
        return;
    }

    try {
        const FilteredSettings settings = configEditor_.getFilteredSettings(filePath);
        if (settings.empty()) {
            showMessage(QStringLiteral("Перегляд налаштувань"),
                        QStringLiteral("Не знайдено відомих налаштувань у файлі ") + name, true);
            appendLog(QStringLiteral("Не знайдено відомих налаштувань у файлі: ") + name);
            logger_.logOperation("ConfigEditor::getFilteredSettings", false,
                                 "No known settings found in " + nameUtf8);
            return;
        }
        QDialog* view =
            createSettingsView(this, QString::fromStdString(titlePrefix) + name, settings);
        view->show();
        appendLog(QStringLiteral("Відфільтровані налаштування з '%1' відображено.").arg(name));
        logger_.logOperation("ConfigEditor::getFilteredSettings", true,
                             "Displayed filtered settings for " + nameUtf8);
    } catch (const std::exception& error) {
        // One pass, so that a "%2" in the file name stays as it is.
        const QString text =
            QStringLiteral("Помилка під час отримання/відображення налаштувань з '%1': %2")
                .arg(name, QString::fromUtf8(error.what()));
        appendLog(text);
        showMessage(QStringLiteral("Помилка відображення налаштувань"), text, true);
        logger_.logOperation("ConfigEditor::getFilteredSettings", false, error.what());
    }
}

void MainWindow::onShowConfigClicked()
{
    // Only the chooser's folder and the gate can throw here; reading has its own handler.
    try {
        const QString chosen = selectUserConfigFile();
        if (chosen.isEmpty()) {
            appendLog(QStringLiteral("Перегляд конфігу користувача скасовано."));
            logger_.logOperation("MainWindow::ShowUserConfig", false,
                                 "Cancelled by user (file selection)");
            return;
        }
        displayFilteredSettings(utf8ToPath(chosen.toStdString()), "Конфіг Користувача: ");
    } catch (const std::exception& error) {
        const std::string message =
            failureMessage(error, "Помилка файлової системи при перегляді налаштувань: ");
        const QString text = QStringLiteral("Помилка перегляду конфігу користувача: %1")
                                 .arg(QString::fromStdString(message));
        appendLog(text);
        showMessage(QStringLiteral("Помилка відображення налаштувань"), text, true);
        logger_.logOperation("MainWindow::ShowUserConfig", false, message);
    }
}

void MainWindow::onEditConfigClicked()
{
    const char* const fileSystemPrefix = "Помилка файлової системи при редагуванні конфігу: ";

    QString chosen;
    try {
        chosen = selectUserConfigFile();
    } catch (const std::exception& error) {
        const std::string message = failureMessage(error, fileSystemPrefix);
        const QString text = QStringLiteral("Помилка підготовки до редагування конфігу: %1")
                                 .arg(QString::fromStdString(message));
        appendLog(text);
        showMessage(QStringLiteral("Помилка редагування"), text, true);
        logger_.logOperation("MainWindow::EditConfig", false, message);
        return;
    }
    if (chosen.isEmpty()) {
        appendLog(QStringLiteral("Редагування конфігу скасовано (файл не вибрано)."));
        logger_.logOperation("MainWindow::EditConfig", false, "Cancelled by user (file selection)");
        return;
    }

    const QString name = QFileInfo(chosen).fileName();
    const std::string nameUtf8 = name.toStdString();
    const std::filesystem::path configFile = utf8ToPath(chosen.toStdString());
    appendLog(QStringLiteral("Спроба редагування файлу: ") + name);
    logger_.logOperation("MainWindow::EditConfig", true, "Attempting to edit " + nameUtf8);

    const auto reportPreparationFailure = [&](const std::string& message) {
        // One pass, so that a "%2" in the file name stays as it is.
        const QString text = QStringLiteral("Помилка підготовки до редагування файлу '%1': %2")
                                 .arg(name, QString::fromStdString(message));
        appendLog(text);
        showMessage(QStringLiteral("Помилка редагування"), text, true);
        logger_.logOperation("MainWindow::EditConfig", false, message);
    };

    bool approved = false;
    try {
        approved = validator_.validateBeforeAction(configFile, "Редагування конфігу", false);
    } catch (const std::exception& error) {
        reportPreparationFailure(failureMessage(error, fileSystemPrefix));
        return;
    }
    if (!approved) {
        appendLog(QStringLiteral("Перевірка файлу перед редагуванням не пройдена або скасована."));
        logger_.logOperation("MainWindow::EditConfig", false,
                             "Pre-edit validation failed or cancelled: " + nameUtf8);
        return;
    }

    FilteredSettings edited;
    try {
        const FilteredSettings settings = configEditor_.getFilteredSettings(configFile);
        if (settings.empty()) {
            showMessage(QStringLiteral("Редагування"),
                        QStringLiteral("Не знайдено відомих налаштувань для редагування у файлі ") +
                            name,
                        true);
            appendLog(QStringLiteral("Не знайдено відомих налаштувань для редагування у: ") + name);
            logger_.logOperation("ConfigEditor::getFilteredSettings", false,
                                 "No known settings found for editing in " + nameUtf8);
            return;
        }
        ConfigEditDialog dialog(settings, configFile, this);
        if (dialog.exec() != QDialog::Accepted) {
            appendLog(QStringLiteral("Редагування файлу '") + name +
                      QStringLiteral("' скасовано користувачем."));
            logger_.logOperation("MainWindow::EditConfig", false,
                                 "Cancelled by user in dialog: " + nameUtf8);
            return;
        }
        appendLog(QStringLiteral("Збереження змін після редагування..."));
        edited = dialog.getEditedSettings();
    } catch (const std::exception& error) {
        reportPreparationFailure(error.what());
        return;
    }

    try {
        configEditor_.saveFilteredSettings(configFile, edited);
        appendLog(QStringLiteral("Зміни у файлі '") + name +
                  QStringLiteral("' успішно збережено."));
        showMessage(QStringLiteral("Редагування"), QStringLiteral("Зміни успішно збережено."),
                    false);
        logger_.logOperation("ConfigEditor::saveFilteredSettings", true, nameUtf8);
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Помилка збереження змін у файл '%1': %2")
                                 .arg(name, QString::fromUtf8(error.what()));
        appendLog(text);
        showMessage(QStringLiteral("Помилка збереження"), text, true);
        logger_.logOperation("ConfigEditor::saveFilteredSettings", false, error.what());
    }
}

static const char* const applyFileSystemPrefix =
    "Помилка файлової системи при застосуванні конфігу: ";

void MainWindow::reportApplyFailure(const char* operation, const std::string& message)
{
    const QString text =
        QStringLiteral("Помилка застосування конфігу: %1").arg(QString::fromStdString(message));
    appendLog(text);
    showMessage(QStringLiteral("Помилка застосування"), text, true);
    logger_.logOperation(operation, false, message);
}

void MainWindow::onChangeConfigClicked()
{
    QString chosen;
    try {
        chosen = selectUserConfigFile();
    } catch (const std::exception& error) {
        reportApplyFailure("MainWindow::ChangeConfig",
                           failureMessage(error, applyFileSystemPrefix));
        return;
    }
    if (chosen.isEmpty()) {
        appendLog(QStringLiteral("Застосування конфігу користувача скасовано."));
        logger_.logOperation("MainWindow::ChangeConfig", false,
                             "Cancelled by user (file selection)");
        return;
    }
    applyUserConfig(chosen);
}

bool MainWindow::applyUserConfig(const QString& chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    const std::string nameUtf8 = name.toStdString();
    const std::filesystem::path userConfig = utf8ToPath(chosen.toStdString());
    appendLog(QStringLiteral("Спроба застосування конфігу: %1").arg(name));
    logger_.logOperation("MainWindow::ChangeConfig", true, "Attempting to apply " + nameUtf8);

    bool approved = false;
    try {
        approved =
            validator_.validateBeforeReplacingGameFile(userConfig, "Застосування конфігу", false);
    } catch (const std::exception& error) {
        reportApplyFailure("MainWindow::ChangeConfig",
                           failureMessage(error, applyFileSystemPrefix));
        return false;
    }
    if (!approved) {
        appendLog(QStringLiteral("Перевірка перед застосуванням не пройдена або скасована."));
        logger_.logOperation("MainWindow::ChangeConfig", false,
                             "Pre-apply validation failed or cancelled: " + nameUtf8);
        return false;
    }
    appendLog(QStringLiteral("Перевірка файлу перед застосуванням пройдена."));

    ReplacementTexts texts;
    texts.operation = "ConfigManager::changeCurrentConfig";
    texts.failureTitle = QStringLiteral("Помилка застосування");
    texts.failureText = QStringLiteral("Помилка застосування конфігу: %1");
    texts.successText = QStringLiteral("Конфіг '%1' успішно застосовано до гри.").arg(name);
    texts.successTitle = QStringLiteral("Застосування конфігу");
    texts.successDetails = nameUtf8;
    const ReplaceOutcome outcome = replaceGameFileAndReport(
        output_, [&] { return configManager_.applyConfig(userConfig); }, texts);
    if (!outcome.restorePoint.empty())
        recordBackupReason(outcome.restorePoint, backupreason::beforeApply(name));
    return outcome.replaced;
}

void MainWindow::onCheckCurrentConfigClicked()
{
    appendLog(QStringLiteral("Перегляд поточного конфігу гри..."));
    logger_.logOperation("MainWindow::CheckCurrentConfig", true, "Attempting to view game config");
    try {
        const std::filesystem::path gameFile = configManager_.getCurrentGameConfigPath();
        if (!gameFile.empty() && std::filesystem::exists(gameFile)) {
            displayFilteredSettings(gameFile, "Поточний Конфіг Гри: ");
        } else {
            appendLog(QStringLiteral("Поточний конфіг гри не знайдено."));
            showMessage(QStringLiteral("Перегляд конфігу"),
                        QStringLiteral("Файл конфігурації гри (preferences.xml) не знайдено."),
                        true);
            logger_.logOperation("ConfigManager::getCurrentGameConfigPath", false,
                                 "preferences.xml not found");
        }
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Помилка отримання шляху до конфігу гри: %1")
                                 .arg(QString::fromUtf8(error.what()));
        appendLog(text);
        showMessage(QStringLiteral("Помилка"), text, true);
        logger_.logOperation("ConfigManager::getCurrentGameConfigPath", false, error.what());
    }
}

QString MainWindow::selectFileToValidate()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("Виберіть файл для валідації"),
                                        QStringLiteral("."),
                                        QStringLiteral("XML files (*.xml);;All files (*)"));
}

QString MainWindow::validationSummary(const ValidationResult& result) const
{
    if (!result.xmlValid)
        return QStringLiteral("Помилка: Некоректний XML. ") +
               QString::fromStdString(result.xmlMessage);
    QString summary =
        QStringLiteral("XML: OK. ") +
        QStringLiteral("Структура: %1. ").arg(QString::fromStdString(result.structureMessage));
    if (result.valueWarnings.empty())
        return summary + QStringLiteral("Значення: OK.");
    return summary + QStringLiteral("Значення: %1 попереджень.")
                         .arg(static_cast<qulonglong>(result.valueWarnings.size()));
}

void MainWindow::showValidationReport(const ValidationResult& result, const QString& fileName)
{
    QString text = validationSummary(result) + QLatin1Char('\n');
    if (!result.structureMessage.empty() && result.structureMessage != "OK") {
        text += QStringLiteral("\nПопередження структури:\n- ") +
                QString::fromStdString(result.structureMessage);
    }
    if (!result.valueWarnings.empty()) {
        const std::size_t shown = 5;
        const std::size_t count = result.valueWarnings.size();
        text += QStringLiteral("\nПопередження значень:\n");
        for (std::size_t i = 0; i < count && i < shown; ++i)
            text += QStringLiteral("- %1\n").arg(QString::fromStdString(result.valueWarnings[i]));
        if (count > shown)
            text += QStringLiteral("- ... (ще %1)\n").arg(static_cast<qulonglong>(count - shown));
    }

    QMessageBox box(result.xmlValid ? QMessageBox::Information : QMessageBox::Critical,
                    QStringLiteral("Результат валідації: ") + fileName, text, QMessageBox::Ok);
    // Element names such as <root> and names of the user's files are shown, not interpreted.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

void MainWindow::onValidateConfigClicked()
{
    const QString chosen = selectFileToValidate();
    if (chosen.isEmpty()) {
        appendLog(QStringLiteral("Валідацію файлу скасовано."));
        logger_.logOperation("MainWindow::ValidateConfig", false,
                             "Cancelled by user (file selection)");
        return;
    }

    const QString name = QFileInfo(chosen).fileName();
    const std::string nameUtf8 = name.toStdString();
    appendLog(QStringLiteral("--- Валідація файлу: %1 ---").arg(name));
    logger_.logOperation("MainWindow::ValidateConfig", true, "Starting validation for " + nameUtf8);

    try {
        const ValidationResult result = validator_.validateFile(utf8ToPath(chosen.toStdString()));
        showValidationReport(result, name);
        logger_.logOperation("FileValidator::validateFile", result.xmlValid,
                             nameUtf8 + " - " + validationSummary(result).toStdString());
    } catch (const std::exception& error) {
        const std::string message = error.what();
        // Both filled in one pass: a '%2' in the file name stays part of the name.
        const QString text = QStringLiteral("Помилка під час валідації файлу '%1': %2")
                                 .arg(name, QString::fromStdString(message));
        appendLog(text);
        showMessage(QStringLiteral("Помилка валідації"), text, true);
        logger_.logOperation("FileValidator::validateFile", false, message);
    }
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
    QString nickname;
    try {
        nickname = QString::fromStdString(profileManager_.loadNameFromFile());
    } catch (const std::exception&) {
        // An unreadable name only means the field starts empty.
    }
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
    appendLog(QStringLiteral("Пропозицію AI збережено: %1").arg(QFileInfo(filePath).fileName()));
    const ComparisonOutcome outcome =
        compareWithGameConfig(filePath, ConfigCompareDialog::ChosenFile::AiProposal);
    if (outcome.action == ComparisonOutcome::Action::ReplacedWholeFile)
        reportAIProposalApplied();
    else if (outcome.action == ComparisonOutcome::Action::TransferredSettings)
        reportAIProposalTransferred(outcome.transfer->count);
}

void MainWindow::reportAIProposalApplied()
{
    aiChat_.markProposalApplied();
}

void MainWindow::reportAIProposalTransferred(int count)
{
    aiChat_.markProposalTransferred(count);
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
}

void MainWindow::onBackupsTriggered()
{
    runLogged(QStringLiteral("Відкриття списку резервних копій..."), "MainWindow::ShowBackups",
              QStringLiteral("Список резервних копій закрито."), [this] {
                  BackupsDialog dialog(output_, this);
                  connect(&dialog, &BackupsDialog::compareRequested, this,
                          &MainWindow::compareBackupFile);
                  connect(&dialog, &BackupsDialog::restoreRequested, this,
                          &MainWindow::restoreBackupFile);
                  dialog.exec();
              });
}

static const char* const compareFileSystemPrefix =
    "Помилка файлової системи при порівнянні конфігів: ";

void MainWindow::reportCompareFailure(const std::string& message)
{
    const QString text =
        QStringLiteral("Помилка порівняння конфігів: %1").arg(QString::fromStdString(message));
    appendLog(text);
    showMessage(QStringLiteral("Помилка порівняння"), text, true);
    logger_.logOperation("MainWindow::CompareConfigs", false, message);
}

QString MainWindow::chooseFileToCompare(const std::function<QString()>& choose)
{
    QString chosen;
    try {
        chosen = choose();
    } catch (const std::exception& error) {
        reportCompareFailure(failureMessage(error, compareFileSystemPrefix));
        return QString();
    }
    if (chosen.isEmpty())
        appendLog(QStringLiteral("Порівняння скасовано."));
    return chosen;
}

void MainWindow::onCompareConfigTriggered()
{
    const QString chosen = chooseFileToCompare([this] {
        return selectFileInUserConfigs(QStringLiteral("Виберіть конфіг для порівняння"));
    });
    if (!chosen.isEmpty())
        compareWithGameConfig(chosen);
}

void MainWindow::onCompareBackupTriggered()
{
    const QString chosen = chooseFileToCompare([this] {
        return selectFileInBackups(QStringLiteral("Виберіть резервну копію для порівняння"));
    });
    if (!chosen.isEmpty())
        compareBackupFile(chosen);
}

ComparisonOutcome MainWindow::compareBackupFile(const QString& backup)
{
    return compareWithGameConfig(backup, ConfigCompareDialog::ChosenFile::Backup);
}

ComparisonOutcome MainWindow::compareWithGameConfig(const QString& chosen,
                                                    ConfigCompareDialog::ChosenFile chosenFile)
{
    // Nothing is written, so neither file passes the gate; a file the reader cannot take is an
    // error, a game without a settings file is not.
    FilteredSettings chosenSettings;
    std::optional<ConfigEditor::ReadSettings> gameSettings;
    std::filesystem::path gameFile;
    auto fileBytes = ConfigCompareDialog::FileBytes::Different;
    try {
        const std::filesystem::path chosenPath = utf8ToPath(chosen.toStdString());
        chosenSettings = configEditor_.getFilteredSettings(chosenPath);
        gameFile = configManager_.getCurrentGameConfigPath();
        if (std::filesystem::exists(gameFile))
            gameSettings = configEditor_.readSettings(gameFile);
        // Files whose known settings differ cannot be the same; only alike ones are read again.
        if (gameSettings && gameSettings->settings == chosenSettings &&
            readFileBytes(gameFile) == readFileBytes(chosenPath))
            fileBytes = ConfigCompareDialog::FileBytes::Identical;
    } catch (const std::exception& error) {
        reportCompareFailure(failureMessage(error, compareFileSystemPrefix));
        return {};
    }

    appendLog(QStringLiteral("Відкриття порівняння конфігів..."));
    logger_.logOperation("MainWindow::CompareConfigs", true, "");
    const QString name = QFileInfo(chosen).fileName();
    int result = QDialog::Rejected;
    std::vector<ChosenSetting> checked;
    {
        ConfigCompareDialog dialog(gameSettings, chosenSettings, name, fileBytes, chosenFile, this);
        result = dialog.exec();
        checked = dialog.checkedSettings();
    }
    appendLog(QStringLiteral("Вікно порівняння закрито."));

    ComparisonOutcome outcome;
    if (result == ConfigCompareDialog::TransferRequested && !checked.empty()) {
        outcome.transfer = transferSettings(output_, configEditor_, gameFile, name, checked);
        const std::filesystem::path& restorePoint = outcome.transfer->replacement.restorePoint;
        if (!restorePoint.empty())
            recordBackupReason(restorePoint, backupreason::beforeTransfer(name));
        if (outcome.transfer->transferred)
            outcome.action = ComparisonOutcome::Action::TransferredSettings;
    } else if (result == QDialog::Accepted) {
        const bool replaced = chosenFile == ConfigCompareDialog::ChosenFile::Backup
                                  ? restoreBackupFile(chosen)
                                  : applyUserConfig(chosen);
        if (replaced)
            outcome.action = ComparisonOutcome::Action::ReplacedWholeFile;
    }
    return outcome;
}

void MainWindow::onExportSettingsTriggered()
{
    std::filesystem::path gameFile;
    try {
        gameFile = configManager_.getCurrentGameConfigPath();
    } catch (const std::exception& error) {
        output_.report(QStringLiteral("Експорт налаштувань"), QString::fromUtf8(error.what()),
                       false, "MainWindow::ExportSettings", error.what());
        return;
    }
    exportSettings(output_, configEditor_, gameFile);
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
