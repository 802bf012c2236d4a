#pragma once

#include "platform/Image.h"

namespace qm {
class DrawingContext;
}

// The disclosure triangle of the outline of groups and shapes, drawn with the colours of
// QMStylebook: pointing down when open, right when closed; the fill and outline tell a
// selected row and the canvas's active group.
class QMStylebookExtras {
public:
    QMStylebookExtras() = delete;

    // A 16 × 16 point picture from the origin.
    static void drawDisclosureTriangle(qm::DrawingContext &context, bool open, bool isSelected, bool isActive);
    // A new 16 × 16 point image on every call; nothing is kept.
    static qm::Image imageOfDisclosureTriangle(bool open, bool isSelected, bool isActive, double scale = 1);
};
