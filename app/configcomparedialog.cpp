#include "app/configcomparedialog.h"

#include "app/settingsview.h"
#include "editor/settingmeanings.h"

#include <QBrush>
#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One setting of a category on both sides; a null side lacks it.
struct ComparedRow
{
    const std::string* key = nullptr;
    const std::string* gameValue = nullptr;
    const std::string* chosenValue = nullptr;

    bool differs() const { return !gameValue || !chosenValue || *gameValue != *chosenValue; }
};

// The n-th occurrence of a key on one side meets the n-th on the other. The game's settings come
// in their order, then those only the chosen config has, in its order.
std::vector<ComparedRow> pairByOccurrence(const Pairs* game, const Pairs* chosen)
{
    std::vector<ComparedRow> rows;
    std::unordered_map<std::string_view, std::vector<std::size_t>> gameRowsOfKey;
    if (game) {
        rows.reserve(game->size());
        for (const auto& [key, value] : *game) {
            gameRowsOfKey[key].push_back(rows.size());
            rows.push_back({&key, &value, nullptr});
        }
    }
    if (chosen) {
        std::unordered_map<std::string_view, std::size_t> pairedOfKey;
        for (const auto& [key, value] : *chosen) {
            const auto found = gameRowsOfKey.find(key);
            std::size_t& paired = pairedOfKey[key];
            if (found != gameRowsOfKey.end() && paired < found->second.size())
                rows[found->second[paired++]].chosenValue = &value;
            else
                rows.push_back({&key, nullptr, &value});
        }
    }
    return rows;
}

const Pairs* categoryOf(const FilteredSettings* settings, const std::string& category)
{
    if (!settings)
        return nullptr;
    const auto found = settings->find(category);
    return found == settings->end() ? nullptr : &found->second;
}

} // namespace

ConfigCompareDialog::ConfigCompareDialog(const std::optional<FilteredSettings>& gameSettings,
                                         const FilteredSettings& chosenSettings,
                                         const QString& chosenFileName, QWidget* parent)
    : ConfigCompareDialog(gameSettings, chosenSettings, chosenFileName, FileBytes::Different,
                          parent)
{
}

ConfigCompareDialog::ConfigCompareDialog(const std::optional<FilteredSettings>& gameSettings,
                                         const FilteredSettings& chosenSettings,
                                         const QString& chosenFileName, FileBytes fileBytes,
                                         QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Порівняння: ") + chosenFileName);
    buildLayout();

    const int differences = fillTree(gameSettings, chosenSettings);
    const int total = differences + static_cast<int>(sameRows_.size());
    if (!gameSettings)
        summaryLabel->setText(
            QStringLiteral("Файл налаштувань гри не знайдено: усі значення нові."));
    else if (differences == 0 && fileBytes == FileBytes::Identical)
        summaryLabel->setText(QStringLiteral("Файли однакові."));
    else if (differences == 0)
        summaryLabel->setText(QStringLiteral("Відомі налаштування однакові."));
    else
        summaryLabel->setText(QStringLiteral("Відмінностей: %1 з %2").arg(differences).arg(total));

    differencesOnlyCheckBox->setChecked(true);
    onDifferencesOnlyToggled(true);
    connect(differencesOnlyCheckBox, &QCheckBox::toggled, this,
            &ConfigCompareDialog::onDifferencesOnlyToggled);
}

void ConfigCompareDialog::buildLayout()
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
                                  QStringLiteral("У вибраному конфігу")});
    compareTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    compareTree->header()->resizeSection(1, 200);
    compareTree->header()->setStretchLastSection(true);
    compareTree->setUniformRowHeights(true);

    applyButton = new QPushButton(QStringLiteral("Застосувати цей конфіг до гри"), this);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    closeButton = new QPushButton(QStringLiteral("Закрити"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // Enter must never replace the game's settings: only a click on applyButton does.
    applyButton->setAutoDefault(false);
    closeButton->setDefault(true);
    connect(applyButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* header = new QHBoxLayout;
    header->addWidget(summaryLabel);
    header->addStretch();
    header->addWidget(differencesOnlyCheckBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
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

int ConfigCompareDialog::fillTree(const std::optional<FilteredSettings>& gameSettings,
                                  const FilteredSettings& chosenSettings)
{
    const FilteredSettings* game = gameSettings ? &*gameSettings : nullptr;
    std::set<std::string> categories;
    if (game)
        for (const auto& entry : *game)
            categories.insert(entry.first);
    for (const auto& entry : chosenSettings)
        categories.insert(entry.first);

    const QHash<QString, QString> names = settingDisplayNames();
    // Without a game file its column stays blank rather than claiming each setting is missing.
    const QString missing = game ? QStringLiteral("—") : QString();
    QFont bold = compareTree->font();
    bold.setWeight(QFont::Bold);
    const QBrush tint(QColor(255, 230, 160));
    const QBrush tintedText(Qt::black);

    int differences = 0;
    for (const std::string& category : categories) {
        auto* categoryItem = new QTreeWidgetItem({QString::fromStdString(category)});
        categoryItem->setFont(0, bold);
        QList<QTreeWidgetItem*> rows;
        for (const ComparedRow& row :
             pairByOccurrence(categoryOf(game, category), categoryOf(&chosenSettings, category))) {
            const QString key = QString::fromStdString(*row.key);
            auto* item = new QTreeWidgetItem(
                {names.value(key, key),
                 row.gameValue ? QString::fromStdString(*row.gameValue) : missing,
                 row.chosenValue ? QString::fromStdString(*row.chosenValue) : QStringLiteral("—")});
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
            } else {
                sameRows_.append(item);
            }
            rows.append(item);
        }
        categoryItem->addChildren(rows);
        compareTree->addTopLevelItem(categoryItem);
        categoryItem->setExpanded(true);
    }
    return differences;
}

void ConfigCompareDialog::onDifferencesOnlyToggled(bool differencesOnly)
{
    for (QTreeWidgetItem* row : sameRows_)
        row->setHidden(differencesOnly);
    for (int i = 0; i < compareTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = compareTree->topLevelItem(i);
        bool anyShown = false;
        for (int j = 0; j < category->childCount() && !anyShown; ++j)
            anyShown = !category->child(j)->isHidden();
        category->setHidden(!anyShown);
    }
}
