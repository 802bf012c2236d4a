#pragma once

#include <memory>

#include <QPointer>

#include "platform/Rect.h"
#include "ui/controls/QMControlView.h"
#include "ui/inspectors/QMDragUndoGroup.h"

class QMBinding;
class QMObjectController;

// The oval section's round control: the selected ovals' arc as a pie or arc in a ring, with
// a handle for the start and one for the end angle that the mouse drags around the ring
// (Shift or Option in steps of 45 degrees, Control both handles). Angles count counter-
// clockwise from the x axis; the drawing turns with the selection's rotation.
class QMArcControl : public QMControlView {
public:
    explicit QMArcControl(QWidget *parent = nullptr);
    ~QMArcControl() override;

    // Binds the angles, closing and rotation of "items.selection" of the controller; the
    // bindings belong to owner (the control when none).
    void setTarget(QMObjectController *controller, QObject *owner = nullptr);
    // Enabled only while the arc is not a full circle.
    void setClosedButton(QWidget *button) { m_closedButton = button; }

    double start() const { return m_start; }
    double end() const { return m_end; }
    bool isClosed() const { return m_isClosed; }
    void setStart(double start);
    void setEnd(double end);
    void setIsClosed(bool closed);
    void setRotation(double degrees);
    bool isHighlightedStart() const { return m_highlightedStart; }
    bool isHighlightedEnd() const { return m_highlightedEnd; }

    // Equal single-precision remainders modulo 360, to 0.001.
    static bool isFullCircle(double start, double end);
    // The turn nearest the stored angle of an angle read from the mouse, both measured alike.
    static double unwrappedAngle(double stored, double mouseAngle);
    // The centre of a handle at an angle, unrounded (view coordinates, y up).
    qm::Point handleCenter(double angle) const;
    qm::Point center() const;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void endDrag();
    qm::Point viewPoint(QPointF widgetPoint) const;
    // The angle of a point around the centre in the control's own (unrotated) frame.
    double mouseAngle(qm::Point point) const;
    void moveHandle(qm::Point point, bool snap);
    void writeAngle(bool startHandle, double angle);
    void drawHandle(qm::DrawingContext &context, double angle, bool highlighted) const;

    double m_start = 0, m_end = 0, m_rotation = 0;
    bool m_isClosed = false;
    bool m_highlightedStart = false, m_highlightedEnd = false;
    bool m_dragging = false;
    QPointer<QWidget> m_closedButton;
    QPointer<QMBinding> m_bindings[4];
    QMObjectController *m_controller = nullptr;
    std::weak_ptr<void> m_controllerLifetime;
    // A drag spans many passes of the event loop and is still one undo step.
    QMDragUndoGroup m_dragGroup;
};
