#pragma once

#include <QHash>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStyledItemDelegate>

// An item delegate for a column of plain text whose few distinct texts repeat over many rows.
// Fitting a column to its contents measures a thousand rows each time; measuring each text and
// font once keeps that cheap for large trees. Painting and editing are the base class's.
class CachedSizeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CachedSizeDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // (display text, font key) -> size
    mutable QHash<QPair<QString, QString>, QSize> sizes_;
};
