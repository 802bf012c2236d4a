/*
 * Declares two number properties over indexed components of the base class. Index 0 is x and index
 * 1 is y, and the constructor's key list, point(), setPoint() and both overrides rely on that
 * order.
 */
#pragma once

#include "platform/Point.h"
#include "ui/inspectors/QMStructBindingController.h"

// The point at a key path as the number keys "x", "y".
class QMPointBindingController : public QMStructBindingController {
public:
    QM_KV_OBJECT

    QMPointBindingController();

    double x() const { return component(0); }
    void setX(double value) { setComponent(0, value); }
    double y() const { return component(1); }
    void setY(double value) { setComponent(1, value); }

    qm::Point point() const;
    void setPoint(const qm::Point &point);

protected:
    qm::Value structValue() const override;
    std::array<double, 4> componentsOfValue(const qm::Value &value) const override;
};
