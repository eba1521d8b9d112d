/*
 * Drives ConfigEditDialog much as a user would: settings go in through the constructor, cells are
 * changed in its tree, a button is clicked, and the outcome is read from the dialog result, the
 * row colours, the warning box and getEditedSettings(). The helpers find widgets by object name
 * and rows by key, so those names and the key stored in column 0 are part of what the tests rely
 * on. Calls that open something modal block until it is answered, so the ModalResponder gets its
 * instructions before the click or exec(). The tests share one piece of state, the default locale,
 * which init() resets and DefaultLocaleGuard changes for a single scope.
 */
#include "editor/configeditdialog.h"
#include "editor/settingdelegate.h"
#include "modalresponder.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeWidget>

Q_DECLARE_METATYPE(FilteredSettings)

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Puts another default locale in force for one scope. The destructor restores the old one even
// when a failing QCOMPARE or QVERIFY returns early from the test function.
class DefaultLocaleGuard
{
public:
    explicit DefaultLocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocaleGuard() { QLocale::setDefault(previous_); }

private:
    // A default-constructed QLocale copies the default locale of that moment. Members are
    // initialised before the constructor body runs, so this holds the old default and not the one
    // being set.
    QLocale previous_;
};

// QTest runs each private slot as a test. A slot ending in _data runs first and fills the table
// for the test of the same name, which then runs once per row.
class ConfigEditDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void title_isTheFileName_data();
    void title_isTheFileName();
    void form_treeAboveSaveAndCancel();
    void tree_showsCategoriesAndRows();
    void tree_hintsFollowTheRule_data();
    void tree_hintsFollowTheRule();
    void readOnlyRow_isGreyAndOpensNoEditor();
    void meanings_inValueTooltipsAndUnderTheTree();
    void nameColumn_measuresEachTextAndFont();
    void save_judgesEachValue_data();
    void save_judgesEachValue();
    void save_listsEveryBadValueInTreeOrder();
    void save_removesTheRedMarkOnceFixed();
    void save_handsOutTheTreeAfterEditing();
    void closing_rejects_data();
    void closing_rejects();
    void destroying_withAnEditorOpen();
};

// Returns null if the dialog has no tree of that name. form_treeAboveSaveAndCancel checks for
// this, while other tests use the pointer directly.
static QTreeWidget* treeOf(const ConfigEditDialog& dialog)
{
    return dialog.findChild<QTreeWidget*>(QStringLiteral("settingsTreeWidget"));
}

static QPushButton* buttonOf(const ConfigEditDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The setting row of a key, searched through all categories.
static QTreeWidgetItem* rowOf(const ConfigEditDialog& dialog, const QString& key)
{
    QTreeWidget* tree = treeOf(dialog);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = tree->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            // Compares the raw key kept under UserRole and not the shown text, which may be a
            // translated name: masterVolume is shown as "Загальна гучність". When a key occurs
            // more than once, the first row in tree order wins.
            if (category->child(j)->data(0, Qt::UserRole).toString() == key)
                return category->child(j);
        }
    }
    return nullptr;
}

// The box text is compared as a whole: this intro, then a line break, "- " and one line for each
// bad value.
static const QString validationTitle = QStringLiteral("Помилка валідації");
static const QString validationIntro = QStringLiteral(
    "Неможливо зберегти. Будь ласка, виправте неприпустимі значення (підсвічені червоним):");

// QTest calls this before each test function and each data row. The C locale fixes the decimal
// point, so expected texts such as "0.250000" don't depend on the machine's language.
void ConfigEditDialogTest::init()
{
    QLocale::setDefault(QLocale::c());
}

void ConfigEditDialogTest::title_isTheFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("absolute") << "/home/user/User Configs/my.xml"
                              << "Редагування: my.xml";
    QTest::newRow("relative, Cyrillic") << "User Configs/мій конфіг.xml"
                                        << "Редагування: мій конфіг.xml";
    // A path that ends in a slash has an empty filename(), so the title stops after the prefix and
    // its space.
    QTest::newRow("no file name") << "/some/folder/"
                                  << "Редагування: ";
}

void ConfigEditDialogTest::title_isTheFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    // toStdString() gives UTF-8, and u8path reads it as UTF-8 on each platform. A path built
    // straight from the string would use the native narrow encoding, which on Windows could garble
    // the Cyrillic name.
    const ConfigEditDialog dialog({}, std::filesystem::u8path(path.toStdString()));
    QCOMPARE(dialog.windowTitle(), title);
}

