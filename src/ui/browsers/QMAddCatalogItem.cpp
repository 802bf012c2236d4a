/*
 * Draws the add button in layers, from fill and inner shadow to outline, plus sign and title, and
 * turns a press into a request to the catalog. Hover and press state come from the base class and
 * only change colours and line width here.
 */
#include "ui/browsers/QMAddCatalogItem.h"

#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/browsers/QMCatalogView.h"

qm::BezierPath QMAddCatalogItem::buttonShape() const
{
    const qm::Rect r(12, 12, 76, 76);
    return m_isCircular ? qm::BezierPath::oval(r) : qm::BezierPath::roundedRect(r, 11, 11);
}

void QMAddCatalogItem::draw(qm::DrawingContext &c) const
{
    const qm::Color base = QMStyle::dropBaseColor();
    qm::Color fill = base.highlightWithLevel(0.95);
    if (isPressed())
        fill = fill.shadowWithLevel(0.1);
    const qm::Color line = base.highlightWithLevel(0.4);
    const qm::Color hoverLine = line.shadowWithLevel(0.5);
    const qm::BezierPath shape = buttonShape();
    c.setFillColor(fill);
    c.fillPath(shape);
    // The inner shadow: an opaque copy of the shadow cast by the shape's outside, at the
    // shadow colour's alpha.
    const qm::Shadow inner = QMStyle::dropInnerShadow();
    c.saveGState();
    c.clipToPath(shape);
    c.clearShadow();
    c.setAlpha(inner.color.alpha);
    c.beginTransparencyLayer();
    qm::Shadow opaque = inner;
    opaque.color.alpha = 1;
    c.setShadow(opaque);
    // Source-out keeps the shape's fill only where its own shadow has not already painted, which
    // leaves a rim inside the clip. The outer layer then applies the shadow's alpha to that result
    // as a whole.
    c.setBlendMode(qm::BlendMode::SourceOut);
    c.beginTransparencyLayer();
    c.setFillColor(opaque.color);
    c.fillPath(shape);
    c.endTransparencyLayer();
    c.endTransparencyLayer();
    c.restoreGState();
    c.setStrokeColor(isHovered() ? hoverLine : line);
    c.setLineWidth(isHovered() ? 3 : 1);
    c.strokePath(shape);
    qm::BezierPath plus;
    // Both arms are 15 long and cross at (50.5, 50.5), so the 3-wide stroke covers whole points,
    // from 49 to 52.
    plus.moveTo({58, 50.5});
    plus.lineTo({43, 50.5});
    plus.moveTo({50.5, 58});
    plus.lineTo({50.5, 43});
    const qm::Color accent = isHovered() ? QMStyle::symbolHighlightColor() : base;
    c.saveGState();
    c.setShadow(QMStyle::symbolEdgeShadow());
    c.setStrokeColor(accent);
    c.setLineWidth(3);
    c.strokePath(plus);
    c.restoreGState();
    const qm::Size s = size();
    drawTitle(c, title(), {0.5, s.height - 38, s.width, 20}, accent);
}

void QMAddCatalogItem::mouseDown(int clickCount)
{
    QMCatalogItem::mouseDown(clickCount);
    if (catalog())
        catalog()->addItemOfKind(this);
    // Released at once, so the pressed state lasts only while the catalog handles the request.
    // This still uses the item, which must therefore outlive addItemOfKind.
    mouseUp();
}
