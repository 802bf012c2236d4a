#pragma once

#include <functional>
#include <memory>

#include "ui/controls/QMControlView.h"
#include "ui/controls/QMScrollArrowRepeat.h"

class QMClock;

// The shaded arrow at either end of a horizontally scrolling strip (15 × 35 points): a press
// on the arrow sends the action at once and then every 1/30 s while held; the 6 points along
// the inner edge, where the shadow lies, do nothing. The arrow turns blue under the pointer.
class QMShadowCutScroller : public QMControlView {

public:
    explicit QMShadowCutScroller(bool isRight, QWidget *parent = nullptr);
    ~QMShadowCutScroller() override;

    bool isRight() const { return m_isRight; }
    double velocity() const { return m_velocity; }
    // The arrow's area: the bounds less the 6-point shadow strip at the inner edge.
    qm::Rect activeRect() const;
    void setAction(std::function<void(QMShadowCutScroller *)> action) { m_action = std::move(action); }
    // Where the repeat takes its time (the system clock by default).
    void setClock(std::shared_ptr<QMClock> clock);

    QSize sizeHint() const override { return {15, 35}; }
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_isRight;
    double m_velocity = 0;
    std::function<void(QMShadowCutScroller *)> m_action;
    std::unique_ptr<QMScrollArrowRepeat> m_repeat;
};
