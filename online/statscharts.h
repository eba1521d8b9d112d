#pragma once

#include <QList>
#include <QWidget>

#include "online/statshistory.h"
#include "online/vehiclestats.h"

class QChart;
class QChartView;
class QLabel;

// The "Графіки" page: battles per tier (bars) with the win rate per tier (a line on the right
// axis), and the overall win rate over the player's lookups once there are two of them.
class StatsCharts : public QWidget
{
    Q_OBJECT

public:
    explicit StatsCharts(QWidget* parent = nullptr);

    void setTiers(const QList<TierSummary>& tiers);
    void setHistory(const QList<StatsSnapshot>& snapshots);
    void clear();

private:
    static void replaceChart(QChartView* view, QChart* chart);

    QChartView* tierChartView = nullptr;
    QChartView* historyChartView = nullptr;
    QLabel* historyHintLabel = nullptr;
};
