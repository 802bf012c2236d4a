#include "ui/controls/QMCheckBoxButton.h"

#include <cmath>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QMCheckBoxButton::QMCheckBoxButton(QWidget *parent) : QMControlButton(parent)
{
    setCheckable(true);
}

double QMCheckBoxButton::titleFontSize() const
{
    return m_fontSize > 0 ? m_fontSize : QMControlDrawing::readableTextSize(QMArtworkDrawing::kLabelFontSize);
}

QSize QMCheckBoxButton::sizeHint() const
{
    const double title = QMArtworkDrawing::textWidth(text(), QMArtworkDrawing::systemFont(titleFontSize()));
    return {20 + int(std::ceil(title)), 18};
}

void QMCheckBoxButton::drawControl(qm::DrawingContext &c) const
{
    const qm::Rect frame = bounds();
    QMControlDrawing::beginEnabledLayer(c, isEnabled());
    // The box 2 points in from the top-left corner. The artwork draws it, tick and all, for a
    // flipped button (y down); unflipped, the tick would stand on its head.
    c.saveGState();
    c.translateCTM(0, frame.height());
    c.scaleCTM(1, -1);
    QMStylebook::drawCheckbox(c, {2, 2, 14, 14}, isHighlighted(), isChecked());
    c.restoreGState();
    if (!text().isEmpty()) {
        QMArtworkDrawing::TextStyle style;
        style.font = QMArtworkDrawing::systemFont(titleFontSize());
        style.color = QMStylebook::staticTextColor();
        const QRect title = titleRect();
        QMArtworkDrawing::drawCenteredText(c, text(), {double(title.x()), double(title.y()), double(title.width()), double(title.height())}, style);
    }
    QMControlDrawing::endEnabledLayer(c);
}
