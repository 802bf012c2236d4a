/*
 * Checks how PDF content streams become a tree of group, path and text layers, and how malformed
 * or oversized input is limited and recorded as issues. Many tests build a small PDF in memory,
 * scan a page and compare the layer tree as text or read single layers from it. Others push
 * operands and invoke operators on a content object directly, which reaches values a stream cannot
 * spell and shows the operand stack between steps. The rest cover nested form contents, whole
 * documents, page box transforms, graphics state inheritance and the token parser. The
 * table-driven tests scan or create a new content for each row, so operands and graphics state do
 * not carry over.
 */
#include <cmath>
#include <limits>
#include <set>

#include <QRegularExpression>

#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFGraphicsState.h"
#include "import/pdf/QMPDFParser.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFOperator.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFStream.h"

using pdftest::layersOfKind;
using pdftest::HandDrivenContent;
using pdftest::scanContent;

namespace {

// The tree's text without the page's crop-box clip line, which every page has.
QString contentTree(const pdftest::ScannedPage &page)
{
    // A missing root becomes a text that matches no expected tree, so the row fails with a
    // readable difference instead of a null dereference.
    if (!page.root)
        return QStringLiteral("no page");
    QString text = page.root->description();
    // The pattern is anchored at the start and spells out a 200 by 100 box at the origin, so it
    // removes only the page's own clip. The branch sign is ├ when layers follow and └ when the
    // clip stands alone, hence the class of two. An empty page is left with an empty string.
    text.remove(QRegularExpression(QStringLiteral("^┮╸\\n[├└]Clip: Bézier: 5 elements, \\{\\{0, 0\\}, \\{200, 100\\}\\}\\n")));
    return text;
}

// Gives null both for no path layer and for several, so a caller's single ASSERT_TRUE also proves
// that the content drew exactly one path.
std::shared_ptr<QMPDFBezierLayer> onlyBezier(const pdftest::ScannedPage &page)
{
    auto layers = layersOfKind<QMPDFBezierLayer>(page.root);
    return layers.size() == 1 ? layers[0] : nullptr;
}

// The resources of the content rows: external graphics states and colour spaces.
const std::string kContentResources =
    "<< /ExtGState << /Mul << /BM /Multiply >> /Arr << /BM [/Foo /Multiply /Screen] >> "
    "/ArrNormal << /BM [/Foo /Normal /Screen] >> /ArrNone << /BM [/Foo] >> /Alpha << /CA 0.5 /ca 0.25 >> "
    "/Lines << /LW 4 /LC 1 /LJ 2 /ML 3 /D [[2 1] 1] >> /ShortDash << /D [[2 1]] >> /BadDash << /D [] >> /NegLW << /LW -3 >> >> "
    "/ColorSpace << /Idx [/Indexed /DeviceRGB 1 <FF000000FF00>] /CalR [/CalRGB << /WhitePoint [0.95 1 1.09] >>] "
    "/Lab [/Lab << /WhitePoint [0.9642 1 0.8249] >>] /PatRGB [/Pattern /DeviceRGB] >> >>";

// The tree and the failure flag are checked separately, because mended content can give a complete
// tree and still mark the page as failed.
struct ContentTreeCase {
    const char *name;
    const char *content;
    const char *tree; // after the crop-box clip line
    bool parseFailure;
};

} // namespace

// Symbols and callback names must each identify one operator. The sets collapse duplicates, so a
// set of 70 beside a list of 70 proves there are none, while the 70 operators share 14 categories.
TEST(PDFContent, OperatorRegistry)
{
    const auto &operators = QMPDFOperator::knownOperators();
    std::set<QByteArray> symbols;
    std::set<QString> callbacks, categories;
    for (const QMPDFOperator &op : operators) {
        symbols.insert(op.symbol());
        callbacks.insert(op.callbackName());
        categories.insert(op.category());
        // Compares addresses, not contents: a lookup has to return the registry's own entry, so
        // callers may compare operators by pointer.
        EXPECT_EQ(QMPDFOperator::operatorForSymbol(op.symbol()), &op);
        EXPECT_EQ(QMPDFOperator::operatorForCallbackName(op.callbackName()), &op);
    }
    EXPECT_EQ(operators.size(), 70u);
    EXPECT_EQ(symbols.size(), 70u);
    EXPECT_EQ(callbacks.size(), 70u);
    EXPECT_EQ(categories.size(), 14u);
    // Symbols outside the registry, the empty one included, give null, so a caller has to test the
    // result before using it.
    for (const char *absent : {"d0", "d1", "ID", "f**", ""})
        EXPECT_EQ(QMPDFOperator::operatorForSymbol(absent), nullptr) << absent;
    // f* and f have to stay apart; a lookup that stopped at the first matching character would
    // give Fill for both.
    EXPECT_EQ(QMPDFOperator::operatorForSymbol("f*")->name(), QStringLiteral("Fill Even-Odd"));
    EXPECT_EQ(QMPDFOperator::operatorForSymbol("f")->name(), QStringLiteral("Fill"));
    EXPECT_EQ(QMPDFOperator::operatorForSymbol("'")->category(), QStringLiteral("TextShowing"));
    EXPECT_EQ(QMPDFOperator::operatorForCallbackName(QStringLiteral("saveState"))->symbol(), QByteArray("q"));
}

