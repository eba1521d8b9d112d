/*
 * Checks how a delegate picks, fills and reads back the editor for one setting value. A test
 * appends a row to a shared two-column model, asks the delegate for an editor on the value cell,
 * and in the round trips loads the cell into the editor and writes it back before comparing the
 * text. The rules are the catalogue plus a few entries made up for these tests. Model, rules and
 * host widget live as long as the fixture, so rows pile up from test to test, while delegates and
 * editors are local to one run. Expected debug messages are registered before the call that prints
 * them.
 */
#include "editor/settingdelegate.h"
#include "editor/settingrules.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <climits>
#include <memory>
#include <tuple>

// Keeps a changed default locale from leaking into the next test.
class DefaultLocaleGuard
{
public:
    // Members are initialised before this body runs, so the old default is already saved when
    // setDefault replaces it.
    explicit DefaultLocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    // A failed QCOMPARE or QVERIFY returns from the test function early; restoring in the
    // destructor covers that path too.
    ~DefaultLocaleGuard() { QLocale::setDefault(previous_); }

private:
    // A default-constructed QLocale is a copy of the current default locale, so this needs no
    // initializer.
    QLocale previous_;
};

// QTest runs the private slots on one instance in the order they are declared, and a slot whose
// name ends in _data fills the table for the slot without that ending. State left in the members
// is therefore seen by later tests.
class SettingDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    void createEditor_followsTheRule_data();
    void createEditor_followsTheRule();
    void createEditor_doubleToolTipUsesTheDefaultLocale();
    void createEditor_noEditorOutsideTheValueColumnOrForReadOnly();
    void createEditor_fallsBackToDisplayTextWithoutKey();
    void roundTrip_loadsClampsAndWritesTheFileForm_data();
    void roundTrip_loadsClampsAndWritesTheFileForm();
    void setModelData_writesPlainNumbersUnderAGroupingLocale();
    void typedDecimal_commaOrPointUnderAnyLocale_data();
    void typedDecimal_commaOrPointUnderAnyLocale();
    void setModelData_trimsOnlyTypedKinds_data();
    void setModelData_trimsOnlyTypedKinds();
    void nullRules_warnsAndCreatesNoEditor();

private:
    // One setting row: display name and key in column 0, value in column 1. Returns the value
    // cell.
    QModelIndex addRow(const QString& key, const QString& value, const QString& displayName = {});

    // Delegates are given the address of this map, so it has to outlive them; they are locals of
    // the test functions. testRules() is static and needs no other member to be ready.
    SettingRules rules_ = testRules();
    // Starts with no rows and is not cleared between tests, so a test must use the index addRow()
    // returns instead of assuming row 0.
    QStandardItemModel model_{0, 2};
    // Parent for the editors. One test requires it to have no child widgets, so a test must not
    // leave an editor behind.
    QWidget host_;

    static SettingRules testRules();
};

// Builds the rule map the tests share. It works on a copy of the catalogue, so the made-up keys
// stay out of the real one.
SettingRules SettingDelegateTest::testRules()
{
    SettingRules rules = settingRulesCatalogue();
    // The span is exactly 10 - 0 = 10, the point where the expected step becomes 0.1. The
    // aspectRatio rule, with 10 - 0.1 = 9.9, is the neighbour that still expects 0.01.
    SettingRule wide;
    wide.type = SettingType::DOUBLE;
    wide.minValue = 0;
    wide.maxValue = 10;
    wide.decimals = 3;
    rules["wideDouble"] = wide;
    // Its bounds are left as the rule type sets them; the table expects such a rule to allow the
    // whole int range.
    SettingRule unbounded;
    unbounded.type = SettingType::INTEGER;
    rules["unboundedInteger"] = unbounded;
    SettingRule plainText;
    plainText.type = SettingType::STRING;
    rules["plainText"] = plainText;
    // The cast makes a kind that no enumerator names, to exercise the path for unknown kinds,
    // which is expected to act like free text.
    SettingRule unknownKind;
    unknownKind.type = static_cast<SettingType>(9);
    rules["unknownKind"] = unknownKind;
    return rules;
}

