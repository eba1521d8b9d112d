#pragma once

#include "gamefile/commandoutput.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The copies in "Restored Configs", newest first, with why each exists. It reads only the folder
// listing and the reasons index, never the copies themselves, so a full folder opens at once.
// Comparing and restoring are the comparison and restore commands, reporting over the main window
// as when started from there; the dialog reads the folder again once they return.
class BackupsDialog : public QDialog
{
    Q_OBJECT

public:
    enum Column
    {
        DateColumn,
        ReasonColumn,
        FileColumn,
        SizeColumn,
        ColumnCount
    };

    explicit BackupsDialog(const CommandOutput& output, QWidget* parent = nullptr);

    // How "Відкрити папку" shows the folder: true when it could. The system's file manager unless
    // replaced.
    void setFolderOpener(std::function<bool(const QString& folder)> opener);

    // Reads the folder and the index again.
    void reload();

private:
    QString selectedPath() const;
    void updateButtons();
    void compareSelected();
    void restoreSelected();
    void deleteSelected();
    void openFolder();

    // Boxes over the list, and the commands' own, over the window they report in.
    CommandOutput output_;
    CommandOutput commandOutput_;
    QString folder_;
    std::function<bool(const QString&)> folderOpener_;
    QTableWidget* backupsTable;
    QLabel* emptyLabel;
    QPushButton* compareBackupButton;
    QPushButton* restoreSelectedButton;
    QPushButton* deleteBackupButton;
    QPushButton* openFolderButton;
    QCheckBox* startupCopyCheckBox;
    QSpinBox* keepStartupCopiesSpinBox;
};
