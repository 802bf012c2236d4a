#pragma once

#include <QTimer>
#include <QWidget>

#include "ui/controls/QMStepperCell.h"

// The dark stepper beside a text field: hidden until its field shows it, never the focus.
// A press on a half steps the value by the cell's increment at once and repeats while held;
// the pressed half stays lit until the mouse goes up. When the click ends it posts
// QMClosePopoversNotification with its window as sender.
class QMStepper : public QWidget {
    Q_OBJECT

public:
    explicit QMStepper(QWidget *parent = nullptr);

    QMStepperCell &cell() { return m_cell; }
    const QMStepperCell &cell() const { return m_cell; }
    double defaultIncrement() const { return m_defaultIncrement; }
    void setDefaultIncrement(double increment) { m_defaultIncrement = increment; }

    double value() const { return m_value; }
    void setValue(double value);
    void setRange(double min, double max);

    QSize sizeHint() const override { return {13, 22}; }
    void drawControl(qm::DrawingContext &context) const;

signals:
    // After each step of a press.
    void stepped(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void step();

    QMStepperCell m_cell;
    double m_defaultIncrement = 0;
    double m_value = 0, m_min = -1e300, m_max = 1e300;
    bool m_pressedTop = false, m_tracking = false;
    QTimer m_repeat;
};