void ConfigEditDialogTest::form_treeAboveSaveAndCancel()
{
    ConfigEditDialog dialog({{"Sound Settings", {{"masterVolume", "0.5"}}}}, "a.xml");
    QCOMPARE(dialog.objectName(), QStringLiteral("ConfigEditDialog"));
    QCOMPARE(dialog.minimumSize(), QSize(600, 450));

    QTreeWidget* tree = treeOf(dialog);
    QVERIFY(tree);
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Налаштування"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Значення"));
    QCOMPARE(tree->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QVERIFY(tree->header()->stretchLastSection());
    QVERIFY(tree->alternatingRowColors());
    QCOMPARE(tree->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(tree->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(tree->sizePolicy().horizontalStretch(), 1);
    QCOMPARE(tree->sizePolicy().verticalStretch(), 1);
    QVERIFY(qobject_cast<SettingDelegate*>(tree->itemDelegateForColumn(1)));
    // A view doesn't take ownership of a delegate set on it, so the parent is what gets the
    // delegate deleted together with the dialog.
    QCOMPARE(tree->itemDelegateForColumn(1)->parent(), &dialog);
    QVERIFY(!qobject_cast<SettingDelegate*>(tree->itemDelegateForColumn(0)));

    QPushButton* save = buttonOf(dialog, "saveButton");
    QPushButton* cancel = buttonOf(dialog, "cancelButton");
    QVERIFY(save && cancel);
    QCOMPARE(save->text(), QStringLiteral("Save"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));

    // The dialog's own layout: the tree, the line on the meanings, then a row of stretch, Save,
    // Cancel.
    auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
    QVERIFY(layout);
    QCOMPARE(layout->count(), 3);
    QCOMPARE(layout->itemAt(0)->widget(), tree);
    QCOMPARE(layout->itemAt(1)->widget(),
             dialog.findChild<QLabel*>(QStringLiteral("meaningsLabel")));
    auto* row = qobject_cast<QHBoxLayout*>(layout->itemAt(2)->layout());
    QVERIFY(row);
    QCOMPARE(row->count(), 3);
    // The stretch comes first in the row and expands horizontally, which pushes both buttons to
    // the right edge.
    QVERIFY(row->itemAt(0)->spacerItem());
    QCOMPARE(row->itemAt(0)->spacerItem()->sizeHint(), QSize(40, 20));
    QCOMPARE(row->itemAt(0)->expandingDirections(), Qt::Horizontal);
    QCOMPARE(row->itemAt(1)->widget(), save);
    QCOMPARE(row->itemAt(2)->widget(), cancel);

    // The tree grows with the window and the buttons sit below it, right-aligned.
    dialog.resize(900, 700);
    dialog.show();
    // The layout gives the widgets their final geometry when the window is shown, so positions are
    // read only after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The limits leave room for margins and the other rows: of 900 by 700 pixels the tree must
    // take more than 850 by 600. Tree and buttons are placed by the dialog's layout, so their
    // geometries share one coordinate system and can be compared.
    QVERIFY(tree->width() > 850);
    QVERIFY(tree->height() > 600);
    QVERIFY(save->geometry().top() > tree->geometry().bottom());
    QVERIFY(save->geometry().right() < cancel->geometry().left());
    QVERIFY(cancel->geometry().right() > 850);
}

void ConfigEditDialogTest::tree_showsCategoriesAndRows()
{
    // The categories are given out of alphabetical order and masterVolume comes twice. The tree
    // must sort the categories by name but keep the rows of a category in the given order, with
    // both duplicates.
    const FilteredSettings settings = {
        {"Sound Settings", {{"masterVolume", "0.8"}, {"bass_boost", "1"}, {"masterVolume", "0.2"}}},
        {"Control Settings", {{"sniperMode/horzInvert", "false"}, {"sixthMode/sensitivity", "4"}}},
        {"Graphics Settings", {{"TEXTURE_QUALITY", "0"}, {"MY_LABEL", ""}}},
        {"Device Settings", {{"windowedWidth", "1920"}}},
    };
    const ConfigEditDialog dialog(settings, "prefs.xml");
    QTreeWidget* tree = treeOf(dialog);

    const QStringList categories = {"Control Settings", "Device Settings", "Graphics Settings",
                                    "Sound Settings"};
    QCOMPARE(tree->topLevelItemCount(), categories.size());
    for (int i = 0; i < categories.size(); ++i) {
        const QTreeWidgetItem* category = tree->topLevelItem(i);
        QCOMPARE(category->text(0), categories[i]);
        QCOMPARE(category->font(0).weight(), 700);
        QVERIFY(category->isExpanded());
        QVERIFY(!(category->flags() & Qt::ItemIsEditable));
    }

    struct Row
    {
        const char* name;
        const char* key;
        const char* value;
    };
    // A known key shows its translated name, with the camera mode in front where it has one:
    // "sniperMode/horzInvert" becomes "Снайперський: Інверсія по горизонталі". A key without a
    // name, such as MY_LABEL, is shown as it is, and an empty value still gets a row.
    const QList<QList<Row>> expected = {
        {{"Снайперський: Інверсія по горизонталі", "sniperMode/horzInvert", "false"},
         {"sixthMode/sensitivity", "sixthMode/sensitivity", "4"}},
        {{"Ширина (вікно)", "windowedWidth", "1920"}},
        {{"Якість текстур", "TEXTURE_QUALITY", "0"}, {"MY_LABEL", "MY_LABEL", ""}},
        {{"Загальна гучність", "masterVolume", "0.8"},
         {"bass_boost", "bass_boost", "1"},
         {"Загальна гучність", "masterVolume", "0.2"}},
    };
    for (int i = 0; i < expected.size(); ++i) {
        const QTreeWidgetItem* category = tree->topLevelItem(i);
        QCOMPARE(category->childCount(), expected[i].size());
        for (int j = 0; j < expected[i].size(); ++j) {
            const QTreeWidgetItem* row = category->child(j);
            QCOMPARE(row->text(0), QString::fromUtf8(expected[i][j].name));
            QCOMPARE(row->data(0, Qt::UserRole).toString(), QString::fromUtf8(expected[i][j].key));
            QCOMPARE(row->text(1), QString::fromUtf8(expected[i][j].value));
            QVERIFY(row->flags() & Qt::ItemIsEditable);
        }
    }
}

void ConfigEditDialogTest::tree_hintsFollowTheRule_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("hint");
    const QLocale c = QLocale::c();
    const QLocale uk(QLocale::Ukrainian, QLocale::Ukraine);

    QTest::newRow("no rule") << c << "bass_boost"
                             << "Рядкове значення (правило не визначено)";
    QTest::newRow("integer") << c << "windowedWidth"
                             << "Ціле число від 800 до 7680";
    // Integer limits stay ungrouped in Ukrainian too, where a locale-formatted 7680 could get a
    // separator between the thousands.
    QTest::newRow("integer, Ukrainian") << uk << "windowedWidth"
                                        << "Ціле число від 800 до 7680";
    QTest::newRow("single value") << c << "ParticlSystemNoRenderGroup"
                                  << "Ціле число від 65535 до 65535";
    QTest::newRow("decimal, 6 places") << c << "masterVolume"
                                       << "Число від 0.000000 до 1.000000 (6 зн.)";
    // The limits are written with as many decimals as the rule allows, so two places turn 0.5 and
    // 2.5 into "0.50" and "2.50". The decimal mark follows the default locale, hence "0,50" in the
    // Ukrainian row.
    QTest::newRow("decimal, 2 places") << c << "gamma"
                                       << "Число від 0.50 до 2.50 (2 зн.)";
    QTest::newRow("decimal, Ukrainian") << uk << "gamma"
                                        << "Число від 0,50 до 2,50 (2 зн.)";
    QTest::newRow("camera decimal, Ukrainian") << uk << "artyMode/keySensitivity"
                                               << "Число від 0,01 до 1,00 (2 зн.)";
    QTest::newRow("true/false") << c << "tripleBuffering"
                                << "Виберіть true або false";
    QTest::newRow("1/0") << c << "VEHICLE_DUST_ENABLED"
                         << "Виберіть 1 (увімк.) або 0 (вимк.)";
    QTest::newRow("read-only") << c << "soundMode"
                               << "Це значення не редагується";
}

void ConfigEditDialogTest::tree_hintsFollowTheRule()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, key);
    QFETCH(QString, hint);
    // The guard has to stand before the dialog, so that the locale is already in force while the
    // hints are built.
    DefaultLocaleGuard guard(locale);
    // Each key is put under Sound Settings, whatever it belongs to, and the value "1" is out of
    // range for some, such as windowedWidth from 800. The hint depends on neither. Under Graphics
    // Settings, VEHICLE_DUST_ENABLED would get a second line on meanings and the exact comparison
    // would fail.
    const ConfigEditDialog dialog({{"Sound Settings", {{key.toStdString(), "1"}}}}, "a.xml");
    QTreeWidgetItem* row = rowOf(dialog, key);
    QVERIFY(row);
    QCOMPARE(row->toolTip(1), hint);
}

