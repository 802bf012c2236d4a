// Connection drags from their source to their destinations: the notifications of one drag,
// which destination the pointer finds, the overlay's picture, the circle's looks, and the
// inspector's destinations, connection buttons and connection popover.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "artwork/QMStylebook.h"
#include "canvas/view/QMConnectionDestinationViewProtocol.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMSymbol.h"
#include "import/QMImportProgressController.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/DrawingContext.h"
#include "platform/NotificationCenter.h"
#include "ui/QMOverlayWindow.h"
#include "ui/browsers/items/QMConnectionButton.h"
#include "ui/browsers/items/QMConnectionDestination.h"
#include "ui/browsers/items/QMConnectionDestinationOwner.h"
#include "ui/browsers/items/QMConnectionDestinationView.h"
#include "ui/browsers/items/QMConnectionSource.h"
#include "ui/browsers/items/QMConnectionSourceView.h"
#include "ui/browsers/items/QMConnectionViewController.h"
#include "ui/browsers/items/QMVariablePopUpButton.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/QMInspectorViewController.h"

namespace {

using Types = std::vector<int>;

// Every connection notice of a document, in order, with its user info.
struct ConnectionRecorder {
    // Subscribes to the three notices of one document; posts for other documents are not recorded.
    // Each callback holds this recorder's address, so a recorder must stay where it was built and
    // not be copied or moved while it listens.
    explicit ConnectionRecorder(const QMDocument *document)
    {
        auto &center = qm::NotificationCenter::defaultCenter();
        // The name is captured by value: the loop variable is gone when a notice arrives, while
        // the string it points at lives on.
        for (const char *name : {QMConnectionBeginNotification, QMConnectionUpdateNotification, QMConnectionEndNotification})
            observers.emplace_back(center, QString::fromLatin1(name), document, [this, name](const qm::Notification &n) {
                // Stripping prefix and suffix leaves the short words the tests compare, such as
                // "Begin", so one string list shows both the order and the number of notices.
                events.push_back(QString::fromLatin1(name).remove(QStringLiteral("QMConnection")).remove(QStringLiteral("Notification")));
                // Pushed together with the event, so infos[i] is the user info of events[i].
                infos.push_back(n.userInfo);
            });
    }
    QStringList events;
    std::vector<qm::ValueMap> infos;
    // Declared last and therefore destroyed first: the observers stop listening before the two
    // lists their callbacks write to go away.
    std::vector<qm::NotificationCenter::ScopedObserver> observers;
};

// A destination that prefers one type and records its drops.
class TestDestination : public QWidget, public QMConnectionDestinationViewProtocol {
public:
    // The parent owns the widget, so tests create it with new and do not delete it. The frame is
    // in the parent's coordinates.
    TestDestination(int preferred, QRect frame, QWidget *parent, bool drawsPath = true)
        : QWidget(parent), preferred(preferred), drawsPath(drawsPath)
    {
        setGeometry(frame);
    }
    // Type 0 stands for "none fits", so any other preferred type converts to true. The point plays
    // no part in this class.
    bool canUseLibraryItemOfTypes(const Types &types, qm::Point p) const override { return preferredTypeFromTypes(types, p); }
    int preferredTypeFromTypes(const Types &types, qm::Point) const override
    {
        // The place of the preferred type in the offered list does not matter: for a destination
        // preferring 2, {5, 2} and {2, 5} both give 2, and {5} gives 0.
        return std::find(types.begin(), types.end(), preferred) != types.end() ? preferred : 0;
    }
    std::optional<qm::BezierPath> connectionDestinationPathAtPoint(qm::Point) const override
    {
        // The outline is the whole widget in its own coordinates, starting at (0, 0) whatever its
        // place in the parent.
        return qm::BezierPath::rect({0, 0, double(width()), double(height())});
    }
    bool overlayWindowShouldDrawDestinationPath() const override { return drawsPath; }
    void useLibraryItem(const std::shared_ptr<QMLibraryItem> &item, const Types &, qm::Point point) override
    {
        // The point is kept as delivered, so a test can tell whether it was converted to this
        // widget's coordinates before the drop.
        drops.push_back({item, point});
    }
    int preferred;
    bool drawsPath;
    std::vector<std::pair<std::shared_ptr<QMLibraryItem>, qm::Point>> drops;
};

// A host whose y axis runs either way; its circle sits at (10, 10, 15, 15).
class TestHost : public QWidget, public QMOverlayWindowHostView {
public:
    // The 300 by 200 size matters to the overlay test: it renders pictures of just that size, so a
    // picture's pixel is the host's Qt coordinate, and an unflipped y is 200 minus the Qt one.
    TestHost(bool flipped, QWidget *parent) : QWidget(parent), flipped(flipped) { setGeometry(0, 0, 300, 200); }
    QWidget *overlayHostWidget() override { return this; }
    // Left empty because the overlay test calls the rectangle calculation and the drawing directly
    // and puts up no overlay through this host.
    QRectF overlayWindowRect() override { return {}; }
    void drawOverlayWindow(QPainter &) override {}
    bool isFlipped() const override { return flipped; }
    bool flipped;
};

// The variable joins the library before its value is set. The value goes in as a double for each
// kind, so a boolean made with the default starts from 0.
std::shared_ptr<QMVariable> addVariable(QMLibrary &library, const QString &name, int kind, double value = 0)
{
    auto variable = QMVariable::variableWithName(name, kind, &library);
    library.addLibraryItem(variable);
    variable->setDoubleValue(value);
    return variable;
}

QColor qcolor(const qm::Color &c)
{
    return QMControlDrawing::qColor(c);
}

// Channels within 12 of the colour, alpha over 200.
bool isColour(QRgb pixel, const QColor &colour)
{
    // Alpha is tested as well as the channels, so a faint or clear pixel does not pass for the
    // colour even if its channels happen to be close to it.
    return qAlpha(pixel) > 200 && std::abs(qRed(pixel) - colour.red()) <= 12 &&
           std::abs(qGreen(pixel) - colour.green()) <= 12 && std::abs(qBlue(pixel) - colour.blue()) <= 12;
}

// A window with one connection circle whose variable lives in the document's library. The window
// is declared after the document and the variable, so it and its child view are destroyed while
// both still exist.
struct DragFixture {
    DragFixture()
    {
        document = QMDocument::makeDocument();
        variable = addVariable(*document->library(), QStringLiteral("Size"), QMVariableKindNumber, 10);
        window.resize(400, 300);
        source = new QMConnectionSourceView(&window);
        source->setGeometry(10, 10, 15, 15);
        source->setDocument(document.get());
        source->setVariable(variable);
    }
    // A drag takes screen positions, so tests state points in a widget's own coordinates and map
    // them here.
    QPointF global(QWidget *widget, QPointF local) const { return widget->mapToGlobal(local); }
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMVariable> variable;
    QWidget window;
    // Owned by the window as its child; the fixture does not delete it.
    QMConnectionSourceView *source;
};

// Drives the drag object by hand, without mouse events. The inner destination lies inside the
// outer one and both take type 2, so what decides between them is the nesting, not the type.
TEST(QMConnectionSource, OneDragPostsBeginAnUpdatePerMoveTheDropAndEnd)
{
    DragFixture f;
    auto *outer = new TestDestination(2, {100, 100, 120, 80}, &f.window);
    auto *inner = new TestDestination(2, {20, 20, 40, 30}, outer);
    f.window.show();
    ConnectionRecorder recorder(f.document.get());
    QMConnectionSource::Drag drag(f.source, f.source, f.variable, {2}, f.document->library(), f.global(f.source, {7, 7}));
    // The outer destination spans x 100 to 220 and y 100 to 180 in the window, so (300, 250) is
    // over neither of them.
    drag.mouseDragged(f.global(&f.window, {300, 250}));
    // The inner one starts at (120, 120) in the window, so this is (140, 135) there and (40, 35)
    // in the outer one: a hit for both.
    drag.mouseDragged(f.global(inner, {20, 15}));
    drag.mouseUp(f.global(inner, {21, 16}));
    // Two moves give two updates. The release adds none of its own, although it is at a slightly
    // different point from the last move.
    EXPECT_EQ(recorder.events, (QStringList{"Begin", "Update", "Update", "End"}));
    EXPECT_EQ(recorder.infos[0].at(QStringLiteral("libraryItem")).toObject<QMVariable>(), f.variable);
    EXPECT_EQ(recorder.infos[0].at(QStringLiteral("promisedTypes")).toList().size(), 1u);
    EXPECT_TRUE(recorder.infos[1].at(QStringLiteral("hoveredView")).isNull()) << "over nothing: the null object";
    EXPECT_TRUE(inner->isHoveredView(recorder.infos[2].at(QStringLiteral("hoveredView")))) << "the nested one wins";
    ASSERT_EQ(inner->drops.size(), 1u);
    EXPECT_EQ(inner->drops[0].first, f.variable);
    // The drop point is that of the release, not of the last move, and in the inner destination's
    // own coordinates: (21, 16) and not (20, 15).
    EXPECT_EQ(inner->drops[0].second, qm::Point(21, 16));
    EXPECT_TRUE(outer->drops.empty());
    // The end notice names the types too, so a listener need not have kept them from the
    // beginning.
    EXPECT_TRUE(recorder.infos[3].count(QStringLiteral("promisedTypes")));
    EXPECT_TRUE(drag.isFinished());
}

// Press and release at one point must not count as a drag: the begin and end notices still come as
// a pair, but the click turns into a request to select the variable.
TEST(QMConnectionSource, AClickWithoutMovementPostsNoUpdateAndSelectsItsVariable)
{
    DragFixture f;
    auto *target = new TestDestination(2, {100, 100, 60, 60}, &f.window);
    f.window.show();
    ConnectionRecorder recorder(f.document.get());
    std::vector<qm::ValueMap> selections;
    qm::NotificationCenter::ScopedObserver selecting(
        qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMSelectLibraryItemNotification), f.document.get(),
        [&](const qm::Notification &n) { selections.push_back(n.userInfo); });
    QTest::mouseClick(f.source, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(recorder.events, (QStringList{"Begin", "End"}));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].at(QStringLiteral("item")).toObject<QMVariable>(), f.variable);
    // The request is to select the item, not to open its editor.
    EXPECT_FALSE(selections[0].at(QStringLiteral("edit")).toBool());
    // The target takes type 2, so it stays empty because the pointer did not reach it, not because
    // the type was refused.
    EXPECT_TRUE(target->drops.empty());
    // Without an item: the null object stands for it.
    f.source->setVariable(nullptr);
    // With the variable taken away, the types are set by hand so that the second click still has
    // something to offer.
    f.source->setPromisedTypes({2});
    QTest::mouseClick(f.source, Qt::LeftButton, {}, QPoint(7, 7));
    // Two clicks with a begin and an end each make four records, so index 2 is the beginning of
    // the second click.
    ASSERT_EQ(recorder.infos.size(), 4u);
    EXPECT_TRUE(recorder.infos[2].at(QStringLiteral("libraryItem")).isNull());
}

