#pragma once

#include "ui/controls/QMPopUpButton.h"

// A pop-up that shows a bezel around its title only while the pointer is over it; the bezel
// hugs the leading words of the title that fit and ends 8 points before the right edge.
class QMPlainPopUpButton : public QMPopUpButton {

public:
    explicit QMPlainPopUpButton(QWidget *parent = nullptr);

    // The width of the longest leading run of the title's words that fits the title rectangle.
    double titleWidth(const qm::Rect &frame) const;
    qm::Rect bezelRect(const qm::Rect &frame) const;
    // It pops its menu up itself, over the button.
    QPoint menuItemPosition() const override { return {9, 3}; }

protected:
    qm::Rect titleRect(const qm::Rect &frame) const override;
    void drawBezel(qm::DrawingContext &context, const qm::Rect &frame) const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
