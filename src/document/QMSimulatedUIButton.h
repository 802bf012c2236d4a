#pragma once

#include "document/QMSimulatedControl.h"

// A button: shows "Highlighted" while pressed with the pointer inside, else "Normal".
class QMSimulatedUIButton : public QMSimulatedControl {
public:
    using QMSimulatedControl::QMSimulatedControl;

    bool isPressed() const { return m_isPressed; }
    void setIsPressed(bool pressed) { m_isPressed = pressed; }

    // The "Normal" canvas less its margins (136 × 60 gives 106 × 30).
    qm::Size size() const override;
    void draw(qm::DrawingContext &context) override;
    void mouseDown(qm::Point point) override;
    void mouseUp(qm::Point point) override;
    // Pressed while the pointer is inside (0, 0, size), minimum edges included.
    void mouseDragged(qm::Point point) override;

private:
    bool m_isPressed = false;
};
