#include <gtest/gtest.h>

#include "platform/BezierPathText.h"
#include "platform/TextLayout.h"

using namespace qm;

namespace {

AttributedString dejavu(const QString &text, double size)
{
    TextAttributes a;
    a.font = *Font::withName("DejaVuSans", size);
    return AttributedString(text, a);
}

// The glyph contours without the moves to each glyph's origin.
Rect inkBounds(const BezierPath &path)
{
    BezierPath ink;
    const auto &e = path.elements();
    for (size_t i = 0; i < e.size(); ++i) {
        switch (e[i].type) {
        case PathElementType::MoveTo:
            if (i + 1 < e.size() && e[i + 1].type != PathElementType::MoveTo)
                ink.moveTo(e[i].points[0]);
            break;
        case PathElementType::LineTo:
            ink.lineTo(e[i].points[0]);
            break;
        case PathElementType::CurveTo:
            ink.curveTo(e[i].points[2], e[i].points[0], e[i].points[1]);
            break;
        case PathElementType::ClosePath:
            ink.closePath();
            break;
        }
    }
    return ink.bounds();
}

} // namespace

// The outline path of text in a rectangle covers the glyph boxes the text layer lays out,
// placed from the rectangle's top-left corner with lines going down.
TEST(TextOutlines, BoundsMatchTheLaidOutGlyphRectangles)
{
    const double size = 24;
    const Rect rect(30, 40, 150, 20);
    for (const QString &text : {QStringLiteral("Hamburg"), QStringLiteral("one two three four five six")}) {
        SCOPED_TRACE(text.toStdString());
        const AttributedString string = dejavu(text, size);
        const auto path = bezierPathWithAttributedString(string, rect);
        ASSERT_TRUE(path);
        const TextLayout layout(string, rect.width());
        Rect glyphs = Rect::null();
        for (const GlyphBox &g : layout.glyphs()) {
            if (text.at(g.characterIndex).isSpace())
                continue;
            // Layout space is y down from the container's top.
            glyphs = glyphs.unionWith(Rect(rect.minX() + g.rect.minX(), rect.maxY() - g.rect.maxY(), g.rect.width(),
                                           g.rect.height()));
        }
        const Rect ink = inkBounds(*path);
        EXPECT_FALSE(ink.isEmpty());
        // Side bearings and the space above caps and below descenders are all the slack.
        EXPECT_TRUE(glyphs.insetBy(-1, -1).containsRect(ink));
        EXPECT_LT(ink.minX() - glyphs.minX(), 0.15 * size);
        EXPECT_LT(glyphs.maxX() - ink.maxX(), 0.15 * size);
        EXPECT_LT(glyphs.maxY() - ink.maxY(), 0.3 * size);
        EXPECT_LT(ink.minY() - glyphs.minY(), 0.3 * size);
        if (layout.lineFragments().size() > 1) { // lines go down, past the rectangle's bottom
            EXPECT_LT(ink.minY(), rect.minY() - size);
        }
    }
}
