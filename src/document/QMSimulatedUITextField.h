#pragma once

#include "document/QMSimulatedControl.h"

// A text field: shows its "Normal" canvas; it does not react to the mouse.
class QMSimulatedUITextField : public QMSimulatedControl {
public:
    using QMSimulatedControl::QMSimulatedControl;

    // The "Normal" canvas less its margins (127 × 60 gives 97 × 30).
    qm::Size size() const override;
    void draw(qm::DrawingContext &context) override;
};
