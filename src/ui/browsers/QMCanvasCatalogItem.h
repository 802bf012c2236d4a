#pragma once

#include "ui/browsers/QMCatalogItem.h"

// A drawing method of the Stylebook: a picture of its canvas (never enlarged) with its name
// below; a double click goes to the canvas.
class QMCanvasCatalogItem : public QMCatalogItem {
public:
    using QMCatalogItem::QMCatalogItem;

    bool isDraggable() const override { return true; }
    bool isSelectable() const override { return true; }
    // 200 wide; the content height + 20, between 20 and 200.
    qm::Size size() const override;
    // The picture's rectangle in the item and the scale of the canvas in it.
    qm::Rect pictureRect(double *scale = nullptr) const;
    void draw(qm::DrawingContext &context) const override;
    void mouseDown(int clickCount) override;
};
