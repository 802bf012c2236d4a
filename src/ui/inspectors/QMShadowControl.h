#pragma once

#include <memory>

#include "platform/Image.h"
#include "platform/Point.h"
#include "ui/controls/QMControlView.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/inspectors/QMDragUndoGroup.h"

class QMBinding;
class QMObjectController;
class QMShadow;

// The shadow pad: its centre is offset zero, a round handle shows where the shadow falls (5
// points of pad per point of offset) and a ring around it the blur (5 points per point). The
// handle and the ring are dragged, arrows move the offset (with Alt the blur), the wheel too.
// A drag is one undo step. Geometry in the control's own y-up coordinates.
class QMShadowControl : public QMControlView, public QMColorPickerDelegate {
public:
    explicit QMShadowControl(QWidget *parent = nullptr);
    ~QMShadowControl() override;

    // Follows the first shadow the controller's selection holds, and every change of it.
    void setShadowController(QMObjectController *controller);
    const std::shared_ptr<QMShadow> &shadow() const { return m_shadow; }

    qm::Point origin() const;
    qm::Rect centerCrossRect() const;
    qm::Rect shadowRect() const;
    qm::Rect blurRadiusRingRect() const;
    bool isInHandle(qm::Point p) const;
    bool isInRing(qm::Point p) const;
    qm::Point viewPoint(QPointF widgetPoint) const { return {widgetPoint.x(), height() - widgetPoint.y()}; }

    bool isShadowDragged() const { return m_isShadowDragged; }
    bool isRingDragged() const { return m_isRingDragged; }
    bool isMouseOverShadow() const { return m_isMouseOverShadow; }
    bool isMouseOverRing() const { return m_isMouseOverRing; }

    // A colour that is derived, not editable or shared becomes the shadow's own before picking.
    void willChangeColor(QMColorPickerController *picker) override;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void drag(qm::Point p, bool shift);
    void endDrag();
    void updateHover(qm::Point p);
    void updateModifiers(Qt::KeyboardModifiers modifiers);
    void changeOffset(double dx, double dy);
    void changeBlur(double delta);
    void createAxes() const;

    std::shared_ptr<QMShadow> m_shadow;
    QMBinding *m_binding = nullptr;
    QMDragUndoGroup m_dragGroup;
    qm::Point m_pressPosition, m_lastStepPosition;
    double m_xOffsetAtPress = 0, m_yOffsetAtPress = 0;
    bool m_isShadowDragged = false, m_isRingDragged = false, m_isPressed = false;
    bool m_isShiftDown = false, m_isAltDown = false;
    bool m_isMouseOverShadow = false, m_isMouseOverRing = false;
    mutable qm::Image m_axesImage;
    mutable QSize m_axesSize;
};
