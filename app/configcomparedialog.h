#pragma once

#include "storage/filteredsettings.h"

#include <QDialog>
#include <QList>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The known settings of a chosen config beside those the game has now, category by category.
// Repeated keys are paired by occurrence; a setting one side lacks shows a dash there. Rows that
// differ are bold on a tinted background, and by default they are the only ones shown.
// Accepting the dialog (applyButton) asks the caller to apply the chosen config; closeButton
// rejects it.
class ConfigCompareDialog : public QDialog
{
    Q_OBJECT

public:
    // Whether the two files are the same byte for byte, as the caller found; equal known
    // settings alone do not make two files the same.
    enum class FileBytes
    {
        Different,
        Identical,
    };

    // gameSettings is empty when the game has no settings file: its column stays blank.
    ConfigCompareDialog(const std::optional<FilteredSettings>& gameSettings,
                        const FilteredSettings& chosenSettings, const QString& chosenFileName,
                        QWidget* parent = nullptr);
    ConfigCompareDialog(const std::optional<FilteredSettings>& gameSettings,
                        const FilteredSettings& chosenSettings, const QString& chosenFileName,
                        FileBytes fileBytes, QWidget* parent = nullptr);

private slots:
    void onDifferencesOnlyToggled(bool differencesOnly);

private:
    void buildLayout();
    // Fills the tree and returns how many settings differ.
    int fillTree(const std::optional<FilteredSettings>& gameSettings,
                 const FilteredSettings& chosenSettings);

    QTreeWidget* compareTree;
    QCheckBox* differencesOnlyCheckBox;
    QLabel* summaryLabel;
    QPushButton* applyButton;
    QPushButton* closeButton;
    QList<QTreeWidgetItem*> sameRows_;
};
