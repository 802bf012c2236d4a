#pragma once

#include <QPointer>
#include <QRect>

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

// How a popover's background looks: corner radius, inset from the view's bounds, and the
// gradient's colours at the bottom (color1) and the top (color2).
struct QMPopoverAppearance {
    double cornerRadius = 0;
    double margin = 0;
    qm::Color color1;
    qm::Color color2;
};

// The background of a popover: a rounded rectangle inset by the margin, filled with a
// vertical gradient from color1 at the bottom to color2 at the top.
class QMPopoverView : public QMControlView {
    Q_OBJECT

public:
    explicit QMPopoverView(QWidget *parent = nullptr);

    const QMPopoverAppearance &appearance() const { return m_appearance; }
    void setAppearance(const QMPopoverAppearance &appearance) { m_appearance = appearance; }
    QWidget *positioningView() const { return m_positioningView; }
    void setPositioningView(QWidget *view) { m_positioningView = view; }
    QRect positioningRect() const { return m_positioningRect; }
    void setPositioningRect(const QRect &rect) { m_positioningRect = rect; }

    // The corner radius the background is drawn with, whatever the popover's.
    static constexpr double kDrawnCornerRadius = 5;
    qm::Rect backgroundRect() const;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

private:
    QMPopoverAppearance m_appearance;
    QPointer<QWidget> m_positioningView;
    QRect m_positioningRect;
};
