#include "app/configcomparedialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <optional>

Q_DECLARE_METATYPE(FilteredSettings)

// The comparison dialog on its own: rows, pairing, marks, the filter, the summary, the buttons.
class ConfigCompareDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void layout_namesTextsAndOrder();
    void meanings_inValueTooltipsAndUnderTheTree();
    void buttons_data();
    void buttons();
};

// "Category" for a category row, "  name | game | chosen" for a setting row, with " *" after a
// row marked as differing (bold on a tinted background in every column). Hidden rows are left
// out.
static QStringList shownRows(const QTreeWidget* tree)
{
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = tree->topLevelItem(i);
        if (category->isHidden())
            continue;
        if (!category->font(0).bold() || !category->isExpanded())
            rows << QStringLiteral("category row not bold or not expanded: ") + category->text(0);
        rows << category->text(0);
        for (int j = 0; j < category->childCount(); ++j) {
            const QTreeWidgetItem* item = category->child(j);
            if (item->isHidden())
                continue;
            int marked = 0;
            for (int column = 0; column < 3; ++column)
                marked +=
                    item->font(column).bold() && item->background(column).style() != Qt::NoBrush;
            QString row =
                QStringLiteral("  %1 | %2 | %3").arg(item->text(0), item->text(1), item->text(2));
            if (marked == 3)
                row += QStringLiteral(" *");
            else if (marked != 0)
                row += QStringLiteral(" (marked in some columns only)");
            rows << row;
        }
    }
    return rows;
}

void ConfigCompareDialogTest::rows_data()
{
    QTest::addColumn<bool>("gameFileExists");
    QTest::addColumn<FilteredSettings>("game");
    QTest::addColumn<FilteredSettings>("chosen");
    QTest::addColumn<QStringList>("allRows");         // "Лише відмінності" unchecked
    QTest::addColumn<QStringList>("differencesOnly"); // as the dialog opens
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("identicalBytes"); // as the caller found the two files

    QTest::newRow("changed, same, and on one side only")
        << true
        << FilteredSettings{{"Graphics Settings", {{"TEXTURE_QUALITY", "0"}}},
                            {"Sound Settings", {{"masterVolume", "0.5"}, {"soundMode", "1"}}}}
        << FilteredSettings{{"Device Settings", {{"windowMode", "1"}}},
                            {"Sound Settings",
                             {{"soundMode", "1"}, {"bass_boost", "1"}, {"masterVolume", "0.8"}}}}
        << QStringList{"Device Settings",       "  Режим вікна | — | 1 *",
                       "Graphics Settings",     "  Якість текстур | 0 | — *",
                       "Sound Settings",        "  Загальна гучність | 0.5 | 0.8 *",
                       "  Режим звуку | 1 | 1", "  bass_boost | — | 1 *"}
        << QStringList{"Device Settings",       "  Режим вікна | — | 1 *",
                       "Graphics Settings",     "  Якість текстур | 0 | — *",
                       "Sound Settings",        "  Загальна гучність | 0.5 | 0.8 *",
                       "  bass_boost | — | 1 *"}
        << "Відмінностей: 4 з 5" << false;
    QTest::newRow("repeated keys are paired by occurrence")
        << true
        << FilteredSettings{{"Control Settings",
                             {{"sniperMode/sensitivity", "0.1"},
                              {"arcadeMode/vertInvert", "true"},
                              {"sniperMode/sensitivity", "0.2"}}}}
        << FilteredSettings{{"Control Settings",
                             {{"sniperMode/sensitivity", "0.1"},
                              {"sniperMode/sensitivity", "0.3"},
                              {"arcadeMode/vertInvert", "true"},
                              {"sniperMode/sensitivity", "0.4"}}}}
        << QStringList{"Control Settings", "  Снайперський: Чутливість миші | 0.1 | 0.1",
                       "  Аркадний: Інверсія по вертикалі | true | true",
                       "  Снайперський: Чутливість миші | 0.2 | 0.3 *",
                       "  Снайперський: Чутливість миші | — | 0.4 *"}
        << QStringList{"Control Settings", "  Снайперський: Чутливість миші | 0.2 | 0.3 *",
                       "  Снайперський: Чутливість миші | — | 0.4 *"}
        << "Відмінностей: 2 з 4" << false;
    QTest::newRow("values differ in case and white space only")
        << true << FilteredSettings{{"Device Settings", {{"gamma", "1.0"}, {"CUSTOM", "a b"}}}}
        << FilteredSettings{{"Device Settings", {{"gamma", "1"}, {"CUSTOM", "A b"}}}}
        << QStringList{"Device Settings", "  Гамма | 1.0 | 1 *", "  CUSTOM | a b | A b *"}
        << QStringList{"Device Settings", "  Гамма | 1.0 | 1 *", "  CUSTOM | a b | A b *"}
        << "Відмінностей: 2 з 2" << false;
    // Files alike in their known settings may still differ in everything else.
    QTest::newRow("same known settings, other bytes")
        << true << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}
        << QStringList{"Sound Settings", "  Загальна гучність | 0.5 | 0.5"} << QStringList()
        << "Відомі налаштування однакові." << false;
    QTest::newRow("identical files")
        << true << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}
        << QStringList{"Sound Settings", "  Загальна гучність | 0.5 | 0.5"} << QStringList()
        << "Файли однакові." << true;
    QTest::newRow("no game file: its column stays blank")
        << false << FilteredSettings()
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}, {"volume_музика", "ї"}}}}
        << QStringList{"Sound Settings", "  Загальна гучність |  | 0.5 *",
                       "  volume_музика |  | ї *"}
        << QStringList{"Sound Settings", "  Загальна гучність |  | 0.5 *",
                       "  volume_музика |  | ї *"}
        << "Файл налаштувань гри не знайдено: усі значення нові." << false;
    QTest::newRow("a game file without known settings")
        << true << FilteredSettings()
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}
        << QStringList{"Sound Settings", "  Загальна гучність | — | 0.5 *"}
        << QStringList{"Sound Settings", "  Загальна гучність | — | 0.5 *"} << "Відмінностей: 1 з 1"
        << false;
}

