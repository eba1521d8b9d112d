/*
 * Builds comparison dialogs from settings held in memory and checks what each one shows and gives
 * back, with no config file read. Each case makes a dialog from the game's settings and a chosen
 * config's settings, then finds the widgets by object name, so those names are part of what is
 * tested. The tree, labels and check boxes are compared with expected text, and checkedSettings()
 * with the settings a transfer would take. Larger cases are split into a function that fills a
 * table and one of the same name that runs once for each table row. A game file that is absent is
 * passed as an empty optional, which the dialog must tell apart from a file without known
 * settings.
 */
#include "app/configcomparedialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <map>
#include <optional>
#include <vector>

// The game's settings as the reader gives them for a file that has an element for every one.
static std::optional<ConfigEditor::ReadSettings> readAsWritable(const FilteredSettings& game)
{
    // The optional returned here holds a value even when the map is empty, and so stands for a
    // game file that exists but has no known settings. A caller that means "no game file" has to
    // pass std::nullopt itself.
    ConfigEditor::ReadSettings read;
    read.settings = game;
    // The flags run parallel to the pairs of the category: flag i belongs to pair i. A key that
    // occurs twice therefore has two flags, and the sizes have to match.
    for (const auto& [category, pairs] : game)
        read.writable[category].assign(pairs.size(), true);
    return read;
}

// Qt Test stores table values by their meta-type, so a type of our own has to be declared before
// addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(FilteredSettings)
Q_DECLARE_METATYPE(ConfigCompareDialog::ChosenFile)

// The comparison dialog on its own: rows, pairing, marks, the filter, the summary, the buttons.
class ConfigCompareDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as test functions. A slot with the _data suffix is not a test
    // itself: it is called before the slot of the same name without the suffix and fills its
    // table. Renaming one of a pair without the other cuts the link.
    void rows_data();
    void rows();
    void numbersWrittenTwoWays_data();
    void numbersWrittenTwoWays();
    void layout_namesTextsAndOrder();
    void meanings_inValueTooltipsAndUnderTheTree();
    void buttons_data();
    void buttons();
    void takeable_data();
    void takeable();
    void selection_categoryBoxAndCount();
    void selection_noGameFileNoBoxes();
    void screenRows_startClearedOnlyForAUserConfig_data();
    void screenRows_startClearedOnlyForAUserConfig();
    void chosenFile_namesTheButtonAndColumn_data();
    void chosenFile_namesTheButtonAndColumn();
};

// "Category" for a category row, "  name | game | chosen" for a setting row, with " *" after a
// row marked as differing (bold on a tinted background in every column). Hidden rows are left
// out.
static QStringList shownRows(const QTreeWidget* tree)
{
    // Walks the two levels of the tree, categories and then their settings, and flattens them to
    // text, so that one QCOMPARE checks order, values, marks and visibility together.
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = tree->topLevelItem(i);
        // A hidden category is skipped along with its rows. A visible category whose rows are all
        // hidden would still leave its name in the list, so the cases that expect an empty list
        // also require the dialog to hide such a category.
        if (category->isHidden())
            continue;
        // A wrongly styled category adds a line of its own to the result. The caller's comparison
        // then fails and prints what was wrong, without a check being needed in this helper.
        if (!category->font(0).bold() || !category->isExpanded())
            rows << QStringLiteral("category row not bold or not expanded: ") + category->text(0);
        rows << category->text(0);
        for (int j = 0; j < category->childCount(); ++j) {
            const QTreeWidgetItem* item = category->child(j);
            if (item->isHidden())
                continue;
            // Counts the columns that have both the bold font and a background brush; bold alone
            // or a brush alone adds nothing. A count of 3 is a marked row, 0 an unmarked one, and
            // 1 or 2 means the marking did not reach the whole row, which gets a text that no
            // expected list contains.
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
    // Values are streamed into a table row in the order of these columns, while QFETCH later finds
    // them by name and type. A new column has to be added at the same place in each row below.
    QTest::addColumn<bool>("gameFileExists");
    QTest::addColumn<FilteredSettings>("game");
    QTest::addColumn<FilteredSettings>("chosen");
    QTest::addColumn<QStringList>("allRows");         // "Лише відмінності" unchecked
    QTest::addColumn<QStringList>("differencesOnly"); // as the dialog opens
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("identicalBytes"); // as the caller found the two files

    // Categories come out sorted by name, whichever side has them. Inside one, the game's order
    // leads and settings found only in the chosen config follow: the chosen side lists soundMode,
    // bass_boost, masterVolume, yet the rows are masterVolume, soundMode, bass_boost. Four of the
    // five rows differ, since a setting missing on one side counts as a difference; only soundMode
    // is the same. A key without a known label, such as bass_boost, is shown as it is.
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
    // The n-th occurrence of a key on one side meets the n-th on the other, whatever stands
    // between them. Here 0.1 meets 0.1, the game's 0.2 meets 0.3, and the third chosen value, 0.4,
    // has no partner and gets a dash. That makes four rows, two of them different.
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
    // The game reads "1.0" and "1" as one number; text stays text, its case too.
    QTest::newRow("a number written another way, a text in another case")
        << true << FilteredSettings{{"Device Settings", {{"gamma", "1.0"}, {"CUSTOM", "a b"}}}}
        << FilteredSettings{{"Device Settings", {{"gamma", "1"}, {"CUSTOM", "A b"}}}}
        << QStringList{"Device Settings", "  Гамма | 1.0 | 1", "  CUSTOM | a b | A b *"}
        << QStringList{"Device Settings", "  CUSTOM | a b | A b *"} << "Відмінностей: 1 з 2"
        << false;
    // Files alike in their known settings may still differ in everything else.
    QTest::newRow("same known settings, other bytes")
        << true << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}
        << QStringList{"Sound Settings", "  Загальна гучність | 0.5 | 0.5"} << QStringList()
        << "Відомі налаштування однакові." << false;
    // The settings are the same as in the case before; only the caller's finding about the bytes
    // changes. The dialog cannot tell the two cases apart from the settings, so the summary has to
    // follow that flag.
    QTest::newRow("identical files")
        << true << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}
        << QStringList{"Sound Settings", "  Загальна гучність | 0.5 | 0.5"} << QStringList()
        << "Файли однакові." << true;
    // With no game file the game's column is blank, not a dash, since a dash says that an existing
    // file lacks the setting. All rows still count as different, so the filter hides none, and the
    // summary names the absent file where the count would be.
    QTest::newRow("no game file: its column stays blank")
        << false << FilteredSettings()
        << FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}, {"volume_музика", "ї"}}}}
        << QStringList{"Sound Settings", "  Загальна гучність |  | 0.5 *",
                       "  volume_музика |  | ї *"}
        << QStringList{"Sound Settings", "  Загальна гучність |  | 0.5 *",
                       "  volume_музика |  | ї *"}
        << "Файл налаштувань гри не знайдено: усі значення нові." << false;
    // The counterpart of the case above: the game's map is just as empty, but the file exists, so
    // the column shows a dash and the summary goes back to counting, 1 of 1.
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

    // An empty optional is the only way the dialog learns that there is no game file; an empty map
    // inside a ReadSettings would mean something else.
    ConfigCompareDialog dialog(gameFileExists ? readAsWritable(game) : std::nullopt, chosen,
                               QStringLiteral("my.xml"),
                               identicalBytes ? ConfigCompareDialog::FileBytes::Identical
                                              : ConfigCompareDialog::FileBytes::Different,
                               ConfigCompareDialog::ChosenFile::UserConfig);
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    auto* filter = dialog.findChild<QCheckBox*>(QStringLiteral("differencesOnlyCheckBox"));
    QVERIFY(tree && filter);

    // The filter is on when the dialog opens, so the first comparison is made against the shorter
    // list, before anything is clicked.
    QVERIFY(filter->isChecked());
    QCOMPARE(shownRows(tree), differencesOnly);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("summaryLabel"))->text(), summary);

    // Clicking twice covers both directions: the first click has to bring the equal rows back in
    // their places, the second has to hide them again and leave the list as it was at the start.
    filter->click();
    QVERIFY(!filter->isChecked());
    QCOMPARE(shownRows(tree), allRows);
    filter->click();
    QCOMPARE(shownRows(tree), differencesOnly);
}

