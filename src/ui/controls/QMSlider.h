#pragma once

#include <QWidget>

#include "platform/Point.h"
#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// The dark slider: linear (horizontal or vertical, drawn with the interface artwork; tick marks
// are never drawn) or circular (a dial whose knob follows the pointer). With tick marks and
// stopsOnTickMarks the value snaps to the nearest mark, except while Option is held (unless
// disallowOptionTickmarks); releasing Option without moving keeps the unsnapped value. An
// infinite circular slider keeps counting past full turns.
//
// Coordinates are the view's, y up: a circular slider's angle 0 points to decreasing y and 90
// to +x.
class QMSlider : public QWidget {
    Q_OBJECT

public:
    enum Kind { Horizontal, Vertical, Circular };
    enum TickMarkPosition { TickMarksRight = 0, TickMarksLeft = 1 };

    explicit QMSlider(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isInfinite() const { return m_infinite; }
    void setInfinite(bool infinite) { m_infinite = infinite; }
    double value() const { return m_value; }
    void setValue(double value);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    void setRange(double min, double max);
    int numberOfTickMarks() const { return m_tickMarks; }
    void setNumberOfTickMarks(int count) { m_tickMarks = count; update(); }
    bool stopsOnTickMarks() const { return m_stopsOnTickMarks; }
    void setStopsOnTickMarks(bool stops) { m_stopsOnTickMarks = stops; }
    TickMarkPosition tickMarkPosition() const { return m_tickMarkPosition; }
    void setTickMarkPosition(TickMarkPosition position) { m_tickMarkPosition = position; update(); }
    bool disallowOptionTickmarks() const { return m_disallowOptionTickmarks; }
    void setDisallowOptionTickmarks(bool disallow) { m_disallowOptionTickmarks = disallow; }
    bool isHighlighted() const { return m_highlighted; }

    QSize sizeHint() const override;

    // The mark nearest the value (the value when there are none).
    double nearestTickMarkValue(double value) const;
    // The snapping rule: the nearest mark, or the value itself while Option is held or the
    // pointer has not moved since the last value let through unsnapped.
    double closestTickMarkValueToValue(double value);
    // The unbounded angle nearest the old one that shows the new one (degrees).
    static double infiniteAngleForOldAngle(double oldAngle, double newAngle);
    // The angle of a point of the view about its centre (degrees, with Shift a multiple of 45).
    double angleOfPoint(qm::Point point) const;

    // The picture at the widget's size (view coordinates, y up).
    void drawControl(qm::DrawingContext &context) const;
    qm::Rect knobRect() const;

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void track(qm::Point point);
    bool hasTickMarks() const { return m_tickMarks > 0; }

    Kind m_kind;
    bool m_infinite = false;
    double m_value = 0, m_min = 0, m_max = 1;
    int m_tickMarks = 0;
    bool m_stopsOnTickMarks = false;
    TickMarkPosition m_tickMarkPosition = TickMarksRight;
    bool m_disallowOptionTickmarks = false;
    bool m_highlighted = false;
    qm::Point m_lastMousePosition;
};
