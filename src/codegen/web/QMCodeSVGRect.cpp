/*
 * Writes a rectangle as a rect element when its corners are all alike, and passes mixed corners to
 * the path writer. Outside clip paths, a graphic with neither fill nor stroke produces nothing.
 */
#include "codegen/web/QMCodeSVGRect.h"

#include <algorithm>

#include "codegen/web/QMCodeSVG.h"
#include "codegen/web/QMCodeSVGPath.h"
#include "codegen/web/QMCodeSVGStyle.h"
#include "graphics/QMRoundedRectangle.h"

QString QMCodeSVGRect::declarationOfRect(const QMRoundedRectangle &graphic, int type, const QMCodeSVG &code)
{
    // A clip shape is geometry alone: painted or not, it is the group's outline.
    if (type != 3 && !graphic.hasStroke() && !graphic.hasFill())
        return {};
    const bool anyRounded = graphic.isTopRightCornerRounded() || graphic.isTopLeftCornerRounded()
                            || graphic.isBottomRightCornerRounded() || graphic.isBottomLeftCornerRounded();
    const bool allRounded = graphic.isTopRightCornerRounded() && graphic.isTopLeftCornerRounded()
                            && graphic.isBottomRightCornerRounded() && graphic.isBottomLeftCornerRounded();
    // A radius of 0 makes the corner flags irrelevant, and a radius without a rounded corner has
    // no effect.
    const bool square = graphic.cornerRadius() == 0 || !anyRounded;
    const bool rounded = graphic.cornerRadius() > 0 && allRounded;
    // A rect element has one pair of radii for all four corners, so three rounded corners and a
    // square one need a path.
    if (!square && !rounded)
        return QMCodeSVGPath::declarationOfBezier(graphic, type, code);
    const qm::Rect r = const_cast<QMRoundedRectangle &>(graphic).rectInOutermostUntransformedGraphic_ShapeSpace();
    // The model's origin is the bottom edge while SVG wants the top one, hence the added height: y
    // 20, height 30 and offset 100 give 50.
    const qm::Point topLeft =
        QMCodeSVG::documentPoint(qm::Point(r.origin.x, r.origin.y + r.size.height), code.spaceOffsetOfGraphic(graphic));
    QString text = QStringLiteral("<rect ") + QMCodeSVGStyle::styleForGraphic(graphic, type, code)
                   + QStringLiteral("x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" ")
                         .arg(QMCodeSVG::prettyFloat2(topLeft.x), QMCodeSVG::prettyFloat2(topLeft.y),
                              QMCodeSVG::prettyFloat2(r.size.width), QMCodeSVG::prettyFloat2(r.size.height))
                   + code.transformationParameterForGraphic(graphic);
    if (rounded) {
        // SVG limits the horizontal and vertical radius separately, so a radius of 8 on a 40 by 10
        // rectangle would give elliptical corners; the cap at 5 keeps them circular.
        const double radius = std::min(graphic.cornerRadius(), std::min(r.size.width, r.size.height) * 0.5);
        if (radius > 0)
            text += QStringLiteral("rx=\"%1\" ").arg(QMCodeSVG::prettyFloat2(radius));
    }
    return text + QStringLiteral("/>");
}