void ConfigCompareDialogTest::numbersWrittenTwoWays_data()
{
    // Each row gives two spellings and whether they stand for different numbers. The same flag
    // then decides the marks, the count, the filter and the check boxes in the test.
    QTest::addColumn<QString>("gameValue");
    QTest::addColumn<QString>("chosenValue");
    QTest::addColumn<bool>("differs");

    QTest::newRow("the game's own form") << "0.300000"
                                         << "0.3" << false;
    QTest::newRow("the game's own form on the chosen side") << "0.3"
                                                            << "0.300000" << false;
    QTest::newRow("a whole number with a point") << "1"
                                                 << "1.0" << false;
    // Zeros are added at both ends at once: one trailing zero on the game's side and one leading
    // zero on the chosen side. Comparing the text, or trimming only one end, would report a
    // difference.
    QTest::newRow("zeros around the number") << "0.50"
                                             << "00.5" << false;
    QTest::newRow("no zero before the point") << ".5"
                                              << "0.500000" << false;
    // The values are apart by one unit in the sixth decimal and still have to count as different,
    // so the comparison may not round to fewer decimals or use a wide tolerance.
    QTest::newRow("another number in the game's form") << "0.300001"
                                                       << "0.3" << true;
    QTest::newRow("another number, as short") << "0.3"
                                              << "0.4" << true;
}

