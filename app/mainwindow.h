#pragma once

#include <QMainWindow>
#include <QString>

#include "storage/appinitializer.h"
#include "storage/backupmanager.h"
#include "storage/logger.h"
#include "storage/profilemanager.h"
#include "validation/filevalidator.h"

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

private:
    void setupConnections();
    void appendLog(const QString& message);
    void loadUsername();
    void showMessage(const QString& title, const QString& text, bool warning);
    QString selectBackupFile();

    Ui::MainWindow* ui;
    AppInitializer appInitializer_;
    BackupManager backupManager_;
    Logger logger_;
    ProfileManager profileManager_;
    FileValidator validator_;

    friend class MainWindowTest;
};
