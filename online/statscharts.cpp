/*
 * Draws two charts, each built from scratch on every update and then swapped into a view that
 * lives as long as the widget. setTiers and setHistory assemble series and axes and pass the
 * finished chart to replaceChart, which disposes of the old one. They do not depend on each other
 * and may be called in either order. clear returns both views to empty charts and shows the hint
 * in place of the history.
 */
#include "online/statscharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kTierChartTitle = QStringLiteral("Бої та відсоток перемог за рівнями техніки");
const QString kHistoryChartTitle = QStringLiteral("Відсоток перемог за пошуками");

// The chart has no owner yet; the caller must hand it to a view through replaceChart.
QChart* emptyChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChartView* chartView(const QString& objectName, QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(200);
    return view;
}

} // namespace

StatsCharts::StatsCharts(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tierChartView = chartView(QStringLiteral("tierChartView"), this);
    layout->addWidget(tierChartView, 1);
    historyChartView = chartView(QStringLiteral("historyChartView"), this);
    layout->addWidget(historyChartView, 1);
    historyHintLabel = new QLabel(
        QStringLiteral("Графік відсотка перемог за часом з'явиться після другого пошуку цього "
                       "гравця в цьому регіоні."),
        this);
    historyHintLabel->setObjectName(QStringLiteral("historyHintLabel"));
    historyHintLabel->setWordWrap(true);
    historyHintLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(historyHintLabel);
    clear();
}

void StatsCharts::replaceChart(QChartView* view, QChart* chart)
{
    // The view lets go of the chart it had without deleting it.
    QChart* previous = view->chart();
    // The view takes ownership of the new chart. It goes in before the old one is deleted, so the
    // view never holds a deleted chart.
    view->setChart(chart);
    delete previous;
}

void StatsCharts::clear()
{
    replaceChart(tierChartView, emptyChart(kTierChartTitle));
    replaceChart(historyChartView, emptyChart(kHistoryChartTitle));
    historyChartView->hide();
    historyHintLabel->show();
}

void StatsCharts::setTiers(const QList<TierSummary>& tiers)
{
    QChart* chart = emptyChart(kTierChartTitle);
    auto* battles = new QBarSet(QStringLiteral("Боїв"));
    auto* winRate = new QLineSeries;
    winRate->setName(QStringLiteral("Перемог, %"));
    winRate->setPointsVisible(true);
    QStringList categories;
    qint64 mostBattles = 0;
    for (int i = 0; i < tiers.size(); ++i) {
        battles->append(static_cast<qreal>(tiers[i].battles));
        // The x value is the index in the list, not the tier, because category axes count
        // positions from 0: tiers 5, 8 and 10 get points at 0, 1 and 2, in line with their bars.
        // Each tier should occur once, since category labels have to be unique.
        winRate->append(i, tiers[i].winRate);
        categories.append(tierText(tiers[i].tier));
        mostBattles = std::max(mostBattles, tiers[i].battles);
    }
    auto* bars = new QBarSeries;
    bars->append(battles);
    chart->addSeries(bars);
    chart->addSeries(winRate);

    auto* tierAxis = new QBarCategoryAxis;
    tierAxis->append(categories);
    tierAxis->setTitleText(QStringLiteral("Рівень"));
    chart->addAxis(tierAxis, Qt::AlignBottom);
    auto* battleAxis = new QValueAxis;
    battleAxis->setTitleText(QStringLiteral("Боїв"));
    battleAxis->setLabelFormat(QStringLiteral("%d"));
    // Leaves a tenth of headroom, so 200 battles give a top of about 220 before it is rounded to a
    // nice number. The minimum of 1 keeps the range from collapsing to nothing for an empty list
    // or only zeros.
    battleAxis->setRange(0, std::max<qint64>(mostBattles, 1) * 1.1);
    battleAxis->applyNiceNumbers();
    chart->addAxis(battleAxis, Qt::AlignLeft);
    auto* rateAxis = new QValueAxis;
    rateAxis->setTitleText(QStringLiteral("Перемог, %"));
    rateAxis->setRange(0, 100);
    rateAxis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(rateAxis, Qt::AlignRight);

    // A series can attach only to axes its chart already has, so this follows the addAxis calls.
    // Both series share the tier axis but keep their own vertical one, or large battle counts
    // would flatten the percentages.
    bars->attachAxis(tierAxis);
    bars->attachAxis(battleAxis);
    winRate->attachAxis(tierAxis);
    winRate->attachAxis(rateAxis);
    replaceChart(tierChartView, chart);
}

// Expects the snapshots oldest first: points are joined in list order, and the time range runs
// from the first point to the last.
void StatsCharts::setHistory(const QList<StatsSnapshot>& snapshots)
{
    QChart* chart = emptyChart(kHistoryChartTitle);
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("Перемог, %"));
    line->setPointsVisible(true);
    // Start at the opposite ends of the scale, so the first rate replaces both.
    double lowest = 100;
    double highest = 0;
    for (const StatsSnapshot& snapshot : snapshots) {
        // Avoids a division by zero; such a snapshot also does not count towards the two points
        // needed for a chart.
        if (snapshot.battles < 1) {
            continue;
        }
        const double rate =
            static_cast<double>(snapshot.wins) * 100.0 / static_cast<double>(snapshot.battles);
        line->append(static_cast<qreal>(snapshot.time.toMSecsSinceEpoch()), rate);
        lowest = std::min(lowest, rate);
        highest = std::max(highest, rate);
    }
    // Counts points, not snapshots: three snapshots of which two have no battles give one point,
    // and the hint stays.
    const bool enough = line->count() >= 2;
    if (line->count() == 0) {
        lowest = 0;
        highest = 100;
    }
    chart->addSeries(line);
    auto* timeAxis = new QDateTimeAxis;
    timeAxis->setFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    timeAxis->setTitleText(QStringLiteral("Дата пошуку"));
    if (enough) {
        timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(line->at(0).x())),
                           QDateTime::fromMSecsSinceEpoch(qint64(line->at(line->count() - 1).x())));
    }
    // One point still gets 2 ticks, 4 points get 4, and 12 points get 5.
    timeAxis->setTickCount(std::clamp(int(line->count()), 2, 5));
    chart->addAxis(timeAxis, Qt::AlignBottom);
    // Rates between 51.20 and 51.60 give an axis from 50.70 to 52.10, cut off at 0 and 100.
    auto* rateAxis = new QValueAxis;
    rateAxis->setTitleText(QStringLiteral("Перемог, %"));
    // A change of a tenth of a percent is what a player looks for: the axis hugs the values.
    rateAxis->setRange(std::max(0.0, lowest - 0.5), std::min(100.0, highest + 0.5));
    rateAxis->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(rateAxis, Qt::AlignLeft);
    line->attachAxis(timeAxis);
    line->attachAxis(rateAxis);
    chart->legend()->hide();
    replaceChart(historyChartView, chart);
    historyChartView->setVisible(enough);
    historyHintLabel->setVisible(!enough);
}
