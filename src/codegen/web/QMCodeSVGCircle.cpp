/*
 * Writes an oval as a circle or ellipse element given by its centre and radii, or hands a partial
 * oval to the path writer.
 */
#include "codegen/web/QMCodeSVGCircle.h"

#include <cmath>

#include "codegen/web/QMCodeSVG.h"
#include "codegen/web/QMCodeSVGPath.h"
#include "codegen/web/QMCodeSVGStyle.h"
#include "graphics/QMOval.h"

QString QMCodeSVGCircle::declarationOfCircle(const QMOval &graphic, int type, const QMCodeSVG &code)
{
    return graphic.isFullOval() ? declarationOfFullOval(graphic, type, code) : declarationOfArc(graphic, type, code);
}

QString QMCodeSVGCircle::declarationOfFullOval(const QMOval &graphic, int type, const QMCodeSVG &code)
{
    const qm::Rect r = const_cast<QMOval &>(graphic).rectInOutermostUntransformedGraphic_ShapeSpace();
    // Sizes of 10 and 10.0005 still count as a circle, whose radius then comes from the height.
    const bool circle = std::fabs(graphic.height() - graphic.width()) < 0.001;
    // The centre is taken in the model's y-up space and flipped afterwards. An origin of (10, 20)
    // with size 40 by 30 has its centre at (30, 35), which an offset of (0, 100) turns into (30,
    // 65).
    const qm::Point center = QMCodeSVG::documentPoint(
        qm::Point(r.origin.x + r.size.width * 0.5, r.origin.y + r.size.height * 0.5), code.spaceOffsetOfGraphic(graphic));
    QString text = circle ? QStringLiteral("<circle ") : QStringLiteral("<ellipse ");
    text += QMCodeSVGStyle::styleForGraphic(graphic, type, code);
    text += QStringLiteral("cx=\"%1\" cy=\"%2\" ").arg(QMCodeSVG::prettyFloat2(center.x), QMCodeSVG::prettyFloat2(center.y));
    if (circle)
        text += QStringLiteral("r=\"%1\" ").arg(QMCodeSVG::prettyFloat2(graphic.height() * 0.5));
    else
        text += QStringLiteral("rx=\"%1\" ry=\"%2\" ")
                    .arg(QMCodeSVG::prettyFloat2(graphic.width() * 0.5), QMCodeSVG::prettyFloat2(graphic.height() * 0.5));
    return text + code.transformationParameterForGraphic(graphic) + QStringLiteral("/>");
}

QString QMCodeSVGCircle::declarationOfArc(const QMOval &graphic, int type, const QMCodeSVG &code)
{
    return QMCodeSVGPath::declarationOfBezier(graphic, type, code);
}
