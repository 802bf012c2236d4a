#pragma once

#include "platform/BezierPath.h"
#include "ui/browsers/QMCatalogItem.h"

// A colour, gradient, shadow or image of the Stylebook: its swatch and its name below.
class QMLibraryCatalogItem : public QMCatalogItem {
public:
    using QMCatalogItem::QMCatalogItem;

    bool isDraggable() const override { return true; }
    bool isSelectable() const override { return true; }
    static qm::Color shadeColor() { return qm::Color::white(0, 0.425); }
    void draw(qm::DrawingContext &context) const override;
    // Where an image of that size is drawn in the swatch square (9, 9, 82 × 82).
    static qm::Rect imageRectForSize(qm::Size size);

private:
    void drawColor(qm::DrawingContext &context) const;
    void drawGradient(qm::DrawingContext &context) const;
    void drawShadow(qm::DrawingContext &context) const;
    void drawImage(qm::DrawingContext &context) const;
    void drawRing(qm::DrawingContext &context, const qm::BezierPath &ring) const;
};
