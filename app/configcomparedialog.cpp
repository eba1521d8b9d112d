/*
 * Shows a tree of categories and their settings, with the game's values beside those of a chosen
 * config, and collects which of them the player wants. The constructor lays out the widgets, fills
 * the tree, writes the summary and sets the starting view before it connects the signals that
 * react to the player. fillTree leaves two records for the rest: sameRows_, the rows the filter
 * hides, and takeable_, the rows with a check box. A changed box goes through onItemChanged, which
 * keeps categories and rows in step, to updateSelection, which counts checkedSettings(). Nothing
 * is written to a file here: the result code and checkedSettings() tell the caller what was asked
 * for.
 */
#include "app/configcomparedialog.h"

#include "app/settingsview.h"
#include "editor/settingmeanings.h"
#include "editor/settingrules.h"
#include "editor/settingvaluecheck.h"
#include "storage/settingsdiff.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Resolution, refresh rate, window mode and the rest belong to the monitor they were set on.
const char* const screenCategory = "Device Settings";

// Gives null both when the whole map is absent and when it lacks the category, so the caller has
// one kind of "nothing here" to pass on. The pointer leads into the map and is good only as long
// as the map is.
template <typename Map>
const typename Map::mapped_type* categoryOf(const Map* settings, const std::string& category)
{
    if (!settings)
        return nullptr;
    const auto found = settings->find(category);
    return found == settings->end() ? nullptr : &found->second;
}

// Why a differing row cannot be taken into the game's file, the first reason that applies; empty
// when it can.
QString whyNotTakeable(const ComparedRow& row, const SettingRules& rules)
{
    // This check has to stay ahead of the last one, which dereferences chosenValue.
    if (!row.chosenValue)
        return QStringLiteral("У вибраному конфігу цього налаштування немає.");
    // A row with no value in the game and one that cannot be written share this reason. Past this
    // point gameValue is set, which fillTree relies on when it dereferences it for a row with an
    // empty reason.
    if (!row.gameValue || !row.writable)
        return QStringLiteral("Цього налаштування немає у файлі гри: його можна отримати, лише "
                              "застосувавши весь конфіг.");
    const SettingRule& rule = ruleFor(rules, *row.key);
    if (rule.type == SettingType::READ_ONLY)
        return QStringLiteral("Налаштування лише для читання.");
    // Tested last, since it needs both the chosen value and the rule; the message lists what the
    // rule allows.
    if (!isValidSettingValue(QString::fromStdString(*row.chosenValue), rule))
        return QStringLiteral("Неприпустиме значення (дозволено: %1).")
            .arg(allowedSettingValues(rule));
    return QString();
}

// UserConfig and Backup share the default title.
QString chosenColumnTitle(ConfigCompareDialog::ChosenFile chosenFile)
{
    switch (chosenFile) {
    case ConfigCompareDialog::ChosenFile::AiProposal:
        return QStringLiteral("Пропозиція AI");
    case ConfigCompareDialog::ChosenFile::LastSeen:
        return QStringLiteral("До змін");
    case ConfigCompareDialog::ChosenFile::OtherClient:
        return QStringLiteral("В іншому клієнті");
    default:
        return QStringLiteral("У вибраному конфігу");
    }
}

} // namespace

ConfigCompareDialog::ConfigCompareDialog(
    const std::optional<ConfigEditor::ReadSettings>& gameSettings,
    const FilteredSettings& chosenSettings, const QString& chosenFileName, FileBytes fileBytes,
    ChosenFile chosenFile, QWidget* parent)
    : QDialog(parent), hasGameFile_(gameSettings.has_value())
{
    // The record of the last settings is Tarnwick's own file, not one the player chose.
    setWindowTitle(chosenFile == ChosenFile::LastSeen
                       ? QStringLiteral("Зміни в налаштуваннях гри")
                       : QStringLiteral("Порівняння: ") + chosenFileName);
    buildLayout(chosenFile);

    // Each row is either counted as a difference or put into sameRows_, so the two add up to all
    // rows: 3 differing and 40 equal rows read as 3 of 43.
    const int differences = fillTree(gameSettings, chosenSettings, chosenFile);
    const int total = differences + static_cast<int>(sameRows_.size());
    // The missing game file is dealt with before the counts, which mean little with one side
    // absent. When no setting differs, the files are called the same only if the caller found
    // their bytes identical; otherwise just the known settings are.
    if (!gameSettings && chosenFile == ChosenFile::Backup)
        summaryLabel->setText(QStringLiteral("Файл налаштувань гри відсутній або пошкоджений: цю "
                                             "копію можна лише відновити повністю."));
    else if (!gameSettings)
        summaryLabel->setText(
            QStringLiteral("Файл налаштувань гри не знайдено: усі значення нові."));
    else if (differences == 0 && fileBytes == FileBytes::Identical)
        summaryLabel->setText(QStringLiteral("Файли однакові."));
    else if (differences == 0)
        summaryLabel->setText(QStringLiteral("Відомі налаштування однакові."));
    else
        summaryLabel->setText(QStringLiteral("Відмінностей: %1 з %2").arg(differences).arg(total));

    // Needs the filled tree: it measures the names, fonts and check boxes that fillTree has set.
    fitNameColumn();
    differencesOnlyCheckBox->setChecked(true);
    // Called directly because the signal is not connected yet, so checking the box alone hides
    // nothing.
    onDifferencesOnlyToggled(true);
    connect(differencesOnlyCheckBox, &QCheckBox::toggled, this,
            &ConfigCompareDialog::onDifferencesOnlyToggled);
    // Writes the first count and sets the button's first state; later ones follow from
    // itemChanged, connected below.
    updateSelection();
    connect(compareTree, &QTreeWidget::itemChanged, this, &ConfigCompareDialog::onItemChanged);
}

