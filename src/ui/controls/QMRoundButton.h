/*
 * Keeps one flag that picks between two round artworks, plus by default, and repaints the button
 * whenever the flag is set.
 */
#pragma once

#include "ui/controls/QMControlButton.h"

// A small round plus or minus button.
class QMRoundButton : public QMControlButton {

public:
    using QMControlButton::QMControlButton;
    bool isPlus() const { return m_plus; }
    void setIsPlus(bool plus)
    {
        m_plus = plus;
        update();
    }
    QSize sizeHint() const override { return {18, 18}; }
    void drawControl(qm::DrawingContext &context) const override;

private:
    bool m_plus = true;
};
