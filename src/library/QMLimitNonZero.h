/*
 * Declares a limit with a gap around zero; at the default gap of 0 it alters only non-finite
 * values, which become 0.
 */
#pragma once

#include "library/QMLimit.h"

// Keeps values at least minAbsValue away from zero, keeping their sign.
class QMLimitNonZero : public QMLimit {
public:
    QMLimitNonZero() = default;
    explicit QMLimitNonZero(double minAbsValue) : m_minAbsValue(minAbsValue) {}
    static std::shared_ptr<QMLimitNonZero> limitWithMinimalAbsoluteValue(double minAbsValue)
    {
        return std::make_shared<QMLimitNonZero>(minAbsValue);
    }

    qm::Value limitValue(const qm::Value &value) const override;

    double minAbsValue() const { return m_minAbsValue; }
    // Stored unchecked. The comparison in limitValue() is strict, so a value exactly at the gap
    // passes through unchanged.
    void setMinAbsValue(double value) { m_minAbsValue = value; }

    QString archiveClassName() const override { return QStringLiteral("QMLimitNonZero"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    double m_minAbsValue = 0;
};