// The siblings share one frame, so position cannot decide and the choice rests on the type each
// one prefers. In the first case 2 wins although it comes last; 11 beats 10 from second place; 9
// and 11 rank alike, so the earlier sibling is taken.
TEST(QMConnectionSource, SiblingsRankScalarsBeforePointsAndSizesBeforeRectanglesEarliestOnTies)
{
    const struct {
        std::vector<int> preferred; // siblings in order, all over the point
        Types offered;
        int winner;                 // index of the sibling found
    } cases[] = {
        {{10, 9, 2}, {10, 9, 2}, 2},
        {{10, 11}, {10, 11}, 1},
        {{9, 11}, {9, 11}, 0},
        {{2, 5}, {2, 5}, 0},
        {{10, 10}, {10}, 0},
    };
    for (const auto &c : cases) {
        QWidget window;
        window.resize(200, 200);
        std::vector<TestDestination *> siblings;
        for (const int type : c.preferred)
            siblings.push_back(new TestDestination(type, {20, 20, 100, 100}, &window));
        // The point is 40 from the nearest edge of the siblings, well clear of the margin in which
        // a destination is not found.
        EXPECT_EQ(QMConnectionSource::depthFirstViewForView(&window, {60, 60}, c.offered), siblings[std::size_t(c.winner)])
            << "preferred " << c.preferred[0] << " and " << c.preferred[1];
    }
}

