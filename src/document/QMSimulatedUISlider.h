#pragma once

#include "document/QMSimulatedControl.h"

// A slider: the track split under the thumb into "Track Minimum" (left) and "Track Maximum"
// (right), and the thumb ("Thumb Highlighted" while the button is down, else "Thumb Normal")
// centred on value × track width. Dragging moves the value by the horizontal motion over the
// control's width, kept between 0.1 and 0.9.
class QMSimulatedUISlider : public QMSimulatedControl {
public:
    explicit QMSimulatedUISlider(std::shared_ptr<QMDesk> desk);

    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }
    bool isHighlighted() const { return m_isHighlighted; }
    void setIsHighlighted(bool highlighted) { m_isHighlighted = highlighted; }
    qm::Point lastMousePoint() const { return m_lastMousePoint; }
    void setLastMousePoint(qm::Point point) { m_lastMousePoint = point; }

    qm::Size size() const override { return qm::Size(150, 34); }
    void draw(qm::DrawingContext &context) override;
    void mouseDown(qm::Point point) override;
    void mouseUp(qm::Point point) override;
    void mouseDragged(qm::Point point) override;

    // Where draw puts the maximum track, the minimum track and the thumb, for images of
    // those sizes at a value.
    struct Layout {
        qm::Rect trackMaximum;
        qm::Rect trackMinimum;
        qm::Rect thumb;
    };
    static Layout layout(double value, qm::Size trackMinimum, qm::Size trackMaximum, qm::Size thumb);

private:
    double m_value = 0.4;
    bool m_isHighlighted = false;
    qm::Point m_lastMousePoint;
};