// The volume is written two ways; the music differs in every case. Count, marks, the filter and
// the ticked rows all take the game's reading of the number.
void ConfigCompareDialogTest::numbersWrittenTwoWays()
{
    QFETCH(QString, gameValue);
    QFETCH(QString, chosenValue);
    QFETCH(bool, differs);
    // volume_music differs in each case, so the category has a visible row and a check box even
    // when the volume counts as equal. Without it the equal cases would leave an empty tree and
    // show less.
    const FilteredSettings game{
        {"Sound Settings", {{"masterVolume", gameValue.toStdString()}, {"volume_music", "0.5"}}}};
    const FilteredSettings chosen{
        {"Sound Settings", {{"masterVolume", chosenValue.toStdString()}, {"volume_music", "0.9"}}}};
    ConfigCompareDialog dialog(readAsWritable(game), chosen, QStringLiteral("copy.xml"),
                               ConfigCompareDialog::FileBytes::Different,
                               ConfigCompareDialog::ChosenFile::Backup);
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    auto* filter = dialog.findChild<QCheckBox*>(QStringLiteral("differencesOnlyCheckBox"));

    // The row must show both spellings exactly as given. Only the comparison reads them as
    // numbers; the text on screen is not brought to one form.
    const QString volume =
        QStringLiteral("  Загальна гучність | %1 | %2").arg(gameValue, chosenValue);
    const QString music = QStringLiteral("  Гучність: Музика | 0.5 | 0.9 *");
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("summaryLabel"))->text(),
             differs ? QStringLiteral("Відмінностей: 2 з 2")
                     : QStringLiteral("Відмінностей: 1 з 2"));
    QCOMPARE(shownRows(tree), differs ? (QStringList{"Sound Settings", volume + " *", music})
                                      : (QStringList{"Sound Settings", music}));
    // With the filter off the volume row is there in each case, and only its mark depends on
    // whether the numbers differ.
    filter->click();
    QCOMPARE(shownRows(tree),
             (QStringList{"Sound Settings", volume + (differs ? " *" : ""), music}));

    // A ChosenSetting lists the category, the key, the occurrence of that key, the game's value
    // and the chosen value. The number is not the row's position: volume_music is the second row
    // here and still has 0, as its key occurs once.
    std::vector<ChosenSetting> ticked{{"Sound Settings", "volume_music", 0, "0.5", "0.9"}};
    // The volume goes to the front because checkedSettings() follows the order of the rows, and
    // masterVolume stands before volume_music. Its values are expected as written, so "0.300000"
    // is not shortened.
    if (differs)
        ticked.insert(ticked.begin(), {"Sound Settings", "masterVolume", 0, gameValue.toStdString(),
                                       chosenValue.toStdString()});
    QVERIFY(dialog.checkedSettings() == ticked);
    // An item has a check box only if it holds data for the check state role. checkState() would
    // return Unchecked both for a cleared box and for none at all, so the tests ask for the role's
    // data wherever the absence of a box matters.
    QCOMPARE(tree->topLevelItem(0)->child(0)->data(0, Qt::CheckStateRole).isValid(), differs);
    // The second number counts the rows that can be taken, not all rows. An equal volume has no
    // box, so the total falls from 2 to 1.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("selectionLabel"))->text(),
             differs ? QStringLiteral("Вибрано: 2 з 2") : QStringLiteral("Вибрано: 1 з 1"));
}

void ConfigCompareDialogTest::layout_namesTextsAndOrder()
{
    // The file name has Cyrillic letters, a space and a percent sign, and has to reach the window
    // title unchanged.
    ConfigCompareDialog dialog(
        readAsWritable(FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}),
        FilteredSettings{{"Sound Settings", {{"masterVolume", "1"}}}},
        QStringLiteral("конфіг 50%.xml"), ConfigCompareDialog::FileBytes::Different,
        ConfigCompareDialog::ChosenFile::UserConfig);
    dialog.show();
    // The geometry checks below need a finished layout. Before the window is shown, child widgets
    // may still have their initial positions and sizes, and the comparisons would mean nothing.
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
    // geometry() is relative to the parent widget, so these comparisons hold only while the
    // summary, filter, tree and buttons share one parent. Moving some of them into a container
    // widget would call for mapped coordinates here.
    QVERIFY(summary->geometry().bottom() < tree->geometry().top());
    QVERIFY(filter->geometry().bottom() < tree->geometry().top());
    QVERIFY(summary->geometry().right() < filter->geometry().left());
    QVERIFY(apply->geometry().top() > tree->geometry().bottom());
    QVERIFY(apply->geometry().right() < close->geometry().left());
    // A widget narrower than its size hint may cut its text off. The object name is passed as the
    // message because the same check runs for four widgets, and a failure has to say which one it
    // was.
    for (QWidget* widget : {static_cast<QWidget*>(summary), static_cast<QWidget*>(filter),
                            static_cast<QWidget*>(apply), static_cast<QWidget*>(close)})
        QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(widget->objectName()));
    QVERIFY(dialog.width() >= 700 && dialog.height() >= 450);
    // This is a lower bound for the name column, taken from one long label. The row's indentation
    // and check box need room in the same column on top of the text.
    QVERIFY(tree->header()->sectionSize(0) >=
            tree->fontMetrics().horizontalAdvance(QStringLiteral("Загальна гучність")));
}

