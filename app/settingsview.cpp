/*
 * Shows one file's settings as a two-column tree in a dialog and can mark that tree as out of
 * date. createSettingsView builds the dialog; followGameFile then adds a hidden row with a notice
 * and a refresh button, finding the tree by its object name. A change seen by the watch only
 * reveals the row; the file is read again when the player clicks the button. Both the first fill
 * and the refresh go through fillSettingsTree.
 */
#include "app/settingsview.h"

#include "editor/settingmeanings.h"
#include "gamefile/gamefilewatch.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rebuilds the tree from nothing, so a refresh also drops the selection and opens categories the
// player had collapsed. Headers and columns stay.
void fillSettingsTree(QTreeWidget* tree, const FilteredSettings& settings)
{
    tree->clear();
    const QHash<QString, QString> names = settingDisplayNames();
    QFont bold = tree->font();
    bold.setWeight(QFont::Bold);
    for (const auto& [category, pairs] : settings) {
        auto* categoryItem = new QTreeWidgetItem(tree);
        categoryItem->setText(0, QString::fromStdString(category));
        categoryItem->setFont(0, bold);
        for (const auto& [key, value] : pairs) {
            const QString keyText = QString::fromStdString(key);
            auto* item = new QTreeWidgetItem(categoryItem);
            item->setText(0, names.value(keyText, keyText));
            item->setText(1, QString::fromStdString(value));
            // Looked up by the raw key, not by the display name shown in the first column.
            item->setToolTip(1, settingMeaning(category, key));
        }
        categoryItem->setExpanded(true);
    }
}

} // namespace

QDialog* createSettingsView(QWidget* parent, const QString& title, const FilteredSettings& settings)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("settingsViewDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setMinimumSize(600, 500);
    auto* layout = new QVBoxLayout;

    auto* tree = new QTreeWidget;
    // followGameFile looks the tree up by this name; change both together.
    tree->setObjectName(QStringLiteral("settingsTreeWidget"));
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Налаштування"), QStringLiteral("Значення")});
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(true);
    tree->setAlternatingRowColors(true);

    fillSettingsTree(tree, settings);

    auto* closeButton = new QPushButton(QStringLiteral("Закрити"), dialog);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // accept() ends the dialog, and with WA_DeleteOnClose set that also deletes it.
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* meaningsLabel = new QLabel(settingMeaningsSummary(), dialog);
    meaningsLabel->setObjectName(QStringLiteral("meaningsLabel"));
    meaningsLabel->setWordWrap(true);

    layout->addWidget(tree);
    layout->addWidget(meaningsLabel);
    layout->addWidget(closeButton);
    // Hands the tree, created without a parent, over to the dialog, which then owns it.
    dialog->setLayout(layout);
    return dialog;
}

void followGameFile(QDialog* view, GameFileWatch* watch,
                    std::function<std::optional<FilteredSettings>()> read)
{
    auto* tree = view->findChild<QTreeWidget*>(QStringLiteral("settingsTreeWidget"));
    auto* staleLabel = new QLabel(
        QStringLiteral("Файл налаштувань гри змінився після відкриття цього вікна."), view);
    staleLabel->setObjectName(QStringLiteral("staleLabel"));
    staleLabel->setWordWrap(true);
    staleLabel->hide();
    auto* refreshButton = new QPushButton(QStringLiteral("Оновити"), view);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->hide();
    auto* stale = new QHBoxLayout;
    stale->addWidget(staleLabel, 1);
    stale->addWidget(refreshButton);
    // Under the tree.
    auto* layout = static_cast<QVBoxLayout*>(view->layout());
    // The cast relies on createSettingsView having set a QVBoxLayout. The tree is at index 0, so
    // the row goes in at 1, above the meanings label.
    layout->insertLayout(layout->indexOf(tree) + 1, stale);

    // With view as the context the connection ends when the dialog is deleted, so a watch that
    // outlives it does not reach deleted widgets.
    QObject::connect(watch, &GameFileWatch::changed, view, [staleLabel, refreshButton] {
        staleLabel->show();
        refreshButton->show();
    });
    // read is kept inside the connection, so whatever it captures must stay valid as long as the
    // view exists.
    QObject::connect(refreshButton, &QPushButton::clicked, view,
                     [tree, staleLabel, refreshButton, read = std::move(read)] {
                         const std::optional<FilteredSettings> settings = read();
                         // A file that cannot be read now stays marked as changed.
                         if (!settings)
                             return;
                         fillSettingsTree(tree, *settings);
                         // Hidden only after a successful read; a later change brings the row
                         // back.
                         staleLabel->hide();
                         refreshButton->hide();
                     });
}
