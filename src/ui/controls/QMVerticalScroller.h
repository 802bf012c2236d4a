#pragma once

#include <QScrollBar>

#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// The always-visible vertical scroller of the dark theme: a slot with a light line on its left
// and a rounded knob that brightens at once while the pointer is over it.
class QMVerticalScroller : public QScrollBar {

public:
    explicit QMVerticalScroller(QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    void setIsHovered(bool hovered);
    // Judges the hover against the knob as it is now.
    void refreshHoverStatus();
    // The knob's rectangle (y down, as the scroller runs).
    qm::Rect knobRect() const;
    void drawControl(qm::DrawingContext &context) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};