void ConfigEditDialogTest::readOnlyRow_isGreyAndOpensNoEditor()
{
    ConfigEditDialog dialog({{"Sound Settings", {{"soundMode", "??"}, {"masterVolume", "1"}}}},
                            "a.xml");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget* tree = treeOf(dialog);
    QTreeWidgetItem* readOnly = rowOf(dialog, "soundMode");
    QTreeWidgetItem* editable = rowOf(dialog, "masterVolume");

    QVERIFY(!(readOnly->flags() & Qt::ItemIsEditable));
    QCOMPARE(readOnly->foreground(1), QBrush(Qt::gray));
    // NoBrush is the style of a default brush: the editable row has no colour of its own and is
    // painted as the view sees fit.
    QCOMPARE(editable->foreground(1).style(), Qt::NoBrush);
    // Rows of one key share their look, but a colour set on one row is that row's own.
    readOnly->setForeground(1, QBrush(Qt::blue));
    QCOMPARE(readOnly->foreground(1), QBrush(Qt::blue));

    // The view prints this warning when asked to edit a cell that isn't editable. It must be
    // announced before the call, and the test fails if the warning doesn't come.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    tree->editItem(readOnly, 1);
    // Cell editors are children of the viewport, so an empty list means that none was opened. The
    // editable row below shows that the same call does open one where it may.
    QVERIFY(tree->viewport()->findChildren<QWidget*>().isEmpty());
    tree->editItem(editable, 1);
    QVERIFY(tree->viewport()->findChild<QDoubleSpinBox*>());
}

