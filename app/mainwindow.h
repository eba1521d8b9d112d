#pragma once

#include "app/commandoutput.h"
#include "app/configcomparedialog.h"
#include "app/settingstransfer.h"
#include "assistant/aichatsession.h"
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
#include <optional>
#include <string>

QT_BEGIN_NAMESPACE
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

// What the player did from a comparison.
struct ComparisonOutcome
{
    enum class Action
    {
        // Closed, or the command did not change the game's file.
        Nothing,
        // The game's file was replaced by the chosen one as a whole (apply or restore).
        ReplacedWholeFile,
        // Chosen settings were taken into the game's file.
        TransferredSettings,
    };
    Action action = Action::Nothing;
    // The transfer, when one was asked for: how many settings, and the restore point it kept.
    std::optional<TransferResult> transfer;
};

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The comparison of a backup with the game's settings, whose whole-file button restores the
    // game's file from that backup (restoreBackupFile); checked settings are taken as from any
    // config.
    ComparisonOutcome compareBackupFile(const QString& backup);
    // The restore command from its announcement on, for a backup the user has chosen. True when
    // the game's file was replaced.
    bool restoreBackupFile(const QString& chosen);

    // Tell the AI chat that its proposal, opened from its review, reached the game: applied as a
    // whole file, or count of its settings taken over from the comparison.
    void reportAIProposalApplied();
    void reportAIProposalTransferred(int count);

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
    void onCompareBackupTriggered();
    void onExportSettingsTriggered();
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
    QString selectFileInBackups(const QString& caption);
    // Notes in the backups list why copy exists; a copy already noted keeps its first reason.
    void recordBackupReason(const std::filesystem::path& copy, const QString& reason);
    void pruneStartupCopies();
    void reportRestoreFailure(const std::string& message);
    void displayFilteredSettings(const std::filesystem::path& filePath,
                                 const std::string& titlePrefix);
    // The user's pick in "User Configs" (created when missing), empty when cancelled. Throws
    // std::filesystem::filesystem_error when the folder cannot be created.
    QString selectUserConfigFile();
    QString selectFileInUserConfigs(const QString& caption);

    // The comparison command once a file is chosen: the dialog, then what the player asks for
    // there: the transfer of the checked settings, or the whole-file command (the apply
    // command, or for a backup the restore command).
    ComparisonOutcome compareWithGameConfig(
        const QString& chosen,
        ConfigCompareDialog::ChosenFile chosenFile = ConfigCompareDialog::ChosenFile::UserConfig);
    void reportCompareFailure(const std::string& message);
    // A comparison command's pick through choose: empty when cancelled (logged) or when choosing
    // failed (reported).
    QString chooseFileToCompare(const std::function<QString()>& choose);
    // The apply command from its announcement on, for a file the user has chosen. True when the
    // game's file was replaced.
    bool applyUserConfig(const QString& chosen);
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
    // The AI chat, carried on each time it is opened until the program ends.
    AIChatSession aiChat_;

    friend class MainWindowTest;
};
