#pragma once

#include <QString>
#include <QTreeWidgetItem>
#include <memory>

// One setting row of the editor's tree: name and value as its two texts, the setting key under
// Qt::UserRole of column 0, the rule's hint as the value's tooltip, and a grey value when it is
// read-only. A file can repeat a key thousands of times, so the rows of one key share those
// texts instead of each storing copies; anything set on the row itself still wins.
class SettingTreeItem : public QTreeWidgetItem
{
public:
    struct Look
    {
        QString key;
        QString name;
        QString hint;
        bool editable = true;
    };

    SettingTreeItem(std::shared_ptr<const Look> look, const QString& value);

    QVariant data(int column, int role) const override;

private:
    std::shared_ptr<const Look> look_;
};
