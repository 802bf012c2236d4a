#pragma once

#include "ui/controls/QMControlView.h"

// The full-screen button at the right end of the window's own title bar: drawn at 60 % while
// the window is not key; hover and press only change its look.
class QMWindowFullscreenView : public QMControlView {
public:
    explicit QMWindowFullscreenView(QWidget *parent = nullptr);

    bool isHovered() const { return m_isHovered; }
    bool isHighlighted() const { return m_isHighlighted; }
    double iconOpacity() const;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateHoveredStatus(bool hovered);

    bool m_isHovered = false;
    bool m_isHighlighted = false;
};
