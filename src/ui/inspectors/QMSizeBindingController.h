/*
 * Maps width and height onto slots 0 and 1 of the base class's components; setWidth and setHeight
 * write the whole size to a connected target, while setSize changes only what is held here.
 */
#pragma once

#include "platform/Size.h"
#include "ui/inspectors/QMStructBindingController.h"

// The size at a key path as the number keys "width", "height".
class QMSizeBindingController : public QMStructBindingController {
public:
    QM_KV_OBJECT

    QMSizeBindingController();

    double width() const { return component(0); }
    void setWidth(double value) { setComponent(0, value); }
    double height() const { return component(1); }
    void setHeight(double value) { setComponent(1, value); }

    qm::Size size() const;
    void setSize(const qm::Size &size);

protected:
    qm::Value structValue() const override;
    std::array<double, 4> componentsOfValue(const qm::Value &value) const override;
};