void ConfigEditDialogTest::meanings_inValueTooltipsAndUnderTheTree()
{
    // TEXTURE_QUALITY also under another category: rows of one key share a look only within a
    // category.
    ConfigEditDialog dialog(
        {{"Graphics Settings",
          {{"TEXTURE_QUALITY", "1"},
           {"VEHICLE_DUST_ENABLED", "0"},
           {"FAR_PLANE", "3"},
           {"MSAA_QUALITY", "2"},
           {"NEW_SWITCH_ENABLED", "1"},
           {"TEXTURE_QUALITY", "4"}}},
         {"Device Settings", {{"TEXTURE_QUALITY", "1"}, {"windowMode", "1"}}},
         {"Control Settings",
          {{"sniperMode/vertInvert", "false"}, {"strategicMode/vertInvert", "true"}}}},
        "a.xml");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget* tree = treeOf(dialog);
    const QString quality = QStringLiteral("0 — найвища якість, більше число — нижча якість");

    // Flattens the tree into one string per row, so that names, values, tooltips and order are
    // compared in one go.
    QStringList rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
            const QTreeWidgetItem* row = tree->topLevelItem(i)->child(j);
            rows << QStringLiteral("%1 | %2 | %3").arg(row->text(0), row->text(1), row->toolTip(1));
        }
    // The parentheses around the expected list keep the preprocessor from taking its commas as
    // separators of macro arguments. The rows show where a second line appears: TEXTURE_QUALITY
    // has one under Graphics Settings but not under Device Settings, the read-only MSAA_QUALITY
    // has none, and NEW_SWITCH_ENABLED has one although no rule is defined for it.
    QCOMPARE(rows,
             (QStringList{
                 "Снайперський: Інверсія по вертикалі | false | Виберіть true або false\nГра "
                 "бере це значення з вашого облікового запису після входу: змінюйте його в "
                 "налаштуваннях гри.",
                 "Стратегічний: Інверсія по вертикалі | true | Виберіть true або false",
                 "Якість текстур | 1 | Ціле число від 0 до 4",
                 "Режим вікна | 1 | Ціле число від 0 до 2",
                 "Якість текстур | 1 | Ціле число від 0 до 4\n" + quality,
                 "Пил з-під техніки | 0 | Виберіть 1 (увімк.) або 0 (вимк.)\n1 — увімкнено, 0 "
                 "— вимкнено",
                 "Дальність промальовки | 3 | Ціле число від 0 до 3\n0 — Ультра, 1 — "
                 "Максимальна, 2 — Висока, 3 — Низька",
                 "Якість MSAA | 2 | Це значення не редагується",
                 "NEW_SWITCH_ENABLED | 1 | Рядкове значення (правило не визначено)\n1 — "
                 "увімкнено, 0 — вимкнено",
                 "Якість текстур | 4 | Ціле число від 0 до 4\n" + quality,
             }));

    // The cell's editor says it too, after its own hint.
    tree->editItem(tree->topLevelItem(2)->child(0), 1);
    // Top-level item 2 is Graphics Settings, after Control and Device, and its first child is
    // TEXTURE_QUALITY. Its whole-number rule gives a QSpinBox.
    auto* spin = tree->viewport()->findChild<QSpinBox*>();
    QVERIFY(spin);
    QCOMPARE(spin->toolTip(), "Ціле число від 0 до 4\n" + quality);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("meaningsLabel"))->text(),
             QStringLiteral("Графіка: 0 — найвища якість, більше число — нижча якість; "
                            "перемикачі: 1 — увімкнено, 0 — вимкнено."));
}

