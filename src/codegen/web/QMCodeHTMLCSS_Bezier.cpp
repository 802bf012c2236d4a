/*
 * Gives a Bezier path an element and the rule of the rectangular writer, with a warning.
 */
#include "codegen/web/QMCodeHTMLCSS_Bezier.h"

#include "codegen/web/QMCodeHTMLCSS.h"
#include "graphics/QMGraphic.h"

QString QMCodeHTMLCSS_Bezier::openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    code.addWarning(QStringLiteral("Bezier paths are not supported in HTML + CSS target."), graphic);
    return QStringLiteral("<div id=\"%1\">").arg(graphic.identifier());
}

QString QMCodeHTMLCSS_Bezier::closeTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    return QMCodeHTMLCSS_PathGraphic::closeTagForGraphic(graphic, code);
}

// Goes past the path writer on purpose of its base call: the declarations for fill, border, shadow
// and text made there are not part of this rule.
QString QMCodeHTMLCSS_Bezier::cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    return QMCodeHTMLCSS_RectangularGraphic::cssForGraphic(graphic, code);
}
