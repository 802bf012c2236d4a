#pragma once

#include "ui/controls/QMControlView.h"

// A close (0), minimise (1) or zoom (2) button of the window's own title bar. The three lights
// of a window hover together; a press released over the light acts, one released elsewhere
// does nothing.
class QMWindowTrafficLight : public QMControlView {
public:
    QMWindowTrafficLight(int kind, QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    void setOtherLights(QMWindowTrafficLight *first, QMWindowTrafficLight *second);
    bool isActive() const { return m_isActive; }
    void setActive(bool active);
    bool isHighlighted() const { return m_isHighlighted; }
    // The pointer is over the light, or the light is pressed.
    bool isHovered() const;
    bool isTrafficLightGroupHovered() const;
    void updateHoveredStatus();

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool isPointerInside() const;

    int m_kind;
    bool m_isActive = false;
    bool m_isHighlighted = false;
    bool m_pointerInside = false;
    QMWindowTrafficLight *m_otherLight1 = nullptr;
    QMWindowTrafficLight *m_otherLight2 = nullptr;
};
