/*
 * Supplies the fallback behaviour of shapes: equality and hash both go by the object's address, so
 * a class that compares its values has to override the two together.
 */
#include "import/shapes/PYShape.h"

#include <functional>

PYShape::~PYShape() = default;

bool PYShape::includesPoint(qm::Point) const
{
    return false;
}

bool PYShape::isEqual(const PYShape &other) const
{
    return &other == this;
}

std::size_t PYShape::hash() const
{
    return std::hash<const void *>()(this);
}

QString PYShape::description() const
{
    return QStringLiteral("Shape");
}

QString PYShape::debugDescription() const
{
    return QStringLiteral("<%1 %2: %3>")
        .arg(className(), QString::asprintf("%p", static_cast<const void *>(this)), description());
}

std::size_t PYShape::hashOf(double value)
{
    return std::hash<double>()(value);
}

std::size_t PYShape::hashOf(qm::Point point)
{
    // A plain XOR would give (1, 2) and (2, 1) the same hash, and (3, 3) zero.
    return hashOf(point.x) ^ (hashOf(point.y) * 31 + 0x9e3779b9);
}
