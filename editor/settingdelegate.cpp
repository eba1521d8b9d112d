/*
 * Picks, fills and reads back the input widget for a value cell of the settings tree. A row's key
 * leads to its rule, and the rule's type decides between a spin box, a two-item combo box, a line
 * edit and no editor. Loading turns the cell's text into the widget's value, and writing turns
 * that value back into text; both tell the widgets apart by qobject_cast, so a new kind of editor
 * needs a branch in each or falls to the base class. Decimals may be shown with a comma but are
 * written with a point.
 */
#include "editor/settingdelegate.h"

#include "editor/settingmeanings.h"
#include "editor/settingvaluecheck.h"
#include "validation/numberparsing.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSpinBox>

namespace {

bool parseWholeNumber(const QString& text, int& value)
{
    // The UTF-8 bytes are a temporary that lives to the end of this statement, long enough for the
    // call.
    return tryParseInt(text.toUtf8().constData(), value);
}

// A decimal point or a decimal comma, never a group separator; false for anything else.
bool parseDecimal(const QString& text, double& value)
{
    QString decimalText = text.trimmed();
    // Done before the parse, so text with both signs fails: "1,234.5" becomes "1.234.5". A lone
    // comma is a decimal one, so "1,000" reads as 1.
    decimalText.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = QLocale::c().toDouble(decimalText, &ok);
    return ok;
}

// A decimal comma is taken as the decimal point whatever the system locale, so "0,25" is 0.25
// and never 25 where the comma groups digits. The value is shown with the locale's separator.
class DecimalSpinBox : public QDoubleSpinBox
{
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    // Invalid makes the spin box refuse the keystroke, while Intermediate lets typing go on.
    // Invalid is therefore kept for a wrong shape or too many decimals.
    QValidator::State validate(QString& input, int&) const override
    {
        const QString text = input.trimmed();
        // Digits are optional on both sides so that an empty field or a lone "-" passes here; the
        // parse below then makes it Intermediate.
        static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]*([.,][0-9]*)?$"));
        if (!shape.match(text).hasMatch())
            return QValidator::Invalid;
        const qsizetype separator = text.indexOf(QRegularExpression(QStringLiteral("[.,]")));
        // Counts the characters after the separator: "0,255" has 5 - 1 - 1 = 3, too many for a
        // rule with 2 decimals.
        if (separator >= 0 && text.size() - separator - 1 > decimals())
            return QValidator::Invalid;
        double value = 0;
        if (!parseDecimal(text, value))
            return QValidator::Intermediate;
        // Out of range is not Invalid, because it can be a step on the way: with a range of 0.5 to
        // 2.5 the user must type "0" before "0.7".
        return value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                        : QValidator::Intermediate;
    }

    double valueFromText(const QString& text) const override
    {
        // Text without a number yet gives the minimum, the same fallback that setEditorData uses.
        double value = 0;
        return parseDecimal(text, value) ? value : minimum();
    }

    QString textFromValue(double value) const override
    {
        // The digits after the point are fixed, so 0.25 at six decimals shows as "0.250000", or
        // "0,250000" in a comma locale. Validate accepts both forms.
        QString text = QString::number(value, 'f', decimals());
        if (locale().decimalPoint() == QLatin1String(","))
            text.replace(QLatin1Char('.'), QLatin1Char(','));
        return text;
    }
};

QString settingKey(const QModelIndex& index)
{
    // Works from a cell in either column, since the key is stored on column 0 of the row. The
    // result is empty when that cell has no key.
    return index.siblingAtColumn(0).data(Qt::UserRole).toString();
}

QWidget* createIntegerEditor(QWidget* parent, const SettingRule& rule)
{
    // The rule keeps its range as doubles, while QSpinBox takes int.
    const IntegerBounds bounds = integerBounds(rule);
    auto* editor = new QSpinBox(parent);
    editor->setRange(bounds.low, bounds.high);
    editor->setLocale(QLocale::system());
    editor->setToolTip(QStringLiteral("Ціле число від %1 до %2").arg(bounds.low).arg(bounds.high));
    return editor;
}

QWidget* createDoubleEditor(QWidget* parent, const SettingRule& rule)
{
    auto* editor = new DecimalSpinBox(parent);
    // Decimals first: the range is rounded to them.
    editor->setDecimals(rule.decimals);
    editor->setRange(rule.minValue, rule.maxValue);
    // A span under 10 gets the fine step: a volume from 0 to 1 moves by 0.01, a span of 10 or more
    // by 0.1.
    editor->setSingleStep(rule.maxValue - rule.minValue < 10 ? 0.01 : 0.1);
    editor->setLocale(QLocale::system());
    editor->setToolTip(QStringLiteral("Число від %L1 до %L2 (%3 зн.)")
                           .arg(rule.minValue, 0, 'g', 6)
                           .arg(rule.maxValue, 0, 'g', 6)
                           .arg(rule.decimals));
    return editor;
}

