/*
 * Turns a press, its drag steps and its release into edits of one bezier, bracketed by an undo
 * group. The press takes a context from the bezier and runs the first edit; later steps hand back
 * the same context with a new point, so each is computed from the state at the press. The release
 * runs a last step, ends the edit and closes the group, after which steps are ignored.
 */
#include "graphics/QMBezierEditingSession.h"

#include "graphics/QMBezier.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/handles/QMGizmo.h"
#include "platform/UndoManager.h"

using namespace qm;

QMBezierEditingSession::QMBezierEditingSession(std::shared_ptr<QMBezier> bezier, const QMCanvasTransformer &t)
    : m_bezier(std::move(bezier)), m_transformer(t)
{
}

QMBezierEditingSession::~QMBezierEditingSession()
{
    closeUndoGroup();
}

std::unique_ptr<QMBezierEditingSession> QMBezierEditingSession::pressAtPoint(const std::shared_ptr<QMBezier> &bezier,
                                                                             Point p, const QMCanvasTransformer &t)
{
    if (!bezier || !bezier->isBeingEdited() || !bezier->wantsEditAtPoint(p, t))
        return nullptr;
    std::unique_ptr<QMBezierEditingSession> session(new QMBezierEditingSession(bezier, t));
    // Opened before the bezier is touched, so the first edit falls inside the group.
    if (UndoManager *undo = bezier->undoManager()) {
        undo->beginUndoGrouping();
        session->m_undoGroupOpen = true;
    }
    session->m_context = bezier->beginEditingAtPoint(p, t);
    session->m_lastViewPoint = p;
    bezier->makeEditAtPoint(p, session->m_context, t);
    // The magnets now know the point the press selected or inserted.
    bezier->updateStaticMagnetsForEditing();
    return session;
}

void QMBezierEditingSession::stepToPoint(Point p)
{
    if (m_released)
        return;
    // Kept for step() and cursor(), which have no point of their own.
    m_lastViewPoint = p;
    m_bezier->makeEditAtPoint(p, m_context, m_transformer);
}

void QMBezierEditingSession::releaseAtPoint(Point p)
{
    if (m_released)
        return;
    stepToPoint(p);
    m_bezier->endEditingAtPoint(p, m_context, m_transformer);
    m_released = true;
    // From here on cursor() returns none.
    m_bezier->setDraggedGizmo(nullptr);
    closeUndoGroup();
}

void QMBezierEditingSession::closeUndoGroup()
{
    if (!m_undoGroupOpen)
        return;
    // Cleared first, so the destructor does not end the group again after a release.
    m_undoGroupOpen = false;
    if (UndoManager *undo = m_bezier->undoManager()) {
        undo->setActionName(actionNameForBezier(*m_bezier));
        undo->endUndoGrouping();
    }
}

std::optional<QMGizmoCursor> QMBezierEditingSession::cursor() const
{
    if (const std::shared_ptr<QMGizmo> &gizmo = m_bezier->draggedGizmo())
        return gizmo->dragCursorForPoint(m_lastViewPoint, m_transformer);
    return std::nullopt;
}

QString QMBezierEditingSession::actionNameForBezier(const QMBezier &bezier)
{
    return QStringLiteral("Edit %1").arg(bezier.name());
}
