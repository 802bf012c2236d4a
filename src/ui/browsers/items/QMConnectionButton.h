#pragma once

#include <functional>

#include "platform/Value.h"
#include "ui/controls/QMControlView.h"

class QMConnectionDestination;

// What an attribute bound to a variable shows in place of its controls: the attribute's value
// and a close symbol in the left 16 points that disconnects the variable; a click elsewhere
// opens the connection popover.
class QMConnectionButton : public QMControlView {
public:
    explicit QMConnectionButton(QWidget *parent = nullptr);

    bool isFlipped() const override { return true; }
    bool isHighlighted() const { return m_isHighlighted; }
    void setIsHighlighted(bool highlighted);
    bool isBeingLimited() const { return m_isBeingLimited; }
    void setIsBeingLimited(bool limited);
    QMConnectionDestination *connectionDestination() const { return m_destination; }
    void setConnectionDestination(QMConnectionDestination *destination) { m_destination = destination; }
    const qm::Value &value() const { return m_value; }
    void setValue(const qm::Value &value);
    void setAction(std::function<void(QMConnectionButton *)> action) { m_action = std::move(action); }

    qm::Rect closeBounds() const { return {0, 0, 16, double(height())}; }
    void stopUsingVariable();
    // The text the button shows for its value, and whether it sits left of the close symbol's
    // right (texts and booleans) rather than right-aligned.
    QString title(bool *leftAligned = nullptr) const;
    // Numbers with at most two fraction digits, no grouping.
    static QString formattedNumber(double value);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_isHighlighted = false;
    bool m_isBeingLimited = false;
    bool m_tracking = false;
    QMConnectionDestination *m_destination = nullptr;
    qm::Value m_value;
    std::function<void(QMConnectionButton *)> m_action;
};
