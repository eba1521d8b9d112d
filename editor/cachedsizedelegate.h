#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

// An item delegate for a column of plain text whose few distinct texts repeat over many rows.
// Fitting a column to its contents measures a thousand rows each time; measuring each text once
// in the view's font keeps that cheap for large trees. Rows with a font of their own are measured
// each time. Painting and editing are the base class's.
class CachedSizeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CachedSizeDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Sizes by display text, all measured in font_.
    mutable QHash<QString, QSize> sizes_;
    mutable QFont font_;
};