// The window is not shown here, yet the target is found. So the search has to go by what was
// hidden explicitly; a test for being visible on screen would find nothing.
TEST(QMConnectionSource, EdgesWithinFourAndHiddenDestinationsAreNotFound)
{
    QWidget window;
    window.resize(200, 200);
    auto *target = new TestDestination(2, {20, 20, 100, 100}, &window);
    // The target spans 20 to 120 on both axes, and a margin of 4 leaves 24 to 116. So 23 misses
    // and 25 hits on the left, 117 misses and 115 hits at the bottom.
    const struct {
        QPointF point;
        bool found;
    } cases[] = {{{23, 60}, false}, {{25, 60}, true}, {{60, 117}, false}, {{60, 115}, true}, {{60, 60}, true}};
    for (const auto &c : cases)
        EXPECT_EQ(QMConnectionSource::depthFirstViewForView(&window, c.point, {2}) == target, c.found)
            << c.point.x() << ", " << c.point.y();
    EXPECT_EQ(QMConnectionSource::depthFirstViewForView(&window, {60, 60}, {5}), nullptr) << "a type it does not take";
    target->hide();
    EXPECT_EQ(QMConnectionSource::depthFirstViewForView(&window, {60, 60}, {2}), nullptr);
    target->show();
    auto *holder = new QWidget(&window);
    // The holder starts at the window's origin, so the target keeps its place in the window after
    // the move and the same point still lies over it.
    holder->setGeometry(0, 0, 200, 200);
    target->setParent(holder);
    // Changing a widget's parent hides it in Qt, so without this call the next check would fail
    // for the wrong reason.
    target->show();
    EXPECT_EQ(QMConnectionSource::depthFirstViewForView(&window, {60, 60}, {2}), target) << "moved, still found";
    // The target itself is not hidden by this call, so the search has to take its ancestors into
    // account.
    holder->hide();
    EXPECT_EQ(QMConnectionSource::depthFirstViewForView(&window, {60, 60}, {2}), nullptr) << "a hidden ancestor";
}

// Runs once for each direction of the host's y axis. The circle is given in the host's coordinates
// but lands on the same screen spot both times: unflipped its centre is at y 182, and 200 - 182 =
// 18 from the top.
TEST(QMConnectionSource, TheOverlayCoversCircleAndPointerAndDrawsTheConnection)
{
    for (const bool flipped : {true, false}) {
        QWidget window;
        window.resize(400, 300);
        auto *host = new TestHost(flipped, &window);
        auto *target = new TestDestination(2, {200, 100, 60, 40}, &window);
        window.show();
        // A circle centred at (18, 18) on screen.
        const qm::Rect circle = flipped ? qm::Rect(10, 10, 16, 16) : qm::Rect(10, 174, 16, 16);
        // The pointer at (150, 40) in Qt's coordinates of the host.
        const QPointF pointer = host->mapToGlobal(QPointF(150, 40));
        const qm::Point mouse = QMConnectionSource::hostPoint(host, pointer);
        // Only y depends on the axis: unflipped, the Qt coordinate 40 becomes 200 - 40 = 160.
        EXPECT_EQ(mouse, flipped ? qm::Point(150, 40) : qm::Point(150, 160));
        const qm::Rect area = QMConnectionSource::overlayWindowRectForView(host, circle, pointer);
        // The pointer counts as a rectangle of 1 by 1. Flipped, the union runs from (10, 10) to
        // (151, 41), and 20 more on each side gives (-10, -10, 181, 71). The extra room leaves
        // space for the line's width and its sagging shadow.
        EXPECT_EQ(area, circle.unionWith({mouse.x, mouse.y, 1, 1}).integral().insetBy(-20, -20));

        // Over nothing: the curve runs from the circle's centre to the pointer; the shadow
        // sags below it on screen whichever way the host's axis runs.
        const auto picture = [&](QPointF at) {
            // The render gets the same flip as the host, so pixels count from the top left in both
            // runs and one set of sample points serves both.
            return QMControlDrawing::render({300, 200}, 1, flipped, [&](qm::DrawingContext &c, const qm::Rect &) {
                QMConnectionSource::drawConnectionOverlayWindowForView(c, host, circle, {2}, at);
            }).convertToFormat(QImage::Format_ARGB32);
        };
        const QColor line = qcolor(QMStylebook::connectionColor());
        // The pointer is level with the circle's centre, which makes the line horizontal at y 18
        // and keeps the shadow clearly apart from it. The target begins at x 200, so nothing is
        // hovered.
        QImage shot = picture(host->mapToGlobal(QPointF(150, 18)));
        EXPECT_TRUE(isColour(shot.pixel(18, 18), line)) << "the start, flipped " << flipped;
        // Pixel 149 covers 149 to 150, the last one before the curve's end at 150.
        EXPECT_TRUE(isColour(shot.pixel(149, 18), line)) << "the end";
        // A quarter of the way along, 18 + 132 / 4 = 51, and 19 pixels under the line. Any alpha
        // will do, as the shadow is soft.
        EXPECT_GT(qAlpha(shot.pixel(51, 37)), 0) << "the shadow below the line";
        EXPECT_EQ(qAlpha(shot.pixel(51, 4)), 0) << "nothing above it";
        // Far from both line and shadow, which shows that the drawing leaves the background clear.
        EXPECT_EQ(qAlpha(shot.pixel(250, 150)), 0);

        // Over a destination that is no inspector attribute: the curve ends 4 left of the
        // pointer, where a circle of radius 4 round the pointer is stroked.
        const QPointF over = target->mapToGlobal(QPointF(30, 20));
        // The picture is in the host's coordinates while the point was chosen in the target's.
        // Both are children of the window and the host sits at its origin, so (30, 20) in the
        // target becomes (230, 120).
        const QPointF overInHost = host->mapFromGlobal(over);
        shot = picture(over);
        const int px = int(overInHost.x()), py = int(overInHost.y());
        // With the pointer at (230, 120) the samples are (234, 120) here and (230, 116) for the
        // top, both 4 from the middle.
        EXPECT_TRUE(isColour(shot.pixel(px + 4, py), line)) << "the circle's right edge";
        EXPECT_TRUE(isColour(shot.pixel(px, py - 4), line)) << "its top";
        EXPECT_FALSE(isColour(shot.pixel(px, py), line)) << "its middle stays clear";
        // The curve stops at 226, so pixel 225 is its last one; at the pointer itself there is no
        // line.
        EXPECT_TRUE(isColour(shot.pixel(px - 5, py), line)) << "the curve's end";
        // The flag is read anew for each picture, so the same destination can be drawn a second
        // time without its outline.
        target->drawsPath = false;
        shot = picture(over);
        EXPECT_FALSE(isColour(shot.pixel(px + 4, py), line)) << "no outline when the destination draws its own";
    }
}

