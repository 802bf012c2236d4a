/*
 * Converts between text and numbers for entry fields. Reading tries a plain number first, then an
 * expression, then the default, and clamps the outcome last.
 */
#include "ui/controls/QMNumberFormatter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QLocale>

#include "expressions/PLEvaluator.h"
#include "foundation/StringAdditions.h"

QMNumberFormatter::QMNumberFormatter() : m_decimalSeparator(QLocale().decimalPoint().at(0))
{
}

double QMNumberFormatter::objectValueForString(const QString &text) const
{
    std::optional<double> value;
    const QString entry = text.trimmed();
    if (!entry.isEmpty()) {
        // Plain numbers with the locale's separator and no grouping; anything else is an expression.
        QString plain = entry;
        if (m_decimalSeparator != QLatin1Char('.'))
            plain.replace(m_decimalSeparator, QLatin1Char('.'));
        bool ok = false;
        const double number = QLocale::c().toDouble(plain, &ok);
        // The C locale also accepts commas as group separators, so a text such as "1,000" that
        // still holds one is left to the evaluator. Infinite and NaN results are turned away on
        // both routes.
        if (ok && std::isfinite(number) && !plain.contains(QLatin1Char(','))) {
            value = number;
        } else {
            const PLValue result = PLEvaluator::evaluateExpression(entry);
            if (result.isNumber() && std::isfinite(result.toNumber()))
                value = result.toNumber();
        }
    }
    double result = value.value_or(m_defaultValue);
    // Equal bounds, as at the start, mean no range. The default is clamped too: with a range of 1
    // to 10 and a default of 0, an empty entry gives 1.
    if (m_minValue != m_maxValue)
        result = std::min(m_maxValue, std::max(result, m_minValue));
    return result;
}

QString QMNumberFormatter::stringForObjectValue(double value) const
{
    QString text = qm::decimalStringWithoutTrailingZeros(value, m_maximumFractionDigits);
    text.replace(QLatin1Char('.'), m_decimalSeparator);
    return text;
}