QModelIndex SettingDelegateTest::addRow(const QString& key, const QString& value,
                                        const QString& displayName)
{
    // Without a display name the key itself is shown.
    auto* name = new QStandardItem(displayName.isEmpty() ? key : displayName);
    // The key is stored even when it is empty. An empty key together with a display name is how a
    // test reaches the delegate's fallback to the display text.
    name->setData(key, Qt::UserRole);
    // The model takes ownership of both items, so they are not deleted here.
    model_.appendRow({name, new QStandardItem(value)});
    return model_.index(model_.rowCount() - 1, 1);
}

// Owns the editor although it also has a parent. Deleting a child widget removes it from its
// parent, so the host is left empty and nothing is deleted twice. The result is null when the
// delegate creates no editor.
static std::unique_ptr<QWidget> editorFor(const SettingDelegate& delegate, QWidget* host,
                                          const QModelIndex& index)
{
    return std::unique_ptr<QWidget>(delegate.createEditor(host, QStyleOptionViewItem(), index));
}

// Bounds are stored as double so that whole-number and decimal rules can share the columns; a
// double holds every int exactly, INT_MIN included. Rows for combo boxes and line edits carry
// zeros there, which the test does not compare.
void SettingDelegateTest::createEditor_followsTheRule_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("editorClass");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("decimals"); // decimal spin boxes only
    QTest::addColumn<double>("step");  // decimal spin boxes only
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("integer") << "windowedWidth"
                             << "QSpinBox" << 800.0 << 7680.0 << 0 << 0.0 << QStringList()
                             << "Ціле число від 800 до 7680";
    QTest::newRow("integer tooltip")
        << "fullscreenRefresh"
        << "QSpinBox" << 10.0 << 400.0 << 0 << 0.0 << QStringList() << "Ціле число від 10 до 400";
    // Lower and upper bound are equal, so the editor can hold just one value, and the tooltip
    // still names both ends.
    QTest::newRow("single value") << "ParticlSystemNoRenderGroup"
                                  << "QSpinBox" << 65535.0 << 65535.0 << 0 << 0.0 << QStringList()
                                  << "Ціле число від 65535 до 65535";
    QTest::newRow("integer without bounds")
        << "unboundedInteger"
        << "QSpinBox" << double(INT_MIN) << double(INT_MAX) << 0 << 0.0 << QStringList()
        << "Ціле число від -2147483648 до 2147483647";
    QTest::newRow("volume") << "masterVolume"
                            << "QDoubleSpinBox" << 0.0 << 1.0 << 6 << 0.01 << QStringList()
                            << "Число від 0 до 1 (6 зн.)";
    QTest::newRow("camera sensitivity") << "arcadeMode/sensitivity"
                                        << "QDoubleSpinBox" << 0.01 << 1.0 << 2 << 0.01
                                        << QStringList() << "Число від 0.01 до 1 (2 зн.)";
    QTest::newRow("gamma") << "gamma"
                           << "QDoubleSpinBox" << 0.5 << 2.5 << 2 << 0.01 << QStringList()
                           << "Число від 0.5 до 2.5 (2 зн.)";
    QTest::newRow("span just under 10") << "aspectRatio"
                                        << "QDoubleSpinBox" << 0.1 << 10.0 << 6 << 0.01
                                        << QStringList() << "Число від 0.1 до 10 (6 зн.)";
    QTest::newRow("span of 10") << "wideDouble"
                                << "QDoubleSpinBox" << 0.0 << 10.0 << 3 << 0.1 << QStringList()
                                << "Число від 0 до 10 (3 зн.)";
    QTest::newRow("true/false") << "tripleBuffering"
                                << "QComboBox" << 0.0 << 0.0 << 0 << 0.0
                                << QStringList{"true", "false"} << "Виберіть true або false";
    QTest::newRow("camera true/false") << "sniperMode/vertInvert"
                                       << "QComboBox" << 0.0 << 0.0 << 0 << 0.0
                                       << QStringList{"true", "false"} << "Виберіть true або false";
    // The same two-way choice as true/false but with other texts, because the combo box offers the
    // exact words that are written back.
    QTest::newRow("1/0") << "HAVOK_ENABLED"
                         << "QComboBox" << 0.0 << 0.0 << 0 << 0.0 << QStringList{"1", "0"}
                         << "Виберіть 1 (увімкнено) або 0 (вимкнено)";
    QTest::newRow("string rule") << "plainText"
                                 << "QLineEdit" << 0.0 << 0.0 << 0 << 0.0 << QStringList()
                                 << "Рядкове значення";
    QTest::newRow("kind outside the enumeration")
        << "unknownKind"
        << "QLineEdit" << 0.0 << 0.0 << 0 << 0.0 << QStringList() << "Рядкове значення";
    QTest::newRow("no rule") << "bass_boost"
                             << "QLineEdit" << 0.0 << 0.0 << 0 << 0.0 << QStringList()
                             << "Рядкове значення";
}

