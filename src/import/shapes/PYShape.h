#pragma once

#include <cstddef>
#include <memory>

#include <QString>

#include "platform/Point.h"

class PYPolybezier;

// A recognised primitive figure (rectangle, ellipse, rounded rectangle, regular polygon,
// star) in the space of the path it was found in: an immutable value. Each shape class has a
// static recogniser createFromPolybezier that answers the shape or null; the importer rounds
// what it keeps with roundedTo.
class PYShape : public std::enable_shared_from_this<PYShape> {
public:
    using Ptr = std::shared_ptr<const PYShape>;

    virtual ~PYShape();

    // A new shape with its values rounded to the step (angles to the step in degrees).
    virtual Ptr roundedTo(double step) const = 0;
    // Whether the point lies on the outline; shapes without that test answer NO.
    virtual bool includesPoint(qm::Point point) const;
    // Identity unless the class compares its values.
    virtual bool isEqual(const PYShape &other) const;
    virtual std::size_t hash() const;
    virtual QString description() const;
    virtual QString className() const { return QStringLiteral("PYShape"); }
    QString debugDescription() const;

protected:
    PYShape() = default;
    // Hash of a value the way the shapes combine them.
    static std::size_t hashOf(double value);
    static std::size_t hashOf(qm::Point point);
};
