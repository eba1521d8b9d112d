#include "editor/cachedsizedelegate.h"

#include <QFont>
#include <QVariant>

CachedSizeDelegate::CachedSizeDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize CachedSizeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QVariant fontData = index.data(Qt::FontRole);
    const QFont font = fontData.isValid() ? qvariant_cast<QFont>(fontData) : option.font;
    const QPair<QString, QString> key(index.data(Qt::DisplayRole).toString(), font.key());
    const auto found = sizes_.constFind(key);
    if (found != sizes_.constEnd())
        return *found;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    sizes_.insert(key, size);
    return size;
}
