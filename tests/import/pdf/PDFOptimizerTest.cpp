// The layer tree optimizer's rules on small trees, and on a scanned page.
#include "import/pdf/PDFLayerTestSupport.h"
#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFGeometry.h"
#include "import/pdf/QMPDFOptimizer.h"

namespace {

using pdftest::pdfBezier;
using pdftest::pdfPaint;

// The clip's path layer has no paint, since only its shape matters.
std::shared_ptr<QMPDFGroupLayer> clippedGroup(const qm::BezierPath &clip, std::vector<std::shared_ptr<QMPDFLayer>> sublayers)
{
    auto group = QMPDFGroupLayer::layer();
    group->setClip(pdfBezier(clip, nullptr));
    group->setSublayers(std::move(sublayers));
    return group;
}

// An opaque red rectangle, so it counts as visible and is not dropped for lack of paint.
std::shared_ptr<QMPDFBezierLayer> filledRect(const qm::Rect &rect)
{
    return pdfBezier(qm::BezierPath::rect(rect), pdfPaint(1, 1));
}

// Gives the null rectangle when there is no clip or the clip is not a path layer, so a lost clip
// shows up as a failed comparison.
qm::Rect clipBounds(const QMPDFGroupLayer &group)
{
    auto clip = std::dynamic_pointer_cast<QMPDFBezierLayer>(group.clip());
    return clip ? clip->path().bounds() : qm::Rect::null();
}

} // namespace

TEST(PDFOptimizer, Flags)
{
    // 12 is made of the bits 4 and 8, and should() wants both: a set with only one of them answers
    // false. An optimizer built without arguments has at least the two rules named below switched
    // on.
    EXPECT_TRUE(QMPDFOptimizer({}, 12).should(12));
    EXPECT_FALSE(QMPDFOptimizer({}, 4).should(12));
    EXPECT_FALSE(QMPDFOptimizer({}, 8).should(12));
    EXPECT_TRUE(QMPDFOptimizer().should(QMPDFOptimizer::CombineClipAndFill | QMPDFOptimizer::RemoveEmptyGroups));
    // A rule whose flag is off leaves the tree alone.
    auto empty = QMPDFGroupLayer::layer();
    EXPECT_FALSE(QMPDFOptimizer({}, 2).removeEmptyGroup(*empty));
}

// A whole page with one filled path: the crop-box clip goes and the root is flattened.
TEST(PDFOptimizer, APageWithOnePathIsFlattened)
{
    // The triangle spans 10 to 90 across and 10 to 80 up, well inside the 612 × 792 page, so the
    // page's clip cuts nothing off and can be dropped.
    pdftest::ScannedPage page = pdftest::scanContent("1 0 0 rg 10 10 m 50 80 l 90 10 l f", "<< >>", "[0 0 612 792]");
    ASSERT_TRUE(page.root);
    // The result is true here, where the root ends up without attributes of its own. In the Trees
    // test the root stays a clipping group and the result is false.
    EXPECT_TRUE(page.root->optimizeForDocumentSize({612, 792}));
    EXPECT_TRUE(page.root->hasNoAttributes());
    ASSERT_EQ(page.root->sublayers().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<QMPDFBezierLayer>(page.root->sublayers()[0]));
}