void ConfigCompareDialogTest::meanings_inValueTooltipsAndUnderTheTree()
{
    // The settings are picked for the kinds of meaning they have: a quality scale, an on/off
    // switch and a list of named levels, next to two that have none. HAVOK_ENABLED is only on the
    // game's side and OBJECT_LOD only on the chosen one, which shows that a tooltip goes with a
    // value that is there.
    const FilteredSettings game{
        {"Graphics Settings",
         {{"TEXTURE_QUALITY", "2"}, {"HAVOK_ENABLED", "1"}, {"graphicsSettingsVersion", "3"}}},
        {"Device Settings", {{"windowMode", "1"}}}};
    const FilteredSettings chosen{
        {"Graphics Settings",
         {{"TEXTURE_QUALITY", "0"}, {"graphicsSettingsVersion", "3"}, {"OBJECT_LOD", "4"}}},
        {"Device Settings", {{"windowMode", "0"}}}};
    ConfigCompareDialog dialog(readAsWritable(game), chosen, QStringLiteral("c.xml"),
                               ConfigCompareDialog::FileBytes::Different,
                               ConfigCompareDialog::ChosenFile::UserConfig);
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
            // The form of arg() that takes several strings fills all places in one pass, so a
            // percent sign inside a value or tooltip cannot be taken for a later placeholder.
            rows << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                        .arg(row->text(0), row->text(1), row->text(2), row->toolTip(1),
                             row->toolTip(2));
        }
    const QString quality = QStringLiteral("0 — найвища якість, більше число — нижча якість");
    // The quality meaning is given on both sides, the Havok one only beside the game's value, and
    // the list of levels only beside the chosen value. The window mode and the version have empty
    // tooltips even though both sides have a value.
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
    // The line under the tree holds only the two general rules, for quality numbers and for
    // switches. The named levels of OBJECT_LOD are left to its tooltip, although that setting is
    // in the comparison too.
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
    // For the buttons, the action is the object name and is looked up directly; "enter" and
    // "escape" are words of this test that stand for key presses.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    // The casts turn the dialog codes into plain int, as Qt Test requires a streamed value to have
    // the type of its column. The caller learns which action was chosen from the value exec()
    // returns, so the transfer needs a code apart from Accepted and Rejected.
    QTest::newRow("apply") << "applyButton" << int(QDialog::Accepted);
    QTest::newRow("transfer") << "transferButton" << ConfigCompareDialog::TransferRequested;
    QTest::newRow("close") << "closeButton" << int(QDialog::Rejected);
    // Enter must not replace the game's settings by accident.
    QTest::newRow("Enter") << "enter" << int(QDialog::Rejected);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
}

void ConfigCompareDialogTest::buttons()
{
    QFETCH(QString, action);
    QFETCH(int, result);
    // A row is checked, so the transfer is enabled; Enter still takes nothing.
    ConfigCompareDialog dialog(
        readAsWritable(FilteredSettings{{"Sound Settings", {{"masterVolume", "0.5"}}}}),
        FilteredSettings{{"Sound Settings", {{"masterVolume", "0.8"}}}}, QStringLiteral("my.xml"),
        ConfigCompareDialog::FileBytes::Different, ConfigCompareDialog::ChosenFile::UserConfig);
    // Makes sure the transfer really is possible here. With a disabled button, the Enter case
    // would pass without showing that Enter leaves the transfer alone.
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("transferButton"))->isEnabled());
    // exec() blocks until the dialog closes, so the input has to be queued before it. The timer
    // fires once the dialog's own event loop is running. Capturing by reference works because
    // exec() returns before these variables go out of scope.
    QTimer::singleShot(0, &dialog, [&] {
        if (action == QLatin1String("enter"))
            QTest::keyClick(&dialog, Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QPushButton*>(action)->click();
    });
    // A way out if the action does not close the dialog: after five seconds it ends with -1, which
    // matches no expected result, so the case fails and the run does not hang. The dialog is the
    // timer's context, so a dialog that has already gone is not touched.
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(-1); });
    QCOMPARE(dialog.exec(), result);
}

using Writable = std::map<std::string, std::vector<bool>>;
// The alias is needed as well as the declaration: the comma between the map's template arguments
// would split the macro's argument in two.
Q_DECLARE_METATYPE(Writable)

static QTreeWidgetItem* onlyRow(const QTreeWidget* tree, int row = 0)
{
    // Needs a tree with at least one category, as topLevelItem(0) is used without a null check.
    // Rows are counted with the hidden ones included.
    return tree->topLevelItem(0)->child(row);
}

