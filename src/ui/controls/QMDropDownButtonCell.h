#pragma once

#include "ui/controls/QMPopUpButton.h"

// The pop-up with the drop-down bezel (the usage button's): the standard pop-up but for the
// artwork, 3 points shorter than the frame. Cell and button are one widget here.
class QMDropDownButtonCell : public QMPopUpButton {

public:
    explicit QMDropDownButtonCell(QWidget *parent = nullptr);

protected:
    void drawBezel(qm::DrawingContext &context, const qm::Rect &frame) const override;
};
