/*
 * Draws one title bar light and runs its window action. The mouse handlers keep two flags, pressed
 * and pointer inside, and each change repaints this light and its linked siblings, because
 * drawControl() takes its hover look from the whole group. Link the lights with setOtherLights()
 * for that; without links a light hovers alone.
 */
#include "ui/shell/QMWindowTrafficLight.h"

#include <algorithm>

#include <QMouseEvent>

#include "artwork/QMStylebookTrafficLights.h"
#include "platform/DrawingContext.h"

QMWindowTrafficLight::QMWindowTrafficLight(int kind, QWidget *parent) : QMControlView(parent), m_kind(kind)
{
    static const char *const kNames[] = {"closeLight", "minimiseLight", "zoomLight"};
    // The clamp only keeps the name lookup in bounds; m_kind stays as given.
    setObjectName(QString::fromLatin1(kNames[std::clamp(kind, 0, 2)]));
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    resize(25, 18);
}

void QMWindowTrafficLight::setOtherLights(QMWindowTrafficLight *first, QMWindowTrafficLight *second)
{
    // The link is one-way and takes no ownership, so each light has to be given its own two
    // siblings.
    m_otherLight1 = first;
    m_otherLight2 = second;
}

void QMWindowTrafficLight::setActive(bool active)
{
    m_isActive = active;
    update();
}

bool QMWindowTrafficLight::isPointerInside() const
{
    return m_pointerInside;
}

bool QMWindowTrafficLight::isHovered() const
{
    return isPointerInside() || m_isHighlighted;
}

bool QMWindowTrafficLight::isTrafficLightGroupHovered() const
{
    // Siblings are asked for their own hover state, not the group's, as lights linked to each
    // other would otherwise call back and forth without end.
    return isHovered() || (m_otherLight1 && m_otherLight1->isHovered()) || (m_otherLight2 && m_otherLight2->isHovered());
}

void QMWindowTrafficLight::updateHoveredStatus()
{
    update();
    if (m_otherLight1)
        m_otherLight1->update();
    if (m_otherLight2)
        m_otherLight2->update();
}

void QMWindowTrafficLight::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    context.saveGState();
    context.beginTransparencyLayer();
    // Hovering over one light gives the group its active look even in a background window.
    if (window()->isActiveWindow() || isTrafficLightGroupHovered()) {
        const bool hover = isTrafficLightGroupHovered();
        // Dragging off a held light drops the pressed look but keeps the hover look, since
        // m_isHighlighted stays set until the release.
        const bool pressed = m_isHighlighted && isPointerInside();
        if (m_kind == 0)
            QMStylebookTrafficLights::drawCloseSemaphore(context, hover, pressed);
        else if (m_kind == 1)
            QMStylebookTrafficLights::drawHideSemaphore(context, hover, pressed);
        else
            QMStylebookTrafficLights::drawZoomSemaphore(context, hover, pressed);
    } else {
        QMStylebookTrafficLights::drawInactiveSemaphore(context);
    }
    context.endTransparencyLayer();
    context.restoreGState();
}

void QMWindowTrafficLight::mousePressEvent(QMouseEvent *event)
{
    // No check that the window is active: the first click on a background window's light acts.
    if (event->button() != Qt::LeftButton)
        return;
    m_isHighlighted = true;
    updateHoveredStatus();
}

void QMWindowTrafficLight::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_isHighlighted)
        return;
    // Cleared before the window acts, so the light is not left pressed when the window is
    // minimised or resized.
    m_isHighlighted = false;
    m_pointerInside = rect().contains(event->position().toPoint());
    updateHoveredStatus();
    if (!rect().contains(event->position().toPoint()))
        return;
    QWidget *target = window();
    if (m_kind == 0)
        target->close();
    else if (m_kind == 1)
        target->showMinimized();
    else if (target->isMaximized())
        target->showNormal();
    else
        target->showMaximized();
}

void QMWindowTrafficLight::mouseMoveEvent(QMouseEvent *event)
{
    // Qt keeps sending moves to the pressed widget after the pointer leaves it, so the position is
    // tested: in a 25 by 18 light, (30, 5) is outside.
    m_pointerInside = rect().contains(event->position().toPoint());
    updateHoveredStatus();
}

void QMWindowTrafficLight::enterEvent(QEnterEvent *event)
{
    m_pointerInside = true;
    updateHoveredStatus();
    QMControlView::enterEvent(event);
}

void QMWindowTrafficLight::leaveEvent(QEvent *event)
{
    m_pointerInside = false;
    updateHoveredStatus();
    QMControlView::leaveEvent(event);
}
