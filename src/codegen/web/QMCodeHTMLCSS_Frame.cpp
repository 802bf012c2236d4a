/*
 * Writes a frame as a plain div whose opening tag also carries the class attribute; its members
 * are placed between the tags by the generator.
 */
#include "codegen/web/QMCodeHTMLCSS_Frame.h"

#include "codegen/web/QMCodeHTMLCSS.h"
#include "graphics/QMGraphic.h"

QString QMCodeHTMLCSS_Frame::openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    return QStringLiteral("<div id=\"%1\"%2>").arg(graphic.identifier(), classAttributeForGraphic(graphic, code));
}

QString QMCodeHTMLCSS_Frame::closeTagForGraphic(QMGraphic &, QMCodeHTMLCSS &) const
{
    return QStringLiteral("</div>");
}
