#pragma once

#include "ui/controls/QMControlButton.h"

// The dark radio button: a light ring with a dot when on, a white title.
class QMRadioButton : public QMControlButton {

public:
    explicit QMRadioButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {100, 18}; }
    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context) const override;
};