TEST(PDFContent, TreesOfContentStreams)
{
    // Rectangles print as origin and size, so 10 10 30 30 re shows as {{10, 10}, {30, 30}}. A re
    // counts five elements: a move, three lines and a close. In the cm row the later matrix
    // applies first: (1, 1) doubles to (2, 2) and then moves by (10, 20) to (12, 22). For blend
    // mode arrays the first known name counts, so [/Foo /Multiply /Screen] gives Multiply, and an
    // array with no known name goes back to normal.
    const std::vector<ContentTreeCase> cases = {
        {"empty content", "", "", false},
        {"fill", "0 0 10 20 re f", "└─Bézier: 5 elements, {{0, 0}, {10, 20}}, black fill\n", false},
        {"fill and stroke of one path in one layer", "1 0 0 rg 0 0 10 20 re f 0 0 1 RG 0 0 10 20 re S",
         "└─Bézier: 5 elements, {{0, 0}, {10, 20}}, red fill, blue stroke\n", false},
        {"a stroke of another path is a layer of its own", "0 0 10 20 re f 0 0 10 21 re S",
         "├─Bézier: 5 elements, {{0, 0}, {10, 20}}, black fill\n"
         "└─Bézier: 5 elements, {{0, 0}, {10, 21}}, black stroke\n",
         false},
        {"a second stroke of a stroked fill", "0 0 10 20 re B 0 0 10 20 re S",
         "├─Bézier: 5 elements, {{0, 0}, {10, 20}}, black fill, black stroke\n"
         "└─Bézier: 5 elements, {{0, 0}, {10, 20}}, black stroke\n",
         false},
        // Width 0 is the thinnest line the device draws.
        {"stroke at width 0", "0 w 0 0 10 20 re S", "└─Bézier: 5 elements, {{0, 0}, {10, 20}}, black stroke\n", false},
        {"even-odd fill and close-fill-stroke", "0 0 10 10 re 2 2 6 6 re f* 0 0 m 10 0 l 10 10 l b",
         "├─Bézier: 10 elements, {{0, 0}, {10, 10}}, black fill\n"
         "└─Bézier: 4 elements, {{0, 0}, {10, 10}}, black fill, black stroke\n",
         false},
        {"W n clips what follows", "0 0 50 50 re W n 0 0 10 10 re f",
         "└─┮╸\n  ├Clip: Bézier: 5 elements, {{0, 0}, {50, 50}}\n  └─Bézier: 5 elements, {{0, 0}, {10, 10}}, black fill\n",
         false},
        {"nested clips and the reuse of an empty group", "0 0 50 50 re W n 10 10 30 30 re W* n q 0 0 20 20 re W n Q 0 0 5 5 re f",
         "└─┮╸\n"
         "  ├Clip: Bézier: 5 elements, {{0, 0}, {50, 50}}\n"
         "  └─┮╸\n"
         "    ├Clip: Bézier: 5 elements, {{10, 10}, {30, 30}}\n"
         "    ├─┮╸\n"
         "    │ └Clip: Bézier: 5 elements, {{0, 0}, {20, 20}}\n"
         "    └─Bézier: 5 elements, {{0, 0}, {5, 5}}, black fill\n",
         false},
        {"q W n Q leaves the clip with its group", "q 0 0 50 50 re W n Q 0 0 5 5 re f",
         "├─┮╸\n│ └Clip: Bézier: 5 elements, {{0, 0}, {50, 50}}\n└─Bézier: 5 elements, {{0, 0}, {5, 5}}, black fill\n",
         false},
        {"cm maps (1, 1) to (12, 22)", "1 0 0 1 10 20 cm 2 0 0 2 0 0 cm 0 0 1 1 re f",
         "└─Bézier: 5 elements, {{10, 20}, {2, 2}}, black fill\n", false},
        {"Q undoes cm", "q 2 0 0 2 0 0 cm 0 0 1 1 re f Q 0 0 1 1 re f",
         "├─Bézier: 5 elements, {{0, 0}, {2, 2}}, black fill\n└─Bézier: 5 elements, {{0, 0}, {1, 1}}, black fill\n",
         false},
        {"a blend mode wraps each layer", "/Mul gs 0 0 1 1 re f q 0 0 2 2 re f Q 0 0 3 3 re f",
         "├─┮╸Multiply\n│ └─Bézier: 5 elements, {{0, 0}, {1, 1}}, black fill\n"
         "├─Bézier: 5 elements, {{0, 0}, {2, 2}}, black fill\n"
         "└─┮╸Multiply\n  └─Bézier: 5 elements, {{0, 0}, {3, 3}}, black fill\n",
         false},
        {"blend mode arrays", "/Arr gs 0 0 1 1 re f /ArrNormal gs 0 0 2 2 re f /Mul gs /ArrNone gs 0 0 3 3 re f",
         "├─┮╸Multiply\n│ └─Bézier: 5 elements, {{0, 0}, {1, 1}}, black fill\n"
         "├─Bézier: 5 elements, {{0, 0}, {2, 2}}, black fill\n"
         "└─Bézier: 5 elements, {{0, 0}, {3, 3}}, black fill\n",
         false},
        {"a clip under a blend mode", "/Mul gs 0 0 1 1 re f 0 0 50 50 re W n 0 0 2 2 re f",
         "├─┮╸Multiply\n│ └─Bézier: 5 elements, {{0, 0}, {1, 1}}, black fill\n"
         "└─┮╸Multiply\n  └─┮╸\n    ├Clip: Bézier: 5 elements, {{0, 0}, {50, 50}}\n"
         "    └─┮╸Multiply\n      └─Bézier: 5 elements, {{0, 0}, {2, 2}}, black fill\n",
         false},
        {"colour operators", "0.5 g 0 0 1 1 re f 0 1 1 0 k 0 0 2 2 re f 0 1 0 rg 0 0 3 3 re f",
         "├─Bézier: 5 elements, {{0, 0}, {1, 1}}, gray fill\n├─Bézier: 5 elements, {{0, 0}, {2, 2}}, red fill\n"
         "└─Bézier: 5 elements, {{0, 0}, {3, 3}}, green fill\n",
         false},
        {"colour spaces by name", "/Idx cs 1 sc 0 0 1 1 re f /CalR cs 0 0 1 scn 0 0 2 2 re f /DeviceCMYK cs 0 1 1 0 sc 0 0 3 3 re f",
         "├─Bézier: 5 elements, {{0, 0}, {1, 1}}, green fill\n├─Bézier: 5 elements, {{0, 0}, {2, 2}}, blue fill\n"
         "└─Bézier: 5 elements, {{0, 0}, {3, 3}}, red fill\n",
         false},
        {"unknown operators are skipped", "1 2 foo 0 0 1 1 re BX bar EX f",
         "└─Bézier: 5 elements, {{0, 0}, {1, 1}}, black fill\n", false},
        {"text is a layer; marks without a style draw nothing",
         "BT /F1 12 Tf 1 0 0 1 5 5 Tm (Hi) Tj [(a) -300 (b)] TJ ET /P0 BMC /Im0 Do EMC 0 0 1 1 re f",
         "├─Text: 0° {1×, 1×} {5, 5}, “Hia b”\n└─Bézier: 5 elements, {{0, 0}, {1, 1}}, black fill\n", false},
        // Mended: a stray Q, paint without a path, segments before any m.
        {"a stray Q is ignored", "Q 0 0 1 1 re f", "└─Bézier: 5 elements, {{0, 0}, {1, 1}}, black fill\n", true},
        {"paint and clip without a path are ignored", "f S B n W 0 0 1 1 re f",
         "└─Bézier: 5 elements, {{0, 0}, {1, 1}}, black fill\n", true},
        {"segments before m are ignored", "5 5 l 1 1 2 2 3 3 c 0 0 m 1 0 l S",
         "└─Bézier: 2 elements, {{0, 0}, {1, 0}}, black stroke\n", true},
        {"excess q is closed at the end", "q q 0 0 50 50 re W n 0 0 1 1 re f",
         "└─┮╸\n  ├Clip: Bézier: 5 elements, {{0, 0}, {50, 50}}\n  └─Bézier: 5 elements, {{0, 0}, {1, 1}}, black fill\n",
         false},
    };
    for (const ContentTreeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets the same resources, so a row may name any external state or colour space
        // from kContentResources. Renaming or removing an entry there also affects the line
        // attribute and opacity tests.
        pdftest::ScannedPage page = scanContent(c.content, kContentResources);
        // Checks the generated file itself, so a mistake in the test's PDF is told apart from a
        // mistake in the import.
        EXPECT_TRUE(pdftest::passesQpdfCheck(page.pdf));
        // The expected text holds box-drawing signs and an accented letter, which need decoding as
        // UTF-8.
        EXPECT_EQ(contentTree(page), QString::fromUtf8(c.tree));
        // Only the rows with mended content expect true. Unknown operators and an unclosed q do
        // not count as failures.
        EXPECT_EQ(page.parseFailed(), c.parseFailure);
    }
}

