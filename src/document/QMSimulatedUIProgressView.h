#pragma once

#include "document/QMSimulatedControl.h"

// A progress view: the "Track" image with the "Progress" image over its filled part. Dragging
// sets the filled fraction from the pointer, kept between 0.1 and 0.9.
class QMSimulatedUIProgressView : public QMSimulatedControl {
public:
    explicit QMSimulatedUIProgressView(std::shared_ptr<QMDesk> desk);

    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }

    // The "Track" canvas less its margins (180 × 32 gives 150 × 2).
    qm::Size size() const override;
    void draw(qm::DrawingContext &context) override;
    void mouseDown(qm::Point point) override;
    void mouseUp(qm::Point point) override;
    void mouseDragged(qm::Point point) override;

private:
    double m_value = 0.4;
};