TEST(PDFOptimizer, Trees)
{
    const qm::BezierPath square = qm::BezierPath::rect({0, 0, 100, 100});
    struct Case {
        const char *name;
        std::function<std::shared_ptr<QMPDFGroupLayer>()> make;
        // What is left inside the root (an oval clip and two more layers keep it a group).
        std::function<void(const QMPDFGroupLayer &root)> check;
    };
    // The layer under test goes in first, so the checks find its result at index 0. If it
    // vanishes, the two small rectangles remain and the count is 2.
    auto inRoot = [](std::shared_ptr<QMPDFLayer> layer) {
        auto root = QMPDFGroupLayer::layer();
        root->setClip(pdfBezier(qm::BezierPath::oval({-500, -500, 1000, 1000}), nullptr));
        root->setSublayers({std::move(layer), filledRect({-400, 0, 10, 10}), filledRect({-400, 20, 10, 10})});
        return root;
    };
    // Each tree is built by a function when its turn comes, because optimizing changes the tree in
    // place. The lambdas refer to square and inRoot by reference, so they must run while this
    // test's locals exist.
    const std::vector<Case> cases = {
        {"a group of invisible layers goes",
         [&] {
             // One sublayer has no paint and the other no path, so neither shows. The blend mode
             // gives the group an attribute, which must not keep it alive.
             auto group = QMPDFGroupLayer::layer();
             group->setBlendMode(2);
             group->setSublayers({pdfBezier(square, nullptr), pdfBezier(qm::BezierPath(), pdfPaint(1))});
             return inRoot(group);
         },
         [](const QMPDFGroupLayer &root) { EXPECT_EQ(root.sublayers().size(), 2u); }},
        {"a clip around everything goes",
         [&] {
             // The contents span 10 to 80 both ways, inside the clip of 0 to 100. The opacity
             // gives the group an attribute besides its clip, so that it is still there to inspect
             // once the clip has gone.
             auto group = clippedGroup(square, {filledRect({10, 10, 20, 20}), filledRect({50, 50, 30, 30})});
             group->setOpacity(0.5);
             return inRoot(group);
         },
         [](const QMPDFGroupLayer &root) {
             auto group = std::dynamic_pointer_cast<QMPDFGroupLayer>(root.sublayers()[0]);
             ASSERT_TRUE(group);
             EXPECT_FALSE(group->clip());
         }},
        {"a clip cutting content reaching to x = 120 stays",
         [&] {
             // The second rectangle runs from x = 50 to 120, past the clip's edge at 100, so
             // dropping the clip would change the picture.
             auto group = clippedGroup(square, {filledRect({10, 10, 20, 20}), filledRect({50, 50, 70, 30})});
             group->setOpacity(0.5);
             return inRoot(group);
         },
         [](const QMPDFGroupLayer &root) {
             auto group = std::dynamic_pointer_cast<QMPDFGroupLayer>(root.sublayers()[0]);
             ASSERT_TRUE(group);
             pdftest::expectRect(clipBounds(*group), {0, 0, 100, 100});
         }},
        {"nested clips merge into their intersection",
         [&] {
             // The clips cover 50 to 150 and 0 to 100, which leaves 50 to 100 both ways. Both
             // rectangles reach beyond that area, so the merged clip is still needed.
             auto inner = clippedGroup(qm::BezierPath::rect({50, 50, 100, 100}),
                                       {filledRect({-20, -20, 200, 200}), filledRect({0, 0, 300, 5})});
             return inRoot(clippedGroup(square, {inner}));
         },
         [](const QMPDFGroupLayer &root) {
             auto group = std::dynamic_pointer_cast<QMPDFGroupLayer>(root.sublayers()[0]);
             ASSERT_TRUE(group);
             pdftest::expectRect(clipBounds(*group), {50, 50, 50, 50});
             // The two rectangles now sit directly in the merged group, one level higher than they
             // were built.
             EXPECT_EQ(group->sublayers().size(), 2u);
         }},
        {"nested clips apart leave nothing",
         [&] {
             // This clip starts at 200 and the outer one ends at 100, so nothing can show through
             // both. The whole branch goes, although its rectangles are painted.
             auto inner = clippedGroup(qm::BezierPath::rect({200, 200, 50, 50}),
                                       {filledRect({-20, -20, 400, 400}), filledRect({0, 0, 300, 5})});
             return inRoot(clippedGroup(square, {inner}));
         },
         [](const QMPDFGroupLayer &root) { EXPECT_EQ(root.sublayers().size(), 2u); }},
        {"two blend modes stay apart",
         [&] {
             // A group holds a single blend mode, so merging these two would lose either 3 or 2.
             // The inner group has to remain the only sublayer of the outer one.
             auto inner = QMPDFGroupLayer::layer();
             inner->setBlendMode(3);
             inner->setSublayers({filledRect({0, 0, 10, 10}), filledRect({5, 5, 10, 10})});
             auto outer = QMPDFGroupLayer::layer();
             outer->setBlendMode(2);
             outer->setSublayers({inner});
             return inRoot(outer);
         },
         [](const QMPDFGroupLayer &root) {
             auto outer = std::dynamic_pointer_cast<QMPDFGroupLayer>(root.sublayers()[0]);
             ASSERT_TRUE(outer);
             ASSERT_EQ(outer->sublayers().size(), 1u);
             EXPECT_EQ(std::dynamic_pointer_cast<QMPDFGroupLayer>(outer->sublayers()[0])->blendMode(), 3);
         }},
        {"opacities multiply when groups merge",
         [&] {
             // The outer group has no other sublayer, so the two levels can become one with
             // opacity 0.5 × 0.5 = 0.25, holding both rectangles directly.
             auto inner = QMPDFGroupLayer::layer();
             inner->setOpacity(0.5);
             inner->setSublayers({filledRect({0, 0, 10, 10}), filledRect({5, 5, 10, 10})});
             auto outer = QMPDFGroupLayer::layer();
             outer->setOpacity(0.5);
             outer->setSublayers({inner});
             return inRoot(outer);
         },
         [](const QMPDFGroupLayer &root) {
             auto outer = std::dynamic_pointer_cast<QMPDFGroupLayer>(root.sublayers()[0]);
             ASSERT_TRUE(outer);
             EXPECT_DOUBLE_EQ(outer->opacity(), 0.25);
             EXPECT_EQ(outer->sublayers().size(), 2u);
         }},
        {"a rectangle filled under an oval clip becomes the oval",
         [&] { return inRoot(clippedGroup(qm::BezierPath::oval({10, 10, 60, 40}), {filledRect({0, 0, 100, 100})})); },
         [](const QMPDFGroupLayer &root) {
             // The oval covers 10 to 70 across and 10 to 50 up, wholly inside the filled
             // rectangle. Filling the oval itself paints the same area, so a single path layer
             // replaces the group and its clip.
             auto shape = std::dynamic_pointer_cast<QMPDFBezierLayer>(root.sublayers()[0]);
             ASSERT_TRUE(shape);
             EXPECT_TRUE(QMBezierPathIsEqual(shape->path(), qm::BezierPath::oval({10, 10, 60, 40}), 0));
         }},
    };
    for (const Case &c : cases) {
        // Names the case in any failure, including those inside the check function. A failed
        // ASSERT there leaves only that function, so the remaining cases still run.
        SCOPED_TRACE(c.name);
        auto root = c.make();
        EXPECT_FALSE(root->optimizeForDocumentSize({612, 792}));
        c.check(*root);
    }
}
