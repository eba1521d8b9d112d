#pragma once

#include <QList>

#include "online/vehiclestats.h"

class QTableWidget;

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

// Headers, read-only cells, whole-row selection and sorting by a header click.
void setupVehicleTable(QTableWidget* table);

// Replaces the rows and sorts them by battles, most first. Numeric columns (tier, battles, win
// rate, damage, mastery) sort as numbers, whatever text they show.
void fillVehicleTable(QTableWidget* table, const QList<VehicleRow>& rows);
