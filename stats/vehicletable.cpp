/*
 * Shows vehicles in a sortable table whose cell texts are built once, in setRows, and then only
 * read. setupVehicleTable must run on a table before fillVehicleTable, which expects to find the
 * model there. Filling resets the model, puts the sort indicator back on battles and then measures
 * the new texts. A header click reaches sort, which reorders the stored rows and moves the
 * persistent indexes with them, so a selection stays on its vehicles.
 */
#include "stats/vehicletable.h"

#include <QCollator>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <numeric>

namespace {

// The column is not checked here, so it must be below VehicleColumnCount and not negative;
// headerData tests it first.
const QString& headerText(int column)
{
    static const std::array<QString, VehicleColumnCount> headers = {
        QStringLiteral("Техніка"),    QStringLiteral("Рівень"),        QStringLiteral("Тип"),
        QStringLiteral("Нація"),      QStringLiteral("Боїв"),          QStringLiteral("Перемог, %"),
        QStringLiteral("Середня шкода"), QStringLiteral("Знак майстерності")};
    return headers[std::size_t(column)];
}

Qt::Alignment alignment(int column)
{
    switch (column) {
    case TierColumn:
        return Qt::AlignCenter;
    case BattlesColumn:
    case WinRateColumn:
    case DamageColumn:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The number a numeric column sorts by; text columns have none.
double sortKey(const VehicleRow& row, int column)
{
    switch (column) {
    case TierColumn:
        return row.tier;
    case BattlesColumn:
        return static_cast<double>(row.battles);
    case WinRateColumn:
        return row.winRate;
    case DamageColumn:
        return row.averageDamage;
    case MasteryColumn:
        return row.markOfMastery;
    default:
        return 0;
    }
}

// Lists the text columns, so a new column counts as numeric unless it is added here; without a
// case in sortKey its rows would all compare equal.
bool isNumeric(int column)
{
    return column != NameColumn && column != TypeColumn && column != NationColumn;
}

// Each column as wide as its header or its widest text. Qt's own fitting asks the delegate for
// the size of every cell; the widest text is among the longest, so only those are measured.
void fitColumns(QTableView* table, const VehicleTableModel& model)
{
    const QFontMetrics metrics(table->font());
    // Room the item view keeps around a cell's text (focus frame and margins).
    const int padding =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 8;
    // For 500 rows, 4000 cells are compared by length but at most 24 texts are measured in pixels.
    // Several are kept per column because a shorter text with wide letters can outgrow a longer
    // one.
    constexpr qsizetype measured = 3;
    for (int column = 0; column < VehicleColumnCount; ++column) {
        std::array<const QString*, measured> longest{};
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString* text = &model.text(row, column);
            // Keeps the slots longest first: a longer text takes the slot and the one it pushes
            // out tries the next. Lengths 5, 9, 7 give 5, then 9 5, then 9 7 5. Filling an empty
            // slot leaves text null, which ends the walk.
            for (auto& slot : longest) {
                if (!slot || text->size() > slot->size()) {
                    std::swap(slot, text);
                    if (!text) {
                        break;
                    }
                }
            }
        }
        int width = table->horizontalHeader()->sectionSizeHint(column);
        for (const QString* text : longest) {
            if (text) {
                // With a focus margin of 2 the padding is 2 * (2 + 1) + 8 = 14, so a text 100
                // pixels wide asks for 114.
                width = std::max(width, metrics.horizontalAdvance(*text) + padding);
            }
        }
        table->setColumnWidth(column, width);
    }
}

} // namespace

VehicleTableModel::VehicleTableModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void VehicleTableModel::setRows(const QList<VehicleRow>& rows)
{
    beginResetModel();
    rows_.clear();
    rows_.reserve(rows.size());
    for (const VehicleRow& vehicle : rows) {
        // The texts stand in VehicleColumn order, since text() and sort() index them by column;
        // the vehicle stays beside them for the numbers sortKey returns.
        rows_.append({vehicle,
                      {vehicle.name, tierText(vehicle.tier), vehicle.type, vehicle.nation,
                       QString::number(vehicle.battles), fixedTwo(vehicle.winRate),
                       fixedTwo(vehicle.averageDamage), masteryText(vehicle.markOfMastery)}});
    }
    endResetModel();
}

int VehicleTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int VehicleTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : VehicleColumnCount;
}

QVariant VehicleTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= VehicleColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return text(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(alignment(index.column()));
    }
    return {};
}

QVariant VehicleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < VehicleColumnCount) {
        return headerText(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags VehicleTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void VehicleTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= VehicleColumnCount) {
        return;
    }
    // Emitted before the persistent indexes are listed, since a selection model may create more of
    // them in response.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();

    QList<int> positions(rows_.size());
    std::iota(positions.begin(), positions.end(), 0);
    const auto less = [&](int a, int b) {
        if (isNumeric(column)) {
            return sortKey(rows_[a].vehicle, column) < sortKey(rows_[b].vehicle, column);
        }
        // Numeric mode compares runs of digits by value, so "Т-34" comes before "Т-100"; names
        // that differ only in case count as equal.
        static const QCollator collator = [] {
            QCollator c{QLocale(QLocale::Ukrainian, QLocale::Ukraine)};
            c.setCaseSensitivity(Qt::CaseInsensitive);
            c.setNumericMode(true);
            return c;
        }();
        return collator.compare(rows_[a].texts[column], rows_[b].texts[column]) < 0;
    };
    // Equal rows keep their order in either direction.
    if (order == Qt::AscendingOrder) {
        std::stable_sort(positions.begin(), positions.end(), less);
    } else {
        // Swapping the arguments keeps the comparison strict; negating less would put equal rows
        // before each other, which stable_sort does not allow.
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return less(b, a); });
    }

    QList<Row> sorted;
    sorted.reserve(rows_.size());
    // The inverse of positions, from old row to new. Battles 10, 30, 20 sorted descending give
    // positions 1, 2, 0 and newRowOf 2, 0, 1: old row 0 is now row 2.
    QList<int> newRowOf(rows_.size());
    for (int i = 0; i < positions.size(); ++i) {
        sorted.append(std::move(rows_[positions[i]]));
        newRowOf[positions[i]] = i;
    }
    rows_ = std::move(sorted);

    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(this->index(newRowOf[index.row()], index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void setupVehicleTable(QTableView* table)
{
    // The table is the model's parent and so deletes it; setModel itself takes no ownership.
    table->setModel(new VehicleTableModel(table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    // The rows come most battles first.
    table->horizontalHeader()->setSortIndicator(BattlesColumn, Qt::DescendingOrder);
    // Turning sorting on sorts at once by the current indicator, so the indicator is set first.
    table->setSortingEnabled(true);
}

void fillVehicleTable(QTableView* table, const QList<VehicleRow>& rows)
{
    auto* model = qobject_cast<VehicleTableModel*>(table->model());
    Q_ASSERT(model);
    // Sorting stays on: the rows come in the order the indicator shows, so setting the indicator
    // sorts them once more only when the player had chosen another column.
    model->setRows(rows);
    table->horizontalHeader()->setSortIndicator(BattlesColumn, Qt::DescendingOrder);
    fitColumns(table, *model);
}
