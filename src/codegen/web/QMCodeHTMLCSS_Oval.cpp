/*
 * Rounds the box of the path writer into an ellipse, so fill, border, shadows and text come from
 * there unchanged.
 */
#include "codegen/web/QMCodeHTMLCSS_Oval.h"

#include "codegen/web/QMCodeHTMLCSS.h"
#include "graphics/QMOval.h"

QString QMCodeHTMLCSS_Oval::cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    QString text = QMCodeHTMLCSS_PathGraphic::cssForGraphic(graphic, code);
    // A radius of 50% is taken from width and height separately, so a box of 100 by 60 gets corner
    // radii of 50 and 30 that meet in the middle of its sides.
    text += code.line(QStringLiteral("-webkit-border-radius: 50%;"));
    text += code.line(QStringLiteral("   -moz-border-radius: 50%;"));
    text += code.line(QStringLiteral("        border-radius: 50%;"));
    if (const auto *oval = dynamic_cast<const QMOval *>(&graphic); oval && !oval->isFullOval())
        code.addWarning(QStringLiteral("Arc is not supported."), graphic);
    return text;
}
