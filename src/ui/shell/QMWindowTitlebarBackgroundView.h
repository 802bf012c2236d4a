#pragma once

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

// The band behind the window's own title bar: rounded top corners with the theme's highlight
// inside; dragging it moves the window.
class QMWindowTitlebarBackgroundView : public QMControlView {
public:
    explicit QMWindowTitlebarBackgroundView(QWidget *parent = nullptr);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
