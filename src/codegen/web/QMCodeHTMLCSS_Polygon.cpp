/*
 * Writes a polygon or star as a bare div and records a warning, since its real outline is lost.
 */
#include "codegen/web/QMCodeHTMLCSS_Polygon.h"

#include "codegen/web/QMCodeHTMLCSS.h"
#include "graphics/QMGraphic.h"

QString QMCodeHTMLCSS_Polygon::openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    code.addWarning(QStringLiteral("Polygons and stars are not supported in HTML + CSS target."), graphic);
    return QStringLiteral("<div id=\"%1\">").arg(graphic.identifier());
}

QString QMCodeHTMLCSS_Polygon::closeTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    return QMCodeHTMLCSS_PathGraphic::closeTagForGraphic(graphic, code);
}

QString QMCodeHTMLCSS_Polygon::cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    // Skips the path graphic's own CSS, so the box gets position and size but no fill, border or
    // shadow from there.
    return QMCodeHTMLCSS_RectangularGraphic::cssForGraphic(graphic, code);
}
