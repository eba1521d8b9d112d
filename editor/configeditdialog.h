#pragma once

#include "editor/settingrules.h"
#include "storage/filteredsettings.h"

#include <QDialog>
#include <filesystem>

QT_BEGIN_NAMESPACE
namespace Ui {
class ConfigEditDialog;
}
QT_END_NAMESPACE

class SettingDelegate;

// Edits the known settings of one preferences file in a two-column tree. Save accepts only when
// every editable value passes its rule; bad values are painted red and listed to the user. The
// dialog never touches the file itself.
class ConfigEditDialog : public QDialog
{
    Q_OBJECT

public:
    ConfigEditDialog(const FilteredSettings& settings, const std::filesystem::path& filePath,
                     QWidget* parent = nullptr);
    ~ConfigEditDialog() override;

    // The settings as the tree held them at the accepted Save.
    FilteredSettings getEditedSettings() const;

private slots:
    void onSaveClicked();

private:
    void setupLayout();
    // The line under the tree that says which way the numbers go.
    void addMeaningsLabel();
    void initializeRules();
    void populateTree();
    void collectSettings();
    bool validateInputs();

    Ui::ConfigEditDialog* ui;
    std::filesystem::path filePath_;
    FilteredSettings settings_;
    SettingRules rules_;
    SettingDelegate* delegate_ = nullptr;
};