void ConfigCompareDialogTest::takeable_data()
{
    // An empty writable map means that each of the game's entries can be written; only cases that
    // need a false flag give one. A row that cannot be taken has its reason in the tooltip, except
    // when both sides are equal, where there is nothing to explain.
    QTest::addColumn<FilteredSettings>("game");
    QTest::addColumn<Writable>("writable");
    QTest::addColumn<FilteredSettings>("chosen");
    QTest::addColumn<int>("row");         // the row looked at in the one category
    QTest::addColumn<QString>("tooltip"); // empty: the row has a check box, checked
    QTest::addColumn<bool>("hasBox");

    const QString noGame = QStringLiteral(
        "Цього налаштування немає у файлі гри: його можна отримати, лише застосувавши весь "
        "конфіг.");
    // These two helpers wrap a list of pairs in a single category, which keeps each case to one
    // category as the test expects. An empty list still gives the category, just without pairs, so
    // "lacks it" is not the same as an empty map.
    const auto sound = [](std::vector<std::pair<std::string, std::string>> pairs) {
        return FilteredSettings{{"Sound Settings", std::move(pairs)}};
    };
    const auto graphics = [](std::vector<std::pair<std::string, std::string>> pairs) {
        return FilteredSettings{{"Graphics Settings", std::move(pairs)}};
    };
    QTest::newRow("differs, valid") << sound({{"masterVolume", "0.5"}}) << Writable()
                                    << sound({{"masterVolume", "0.8"}}) << 0 << "" << true;
    // A comma passes the check of the value, and the test then expects "0,8" back from
    // checkedSettings() as written, not changed to a point.
    QTest::newRow("decimal comma is valid") << sound({{"masterVolume", "0.5"}}) << Writable()
                                            << sound({{"masterVolume", "0,8"}}) << 0 << "" << true;
    QTest::newRow("same on both sides") << sound({{"masterVolume", "0.5"}}) << Writable()
                                        << sound({{"masterVolume", "0.5"}}) << 0 << "" << false;
    QTest::newRow("chosen config lacks it")
        << sound({{"masterVolume", "0.5"}}) << Writable() << sound({}) << 0
        << "У вибраному конфігу цього налаштування немає." << false;
    QTest::newRow("game lacks it")
        << sound({}) << Writable() << sound({{"masterVolume", "0.8"}}) << 0 << noGame << false;
    // The game's file has an entry for this key, but its flag is false, so there is nowhere to
    // write a value. It is treated as a setting the game lacks and gets the same reason.
    QTest::newRow("game's entry without activeOption")
        << graphics({{"TEXTURE_QUALITY", ""}}) << Writable{{"Graphics Settings", {false}}}
        << graphics({{"TEXTURE_QUALITY", "2"}}) << 0 << noGame << false;
    QTest::newRow("read-only") << graphics({{"graphicsSettingsVersion", "3"}}) << Writable()
                               << graphics({{"graphicsSettingsVersion", "4"}}) << 0
                               << "Налаштування лише для читання." << false;
    // The allowed range here is 0 to 4, so 9 is refused, and the tooltip names the range. The
    // setting itself could be taken with another value, as its writable flag is true.
    QTest::newRow("value refused")
        << graphics({{"TEXTURE_QUALITY", "2"}}) << Writable()
        << graphics({{"TEXTURE_QUALITY", "9"}}) << 0
        << "Неприпустиме значення (дозволено: ціле число від 0 до 4)." << false;
    // Read-only comes before the value: a refused value of a read-only setting names read-only.
    QTest::newRow("read-only with a refused value")
        << sound({{"soundMode", "1"}}) << Writable() << sound({{"soundMode", "x"}}) << 0
        << "Налаштування лише для читання." << false;
    // The game lacking it comes before read-only.
    QTest::newRow("game lacks a read-only one")
        << graphics({}) << Writable() << graphics({{"graphicsSettingsVersion", "4"}}) << 0 << noGame
        << false;
    // A key the program does not know has no rule for its value, so a text with a space is
    // accepted and the row gets a checked box.
    QTest::newRow("unknown key takes any text")
        << graphics({{"MY_LABEL", "a"}}) << Writable() << graphics({{"MY_LABEL", "b c"}}) << 0 << ""
        << true;
    // The first pair, 0.5 and 0.5, is equal and has no box. The second, 0.1 against 0.9, can be
    // taken and has to come back with occurrence 1, so that a transfer changes the second entry
    // and not the first.
    QTest::newRow("a repeated key's second occurrence")
        << sound({{"masterVolume", "0.5"}, {"masterVolume", "0.1"}}) << Writable()
        << sound({{"masterVolume", "0.5"}, {"masterVolume", "0.9"}}) << 1 << "" << true;
    // The game has one occurrence and the chosen config two. The second finds no partner, so the
    // key counts as lacking for this row even though the game has it once.
    QTest::newRow("a repeated key's second occurrence the game lacks")
        << sound({{"masterVolume", "0.5"}}) << Writable()
        << sound({{"masterVolume", "0.5"}, {"masterVolume", "0.9"}}) << 1 << noGame << false;
}

void ConfigCompareDialogTest::takeable()
{
    QFETCH(FilteredSettings, game);
    QFETCH(Writable, writable);
    QFETCH(FilteredSettings, chosen);
    QFETCH(int, row);
    QFETCH(QString, tooltip);
    QFETCH(bool, hasBox);
    // The settings are put together by hand, not with readAsWritable(), because some cases need a
    // flag that is false.
    ConfigEditor::ReadSettings read;
    read.settings = game;
    // A category without flags of its own gets true for each pair. Flags given by a case replace
    // the whole list, so there must be one for each pair.
    for (const auto& [category, pairs] : game)
        read.writable[category] = writable.count(category) ? writable.at(category)
                                                           : std::vector<bool>(pairs.size(), true);
    ConfigCompareDialog dialog(read, chosen, QStringLiteral("c.xml"),
                               ConfigCompareDialog::FileBytes::Different,
                               ConfigCompareDialog::ChosenFile::UserConfig);
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    // The dialog opens with the filter on, but the filter hides rows and does not remove them, so
    // child(row) keeps its place. In the case with the second occurrence, row 0 is hidden and row
    // 1 is still at index 1.
    const QTreeWidgetItem* item = onlyRow(tree, row);
    const QTreeWidgetItem* category = tree->topLevelItem(0);

    QCOMPARE(item->toolTip(0), tooltip);
    QCOMPARE(item->data(0, Qt::CheckStateRole).isValid(), hasBox);
    // With one box at most in the category, the category's own box has to appear and vanish
    // together with the row's.
    QCOMPARE(category->data(0, Qt::CheckStateRole).isValid(), hasBox);
    const auto* selection = dialog.findChild<QLabel*>(QStringLiteral("selectionLabel"));
    const std::vector<ChosenSetting> checked = dialog.checkedSettings();
    if (hasBox) {
        QCOMPARE(item->checkState(0), Qt::Checked);
        QCOMPARE(category->checkState(0), Qt::Checked);
        QCOMPARE(selection->text(), QStringLiteral("Вибрано: 1 з 1"));
        // The row number is used as an index on both sides and also as the occurrence. That works
        // because the cases with a box list the keys in the same order on both sides, and the only
        // one with row 1 repeats a single key. A case with two different keys would need its own
        // occurrence value.
        const auto& [key, chosenValue] = chosen.begin()->second[row];
        const std::string& gameValue = game.begin()->second[row].second;
        QCOMPARE(checked.size(), std::size_t(1));
        QVERIFY(checked[0] == (ChosenSetting{chosen.begin()->first, key, std::size_t(row),
                                             gameValue, chosenValue}));
    } else {
        // With a game file but nothing to take, the label still counts, 0 of 0. Without a game
        // file it is empty, as selection_noGameFileNoBoxes() checks.
        QCOMPARE(selection->text(), QStringLiteral("Вибрано: 0 з 0"));
        QVERIFY(checked.empty());
    }
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("transferButton"))->isEnabled(), hasBox);
}

