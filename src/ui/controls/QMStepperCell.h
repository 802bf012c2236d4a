#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// The stepper's cell: the step that Shift and Option scale, and which half was pressed. The
// pressed half stays highlighted until the press ends (or the owning text field clears it);
// its "on" flag follows the pointer in and out of the half.
class QMStepperCell {
public:
    double defaultIncrement() const { return m_defaultIncrement; }
    void setDefaultIncrement(double increment) { m_defaultIncrement = increment; }
    bool hasClassicLook() const { return m_hasClassicLook; }
    void setHasClassicLook(bool classic) { m_hasClassicLook = classic; }

    // The step under the current modifier keys: defaultIncrement (1 when its size is under a
    // thousandth), × 5 with Option and Shift, × 0.5 with Option, × 10 with Shift.
    double increment() const;
    static double incrementFor(double defaultIncrement, unsigned modifierFlags);

    bool topHighlighted() const { return m_topHighlighted; }
    bool bottomHighlighted() const { return m_bottomHighlighted; }
    bool topOn() const { return m_topOn; }
    bool bottomOn() const { return m_bottomOn; }
    void setTopHighlighted(bool on) { m_topHighlighted = on; }
    void setBottomHighlighted(bool on) { m_bottomHighlighted = on; }

    // Tracking in the control's bounds (y up: the top half is the upper one).
    void startTracking(qm::Point point, const qm::Rect &bounds);
    // Whether a flag changed (the control redraws).
    bool continueTracking(qm::Point point, const qm::Rect &bounds);
    void stopTracking();

    // The stepper artwork at alpha 1 (0.6 disabled) in one layer.
    void draw(qm::DrawingContext &context, const qm::Rect &frame, bool enabled) const;

private:
    static qm::Rect topHalf(const qm::Rect &bounds);
    static qm::Rect bottomHalf(const qm::Rect &bounds);

    double m_defaultIncrement = 0;
    bool m_hasClassicLook = false;
    bool m_topHighlighted = false, m_bottomHighlighted = false, m_topOn = false, m_bottomOn = false;
};
