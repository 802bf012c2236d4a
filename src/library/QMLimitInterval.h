/*
 * Declares a limit made of two bounds, which are stored as given, without being ordered or
 * checked.
 */
#pragma once

#include "library/QMLimit.h"

// A closed interval [min, max]; when min > max every value gives max.
class QMLimitInterval : public QMLimit {
public:
    QMLimitInterval() = default;
    QMLimitInterval(double min, double max) : m_min(min), m_max(max) {}
    static std::shared_ptr<QMLimitInterval> limitWithMinMax(double min, double max)
    {
        return std::make_shared<QMLimitInterval>(min, max);
    }

    qm::Value limitValue(const qm::Value &value) const override;

    double min() const { return m_min; }
    // Only stores the bound: nobody is told, and values limited earlier stay as they are until
    // they are limited again.
    void setMin(double min) { m_min = min; }
    double max() const { return m_max; }
    void setMax(double max) { m_max = max; }

    QString archiveClassName() const override { return QStringLiteral("QMLimitInterval"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    // NaN here means that this side is open.
    double m_min = 0;
    double m_max = 0;
};
