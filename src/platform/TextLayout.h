#pragma once

#include <limits>
#include <vector>

#include "platform/AttributedString.h"
#include "platform/BezierPath.h"
#include "platform/Rect.h"

typedef struct _PangoLayout PangoLayout;

namespace qm {

class DrawingContext;
struct TextModule;

// One line of a layout. Rectangles are in layout space: origin at the container's top-left
// corner, y growing downwards, as the lines go.
struct LineFragment {
    Rect rect;         // the line's box: the container's width (the used width when the
                       // container is unlimited), from this line's top to the next one's
    Rect usedRect;     // the extent of the line's text
    double baseline = 0;
    int start = 0;     // UTF-16 range, with trailing spaces and the line break
    int length = 0;
};

// One glyph (or one cluster of them) of a layout, in layout space.
struct GlyphBox {
    int characterIndex = 0;   // UTF-16 range of the characters it shows
    int characterLength = 0;
    Rect rect;                // advance wide, line high
    Point origin;             // on the baseline
};

// Attributed text laid out in a container of a given width and unlimited height, with
// word wrapping (long words break between characters) and the string's alignment.
// Everything is computed on construction. The layout belongs to the thread that made it
// (Pango's font maps are per thread).
class TextLayout {
public:
    static constexpr double kUnlimitedWidth = std::numeric_limits<double>::infinity();

    explicit TextLayout(const AttributedString &text, double containerWidth = kUnlimitedWidth);
    ~TextLayout();
    TextLayout(const TextLayout &) = delete;
    TextLayout &operator=(const TextLayout &) = delete;

    const AttributedString &attributedString() const { return m_text; }
    double containerWidth() const { return m_width; }

    const std::vector<LineFragment> &lineFragments() const { return m_lines; }
    // The extent of each line's glyph outlines, in the order of lineFragments(); empty for a
    // line without any. Measured on each call: it looks at every glyph.
    std::vector<Rect> lineInkRects() const;
    const std::vector<GlyphBox> &glyphs() const { return m_glyphs; }
    // The union of the lines' used rectangles; the zero rect for empty text.
    Rect usedRect() const { return m_usedRect; }
    // One rectangle per line the UTF-16 range touches (several on a line with mixed
    // directions), line high.
    std::vector<Rect> rectsForCharacterRange(int start, int length) const;
    // The UTF-16 index of the character under a point in layout space (the nearest one
    // outside the text), or -1 for empty text.
    int characterIndexAtPoint(Point p) const;

    // The glyph outlines in model space, y up: the layout's point (x, y) lands on
    // (topLeft.x + x, topLeft.y − y), so the first line hangs below topLeft and lines go
    // down. Each glyph starts with a move to its baseline origin, then its contours
    // (non-zero winding; fonts wind counters against their outer contour, so even-odd fills
    // the same). Glyphs without outlines (spaces, bitmap emoji) leave only the move.
    // Underlines are decoration, not glyphs, and are not included.
    BezierPath outlinePath(Point topLeft) const;

    // Draws the text upright with the layout's top-left corner at topLeft in the context's
    // y-up user space (lines go down from there), in the runs' colours. It is one drawing
    // operation of the context: it casts the shadow and takes the alpha and blend mode.
    void draw(DrawingContext &context, Point topLeft) const;

    // UTF-16 index ↔ Pango's UTF-8 byte offset of this layout's text.
    int utf16IndexForByte(int byteOffset) const;
    int byteForUtf16Index(int index) const;

    PangoLayout *pangoLayout() const { return m_layout; }

private:
    void measure();

    AttributedString m_text;
    double m_width;
    const TextModule *m_module = nullptr;
    PangoLayout *m_layout = nullptr; // none when the text module cannot be loaded
    std::vector<int> m_byteToUtf16; // size: bytes + 1
    std::vector<int> m_utf16ToByte; // size: UTF-16 length + 1
    std::vector<LineFragment> m_lines;
    std::vector<GlyphBox> m_glyphs;
    Rect m_usedRect;
};

} // namespace qm
