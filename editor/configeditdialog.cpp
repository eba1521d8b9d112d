#include "editor/configeditdialog.h"

#include "editor/cachedsizedelegate.h"
#include "editor/settingdelegate.h"
#include "editor/settingmeanings.h"
#include "editor/settingtreeitem.h"
#include "editor/settingvaluecheck.h"
#include "storage/pathtext.h"
#include "ui_configeditdialog.h"
#include "validation/plainmessagebox.h"

#include <QBrush>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <unordered_map>

namespace {

std::shared_ptr<SettingTreeItem::Look> ruleLook(const std::string& key, const SettingRule* rule)
{
    auto look = std::make_shared<SettingTreeItem::Look>();
    look->key = QString::fromStdString(key);
    look->name =
        rule && !rule->displayName.empty() ? QString::fromStdString(rule->displayName) : look->key;
    look->editable = true;
    if (rule == nullptr) {
        look->hint = QStringLiteral("Рядкове значення (правило не визначено)");
        return look;
    }
    switch (rule->type) {
    case SettingType::INTEGER: {
        const IntegerBounds bounds = integerBounds(*rule);
        look->hint = QStringLiteral("Ціле число від %1 до %2").arg(bounds.low).arg(bounds.high);
        break;
    }
    case SettingType::DOUBLE:
        look->hint = QStringLiteral("Число від %L1 до %L2 (%3 зн.)")
                         .arg(rule->minValue, 0, 'f', rule->decimals)
                         .arg(rule->maxValue, 0, 'f', rule->decimals)
                         .arg(rule->decimals);
        break;
    case SettingType::BOOL_TRUE_FALSE:
        look->hint = QStringLiteral("Виберіть true або false");
        break;
    case SettingType::BOOL_ONE_ZERO:
        look->hint = QStringLiteral("Виберіть 1 (увімк.) або 0 (вимк.)");
        break;
    case SettingType::READ_ONLY:
        look->hint = QStringLiteral("Це значення не редагується");
        look->editable = false;
        break;
    default:
        look->hint = QStringLiteral("Рядкове значення");
        break;
    }
    return look;
}

// The rule's hint, then the meaning of the value, when it has one, on a line of its own.
std::shared_ptr<const SettingTreeItem::Look>
rowLook(const std::string& category, const std::string& key, const SettingRule* rule)
{
    std::shared_ptr<SettingTreeItem::Look> look = ruleLook(key, rule);
    const QString meaning = settingMeaning(category, key);
    if (!meaning.isEmpty())
        look->hint += QLatin1Char('\n') + meaning;
    return look;
}

} // namespace

