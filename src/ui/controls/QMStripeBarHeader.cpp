/*
 * Draws the title on the stylebook's striped bar across the full bounds.
 */
#include "ui/controls/QMStripeBarHeader.h"

#include "artwork/QMStylebook.h"

void QMStripeBarHeader::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    QMStylebook::drawStripeBar(c, bounds(), m_title);
}