// Column 0 remembers the sizes it measured; each text and font must still get its own.
void ConfigEditDialogTest::nameColumn_measuresEachTextAndFont()
{
    const ConfigEditDialog dialog({{"Sound Settings",
                                    {{"masterVolume", "1"},
                                     {"bass_boost", "1"},
                                     {"masterVolume", "1"},
                                     {"volume_voice", "1"}}},
                                   {"Device Settings", {{"gamma", "1"}}}},
                                  "a.xml");
    QTreeWidget* tree = treeOf(dialog);
    QStyleOptionViewItem option;
    option.font = tree->font();
    // Font and metrics are set together, because a new option carries the metrics of the
    // application font, which may differ from the tree's.
    option.fontMetrics = QFontMetrics(tree->font());
    // A plain delegate works out each size afresh, so it serves as the yardstick for the
    // remembering one.
    QStyledItemDelegate reference;
    QAbstractItemDelegate* nameDelegate = tree->itemDelegateForColumn(0);
    QVERIFY(nameDelegate);

    QSet<int> widths;
    // The first pass measures the texts, the second asks for sizes already known, so both ways to
    // an answer are compared with the reference.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* category = tree->topLevelItem(i);
            QList<QTreeWidgetItem*> items{category};
            for (int j = 0; j < category->childCount(); ++j)
                items << category->child(j);
            for (QTreeWidgetItem* item : items) {
                const QModelIndex index = tree->indexFromItem(item, 0);
                const QSize expected = reference.sizeHint(option, index);
                QCOMPARE(nameDelegate->sizeHint(option, index), expected);
                widths << expected.width();
            }
        }
    }
    // Guards against a comparison that proves little because the sizes are all alike. Two category
    // names and four different keys are measured, and asking for four widths leaves room for a few
    // that happen to coincide.
    QVERIFY(widths.size() >= 4);

    // The bold category name is wider than the same text in the plain font.
    QTreeWidgetItem* category = tree->topLevelItem(0);
    const QString name = category->text(0);
    // Lends the category's text to a plain row. That text was already measured in bold during the
    // passes above, so a memory that looked at the text alone would return the bold size for this
    // row.
    QTreeWidgetItem* plain = category->child(0);
    const QString oldName = plain->text(0);
    plain->setText(0, name);
    const QSize plainSize = nameDelegate->sizeHint(option, tree->indexFromItem(plain, 0));
    const QSize boldSize = nameDelegate->sizeHint(option, tree->indexFromItem(category, 0));
    QVERIFY(boldSize.width() > plainSize.width());
    plain->setText(0, oldName);
}