ConfigEditDialog::ConfigEditDialog(const FilteredSettings& settings,
                                   const std::filesystem::path& filePath, QWidget* parent)
    : QDialog(parent), ui(new Ui::ConfigEditDialog), filePath_(filePath), settings_(settings)
{
    ui->setupUi(this);

    QSizePolicy treePolicy = ui->settingsTreeWidget->sizePolicy();
    treePolicy.setHorizontalPolicy(QSizePolicy::Expanding);
    treePolicy.setVerticalPolicy(QSizePolicy::Expanding);
    treePolicy.setHorizontalStretch(1);
    treePolicy.setVerticalStretch(1);
    ui->settingsTreeWidget->setSizePolicy(treePolicy);

    if (layout() == nullptr)
        setupLayout();
    addMeaningsLabel();

    setWindowTitle(QStringLiteral("Редагування: ") +
                   QString::fromStdString(pathToUtf8(filePath_.filename())));

    initializeRules();

    delegate_ = new SettingDelegate(&rules_, this);
    ui->settingsTreeWidget->setItemDelegateForColumn(1, delegate_);
    ui->settingsTreeWidget->setItemDelegateForColumn(0, new CachedSizeDelegate(this));

    ui->settingsTreeWidget->setColumnCount(2);
    ui->settingsTreeWidget->setHeaderLabels(
        {QStringLiteral("Налаштування"), QStringLiteral("Значення")});
    ui->settingsTreeWidget->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->settingsTreeWidget->header()->setStretchLastSection(true);
    ui->settingsTreeWidget->setAlternatingRowColors(true);
    // Every row is one line of text in the same font size, so the view need not ask each row
    // for its height; with tens of thousands of rows that asking was most of the layout.
    ui->settingsTreeWidget->setUniformRowHeights(true);

    populateTree();

    setMinimumSize(600, 450);

    connect(ui->saveButton, &QPushButton::clicked, this, &ConfigEditDialog::onSaveClicked);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

ConfigEditDialog::~ConfigEditDialog()
{
    // An editor still open when the dialog goes would commit through the delegate while the
    // widgets are torn down, after the rules it reads are gone: the delegate goes first.
    ui->settingsTreeWidget->setItemDelegateForColumn(1, nullptr);
    delete delegate_;
    delete ui;
}

FilteredSettings ConfigEditDialog::getEditedSettings() const
{
    return settings_;
}

// The form keeps its widgets in a fixed-size container; the dialog lays them out itself so that
// the tree grows with the window.
void ConfigEditDialog::setupLayout()
{
    qDebug("ConfigEditDialog: No top-level layout found, creating default QVBoxLayout.");
    auto* mainLayout = new QVBoxLayout(this);
    // Take the widgets out of the container's layout so that only one layout manages each.
    ui->verticalLayout->removeWidget(ui->settingsTreeWidget);
    mainLayout->addWidget(ui->settingsTreeWidget);
    if (ui->saveButton && ui->cancelButton) {
        ui->verticalLayout->removeWidget(ui->saveButton);
        ui->verticalLayout->removeWidget(ui->cancelButton);
        auto* buttonLayout = new QHBoxLayout;
        buttonLayout->addItem(
            new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        buttonLayout->addWidget(ui->saveButton);
        buttonLayout->addWidget(ui->cancelButton);
        mainLayout->addLayout(buttonLayout);
    }
    setLayout(mainLayout);
}

void ConfigEditDialog::addMeaningsLabel()
{
    auto* meaningsLabel = new QLabel(settingMeaningsSummary(), this);
    meaningsLabel->setObjectName(QStringLiteral("meaningsLabel"));
    meaningsLabel->setWordWrap(true);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(box->indexOf(ui->settingsTreeWidget) + 1, meaningsLabel);
}

void ConfigEditDialog::initializeRules()
{
    rules_ = settingRulesCatalogue();
}

void ConfigEditDialog::populateTree()
{
    QTreeWidget* tree = ui->settingsTreeWidget;
    tree->clear();
    QFont boldFont = tree->font();
    boldFont.setWeight(QFont::Bold);
    for (const auto& [category, pairs] : settings_) {
        // A key's meaning depends on its category, so its rows share a look within one.
        std::unordered_map<std::string, std::shared_ptr<const SettingTreeItem::Look>> looks;
        auto* categoryItem = new QTreeWidgetItem;
        categoryItem->setText(0, QString::fromStdString(category));
        categoryItem->setFont(0, boldFont);
        categoryItem->setFlags(categoryItem->flags() & ~Qt::ItemIsEditable);

        // Rows are complete before they join the tree, so the model is told once per category.
        QList<QTreeWidgetItem*> rows;
        rows.reserve(static_cast<qsizetype>(pairs.size()));
        for (const auto& [key, value] : pairs) {
            auto [look, isNew] = looks.try_emplace(key);
            if (isNew) {
                const auto found = rules_.find(key);
                look->second =
                    rowLook(category, key, found == rules_.end() ? nullptr : &found->second);
            }
            rows.append(new SettingTreeItem(look->second, QString::fromStdString(value)));
        }
        categoryItem->addChildren(rows);
        tree->addTopLevelItem(categoryItem);
        categoryItem->setExpanded(true);
    }
    // The name column's resize mode fits it when the tree is first laid out; fitting it here as
    // well laid out every row twice.
}

void ConfigEditDialog::onSaveClicked()
{
    collectSettings();
    if (validateInputs())
        accept();
}

void ConfigEditDialog::collectSettings()
{
    FilteredSettings collected;
    QTreeWidget* tree = ui->settingsTreeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* categoryItem = tree->topLevelItem(i);
        const std::string category = categoryItem->text(0).toStdString();
        const auto previous = settings_.find(category);
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int j = 0; j < categoryItem->childCount(); ++j) {
            const QTreeWidgetItem* row = categoryItem->child(j);
            const QString key = row->data(0, Qt::UserRole).toString();
            if (key.isEmpty()) {
                qDebug().noquote() << "Collect Settings: Could not retrieve original setting key "
                                      "from UserRole for displayed name:"
                                   << row->text(0);
                continue;
            }
            std::string keyUtf8 = key.toStdString();
            std::string value = row->text(1).toStdString();
            // A value left as it was keeps its own bytes: text that is not UTF-8 does not survive
            // the way through the tree's strings. Rows stand in the order of the settings they
            // were made from.
            if (previous != settings_.end() &&
                static_cast<std::size_t>(j) < previous->second.size()) {
                const auto& [previousKey, previousValue] =
                    previous->second[static_cast<std::size_t>(j)];
                if (value != previousValue && previousKey == keyUtf8 &&
                    QString::fromStdString(previousValue) == row->text(1))
                    value = previousValue;
            }
            value = settingValueToSave(std::move(value), ruleFor(rules_, keyUtf8));
            pairs.emplace_back(std::move(keyUtf8), std::move(value));
        }
        if (!pairs.empty())
            collected[category] = std::move(pairs);
    }
    settings_ = std::move(collected);
}

bool ConfigEditDialog::validateInputs()
{
    bool valid = true;
    QStringList errors;
    QTreeWidget* tree = ui->settingsTreeWidget;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* categoryItem = tree->topLevelItem(i);
        for (int j = 0; j < categoryItem->childCount(); ++j) {
            QTreeWidgetItem* row = categoryItem->child(j);
            if (!(row->flags() & Qt::ItemIsEditable))
                continue;
            const QString key = row->data(0, Qt::UserRole).toString();
            if (key.isEmpty()) {
                qDebug().noquote() << "Validation Check: Could not retrieve original setting key "
                                      "from UserRole for displayed name:"
                                   << row->text(0);
                continue;
            }
            const QString value = row->text(1);
            if (!isValidSettingValue(value, ruleFor(rules_, key.toStdString()))) {
                errors << QStringLiteral("Неприпустиме значення для '%1': '%2'")
                              .arg(row->text(0), value);
                row->setBackground(1, QBrush(Qt::red));
                valid = false;
            } else if (row->background(1).color() == QColor(Qt::red)) {
                row->setBackground(1, QBrush());
            }
        }
    }
    if (!valid) {
        // The lines quote the values as typed, which may look like markup.
        showPlainMessage(this, QMessageBox::Warning, QStringLiteral("Помилка валідації"),
                         QStringLiteral("Неможливо зберегти. Будь ласка, виправте неприпустимі "
                                        "значення (підсвічені червоним):\n- ") +
                             errors.join(QStringLiteral("\n- ")));
    }
    return valid;
}
