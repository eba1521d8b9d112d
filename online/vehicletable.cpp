#include "online/vehicletable.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

// Shows its text and sorts by a number kept beside it.
class NumericItem : public QTableWidgetItem
{
public:
    NumericItem(const QString& text, double key,
                Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
        : QTableWidgetItem(text)
    {
        setData(Qt::UserRole, key);
        setTextAlignment(alignment);
    }

    bool operator<(const QTableWidgetItem& other) const override
    {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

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
    table->setSortingEnabled(true);
    table->sortByColumn(BattlesColumn, Qt::DescendingOrder);
    table->resizeColumnsToContents();
}