// Rows either pass (and are handed out as "saved") or fail with the line naming the setting as the
// tree shows it.
void ConfigEditDialogTest::save_judgesEachValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("saved");     // valid: the value handed out
    QTest::addColumn<QString>("errorLine"); // invalid: the line in the box

    // An empty error line is what marks a row as valid for the test function.
    const auto valid = [](const char* row, const char* key, const QString& value,
                          const QString& saved) {
        QTest::newRow(row) << key << value << saved << QString();
    };
    const auto same = [&valid](const char* row, const char* key, const QString& value) {
        valid(row, key, value, value);
    };
    // The name is the one the tree shows, not the key, and the value is quoted exactly as it was
    // typed.
    const auto invalid = [](const char* row, const char* key, const QString& value,
                            const QString& name) {
        QTest::newRow(row)
            << key << value << QString()
            << QStringLiteral("Неприпустиме значення для '%1': '%2'").arg(name, value);
    };

    invalid("integer above range", "CUSTOM_AA_MODE", "5", "Режим згладжування");
    // Spaces and line breaks around a number don't make it invalid, and they are handed out
    // unchanged, as is the plus sign in "+1920" below.
    same("integer at maximum, padded", "CUSTOM_AA_MODE", " 2\n");
    invalid("integer below range", "fullscreenRefresh", "9", "Частота оновлення");
    invalid("integer with decimals", "CUSTOM_AA_MODE", "1.5", "Режим згладжування");
    invalid("integer empty", "windowMode", "", "Режим вікна");
    invalid("integer letters", "windowMode", "one", "Режим вікна");
    same("integer with a sign", "windowedWidth", "+1920");
    // None of the grouped forms may be read as 1920, nor "1.920" as a decimal that gets rounded.
    invalid("integer grouped with a comma", "windowedWidth", "1,920", "Ширина (вікно)");
    invalid("integer grouped with a point", "windowedWidth", "1.920", "Ширина (вікно)");
    invalid("integer grouped with a space", "windowedWidth", "1 920", "Ширина (вікно)");
    invalid("markup is quoted as typed", "windowMode", "<b>1</b>", "Режим вікна");
    // Lower and upper limit are the same here, so both neighbours must fail.
    same("only 65535", "ParticlSystemNoRenderGroup", "65535");
    invalid("65534", "ParticlSystemNoRenderGroup", "65534", "Група невидимих часток");
    invalid("65536", "ParticlSystemNoRenderGroup", "65536", "Група невидимих часток");
    // For a decimal, the comma counts as the decimal mark and is replaced on Save. A setting
    // without a rule keeps its comma, as the "0,5" of bass_boost shows further down.
    valid("decimal with comma is handed out with a point", "masterVolume", "0,5", "0.5");
    same("decimal padded", "masterVolume", " 0.5 ");
    // A tiny overshoot is forgiven: 1.0000000005 is 0.0000000005 above the limit and passes, while
    // 1.00001 is 0.00001 above it and fails. The value is handed out as typed, not cut back to 1.
    same("within tolerance above", "masterVolume", "1.0000000005");
    invalid("beyond tolerance above", "masterVolume", "1.00001", "Загальна гучність");
    same("within tolerance below", "masterVolume", "-0.0000000005");
    invalid("below range", "arcadeMode/sensitivity", "0.005", "Аркадний: Чутливість миші");
    // The two decimals of gamma shape the hint but don't limit the input: seven places pass as
    // long as the value lies between 0.5 and 2.5.
    same("decimals are not counted", "gamma", "2.4999999");
    invalid("decimal letters", "gamma", "1.5x", "Гамма");
    invalid("decimal with two commas", "gamma", "1,2,5", "Гамма");
    invalid("decimal empty", "gamma", "", "Гамма");
    // Switches are compared as exact text, unlike numbers: a capital letter or a trailing space is
    // enough to fail, and for 1/0 settings so is "01", although it equals 1 as a number.
    same("true", "tripleBuffering", "true");
    invalid("capital True", "tripleBuffering", "True", "Потрійна буферизація");
    invalid("padded false", "sniperMode/vertInvert", "false ",
            "Снайперський: Інверсія по вертикалі");
    same("1/0 given 1", "HAVOK_ENABLED", "1");
    invalid("1/0 given true", "HAVOK_ENABLED", "true", "Фізика руйнувань Havok");
    invalid("1/0 given 01", "HAVOK_ENABLED", "01", "Фізика руйнувань Havok");
    same("no rule", "bass_boost", "anything at all");
    same("no rule keeps its comma", "bass_boost", "0,5");
    same("sixth camera mode", "sixthMode/sensitivity", "99");
    // Even a value that makes no sense passes here, since the user couldn't correct a row that
    // opens no editor.
    same("read-only is not checked", "soundMode", "??");
}

void ConfigEditDialogTest::save_judgesEachValue()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, saved);
    QFETCH(QString, errorLine);

    const FilteredSettings settings = {
        {"Device Settings", {{key.toStdString(), value.toStdString()}}}};
    ConfigEditDialog dialog(settings, "a.xml");
    dialog.show();
    ModalResponder responder;
    // Queued before the click, because the warning box is modal and click() returns only after it
    // has been answered.
    if (!errorLine.isEmpty())
        responder.press(QMessageBox::Ok);

    buttonOf(dialog, "saveButton")->click();

    QTreeWidgetItem* row = rowOf(dialog, key);
    if (errorLine.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        const FilteredSettings handedOut = {
            {"Device Settings", {{key.toStdString(), saved.toStdString()}}}};
        QCOMPARE(dialog.getEditedSettings(), handedOut);
        QCOMPARE(row->background(1).style(), Qt::NoBrush);
        // The sum is zero only if both lists are empty, so a valid value must bring up no box at
        // all.
        QCOMPARE(responder.seen().size() + responder.unexpected().size(), 0);
        return;
    }
    QVERIFY(dialog.isVisible());
    // Rejected is also the result a dialog starts with, so this only proves that it wasn't
    // accepted. That it is still open follows from the visibility check.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(row->background(1), QBrush(Qt::red));
    QCOMPARE(responder.seen().size(), 1);
    const SeenBox box = responder.seen().first();
    QCOMPARE(box.kind, QStringLiteral("warning"));
    QCOMPARE(box.title, validationTitle);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("Ok")});
    QCOMPARE(box.text, validationIntro + QStringLiteral("\n- ") + errorLine);
    // As rich text, the value "<b>1</b>" would appear as a bold 1 instead of the characters the
    // user typed.
    QCOMPARE(box.textFormat, Qt::PlainText);
}

