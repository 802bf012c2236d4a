/*
 * Fills a one-point-high rectangle across the whole bounds with a three-stop black gradient that
 * peaks at 10 percent opacity halfway, whatever the dirty rectangle.
 */
#include "ui/controls/QMLightHorizontalLine.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "platform/Gradient.h"

void QMLightHorizontalLine::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const qm::Rect b = bounds();
    const qm::Color clear = qm::Color::rgb(0, 0, 0, 0);
    const qm::Gradient line{{clear, qm::Color::rgb(0, 0, 0, 0.1), clear}, {0, 0.5, 1}};
    QMArtworkDrawing::fillWithGradient(c, qm::BezierPath::rect({b.minX(), b.minY() + 2, b.width(), 1}), line, 0);
}
