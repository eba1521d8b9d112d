/*
 * Turns tier summaries and lookup snapshots into ChartData and paints it with QPainter. The two
 * builder functions fill parallel lists, in which one index means one tier or one lookup, and
 * choose the axis ranges; StatsChart only stores the result, and paintEvent works out the whole
 * layout again from the widget's size, its font and the data. An empty series list means that the
 * series has no legend entry and no axis of its own, while NaN marks a single missing value.
 * Categories give evenly spaced slots; without them timePositions spreads the points by time, for
 * the lines and for timeAxisLabels alike, so labels sit under their points.
 */
#include "stats/statschart.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// The legend swatch and the series it names take the same constant, so the two match.
const QColor kBarColour(70, 130, 180);
const QColor kLineColour(230, 120, 20);
const QColor kLine2Colour(60, 160, 90);
const QColor kGridColour(220, 220, 220);
// Counts the intervals, not the lines: the loops in paintEvent run from 0 to kTicks inclusive and
// draw six grid lines.
constexpr int kTicks = 5;
// Compared with the points that have a value, after the NaN ones are dropped.
constexpr int kMostMarkedPoints = 60;

// A round step for an axis from 0 to at least maximum in about kTicks steps: 1, 2 or 5 × 10^n.
double niceStep(double maximum)
{
    // The floor of 1 keeps the logarithm finite when there are no bars or all are zero. For a
    // maximum of 1234, rough is 246.8, magnitude is 100, and the first factor that reaches it is
    // 5, so the step is 500.
    const double rough = std::max(maximum, 1.0) / kTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * magnitude >= rough) {
            return factor * magnitude;
        }
    }
    // In exact arithmetic the factor 10 has already reached rough; this return covers rounding in
    // log10 and pow.
    return 10.0 * magnitude;
}

// The 'f' format writes battle counts out in full; the default format would turn 1234567 into
// 1.23457e+06.
QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Moves the origin to centre and turns the axes, so the text can be laid out around (0, 0). An
// angle of -90 reads upwards and 90 downwards. The save and restore keep the turned axes from
// everything drawn later.
void drawRotated(QPainter& painter, const QPointF& centre, qreal angle, const QString& text)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(angle);
    const QFontMetrics metrics = painter.fontMetrics();
    // drawText places the left end of the baseline at the point: half the width to the left and
    // half the ascent down centres the text.
    painter.drawText(QPointF(-metrics.horizontalAdvance(text) / 2.0, metrics.ascent() / 2.0), text);
    painter.restore();
}

// A time point's place across the plot; a margin keeps the end points off the frame.
constexpr double kTimeInset = 12;

// Maps times linearly onto the plot. The first and last entries are taken as the two ends, so the
// list must be in ascending order. With a plot from 0 to 624 the inset leaves 600 pixels, and the
// times 0, 50 and 100 land at 12, 312 and 612.
QList<double> timePositions(const QList<qint64>& times, const QRectF& plot)
{
    QList<double> xs;
    if (times.isEmpty()) {
        return xs;
    }
    const qint64 first = times.first();
    // At least one millisecond, so a single point or equal times do not divide by zero; they land
    // at the left inset.
    const qint64 span = std::max<qint64>(times.last() - first, 1);
    for (const qint64 time : times) {
        xs.append(plot.left() + kTimeInset +
                  (plot.width() - 2 * kTimeInset) * static_cast<double>(time - first) /
                      static_cast<double>(span));
    }
    return xs;
}

// Dates for a history of days or more; within a day the time, to the second when the first and
// the last point would read the same.
QString timeFormat(const QList<qint64>& times)
{
    // The list must not be empty, which timeAxisLabels checks first. The times are turned into
    // local time here and in the labels.
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(times.first());
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(times.last());
    // Elapsed hours count, not calendar days: 23:00 to 22:00 the next day still shows hours and
    // minutes.
    if (first.msecsTo(last) >= 24LL * 3600 * 1000) {
        return QStringLiteral("dd.MM.yyyy");
    }
    const QString minutes = QStringLiteral("dd.MM HH:mm");
    // The texts are compared, not the distance: 12:00:58 and 12:01:02 differ in the minute and so
    // go without seconds.
    return first.toString(minutes) == last.toString(minutes) ? QStringLiteral("dd.MM HH:mm:ss")
                                                             : minutes;
}

} // namespace

