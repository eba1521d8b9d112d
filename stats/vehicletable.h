#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <array>

#include "stats/vehiclestats.h"

class QTableView;

// The columns of the player's vehicle table, in order.
enum VehicleColumn
{
    NameColumn,
    TierColumn,
    TypeColumn,
    NationColumn,
    BattlesColumn,
    WinRateColumn,
    DamageColumn,
    MasteryColumn,
    VehicleColumnCount,
};

// The player's vehicles as a read-only table: each cell's text is made once when the rows are
// set, and sorting moves rows by their numbers (tier, battles, win rate, damage, mastery) or, in
// the text columns, alphabetically, keeping the order of equal rows.
class VehicleTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit VehicleTableModel(QObject* parent = nullptr);

    // Replaces the rows, kept in the order given.
    void setRows(const QList<VehicleRow>& rows);
    const QString& text(int row, int column) const { return rows_[row].texts[column]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row
    {
        VehicleRow vehicle;
        std::array<QString, VehicleColumnCount> texts;
    };
    QList<Row> rows_;
};

// Gives the table its model, read-only cells, whole-row selection and sorting by a header click.
void setupVehicleTable(QTableView* table);

// Replaces the rows (given most battles first, as vehicleRows makes them), shows the battles
// column as the sorted one and fits the columns to their texts.
void fillVehicleTable(QTableView* table, const QList<VehicleRow>& rows);