// A comparison of a user config's or another file's Device and Sound settings as shown, with the
// widgets the selection cases look at.
struct ShownSelection
{
    // Both maps together have to give exactly the Device and Sound categories, since the two items
    // are taken by position and Device sorts before Sound. There is no wait for the window here,
    // as the selection cases read no geometry.
    ShownSelection(const FilteredSettings& game, const FilteredSettings& chosen,
                   ConfigCompareDialog::ChosenFile chosenFile)
        : dialog(readAsWritable(game), chosen, QStringLiteral("c.xml"),
                 ConfigCompareDialog::FileBytes::Different, chosenFile)
    {
        dialog.show();
        tree = dialog.findChild<QTreeWidget*>(QStringLiteral("compareTree"));
        label = dialog.findChild<QLabel*>(QStringLiteral("selectionLabel"));
        transfer = dialog.findChild<QPushButton*>(QStringLiteral("transferButton"));
        device = tree->topLevelItem(0);
        sound = tree->topLevelItem(1);
    }

    // The dialog owns the widgets and rows that the pointers below refer to, so they are valid as
    // long as this struct lives.
    ConfigCompareDialog dialog;
    QTreeWidget* tree = nullptr;
    QLabel* label = nullptr;
    QPushButton* transfer = nullptr;
    QTreeWidgetItem* device = nullptr;
    QTreeWidgetItem* sound = nullptr;
};

void ConfigCompareDialogTest::selection_categoryBoxAndCount()
{
    // Sound: three rows that can be taken and one that cannot; Device: none that can.
    const FilteredSettings game{{"Sound Settings",
                                 {{"masterVolume", "0.5"},
                                  {"volume_music", "0.5"},
                                  {"volume_gui", "0.5"},
                                  {"soundMode", "1"}}},
                                {"Device Settings", {{"windowMode", "1"}}}};
    // The two rows without a box fail for different reasons: soundMode is read-only, while
    // windowMode can be taken in general and is refused here for its value 7.
    const FilteredSettings chosen{{"Sound Settings",
                                   {{"masterVolume", "0.1"},
                                    {"volume_music", "0.2"},
                                    {"volume_gui", "0.3"},
                                    {"soundMode", "2"}}},
                                  {"Device Settings", {{"windowMode", "7"}}}};
    ShownSelection shown(game, chosen, ConfigCompareDialog::ChosenFile::UserConfig);
    QTreeWidgetItem* device = shown.device;
    QTreeWidgetItem* sound = shown.sound;
    QCOMPARE(sound->text(0), QStringLiteral("Sound Settings"));
    QVERIFY(!device->data(0, Qt::CheckStateRole).isValid());
    QVERIFY(!sound->child(3)->data(0, Qt::CheckStateRole).isValid());

    // Writes the category's state and then those of the three rows that can be taken as digits: 0
    // is unchecked, 1 partly checked, 2 checked. So "1 2 0 2" is a partly checked category with
    // its middle row cleared. The fourth row is left out because it has no box.
    const auto states = [&] {
        QStringList all{QString::number(sound->checkState(0))};
        for (int i = 0; i < 3; ++i)
            all << QString::number(sound->child(i)->checkState(0));
        return all.join(QLatin1Char(' '));
    };
    QCOMPARE(states(), QStringLiteral("2 2 2 2"));
    QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 3 з 3"));

    // Changing a state from code sends the same itemChanged signal as a click, so the category's
    // box, the count and the button have to follow here too.
    sound->child(1)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(states(), QStringLiteral("1 2 0 2"));
    QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 2 з 3"));
    QCOMPARE(shown.dialog.checkedSettings().size(), std::size_t(2));
    // volume_music has dropped out, so the entry after masterVolume is now volume_gui: the
    // settings that stay keep the order of the rows.
    QCOMPARE(shown.dialog.checkedSettings()[1].key, std::string("volume_gui"));
    QVERIFY(shown.transfer->isEnabled());

    // Toggling the partly checked category's box, as the player does with a click or the space
    // bar, checks all of its rows; the next toggle clears them.
    const auto clickCategoryBox = [&] {
        // The tree sends the space bar to its current item, so the category has to be made current
        // first. The key press goes through the same toggling as a player's, which setCheckState()
        // on the category would bypass.
        shown.tree->setCurrentItem(sound);
        QTest::keyClick(shown.tree, Qt::Key_Space);
    };
    clickCategoryBox();
    QCOMPARE(states(), QStringLiteral("2 2 2 2"));
    QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 3 з 3"));
    clickCategoryBox();
    QCOMPARE(states(), QStringLiteral("0 0 0 0"));
    // The total stays at 3 when all rows are cleared, as it counts the rows that could be taken,
    // not those that are.
    QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 0 з 3"));
    QVERIFY(!shown.transfer->isEnabled());
    QVERIFY(shown.dialog.checkedSettings().empty());
    // The row that cannot be taken never got a box.
    QVERIFY(!sound->child(3)->data(0, Qt::CheckStateRole).isValid());

    // One row is enough to enable the transfer again after everything was cleared, and the
    // category goes from unchecked to partly checked.
    sound->child(0)->setCheckState(0, Qt::Checked);
    QCOMPARE(states(), QStringLiteral("1 2 0 0"));
    QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 1 з 3"));
    QVERIFY(shown.transfer->isEnabled());
}