// Draws the circle in five combinations of states and samples three spots: the ring, the middle,
// and a spot that a grown dot reaches but a normal one does not. The picture is four times
// enlarged so that each spot falls on a pixel of its own.
TEST(QMConnectionSource, TheCircleLooks)
{
    const QColor ring = qcolor(QMStylebook::tableTextColor());
    const QColor selectedRing = qcolor(QMStylebook::tableTextColorSelected());
    const QColor dot = qcolor(QMStylebook::connectionColor());
    // Hovering makes the ring opaque; otherwise it has alpha 153, which is 0.6 of 255. Selection
    // changes the ring's colour alone. The dot takes the ring's colour when merely connected and
    // the connection colour when hovered.
    const struct {
        bool connected, hovered, selected;
        QColor ringColour;
        std::optional<QColor> dotColour; // none: the middle stays clear
        int alpha;                       // of the ring
    } cases[] = {
        {false, false, false, ring, std::nullopt, 153},
        {true, false, false, ring, ring, 153},
        {false, true, false, ring, dot, 255},
        {true, true, true, selectedRing, dot, 255},
        {false, false, true, selectedRing, std::nullopt, 153},
    };
    for (const auto &c : cases) {
        // ARGB32 stores channels that are not multiplied by alpha, so even the ring at 0.6 can be
        // compared with the full colour.
        const QImage image = QMControlDrawing::render({15, 15}, 4, true, [&](qm::DrawingContext &context, const qm::Rect &) {
            QMConnectionSource::drawConnectionSourceInRect(context, {0, 0, 15, 15}, c.connected, c.hovered, c.selected);
        }).convertToFormat(QImage::Format_ARGB32);
        // Centre (8, 8); the ring between radius 4 and 5, at 4 pixels a point.
        const QRgb onRing = image.pixel(4 * 8 + 18, 4 * 8 + 2);
        EXPECT_NEAR(qAlpha(onRing), c.alpha, 3) << c.connected << c.hovered << c.selected;
        EXPECT_NEAR(qRed(onRing), c.ringColour.red(), 6);
        EXPECT_NEAR(qBlue(onRing), c.ringColour.blue(), 6);
        const QRgb middle = image.pixel(4 * 8, 4 * 8);
        if (!c.dotColour) {
            EXPECT_EQ(qAlpha(middle), 0);
            // Without a dot there is no expected colour to read, so the remaining checks must be
            // left out.
            continue;
        }
        EXPECT_NEAR(qRed(middle), c.dotColour->red(), 6);
        EXPECT_NEAR(qGreen(middle), c.dotColour->green(), 6);
        // A hovered dot grows by 0.7 a side: 2.7 points from the centre it is still there.
        EXPECT_EQ(qAlpha(image.pixel(4 * 8 + 9, 4 * 8)) > 100, c.hovered);
    }
}

// ---- Destinations ----

// A section stand-in: the targets and the document a destination reaches.
class TestOwner : public QMConnectionDestinationOwner {
public:
    explicit TestOwner(std::shared_ptr<QMDocument> document) : document(std::move(document)) {}
    // The controller is handed out for changing from a const method, which is why the member is
    // mutable.
    QMSelectingArrayController *connectionTargets() const override { return &items; }
    QMDocument *connectionDocument() const override { return document.get(); }
    // Records the request and opens nothing, so destinations can be tested without an inspector or
    // a popover.
    void editConnectionOfAttribute(const QString &attribute, const QString &, const QString &, QWidget *) override
    {
        edited << attribute;
    }
    // Answers at once, a single time, with false, and does not keep the callback. A destination
    // with this owner is therefore not told when an attribute becomes bound later.
    void bindConnectionKey(QWidget *, const QString &key, std::function<void(const qm::Value &)> show,
                           const QMBinding::Options &) override
    {
        bound << key;
        show(qm::Value(false));
    }
    // Replaces the targets as a whole; an empty list stands for "nothing selected".
    void select(std::vector<std::shared_ptr<qm::KVObject>> objects) { items.setContent(objects, objects); }
    std::shared_ptr<QMDocument> document;
    mutable QMSelectingArrayController items;
    QStringList edited, bound;
};

struct DestinationFixture {
    DestinationFixture()
    {
        document = QMDocument::makeDocument();
        canvas = document->desks().front()->canvases().front();
        for (double w : {40.0, 70.0}) {
            auto box = QMRectangle::rectangleWithCanvas(canvas.get());
            box->setFrame(qm::Rect(10, 10, w, 30));
            // The value that a new variable for the rotation must pick up.
            box->setRotation(30);
            canvas->rootGroup()->addGraphic(box);
            boxes.push_back(box);
        }
        oval = QMOval::ovalWithCanvas(canvas.get());
        oval->setFrame(qm::Rect(0, 0, 50, 50));
        canvas->rootGroup()->addGraphic(oval);
        owner = std::make_unique<TestOwner>(document);
        owner->select({boxes[0]});
        // Ends the group the set-up was recorded in and forgets it, so an undo in a test reaches
        // the test's own steps and not the making of the graphics.
        document->undoManager()->closeEventGroup();
        document->undoManager()->removeAllActions();
    }
    std::unique_ptr<QMConnectionDestination> destination(const QString &attribute, const QString &type = {})
    {
        // The destination gets a plain pointer to the owner, so it must not outlive the fixture.
        // The tests declare it after the fixture, which destroys it first.
        return std::make_unique<QMConnectionDestination>(owner.get(), attribute, type);
    }
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> canvas;
    std::vector<std::shared_ptr<QMRectangle>> boxes;
    std::shared_ptr<QMOval> oval;
    std::unique_ptr<TestOwner> owner;
};

TEST(QMConnectionDestination, OffersATypeOnlyWhenEverySelectedGraphicTakesIt)
{
    DestinationFixture f;
    const auto startAngle = f.destination(QStringLiteral("startAngle"));
    f.owner->select({f.oval});
    // The first offered type does not fit a start angle, so the choice passes on to the second;
    // being offered first is no advantage unless the type fits.
    EXPECT_EQ(startAngle->preferredTypeFromTypes({5, 2}), 2);
    f.owner->select({f.oval, f.boxes[0]});
    // One unfitting graphic is enough to refuse the drop, even though the oval alone would have
    // taken type 2.
    EXPECT_EQ(startAngle->preferredTypeFromTypes({5, 2}), 0) << "the rectangle has no start angle";
    const auto width = f.destination(QStringLiteral("displayWidth"));
    EXPECT_EQ(width->preferredTypeFromTypes({4, 2, 9}), 2);
    EXPECT_FALSE(width->canUseLibraryItemOfTypes({5, 4}));
    f.owner->select({});
    // Type 4 was refused for the width while a rectangle was selected. With no targets there is
    // nothing to check against, so the first type comes back as it is.
    EXPECT_EQ(width->preferredTypeFromTypes({4, 2}), 4) << "no targets: the first offered";
    // A destination created without a type calls itself "real".
    EXPECT_EQ(f.destination({})->type(), QStringLiteral("real"));
}