// Places the two end labels first, then offers the points between them in time order and keeps
// those that fit beside the labels already placed. The result is sorted from left to right at the
// end.
QList<ChartLabel> timeAxisLabels(const QList<qint64>& times, const QRectF& plot,
                                 const QFontMetrics& metrics)
{
    QList<ChartLabel> labels;
    if (times.isEmpty()) {
        return labels;
    }
    const QList<double> xs = timePositions(times, plot);
    const QString format = timeFormat(times);
    constexpr double gap = 8;
    // Centres the label on its point and then pushes it inside the plot: in a plot from 60 to 560,
    // a label 70 wide for a point at 72 would start at 37 and is moved to 60. Capping the width at
    // the plot's keeps the bounds of clamp in order.
    const auto labelAt = [&](qsizetype i) {
        const QString text = QDateTime::fromMSecsSinceEpoch(times[i]).toString(format);
        const double width = std::min<double>(metrics.horizontalAdvance(text) + 4, plot.width());
        const double left = std::clamp(xs[i] - width / 2, plot.left(), plot.right() - width);
        return ChartLabel{text, QRectF(left, plot.bottom() + 2, width, metrics.height())};
    };
    // Only the horizontal extent matters, as the labels share one row. Beside a label that ends at
    // 130, one starting at 137 is refused and one at 138 is accepted.
    const auto overlaps = [&](const QRectF& rect) {
        return std::any_of(labels.begin(), labels.end(), [&](const ChartLabel& placed) {
            return rect.left() < placed.rect.right() + gap &&
                   placed.rect.left() < rect.right() + gap;
        });
    };
    // Equal texts are refused too, or two lookups on one day would print the same date twice.
    const auto fits = [&](const ChartLabel& label) {
        return !overlaps(label.rect) &&
               std::none_of(labels.begin(), labels.end(),
                            [&](const ChartLabel& placed) { return placed.text == label.text; });
    };
    // The ends do not pass through fits, so it is the labels between them that give way.
    labels.append(labelAt(0));
    if (times.size() > 1) {
        labels.append(labelAt(times.size() - 1));
    }
    // Texts of one format are about as wide as the first: a point whose label could not fit even
    // so is passed over without making its text, which a long history would pay for at every
    // paint.
    const double likelyWidth = labels.first().rect.width() - 2;
    for (qsizetype i = 1; i + 1 < times.size(); ++i) {
        const double left = std::clamp(xs[i] - likelyWidth / 2, plot.left(),
                                       std::max(plot.left(), plot.right() - likelyWidth));
        if (overlaps(QRectF(left, plot.bottom() + 2, likelyWidth, metrics.height())))
            continue;
        // The estimate above only rules points out; the real text may be wider, so the finished
        // label is checked again.
        const ChartLabel label = labelAt(i);
        if (fits(label)) {
            labels.append(label);
        }
    }
    std::sort(labels.begin(), labels.end(), [](const ChartLabel& a, const ChartLabel& b) {
        return a.rect.left() < b.rect.left();
    });
    return labels;
}

// Each tier adds one entry to all three lists, so the bar, the line point and the category at an
// index belong together. The line keeps the default range of 0 to 100. An empty input still sets
// the titles, and the chart then shows its message for no data.
ChartData tierChartData(const QList<TierSummary>& tiers)
{
    ChartData data;
    data.title = QStringLiteral("Бої та відсоток перемог за рівнями техніки");
    data.xTitle = QStringLiteral("Рівень");
    data.barsName = QStringLiteral("Боїв");
    data.barsAxisTitle = QStringLiteral("Боїв");
    data.lineName = QStringLiteral("Перемог, %");
    data.lineAxisTitle = QStringLiteral("Перемог, %");
    data.lineOnRight = true;
    for (const TierSummary& tier : tiers) {
        data.categories.append(tierText(tier.tier));
        data.bars.append(static_cast<double>(tier.battles));
        data.line.append(tier.winRate);
    }
    return data;
}

