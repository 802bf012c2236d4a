/*
 * Draws the bezel and then the title inside one layer that reflects the enabled state, so both
 * change together.
 */
#include "ui/controls/QMButton.h"

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

void QMButton::drawControl(qm::DrawingContext &c) const
{
    const qm::Rect frame = bounds();
    QMControlDrawing::beginEnabledLayer(c, isEnabled());
    QMStylebook::drawConnectionButton(c, frame, isHighlighted());
    if (!text().isEmpty()) {
        QMArtworkDrawing::TextStyle style;
        style.font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kSmallSystemFontSize);
        style.color = QMStylebook::staticTextColor();
        style.alignment = qm::TextAlignment::Center;
        // Only the left side gives up 6 points: at a width of 80 the title is centred between 6
        // and 80, so its middle is at 43 instead of 40.
        QMArtworkDrawing::drawCenteredText(c, text(), {frame.minX() + 6, frame.minY(), frame.width() - 6, frame.height()},
                                           style);
    }
    QMControlDrawing::endEnabledLayer(c);
}