void ConfigCompareDialogTest::rows()
{
    QFETCH(bool, gameFileExists);
    QFETCH(FilteredSettings, game);
    QFETCH(FilteredSettings, chosen);
    QFETCH(QStringList, allRows);
    QFETCH(QStringList, differencesOnly);
    QFETCH(QString, summary);
    QFETCH(bool, identicalBytes);

    ConfigCompareDialog dialog(gameFileExists ? std::optional<FilteredSettings>(game)
                                              : std::nullopt,
                               chosen, QStringLiteral("my.xml"),
                               identicalBytes ? ConfigCompareDialog::FileBytes::Identical
                                              : ConfigCompareDialog::FileBytes::Different);
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    auto* filter = dialog.findChild<QCheckBox*>(QStringLiteral("differencesOnlyCheckBox"));
    QVERIFY(tree && filter);

    QVERIFY(filter->isChecked());
    QCOMPARE(shownRows(tree), differencesOnly);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("summaryLabel"))->text(), summary);

    filter->click();
    QVERIFY(!filter->isChecked());
    QCOMPARE(shownRows(tree), allRows);
    filter->click();
    QCOMPARE(shownRows(tree), differencesOnly);
}

void ConfigCompareDialogTest::layout_namesTextsAndOrder()
{
    ConfigCompareDialog dialog(FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}},
                               FilteredSettings{{"Sound Settings", {{"masterVolume", "1"}}}},
                               QStringLiteral("конфіг 50%.xml"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Порівняння: конфіг 50%.xml"));
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    const QTreeWidgetItem* header = tree->headerItem();
    QCOMPARE(tree->columnCount(), 3);
    QCOMPARE((QStringList{header->text(0), header->text(1), header->text(2)}),
             (QStringList{"Налаштування", "Зараз у грі", "У вибраному конфігу"}));
    QCOMPARE(dialog.findChild<QCheckBox*>(QStringLiteral("differencesOnlyCheckBox"))->text(),
             QStringLiteral("Лише відмінності"));
    auto* apply = dialog.findChild<QPushButton*>(QStringLiteral("applyButton"));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("closeButton"));
    QCOMPARE(apply->text(), QStringLiteral("Застосувати цей конфіг до гри"));
    QCOMPARE(close->text(), QStringLiteral("Закрити"));

    // Summary and filter above the tree, the two buttons below it, apply left of close; every
    // text fits its widget.
    auto* summary = dialog.findChild<QLabel*>(QStringLiteral("summaryLabel"));
    auto* filter = dialog.findChild<QCheckBox*>(QStringLiteral("differencesOnlyCheckBox"));
    QVERIFY(summary->geometry().bottom() < tree->geometry().top());
    QVERIFY(filter->geometry().bottom() < tree->geometry().top());
    QVERIFY(summary->geometry().right() < filter->geometry().left());
    QVERIFY(apply->geometry().top() > tree->geometry().bottom());
    QVERIFY(apply->geometry().right() < close->geometry().left());
    for (QWidget* widget : {static_cast<QWidget*>(summary), static_cast<QWidget*>(filter),
                            static_cast<QWidget*>(apply), static_cast<QWidget*>(close)})
        QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(widget->objectName()));
    QVERIFY(dialog.width() >= 700 && dialog.height() >= 450);
    QVERIFY(tree->header()->sectionSize(0) >=
            tree->fontMetrics().horizontalAdvance(QStringLiteral("Загальна гучність")));
}

