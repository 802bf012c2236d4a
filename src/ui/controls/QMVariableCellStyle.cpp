/*
 * Derives the cell colours from the stylebook's connection and text colours, apart from the fill
 * and the read-only border, which are fixed here.
 */
#include "ui/controls/QMVariableCellStyle.h"

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"

qm::Color QMVariableCellStyle::fill()
{
    return qm::Color::rgb(1, 1, 1, 0.5);
}

qm::Color QMVariableCellStyle::pressedFill()
{
    return QMStylebook::connectionColor().withAlpha(0.1);
}

qm::Color QMVariableCellStyle::border(bool editable)
{
    // The editable border follows the text colour, so changing text() changes it too.
    return editable ? text(true).withAlpha(0.7) : qm::Color::hsb(0, 0, 0.463, 0.342);
}

qm::Color QMVariableCellStyle::text(bool editable)
{
    return editable ? QMArtworkDrawing::evenBlend(QMStylebook::connectionColor(), QMStylebook::staticTextColor())
                    : QMStylebook::staticTextColor();
}