namespace {

// The lowest and highest of the values that are numbers; none when there is none.
std::optional<std::pair<double, double>> rangeOf(const QList<double>& values)
{
    // Empty until the first number sets both ends; later numbers widen it, so NaN, 52, 49 gives 49
    // to 52. NaN has to be skipped, because comparisons with it are false and it would stay as an
    // end once it got in.
    std::optional<std::pair<double, double>> range;
    for (const double value : values) {
        if (std::isnan(value)) {
            continue;
        }
        range = range
                    ? std::make_pair(std::min(range->first, value), std::max(range->second, value))
                    : std::make_pair(value, value);
    }
    return range;
}

} // namespace

// The snapshots must come in time order, since timePositions relies on it. A kept snapshot adds
// one entry to times, line and line2 together, with NaN filling in for a missing value, so the
// indexes stay aligned.
ChartData historyChartData(const QList<StatsSnapshot>& snapshots)
{
    ChartData data;
    data.title = QStringLiteral("Відсоток перемог за пошуками");
    data.xTitle = QStringLiteral("Дата пошуку");
    data.lineName = QStringLiteral("Перемог, %");
    data.lineAxisTitle = QStringLiteral("Перемог, %");
    data.line2Name = QStringLiteral("Особистий рейтинг");
    data.line2AxisTitle = QStringLiteral("Особистий рейтинг");
    const double none = std::numeric_limits<double>::quiet_NaN();
    bool anyRating = false;
    for (const StatsSnapshot& snapshot : snapshots) {
        if (snapshot.battles <= 0 && !snapshot.globalRating) {
            continue;
        }
        data.times.append(snapshot.time.toMSecsSinceEpoch());
        data.line.append(snapshot.battles > 0 ? static_cast<double>(snapshot.wins) * 100.0 /
                                                    static_cast<double>(snapshot.battles)
                                              : none);
        data.line2.append(snapshot.globalRating ? static_cast<double>(*snapshot.globalRating)
                                                : none);
        anyRating = anyRating || snapshot.globalRating.has_value();
    }
    if (const auto range = rangeOf(data.line)) {
        // A change of a tenth of a percent is what a player looks for: the axis hugs the values.
        data.lineMin = std::max(0.0, std::floor(range->first - 0.5));
        // Rates from 52.3 to 52.9 give an axis from 51 to 54. The half percent on either side
        // keeps the range at least one percent wide even when all the rates are equal.
        data.lineMax = std::min(100.0, std::ceil(range->second + 0.5));
    } else {
        // A list with nothing but NaN is emptied, so that the chart treats the line as absent.
        data.line.clear();
    }
    if (const auto range = rangeOf(data.line2); range && anyRating) {
        // Whole tens around the ratings, so that a change of a few points shows.
        data.line2Min = std::max(0.0, std::floor((range->first - 5) / 10) * 10);
        // Ratings from 4873 to 4891 give an axis from 4860 to 4900.
        data.line2Max = std::ceil((range->second + 5) / 10) * 10;
    } else {
        data.line2.clear();
    }
    return data;
}

