#pragma once

#include <memory>

#include "platform/Archivable.h"
#include "platform/Object.h"
#include "platform/Value.h"

// A rule that maps a proposed value to an admissible one. One limit may be shared by several
// providers; limits do not change while shared.
class QMLimit : public qm::Object, public qm::Archivable {
public:
    using Ptr = std::shared_ptr<QMLimit>;

    static Ptr limitWithMinMax(double min, double max);
    static Ptr limitWithMinimalAbsoluteValue(double minAbsValue);
    static Ptr positiveLimit() { return limitWithMinMax(0, INFINITY); }
    static Ptr limitReal();

    // The admissible value for value (read as a double; a null value reads as 0). The base
    // answers null.
    virtual qm::Value limitValue(const qm::Value &value) const { (void)value; return {}; }

    QString archiveClassName() const override { return QStringLiteral("QMLimit"); }
    void encodeWithCoder(qm::KeyedArchiver &) override {}
    void initWithCoder(qm::KeyedUnarchiver &) override {}

    // Registers the limit classes with the archive registry (idempotent).
    static void registerArchiveClasses();
};
