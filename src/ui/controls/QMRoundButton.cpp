#include "ui/controls/QMRoundButton.h"

#include <algorithm>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"

void QMRoundButton::drawControl(qm::DrawingContext &c) const
{
    // Stand-in for the artwork's round plus and minus buttons: a bezel disc with the symbol.
    const qm::Rect frame = bounds();
    const double d = std::min(frame.width(), frame.height()) - 2;
    const qm::Rect disc(frame.midX() - d / 2, frame.midY() - d / 2, d, d);
    const qm::BezierPath circle = qm::BezierPath::oval(disc);
    QMArtworkDrawing::fillWithGradient(c, circle, QMStylebook::inspectorButtonGradient(), 90);
    QMArtworkDrawing::stroke(c, circle, QMStylebook::borderColor());
    const qm::Color &symbol = QMStylebook::buttonSymbolColor();
    c.setFillColor(symbol);
    c.fillRect({disc.midX() - 4, disc.midY() - 1, 8, 2});
    if (m_plus)
        c.fillRect({disc.midX() - 1, disc.midY() - 4, 2, 8});
    if (isHighlighted())
        QMArtworkDrawing::fill(c, circle, QMStylebook::darkHighlightOverlay());
}