StatsChart::StatsChart(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background before a paint, so paintEvent must cover the whole widget
    // itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Nothing is computed here: update() only schedules a repaint, and paintEvent reads data_ when it
// runs.
void StatsChart::setData(const ChartData& data)
{
    data_ = data;
    update();
}

QSize StatsChart::sizeHint() const
{
    return {520, 260};
}

QSize StatsChart::minimumSizeHint() const
{
    return {320, 180};
}

// Works from back to front: background, title, legend, grid, bars, then the lines. The label
// widths are measured before the plot rectangle is set, as the axes take their room from it.
void StatsChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QColor text = palette().color(QPalette::Text);
    // Taken before the bold title font is set, so the measurements fit the regular font used for
    // all other text.
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineHeight = metrics.height();

    QFont titleFont = font();
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(text);
    painter.drawText(QRect(0, 4, width(), lineHeight + 4), Qt::AlignCenter, data_.title);
    painter.setFont(font());

    if (data_.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Немає даних для графіка."));
        return;
    }

    // Legend under the title.
    int legendX = 0;
    QList<QPair<QColor, QString>> legend;
    if (!data_.bars.isEmpty()) {
        legend.append({kBarColour, data_.barsName});
    }
    if (!data_.line.isEmpty()) {
        legend.append({kLineColour, data_.lineName});
    }
    if (!data_.line2.isEmpty()) {
        legend.append({kLine2Colour, data_.line2Name});
    }
    // An entry takes a 14 pixel swatch, a gap of 4, the name and 16 of space. Names 40 and 60 wide
    // make 168, so in a widget 520 wide the legend starts at 176. The drawing loop must advance by
    // the same sum.
    int legendWidth = 0;
    for (const auto& entry : legend) {
        legendWidth += 18 + metrics.horizontalAdvance(entry.second) + 16;
    }
    legendX = (width() - legendWidth) / 2;
    const int legendY = 8 + lineHeight;
    for (const auto& [colour, name] : legend) {
        painter.fillRect(QRect(legendX, legendY + lineHeight / 4, 14, lineHeight / 2), colour);
        painter.setPen(text);
        painter.drawText(QPoint(legendX + 18, legendY + metrics.ascent()), name);
        legendX += 18 + metrics.horizontalAdvance(name) + 16;
    }

    // Plot area: room for the labels and titles of the axes that are there.
    const bool leftBars = !data_.bars.isEmpty();
    // The right-hand axis is the second line's, or the line's when it is put there.
    const bool second = !data_.line2.isEmpty();
    const bool rightLine = second || (!data_.line.isEmpty() && data_.lineOnRight);
    const double rightMin = second ? data_.line2Min : data_.lineMin;
    const double rightMax = second ? data_.line2Max : data_.lineMax;
    const QString rightTitle = second ? data_.line2AxisTitle : data_.lineAxisTitle;
    const double barMax = leftBars ? *std::max_element(data_.bars.begin(), data_.bars.end()) : 0;
    // For a highest bar of 480 the step is 100, and 480 × 1.05 needs six steps, so the axis ends
    // at 600. With bars of zero, the minimum of one step keeps barTop above zero for the division
    // by it.
    const double barStep = niceStep(barMax);
    // Some room above the highest bar, so it never meets the frame.
    const double barTop = barStep * std::max(1.0, std::ceil(barMax * 1.05 / barStep));
    // A range below 5 puts less than one unit between grid lines, where whole numbers would
    // repeat: 51 to 54 goes up in steps of 0.6.
    const int lineDecimals = data_.lineMax - data_.lineMin < 5 ? 1 : 0;
    const int rightDecimals = rightMax - rightMin < 5 ? 1 : 0;
    const int leftLabelWidth = leftBars
                                   ? metrics.horizontalAdvance(number(barTop, 0))
                                   : metrics.horizontalAdvance(number(data_.lineMax, lineDecimals));
    const int rightLabelWidth =
        rightLine ? metrics.horizontalAdvance(number(rightMax, rightDecimals)) : 0;
    // The rotated title takes a line height at the side and the labels their measured width;
    // below, two lines hold the axis labels and the x title.
    const QRectF plot(QPointF(lineHeight + leftLabelWidth + 14, legendY + lineHeight + 10),
                      QPointF(width() - (rightLine ? lineHeight + rightLabelWidth + 14 : 16),
                              height() - 2 * lineHeight - 14));
    // In a small widget the rectangle can shrink to nothing or turn inside out; the title and
    // legend already drawn stay.
    if (plot.width() < 20 || plot.height() < 20) {
        return;
    }

    // Grid and left-hand axis labels.
    painter.setPen(kGridColour);
    for (int i = 0; i <= kTicks; ++i) {
        const double y = plot.bottom() - plot.height() * i / kTicks;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(text);
    for (int i = 0; i <= kTicks; ++i) {
        const double y = plot.bottom() - plot.height() * i / kTicks;
        const QString left =
            leftBars ? number(barTop * i / kTicks, 0)
                     : number(data_.lineMin + (data_.lineMax - data_.lineMin) * i / kTicks,
                              lineDecimals);
        painter.drawText(QRectF(plot.left() - leftLabelWidth - 8, y - lineHeight / 2.0,
                                leftLabelWidth + 4, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, left);
        // Both scales are divided into the same kTicks parts, so one grid line can be read on
        // either axis.
        if (rightLine) {
            const QString right =
                number(rightMin + (rightMax - rightMin) * i / kTicks, rightDecimals);
            painter.drawText(
                QRectF(plot.right() + 4, y - lineHeight / 2.0, rightLabelWidth + 4, lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter, right);
        }
    }
    drawRotated(painter, QPointF(lineHeight / 2.0 + 2, plot.center().y()), -90,
                leftBars ? data_.barsAxisTitle : data_.lineAxisTitle);
    if (rightLine) {
        drawRotated(painter, QPointF(width() - lineHeight / 2.0 - 2, plot.center().y()), 90,
                    rightTitle);
    }
    // No brush is set yet, so this draws only the frame and leaves the grid visible.
    painter.drawRect(plot);

    // Where each point sits across.
    QList<double> xs;
    // The builders fill either categories or times, so this is the size of the list in use. The
    // category loops index categories up to count, so times must not be longer when both are set.
    const qsizetype count = std::max(data_.categories.size(), data_.times.size());
    if (!data_.categories.isEmpty()) {
        // Ten tiers in a plot 500 wide get slots of 50, with centres 25, 75 and so on from the
        // left edge and bars 30 wide.
        const double slot = plot.width() / static_cast<double>(count);
        for (qsizetype i = 0; i < count; ++i) {
            xs.append(plot.left() + slot * (static_cast<double>(i) + 0.5));
        }
        for (qsizetype i = 0; i < count; ++i) {
            painter.drawText(QRectF(xs[i] - slot / 2, plot.bottom() + 2, slot, lineHeight),
                             Qt::AlignCenter, data_.categories[i]);
        }
        if (leftBars) {
            const double barWidth = slot * 0.6;
            for (qsizetype i = 0; i < data_.bars.size() && i < count; ++i) {
                const double h = plot.height() * data_.bars[i] / barTop;
                painter.fillRect(QRectF(xs[i] - barWidth / 2, plot.bottom() - h, barWidth, h),
                                 kBarColour);
            }
        }
    } else {
        xs = timePositions(data_.times, plot);
        for (const ChartLabel& label : timeAxisLabels(data_.times, plot, metrics)) {
            painter.drawText(label.rect, Qt::AlignCenter, label.text);
        }
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + lineHeight + 4, plot.width(), lineHeight),
                     Qt::AlignCenter, data_.xTitle);

    // The lines over everything else, as separate segments: Qt strokes a long path of wide
    // segments by filling its whole outline, many times slower than drawing the segments, and
    // square caps close the joints. A point without a value is passed over.
    const auto drawLine = [&](const QList<double>& values, double low, double high,
                              const QColor& colour) {
        // Index i in values and in xs is the same point. Leaving out the NaN entries here is what
        // joins the neighbours of a gap directly.
        QList<QPointF> points;
        for (qsizetype i = 0; i < values.size() && i < xs.size(); ++i) {
            if (!std::isnan(values[i])) {
                // y grows downwards, so the height is subtracted from the bottom: 52.5 on an axis
                // from 51 to 54 sits halfway up. The tiny minimum guards the division against a
                // flat range.
                points.append(QPointF(xs[i], plot.bottom() - plot.height() * (values[i] - low) /
                                                                 std::max(high - low, 1e-9)));
            }
        }
        QList<QLineF> segments;
        for (qsizetype i = 1; i < points.size(); ++i) {
            segments.append(QLineF(points[i - 1], points[i]));
        }
        // Smoothing only where it shows: the line and its points, not the grid and the bars.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap));
        painter.drawLines(segments);
        // Points are marked while they are few enough to tell apart; a long history is a line.
        if (points.size() <= kMostMarkedPoints) {
            painter.setBrush(colour);
            for (const QPointF& point : points) {
                painter.drawEllipse(point, 3.5, 3.5);
            }
        }
    };
    if (!data_.line.isEmpty()) {
        drawLine(data_.line, data_.lineMin, data_.lineMax, kLineColour);
    }
    if (second) {
        drawLine(data_.line2, data_.line2Min, data_.line2Max, kLine2Colour);
    }
}
