#pragma once

#include <QChar>
#include <QString>

// Reads numbers that may also be written as expressions, falls back to a default value and
// clamps to a range; it never refuses an entry. Numbers read and show with the decimal
// separator of the current locale.
class QMNumberFormatter {
public:
    QMNumberFormatter();

    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double defaultValue() const { return m_defaultValue; }
    void setDefaultValue(double value) { m_defaultValue = value; }
    // Digits after the separator that the display keeps (trailing zeros dropped).
    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    void setMaximumFractionDigits(int digits) { m_maximumFractionDigits = digits; }
    QChar decimalSeparator() const { return m_decimalSeparator; }

    double objectValueForString(const QString &text) const;
    QString stringForObjectValue(double value) const;

private:
    double m_minValue = 0;
    double m_maxValue = 0;
    double m_defaultValue = 0;
    int m_maximumFractionDigits = 3;
    QChar m_decimalSeparator;
};
