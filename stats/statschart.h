#pragma once

#include "stats/statshistory.h"
#include "stats/vehiclestats.h"

#include <QFontMetrics>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

// What one chart of the statistics dialog shows: bars on the left-hand axis and a line on the
// left-hand or right-hand one, over categories (one per point) or over time.
struct ChartData
{
    QString title;
    QString xTitle;
    QStringList categories; // with categories: one bar and one line point each, evenly spaced
    QList<qint64> times;    // without categories: the line's x as ms since the epoch

    QString barsName;
    QString barsAxisTitle;
    QList<double> bars;

    QString lineName;
    QString lineAxisTitle;
    QList<double> line;
    bool lineOnRight = false;
    double lineMin = 0;
    double lineMax = 100;

    // A second line on the right-hand axis (the first then on the left), over the same points.
    // Either line is NaN where a point has no value of it; its segments join the points that do.
    QString line2Name;
    QString line2AxisTitle;
    QList<double> line2;
    double line2Min = 0;
    double line2Max = 1;

    bool isEmpty() const { return bars.isEmpty() && line.isEmpty() && line2.isEmpty(); }
};

// Battles per tier as bars, the win rate per tier as a line on the right-hand axis (0–100 %).
ChartData tierChartData(const QList<TierSummary>& tiers);

// The overall win rate at each of the player's lookups, over time, and the personal rating on the
// right-hand axis; a lookup without battles has no rate, one without a rating no rating, and one
// with neither is left out.
ChartData historyChartData(const QList<StatsSnapshot>& snapshots);

// One label of an axis, where it is drawn.
struct ChartLabel
{
    QString text;
    QRectF rect;
};

// The labels of a time axis under plot for the points at times: the first and the last always,
// those between where they fit beside the others, each across its point and within the plot's
// width. The times read as dates, or with the hour and minute (and second) when the points are
// closer together.
QList<ChartLabel> timeAxisLabels(const QList<qint64>& times, const QRectF& plot,
                                 const QFontMetrics& metrics);

// Draws a ChartData with QPainter: title, legend, axes with their labels and titles, grid, bars
// and line.
class StatsChart : public QWidget
{
    Q_OBJECT

public:
    explicit StatsChart(QWidget* parent = nullptr);

    void setData(const ChartData& data);
    const ChartData& data() const { return data_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartData data_;
};
