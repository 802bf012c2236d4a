/*
 * Adds border-radius rules to the CSS that the path-graphic base writes for a box, and leaves that
 * CSS unchanged when no corner is to be rounded.
 */
#include "codegen/web/QMCodeHTMLCSS_RoundedRectangle.h"

#include <algorithm>

#include "codegen/web/QMCodeHTMLCSS.h"
#include "graphics/QMRoundedRectangle.h"

QString QMCodeHTMLCSS_RoundedRectangle::cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    QString text = QMCodeHTMLCSS_PathGraphic::cssForGraphic(graphic, code);
    const auto *r = dynamic_cast<const QMRoundedRectangle *>(&graphic);
    if (!r || !(r->cornerRadius() > 0)
        || !(r->isTopLeftCornerRounded() || r->isTopRightCornerRounded() || r->isBottomLeftCornerRounded()
             || r->isBottomRightCornerRounded()))
        return text;
    // The rounding applies to the border's outer edge.
    const double radius =
        std::min({r->cornerRadius(), r->width() / 2, r->height() / 2}) + code.strokeCompensationOf(graphic);
    // A radius of 30 on a 40 by 100 box is cut to 20 before the stroke compensation is added.
    const QString rounded = QMCodeHTMLCSS::expressionOfNumber(radius) + QStringLiteral("px");
    QString value;
    // CSS reads the four values clockwise from the top left, so bottom right comes before bottom
    // left.
    value += (r->isTopLeftCornerRounded() ? rounded : QStringLiteral("0")) + QLatin1Char(' ');
    value += (r->isTopRightCornerRounded() ? rounded : QStringLiteral("0")) + QLatin1Char(' ');
    value += (r->isBottomRightCornerRounded() ? rounded : QStringLiteral("0")) + QLatin1Char(' ');
    // The semicolon is part of the value, so the three declarations below end with it.
    value += (r->isBottomLeftCornerRounded() ? rounded : QStringLiteral("0")) + QLatin1Char(';');
    code.addWarning(QStringLiteral("Rounded corners are not supported in IE 8, Opera 10 and older."), graphic);
    text += code.line(QStringLiteral("-webkit-border-radius: %1").arg(value));
    text += code.line(QStringLiteral("   -moz-border-radius: %1").arg(value));
    text += code.line(QStringLiteral("        border-radius: %1").arg(value));
    return text;
}