void ConfigCompareDialogTest::meanings_inValueTooltipsAndUnderTheTree()
{
    const FilteredSettings game{
        {"Graphics Settings",
         {{"TEXTURE_QUALITY", "2"}, {"HAVOK_ENABLED", "1"}, {"graphicsSettingsVersion", "3"}}},
        {"Device Settings", {{"windowMode", "1"}}}};
    const FilteredSettings chosen{
        {"Graphics Settings",
         {{"TEXTURE_QUALITY", "0"}, {"graphicsSettingsVersion", "3"}, {"OBJECT_LOD", "4"}}},
        {"Device Settings", {{"windowMode", "0"}}}};
    ConfigCompareDialog dialog(game, chosen, QStringLiteral("c.xml"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    dialog.findChild<QCheckBox*>(QStringLiteral("differencesOnlyCheckBox"))->setChecked(false);

    // "name | game | chosen | game's tooltip | chosen's tooltip"; a side without the setting has
    // no value and no meaning.
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            const QTreeWidgetItem* row = tree->topLevelItem(i)->child(j);
            rows << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                        .arg(row->text(0), row->text(1), row->text(2), row->toolTip(1),
                             row->toolTip(2));
        }
    const QString quality = QStringLiteral("0 — найвища якість, більше число — нижча якість");
    QCOMPARE(rows, (QStringList{
                       "Режим вікна | 1 | 0 |  | ",
                       "Якість текстур | 2 | 0 | " + quality + " | " + quality,
                       "Фізика руйнувань Havok | 1 | — | 1 — увімкнено, 0 — вимкнено | ",
                       "Версія налаштувань графіки | 3 | 3 |  | ",
                       "Деталізація об'єктів | — | 4 |  | 0 — Ультра, 1 — Максимальна, 2 — "
                       "Висока, 3 — Середня, 4 — Низька",
                   }));

    auto* meanings = dialog.findChild<QLabel*>(QStringLiteral("meaningsLabel"));
    QVERIFY(meanings);
    QCOMPARE(meanings->text(),
             QStringLiteral("Графіка: 0 — найвища якість, більше число — нижча якість; "
                            "перемикачі: 1 — увімкнено, 0 — вимкнено."));
    QVERIFY(meanings->isVisible());
    QVERIFY(meanings->geometry().top() > tree->geometry().bottom());
    QVERIFY(meanings->geometry().bottom() <
            dialog.findChild<QPushButton*>(QStringLiteral("applyButton"))->geometry().top());
}

void ConfigCompareDialogTest::buttons_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("apply") << "applyButton" << int(QDialog::Accepted);
    QTest::newRow("close") << "closeButton" << int(QDialog::Rejected);
    // Enter must not replace the game's settings by accident.
    QTest::newRow("Enter") << "enter" << int(QDialog::Rejected);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
}

void ConfigCompareDialogTest::buttons()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    ConfigCompareDialog dialog(std::nullopt, FilteredSettings{{"Sound Settings", {{"a", "1"}}}},
                               QStringLiteral("my.xml"));
    QTimer::singleShot(0, &dialog, [&] {
        if (action == QLatin1String("enter"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QPushButton*>(action)->click();
    });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(-1); });
    QCOMPARE(dialog.exec(), result);
}

QTEST_MAIN(ConfigCompareDialogTest)
#include "tst_configcomparedialog.moc"
