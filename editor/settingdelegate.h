#pragma once

#include "editor/settingrules.h"

#include <QStyledItemDelegate>

// Editors for the value column of the settings tree: the input widget that a setting's rule asks
// for, loaded from the cell's text and written back in the text form of the preferences file.
// Column 0 of each row holds the setting key under Qt::UserRole.
class SettingDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The rules are not owned and must outlive the delegate; null makes a delegate without editors.
    explicit SettingDelegate(const SettingRules* rules, QObject* parent = nullptr);
    ~SettingDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    const SettingRules* rules_;
};