// Line attributes are read from the finished path, after the transform in force at the painting
// operator has been applied. Width, dash lengths and dash phase scale with it; the miter limit is
// a ratio and stays as given.
TEST(PDFContent, LineAttributesUnderTransforms)
{
    struct Case {
        const char *name;
        const char *content;
        double width;
        std::vector<double> dash;
        double phase;
        double miterLimit;
        qm::LineCap cap;
        qm::LineJoin join;
    };
    // With 2 w under a scale of 3 the width is 2 × 3 = 6, the dash [4 2] becomes {12, 6} and the
    // phase 1 becomes 3, although w came before cm. A scale of 0.1 would give a width of 0.1,
    // which is raised to 1. The matrix 0 2 -2 0 has determinant 4, so its mean scale is √4 = 2 and
    // 1.5 w gives 3. Caps and joins drop their fraction first: 2.7 J is 2, Square, and 1.2 j is 1,
    // Round.
    const std::vector<Case> cases = {
        {"defaults", "0 0 m 1 0 l S", 1, {}, 0, 10, qm::LineCap::Butt, qm::LineJoin::Miter},
        {"width and dash scale, miter limit stays", "2 w 3 0 0 3 0 0 cm [4 2] 1 d 0 0 m 1 0 l S", 6, {12, 6}, 3, 10,
         qm::LineCap::Butt, qm::LineJoin::Miter},
        {"a tenth draws a pixel wide and keeps the miter limit", "0.1 0 0 0.1 0 0 cm 4 M 0 0 m 10 0 l S", 1, {}, 0, 4,
         qm::LineCap::Butt,
         qm::LineJoin::Miter},
        {"B strokes at the scaled width", "2 0 0 2 0 0 cm 3 w 0 0 1 1 re B", 6, {}, 0, 10, qm::LineCap::Butt,
         qm::LineJoin::Miter},
        {"b* under a rotation keeps the mean scale", "0 2 -2 0 0 0 cm 1.5 w 0 0 m 1 0 l 1 1 l b*", 3, {}, 0, 10,
         qm::LineCap::Butt, qm::LineJoin::Miter},
        {"one dash entry repeats", "[5] 0 d 0 0 m 1 0 l S", 1, {5, 5}, 0, 10, qm::LineCap::Butt, qm::LineJoin::Miter},
        {"three dash entries take two", "[1 2 3] 0 d 0 0 m 1 0 l S", 1, {1, 2}, 0, 10, qm::LineCap::Butt,
         qm::LineJoin::Miter},
        {"d with a phase alone has no dash", "5 d 0 0 m 1 0 l S", 1, {}, 0, 10, qm::LineCap::Butt, qm::LineJoin::Miter},
        {"negative and zero dashes draw solid", "[0 0] 0 d 0 0 m 1 0 l S [-1 2] 0 d", 1, {}, 0, 10, qm::LineCap::Butt,
         qm::LineJoin::Miter},
        {"a negative width strokes at its magnitude", "-4 w 0 0 m 1 0 l S", 4, {}, 0, 10, qm::LineCap::Butt,
         qm::LineJoin::Miter},
        {"so does a negative width of an external state", "/NegLW gs 0 0 m 1 0 l S", 3, {}, 0, 10,
         qm::LineCap::Butt, qm::LineJoin::Miter},
        {"cap and join truncate", "2.7 J 1.2 j 0 0 m 1 0 l S", 1, {}, 0, 10, qm::LineCap::Square, qm::LineJoin::Round},
        {"caps and joins out of range take the default",
         "1 J 1 j 5 J -1 j 0 0 m 1 0 l S", 1, {}, 0, 10, qm::LineCap::Butt, qm::LineJoin::Miter},
        {"huge caps and joins take the default",
         "1 J 1 j 1000000000000000000000000000000000000000000.0 J 1e400 j 0 0 m 1 0 l S", 1, {}, 0,
         10, qm::LineCap::Butt, qm::LineJoin::Miter},
        {"an external state sets the lines", "/Lines gs 0 0 m 1 0 l S", 4, {2, 1}, 1, 3, qm::LineCap::Round,
         qm::LineJoin::Bevel},
        {"a short D array gives no phase", "/ShortDash gs 0 0 m 1 0 l S", 1, {2, 1}, 0, 10, qm::LineCap::Butt,
         qm::LineJoin::Miter},
        {"an empty D array gives no dash", "[3 3] 0 d /BadDash gs 0 0 m 1 0 l S", 1, {}, 0, 10, qm::LineCap::Butt,
         qm::LineJoin::Miter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pdftest::ScannedPage page = scanContent(c.content, kContentResources);
        auto layer = onlyBezier(page);
        // An ASSERT leaves the whole test, so the rows after a failing one do not run. It is
        // needed here because the lines below dereference the layer and its stroke.
        ASSERT_TRUE(layer);
        ASSERT_TRUE(layer->stroke());
        const qm::BezierPath &path = layer->path();
        EXPECT_NEAR(path.lineWidth(), c.width, 1e-9);
        // The sizes have to agree before the loop indexes both lists; a longer expected dash would
        // otherwise read past the path's pattern.
        ASSERT_EQ(path.dashPattern().size(), c.dash.size());
        for (size_t i = 0; i < c.dash.size(); ++i)
            EXPECT_NEAR(path.dashPattern()[i], c.dash[i], 1e-9);
        EXPECT_NEAR(path.dashPhase(), c.phase, 1e-9);
        EXPECT_NEAR(path.miterLimit(), c.miterLimit, 1e-9);
        EXPECT_EQ(path.lineCap(), c.cap);
        EXPECT_EQ(path.lineJoin(), c.join);
        // Odd line values are replaced by usable ones without a parse failure, even a cap of 1e400
        // or a negative width.
        EXPECT_FALSE(page.parseFailed());
    }
}

TEST(PDFContent, PathGeometry)
{
    // v takes the current point as its first control point, y the end point as its second.
    auto v = onlyBezier(scanContent("3 4 m 10 10 20 0 v 30 5 40 0 y S"));
    ASSERT_TRUE(v);
    // The move and the two curves are one element each, so index 1 is the v curve and index 2 the
    // y curve.
    ASSERT_EQ(v->path().elementCount(), 3);
    EXPECT_EQ(v->path().element(1).points[0], qm::Point(3, 4));
    EXPECT_EQ(v->path().element(1).points[1], qm::Point(10, 10));
    EXPECT_EQ(v->path().element(2).points[1], qm::Point(40, 0));
    // Fill rules travel with the path; a clip's path has no width.
    pdftest::ScannedPage page = scanContent("0 0 50 50 re W* n 0 0 10 10 re f* 0 0 10 10 re f");
    // Layer 0 among the groups is the one opened by W* n. Its clip is held as a general layer, so
    // the cast is needed to reach the path, and it gives null if the clip is of another kind.
    auto clip = std::dynamic_pointer_cast<QMPDFBezierLayer>(layersOfKind<QMPDFGroupLayer>(page.root).at(0)->clip());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->path().windingRule(), qm::WindingRule::EvenOdd);
    EXPECT_EQ(clip->path().lineWidth(), 0);
    auto fills = layersOfKind<QMPDFBezierLayer>(page.root);
    // Two fills of the same rectangle stay two layers. The clip's path is not among them, since
    // layersOfKind does not count clips.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->path().windingRule(), qm::WindingRule::EvenOdd);
    EXPECT_EQ(fills[1]->path().windingRule(), qm::WindingRule::NonZero);
    // The crop box's corner is the page's origin.
    pdftest::ScannedPage offset = scanContent("72 600 10 10 re f", "<< >>", "[72 600 300 720]");
    auto moved = onlyBezier(offset);
    ASSERT_TRUE(moved);
    // The rectangle is drawn at (72, 600), so subtracting the box's corner puts it at (0, 0) with
    // its size unchanged.
    pdftest::expectRect(moved->path().bounds(), {0, 0, 10, 10});
    // The clip takes the size of the box: 300 - 72 = 228 wide and 720 - 600 = 120 high.
    pdftest::expectRect(offset.root->clip()->bounds(), {0, 0, 228, 120});
}

