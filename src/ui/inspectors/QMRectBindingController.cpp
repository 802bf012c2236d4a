/*
 * Exposes a rect as four separately bindable numbers. The keys x, y, width and height map to
 * components 0 to 3 of the base class, and structValue() and componentsOfValue() convert between
 * those components and a rect value. All four components are in use, so none is padded as it would
 * be for a smaller struct.
 */
#include "ui/inspectors/QMRectBindingController.h"

QMRectBindingController::QMRectBindingController() : QMStructBindingController({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height")})
{
}

const qm::KVClass &QMRectBindingController::staticKVClass()
{
    static const qm::KVClass cls(QStringLiteral("QMRectBindingController"), &qm::KVObject::staticKVClass(), {
        qm::kvProperty(QStringLiteral("x"), &QMRectBindingController::x, &QMRectBindingController::setX),
        qm::kvProperty(QStringLiteral("y"), &QMRectBindingController::y, &QMRectBindingController::setY),
        qm::kvProperty(QStringLiteral("width"), &QMRectBindingController::width, &QMRectBindingController::setWidth),
        qm::kvProperty(QStringLiteral("height"), &QMRectBindingController::height, &QMRectBindingController::setHeight),
    });
    return cls;
}

const qm::KVClass &QMRectBindingController::kvClass() const
{
    return staticKVClass();
}

qm::Rect QMRectBindingController::rect() const
{
    return qm::Rect(x(), y(), width(), height());
}

void QMRectBindingController::setRect(const qm::Rect &rect)
{
    // The four numbers go in through one call instead of four setters, in the order of the
    // constructor's keys.
    setComponents({rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

qm::Value QMRectBindingController::structValue() const
{
    return rect();
}

std::array<double, 4> QMRectBindingController::componentsOfValue(const qm::Value &value) const
{
    // A value of another type yields four zeros.
    if (value.type() != qm::Value::Type::Rect)
        return {};
    const qm::Rect r = value.toRect();
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}
