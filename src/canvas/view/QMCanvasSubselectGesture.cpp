/*
 * Selects control points of a bezier with a rubber band. The constructor keeps the points selected
 * at the press, after emptying the selection when Shift is up. Each step combines the points
 * inside the band with that start through controlPointsInOneOf, which also serves to compare the
 * result with the present selection. A press without a step is left to didFinish, which changes
 * the tool and selects a graphic instead.
 */
#include "canvas/view/QMCanvasSubselectGesture.h"

#include <algorithm>

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"

namespace {
// The points in exactly one of the two, compared as the bezier compares control points.
QMBezier::ControlPoints controlPointsInOneOf(const QMBezier::ControlPoints &a, const QMBezier::ControlPoints &b)
{
    const auto in = [](const QMBezier::ControlPoints &set, const QMControlPoint &point) {
        return std::any_of(set.begin(), set.end(),
                           [&](const QMControlPoint &other) { return other.representsSameControlPointAs(point); });
    };
    // With points 1 and 2 in a and 2 and 3 in b the result is 1 and 3, those of a first. An empty
    // a gives back b.
    QMBezier::ControlPoints result;
    for (const auto &point : a)
        if (!in(b, point))
            result.push_back(point);
    for (const auto &point : b)
        if (!in(a, point))
            result.push_back(point);
    return result;
}
} // namespace

QMCanvasSubselectGesture::QMCanvasSubselectGesture(QMCanvasView &view, QMBezier &bezier, qm::Point press)
    : QMCanvasGesture(view), m_bezier(std::static_pointer_cast<QMBezier>(bezier.shared_from_this())), m_press(press),
      m_toggles(isShiftPressed())
{
    QMCanvas *canvas = view.desk() ? view.desk()->singleSelectedCanvas().get() : nullptr;
    if (!m_toggles && canvas) {
        canvas->beginChanges();
        m_bezier->setSelection({});
        canvas->endChanges();
    }
    m_start = m_bezier->selection();
    view.setSelectionRect(qm::Rect());
}

void QMCanvasSubselectGesture::didStep()
{
    const auto transformer = view().selectedCanvasTransformer();
    if (!transformer)
        return;
    const qm::Point now = mousePosition();
    const qm::Rect band(m_press, qm::Size(now.x - m_press.x, now.y - m_press.y));
    view().setSelectionRect(band);
    const auto inside = m_bezier->selectionInBezierPath(qm::BezierPath::rect(band.standardized()), *transformer);
    const auto selection = controlPointsInOneOf(m_toggles ? m_start : QMBezier::ControlPoints(), inside);
    // An empty difference means that both hold the same points in whatever order; the selection is
    // then not written again.
    if (controlPointsInOneOf(selection, m_bezier->selection()).empty() == false) {
        transformer->canvas()->beginChanges();
        m_bezier->setSelection(selection);
        transformer->canvas()->endChanges();
    }
    view().refresh();
}

void QMCanvasSubselectGesture::didFinish()
{
    view().setSelectionRect(qm::Rect());
    const auto transformer = view().selectedCanvasTransformer();
    // Counts steps rather than selected points, so a band that caught nothing does not end point
    // editing.
    if (numberOfSteps() == 0 && transformer) {
        QMCanvas &canvas = *transformer->canvas();
        // The tool and the selection change within one bracket of canvas changes.
        canvas.beginChanges();
        view().setTool(0);
        if (QMGraphic *under = canvas.graphicAtPoint(mousePosition(), false, *transformer))
            canvas.setSelection({std::static_pointer_cast<QMGraphic>(under->shared_from_this())});
        canvas.endChanges();
    }
    view().refresh();
}