// Has to run before fillTree and fitNameColumn, which use the tree made here. The widgets have the
// dialog as their parent, so Qt deletes them with it.
void ConfigCompareDialog::buildLayout(ChosenFile chosenFile)
{
    setMinimumSize(760, 520);

    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    differencesOnlyCheckBox = new QCheckBox(QStringLiteral("Лише відмінності"), this);
    differencesOnlyCheckBox->setObjectName(QStringLiteral("differencesOnlyCheckBox"));

    compareTree = new QTreeWidget(this);
    compareTree->setObjectName(QStringLiteral("compareTree"));
    compareTree->setColumnCount(3);
    compareTree->setHeaderLabels({QStringLiteral("Налаштування"), QStringLiteral("Зараз у грі"),
                                  chosenColumnTitle(chosenFile)});
    // The last column takes the width that is left, and column 0 waits for fitNameColumn, which
    // can measure it only once there are rows.
    compareTree->header()->resizeSection(1, 200);
    compareTree->header()->setStretchLastSection(true);
    // Lets the tree take the height of one row for all instead of measuring each.
    compareTree->setUniformRowHeights(true);

    selectionLabel = new QLabel(this);
    selectionLabel->setObjectName(QStringLiteral("selectionLabel"));
    transferButton = new QPushButton(QStringLiteral("Перенести вибрані налаштування"), this);
    transferButton->setObjectName(QStringLiteral("transferButton"));
    applyButton = new QPushButton(chosenFile == ChosenFile::Backup
                                      ? QStringLiteral("Відновити з цієї копії")
                                      : QStringLiteral("Застосувати цей конфіг до гри"),
                                  this);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // Enter must never change the game's settings: only a click on transferButton or applyButton
    // does.
    transferButton->setAutoDefault(false);
    // Push buttons in a QDialog are auto-default from the start, so one that has the focus would
    // otherwise take Enter for itself. With this off, Enter goes to the default button, which only
    // closes.
    applyButton->setAutoDefault(false);
    closeButton->setDefault(true);
    // Ends with a code of its own, one above Accepted, so that exec() tells taking rows apart from
    // accept() and reject().
    connect(transferButton, &QPushButton::clicked, this, [this] { done(TransferRequested); });
    connect(applyButton, &QPushButton::clicked, this, [this] {
        // The callback is looked up at the click, so it can be set after construction. With none
        // set, the click accepts at once.
        if (!confirmWholeFile_ || confirmWholeFile_())
            accept();
    });
    // Hidden rather than left out, so that applyButton is a valid pointer for each kind of file.
    applyButton->setVisible(chosenFile != ChosenFile::LastSeen &&
                            chosenFile != ChosenFile::OtherClient);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* header = new QHBoxLayout;
    header->addWidget(summaryLabel);
    header->addStretch();
    header->addWidget(differencesOnlyCheckBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(selectionLabel);
    buttons->addStretch();
    buttons->addWidget(transferButton);
    buttons->addWidget(applyButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(compareTree);
    auto* meaningsLabel = new QLabel(settingMeaningsSummary(), this);
    meaningsLabel->setObjectName(QStringLiteral("meaningsLabel"));
    meaningsLabel->setWordWrap(true);
    layout->addWidget(meaningsLabel);
    layout->addLayout(buttons);
}

// Builds one top-level item for each category and one child for each pair of values. Besides the
// returned count it fills sameRows_ and takeable_, and it appends to both without clearing them,
// so it is meant to run once per dialog.
int ConfigCompareDialog::fillTree(const std::optional<ConfigEditor::ReadSettings>& gameSettings,
                                  const FilteredSettings& chosenSettings, ChosenFile chosenFile)
{
    // Both pointers are null together when there is no game file, and categoryOf passes that on
    // for each category.
    const FilteredSettings* game = gameSettings ? &gameSettings->settings : nullptr;
    const auto* writable = gameSettings ? &gameSettings->writable : nullptr;
    // The union of both sides, sorted and without duplicates: A and C in the game with B and C in
    // the config give A, B, C. A category that only one side has still gets its rows.
    std::set<std::string> categories;
    if (game)
        for (const auto& entry : *game)
            categories.insert(entry.first);
    for (const auto& entry : chosenSettings)
        categories.insert(entry.first);

    const QHash<QString, QString> names = settingDisplayNames();
    const SettingRules rules = settingRulesCatalogue();
    // Without a game file its column stays blank rather than claiming each setting is missing.
    const QString missing = game ? QStringLiteral("—") : QString();
    QFont bold = compareTree->font();
    bold.setWeight(QFont::Bold);
    const QBrush tint(QColor(255, 230, 160));
    // The text colour is set along with the tint, because a dark theme's light text would be hard
    // to read on this light background.
    const QBrush tintedText(Qt::black);

    int differences = 0;
    for (const std::string& category : categories) {
        // A friend's screen settings are the player's to choose; the player's own backups and
        // the assistant's proposal are made for this monitor.
        const bool startCleared =
            chosenFile == ChosenFile::UserConfig && category == screenCategory;
        const Qt::CheckState startState = startCleared ? Qt::Unchecked : Qt::Checked;
        auto* categoryItem = new QTreeWidgetItem({QString::fromStdString(category)});
        categoryItem->setFont(0, bold);
        QList<QTreeWidgetItem*> rows;
        bool anyTakeable = false;
        for (const ComparedRow& row :
             pairByOccurrence(categoryOf(game, category), categoryOf(writable, category),
                              categoryOf(&chosenSettings, category))) {
            const QString key = QString::fromStdString(*row.key);
            // A key without a display name is shown as it is.
            auto* item = new QTreeWidgetItem(
                {names.value(key, key),
                 row.gameValue ? QString::fromStdString(*row.gameValue) : missing,
                 row.chosenValue ? QString::fromStdString(*row.chosenValue) : QStringLiteral("—")});
            // Only a column that holds a value gets the tool tip; a dash or a blank has nothing to
            // explain.
            const QString meaning = settingMeaning(category, *row.key);
            if (row.gameValue)
                item->setToolTip(1, meaning);
            if (row.chosenValue)
                item->setToolTip(2, meaning);
            if (row.differs()) {
                ++differences;
                for (int column = 0; column < 3; ++column) {
                    item->setFont(column, bold);
                    item->setBackground(column, tint);
                    item->setForeground(column, tintedText);
                }
                // Without a game file there is nothing to take settings into.
                if (game) {
                    const QString reason = whyNotTakeable(row, rules);
                    if (reason.isEmpty()) {
                        // Setting a state is what gives the row a box. Rows that never get one
                        // have no CheckStateRole data, and onItemChanged and fitNameColumn tell
                        // the two apart by that.
                        item->setCheckState(0, startState);
                        if (startCleared)
                            item->setToolTip(0, QStringLiteral("Налаштування екрана залежать від "
                                                               "монітора: позначте, якщо вони "
                                                               "підходять і вам."));
                        // Both values can be dereferenced, since an empty reason means
                        // whyNotTakeable found them set. The occurrence tells rows with the same
                        // key apart. The item pointer stays good because the tree owns the item
                        // and no code here removes one.
                        takeable_.emplace_back(item,
                                               ChosenSetting{category, *row.key, row.occurrence,
                                                             *row.gameValue, *row.chosenValue});
                        anyTakeable = true;
                    } else {
                        item->setToolTip(0, reason);
                    }
                }
            } else {
                sameRows_.append(item);
            }
            rows.append(item);
        }
        // The rows and the category's box are put in place while the item is still outside the
        // tree, so the tree sends no signals for them.
        categoryItem->addChildren(rows);
        // A category gets a box only if one of its rows has one. Those rows all start in
        // startState, so the category's box agrees with them.
        if (anyTakeable)
            categoryItem->setCheckState(0, startState);
        compareTree->addTopLevelItem(categoryItem);
        // Expanding has an effect only once the item is in a tree, so it comes after
        // addTopLevelItem.
        categoryItem->setExpanded(true);
    }
    return differences;
}

// Reads the boxes afresh at each call, so the answer follows the tree even after the dialog has
// ended, as long as the dialog object lives.
std::vector<ChosenSetting> ConfigCompareDialog::checkedSettings() const
{
    std::vector<ChosenSetting> checked;
    for (const auto& [item, setting] : takeable_)
        if (item->checkState(0) == Qt::Checked)
            checked.push_back(setting);
    return checked;
}

// Works both ways: a category's box sets its rows, and a row's box sets its category. The signal
// comes for a change in any column, but boxes are only in column 0.
void ConfigCompareDialog::onItemChanged(QTreeWidgetItem* item, int column)
{
    if (updatingChecks_ || column != 0)
        return;
    // Each setCheckState below sends itemChanged again. Without the flag, a category clearing its
    // rows would be answered by the first cleared row changing the category back to partly
    // checked.
    updatingChecks_ = true;
    if (!item->parent()) {
        // A category's box checks or clears all its rows that have one.
        const Qt::CheckState state = item->checkState(0);
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* row = item->child(i);
            // Rows without a box are skipped, since setting a state would give them one and make
            // them look takeable.
            if (row->data(0, Qt::CheckStateRole).isValid())
                row->setCheckState(0, state);
        }
    } else if (QTreeWidgetItem* category = item->parent();
               category->data(0, Qt::CheckStateRole).isValid()) {
        // Of three boxes, none checked clears the category, one or two make it partly checked, and
        // three check it. Rows without a box are not counted, or the category could never become
        // fully checked.
        int checked = 0;
        int boxes = 0;
        for (int i = 0; i < category->childCount(); ++i) {
            const QTreeWidgetItem* row = category->child(i);
            if (!row->data(0, Qt::CheckStateRole).isValid())
                continue;
            ++boxes;
            if (row->checkState(0) == Qt::Checked)
                ++checked;
        }
        category->setCheckState(0, checked == 0       ? Qt::Unchecked
                                   : checked == boxes ? Qt::Checked
                                                      : Qt::PartiallyChecked);
    }
    // Cleared before the count is refreshed, which happens once per click however many rows have
    // changed.
    updatingChecks_ = false;
    updateSelection();
}

// Without a game file the label is blank and, as takeable_ is then empty, the button is disabled.
void ConfigCompareDialog::updateSelection()
{
    const int checked = static_cast<int>(checkedSettings().size());
    selectionLabel->setText(hasGameFile_ ? QStringLiteral("Вибрано: %1 з %2")
                                               .arg(checked)
                                               .arg(static_cast<int>(takeable_.size()))
                                         : QString());
    transferButton->setEnabled(checked > 0);
}

void ConfigCompareDialog::fitNameColumn()
{
    // What fitting the column to its contents finds, but measured once with the fonts: the
    // style's measure of each row, taken again at every layout of the tree, was a sixth of the
    // time the comparison takes to open.
    QFont boldFont = compareTree->font();
    boldFont.setWeight(QFont::Bold);
    const QFontMetrics plain(compareTree->font());
    const QFontMetrics bold(boldFont);
    const QStyle* style = compareTree->style();
    // Room on both sides of the text: a style margin of 2 pixels gives 2 * (2 + 1) = 6.
    const int margin =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, compareTree) + 1);
    const int box = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, compareTree) + margin;
    const int indent = compareTree->indentation();
    const auto width = [&](const QTreeWidgetItem* item, int depth) {
        // Categories and differing rows are bold and so wider; the item's own font says which
        // metrics fit.
        const QFontMetrics& metrics = item->font(0).bold() ? bold : plain;
        const int check = item->data(0, Qt::CheckStateRole).isValid() ? box : 0;
        // The top level is indented too: with an indentation of 20, a category starts at 20 and
        // its rows at 40.
        return (depth + 1) * indent + check + metrics.horizontalAdvance(item->text(0)) + margin;
    };
    // Starting from the heading's own width keeps the heading from being cut when all names are
    // short.
    int widest = compareTree->header()->sectionSizeHint(0);
    for (int i = 0; i < compareTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = compareTree->topLevelItem(i);
        widest = std::max(widest, width(category, 0));
        for (int j = 0; j < category->childCount(); ++j)
            widest = std::max(widest, width(category->child(j), 1));
    }
    // Leaves the column for the player to drag and keeps the header from measuring the contents
    // itself.
    compareTree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    compareTree->header()->resizeSection(0, widest + 2 * margin);
}

void ConfigCompareDialog::onDifferencesOnlyToggled(bool differencesOnly)
{
    // Rows with a check box are never in sameRows_, so the filter cannot hide a checked setting.
    // Rows go first, because the categories below are judged by them.
    for (QTreeWidgetItem* row : sameRows_)
        row->setHidden(differencesOnly);
    for (int i = 0; i < compareTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = compareTree->topLevelItem(i);
        bool anyShown = false;
        // isHidden() speaks of the row itself, not of its category, so a hidden category comes
        // back once its rows are shown again. The search stops at the first shown row.
        for (int j = 0; j < category->childCount() && !anyShown; ++j)
            anyShown = !category->child(j)->isHidden();
        category->setHidden(!anyShown);
    }
}

// Replaces an earlier callback; an empty function makes the button accept without asking.
void ConfigCompareDialog::setWholeFileConfirmation(std::function<bool()> confirm)
{
    confirmWholeFile_ = std::move(confirm);
}