TEST(QMConnectionDestination, ANewVariableTakesTheAttributesValueAndKindAndOpensItsEditor)
{
    // What a drag for a variable yet to be made offers: several types at once, from which the
    // destination picks the one that fits the attribute.
    const Types newVariable{2, 4, 9, 10, 11, 3};
    // Named after the kind it ends up with, at the first free name.
    const struct {
        const char *attribute;
        int kind;
        double value;
        const char *taken;
        // In the second case a text variable already holds the name "angle". The new one is an
        // angle, yet it still has to move on to "angle2": names are unique across kinds.
        const char *name;
    } cases[] = {{"displayRotation", QMVariableKindAngle, 30, nullptr, "angle"},
                 {"displayRotation", QMVariableKindAngle, 30, "angle", "angle2"},
                 {"displayWidth", QMVariableKindNumber, 40, nullptr, "number"}};
    for (const auto &c : cases) {
        DestinationFixture f;
        if (c.taken)
            f.document->library()->addVariableWithName(QString::fromLatin1(c.taken), QMVariableKindText);
        // Counted after the name was taken, so it is 1 in the second case and 0 in the others, and
        // the check below measures the new variable alone.
        const std::size_t before = f.document->library()->variables().size();
        std::vector<std::shared_ptr<QMLibraryItem>> edited;
        qm::NotificationCenter::ScopedObserver editing(
            qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMEditLibraryItemNotification), f.document.get(),
            [&](const qm::Notification &n) { edited.push_back(n.userInfo.at(QStringLiteral("item")).toObject<QMLibraryItem>()); });
        const auto d = f.destination(QString::fromLatin1(c.attribute));
        // A null item asks the destination to make the variable itself. The type comes from the
        // destination's own choice, as it would in a drop.
        d->useLibraryItem(nullptr, d->preferredTypeFromTypes(newVariable));
        ASSERT_EQ(f.document->library()->variables().size(), before + 1) << c.attribute;
        const auto variable = f.document->library()->variables().back();
        EXPECT_EQ(variable->kind(), c.kind) << c.attribute;
        EXPECT_EQ(variable->name(), QLatin1String(c.name)) << c.attribute;
        EXPECT_DOUBLE_EQ(variable->doubleValue(), c.value);
        EXPECT_TRUE(f.boxes[0]->hasVariableValueForAttribute(QString::fromLatin1(c.attribute)));
        // One request to edit, and for the very variable that was made, not for another one of the
        // same name.
        ASSERT_EQ(edited.size(), 1u);
        EXPECT_EQ(edited[0], variable);
    }
    // Nothing selected: nothing to read the value of, nothing made.
    DestinationFixture f;
    f.owner->select({});
    // The type is passed by hand here, so the missing selection is the one reason why nothing is
    // made.
    f.destination(QStringLiteral("displayWidth"))->useLibraryItem(nullptr, 2);
    EXPECT_TRUE(f.document->library()->variables().empty());
}

TEST(QMConnectionDestination, AngleWords)
{
    // "rectangle" ends in "angle", so a plain search for the letters would take it for an angle.
    // "angleRectangle" has the word on its own as well and counts.
    const std::pair<const char *, bool> cases[] = {{"rotation", true},  {"displayRotation", true}, {"startAngle", true},
                                                   {"rectangle", false}, {"angleRectangle", true},  {"width", false}};
    for (const auto &[word, angle] : cases)
        EXPECT_EQ(qm::containsReferenceToAngleOrRotation(QString::fromLatin1(word)), angle) << word;
}

