#pragma once

#include "app/settingstransfer.h"
#include "storage/configeditor.h"
#include "storage/filteredsettings.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The known settings of a chosen config beside those the game has now, category by category.
// Repeated keys are paired by occurrence; a setting one side lacks shows a dash there. Rows that
// differ for the game are bold on a tinted background, and by default they are the only ones
// shown; a number written two ways ("0.3", "0.300000") is the same value.
// A differing row whose value can be taken into the game's file has a check box; transferButton
// ends the dialog with TransferRequested and checkedSettings() says which were chosen. Accepting
// the dialog (applyButton) asks the caller to replace the game's file with the chosen one as a
// whole; closeButton rejects it.
class ConfigCompareDialog : public QDialog
{
    Q_OBJECT

public:
    // What the chosen file is: it decides the whole-file button and the third column's title.
    enum class ChosenFile
    {
        UserConfig,
        Backup,
        AiProposal,
        // The settings as the game had them when Tarnwick last saw its file: taking rows puts
        // them back; there is no whole file to apply.
        LastSeen,
        // Another client's file on this computer: every row starts checked, screen settings
        // included, and there is no whole file to apply (each client's file keeps its own login).
        OtherClient,
    };

    // The result of exec() when the player asks to take the checked settings.
    static constexpr int TransferRequested = QDialog::Accepted + 1;

    // Whether the two files are the same byte for byte, as the caller found; equal known
    // settings alone do not make two files the same.
    enum class FileBytes
    {
        Different,
        Identical,
    };

    // gameSettings as the settings reader read them, with which of them it can write into; empty
    // when the game has no settings file it can read: its column stays blank and nothing can be
    // taken. Rows that can be taken start checked, except a user config's screen settings: they
    // belong to the monitor the config was made on.
    ConfigCompareDialog(const std::optional<ConfigEditor::ReadSettings>& gameSettings,
                        const FilteredSettings& chosenSettings, const QString& chosenFileName,
                        FileBytes fileBytes, ChosenFile chosenFile, QWidget* parent = nullptr);

    // The checked rows, category by category in the tree's order.
    std::vector<ChosenSetting> checkedSettings() const;

    // Asked when the player presses the whole-file button: the dialog ends only when it says yes,
    // and stays open for the player otherwise.
    void setWholeFileConfirmation(std::function<bool()> confirm);

private slots:
    void onDifferencesOnlyToggled(bool differencesOnly);
    void onItemChanged(QTreeWidgetItem* item, int column);

private:
    void buildLayout(ChosenFile chosenFile);
    // Fills the tree and returns how many settings differ.
    int fillTree(const std::optional<ConfigEditor::ReadSettings>& gameSettings,
                 const FilteredSettings& chosenSettings, ChosenFile chosenFile);
    void updateSelection();
    // Fits the names' column to every row's name once, from the fonts' widths.
    void fitNameColumn();

    QTreeWidget* compareTree;
    QCheckBox* differencesOnlyCheckBox;
    QLabel* summaryLabel;
    QLabel* selectionLabel;
    QPushButton* transferButton;
    QPushButton* applyButton;
    QPushButton* closeButton;
    QList<QTreeWidgetItem*> sameRows_;
    // Every row with a check box and the setting it would take.
    std::vector<std::pair<QTreeWidgetItem*, ChosenSetting>> takeable_;
    bool hasGameFile_ = false;
    // Set while the dialog itself changes check states, so that it does not react to them.
    bool updatingChecks_ = false;
    std::function<bool()> confirmWholeFile_;
};
