/*
 * Draws the plus or the minus artwork over the whole bounds, in its pressed form while
 * highlighted.
 */
#include "ui/controls/QMRoundButton.h"

#include "artwork/QMStylebook.h"

void QMRoundButton::drawControl(qm::DrawingContext &c) const
{
    if (m_plus)
        QMStylebook::drawRoundPlusButton(c, bounds(), isHighlighted());
    else
        QMStylebook::drawRoundMinusButton(c, bounds(), isHighlighted());
}