void SettingDelegateTest::createEditor_followsTheRule()
{
    QFETCH(QString, key);
    QFETCH(QString, editorClass);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(int, decimals);
    QFETCH(double, step);
    QFETCH(QStringList, items);
    QFETCH(QString, toolTip);
    // Decimal tooltips are formatted with the default locale, so it is pinned to C here to get
    // "0.01" on any machine.
    DefaultLocaleGuard locale(QLocale::c());

    SettingDelegate delegate(&rules_);
    // This key has no rule, and the delegate reports that. ignoreMessage also fails the test if
    // the message does not come, so it may be registered for this row alone.
    if (key == QLatin1String("bass_boost"))
        QTest::ignoreMessage(QtDebugMsg, "SettingDelegate::createEditor: No rule found for "
                                         "setting bass_boost . Treating as STRING.");
    const auto editor = editorFor(delegate, &host_, addRow(key, QString()));

    QVERIFY(editor);
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    QCOMPARE(editor->parentWidget(), &host_);
    QCOMPARE(editor->toolTip(), toolTip);
    // The class name was compared above, so the casts just select which properties apply. A line
    // edit matches none of the branches and has nothing more to check.
    if (auto* spin = qobject_cast<QSpinBox*>(editor.get())) {
        QCOMPARE(spin->minimum(), int(minimum));
        QCOMPARE(spin->maximum(), int(maximum));
        // The default locale is C at this point, yet the editor must carry the system locale:
        // typing follows the user's system, while tooltips follow the default locale.
        QCOMPARE(spin->locale(), QLocale::system());
    } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(editor.get())) {
        QCOMPARE(doubleSpin->minimum(), minimum);
        QCOMPARE(doubleSpin->maximum(), maximum);
        QCOMPARE(doubleSpin->decimals(), decimals);
        QCOMPARE(doubleSpin->singleStep(), step);
        QCOMPARE(doubleSpin->locale(), QLocale::system());
    } else if (auto* combo = qobject_cast<QComboBox*>(editor.get())) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
            // The entries carry text only. Data attached to an entry would be a second value that
            // could differ from the text shown.
            QVERIFY(!combo->itemData(i).isValid());
        }
        QCOMPARE(texts, items);
    }
}