TEST(QMConnectionDestination, AnExistingVariableBindsEverySelectedGraphicInOneUndoStep)
{
    DestinationFixture f;
    const auto size = addVariable(*f.document->library(), QStringLiteral("Size"), QMVariableKindNumber, 90);
    // Adding the variable can leave undo steps behind. They are dropped here, so that the one undo
    // below can be held against the binding alone.
    f.document->undoManager()->closeEventGroup();
    f.document->undoManager()->removeAllActions();
    std::vector<std::shared_ptr<QMLibraryItem>> edited;
    qm::NotificationCenter::ScopedObserver editing(qm::NotificationCenter::defaultCenter(),
                                                   QString::fromLatin1(QMEditLibraryItemNotification), f.document.get(),
                                                   [&](const qm::Notification &) { edited.push_back(nullptr); });
    f.owner->select({f.boxes[0], f.boxes[1]});
    const auto d = f.destination(QStringLiteral("displayWidth"));
    d->useLibraryItem(size, 2);
    for (const auto &box : f.boxes) {
        EXPECT_TRUE(box->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
        EXPECT_DOUBLE_EQ(box->width(), 90);
    }
    EXPECT_TRUE(edited.empty()) << "no editor for an existing variable";
    // A single undo has to bring both widths back, 40 and 70. If each graphic were bound in a
    // group of its own, one of them would still be 90.
    f.document->undoManager()->undo();
    EXPECT_DOUBLE_EQ(f.boxes[0]->width(), 40);
    EXPECT_DOUBLE_EQ(f.boxes[1]->width(), 70);
    EXPECT_FALSE(f.boxes[1]->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
    // Bound again, because the undo removed the binding that is now to be ended.
    d->useLibraryItem(size, 2);
    d->stopUsingVariable();
    EXPECT_FALSE(f.boxes[0]->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
}

// ---- In the inspector ----

struct ConnectionPanelFixture {
    // A real inspector over two rectangles. Canvas and visible boxes are set before the panel is
    // made and a rectangle is selected afterwards, so its controls are in place when the panel is
    // shown.
    ConnectionPanelFixture()
    {
        document = QMDocument::makeDocument();
        canvas = document->desks().front()->canvases().front();
        for (double w : {40.0, 70.0}) {
            auto box = QMRectangle::rectangleWithCanvas(canvas.get());
            box->setFrame(qm::Rect(10, 10, w, 30));
            canvas->rootGroup()->addGraphic(box);
            boxes.push_back(box);
        }
        // The third decimal is there on purpose: it shows that a button rounds its title to two.
        size = addVariable(*document->library(), QStringLiteral("Size"), QMVariableKindNumber, 12.345);
        flag = addVariable(*document->library(), QStringLiteral("Flag"), QMVariableKindBoolean);
        document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("stroke")});
        document->desks().front()->setSelectedCanvases({canvas});
        panel = std::make_unique<QMInspectorViewController>(document);
        panel->resize(280, 700);
        canvas->setSelection({boxes[0]});
        panel->show();
    }
    // Looks a control up by its object name in the panel's content and gives null if there is
    // none, so callers check the result before using it.
    template <class T>
    T *find(const QString &name) const { return panel->documentView()->findChild<T *>(name); }
    // Destination views are siblings of the control they cover, so the control's parent is
    // searched one level deep. The match is made through the destination's control; null means
    // that the control takes no connections.
    QMConnectionDestinationView *destinationOver(QWidget *control) const
    {
        // Not findChildren of the class: without a meta-object of its own it matches every widget.
        for (QWidget *child : control->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (auto *view = dynamic_cast<QMConnectionDestinationView *>(child);
                view && view->connectionDestination() && view->connectionDestination()->anyControl() == control)
                return view;
        return nullptr;
    }
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> canvas;
    std::vector<std::shared_ptr<QMRectangle>> boxes;
    std::shared_ptr<QMVariable> size, flag;
    // Declared last, so the panel is destroyed first, while the document and graphics it shows
    // still exist.
    std::unique_ptr<QMInspectorViewController> panel;
};

// Posts the notices itself, without a drag: the views react to notices of their document, so this
// is enough to take them through begin, update and end.
TEST(QMConnectionDestinationView, FittingDestinationsLightUpTheHoveredOneThickerTheOthersFade)
{
    ConnectionPanelFixture f;
    QMTextField *width = f.find<QMTextField>(QStringLiteral("displayWidth"));
    QMTextField *height = f.find<QMTextField>(QStringLiteral("displayHeight"));
    ASSERT_TRUE(width && height);
    QMConnectionDestinationView *widthView = f.destinationOver(width), *heightView = f.destinationOver(height);
    ASSERT_TRUE(widthView && heightView);
    EXPECT_TRUE(widthView->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the field";
    auto &center = qm::NotificationCenter::defaultCenter();
    const auto types = [](int type) { return qm::ValueMap{{QStringLiteral("promisedTypes"), qm::Value(qm::ValueList{qm::Value(type)})}}; };
    center.post(QString::fromLatin1(QMConnectionBeginNotification), f.document.get(), types(5));
    EXPECT_FALSE(widthView->isValidDestination()) << "a colour does not fit a width";
    // A second beginning without an end in between: the newly promised types replace the former
    // ones, and the view becomes valid.
    center.post(QString::fromLatin1(QMConnectionBeginNotification), f.document.get(), types(2));
    EXPECT_TRUE(widthView->isValidDestination());
    center.post(QString::fromLatin1(QMConnectionUpdateNotification), f.document.get(),
                {{QStringLiteral("hoveredView"), QMConnectionDestinationViewProtocol::hoveredViewValue(widthView)}});
    EXPECT_TRUE(widthView->isHovered());
    EXPECT_DOUBLE_EQ(widthView->alpha(), 1);
    // The height fits a number as well, so it stays a valid destination and merely fades while the
    // other one is hovered.
    EXPECT_DOUBLE_EQ(heightView->alpha(), 0.3);
    // Pixels: the hovered outline is 2 wide (inset 4), the other 1 wide (inset 3.5) and faded.
    const auto picture = [](QMConnectionDestinationView *view) {
        return QMControlDrawing::render({double(view->width()), double(view->height())}, 1, true,
                                        [view](qm::DrawingContext &c, const qm::Rect &d) { view->drawControl(c, d); })
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage hovered = picture(widthView), other = picture(heightView);
    // Half way down, only the left edge of the outline crosses the sampled pixels; the corners and
    // the horizontal edges are out of the way.
    const int midY = hovered.height() / 2;
    const QColor line = qcolor(QMStylebook::connectionColor());
    EXPECT_GT(qAlpha(hovered.pixel(4, midY)), 200);
    EXPECT_GT(qAlpha(hovered.pixel(3, midY)), 200);
    EXPECT_NEAR(qAlpha(other.pixel(3, midY)), 0.3 * 255, 30);
    EXPECT_NEAR(qRed(other.pixel(3, midY)), line.red(), 12);
    EXPECT_LT(qAlpha(other.pixel(5, midY)), 60);
    // A null view means that the pointer has left all destinations, which ends the fading but not
    // the drag.
    center.post(QString::fromLatin1(QMConnectionUpdateNotification), f.document.get(), {{QStringLiteral("hoveredView"), qm::Value()}});
    EXPECT_DOUBLE_EQ(heightView->alpha(), 1) << "nothing hovered";
    center.post(QString::fromLatin1(QMConnectionEndNotification), f.document.get(), types(2));
    EXPECT_FALSE(widthView->isValidDestination());
    // After the end the view is still there but draws no outline.
    EXPECT_EQ(qAlpha(picture(widthView).pixel(4, midY)), 0);
}

TEST(QMConnectionButton, StandsInForBoundControlsShowsTheValueAndDisconnectsOnItsLeft)
{
    ConnectionPanelFixture f;
    QMTextField *width = f.find<QMTextField>(QStringLiteral("displayWidth"));
    auto *button = f.find<QMConnectionButton>(QStringLiteral("displayWidthConnectionButton"));
    ASSERT_TRUE(width && button);
    EXPECT_TRUE(button->isHidden());
    // Binding directly on the graphic, without a drop, must be enough for the panel to swap the
    // field for the button.
    f.boxes[0]->useLibraryItem(f.size, QStringLiteral("displayWidth"));
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(width->isHidden());
    // Starts as the opposite of the expected answer, so a title that did not set it would be
    // noticed.
    bool left = true;
    // The variable holds 12.345. The expected text comes from the formatter because the decimal
    // sign depends on the locale.
    EXPECT_EQ(button->title(&left), QMConnectionButton::formattedNumber(12.35));
    EXPECT_FALSE(left) << "numbers are right-aligned";

    // A pop-up that lists variables takes a boolean variable itself and gets no button.
    auto *visibility = f.find<QWidget>(QStringLiteral("visibilityMode__VAR"));
    ASSERT_TRUE(visibility);
    QMConnectionDestinationView *visibilityView = f.destinationOver(visibility);
    ASSERT_TRUE(visibilityView) << "the visibility pop-up is no destination";
    EXPECT_EQ(f.find<QMConnectionButton>(QStringLiteral("visibilityModeConnectionButton")), nullptr);
    EXPECT_EQ(visibilityView->preferredTypeFromTypes({2, 4}, {}), 4);
    // The type passed is the one the view just chose from the offer: 4, which the boolean variable
    // fits.
    visibilityView->useLibraryItem(f.flag, {4}, {});
    EXPECT_TRUE(f.boxes[0]->hasVariableValueForAttribute(QStringLiteral("visibilityMode")));
    EXPECT_FALSE(visibility->isHidden());

    // Released outside: nothing; elsewhere inside: the popover; on the left 16: disconnected.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 8));
    EXPECT_TRUE(button->isHighlighted());
    // The press was inside, but the release decides: outside, the button lets go of its highlight
    // and does nothing.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-30, 8));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(f.panel->editorPopover(QMInspectorViewController::Editor::Connection), nullptr) << "no popover was made";
    EXPECT_TRUE(f.boxes[0]->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
    // x 40 is beyond the 16 points that disconnect, so this click asks for the popover; the later
    // one at x 8 is within them.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, 8));
    ASSERT_NE(f.panel->editorPopover(QMInspectorViewController::Editor::Connection), nullptr);
    EXPECT_TRUE(f.panel->editorPopover(QMInspectorViewController::Editor::Connection)->isShown());
    f.panel->closeAllPopovers();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_FALSE(f.boxes[0]->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
    // Disconnecting reverses the swap at once: the button goes and the field comes back, without a
    // new selection.
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(width->isHidden());
}

TEST(QMConnectionButton, ShowsOnOrOffTextsLeftAndNumbersRight)
{
    DestinationFixture f;
    // Both "bool" and "Boolean" count as the boolean type. The side follows the type and not the
    // value: an empty string under "number" gives an empty title that is still right-aligned.
    const struct {
        const char *type;
        qm::Value value;
        QString title;
        bool left;
    } cases[] = {
        {"bool", qm::Value(true), QStringLiteral("ON"), true},
        {"Boolean", qm::Value(false), QStringLiteral("OFF"), true},
        {"string", qm::Value(QStringLiteral("Hello")), QStringLiteral("Hello"), true},
        {"real", qm::Value(12.345), QMConnectionButton::formattedNumber(12.345), false},
        {"number", qm::Value(QString()), QString(), false},
    };
    for (const auto &c : cases) {
        // Declared before the button, which is given its address, so that the button goes first at
        // the end of each round.
        QMConnectionDestination destination(f.owner.get(), QStringLiteral("x"), QString::fromLatin1(c.type));
        QMConnectionButton button;
        button.setConnectionDestination(&destination);
        button.setValue(c.value);
        // Begins as the wrong answer, so the check passes only if the title call sets it.
        bool left = !c.left;
        EXPECT_EQ(button.title(&left), c.title) << c.type;
        EXPECT_EQ(left, c.left) << c.type;
    }
    const QString twelve = QMConnectionButton::formattedNumber(12.345);
    // Either decimal sign is right, depending on the locale. The second decimal is rounded up from
    // 12.345.
    EXPECT_TRUE(twelve == QStringLiteral("12.35") || twelve == QStringLiteral("12,35")) << twelve.toStdString();
    EXPECT_EQ(QMConnectionButton::formattedNumber(40), QStringLiteral("40"));
    // A small negative number rounds to zero and must not keep its minus sign. The line before
    // shows that whole numbers get no decimals.
    EXPECT_EQ(QMConnectionButton::formattedNumber(-0.001), QStringLiteral("0"));
}

// The parameter has no fixed name: its control, its button and its attribute are all found through
// a key built from the parameter's identifier.
TEST(QMConnectionButton, ABoundBooleanSymbolParameterShowsOnOrOffInPlaceOfItsCheckBox)
{
    ConnectionPanelFixture f;
    // A canvas whose boolean variable is a parameter, shown by a symbol on a second canvas.
    const auto shown = f.document->library()->addVariableWithName(QStringLiteral("Shown"), QMVariableKindBoolean);
    // This makes the variable a parameter of the canvas it is used on, which is what later gives
    // the symbol a check box for it.
    shown->setUsage(QMLibraryItemUsageParameter);
    f.boxes[0]->useVariable(shown, QStringLiteral("visibilityMode"));
    const auto desk = f.document->desks().front();
    const auto host = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(host);
    const auto symbol = QMSymbol::symbolWithCanvas(host.get());
    host->rootGroup()->addGraphic(symbol);
    symbol->setSymbolProviderID(f.canvas->symbolProviderID());
    // The inspector follows the selected canvas, so the symbol's canvas is selected before the
    // symbol.
    desk->setSelectedCanvases({host});
    host->setSelection({symbol});
    ASSERT_EQ(f.canvas->symbolParameters().size(), 1u);
    const QString key = QStringLiteral("VIRTUAL__") + f.canvas->symbolParameters().front()->identifier();

    auto *check = f.find<QAbstractButton>(key);
    auto *button = f.find<QMConnectionButton>(key + QStringLiteral("ConnectionButton"));
    ASSERT_TRUE(check && button) << "the parameter's check box takes connections";
    EXPECT_TRUE(check->isVisible());
    EXPECT_TRUE(button->isHidden());
    QMConnectionDestinationView *destination = f.destinationOver(check);
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->preferredTypeFromTypes({2, 4}, {}), 4);
    // A boolean attribute takes neither of these two types, so the result is 0 and a drop would be
    // refused.
    EXPECT_EQ(destination->preferredTypeFromTypes({2, 5}, {}), 0);

    f.flag->setBoolValue(false);
    // Closing the group before and after the drop keeps the binding in an undo step of its own;
    // otherwise the undo below could take back part of the set-up too.
    f.document->undoManager()->closeEventGroup();
    destination->useLibraryItem(f.flag, {4}, {});
    f.document->undoManager()->closeEventGroup();
    ASSERT_TRUE(symbol->hasVariableValueForAttribute(key));
    EXPECT_TRUE(check->isHidden());
    EXPECT_TRUE(button->isVisible());
    bool left = false;
    EXPECT_EQ(button->title(&left), QStringLiteral("OFF"));
    EXPECT_TRUE(left);
    f.document->undoManager()->undo();
    EXPECT_FALSE(symbol->hasVariableValueForAttribute(key));
    EXPECT_TRUE(check->isVisible()) << "undone: the check box is back";
    EXPECT_TRUE(button->isHidden());
    f.document->undoManager()->redo();
    // The variable is changed after the binding was restored, so the title has to follow the
    // variable's present value and not the one it had when it was dropped.
    f.flag->setBoolValue(true);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->title(&left), QStringLiteral("ON"));
    // Its left 16 points disconnect.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    EXPECT_FALSE(symbol->hasVariableValueForAttribute(key));
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(check->isVisible());
}

// Compares whole areas instead of single pixels. The symbol's rectangle ends at x 2 + 16 = 18, so
// the first 18 columns must change when the value is limited, while everything from column 20 on
// stays the same.
TEST(QMConnectionButton, ALimitedValueDrawsTheCloseSymbolInvalid)
{
    QMConnectionButton button;
    button.resize(110, 20);
    const auto picture = [&](bool limited) {
        button.setIsBeingLimited(limited);
        return QMControlDrawing::render({110, 20}, 1, true, [&](qm::DrawingContext &c, const qm::Rect &d) { button.drawControl(c, d); });
    };
    const QImage free = picture(false), limited = picture(true);
    // The expected picture puts the symbol on the same button background, since the symbol alone
    // would differ in the pixels around it.
    const QImage expected = QMControlDrawing::render({110, 20}, 1, true, [](qm::DrawingContext &c, const qm::Rect &) {
        QMStylebook::drawConnectionButton(c, {0, 0, 110, 20}, false);
        QMStylebook::drawConnectionCloseSymbol(c, {2, 0, 16, 20}, false, false);
    });
    EXPECT_NE(free.copy(0, 0, 18, 20), limited.copy(0, 0, 18, 20));
    EXPECT_EQ(limited.copy(0, 0, 18, 20), expected.copy(0, 0, 18, 20));
    EXPECT_EQ(free.copy(20, 0, 90, 20), limited.copy(20, 0, 90, 20));
}

// Takes one popover through its life: opened for a number bound on two graphics, used to rebind
// them, closed, then opened again for a boolean attribute that is not bound.
TEST(QMConnectionViewController, ListsTheAttributesVariablesAndOffersAnOffsetForNumbers)
{
    ConnectionPanelFixture f;
    addVariable(*f.document->library(), QStringLiteral("Turn"), QMVariableKindAngle, 5);
    // Sixty wide letters, more than the 180 points allowed for a menu title, so this name has to
    // be shortened.
    addVariable(*f.document->library(), QString(60, QLatin1Char('w')), QMVariableKindNumber, 1);
    f.canvas->setSelection({f.boxes[0], f.boxes[1]});
    f.boxes[0]->useLibraryItem(f.size, QStringLiteral("displayWidth"));
    f.boxes[1]->useLibraryItem(f.size, QStringLiteral("displayWidth"));
    // The first rectangle gets no offset, so the two graphics disagree and there is no common
    // number to show.
    f.boxes[1]->setValueForKey(qm::Value(3.0), QStringLiteral("displayWidth__VAROFFSET"));
    auto *button = f.find<QMConnectionButton>(QStringLiteral("displayWidthConnectionButton"));
    ASSERT_TRUE(button);
    f.panel->editConnectionOfAttribute(QStringLiteral("displayWidth"), QStringLiteral("displayWidth"), QStringLiteral("real"), button);
    QMConnectionViewController *controller = f.panel->connectionViewController();
    ASSERT_TRUE(controller);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(controller->offsetView()->isVisibleTo(controller));
    // The pop-up is narrower here because it shares the popover with the offset row; without that
    // row it is 257 wide.
    EXPECT_EQ(controller->popupButton()->width(), 159);
    EXPECT_EQ(controller->offsetTextField()->text(), QStringLiteral("0")) << "differing offsets show 0";
    EXPECT_EQ(controller->popupButton()->includedVariableTypes(), (std::set<int>{2}));
    QMVariablePopUpButton *popUp = controller->popupButton();
    popUp->updateMenu();
    QStringList titles;
    for (QAction *action : popUp->menu()->actions())
        titles << action->text();
    // The library holds four variables: two numbers, an angle and the boolean flag. Three titles
    // means that the flag was left out.
    ASSERT_EQ(titles.size(), 3) << titles.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(titles[0], QStringLiteral("Size"));
    EXPECT_EQ(titles[1], QStringLiteral("Turn")) << "angles are numbers; the flag is not";
    EXPECT_TRUE(titles[2].contains(QStringLiteral("..."))) << "the long name shortened";
    EXPECT_LE(QMLibraryMenus::menuTitleWidth(titles[2]), 180);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Size"));

    // Another variable rebinds both; the shown one again opens its editor.
    popUp->menuDidChangeSelection(popUp->menu()->actions()[1]);
    for (const auto &box : f.boxes)
        EXPECT_EQ(box->valueForKey(QStringLiteral("displayWidth__VAR")).toObject<QMVariable>()->name(), QStringLiteral("Turn"));
    // The menu is rebuilt after the change, so its actions are fetched anew instead of reusing the
    // earlier ones.
    popUp->updateMenu();
    popUp->menuDidChangeSelection(popUp->menu()->actions()[1]);
    // Choosing the variable that is already in use changes no binding; it opens the variable's own
    // editor instead.
    EXPECT_TRUE(f.panel->editorPopover(QMInspectorViewController::Editor::Variable) &&
                f.panel->editorPopover(QMInspectorViewController::Editor::Variable)->isShown());
    f.panel->closeAllPopovers();
    EXPECT_FALSE(button->isHighlighted());
    // Letting go of the key path on closing means that later changes to the selection do not reach
    // a pop-up nobody sees.
    EXPECT_TRUE(popUp->targetKeyPath().isEmpty()) << "closed, it holds no binding";

    // A boolean attribute: only boolean variables, no offset row, the pop-up full width.
    f.panel->editConnectionOfAttribute(QStringLiteral("visibilityMode"), QStringLiteral("visibilityMode"), QStringLiteral("bool"), button);
    // The same controller serves the second attribute, so the offset row and the width set for the
    // number must both be undone.
    EXPECT_FALSE(controller->offsetView()->isVisibleTo(controller));
    EXPECT_EQ(popUp->width(), 257);
    EXPECT_EQ(popUp->includedVariableTypes(), (std::set<int>{4}));
    // Neither rectangle has a variable for its visibility, and the pop-up says so with an entry of
    // its own instead of showing the first boolean variable.
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("No Variable"));
    f.panel->closeAllPopovers();
}

} // namespace