TEST(PDFContent, OpacitiesBelongToTheState)
{
    // CA 0.5 applies to strokes and ca 0.25 to fills. The first B is painted inside q and Q with
    // both set, the second after Q, where both have to be back at 1.
    pdftest::ScannedPage page = scanContent("q /Alpha gs 0 0 1 1 re B Q 0 0 2 2 re B", kContentResources);
    auto layers = layersOfKind<QMPDFBezierLayer>(page.root);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->stroke()->opacity(), 0.5);
    EXPECT_EQ(layers[0]->fill()->opacity(), 0.25);
    // The opacity also has to arrive in the colour's alpha, so code that reads only the colour
    // draws the same result.
    EXPECT_EQ(layers[0]->fill()->solidColor()->alpha(), 0.25);
    EXPECT_EQ(layers[1]->stroke()->opacity(), 1);
    EXPECT_EQ(layers[1]->fill()->opacity(), 1);
}

namespace {

// Counts the longest chain of groups with the given one included: a group without subgroups is 1,
// a root holding one plain group is 2. Clips are not followed. The group must not be null, and the
// recursion goes as deep as the tree does.
int groupDepth(const std::shared_ptr<QMPDFGroupLayer> &group)
{
    int deepest = 0;
    for (const auto &layer : group->sublayers()) {
        if (auto sub = std::dynamic_pointer_cast<QMPDFGroupLayer>(layer))
            deepest = std::max(deepest, groupDepth(sub));
    }
    return deepest + 1;
}

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray out;
    // Reserving the full length first avoids repeated growth, which matters with 100,000 pieces.
    // Zero times gives an empty array.
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

// Input made to exhaust the stack, memory or number range has to end with a root layer, a recorded
// failure and the drawing that came before it. The group depth is an upper bound, so the limit may
// take effect earlier without failing the test.
TEST(PDFContent, HostileStreamsEndInParseFailures)
{
    struct Case {
        const char *name;
        // Held as a byte array because several rows are put together at run time and run to
        // hundreds of thousands of bytes or more.
        QByteArray content;
        size_t fills;     // bezier layers that survive
        int maxGroupDepth; // nesting of groups, the root counted
    };
    // Past the nesting limit fills still land in the tree: the 10,000 clips without a Q between
    // them each nest in the one before, yet all 10,000 fills survive. An integer such as
    // 99999999999999999999, above the 64-bit maximum of about 9.2 × 10^18, ends the scan, so the
    // fill after it is missing. In the last row each matrix scales by 10^300, which is finite, but
    // two of them give 10^600, past the largest double of about 1.8 × 10^308.
    const std::vector<Case> cases = {
        {"100,000 nested clips", repeated("q 0 0 10 10 re W n ", 100000) + "0 0 1 1 re f", 1,
         int(QMPDFContent::kMaxNestedGroups)},
        {"10,000 clips at one level", repeated("0 0 10 10 re W n 0 0 1 1 re f ", 10000), 10000,
         int(QMPDFContent::kMaxNestedGroups)},
        {"100,000 saved states", repeated("q ", 100000) + "0 0 1 1 re f" + repeated(" Q", 100000) + " 0 0 2 2 re f", 2, 1},
        {"more operands than the stack holds", repeated("1 ", 100000) + "0 0 1 1 re f", 1, 1},
        {"a truncated stream keeps what came before", "0 0 1 1 re f [ (unterminated", 1, 1},
        {"an integer past 64 bits", "0 0 1 1 re f 99999999999999999999 w 0 0 2 2 re f", 1, 1},
        {"an unbalanced dictionary", "0 0 1 1 re f << /A 1 0 0 2 2 re f", 1, 1},
        {"a non-finite cm", repeated("1" + QByteArray(300, '0') + ".0 0 0 1" + QByteArray(300, '0') + ".0 0 0 cm ", 2) +
                                 "0 0 1 1 re f", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pdftest::ScannedPage page = scanContent(c.content);
        ASSERT_TRUE(page.root);
        EXPECT_TRUE(page.parseFailed());
        EXPECT_EQ(layersOfKind<QMPDFBezierLayer>(page.root).size(), c.fills);
        EXPECT_LE(groupDepth(page.root), c.maxGroupDepth);
    }
}

// A PDF number has no spelling for NaN or infinity, so the operands are pushed by hand. Each bad
// operator has to leave the state and path as they were while the good ones around it still work.
TEST(PDFContent, NonFiniteOperandsAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        HandDrivenContent hand;
        // A valid scale of 2 goes first, so the test can see that the bad matrices leave it alone:
        // the point (1, 0) must still come out as (2, 0), and the default width 1 as 2.
        hand.run({2, 0, 0, 2, 0, 0}, "cm");
        hand.run({bad, 0, 0, bad, 0, 0}, "cm");
        hand.run({bad, 0, 0, bad, 0, 0}, "cm");
        hand.run({bad}, "w");
        hand.run({bad}, "M");
        hand.run({bad}, "J");
        hand.run({bad}, "j");
        hand.run({bad}, "g");
        hand.run({0, 0}, "m");
        // Skipped as a whole, so the current point stays at the start and the next l draws from
        // there.
        hand.run({bad, 1}, "l");
        hand.run({1, 0}, "l");
        // One bad coordinate drops the entire rectangle; a partly added one would raise the
        // element count checked below.
        hand.run({bad, 0, 1, 1}, "re");
        hand.run({}, "S");
        auto layers = layersOfKind<QMPDFBezierLayer>(hand.content->rootGroupLayer());
        ASSERT_EQ(layers.size(), 1u);
        const qm::BezierPath &path = layers[0]->path();
        // One move and one line: neither the bad l nor the bad re left an element behind.
        ASSERT_EQ(path.elementCount(), 2);
        EXPECT_EQ(path.element(1).points[0], qm::Point(2, 0));
        EXPECT_EQ(path.lineWidth(), 2);
        EXPECT_EQ(path.miterLimit(), 10);
        EXPECT_EQ(path.lineCap(), qm::LineCap::Butt);
        EXPECT_TRUE(hand.parseFailed());
    }
}

// Checks how many operands each colour operator takes from the stack and which colour results. The
// count depends on the current space and, for patterns, on whether the named pattern brings its
// own colours.
TEST(PDFContent, ColorOperandsAndLeftovers)
{
    PDFTestWriter w;
    // The data is no valid ICC profile, so the ICC rows have to get their colours from a space
    // known only by its three components.
    int profile = w.addStream("<< /N 3 >>", "not a profile");
    int colored = w.addStream("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 "
                              "/Resources << >> >>",
                              "0 0 1 1 re f");
    int uncolored = w.addStream("<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 "
                                "/Resources << >> >>",
                                "0 0 1 1 re f");
    // The resources refer to the streams by object number, so the streams have to be added before
    // this string is built.
    std::string resources = "<< /ColorSpace << /ICC [/ICCBased " + std::to_string(profile) +
                            " 0 R] /PatRGB [/Pattern /DeviceRGB] /Lab [/Lab << /WhitePoint [0.9642 1 0.8249] >>] >> "
                            "/Pattern << /Colored " + std::to_string(colored) + " 0 R /Uncolored " +
                            std::to_string(uncolored) + " 0 R >> >>";
    // The page's own content is empty; the page is there to supply the resources against which the
    // operators look up names.
    QByteArray pdf = pdftest::pdfWithContent(w, "", resources);
    ASSERT_TRUE(pdftest::passesQpdfCheck(pdf));
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(pdf);
    ASSERT_TRUE(document);
    struct Case {
        const char *name;
        const char *space;
        std::vector<QMPDFObject> operands;
        const char *symbol;
        size_t left;
        QString color; // the fill's natural name
    };
    auto n = [](double v) { return QMPDFObject::real(v); };
    auto name = [](const char *s) { return QMPDFObject::string(QString::fromLatin1(s)); };
    // Operands are listed bottom first. With 7 1 0 0 in a space of three components, sc takes 1 0
    // 0 from the top, which is red, and 7 stays, so one is left. For patterns scn takes the name
    // first: the uncoloured one then takes three numbers as well and leaves none, while a coloured
    // or absent one leaves all three.
    const std::vector<Case> cases = {
        {"ICC with three numbers", "ICC", {n(0), n(0), n(1)}, "sc", 0, QStringLiteral("blue")},
        {"ICC with four numbers leaves the deepest", "ICC", {n(7), n(1), n(0), n(0)}, "sc", 1, QStringLiteral("red")},
        {"scn on a plain paint is sc", "ICC", {n(0), n(1), n(0)}, "scn", 0, QStringLiteral("green")},
        {"Lab", "Lab", {n(100), n(0), n(0)}, "sc", 0, QStringLiteral("white")},
        {"names among components are dropped", "DeviceRGB", {n(1), name("X"), n(1)}, "sc", 0, QStringLiteral("black")},
        {"an unknown space pops nothing", "Nope", {n(1), n(1), n(1)}, "sc", 3, QStringLiteral("?")},
        {"uncoloured pattern takes its colour", "PatRGB", {n(0), n(0), n(1), name("Uncolored")}, "scn", 0,
         QStringLiteral("?")},
        {"coloured pattern takes only its name", "Pattern", {n(0), n(0), n(1), name("Colored")}, "scn", 3,
         QStringLiteral("?")},
        {"a pattern the resources lack takes only its name", "PatRGB", {n(0), n(0), n(1), name("Absent")}, "scn", 3,
         QStringLiteral("?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMPDFContent content(document->pages().at(0).get());
        // No scan runs here, so begin is called by hand before the first operand is pushed.
        content.begin();
        content.pushObject(QMPDFObject::string(QString::fromLatin1(c.space)));
        content.invokeOperators({"cs"});
        for (const QMPDFObject &o : c.operands)
            content.pushObject(o);
        // invokeOperators runs the operator without clearing the stack afterwards, so the operands
        // it did not take can still be counted.
        content.invokeOperators({c.symbol});
        EXPECT_EQ(content.operandCount(), c.left);
        const auto &fill = content.graphicsState()->fill();
        // The question mark stands for a fill without a solid colour, which is the case for the
        // patterns and for the unknown space.
        EXPECT_EQ(fill->solidColor() ? fill->solidColor()->naturalName() : QStringLiteral("?"), c.color);
    }
    // The uncoloured pattern's colour is kept for the pattern cell.
    QMPDFContent content(document->pages().at(0).get());
    content.begin();
    content.pushOperandsInvokeOperator({name("PatRGB")}, "cs");
    content.pushOperandsInvokeOperator({n(0), n(0), n(1), name("Uncolored")}, "scn");
    // Runs whatever the two operators queued, so the fill is read in its final state.
    content.executePendingOperations();
    ASSERT_TRUE(content.graphicsState()->fill()->patternColor());
    EXPECT_EQ(content.graphicsState()->fill()->patternColor()->naturalName(), QStringLiteral("blue"));
    EXPECT_TRUE(content.graphicsState()->fill()->isPattern());
}

TEST(PDFContent, LeftoverOperandsAreDroppedTopFirst)
{
    // The whole list of errors is compared below, so messages left by earlier tests have to go
    // first.
    qm::Logger::clear();
    HandDrivenContent hand;
    hand.content->pushObject(QMPDFObject::real(7));
    hand.content->pushObject(QMPDFObject::string(QStringLiteral("Extra")));
    // The stack is 7, Extra, 0.5 from the bottom up. g takes 0.5, then the rest is dropped from
    // the top: Extra is reported before 7. Both count as errors, but the stack is empty for the
    // next operator.
    hand.run({0.5}, "g");
    EXPECT_EQ(hand.content->operandCount(), 0u);
    EXPECT_EQ(pdftest::importErrors(),
              QStringList({QStringLiteral("Value left on stack: Name Extra"), QStringLiteral("Value left on stack: Number 7")}));
}

// Queued operations wait until an operator has been handled and then run in the order they were
// added.
TEST(PDFContent, PendingOperationsRunAfterTheOperator)
{
    HandDrivenContent hand;
    std::vector<int> order;
    hand.content->addOperation([&](QMPDFContent &content) {
        order.push_back(1);
        // Added while the queue is being worked off, so it goes behind the second operation and
        // still runs in the same pass. The capture refers to the test's own vector, which outlives
        // both operations.
        content.addOperation([&](QMPDFContent &) { order.push_back(3); });
    });
    hand.content->addOperation([&](QMPDFContent &) { order.push_back(2); });
    // w takes one number, so it is pushed first; nothing but the queue then affects the order
    // recorded.
    hand.content->pushObject(QMPDFObject::real(1));
    hand.content->handleOperator("w");
    EXPECT_EQ(order, std::vector<int>({1, 2, 3}));
}

TEST(PDFContent, ImageLayerMapsOntoTheUnitSquare)
{
    HandDrivenContent hand;
    qm::Image image = qm::Image::blank(200, 100);
    auto layer = hand.content->layerWithImage(image);
    // PDF draws an image into the unit square, so each pixel is scaled by one over the image size:
    // 1 / 200 = 0.005 across and 1 / 100 = 0.01 up.
    EXPECT_TRUE(layer->transformation().isClose(qm::AffineTransform::scaling(0.005, 0.01)));
    hand.run({10, 0, 0, 20, 5, 5}, "cm");
    layer = hand.content->layerWithImage(image);
    // The cm turns the unit square into a 10 by 20 rectangle at (5, 5). The image is 200 by 100
    // pixels, so its own proportions do not matter.
    pdftest::expectRect(layer->frame(), {5, 5, 10, 20}, 1e-9);
}

TEST(PDFContent, NestedContents)
{
    PDFTestWriter w;
    // The BBox gives two corners, so the rectangle is 110 - 10 = 100 wide and 60 - 10 = 50 high.
    // The form has an open q and a Pattern entry that is a number, to show that neither upsets the
    // parent or the merged resources.
    int form = w.addStream("<< /Type /XObject /Subtype /Form /BBox [10 10 110 60] /Matrix [1 0 0 1 10 0] "
                           "/Resources << /Font << /F2 << /Own true >> /F1 << /Own true >> >> /Pattern 5 >> >>",
                           "q 0 0 1 1 re f");
    int shortMatrix = w.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 1] /Matrix [1 0 0 1] >>", "0 0 1 1 re f");
    std::string resources = "<< /Font << /F1 << /Inherited true >> /F3 << /Inherited true >> >> /XObject << /Fm0 " +
                            std::to_string(form) + " 0 R /Bad " + std::to_string(shortMatrix) + " 0 R >> >>";
    // The page leaves a scale of 2 and an open q behind, so the nested contents have a state to
    // start from that differs from the initial one.
    QByteArray pdf = pdftest::pdfWithContent(w, "2 0 0 2 0 0 cm q", resources);
    ASSERT_TRUE(pdftest::passesQpdfCheck(pdf));
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(pdf);
    QMPDFPage *page = document->pages().at(0).get();
    QMPDFContent parent(page);
    // The parent has to be scanned before a content is nested in it, because the nested one starts
    // from the state the parent has reached.
    parent.scan();
    auto formStream = parent.resource(QStringLiteral("XObject"), QStringLiteral("Fm0")).toStream();
    ASSERT_TRUE(formStream);

    // The last argument chooses the starting state: false goes on from the parent's current one,
    // true from the state the parent began with.
    QMPDFContent nested(formStream, parent, false);
    pdftest::expectRect(nested.rect(), {10, 10, 100, 50});
    // Own entries win, the parent's stay, entries that are not dictionaries are not taken.
    const QMPDFObject &fonts = nested.resources().value(QStringLiteral("Font"));
    EXPECT_EQ(fonts.value(QStringLiteral("F1")).value(QStringLiteral("Own")).toInteger(), 1);
    EXPECT_EQ(fonts.value(QStringLiteral("F2")).value(QStringLiteral("Own")).toInteger(), 1);
    EXPECT_EQ(fonts.value(QStringLiteral("F3")).value(QStringLiteral("Inherited")).toInteger(), 1);
    EXPECT_TRUE(nested.resources().value(QStringLiteral("Pattern")).isNone());
    // The nested content works on a child state and in a group of its own, each one level below
    // the parent's, so what it changes does not reach the parent.
    EXPECT_EQ(nested.graphicsState()->depth(), parent.graphicsState()->depth() + 1);
    EXPECT_EQ(nested.nestedGroups().size(), parent.nestedGroups().size() + 1);
    nested.scan();
    // The form's origin lands at (20, 0); its q stays inside it.
    auto layers = layersOfKind<QMPDFBezierLayer>(nested.rootGroupLayer());
    ASSERT_EQ(layers.size(), 1u);
    // The Matrix moves the origin to (10, 0) and the page's scale of 2 takes it to (20, 0); the
    // unit square becomes 2 by 2.
    pdftest::expectRect(layers[0]->path().bounds(), {20, 0, 2, 2});
    // The clip takes the same way: the corner (10, 10) moves to (20, 10) and doubles to (40, 20),
    // and 100 by 50 becomes 200 by 100.
    pdftest::expectRect(nested.rootGroupLayer()->clip()->bounds(), {40, 20, 200, 100});
    // This has to be read before the malformed form is used below, which adds an issue to the same
    // page. It also shows that a q left open is not reported.
    EXPECT_TRUE(page->issues().empty());

    // A reset starts from the parent's starting state, without its cm.
    QMPDFContent reset(formStream, parent, true);
    reset.scan();
    // Only the form's Matrix applies, so the square keeps its size and lies at (10, 0).
    pdftest::expectRect(layersOfKind<QMPDFBezierLayer>(reset.rootGroupLayer()).at(0)->path().bounds(), {10, 0, 1, 1});

    // A short Matrix or BBox takes the identity or an empty rectangle and fails the page.
    QMPDFContent bad(parent.resource(QStringLiteral("XObject"), QStringLiteral("Bad")).toStream(), parent, false);
    // The rectangle is available before the scan, so the short BBox has already been replaced by
    // an empty one.
    pdftest::expectRect(bad.rect(), {0, 0, 0, 0});
    bad.scan();
    // With the identity in place of the short Matrix only the parent's scale of 2 is left. The
    // path stays in the tree although its clip is empty.
    pdftest::expectRect(layersOfKind<QMPDFBezierLayer>(bad.rootGroupLayer()).at(0)->path().bounds(), {0, 0, 2, 2});
    // Matrix and BBox are both malformed, but the page records one parse failure for the two.
    ASSERT_EQ(page->issues().size(), 1u);
    EXPECT_EQ(page->issues()[0].type(), QMPDFIssue::parseFailure());

    // Contents nested past the limit scan nothing.
    std::vector<std::unique_ptr<QMPDFContent>> chain;
    QMPDFContent *outer = &parent;
    // The bound is inclusive, so the loop makes one content more than kMaxContentDepth and the
    // last one lies past the limit.
    for (int i = 0; i <= QMPDFContent::kMaxContentDepth; ++i) {
        chain.push_back(std::make_unique<QMPDFContent>(formStream, *outer, false));
        outer = chain.back().get();
    }
    outer->scan();
    EXPECT_TRUE(layersOfKind<QMPDFBezierLayer>(outer->rootGroupLayer()).empty());
}

// Five pages are scanned together, and the roots have to come back in page order, whatever order
// the scans finish in.
TEST(PDFContent, DocumentScansEveryPage)
{
    PDFTestWriter w;
    for (const char *content : {"0 0 1 1 re f", "Q", "0 0 1 1 re f 0 0 2 2 re f"}) {
        int stream = w.addStream("<< >>", content);
        w.addPage("<< /MediaBox [0 0 200 100] /Contents " + std::to_string(stream) + " 0 R >>");
    }
    // Contents in several streams join at token boundaries.
    int first = w.addStream("<< >>", "0 0 1 1 re");
    // The path is built in the first stream and painted in the second, which is also compressed,
    // so a fill appears only if both are read as one content.
    int second = w.addStream("<< /Filter /FlateDecode >>", PDFTestWriter::deflate(" f"));
    w.addPage("<< /MediaBox [0 0 200 100] /Contents [" + std::to_string(first) + " 0 R " + std::to_string(second) +
              " 0 R] >>");
    // A page without Contents still has to give a root, so the list of roots lines up with the
    // pages.
    w.addPage("<< /MediaBox [0 0 200 100] >>");
    QByteArray pdf = w.write();
    ASSERT_TRUE(pdftest::passesQpdfCheck(pdf));
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(pdf);
    auto roots = document->scanConcurrently(true);
    ASSERT_EQ(roots.size(), 5u);
    std::vector<size_t> counts;
    for (const auto &root : roots)
        counts.push_back(layersOfKind<QMPDFBezierLayer>(root).size());
    // The stray Q on the second page draws nothing, and the page without contents is empty; the
    // joined streams give one fill.
    EXPECT_EQ(counts, std::vector<size_t>({1, 0, 2, 1, 0}));
    std::vector<QMPDFIssue> issues = document->collectIssues();
    ASSERT_EQ(issues.size(), 1u);
    // Only the stray Q is reported. Pages are counted from 1 in messages, although the page list
    // starts at 0.
    EXPECT_EQ(issues[0].message(), QStringLiteral("Failed to parse page 2."));
}

// Inflating stops at the content's limit: the page draws nothing and names the limit it passed.
TEST(PDFContent, FlateBombContentHasNoData)
{
    PDFTestWriter w;
    // 300 << 20 is 314,572,800 bytes of zeros, far above the limit of 32 MB, yet they deflate to a
    // small stream.
    int bomb = w.addStream("<< /Filter /FlateDecode >>", PDFTestWriter::deflatedZeros(qint64(300) << 20));
    w.addPage("<< /MediaBox [0 0 200 100] /Contents " + std::to_string(bomb) + " 0 R >>");
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(w.write());
    ASSERT_TRUE(document);
    QMPDFPage &page = *document->pages().at(0);
    const std::shared_ptr<QMPDFGroupLayer> root = page.scan();
    ASSERT_TRUE(root);
    EXPECT_EQ(page.passedLimit(), "The content of page 1 is larger than 32 MB.");
    // The root exists even when the content is refused, so callers get an empty page and learn the
    // reason from passedLimit.
    EXPECT_TRUE(root->sublayers().empty());
}

// Checks how a page box is fitted into a target rectangle: it is turned, shrunk if it is too
// large, and centred when the aspect is kept.
TEST(PDFPage, TransformForBox)
{
    PDFTestWriter w;
    w.addPage("<< /MediaBox [0 0 200 100] /CropBox [10 10 110 60] >>");
    w.addPage("<< /MediaBox [0 0 200 100] /Rotate 90 >>");
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(w.write());
    const QMPDFPage &plain = *document->pages().at(0);
    const QMPDFPage &turned = *document->pages().at(1);
    struct Case {
        const char *name;
        const QMPDFPage *page;
        QMPDFPage::Box box;
        qm::Rect target;
        int rotation;
        bool aspect;
        qm::Rect expected; // the box mapped
    };
    // A box of 200 by 100 in 400 by 400 keeps its size and is centred at ((400 - 200) / 2, (400 -
    // 100) / 2) = (100, 150). In 100 by 100 the scale is 0.5, which gives 100 by 50 with 25 above
    // and below; without the aspect each side is fitted by itself and fills the target. Rotations
    // add up, so a page turned by 90 and drawn at -90 lies as it was.
    const std::vector<Case> cases = {
        {"centred, never scaled up", &plain, QMPDFPage::MediaBox, {0, 0, 400, 400}, 0, true, {100, 150, 200, 100}},
        {"scaled down with the aspect", &plain, QMPDFPage::MediaBox, {0, 0, 100, 100}, 0, true, {0, 25, 100, 50}},
        {"scaled down without the aspect", &plain, QMPDFPage::MediaBox, {0, 0, 100, 100}, 0, false, {0, 0, 100, 100}},
        {"the crop box", &plain, QMPDFPage::CropBox, {0, 0, 100, 50}, 0, true, {0, 0, 100, 50}},
        {"a quarter turn", &plain, QMPDFPage::MediaBox, {0, 0, 100, 200}, 90, true, {0, 0, 100, 200}},
        {"the page's rotation counts", &turned, QMPDFPage::MediaBox, {0, 0, 100, 200}, 0, true, {0, 0, 100, 200}},
        {"and turns back", &turned, QMPDFPage::MediaBox, {0, 0, 200, 100}, -90, true, {0, 0, 200, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qm::AffineTransform t = c.page->transformForBox(c.box, c.target, c.rotation, c.aspect);
        pdftest::expectRect(t.applyToRect(c.page->rectForBox(c.box)), c.expected, 1e-9);
    }
    // Clockwise: the box's lower-left corner goes to the upper left.
    qm::AffineTransform t = plain.transformForBox(QMPDFPage::MediaBox, {0, 0, 100, 200}, 90, true);
    // The rectangles above look the same for a turn in either direction, so one corner has to
    // settle it: a counterclockwise turn would take (0, 0) to (100, 0) instead of (0, 200).
    qm::Point corner = t.apply({0, 0});
    EXPECT_NEAR(corner.x, 0, 1e-9);
    EXPECT_NEAR(corner.y, 200, 1e-9);
}

// A child state and a copy differ on purpose. The child takes over the line width but starts with
// the normal blend mode, no clip of its own and one more level of depth; the copy keeps the blend
// mode, the clip and the depth.
TEST(PDFContent, GraphicsStateChildrenAndCopies)
{
    auto root = QMPDFGraphicsState::graphicStateWithGroup(QMPDFGroupLayer::layer());
    EXPECT_EQ(QMPDFGraphicsState::blendModeForName(QStringLiteral("Compatible")), 0);
    EXPECT_EQ(QMPDFGraphicsState::blendModeForName(QStringLiteral("Foo")), 0);
    // SoftLight is 8 and HardLight 9, the reverse of the order in which the PDF standard lists
    // them, so a table built in the standard's order would swap the two.
    EXPECT_EQ(QMPDFGraphicsState::blendModeForName(QStringLiteral("SoftLight")), 8);
    EXPECT_EQ(QMPDFGraphicsState::blendModeForName(QStringLiteral("HardLight")), 9);
    EXPECT_EQ(QMPDFGraphicsState::descriptionForLineCap(2), QStringLiteral("Square"));
    // Joins run from 0 to 2, so 3 is described by a question mark instead of reading past the
    // names.
    EXPECT_EQ(QMPDFGraphicsState::descriptionForLineJoin(3), QStringLiteral("?"));
    // Without a clip here and without a parent to ask, the result is null.
    EXPECT_EQ(root->finalizeClip(), nullptr);
    auto clip = QMPDFBezierLayer::layer();
    root->setClip(clip);
    root->setBlendMode(2);
    root->setLineWidth(3);
    auto child = QMPDFGraphicsState::graphicStateWithParent(root);
    auto copy = root->copy();
    EXPECT_EQ(child->blendMode(), 0);
    EXPECT_EQ(child->clip(), nullptr);
    // The child has no clip of its own, so finalizeClip goes on to the parent and finds the clip
    // set there.
    EXPECT_EQ(child->finalizeClip(), clip);
    EXPECT_EQ(child->depth(), 1u);
    EXPECT_EQ(child->lineWidth(), 3);
    EXPECT_EQ(copy->blendMode(), 2);
    EXPECT_EQ(copy->clip(), clip);
    EXPECT_EQ(copy->depth(), 0u);
    // Paints are the child's own.
    child->fill()->setOpacity(0.5);
    // The child's opacity was changed after it was made; if the two shared one paint object, the
    // parent's fill would have become translucent as well.
    EXPECT_EQ(root->fill()->opacity(), 1);
}

// While the flag is set a painted layer is still made and can be fetched as the last layer, but it
// is not added to the tree.
TEST(PDFContent, ShadowPlaceholdersKeepLayersOutOfTheTree)
{
    HandDrivenContent hand;
    hand.content->setIsBuildingShadowPlaceholder(true);
    hand.run({0, 0, 1, 1}, "re");
    hand.run({}, "f");
    EXPECT_TRUE(hand.content->lastLayer());
    EXPECT_TRUE(layersOfKind<QMPDFBezierLayer>(hand.content->rootGroupLayer()).empty());
    hand.content->setIsBuildingShadowPlaceholder(false);
    hand.run({0, 0, 1, 1}, "re");
    hand.run({}, "f");
    // Exactly one layer: painting works as usual again, and the layer made under the flag is not
    // added afterwards.
    EXPECT_EQ(layersOfKind<QMPDFBezierLayer>(hand.content->rootGroupLayer()).size(), 1u);
}

TEST(PDFContent, PushedOperandsComeBeforeTheStreamsAndSoftMasksAreReported)
{
    const std::string kSoftMaskResources = "<< /ExtGState << /Alpha << /SMask << /S /Alpha /G 0 >> >> "
                                           "/Identity << /SMask << /S /Alpha /TR /Identity /G 0 >> >> "
                                           "/Lum << /SMask << /S /Luminosity /G 0 >> >> /None << /SMask /None >> >> >>";
    HandDrivenContent hand(kSoftMaskResources);
    // Operands of the stream stay below what a handler pushes for another operator.
    hand.content->pushObject(QMPDFObject::real(9));
    // The stack holds 9 below 4. w takes the 4 on top, and the 9 stays for the operator it was
    // meant for, because this call does not drop leftovers.
    hand.content->pushOperandsInvokeOperator({QMPDFObject::real(4)}, "w");
    EXPECT_EQ(hand.content->graphicsState()->lineWidth(), 4);
    EXPECT_EQ(hand.content->popNumber(), 9);
    // Each name gets a fresh content and document, so the first issue found can only come from
    // that one mask.
    for (const auto &[name, reported] : {std::pair{"Identity", false}, {"Alpha", true}, {"Lum", true}}) {
        HandDrivenContent fresh(kSoftMaskResources);
        fresh.content->pushOperandsInvokeOperator({QMPDFObject::string(QString::fromLatin1(name))}, "gs");
        const auto &issues = fresh.document->pages().at(0)->issues();
        // The test for an empty list has to come first, as the issues are indexed right after it.
        // Comparing the whole condition with the flag covers both the masks that are reported and
        // the one that is not.
        EXPECT_EQ(!issues.empty() && issues[0].type() == QMPDFIssue::limitedSupport() &&
                      issues[0].label() == QStringLiteral("Soft Masks"),
                  reported)
            << name;
    }
    // SMask None opens a group without mask only where the top group has one.
    hand.content->pushOperandsInvokeOperator({QMPDFObject::string(QStringLiteral("None"))}, "gs");
    // No mask was active, so None has nothing to end and the root group stays the only one.
    EXPECT_EQ(hand.content->nestedGroups().size(), 1u);
    EXPECT_FALSE(hand.parseFailed());
}

namespace {

// Writes down each callback as a short text in the order it arrives, so a whole parse can be
// compared with one list. Strings and arrays are both noted as object, without their contents.
struct RecordedTokens : QMPDFContentCallbacks {
    QStringList tokens;
    QMPDFObjectRef image;
    void contentNumber(double value) override { tokens << QString::number(value); }
    void contentName(const QByteArray &name) override { tokens << QStringLiteral("/") + QString::fromUtf8(name); }
    void contentObject(const QMPDFObjectRef &) override { tokens << QStringLiteral("object"); }
    void contentInlineImage(const QMPDFObjectRef &stream) override
    {
        tokens << QStringLiteral("image");
        // The stream is kept so that its dictionary and data can be examined once parsing is over.
        image = stream;
    }
    bool contentOperator(const QByteArray &symbol) override
    {
        tokens << QString::fromLatin1(symbol);
        // Returning false tells the parser to stop. The symbol is recorded first, so stop is the
        // last token in the list.
        return symbol != "stop";
    }
};

} // namespace

TEST(PDFContent, ParserTokensAndInlineImages)
{
    PDFTestWriter w;
    QByteArray pdf = pdftest::pdfWithContent(
        w, "0.5 -2 /Name (s) [1] cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F [/AHx] ID FF000000FF00> EI 1 stop 2 after");
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(pdf);
    RecordedTokens recorded;
    QMPDFObjectRef contents = document->pages().at(0)->underlying().dictionaryValue("Contents");
    // The result tells an end asked for by the callbacks from other endings, and the tokens 2 and
    // after behind the stop are not delivered.
    EXPECT_EQ(QMPDFParser::parseContent({contents}, recorded), QMPDFParser::ContentResult::Stopped);
    // BI and EI arrive as operators on either side of the image, while ID and the entries of the
    // image's dictionary do not appear as tokens.
    EXPECT_EQ(recorded.tokens, QStringList({"0.5", "-2", "/Name", "object", "object", "cm", "BI", "image", "EI", "1",
                                            "stop"}));
    auto stream = QMPDFStream::streamWithUnderlying(recorded.image);
    ASSERT_TRUE(stream);
    // The dictionary keeps the short keys and values of the inline form, W and CS with RGB, so
    // code that reads it has to know them.
    EXPECT_EQ(stream->dictionary().at(QStringLiteral("W")).toInteger(), 2);
    EXPECT_EQ(stream->dictionary().at(QStringLiteral("CS")).toString(), QStringLiteral("RGB"));
    // Two pixels of three bytes make 6. The length is given because the data holds zero bytes;
    // without it the array would end after the first byte.
    EXPECT_EQ(stream->data(), QByteArray("\xFF\x00\x00\x00\xFF\x00", 6));
}
