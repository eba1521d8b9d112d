#pragma once

#include "app/commandoutput.h"
#include "storage/appinitializer.h"
#include "storage/backupmanager.h"
#include "storage/configeditor.h"
#include "storage/configmanager.h"
#include "storage/logger.h"
#include "storage/profilemanager.h"
#include "validation/filevalidator.h"

#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

QT_BEGIN_NAMESPACE
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

public slots:
    // Keeps a copy of the game's file when it changed since the newest copy, and thins out the
    // copies made so; main() runs it once the window is shown.
    void saveStartupCopy();

private slots:
    void onCheckFoldersClicked();
    void onCreateBackupClicked();
    void onRestoreBackupClicked();
    void onSetUsernameClicked();
    void onShowUsernameClicked();
    void onShowConfigClicked();
    void onEditConfigClicked();
    void onChangeConfigClicked();
    void onCheckCurrentConfigClicked();
    void onValidateConfigClicked();
    void onExitClicked();
    void onHelpButtonClicked();
    void onStatsButtonClicked();
    void onAIChatButtonClicked();
    void onApiKeysTriggered();
    void onCompareConfigTriggered();
    void onBackupsTriggered();
    void onAboutTriggered();
    void onAboutQtTriggered();
    void onAIProposalReady(const QString& filePath);

private:
    void setupConnections();
    void setupSettingsMenu();
    void setupToolsMenu();
    void setupHelpMenu();
    void appendLog(const QString& message);
    void loadUsername();
    void showMessage(const QString& title, const QString& text, bool warning);
    // Opens a modal dialog, logging its opening and its closing; prepare, when given, sees the
    // dialog before it runs.
    template <typename Dialog>
    void runDialog(const QString& openingText, const char* operation, const QString& closedText,
                   const std::function<void(Dialog&)>& prepare = {});
    // Runs a modal window shown by show, logged as runDialog logs a dialog.
    void runLogged(const QString& openingText, const char* operation, const QString& closedText,
                   const std::function<void()>& show);
    QString selectBackupFile();
    // Notes in the backups list why copy exists; a copy already noted keeps its first reason.
    void recordBackupReason(const std::filesystem::path& copy, const QString& reason);
    void pruneStartupCopies();
    // The restore command from its announcement on, for a backup the user has chosen.
    void restoreBackupFile(const QString& chosen);
    void reportRestoreFailure(const std::string& message);
    void displayFilteredSettings(const std::filesystem::path& filePath,
                                 const std::string& titlePrefix);
    // The user's pick in "User Configs" (created when missing), empty when cancelled. Throws
    // std::filesystem::filesystem_error when the folder cannot be created.
    QString selectUserConfigFile();
    QString selectFileInUserConfigs(const QString& caption);

    // The comparison command once a config is chosen: the dialog, and the apply command when the
    // user asks for it there.
    void compareWithGameConfig(const QString& chosen);
    void reportCompareFailure(const std::string& message);
    // The apply command from its announcement on, for a file the user has chosen.
    void applyUserConfig(const QString& chosen);
    void reportApplyFailure(const char* operation, const std::string& message);

    // The validate command: the user's pick (empty when cancelled), the one-line summary and the
    // report box.
    QString selectFileToValidate();
    QString validationSummary(const ValidationResult& result) const;
    void showValidationReport(const ValidationResult& result, const QString& fileName);

    Ui::MainWindow* ui;
    AppInitializer appInitializer_;
    BackupManager backupManager_;
    Logger logger_;
    ConfigEditor configEditor_;
    ConfigManager configManager_;
    ProfileManager profileManager_;
    FileValidator validator_;
    // Declared after logger_, which it reports to.
    CommandOutput output_;

    friend class MainWindowTest;
};