// Runs with a default locale that has a decimal comma, so 0.01 must appear as "0,01" in the
// tooltip. The whole-number row shows that grouping does not creep in: 7680 stays "7680".
void SettingDelegateTest::createEditor_doubleToolTipUsesTheDefaultLocale()
{
    DefaultLocaleGuard locale(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    SettingDelegate delegate(&rules_);
    const auto sensitivity = editorFor(delegate, &host_, addRow("sniperMode/sensitivity", "0.5"));
    QCOMPARE(sensitivity->toolTip(), QStringLiteral("Число від 0,01 до 1 (2 зн.)"));
    const auto gamma = editorFor(delegate, &host_, addRow("gamma", "1"));
    QCOMPARE(gamma->toolTip(), QStringLiteral("Число від 0,5 до 2,5 (2 зн.)"));
    // Whole-number tooltips stay plain digits whatever the locale.
    const auto width = editorFor(delegate, &host_, addRow("fullscreenWidth", "1920"));
    QCOMPARE(width->toolTip(), QStringLiteral("Ціле число від 800 до 7680"));
}

void SettingDelegateTest::createEditor_noEditorOutsideTheValueColumnOrForReadOnly()
{
    SettingDelegate delegate(&rules_);
    const QModelIndex value = addRow("windowedWidth", "1920");
    // Column 0 of the same row has a valid key with a rule, so the column alone is the reason for
    // getting no editor.
    QVERIFY(!editorFor(delegate, &host_, value.siblingAtColumn(0)));
    QVERIFY(!editorFor(delegate, &host_, addRow("soundMode", "1")));
    QVERIFY(!editorFor(delegate, &host_, addRow("graphicsSettingsVersion", "3")));
    // Null results alone would not show a widget that was created and then abandoned under the
    // host. This check also relies on earlier tests having deleted their editors.
    QVERIFY(host_.findChildren<QWidget*>().isEmpty());
}

void SettingDelegateTest::createEditor_fallsBackToDisplayTextWithoutKey()
{
    SettingDelegate delegate(&rules_);
    const QModelIndex index = addRow(QString(), "1.5", "gamma");
    QTest::ignoreMessage(QtDebugMsg, "SettingDelegate::createEditor: Could not get key from "
                                     "UserRole for gamma . Using display text.");
    const auto editor = editorFor(delegate, &host_, index);
    auto* spin = qobject_cast<QDoubleSpinBox*>(editor.get());
    QVERIFY(spin);
    // The upper bound 2.5 belongs to the gamma rule, which proves that the display text was used
    // for the lookup.
    QCOMPARE(spin->maximum(), 2.5);
}

// Each row follows one cell text through loading and writing. The shown value has no trailing
// zeros, while decimals are written with the rule's fixed number of places, so 3 for gamma is
// clamped to 2.5 and written as "2.50".
void SettingDelegateTest::roundTrip_loadsClampsAndWritesTheFileForm_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown"); // the editor's value as text
    QTest::addColumn<QString>("written");

    QTest::newRow("integer as is") << "windowedWidth"
                                   << "1920"
                                   << "1920"
                                   << "1920";
    QTest::newRow("integer padded") << "windowedWidth"
                                    << " 1024\n"
                                    << "1024"
                                    << "1024";
    QTest::newRow("integer above range") << "CUSTOM_AA_MODE"
                                         << "5"
                                         << "2"
                                         << "2";
    QTest::newRow("integer below range") << "fullscreenRefresh"
                                         << "-3"
                                         << "10"
                                         << "10";
    QTest::newRow("integer letters") << "windowedHeight"
                                     << "abc"
                                     << "600"
                                     << "600";
    QTest::newRow("integer empty") << "windowedHeight"
                                   << ""
                                   << "600"
                                   << "600";
    // Grouped digits are not accepted as 1920. The text fails to parse as a whole number and the
    // value ends at the lower bound, 800, just as letters and empty text end at 600 for
    // windowedHeight.
    QTest::newRow("integer grouped with a comma") << "windowedWidth"
                                                  << "1,920"
                                                  << "800"
                                                  << "800";
    QTest::newRow("integer grouped with a space") << "windowedWidth"
                                                  << "1 920"
                                                  << "800"
                                                  << "800";
    QTest::newRow("integer with a sign") << "windowedWidth"
                                         << "+1920"
                                         << "1920"
                                         << "1920";
    QTest::newRow("integer with decimals") << "windowMode"
                                           << "1.0"
                                           << "0"
                                           << "0";
    QTest::newRow("single value") << "ParticlSystemNoRenderGroup"
                                  << "1"
                                  << "65535"
                                  << "65535";
    // A comma in the cell is read as a decimal separator, but the written form uses a point.
    QTest::newRow("comma, 6 decimals") << "masterVolume"
                                       << "0,75"
                                       << "0.75"
                                       << "0.750000";
    QTest::newRow("comma, 2 decimals") << "arcadeMode/sensitivity"
                                       << "0,75"
                                       << "0.75"
                                       << "0.75";
    // Six places are kept, and the seventh digit, 7, rounds 0.123456 up to 0.123457.
    QTest::newRow("rounded to decimals") << "masterVolume"
                                         << "0.1234567"
                                         << "0.123457"
                                         << "0.123457";
    QTest::newRow("decimal above range") << "gamma"
                                         << "3"
                                         << "2.5"
                                         << "2.50";
    QTest::newRow("decimal unparsable") << "gamma"
                                        << "x"
                                        << "0.5"
                                        << "0.50";
    QTest::newRow("decimal empty") << "volume_music"
                                   << ""
                                   << "0"
                                   << "0.000000";
    QTest::newRow("true/false") << "tripleBuffering"
                                << "false"
                                << "false"
                                << "false";
    QTest::newRow("true/false padded") << "tripleBuffering"
                                       << " false "
                                       << "false"
                                       << "false";
    QTest::newRow("capital True") << "arcadeMode/horzInvert"
                                  << "True"
                                  << "true"
                                  << "true";
    QTest::newRow("1/0") << "HAVOK_ENABLED"
                         << "0"
                         << "0"
                         << "0";
    // "true" is not an entry of the 1/0 list, so the box ends up on "1", its first entry.
    QTest::newRow("1/0 given true") << "HAVOK_ENABLED"
                                    << "true"
                                    << "1"
                                    << "1";
    QTest::newRow("no rule") << "bass_boost"
                             << "  loud  "
                             << "loud"
                             << "loud";
}

