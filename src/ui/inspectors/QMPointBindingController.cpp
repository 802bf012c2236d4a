/*
 * Exposes a point as two separately bindable numbers. The keys x and y map to components 0 and 1
 * of the base class, which works with four components, so the two unused ones are passed as zero.
 * structValue() and componentsOfValue() convert in opposite directions and must keep the same
 * component order.
 */
#include "ui/inspectors/QMPointBindingController.h"

QMPointBindingController::QMPointBindingController() : QMStructBindingController({QStringLiteral("x"), QStringLiteral("y")})
{
}

const qm::KVClass &QMPointBindingController::staticKVClass()
{
    static const qm::KVClass cls(QStringLiteral("QMPointBindingController"), &qm::KVObject::staticKVClass(), {
        qm::kvProperty(QStringLiteral("x"), &QMPointBindingController::x, &QMPointBindingController::setX),
        qm::kvProperty(QStringLiteral("y"), &QMPointBindingController::y, &QMPointBindingController::setY),
    });
    return cls;
}

const qm::KVClass &QMPointBindingController::kvClass() const
{
    return staticKVClass();
}

qm::Point QMPointBindingController::point() const
{
    return {x(), y()};
}

void QMPointBindingController::setPoint(const qm::Point &point)
{
    setComponents({point.x, point.y, 0, 0});
}

qm::Value QMPointBindingController::structValue() const
{
    return point();
}

std::array<double, 4> QMPointBindingController::componentsOfValue(const qm::Value &value) const
{
    // A value of another type yields four zeros, because empty braces value-initialise the array.
    if (value.type() != qm::Value::Type::Point)
        return {};
    const qm::Point p = value.toPoint();
    return {p.x, p.y, 0, 0};
}
