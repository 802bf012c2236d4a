#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "graphics/QMGraphicContext.h"
#include "graphics/handles/QMGizmoCursor.h"
#include "platform/Point.h"

class QMBezier;
class QMCanvasTransformer;

// One press-drag-release on the points of a bezier being edited, as the canvas view drives it:
// press, a step per drag event (and per modifier change, at the last point), release. The
// modifier keys are read from QMMagnetController's provider at every step (Shift for the
// crosses, Option for half-unit snaps and for breaking or joining a point's handles).
//
// The session owns one undo group from the press to the release (or to its destruction, which
// ends a drag the view cancels), named "Edit <name of the bezier>"; the path changes of all
// steps coalesce into one undo step inside it. The transformer must outlive the session.
class QMBezierEditingSession {
public:
    // None when the bezier is not being edited or the press does not edit it (away from the
    // path, its handles and any extension); nothing is changed then. Otherwise the first
    // step has run at the press point.
    static std::unique_ptr<QMBezierEditingSession> pressAtPoint(const std::shared_ptr<QMBezier> &bezier,
                                                                qm::Point viewPoint,
                                                                const QMCanvasTransformer &transformer);
    ~QMBezierEditingSession();
    QMBezierEditingSession(const QMBezierEditingSession &) = delete;
    QMBezierEditingSession &operator=(const QMBezierEditingSession &) = delete;

    // A drag event at a view point.
    void stepToPoint(qm::Point viewPoint);
    // The last step again with the keys held now (a modifier changed, the mouse did not move).
    void step() { stepToPoint(m_lastViewPoint); }
    // The last step at the release point, then the bezier's snap targets are rebuilt and the
    // undo group closes. Further calls do nothing.
    void releaseAtPoint(qm::Point viewPoint);
    bool isReleased() const { return m_released; }

    // The cursor the view shows while dragging: the dragged handle's, none off the handles.
    std::optional<QMGizmoCursor> cursor() const;
    static QString actionNameForBezier(const QMBezier &bezier);
    const QMGraphicContext &context() const { return m_context; }
    QMBezier &bezier() const { return *m_bezier; }

private:
    QMBezierEditingSession(std::shared_ptr<QMBezier> bezier, const QMCanvasTransformer &transformer);
    void closeUndoGroup();

    std::shared_ptr<QMBezier> m_bezier;
    const QMCanvasTransformer &m_transformer;
    QMGraphicContext m_context;
    qm::Point m_lastViewPoint;
    bool m_released = false;
    bool m_undoGroupOpen = false;
};
