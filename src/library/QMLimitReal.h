#pragma once

#include "library/QMLimit.h"

// Any finite real number; NaN and infinities become the integer 0.
class QMLimitReal : public QMLimit {
public:
    static std::shared_ptr<QMLimitReal> limitReal() { return std::make_shared<QMLimitReal>(); }

    qm::Value limitValue(const qm::Value &value) const override;

    QString archiveClassName() const override { return QStringLiteral("QMLimitReal"); }
};
