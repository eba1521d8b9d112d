/*
 * Builds a row from its own value and a Look shared with other rows, and answers from that Look
 * for roles the row has not stored.
 */
#include "editor/settingtreeitem.h"

#include <QBrush>
#include <utility>

SettingTreeItem::SettingTreeItem(std::shared_ptr<const Look> look, const QString& value)
    : QTreeWidgetItem(UserType), look_(std::move(look))
{
    setText(0, look_->name);
    setText(1, value);
    setFlags(look_->editable ? flags() | Qt::ItemIsEditable : flags() & ~Qt::ItemIsEditable);
}

QVariant SettingTreeItem::data(int column, int role) const
{
    const QVariant stored = QTreeWidgetItem::data(column, role);
    if (stored.isValid())
        return stored;
    if (column == 0 && role == Qt::UserRole)
        return look_->key;
    if (column == 1 && role == Qt::ToolTipRole)
        return look_->hint;
    if (column == 1 && role == Qt::ForegroundRole && !look_->editable)
        return QBrush(Qt::gray);
    // An invalid variant leaves the view its default, such as the normal text colour for an
    // editable value.
    return stored;
}