void ConfigCompareDialogTest::selection_noGameFileNoBoxes()
{
    // Without a game file there is nothing to write single settings into, so the row gets no box
    // even though its value would be valid. The tooltip is empty too: the reason holds for the
    // whole file and is not repeated on the row.
    ConfigCompareDialog dialog(std::nullopt,
                               FilteredSettings{{"Sound Settings", {{"masterVolume", "0.8"}}}},
                               QStringLiteral("c.xml"), ConfigCompareDialog::FileBytes::Different,
                               ConfigCompareDialog::ChosenFile::UserConfig);
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("compareTree"));
    QVERIFY(!tree->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    QVERIFY(!onlyRow(tree)->data(0, Qt::CheckStateRole).isValid());
    QCOMPARE(onlyRow(tree)->toolTip(0), QString());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("selectionLabel"))->text(), QString());
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("transferButton"))->isEnabled());
    QVERIFY(dialog.checkedSettings().empty());
}

void ConfigCompareDialogTest::screenRows_startClearedOnlyForAUserConfig_data()
{
    QTest::addColumn<ConfigCompareDialog::ChosenFile>("chosenFile");
    QTest::addColumn<bool>("screenRowsChecked");
    QTest::newRow("user config") << ConfigCompareDialog::ChosenFile::UserConfig << false;
    QTest::newRow("backup") << ConfigCompareDialog::ChosenFile::Backup << true;
    QTest::newRow("AI proposal") << ConfigCompareDialog::ChosenFile::AiProposal << true;
}

// A friend's screen settings fit the friend's monitor: in a user config they wait to be chosen.
void ConfigCompareDialogTest::screenRows_startClearedOnlyForAUserConfig()
{
    QFETCH(ConfigCompareDialog::ChosenFile, chosenFile);
    QFETCH(bool, screenRowsChecked);
    // One monitor's values against another's; the gamma is the same.
    const std::vector<std::string> keys{"windowMode", "fullscreenWidth", "fullscreenHeight",
                                        "fullscreenRefresh", "gamma"};
    // Joins the keys with one monitor's values by position, so a list passed in needs a value for
    // each of the five keys.
    const auto screen = [&keys](const std::vector<std::string>& values) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (std::size_t i = 0; i < keys.size(); ++i)
            pairs.emplace_back(keys[i], values[i]);
        return pairs;
    };
    const FilteredSettings game{{"Device Settings", screen({"1", "1920", "1080", "60", "1.0"})},
                                {"Sound Settings", {{"masterVolume", "0.5"}}}};
    FilteredSettings chosen{{"Device Settings", screen({"0", "2560", "1440", "144", "1.0"})},
                            {"Sound Settings", {{"masterVolume", "0.8"}}}};
    // Added to the chosen side only, so it comes after the five paired rows and is child 5. The
    // game lacks it, so no kind of chosen file gives it a box.
    chosen["Device Settings"].emplace_back("aspectRatio", "1.777778");
    ShownSelection shown(game, chosen, chosenFile);
    QTreeWidgetItem* device = shown.device;
    QTreeWidgetItem* sound = shown.sound;
    QCOMPARE(device->text(0), QStringLiteral("Device Settings"));

    // "state tooltip" of the category, then of each screen row that can be taken, then of the one
    // the game's file lacks, which has no box and keeps its reason.
    const auto states = [&] {
        // Rows 0 to 3 are the four screen settings that differ. Row 4 is the gamma, equal on both
        // sides and without a box, so it is skipped.
        QStringList all{QString::number(device->checkState(0))};
        for (int i = 0; i < 4; ++i)
            all << QStringLiteral("%1 %2")
                       .arg(device->child(i)->checkState(0))
                       .arg(device->child(i)->toolTip(0));
        // The role's data is empty for a row without a box, so its text is just the space and the
        // reason. That is why the expected text below starts with a space; a digit before it would
        // mean that a box had appeared.
        all << device->child(5)->data(0, Qt::CheckStateRole).toString() + QLatin1Char(' ') +
                   device->child(5)->toolTip(0);
        return all;
    };
    const QString mine = QStringLiteral(
        "Налаштування екрана залежать від монітора: позначте, якщо вони підходять і вам.");
    const QString lacking = QStringLiteral(
        " Цього налаштування немає у файлі гри: його можна отримати, лише застосувавши весь "
        "конфіг.");
    // Five rows can be taken: four screen settings and the volume. For a backup or an AI proposal
    // they all start checked, and the screen rows have no hint, which leaves only the trailing
    // space after the digit.
    if (screenRowsChecked) {
        QCOMPARE(states(), (QStringList{"2", "2 ", "2 ", "2 ", "2 ", lacking}));
        QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 5 з 5"));
        QCOMPARE(shown.dialog.checkedSettings().size(), std::size_t(5));
        return;
    }
    QCOMPARE(states(),
             (QStringList{"0", "0 " + mine, "0 " + mine, "0 " + mine, "0 " + mine, lacking}));
    QCOMPARE(sound->checkState(0), Qt::Checked);
    QCOMPARE(sound->child(0)->checkState(0), Qt::Checked);
    QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 1 з 5"));
    // Only the volume is taken at the start. The cleared screen rows still count in the total,
    // hence 1 of 5, and they must not slip into the result.
    QVERIFY(shown.dialog.checkedSettings() ==
            (std::vector<ChosenSetting>{{"Sound Settings", "masterVolume", 0, "0.5", "0.8"}}));
    QVERIFY(shown.transfer->isEnabled());

    // Chosen one by one or by the category's box, as any other row.
    device->child(0)->setCheckState(0, Qt::Checked);
    QCOMPARE(device->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 2 з 5"));
    // The screen row was checked after the volume but comes first, since the list follows the
    // tree's order and not the order of the clicks.
    QVERIFY(shown.dialog.checkedSettings().front() ==
            (ChosenSetting{"Device Settings", "windowMode", 0, "1", "0"}));
    // The category is partly checked at this point, so one toggle checks all four of its rows. The
    // hint about the monitor stays on them afterwards: it goes with the kind of setting, not with
    // the state of the box.
    shown.tree->setCurrentItem(device);
    QTest::keyClick(shown.tree, Qt::Key_Space);
    QCOMPARE(states(),
             (QStringList{"2", "2 " + mine, "2 " + mine, "2 " + mine, "2 " + mine, lacking}));
    QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 5 з 5"));
    // Setting the category's state from code has to pass down to its rows as well. The volume is
    // dropped and the four screen settings remain.
    sound->setCheckState(0, Qt::Unchecked);
    QCOMPARE(shown.label->text(), QStringLiteral("Вибрано: 4 з 5"));
    QCOMPARE(shown.dialog.checkedSettings().size(), std::size_t(4));
}

