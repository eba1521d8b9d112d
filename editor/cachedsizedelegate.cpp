#include "editor/cachedsizedelegate.h"

#include <QVariant>

CachedSizeDelegate::CachedSizeDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize CachedSizeDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // Few rows (the categories) carry a font of their own.
    if (index.data(Qt::FontRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    // Comparing fonts is cheap where QFont::key() builds a long string on every call.
    if (!(option.font == font_)) {
        font_ = option.font;
        sizes_.clear();
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const auto found = sizes_.constFind(text);
    if (found != sizes_.constEnd())
        return *found;
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    sizes_.insert(text, size);
    return size;
}
