#pragma once

#include "platform/Image.h"

namespace qm {

class DrawingContext;

// Toolbar icons of the export formats, 32 × 32 points from the origin: a page with a folded
// corner in the format's colour and its name across it, and two pages for source code.
void pngToolBarIcon(DrawingContext &context);
void svgToolBarIcon(DrawingContext &context);
void pdfToolBarIcon(DrawingContext &context);
void tiffToolBarIcon(DrawingContext &context);
void srcToolBarIcon(DrawingContext &context);

// A new 32 × 32 image of one of the drawings above on every call; null for no drawing.
Image toolbarIconUsingSelector(void (*drawing)(DrawingContext &), double scale = 1);

} // namespace qm