void ConfigCompareDialogTest::chosenFile_namesTheButtonAndColumn_data()
{
    QTest::addColumn<ConfigCompareDialog::ChosenFile>("chosenFile");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("apply");
    // Each kind changes at most one text against the user config: a backup has its own apply
    // button, and an AI proposal its own column title.
    QTest::newRow("user config") << ConfigCompareDialog::ChosenFile::UserConfig
                                 << "У вибраному конфігу"
                                 << "Застосувати цей конфіг до гри";
    QTest::newRow("backup") << ConfigCompareDialog::ChosenFile::Backup << "У вибраному конфігу"
                            << "Відновити з цієї копії";
    QTest::newRow("AI proposal") << ConfigCompareDialog::ChosenFile::AiProposal << "Пропозиція AI"
                                 << "Застосувати цей конфіг до гри";
}

void ConfigCompareDialogTest::chosenFile_namesTheButtonAndColumn()
{
    QFETCH(ConfigCompareDialog::ChosenFile, chosenFile);
    QFETCH(QString, column);
    QFETCH(QString, apply);
    // One flag for the one pair makes the volume writable, so the dialog has a checked row and the
    // count label has a text to measure.
    ConfigEditor::ReadSettings game;
    game.settings = {{"Sound Settings", {{"masterVolume", "0.5"}}}};
    game.writable = {{"Sound Settings", {true}}};
    ConfigCompareDialog dialog(game, FilteredSettings{{"Sound Settings", {{"masterVolume", "1"}}}},
                               QStringLiteral("c.xml"), ConfigCompareDialog::FileBytes::Different,
                               chosenFile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.findChild<QTreeWidget*>(QStringLiteral("compareTree"))->headerItem()->text(2),
             column);
    auto* applyButton = dialog.findChild<QPushButton*>(QStringLiteral("applyButton"));
    auto* transfer = dialog.findChild<QPushButton*>(QStringLiteral("transferButton"));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("closeButton"));
    auto* selection = dialog.findChild<QLabel*>(QStringLiteral("selectionLabel"));
    QCOMPARE(applyButton->text(), apply);
    QCOMPARE(transfer->text(), QStringLiteral("Перенести вибрані налаштування"));
    // The count on the left of the button row, then transfer, whole-file and close in that order;
    // never a default button but close, and every text fits its widget.
    QVERIFY(selection->geometry().right() < transfer->geometry().left());
    QVERIFY(transfer->geometry().right() < applyButton->geometry().left());
    QVERIFY(applyButton->geometry().right() < close->geometry().left());
    // Equal tops show that the buttons stand in one row. The left-to-right checks alone would also
    // pass if one of them had moved to another line.
    QCOMPARE(transfer->geometry().top(), applyButton->geometry().top());
    // A push button in a dialog has autoDefault on unless told otherwise, and then it becomes the
    // default button while it has the focus. Both properties have to be off, or Enter could start
    // the transfer.
    QVERIFY(!transfer->isDefault() && !transfer->autoDefault());
    // This is what makes Enter end with Rejected in buttons(): the key presses the default button,
    // and that one only closes the dialog.
    QVERIFY(close->isDefault());
    for (QWidget* widget : {static_cast<QWidget*>(selection), static_cast<QWidget*>(transfer),
                            static_cast<QWidget*>(applyButton)})
        QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(widget->objectName()));
}

// QTEST_MAIN sets up the application object that widgets need and runs the slots. The include
// after it brings in the moc output, which has to be compiled here because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(ConfigCompareDialogTest)
#include "tst_configcomparedialog.moc"
