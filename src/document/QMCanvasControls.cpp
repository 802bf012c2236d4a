// Builders of the styled graphics that control desks put on their state canvases.
#include "document/QMCanvas.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMFont.h"
#include "library/QMNullItem.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

namespace {

// A missing pointer and a null item both mean "no item", so callers may pass either.
bool isNone(const QMLibraryItemPtr &item)
{
    return !item || item->isNull();
}

} // namespace

// Shared by the rectangle and oval builders, which differ only in the maker they pass. The maker
// runs before the group is checked, so with no active group a graphic is built, dropped and null
// is returned. The origin of the bounds is written to the display anchor as it stands, with no
// correction for where that anchor lies on the graphic.
std::shared_ptr<QMPathGraphic> QMCanvas::addGraphic(const PathGraphicMaker &make, const qm::Rect &bounds,
                                                    const QMLibraryItemPtr &fill, const QMLibraryItemPtr &stroke,
                                                    double strokeWidth, const QMLibraryItemPtr &textColor,
                                                    double fontSize, const QMLibraryItemPtr &shadow)
{
    QMGroup *group = activeGroup();
    // Calling an empty maker would throw, so it gives null here and takes the same exit as a maker
    // that fails.
    std::shared_ptr<QMPathGraphic> graphic = make ? make(this) : nullptr;
    if (!graphic || !group)
        return nullptr;
    group->addGraphic(graphic);
    graphic->setDisplayWidth(bounds.size.width);
    graphic->setDisplayHeight(bounds.size.height);
    graphic->setDisplayAnchorX(bounds.origin.x);
    graphic->setDisplayAnchorY(bounds.origin.y);
    graphic->setFill(fill);
    graphic->setStrokeColor(stroke);
    graphic->setStrokeWidth(strokeWidth);
    // The text colour decides whether there is a label at all: without one, the font size is
    // ignored and no title is set.
    if (!isNone(textColor)) {
        graphic->setFontColor(textColor);
        graphic->setVerticalAlignment(1);
        graphic->setFont(QMFont::iosSystemFont());
        graphic->setFontSize(fontSize);
        graphic->setText(QStringLiteral("Title"));
    }
    graphic->setFillOuterShadow(shadow);
    return graphic;
}

std::shared_ptr<QMRoundedRectangle> QMCanvas::addRectangleWithBounds(const qm::Rect &bounds, double radius,
                                                                     const QMLibraryItemPtr &fill,
                                                                     const QMLibraryItemPtr &stroke, double strokeWidth,
                                                                     const QMLibraryItemPtr &textColor, double fontSize)
{
    // The static cast holds because the lambda makes a rounded rectangle; change the two together.
    // A null result passes through the cast, hence the check before the radius is set.
    auto rectangle = std::static_pointer_cast<QMRoundedRectangle>(
        addGraphic([](QMGraphicCanvas *canvas) { return QMRoundedRectangle::roundedRectangleWithCanvas(canvas); },
                   bounds, fill, stroke, strokeWidth, textColor, fontSize, QMNullItem::nullItem()));
    if (rectangle)
        rectangle->setCornerRadius(radius);
    return rectangle;
}

std::shared_ptr<QMOval> QMCanvas::addOvalWithBounds(const qm::Rect &bounds, const QMLibraryItemPtr &fill,
                                                    const QMLibraryItemPtr &stroke, double width,
                                                    const QMLibraryItemPtr &shadow)
{
    // The null text colour suppresses the title, so the 18 passed as font size has no effect.
    return std::static_pointer_cast<QMOval>(
        addGraphic([](QMGraphicCanvas *canvas) { return QMOval::ovalWithCanvas(canvas); }, bounds, fill, stroke, width,
                   QMNullItem::nullItem(), 18, shadow));
}

// Doesn't go through addGraphic, since size and position come from the path itself rather than
// from bounds. The group is checked first, so nothing is built without one.
std::shared_ptr<QMBezier> QMCanvas::addBezierPath(const qm::BezierPath &path, const QMLibraryItemPtr &fill,
                                                  const QMLibraryItemPtr &stroke, double strokeWidth,
                                                  const QMLibraryItemPtr &shadow)
{
    QMGroup *group = activeGroup();
    if (!group)
        return nullptr;
    // Mirrored vertically, as the flipped state canvases expect.
    const qm::BezierPath mirrored = path.transformed(qm::AffineTransform::scaling(1, -1));
    // Mirroring is about y = 0, not about the path's own middle: a point at (10, 20) ends at (10,
    // -20), so a path spanning y 0 to 30 lands on -30 to 0.
    auto bezier = QMBezier::bezierWithBezierPath(mirrored, this);
    if (!bezier)
        return nullptr;
    group->addGraphic(bezier);
    bezier->setFill(fill);
    bezier->setStrokeColor(stroke);
    bezier->setStrokeWidth(strokeWidth);
    bezier->setFillOuterShadow(shadow);
    return bezier;
}
