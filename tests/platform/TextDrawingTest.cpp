/*
 * Checks that text turned into outlines or drawn into a context lands where the font's metrics
 * say. Outline and context coordinates run upward, whereas image rows count from the top, so the
 * bitmap tests convert with the image height of 60. One helper strips a path to its glyph contours
 * and another measures the inked pixels, which lets drawn text be compared with its own filled
 * outline. The PDF test reads the text back with pdftotext and is skipped where that tool is
 * missing.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/BezierPathText.h"
#include "platform/DrawingContext.h"
#include "platform/TextLayout.h"
#include "platform/qt/QtImage.h"

using qm::AttributedString;
using qm::BezierPath;
using qm::Font;
using qm::PathElementType;
using qm::TextAttributes;

namespace {

AttributedString dejavu(const QString &text, double size)
{
    TextAttributes a;
    a.font = *Font::withName("DejaVuSans", size);
    return AttributedString(text, a);
}

// The contours alone, without the moves to each glyph's origin (bounds count those).
BezierPath contours(const BezierPath &path)
{
    BezierPath out;
    const auto &e = path.elements();
    for (size_t i = 0; i < e.size(); ++i) {
        switch (e[i].type) {
        case PathElementType::MoveTo:
            // A move is kept only if something other than a move follows. The move to a glyph's
            // origin comes right before the move that opens its contour, so it is dropped, as is
            // one at the very end.
            if (i + 1 < e.size() && e[i + 1].type != PathElementType::MoveTo)
                out.moveTo(e[i].points[0]);
            break;
        case PathElementType::LineTo: out.lineTo(e[i].points[0]); break;
        // An element stores its two control points first and its end point last, while curveTo
        // takes the end point first.
        case PathElementType::CurveTo: out.curveTo(e[i].points[2], e[i].points[0], e[i].points[1]); break;
        case PathElementType::ClosePath: out.closePath(); break;
        }
    }
    return out;
}

} // namespace

TEST(TextOutline, TheCounterOfOStaysOpen)
{
    const BezierPath o = contours(qm::TextLayout(dejavu("O", 100)).outlinePath({0, 0}));
    const qm::Rect bounds = o.bounds();
    // The ring must be wide enough for the probes below: the centre has to fall in the counter and
    // 3 units from the left edge in the stroke.
    ASSERT_GT(bounds.size.width, 50);
    // The even-odd rule leaves the counter open whichever way the contours run, but the non-zero
    // rule does so only if the inner one runs against the outer, so the second rule also checks
    // their direction.
    for (qm::WindingRule rule : {qm::WindingRule::NonZero, qm::WindingRule::EvenOdd}) {
        BezierPath p = o;
        p.setWindingRule(rule);
        EXPECT_FALSE(p.contains(bounds.center())) << int(rule);
        // The ring itself is filled: a point just inside the left edge.
        EXPECT_TRUE(p.contains({bounds.minX() + 3, bounds.midY()})) << int(rule);
    }
}

TEST(TextOutline, TheFirstLineHangsFromTheRectanglesTop)
{
    const double size = 50;
    const qm::FontMetrics m = Font::withName("DejaVuSans", size)->metrics();
    const qm::Rect rect(10, 20, 500, 100);
    const auto path = qm::bezierPathWithAttributedString(dejavu("H", size), rect, 4);
    ASSERT_TRUE(path.has_value());
    const qm::Rect b = contours(*path).bounds();
    // With y running upward the top edge is at 20 + 100 = 120, and the baseline lies one ascender
    // below it.
    const double baseline = rect.maxY() - m.ascender;
    EXPECT_NEAR(b.minY(), baseline, 0.01);                // "H" stands on the baseline
    EXPECT_NEAR(b.maxY(), baseline + m.capHeight, 0.05);  // and reaches the cap height
    EXPECT_GT(b.minX(), rect.minX());                     // after its left side bearing
    // At size 50 this allows the side bearing at most 10 units.
    EXPECT_LT(b.minX(), rect.minX() + 0.2 * size);
    // Each glyph starts with a move to its origin on the baseline.
    EXPECT_EQ(path->element(0).type, PathElementType::MoveTo);
    EXPECT_TRUE(path->element(0).points[0].isClose({rect.minX(), baseline}));
}

TEST(TextOutline, EdgeCases)
{
    // An empty string gives no path at all, unlike the spaces below, which give a path made of
    // moves alone.
    EXPECT_FALSE(qm::bezierPathWithAttributedString(AttributedString{}, {0, 0, 100, 100}).has_value());

    // Spaces give moves but no outlines.
    const auto spaces = qm::bezierPathWithAttributedString(dejavu("   ", 12), {0, 0, 100, 100});
    ASSERT_TRUE(spaces.has_value());
    EXPECT_EQ(spaces->elementCount(), 3);
    for (const auto &e : spaces->elements())
        EXPECT_EQ(e.type, PathElementType::MoveTo);

    // Lines below the rectangle are outlined too: the container is unlimited in height.
    const auto tall = qm::bezierPathWithAttributedString(dejavu("one two three four", 20), {0, 0, 60, 10});
    ASSERT_TRUE(tall.has_value());
    // The rectangle spans y 0 to 10, so reaching below -40 means that the wrapped lines went on
    // well past its bottom.
    EXPECT_LT(contours(*tall).bounds().minY(), -40);
}

namespace {

// Bounding box of the pixels whose alpha passes a threshold, in pixel rows from the top.
QRect inkBounds(const QImage &image, int threshold = 128)
{
    // A default QRect is null, and uniting it with a pixel gives just that pixel; an image without
    // ink returns it unchanged, which isEmpty detects.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(TextDrawing, DrawsUprightWhereItsOutlineIs)
{
    AttributedString s = dejavu("Hg", 40);
    // Starts from the existing attributes so that the font stays the same and just the colour
    // changes.
    TextAttributes red = s.runs()[0].attributes;
    red.color = {1, 0, 0, 1};
    s.setAttributes(0, 2, red);
    const qm::TextLayout layout(s);
    // In a bitmap 60 high with y upward, 55 leaves 5 rows free above the text.
    const qm::Point topLeft(10, 55);

    auto drawn = qm::DrawingContext::makeBitmap(100, 60);
    layout.draw(*drawn, topLeft);
    auto filled = qm::DrawingContext::makeBitmap(100, 60);
    // The same layout's outline, filled as a path at the same corner, serves as the reference for
    // where the ink belongs.
    filled->fillPath(layout.outlinePath(topLeft));

    const QImage text = qm::toQImage(drawn->makeImage()), outline = qm::toQImage(filled->makeImage());
    const QRect a = inkBounds(text), b = inkBounds(outline);
    ASSERT_FALSE(a.isEmpty());
    // Text and path may be smoothed differently at the edges, so each side may differ by one
    // pixel.
    EXPECT_LE(std::abs(a.left() - b.left()), 1);
    EXPECT_LE(std::abs(a.right() - b.right()), 1);
    EXPECT_LE(std::abs(a.top() - b.top()), 1);
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), 1);
    // Upright: the top of "H" is near the top of the box, the tail of "g" hangs lowest.
    const qm::FontMetrics m = Font::withName("DejaVuSans", 40)->metrics();
    // The top of "H" lies ascender minus cap height below y 55, and 60 minus that y is its row, so
    // 5 rows plus that difference are expected.
    EXPECT_NEAR(a.top(), 60 - (topLeft.y - (m.ascender - m.capHeight)), 1.5);
    EXPECT_GT(a.bottom(), 60 - (topLeft.y - m.ascender)); // below the baseline
    // Two pixels in and ten down should fall inside the left stem of "H", where full red is not
    // blended with the background.
    const QRgb inside = text.pixel(a.left() + 2, a.top() + 10);
    EXPECT_EQ(qRed(inside), 255);
    EXPECT_EQ(qGreen(inside), 0);
}

TEST(TextDrawing, CastsTheContextsShadow)
{
    const qm::TextLayout layout(dejavu("I", 40));
    auto plain = qm::DrawingContext::makeBitmap(80, 60);
    layout.draw(*plain, {10, 55});
    auto shadowed = qm::DrawingContext::makeBitmap(80, 60);
    // The shadow is moved 20 to the right with no blur, so it is a sharp copy of the letter.
    shadowed->setShadow({20, 0}, 0, {0, 0, 1, 1});
    layout.draw(*shadowed, {10, 55});
    const QRect a = inkBounds(qm::toQImage(plain->makeImage())), b = inkBounds(qm::toQImage(shadowed->makeImage()));
    // The letter itself still marks the left edge; the shadow moves just the right edge, by its
    // offset of 20.
    EXPECT_EQ(b.left(), a.left());
    EXPECT_NEAR(b.right(), a.right() + 20, 1);
}

TEST(TextDrawing, StaysTextInPdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is missing";
    // The document writes into this buffer through a pointer, so the buffer is declared outside
    // the block and read after the document has been finished and destroyed.
    QByteArray pdf;
    {
        auto doc = qm::DrawingContext::makeDocument(qm::DrawingContext::Target::PDF, &pdf, {300, 100});
        ASSERT_TRUE(doc);
        qm::TextLayout(dejavu(QString::fromUtf8("Caf\u00e9 au lait"), 20)).draw(*doc, {10, 90});
        ASSERT_TRUE(doc->finish());
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("t.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing flushes the data, which the separate process could otherwise miss.
    file.close();
    QProcess p;
    p.start("pdftotext", {file.fileName(), "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    // Trimming removes the line ends and the form feed that pdftotext adds after the page's text.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString::fromUtf8("Caf\u00e9 au lait"));
}
