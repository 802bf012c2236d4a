/*
 * Writes the root group as the body and other groups as div elements, whose rules hold the clip
 * box, opacity and transform. Children are not handled here; the generator puts them between the
 * tags.
 */
#include "codegen/web/QMCodeHTMLCSS_Group.h"

#include "codegen/web/QMCodeHTMLCSS.h"
#include "graphics/QMGroup.h"
#include "library/QMLibraryItem.h"

namespace {

bool isRootGroupGraphic(QMGraphic &graphic)
{
    const QMGroup *group = graphic.asGroup();
    return group && group->isRootGroup();
}

} // namespace

QString QMCodeHTMLCSS_Group::openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &) const
{
    // The body carries no id, so no "#" rule of the sheet can address it.
    if (isRootGroupGraphic(graphic))
        return QStringLiteral("<body>");
    return QStringLiteral("<div id=\"%1\">").arg(graphic.identifier());
}

QString QMCodeHTMLCSS_Group::closeTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &) const
{
    return isRootGroupGraphic(graphic) ? QStringLiteral("</body>") : QStringLiteral("</div>");
}

QString QMCodeHTMLCSS_Group::cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    QMGroup *group = graphic.asGroup();
    if (!group)
        return {};
    QString text;
    QMGraphic *clip = group->clip();
    // A clip that is no box, or no clip, leaves out the base's placement.
    // containingBoxOriginOfGraphic() passes over such a group in the same way, and both must agree
    // for the children to land in the right place.
    if (QMCodeHTMLCSS::isBoxClip(clip)) {
        text += QMCodeHTMLCSS_RectangularGraphic::cssForGraphic(graphic, code);
        text += code.line(QStringLiteral("overflow: hidden;"));
    } else if (clip) {
        code.addWarning(QStringLiteral("Clipping is not supported with this shape."), graphic);
    }
    if (group->shadow() && !group->shadow()->isNull())
        code.addWarning(QStringLiteral("Shadow of group is not supported."), graphic);
    // CSS opacity composites the element with its descendants first, as the canvas's layer does.
    if (group->alpha() != 1)
        text += code.line(QStringLiteral("opacity: %1;").arg(QMCodeHTMLCSS::expressionOfNumber(group->alpha())));
    text += transformationPropertyFor(graphic, code);
    return text;
}
