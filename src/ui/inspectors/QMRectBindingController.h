/*
 * Declares four number properties over indexed components of the base class: origin first (0 and
 * 1), then size (2 and 3). The constructor's key list, setRect() and componentsOfValue() use the
 * same order, so a change to one index must be made in each of them.
 */
#pragma once

#include "platform/Rect.h"
#include "ui/inspectors/QMStructBindingController.h"

// The rect at a key path as the number keys "x", "y", "width", "height".
class QMRectBindingController : public QMStructBindingController {
public:
    QM_KV_OBJECT

    QMRectBindingController();

    double x() const { return component(0); }
    void setX(double value) { setComponent(0, value); }
    double y() const { return component(1); }
    void setY(double value) { setComponent(1, value); }
    double width() const { return component(2); }
    void setWidth(double value) { setComponent(2, value); }
    double height() const { return component(3); }
    void setHeight(double value) { setComponent(3, value); }

    qm::Rect rect() const;
    void setRect(const qm::Rect &rect);

protected:
    qm::Value structValue() const override;
    std::array<double, 4> componentsOfValue(const qm::Value &value) const override;
};