void SettingDelegateTest::roundTrip_loadsClampsAndWritesTheFileForm()
{
    QFETCH(QString, key);
    QFETCH(QString, cell);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    DefaultLocaleGuard locale(QLocale::c());

    SettingDelegate delegate(&rules_);
    const QModelIndex index = addRow(key, cell);
    if (key == QLatin1String("bass_boost"))
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("No rule found"));
    const auto editor = editorFor(delegate, &host_, index);
    QVERIFY(editor);

    // A combo box is expected to report a miss when the trimmed cell is not the entry it ends up
    // showing. "True" against "true" is a miss because case counts; " false " is not, since
    // trimming already makes it match.
    const bool comboMiss = qobject_cast<QComboBox*>(editor.get()) && cell.trimmed() != shown;
    if (comboMiss)
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("SettingDelegate::setEditorData: Value %1 not found "
                                      "in ComboBox for %2")
                           .arg(cell.trimmed(), key)));
    delegate.setEditorData(editor.get(), index);

    // Each editor is reduced to plain text for one comparison. QString::number keeps six
    // significant digits and drops trailing zeros, so 0.75 gives "0.75". If no branch matched, the
    // text would stay empty and fail against the expected value.
    QString actual;
    if (auto* spin = qobject_cast<QSpinBox*>(editor.get()))
        actual = QString::number(spin->value());
    else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(editor.get()))
        actual = QString::number(doubleSpin->value());
    else if (auto* combo = qobject_cast<QComboBox*>(editor.get()))
        actual = combo->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor.get()))
        actual = line->text();
    QCOMPARE(actual, shown);

    delegate.setModelData(editor.get(), &model_, index);
    // QStandardItem keeps the edit and display roles as one value, so the view shows the same text
    // that would be saved.
    QCOMPARE(index.data(Qt::EditRole).toString(), written);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), written);
}

// German groups digits with a point and uses a decimal comma, so any locale formatting on the way
// back would show up as "1.920" or "1,250000".
void SettingDelegateTest::setModelData_writesPlainNumbersUnderAGroupingLocale()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    DefaultLocaleGuard locale(german);
    SettingDelegate delegate(&rules_);

    const QModelIndex width = addRow("windowedWidth", "1920");
    const auto spin = editorFor(delegate, &host_, width);
    spin->setLocale(german); // as if the system grouped digits
    delegate.setEditorData(spin.get(), width);
    delegate.setModelData(spin.get(), &model_, width);
    QCOMPARE(width.data().toString(), QStringLiteral("1920"));

    // The cell lies far above the rule's limit of 10, but the loaded value does not matter here
    // because setValue replaces it before writing.
    const QModelIndex ratio = addRow("aspectRatio", "1777.5");
    const auto doubleSpin = editorFor(delegate, &host_, ratio);
    doubleSpin->setLocale(german);
    delegate.setEditorData(doubleSpin.get(), ratio);
    // The unchecked cast relies on aspectRatio having a decimal rule, which the createEditor table
    // checks.
    static_cast<QDoubleSpinBox*>(doubleSpin.get())->setValue(1.25);
    delegate.setModelData(doubleSpin.get(), &model_, ratio);
    QCOMPARE(ratio.data().toString(), QStringLiteral("1.250000"));
}

void SettingDelegateTest::typedDecimal_commaOrPointUnderAnyLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale ukrainian(QLocale::Ukrainian, QLocale::Ukraine);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Four locales with two spellings give eight rows. The tuples deduce const char* for the
    // texts, so names of different length still share one type, as the list requires.
    for (const auto& [name, locale, shown] :
         {std::tuple{"C", c, "0.25"}, std::tuple{"German", german, "0,25"},
          std::tuple{"Ukrainian", ukrainian, "0,25"}, std::tuple{"English", english, "0.25"}}) {
        for (const char* typed : {"0,25", "0.25"})
            QTest::addRow("%s, %s", name, typed) << locale << typed << shown;
    }
}