QWidget* createComboEditor(QWidget* parent, const QString& first, const QString& second,
                           const QString& toolTip)
{
    auto* editor = new QComboBox(parent);
    // The first item is also the one setEditorData selects for a text it can't find, so the order
    // of the arguments matters.
    editor->addItem(first);
    editor->addItem(second);
    editor->setToolTip(toolTip);
    return editor;
}

QWidget* createTextEditor(QWidget* parent)
{
    auto* editor = new QLineEdit(parent);
    editor->setToolTip(QStringLiteral("Рядкове значення"));
    return editor;
}

QWidget* createRuleEditor(QWidget* parent, const SettingRule& rule)
{
    switch (rule.type) {
    case SettingType::INTEGER:
        return createIntegerEditor(parent, rule);
    case SettingType::DOUBLE:
        return createDoubleEditor(parent, rule);
    case SettingType::BOOL_TRUE_FALSE:
        return createComboEditor(parent, QStringLiteral("true"), QStringLiteral("false"),
                                 QStringLiteral("Виберіть true або false"));
    case SettingType::BOOL_ONE_ZERO:
        return createComboEditor(parent, QStringLiteral("1"), QStringLiteral("0"),
                                 QStringLiteral("Виберіть 1 (увімкнено) або 0 (вимкнено)"));
    case SettingType::READ_ONLY:
        // Without a widget the view opens no editor, which is what keeps these values from being
        // edited in the tree.
        return nullptr;
    default:
        return createTextEditor(parent);
    }
}

} // namespace

SettingDelegate::SettingDelegate(const SettingRules* rules, QObject* parent)
    : QStyledItemDelegate(parent), rules_(rules)
{
    // Only logged: createEditor then returns no editor for any cell.
    if (rules_ == nullptr)
        qDebug("SettingDelegate: Warning - Rules map provided is null!");
}

SettingDelegate::~SettingDelegate() = default;

QWidget* SettingDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const
{
    // Column 0 holds the name and key and is never edited here.
    if (index.column() != 1 || rules_ == nullptr)
        return nullptr;

    QString key = settingKey(index);
    if (key.isEmpty()) {
        // The displayed text finds a rule only if the row shows the raw key; otherwise the cell is
        // treated as having no rule.
        key = index.siblingAtColumn(0).data(Qt::DisplayRole).toString();
        qDebug().noquote() << "SettingDelegate::createEditor: Could not get key from UserRole for"
                           << key << ". Using display text.";
    }

    const auto found = rules_->find(key.toStdString());
    QWidget* editor = nullptr;
    if (found == rules_->end()) {
        qDebug().noquote() << "SettingDelegate::createEditor: No rule found for setting" << key
                           << ". Treating as STRING.";
        editor = createTextEditor(parent);
    } else {
        editor = createRuleEditor(parent, found->second);
    }
    // The category is the parent row's text, as the tree shows it.
    const QString meaning = settingMeaning(
        index.parent().siblingAtColumn(0).data(Qt::DisplayRole).toString().toStdString(),
        key.toStdString());
    // The editor is null for a read-only setting, so it must be checked before its tooltip is
    // extended.
    if (editor && !meaning.isEmpty())
        editor->setToolTip(editor->toolTip() + QLatin1Char('\n') + meaning);
    return editor;
}

void SettingDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString().trimmed();

    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The match is exact and case-sensitive, so "True" is not found and the editor starts at
        // the first item, "true".
        const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0) {
            combo->setCurrentIndex(found);
        } else {
            if (combo->count() > 0)
                combo->setCurrentIndex(0);
            qDebug().noquote() << "SettingDelegate::setEditorData: Value" << text
                               << "not found in ComboBox for" << settingKey(index);
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        int value = 0;
        // setValue clamps to the editor's range, so a stored 9 in a 0 to 4 setting opens as 4.
        spin->setValue(parseWholeNumber(text, value) ? value : spin->minimum());
    } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(editor)) {
        double value = 0;
        // DecimalSpinBox is reached through its base class. setValue also rounds to the rule's
        // decimals, so 0.126 opens as 0.13 with two of them.
        doubleSpin->setValue(parseDecimal(text, value) ? value : doubleSpin->minimum());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void SettingDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const
{
    static const SettingRules noRules;
    // Both arms are lvalues of the same type, so no map is copied. A temporary map here could
    // leave the reference dangling.
    const SettingRule& rule = ruleFor(rules_ ? *rules_ : noRules, settingKey(index).toStdString());

    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        text = combo->currentText();
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // The file wants plain digits whatever the locale's grouping.
        text = QString::number(spin->value());
    } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(editor)) {
        // Always a decimal point and the rule's full count of decimals: 1.8 with two of them
        // becomes "1.80".
        text = QString::number(doubleSpin->value(), 'f', rule.decimals);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        text = line->text();
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
        // The base class has already written the value; going on would overwrite it with the empty
        // text.
        return;
    }

    model->setData(index, settingValueAsEntered(text, rule), Qt::EditRole);
}

void SettingDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    // The editor fills the whole cell, whatever size the widget itself would prefer.
    editor->setGeometry(option.rect);
}
