/*
 * Holds the state of one spring and strokes it as a single path, laid out along x or y by the
 * longer side of its frame. It is no widget: its setters do not repaint, and its owner must place
 * it, translate to its frame and redraw.
 */
#include "ui/controls/QMStringButton.h"

#include "artwork/QMStylebook.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"

QMStringButton::QMStringButton(QObject *parent) : QObject(parent)
{
}

void QMStringButton::performClick()
{
    // Changed before the signal so that slots read the new state; setState() sends no signal.
    m_state = nextState();
    emit clicked();
}

void QMStringButton::draw(qm::DrawingContext &c) const
{
    const double w = m_frame.width();
    const double h = m_frame.height();
    // A square frame counts as vertical.
    const bool horizontal = w > h;
    c.saveGState();
    c.setAlpha(m_enabled ? 1.0 : 0.4);
    // The layer applies the alpha to the finished picture, so crossing strokes do not show through
    // each other.
    c.beginTransparencyLayer();
    c.saveGState();
    c.setStrokeColor(m_highlighted ? QMStylebook::lighterStaticTextColor() : QMStylebook::buttonSymbolColor());
    c.setLineWidth(1);
    qm::BezierPath path;
    if (m_state == Off) {
        if (horizontal) {
            path.moveTo({1, 4.5});
            path.lineTo({w - 1, 4.5});
            for (double x : {1.5, w - 1.5}) {
                path.moveTo({x, 2});
                path.lineTo({x, 7});
            }
        } else {
            path.moveTo({4.5, 1});
            path.lineTo({4.5, h - 1});
            for (double y : {1.5, h - 1.5}) {
                path.moveTo({2, y});
                path.lineTo({7, y});
            }
        }
    } else if (m_state == On) {
        const int n = m_stringLength;
        const double m = m_middleLength;
        std::vector<qm::Point> points{{0, 4.5}};
        const auto coils = [&](double start) {
            for (int k = 0; k < n; ++k) {
                const double x = start + 4 * k;
                points.insert(points.end(), {{x, 4.5}, {x + 1, 6.5}, {x + 3, 2.5}, {x + 4, 4.5}});
            }
        };
        coils(2.5);
        // The first run ends at 4n + 2.5, which leaves a straight piece of 4 + m. With n = 2 and m
        // = 0 the coils cover 2.5 to 10.5 and 14.5 to 22.5, and the line ends at 27.5.
        coils(4 * n + 6.5 + m);
        points.push_back({8 * n + m + 11.5, 4.5});
        for (size_t i = 0; i < points.size(); ++i) {
            // A vertical spring is the horizontal one turned a quarter: (x, y) goes to (w − y, x).
            const qm::Point p = horizontal ? points[i] : qm::Point{w - points[i].y, points[i].x};
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
    } else {
        c.setStrokeColor(qm::Color{1, 0, 0, 1});
        c.setLineDash(0, {1, 1});
        if (horizontal) {
            path.moveTo({1, 4.5});
            path.lineTo({w - 1, 4.5});
        } else {
            path.moveTo({4.5, 1});
            path.lineTo({4.5, h - 1});
        }
    }
    c.strokePath(path);
    c.restoreGState();
    c.endTransparencyLayer();
    c.restoreGState();
}
