#pragma once

#include "ui/controls/QMPopUpButton.h"

// The colour picker's model pop-up: the bezel shows only the first four characters of the
// chosen model's title ("HSB ", "RGB "), in a title rectangle 12 points wider and 5 points
// further left than the standard one. Cell and button are one widget here.
class QMPopUpButtonCellColorMode : public QMPopUpButton {

public:
    explicit QMPopUpButtonCellColorMode(QWidget *parent = nullptr);

    static constexpr int kTitleLength = 4;
    // A shorter title shows whole.
    QString title() const override { return titleOfSelectedItem().left(kTitleLength); }

protected:
    // Measured from the button's bounds whatever frame is given.
    qm::Rect titleRect(const qm::Rect &frame) const override;
};
