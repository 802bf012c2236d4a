#pragma once

#include "ui/controls/QMControlButton.h"

// The connection-style push button of the inspectors: the artwork's bezel, the title moved 6
// points right of its centre.
class QMButton : public QMControlButton {

public:
    using QMControlButton::QMControlButton;
    QSize sizeHint() const override { return {80, 22}; }
    void drawControl(qm::DrawingContext &context) const override;
};
