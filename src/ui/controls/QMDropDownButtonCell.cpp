/*
 * Replaces the pop-up's bezel, drawn within the enabled layer so that it fades as a whole; a frame
 * 25 high gives a bezel of 22.
 */
#include "ui/controls/QMDropDownButtonCell.h"

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

QMDropDownButtonCell::QMDropDownButtonCell(QWidget *parent) : QMPopUpButton(parent)
{
}

void QMDropDownButtonCell::drawBezel(qm::DrawingContext &context, const qm::Rect &frame) const
{
    QMControlDrawing::beginEnabledLayer(context, isEnabled());
    QMStylebook::drawDropDownButton(context, {frame.minX(), frame.minY(), frame.width(), frame.height() - 3},
                                    isHighlighted());
    QMControlDrawing::endEnabledLayer(context);
}
