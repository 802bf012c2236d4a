/*
 * Tracks a press over two stacked halves and works out the step size from the modifier keys.
 * startTracking() picks the half, continueTracking() follows the pointer for that half alone, and
 * stopTracking() clears all four flags, which the next press relies on.
 */
#include "ui/controls/QMStepperCell.h"

#include <cmath>

#include "artwork/QMStylebook.h"
#include "graphics/handles/QMMagnetController.h"
#include "ui/controls/QMControlDrawing.h"

double QMStepperCell::incrementFor(double defaultIncrement, unsigned flags)
{
    double step = defaultIncrement;
    // Written as a negated comparison so that NaN falls back to 1 too; a negative step such as -2
    // is kept.
    if (!(std::fabs(step) >= 0.001))
        step = 1;
    const bool option = flags & QMMagnetController::OptionKey, shift = flags & QMMagnetController::ShiftKey;
    // Both keys must be tested before either alone. A default of 2 gives 10 with both, 1 with
    // Option and 20 with Shift.
    if (option && shift)
        return step * 5;
    if (option)
        return step * 0.5;
    if (shift)
        return step * 10;
    return step;
}

double QMStepperCell::increment() const
{
    return incrementFor(m_defaultIncrement, QMMagnetController::currentModifierFlags());
}

qm::Rect QMStepperCell::topHalf(const qm::Rect &b)
{
    return {b.minX(), b.minY() + b.height() / 2, b.width(), b.height() / 2};
}

qm::Rect QMStepperCell::bottomHalf(const qm::Rect &b)
{
    return {b.minX(), b.minY(), b.width(), b.height() / 2};
}

void QMStepperCell::startTracking(qm::Point point, const qm::Rect &bounds)
{
    // The top is tested first, so it wins a point that both halves contain; a point in neither
    // sets no flag.
    if (topHalf(bounds).contains(point)) {
        m_topOn = true;
        m_topHighlighted = true;
    } else if (bottomHalf(bounds).contains(point)) {
        m_bottomOn = true;
        m_bottomHighlighted = true;
    }
}

bool QMStepperCell::continueTracking(qm::Point point, const qm::Rect &bounds)
{
    if (m_topHighlighted) {
        const bool inside = topHalf(bounds).contains(point);
        if (inside != m_topOn) {
            m_topOn = inside;
            return true;
        }
    } else if (m_bottomHighlighted) {
        const bool inside = bottomHalf(bounds).contains(point);
        if (inside != m_bottomOn) {
            m_bottomOn = inside;
            return true;
        }
    }
    return false;
}

void QMStepperCell::stopTracking()
{
    m_topHighlighted = m_bottomHighlighted = m_topOn = m_bottomOn = false;
}

void QMStepperCell::draw(qm::DrawingContext &context, const qm::Rect &frame, bool enabled) const
{
    QMControlDrawing::beginEnabledLayer(context, enabled);
    // Takes the highlight flags, not the "on" flags, so the half stays lit while the pointer is
    // outside it.
    QMStylebook::drawStepper(context, frame.offsetBy(2, -1), m_topHighlighted, m_bottomHighlighted);
    QMControlDrawing::endEnabledLayer(context);
}
