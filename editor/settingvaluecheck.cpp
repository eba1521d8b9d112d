/*
 * Turns the text of a setting into a verdict, the form to save and a description of what is
 * allowed, each chosen by the rule's type. Validation and saving rest on one reading of decimals:
 * settingValueToSave() asks isValidSettingValue(), which asks settingDecimal(), so a comma is
 * changed only in a value that passed.
 */
#include "editor/settingvaluecheck.h"

#include "validation/numberparsing.h"

#include <QLocale>
#include <algorithm>

namespace {

QString bound(double value)
{
    // Ten significant digits without trailing zeros: 0.5 gives "0.5", and the default upper bound
    // gives "1.797693135e+308".
    return QString::number(value, 'g', 10);
}

} // namespace

QString settingValueAsEntered(const QString& text, const SettingRule& rule)
{
    switch (rule.type) {
    case SettingType::INTEGER:
    case SettingType::DOUBLE:
    case SettingType::BOOL_TRUE_FALSE:
    case SettingType::BOOL_ONE_ZERO:
        return text.trimmed();
    default:
        return text;
    }
}

std::optional<double> settingDecimal(const QString& text)
{
    // Files written by hand use a comma as often as a point.
    QString decimalText = text.trimmed();
    // With every comma replaced, none can count as digit grouping: "1,5" reads as 1.5, while
    // "1,234.5" becomes "1.234.5" and is refused.
    decimalText.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(decimalText, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool isValidSettingValue(const QString& text, const SettingRule& rule)
{
    switch (rule.type) {
    case SettingType::INTEGER: {
        // As the file validator reads it: the system locale's grouping ("1.920", "1 920") would
        // pass here and then fail there.
        int value = 0;
        const IntegerBounds bounds = integerBounds(rule);
        return tryParseInt(text.toUtf8().constData(), value) && value >= bounds.low &&
               value <= bounds.high;
    }
    case SettingType::DOUBLE: {
        const std::optional<double> value = settingDecimal(text);
        constexpr double tolerance = 1e-9;
        // The tolerance admits rounding at the edges: with a maximum of 1, 1.0000000005 passes and
        // 1.00001 does not.
        return value && *value >= rule.minValue - tolerance && *value <= rule.maxValue + tolerance;
    }
    case SettingType::BOOL_TRUE_FALSE:
        // Compared without trimming, so " true" fails unless settingValueAsEntered() has cleaned
        // it first.
        return text == QLatin1String("true") || text == QLatin1String("false");
    case SettingType::BOOL_ONE_ZERO:
        return text == QLatin1String("1") || text == QLatin1String("0");
    default:
        return true;
    }
}

std::string settingValueToSave(std::string value, const SettingRule& rule)
{
    // An invalid "5,x" keeps its comma, and a STRING such as "a,b" is never touched.
    if (rule.type == SettingType::DOUBLE &&
        isValidSettingValue(QString::fromStdString(value), rule))
        std::replace(value.begin(), value.end(), ',', '.');
    return value;
}

QString allowedSettingValues(const SettingRule& rule)
{
    switch (rule.type) {
    case SettingType::INTEGER: {
        const IntegerBounds bounds = integerBounds(rule);
        return QStringLiteral("ціле число від %1 до %2").arg(bounds.low).arg(bounds.high);
    }
    case SettingType::DOUBLE:
        return QStringLiteral("дробове число від %1 до %2")
            .arg(bound(rule.minValue), bound(rule.maxValue));
    case SettingType::BOOL_TRUE_FALSE:
        return QStringLiteral("true або false");
    case SettingType::BOOL_ONE_ZERO:
        return QStringLiteral("1 або 0");
    case SettingType::READ_ONLY:
        return QStringLiteral("лише для читання, не змінювати");
    default:
        return QStringLiteral("текст");
    }
}
