#include "online/vehicletable.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <algorithm>

namespace {

// Shows its text and sorts by a number kept beside it.
class NumericItem : public QTableWidgetItem
{
public:
    NumericItem(const QString& text, double key,
                Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
        : QTableWidgetItem(text, QTableWidgetItem::UserType), key_(key)
    {
        setTextAlignment(alignment);
    }

    bool operator<(const QTableWidgetItem& other) const override
    {
        // A column holds items of one kind; the key is kept beside the item's roles, which a
        // comparison would otherwise search and convert every time.
        if (other.type() == QTableWidgetItem::UserType) {
            return key_ < static_cast<const NumericItem&>(other).key_;
        }
        return QTableWidgetItem::operator<(other);
    }

private:
    double key_;
};

// Each column as wide as its header or its widest text. Qt's own fitting asks the delegate for
// the size of every cell, which costs more than filling the table; the widest text is among the
// longest, so only those are measured.
void fitColumns(QTableWidget* table, qsizetype rowCount)
{
    const QFontMetrics metrics(table->font());
    // Room the item view keeps around a cell's text (focus frame and margins).
    const int padding =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 8;
    constexpr int measured = 3;
    for (int column = 0; column < VehicleColumnCount; ++column) {
        QList<QString> longest;
        for (int row = 0; row < rowCount; ++row) {
            const QString text = table->item(row, column)->text();
            if (longest.size() < measured || text.size() > longest.last().size()) {
                const auto at = std::find_if(longest.begin(), longest.end(), [&](const QString& t) {
                    return text.size() > t.size();
                });
                longest.insert(at, text);
                if (longest.size() > measured) {
                    longest.removeLast();
                }
            }
        }
        int width = table->horizontalHeader()->sectionSizeHint(column);
        for (const QString& text : longest) {
            width = std::max(width, metrics.horizontalAdvance(text) + padding);
        }
        table->setColumnWidth(column, width);
    }
}

} // namespace

void setupVehicleTable(QTableWidget* table)
{
    table->setColumnCount(VehicleColumnCount);
    table->setHorizontalHeaderLabels({QStringLiteral("Техніка"), QStringLiteral("Рівень"),
                                      QStringLiteral("Тип"), QStringLiteral("Нація"),
                                      QStringLiteral("Боїв"), QStringLiteral("Перемог, %"),
                                      QStringLiteral("Середня шкода"),
                                      QStringLiteral("Знак майстерності")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSortingEnabled(true);
}

void fillVehicleTable(QTableWidget* table, const QList<VehicleRow>& rows)
{
    // Sorting while filling would move every row as it is added.
    table->setSortingEnabled(false);
    table->clearContents();
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const VehicleRow& row = rows[r];
        table->setItem(r, NameColumn, new QTableWidgetItem(row.name));
        table->setItem(r, TierColumn, new NumericItem(tierText(row.tier), row.tier, Qt::AlignCenter));
        table->setItem(r, TypeColumn, new QTableWidgetItem(row.type));
        table->setItem(r, NationColumn, new QTableWidgetItem(row.nation));
        table->setItem(r, BattlesColumn,
                       new NumericItem(QString::number(row.battles), double(row.battles)));
        table->setItem(r, WinRateColumn, new NumericItem(fixedTwo(row.winRate), row.winRate));
        table->setItem(r, DamageColumn,
                       new NumericItem(fixedTwo(row.averageDamage), row.averageDamage));
        table->setItem(r, MasteryColumn,
                       new NumericItem(masteryText(row.markOfMastery), row.markOfMastery,
                                       Qt::AlignLeft | Qt::AlignVCenter));
    }
    // The rows come most battles first: enabling sorting with that indicator sorts them once.
    table->horizontalHeader()->setSortIndicator(BattlesColumn, Qt::DescendingOrder);
    table->setSortingEnabled(true);
    fitColumns(table, rows.size());
}