void ConfigEditDialogTest::save_listsEveryBadValueInTreeOrder()
{
    ConfigEditDialog dialog({{"Sound Settings", {{"masterVolume", "2"}, {"volume_gui", "0.5"}}},
                             {"Graphics Settings", {{"CUSTOM_AA_MODE", "5"}}},
                             {"Device Settings", {{"gamma", "1"}}}},
                            "a.xml");
    dialog.show();
    ModalResponder responder;
    responder.press(QMessageBox::Ok);

    buttonOf(dialog, "saveButton")->click();

    // Two bad values in two categories share one box. Graphics Settings comes first in it although
    // Sound Settings was given first, because the tree sorts the categories.
    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen().first().text,
             validationIntro +
                 QStringLiteral("\n- Неприпустиме значення для 'Режим згладжування': '5'"
                                "\n- Неприпустиме значення для 'Загальна гучність': '2'"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(rowOf(dialog, "gamma")->background(1).style(), Qt::NoBrush);
    QCOMPARE(rowOf(dialog, "volume_gui")->background(1).style(), Qt::NoBrush);
}

void ConfigEditDialogTest::save_removesTheRedMarkOnceFixed()
{
    ConfigEditDialog dialog(
        {{"Graphics Settings", {{"CUSTOM_AA_MODE", "5"}, {"HAVOK_ENABLED", "yes"}}}}, "a.xml");
    dialog.show();
    ModalResponder responder;
    // Two answers for the two Saves that fail. The third Save succeeds and must not ask for
    // another one.
    responder.press(QMessageBox::Ok).press(QMessageBox::Ok);
    // These pointers are used across three Saves, so Save has to recolour the rows in place.
    // Rebuilding the tree would leave them dangling.
    QTreeWidgetItem* mode = rowOf(dialog, "CUSTOM_AA_MODE");
    QTreeWidgetItem* havok = rowOf(dialog, "HAVOK_ENABLED");

    buttonOf(dialog, "saveButton")->click();
    QCOMPARE(mode->background(1), QBrush(Qt::red));
    QCOMPARE(havok->background(1), QBrush(Qt::red));

    mode->setText(1, QStringLiteral("2"));
    buttonOf(dialog, "saveButton")->click();
    // The mark goes as soon as this row is valid, although the Save as a whole still fails because
    // of the other row.
    QCOMPARE(mode->background(1).style(), Qt::NoBrush);
    QCOMPARE(havok->background(1), QBrush(Qt::red));
    QCOMPARE(responder.seen().size(), 2);
    QCOMPARE(responder.seen().last().text,
             validationIntro +
                 QStringLiteral("\n- Неприпустиме значення для 'Фізика руйнувань Havok': 'yes'"));
    // A failed Save already holds the tree's values.
    QCOMPARE(dialog.getEditedSettings().at("Graphics Settings").front().second, "2");

    havok->setText(1, QStringLiteral("0"));
    buttonOf(dialog, "saveButton")->click();
    QCOMPARE(havok->background(1).style(), Qt::NoBrush);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(responder.seen().size(), 2);
}

// Edits through the view's own editors, then saves from a modal run as the edit command does.
void ConfigEditDialogTest::save_handsOutTheTreeAfterEditing()
{
    // Covers values nobody touches: "0,5" still gets its point, " x " keeps its spaces because it
    // has no rule, and the empty Graphics Settings category is missing from what is handed out.
    const FilteredSettings settings = {
        {"Sound Settings", {{"masterVolume", "0,5"}, {"volume_music", "1"}, {"bass_boost", " x "}}},
        {"Device Settings", {{"windowedWidth", "1920"}, {"tripleBuffering", "false"}}},
        {"Graphics Settings", {}},
    };
    ConfigEditDialog dialog(settings, "a.xml");
    ModalResponder responder;
    // The callback works on the dialog while exec() below is blocking, so it has to end the dialog
    // on each path or the test would hang.
    responder.act([](QWidget* widget) {
        auto* shown = qobject_cast<ConfigEditDialog*>(widget);
        QTreeWidget* tree = treeOf(*shown);
        // Return commits; the view closes the editor from a queued call.
        const auto commit = [tree](QWidget* editor) {
            QTest::keyClick(editor, Qt::Key_Return);
            // Runs the event loop until the editor is gone, and gives false if that takes too
            // long. With the viewport empty, the next search can't find an old editor.
            return QTest::qWaitFor([tree] { return tree->viewport()->children().isEmpty(); });
        };

        tree->editItem(rowOf(*shown, "volume_music"), 1);
        auto* volume = tree->viewport()->findChild<QDoubleSpinBox*>();
        if (volume != nullptr)
            volume->setValue(0.25);
        // A failed check inside the callback would only leave the callback and keep exec()
        // waiting. Rejecting ends the dialog, and the comparison with Accepted then reports the
        // failure.
        if (volume == nullptr || !commit(volume))
            return shown->reject();

        tree->editItem(rowOf(*shown, "windowedWidth"), 1);
        auto* width = tree->viewport()->findChild<QSpinBox*>();
        if (width != nullptr)
            width->setValue(2560);
        if (width == nullptr || !commit(width))
            return shown->reject();

        buttonOf(*shown, "saveButton")->click();
    });

    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    // The edited 0.25 comes back with six decimals, as the editor writes it, while the untouched
    // masterVolume keeps its single decimal.
    const FilteredSettings expected = {
        {"Sound Settings",
         {{"masterVolume", "0.5"}, {"volume_music", "0.250000"}, {"bass_boost", " x "}}},
        {"Device Settings", {{"windowedWidth", "2560"}, {"tripleBuffering", "false"}}},
    };
    QCOMPARE(dialog.getEditedSettings(), expected);
    // The one thing seen is the dialog itself, so Save brought up no warning.
    QCOMPARE(responder.seen().size(), 1);
    QCOMPARE(responder.seen().first().kind, QStringLiteral("ConfigEditDialog"));
    QCOMPARE(responder.unexpected().size(), 0);
}

void ConfigEditDialogTest::closing_rejects_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window closed") << "close";
}