// The locale's grouping never turns a decimal comma or point into thousands: what is typed is
// written with a point, and shown with the locale's own separator.
void SettingDelegateTest::typedDecimal_commaOrPointUnderAnyLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    SettingDelegate delegate(&rules_);
    const QModelIndex volume = addRow("masterVolume", "1");
    const auto editor = editorFor(delegate, &host_, volume);
    auto* spin = qobject_cast<QDoubleSpinBox*>(editor.get());
    QVERIFY(spin);
    spin->setLocale(locale); // as the system locale would be
    delegate.setEditorData(spin, volume);

    // Selecting the old text first makes the typed digits replace it instead of being added to it.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, typed);
    // In German the point of "0.25" is also the grouping sign, as the comma of "0,25" is in
    // English. Dropping it would leave 025, that is 25, which is outside the volume range of 0 to
    // 1.
    QCOMPARE(spin->value(), 0.25);
    delegate.setModelData(spin, &model_, volume);

    QCOMPARE(volume.data().toString(), QStringLiteral("0.250000"));
    // Setting the value again makes the box format its own text, so the typed characters are not
    // what gets compared. Six decimals turn 0.25 into "0,250000" in German, hence the four zeros
    // added.
    spin->setValue(0.25);
    QCOMPARE(spin->text(), shown + QStringLiteral("0000"));
}

void SettingDelegateTest::setModelData_trimsOnlyTypedKinds_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    QTest::newRow("integer") << "windowedWidth"
                             << "1920";
    // 1920 is above gamma's limit of 2.5 but is written unchanged: text from a line edit is
    // trimmed, not clamped. Likewise, the true/false and 1/0 rows do not check it against the
    // allowed entries.
    QTest::newRow("decimal") << "gamma"
                             << "1920";
    QTest::newRow("true/false") << "tripleBuffering"
                                << "1920";
    QTest::newRow("1/0") << "HAVOK_ENABLED"
                         << "1920";
    // Read-only settings are blocked by not creating an editor. Writing does not refuse them, and
    // the text goes in untrimmed.
    QTest::newRow("read-only") << "soundMode"
                               << " 1920\t";
    QTest::newRow("string rule") << "plainText"
                                 << " 1920\t";
    QTest::newRow("kind outside the enumeration") << "unknownKind"
                                                  << " 1920\t";
    QTest::newRow("no rule") << "bass_boost"
                             << " 1920\t";
}

// Typed kinds get typed editors, so only text from a line edit can carry spaces; whatever the
// editor, the typed kinds are stored trimmed and free text exactly as typed.
void SettingDelegateTest::setModelData_trimsOnlyTypedKinds()
{
    QFETCH(QString, key);
    QFETCH(QString, written);
    SettingDelegate delegate(&rules_);
    const QModelIndex index = addRow(key, "old");
    // Made by hand instead of through createEditor, so that keys which would get a spin box or
    // combo box can also be given padded text. As a local it is destroyed before the host.
    QLineEdit editor(&host_);
    editor.setText(QStringLiteral(" 1920\t"));
    delegate.setModelData(&editor, &model_, index);
    QCOMPARE(index.data().toString(), written);
}

void SettingDelegateTest::nullRules_warnsAndCreatesNoEditor()
{
    // Registered before the delegate is built, so that a message printed by the constructor is
    // already expected.
    QTest::ignoreMessage(QtDebugMsg, "SettingDelegate: Warning - Rules map provided is null!");
    SettingDelegate delegate(nullptr);
    const QModelIndex index = addRow("windowedWidth", "1920");
    QVERIFY(!editorFor(delegate, &host_, index));

    // Values still go back, as free text.
    QLineEdit editor(&host_);
    editor.setText(QStringLiteral(" 7 "));
    // With rules, windowedWidth would be trimmed to "7". Without a map its kind is unknown, so the
    // spaces stay.
    delegate.setModelData(&editor, &model_, index);
    QCOMPARE(index.data().toString(), QStringLiteral(" 7 "));
}

// The fixture holds a QWidget, which needs a QApplication first. This macro creates the
// application and then the test object. The moc file is included below because the Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(SettingDelegateTest)
#include "tst_settingdelegate.moc"
