/*
 * Checks where a desk puts canvases: the spot chosen for a new one, the menus that offer sizes and
 * arrangements, and the row, column and grid arrangements themselves. Most tests first call
 * layOut, which replaces the desk's canvases and clears the undo history, and then compare exact
 * positions. In these coordinates y grows upwards, so a canvas's position is its lower left corner
 * and aligning tops means subtracting heights. The expected numbers rest on gaps of 7 points
 * sideways and 16 points up and down.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "artwork/QMStylebook.h"
#include "CanvasTestSupport.h"
#include "document/QMMenuItemCanvasAlignment.h"
#include "document/QMMenuItemCanvasSize.h"
#include "platform/qt/QtImage.h"

namespace {

class DeskPlacementTest : public CanvasTest {
protected:
    // The desk holds only the canvases given (x, y, w, h), in order.
    std::vector<std::shared_ptr<QMCanvas>> layOut(const std::vector<qm::Rect> &rects)
    {
        QMDesk::CanvasList list;
        for (const qm::Rect &rect : rects) {
            auto c = QMCanvas::canvasWithDesk(desk.get());
            c->setBounds(rect);
            list.push_back(c);
        }
        // Cleared while the old canvases are still on the desk, so the selection does not refer to
        // one that the next call removes.
        desk->setSingleSelectedCanvas(nullptr);
        desk->setCanvases(list);
        resetUndo(*document);
        // Keeps the order of the rectangles, so a test can match results by index even though the
        // alignment calls take an unordered set.
        return list;
    }
    static QMDesk::CanvasSet setOf(const std::vector<std::shared_ptr<QMCanvas>> &canvases)
    {
        return QMDesk::CanvasSet(canvases.begin(), canvases.end());
    }
};

TEST_F(DeskPlacementTest, NewCanvasGoesRightOfEverythingTopAligned)
{
    layOut({});
    // An empty desk counts as having its right and top edges at 0: x is 0 + 7 and y is 0 - 30.
    EXPECT_EQ(desk->bestPositionForNewCanvasOfSize(qm::Size(50, 30)), qm::Point(7, -30));
    layOut({qm::Rect(0, 0, 240, 120), qm::Rect(-100, 200, 50, 50)});
    // The two edges come from different canvases. The right edge 240 plus 7 gives 247, and the top
    // edge 250 less the height 30 gives 220.
    EXPECT_EQ(desk->bestPositionForNewCanvasOfSize(qm::Size(50, 30)), qm::Point(247, 220));
    // The desk's origin is no part of its content.
    layOut({qm::Rect(100, 100, 50, 50)});
    EXPECT_EQ(desk->bestPositionForNewCanvasOfSize(qm::Size(50, 30)), qm::Point(157, 120));
}

TEST_F(DeskPlacementTest, NewCanvasNearAPoint)
{
    struct Case {
        const char *name;
        std::vector<qm::Rect> canvases;
        qm::Point point;
        std::vector<qm::Point> expected; // any of these
    };
    // The point is where the new canvas's centre should go, so for a size of 100 × 100 the answer
    // is the point less 50 each way. Each canvas blocks centres within its own rectangle grown by
    // half the new size plus the gap: 50 + 7 = 57 sideways, 50 + 16 = 66 up and down. A centre
    // exactly on the edge of that area is allowed. Between two canvases the blocked areas overlap
    // from x = 93 to 157, so 125 has to leave upwards or downwards. For 5 × 7 the halves 2.5 and
    // 3.5 count as 2 and 3.
    const Case cases[] = {
        {"empty desk", {}, qm::Point(300, 200), {qm::Point(250, 150)}},
        {"free spot", {qm::Rect(0, 0, 100, 100)}, qm::Point(300, 50), {qm::Point(250, 0)}},
        // Blocking rectangle (-57, -66, 214, 232): the sides are 107 away, top and bottom 116.
        {"the 107-point distance", {qm::Rect(0, 0, 100, 100)}, qm::Point(50, 50), {qm::Point(-107, 0), qm::Point(107, 0)}},
        {"on the maximum edge", {qm::Rect(0, 0, 100, 100)}, qm::Point(157, 50), {qm::Point(107, 0)}},
        {"on the minimum edge", {qm::Rect(0, 0, 100, 100)}, qm::Point(-57, 50), {qm::Point(-107, 0)}},
        {"odd size", {}, qm::Point(10, 10), {qm::Point(10 - 2, 10 - 3)}},
        // Between two canvases side by side: above or below both, never between.
        {"between two", {qm::Rect(0, 0, 100, 100), qm::Rect(150, 0, 100, 100)}, qm::Point(125, 50),
         {qm::Point(75, 116), qm::Point(75, -116)}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        layOut(test.canvases);
        const qm::Size size = std::string(test.name) == "odd size" ? qm::Size(5, 7) : qm::Size(100, 100);
        const qm::Point answer = desk->bestPositionForNewCanvasOfSizeNearToPoint(size, test.point);
        // Where several spots are equally near, any of them passes, so the test does not fix how
        // ties are broken.
        EXPECT_TRUE(std::find(test.expected.begin(), test.expected.end(), answer) != test.expected.end())
            << answer.x << ", " << answer.y;
    }
}

TEST_F(DeskPlacementTest, NewCanvasNearAPointKeepsTheGapsInACrowd)
{
    std::vector<qm::Rect> rects;
    // The spaces left inside are about 10 points wide and 30 high, too small for an 80 × 60 canvas
    // with its gaps. The shifts of 9 and 5 keep the edges from lining up.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            rects.emplace_back(i * 130 + j * 9, j * 140 - i * 5, 120, 110);
    layOut(rects);
    const qm::Size size(80, 60);
    // Two points amid the canvases, one near the crowd's upper right corner, and one very far
    // away, which must still give a valid place.
    for (qm::Point point : {qm::Point(200, 150), qm::Point(0, 0), qm::Point(455, 300), qm::Point(-1e6, 1e6)}) {
        const qm::Point p = desk->bestPositionForNewCanvasOfSizeNearToPoint(size, point);
        const qm::Rect placed(p, size);
        for (const qm::Rect &r : rects) {
            // Being apart in one direction is enough. The 1 on the right side allows a point of
            // slack, so gaps of 6 and 15 still pass.
            const bool apartHorizontally = placed.maxX() + 7 <= r.minX() + 1 || r.maxX() + 7 <= placed.minX() + 1;
            const bool apartVertically = placed.maxY() + 16 <= r.minY() + 1 || r.maxY() + 16 <= placed.minY() + 1;
            EXPECT_TRUE(apartHorizontally || apartVertically) << p.x << ", " << p.y;
        }
    }
    // A point that is not a number has no nearest spot, so the answer is the one given without a
    // point.
    const qm::Point nan(std::nan(""), 0);
    EXPECT_EQ(desk->bestPositionForNewCanvasOfSizeNearToPoint(size, nan), desk->bestPositionForNewCanvasOfSize(size));
}

// "-" separator, "#title" disabled header, else "title [icon]".
std::vector<std::string> describe(const qm::MenuItem &menu)
{
    std::vector<std::string> lines;
    for (const auto &item : menu.submenu) {
        // Tested before the cast, because a separator is no size item either and would otherwise
        // be listed as a header.
        if (item->isSeparator) {
            lines.push_back("-");
            continue;
        }
        auto *size = dynamic_cast<QMMenuItemCanvasSize *>(item.get());
        if (!size) {
            EXPECT_FALSE(item->enabled);
            lines.push_back("#" + item->title.toStdString());
            continue;
        }
        // Checked here so that every size item in the menu is covered, not only the first one
        // examined by the test.
        EXPECT_EQ(size->action, "addNewCanvas:");
        lines.push_back(item->title.toStdString() + (size->isIcon ? " [icon]" : ""));
    }
    return lines;
}

TEST_F(DeskPlacementTest, CanvasCreationMenuOffersSizesAtThePoint)
{
    // With no canvas selected the first entry is the 200 × 200 default. Further down a selected
    // canvas takes that place with its own size and name.
    desk->setSingleSelectedCanvas(nullptr);
    auto menu = desk->menuForCanvasCreationAtPoint(qm::Point(12, 34));
    EXPECT_EQ(menu->title, "Add Canvas Menu");
    const std::vector<std::string> expected = {
        "(200 × 200) Default", "-", "#iPhone 6 Plus", "(414 × 736) Portrait", "(736 × 414) Landscape", "-",
        "#iPhone 6", "(375 × 667) Portrait", "(667 × 375) Landscape", "-", "#iPhone 5/5s", "(320 × 568) Portrait",
        "(568 × 320) Landscape", "-", "#iPhone 4/4s", "(320 × 480) Portrait", "(480 × 320) Landscape", "-", "#iPad",
        "(768 × 1024) Portrait", "(1024 × 768) Landscape", "-", "#Apple Watch", "(136 × 170) Smaller",
        "(156 × 195) Bigger", "-", "#iOS Icons", "(60 × 60) iPhone [icon]", "(76 × 76) iPad [icon]",
        "(29 × 29) iOS Settings [icon]", "(40 × 40) iOS Spotlight Search [icon]", "-", "(512 × 512) Mac Icon [icon]"};
    EXPECT_EQ(describe(*menu), expected);
    auto *first = dynamic_cast<QMMenuItemCanvasSize *>(menu->submenu.front().get());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hasPosition);
    EXPECT_EQ(first->position, qm::Point(12, 34));
    // Adding a canvas is sent to the document, whereas the alignment items below are sent to the
    // desk.
    EXPECT_EQ(first->target, document.get());
    EXPECT_EQ(first->canvasWidth, 200);

    canvas->setSize(qm::Size(321, 99));
    desk->setSingleSelectedCanvas(canvas);
    menu = desk->menuForCanvasCreationAtPoint(qm::Point());
    EXPECT_EQ(menu->submenu.front()->title, "(321 × 99) Size of " + canvas->name());
}

TEST_F(DeskPlacementTest, AlignmentMenuOffersRowColumnAndGrid)
{
    auto canvases = layOut({qm::Rect(0, 0, 10, 10), qm::Rect(50, 0, 10, 10)});
    auto menu = desk->menuForAlignmentOfCanvases(setOf(canvases), qm::Point());
    EXPECT_EQ(menu->title, "Align Canvases");
    const char *titles[] = {"Arrange Canvases into Row", "Arrange Canvases into Column", "Arrange Canvases into Grid"};
    // Drawing functions in the order of the titles, each taking a scale. The loop index selects
    // both and is also the expected alignmentType.
    qm::Image (*const images[])(double) = {QMStylebook::imageOfIconArrangeInRow, QMStylebook::imageOfIconArrangeInColumn,
                                           QMStylebook::imageOfIconArrangeInGrid};
    ASSERT_EQ(menu->submenu.size(), 3u);
    for (std::uint64_t i = 0; i < 3; ++i) {
        auto *item = dynamic_cast<QMMenuItemCanvasAlignment *>(menu->submenu[i].get());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->title, titles[i]);
        EXPECT_EQ(item->alignmentType, i);
        EXPECT_EQ(item->action, "alignCanvases:");
        EXPECT_EQ(item->target, desk.get());
        EXPECT_EQ(item->canvases.size(), 2u);
        // The arrangement's picture, at its size in points.
        EXPECT_EQ(item->image.size(), qm::Size(15, 15));
        // The reference picture is drawn at the item's own scale, because at another scale the
        // pixels would differ even for the right picture.
        EXPECT_EQ(qm::toQImage(item->image), qm::toQImage(images[i](item->image.scale())));
    }
    // Guards the comparison above, which would also pass if all the functions drew the same
    // picture.
    EXPECT_NE(qm::toQImage(menu->submenu[0]->image), qm::toQImage(menu->submenu[1]->image));
    desk->alignCanvases(*static_cast<QMMenuItemCanvasAlignment *>(menu->submenu[0].get()));
    // The first item is the row: a width of 10 plus the gap of 7 puts the second canvas 17 to the
    // right.
    EXPECT_EQ(canvases[1]->position().x - canvases[0]->position().x, 17);
}

std::vector<qm::Point> positions(const std::vector<std::shared_ptr<QMCanvas>> &canvases)
{
    std::vector<qm::Point> result;
    for (const auto &c : canvases)
        result.push_back(c->position());
    return result;
}

TEST_F(DeskPlacementTest, RowsAndColumnsAreCentredOnTheCanvasesUnion)
{
    const std::vector<qm::Rect> rects = {qm::Rect(0, 0, 100, 50), qm::Rect(300, 100, 60, 80), qm::Rect(150, -200, 40, 40)};
    auto canvases = layOut(rects);
    // The union's centre is (180, -10). The row starts at 180 - 107 = 73 and its top is -10 + 40 =
    // 30. By x the third canvas comes second, at 73 + 100 + 7 = 180, and the second follows at 180
    // + 40 + 7 = 227. Each y is 30 less the canvas's height, such as 30 - 50 = -20.
    desk->alignCanvasesType(setOf(canvases), 0);
    // Union (0, -200, 360, 380); the row is 214 wide and 80 high, ordered by x, top-aligned.
    EXPECT_EQ(positions(canvases), (std::vector<qm::Point>{{73, -20}, {227, -50}, {180, -10}}));
    EXPECT_EQ(document->undoManager()->undoActionName(), "Change Canvas Position");
    // One undo brings back all three canvases, so an alignment is a single step however many it
    // moves.
    document->undoManager()->undo();
    EXPECT_EQ(positions(canvases), (std::vector<qm::Point>{{0, 0}, {300, 100}, {150, -200}}));

    resetUndo(*document);
    // The left edge is 180 - 50 = 130 and the top -10 + 101 = 91. The highest canvas goes first at
    // 91 - 80 = 11, then 11 - 16 - 50 = -55, then -55 - 16 - 40 = -111.
    desk->alignCanvasesType(setOf(canvases), 1);
    // The column is 100 wide and 202 high, ordered from the top, left-aligned.
    EXPECT_EQ(positions(canvases), (std::vector<qm::Point>{{130, -55}, {130, 11}, {130, -111}}));

    auto single = layOut({qm::Rect(3, 4, 50, 60)});
    // A lone canvas is its own union, so centring on it leaves it in place for each type.
    for (std::uint64_t type : {0, 1, 2}) {
        desk->alignCanvasesType(setOf(single), type);
        EXPECT_EQ(single[0]->position(), qm::Point(3, 4));
    }
    desk->alignCanvasesType(setOf(single), 7); // unknown types move nothing
    desk->alignCanvasesType({}, 0);
    EXPECT_EQ(single[0]->position(), qm::Point(3, 4));
}

TEST_F(DeskPlacementTest, GridPutsEachCanvasInTheCellNearestToIt)
{
    // Union (0, -300, 401, 400); a 2 × 2 grid 207 wide and 216 high; the last cell stays empty.
    auto canvases = layOut({qm::Rect(0, 0, 100, 100), qm::Rect(301, 0, 100, 100), qm::Rect(0, -300, 100, 100)});
    // The centre (200.5, -100) puts the grid's left edge at 97 and its bottom at -208. The second
    // column starts at 97 + 107 = 204 and the upper row at -208 + 116 = -92. Each canvas takes the
    // corner it was already nearest to, leaving the lower right one empty.
    desk->alignCanvasesType(setOf(canvases), 2);
    EXPECT_EQ(positions(canvases), (std::vector<qm::Point>{{97, -92}, {204, -92}, {97, -208}}));

    // Five canvases give three columns and two rows; small canvases sit centred in their cells.
    auto five = layOut({qm::Rect(0, 0, 100, 100), qm::Rect(200, 0, 60, 40), qm::Rect(400, 0, 100, 100),
                        qm::Rect(0, -200, 100, 100), qm::Rect(200, -200, 100, 100)});
    desk->alignCanvasesToGrid(setOf(five));
    // Centres are collected because canvases of different sizes share a column's or row's centre
    // line but not its edges. Sets drop repeats, so their sizes are the numbers of columns and
    // rows.
    std::set<double> xs, ys;
    for (const auto &c : five) {
        xs.insert(c->bounds().midX());
        ys.insert(c->bounds().midY());
    }
    EXPECT_EQ(xs.size(), 3u);
    EXPECT_EQ(ys.size(), 2u);
    // The canvas 40 high has (100 - 40) / 2 = 30 points of room below it.
    EXPECT_EQ(five[0]->position().y, five[1]->position().y - 30); // centred in a 100-high row
}

} // namespace