void ConfigEditDialogTest::closing_rejects()
{
    QFETCH(QString, how);
    const FilteredSettings settings = {{"Sound Settings", {{"masterVolume", "0.5"}}}};
    ConfigEditDialog dialog(settings, "a.xml");
    ModalResponder responder;
    responder.act([how](QWidget* widget) {
        auto* shown = qobject_cast<ConfigEditDialog*>(widget);
        // The cell is changed before closing, so the test can tell a discarded edit from no edit:
        // getEditedSettings() must still give 0.5 and not 0.9.
        rowOf(*shown, "masterVolume")->setText(1, QStringLiteral("0.9"));
        if (how == QLatin1String("cancel"))
            buttonOf(*shown, "cancelButton")->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(widget, Qt::Key_Escape);
        else
            widget->close();
    });

    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(dialog.getEditedSettings(), settings);
    QCOMPARE(responder.unexpected().size(), 0);
}

// The sanitizer build catches a delegate that outlives the rules it reads.
void ConfigEditDialogTest::destroying_withAnEditorOpen()
{
    // Created on the heap so that it can be deleted at a chosen moment, while the editor is still
    // open.
    auto* dialog = new ConfigEditDialog({{"Device Settings", {{"gamma", "1.5"}}}}, "a.xml");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTreeWidget* tree = treeOf(*dialog);
    tree->editItem(rowOf(*dialog, "gamma"), 1);
    auto* editor = tree->viewport()->findChild<QDoubleSpinBox*>();
    QVERIFY(editor);
    // Gives the editor the focus, since a focus change is one of the events at which a delegate
    // commits and closes its editor, and here it may come during destruction.
    editor->setFocus();
    // A QPointer turns null when its object is destroyed, so it can still be asked after the
    // delete, which a plain pointer could not.
    QPointer<QDoubleSpinBox> watched(editor);
    delete dialog;
    QVERIFY(watched.isNull());
}

// Provides the main() that sets up the application and runs the slots. The moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ConfigEditDialogTest)
#include "tst_configeditdialog.moc"
