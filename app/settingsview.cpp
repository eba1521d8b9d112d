#include "app/settingsview.h"

#include "editor/settingmeanings.h"

#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QDialog* createSettingsView(QWidget* parent, const QString& title, const FilteredSettings& settings)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("settingsViewDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setMinimumSize(600, 500);
    auto* layout = new QVBoxLayout;

    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("settingsTreeWidget"));
    tree->setColumnCount(2);
    tree->setHeaderLabels({QStringLiteral("Налаштування"), QStringLiteral("Значення")});
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(true);
    tree->setAlternatingRowColors(true);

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
            item->setToolTip(1, settingMeaning(category, key));
        }
        categoryItem->setExpanded(true);
    }

    auto* closeButton = new QPushButton(QStringLiteral("Закрити"), dialog);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    QObject::connect(closeButton, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* meaningsLabel = new QLabel(settingMeaningsSummary(), dialog);
    meaningsLabel->setObjectName(QStringLiteral("meaningsLabel"));
    meaningsLabel->setWordWrap(true);

    layout->addWidget(tree);
    layout->addWidget(meaningsLabel);
    layout->addWidget(closeButton);
    dialog->setLayout(layout);
    return dialog;
}
