/*
 * Packs a size into the base class's four component slots and back, and publishes width and height
 * as settable keys so that fields can be bound to them.
 */
#include "ui/inspectors/QMSizeBindingController.h"

QMSizeBindingController::QMSizeBindingController() : QMStructBindingController({QStringLiteral("width"), QStringLiteral("height")})
{
}

const qm::KVClass &QMSizeBindingController::staticKVClass()
{
    static const qm::KVClass cls(QStringLiteral("QMSizeBindingController"), &qm::KVObject::staticKVClass(), {
        qm::kvProperty(QStringLiteral("width"), &QMSizeBindingController::width, &QMSizeBindingController::setWidth),
        qm::kvProperty(QStringLiteral("height"), &QMSizeBindingController::height, &QMSizeBindingController::setHeight),
    });
    return cls;
}

const qm::KVClass &QMSizeBindingController::kvClass() const
{
    return staticKVClass();
}

qm::Size QMSizeBindingController::size() const
{
    return {width(), height()};
}

void QMSizeBindingController::setSize(const qm::Size &size)
{
    // The two unused slots are zero; this notifies observers of both keys but does not write to
    // the target.
    setComponents({size.width, size.height, 0, 0});
}

qm::Value QMSizeBindingController::structValue() const
{
    return size();
}

std::array<double, 4> QMSizeBindingController::componentsOfValue(const qm::Value &value) const
{
    // A nil or differently typed value reads as width 0 and height 0.
    if (value.type() != qm::Value::Type::Size)
        return {};
    const qm::Size s = value.toSize();
    return {s.width, s.height, 0, 0};
}
