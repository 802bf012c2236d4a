#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QWidget>

#include "expressions/PLError.h"
#include "platform/BezierPath.h"

// The yellow balloon of an expression error: a rounded body with an arrow on one edge and the
// error's message inside, drawn with a soft shadow. A click fades its window out.
class QMArrowPanelView : public QWidget {

public:
    enum ArrowPosition { ArrowBottom = 0, ArrowTop = 1, ArrowLeft = 2, ArrowRight = 3 };
    static constexpr double kMessageWidth = 200;

    explicit QMArrowPanelView(QWidget *parent = nullptr);

    int arrowPosition() const { return m_arrowPosition; }
    void setArrowPosition(int position);
    const PLError &error() const { return m_error; }
    void setError(const PLError &error);

    // The small system font the message is set in.
    QFont textFont() const;
    // The message laid out 200 points wide, width and height rounded.
    QSize errorSize() const;

    // The outline for a balloon of that size in y-up coordinates, moved by half a point so its
    // one-point stroke falls on whole pixels.
    static qm::BezierPath balloonPath(QSizeF bounds, int arrowPosition);
    // The balloon and its message at the device pixel ratio.
    QImage balloonImage(double scale) const;
    // The pixels of the outline's fill and stroke, without the shadow: the window's shape.
    QImage outlineMask() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_arrowPosition = ArrowTop;
    PLError m_error;
};
