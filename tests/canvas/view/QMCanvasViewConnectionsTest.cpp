// Library items dragged from the browsers onto graphics of the canvas: which graphic would take
// the drop, the highlight during the drag, and the attribute menu of the drop.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include "CanvasGestureTestSupport.h"
#include "artwork/QMIcons.h"
#include "canvas/view/QMConnectionDestinationViewProtocol.h"
#include "graphics/QMGroup.h"
#include "import/QMImportProgressController.h"
#include "library/QMVariable.h"
#include "platform/NotificationCenter.h"

namespace {

// Drives the view's side of a connection drag without a real drag: tests call its hit test, type
// choice and menu builder directly, or post the notifications that steer the highlight. Graphics
// are placed in canvas coordinates and committed, then the probed spots are converted to view
// points, the space these calls take. The highlight test instead sets the fixture's pointer, since
// an update notification carries only the hovered view and no position. Menus are compared as
// lists of titles and icons as pixels.
class CanvasConnectionsTest : public CanvasGestureTest {
protected:
    // The view point of a canvas point.
    qm::Point viewPoint(qm::Point point) const { return view->geometry()->viewPointForModelPoint(point, *canvas); }
    // A separator becomes "-", so one list comparison covers both the order of the entries and
    // where sections break.
    static QStringList titles(const QMenu &menu)
    {
        QStringList result;
        for (const QAction *action : menu.actions())
            result << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return result;
    }
    // QImage's comparison also fails on differing formats, so this and artwork() convert to the
    // same one before the pixels are compared.
    static QImage iconImage(const QAction &action)
    {
        return action.icon().pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    static QImage artwork(const qm::Image &image)
    {
        return qm::toQImage(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // A null hovered view stands for a drag that is over no view or over another one.
    void postUpdate(const QMConnectionDestinationViewProtocol *hovered)
    {
        qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMConnectionUpdateNotification), document.get(),
                                                     {{QStringLiteral("hoveredView"),
                                                       QMConnectionDestinationViewProtocol::hoveredViewValue(hovered)}});
    }
};

TEST_F(CanvasConnectionsTest, TheTopmostShapeTakesTheDropAFrameOnlyWhenNothingElseIsThere)
{
    const auto group = addGroup();
    // The two shapes overlap from 50 to 80 on both axes: (60, 60) lies in both, where the later
    // one must win, and (30, 30) only in the lower.
    const auto lower = addRect(qm::Rect(20, 20, 60, 60), color(1, 0, 0), group.get());
    const auto upper = addRect(qm::Rect(50, 50, 60, 60), color(0, 1, 0), group.get());
    const auto frame = addFrame(150, 20, 100, 100);
    const auto inFrame = addRectangle(170, 40, 20, 20);
    const auto wide = addRectangle(300, 100, 300, 20); // reaches past the visible area
    commit();
    struct Case {
        const char *what;
        qm::Point point;
        QMGraphic *expected;
    };
    // The point is on the wide rectangle, which spans x 300 to 600. The assertion makes sure it is
    // really out of view, so the null expected below comes from visibility and not from a missing
    // graphic.
    const qm::Point outside = viewPoint({540, 110});
    ASSERT_FALSE(view->geometry()->visibleViewRect().contains(outside));
    for (const Case &c : {Case{"the upper of two shapes in a group", viewPoint({60, 60}), upper.get()},
                          Case{"the lower one alone", viewPoint({30, 30}), lower.get()},
                          Case{"a frame's shape", viewPoint({180, 50}), inFrame.get()},
                          Case{"the frame around nothing else", viewPoint({230, 100}), frame.get()},
                          Case{"an empty spot", viewPoint({130, 200}), nullptr},
                          Case{"outside the visible area", outside, nullptr},
                          Case{"the same graphic inside it", viewPoint({350, 110}), wide.get()}})
        EXPECT_EQ(view->graphicForConnectionAtPoint(c.point), c.expected) << c.what;
    // The first offered type the graphic takes, in the drag's order; none on an empty spot.
    EXPECT_EQ(view->preferredTypeFromTypes({8, 7}, viewPoint({30, 30})), 8);
    // The same two types swapped give the other answer, so the order of the list decides and not
    // the size of the number.
    EXPECT_EQ(view->preferredTypeFromTypes({7, 8}, viewPoint({30, 30})), 7);
    EXPECT_TRUE(view->canUseLibraryItemOfTypes({5}, viewPoint({30, 30})));
    // 0 is the answer for no usable type; the same type is accepted over the rectangle above.
    EXPECT_EQ(view->preferredTypeFromTypes({5}, viewPoint({130, 200})), 0);
    EXPECT_FALSE(view->canUseLibraryItemOfTypes({5}, viewPoint({130, 200})));
}

TEST_F(CanvasConnectionsTest, TheDragHighlightsTheCandidateOnlyWhileThisViewIsHovered)
{
    const auto rect = addRectangle(20, 20, 60, 60);
    commit();
    pointer = at({40, 40});
    postUpdate(view.get());
    EXPECT_EQ(view->hoveredConnectionCandidateGraphic(), rect);
    // The point passed is a default one; the path is expected around the pointer's spot, (40, 40),
    // all the same.
    const auto path = view->connectionDestinationPathAtPoint({});
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->bounds().contains(viewPoint({40, 40})));
    postUpdate(nullptr);
    EXPECT_FALSE(view->hoveredConnectionCandidateGraphic()) << "another view is hovered";
    // Hovering again brings the candidate back. Without this the end notification would have
    // nothing to clear, and the check after it would pass on the null left by the update before.
    postUpdate(view.get());
    qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMConnectionEndNotification), document.get());
    EXPECT_FALSE(view->hoveredConnectionCandidateGraphic());
    pointer = at({200, 200});
    EXPECT_FALSE(view->connectionDestinationPathAtPoint({}));
}

TEST_F(CanvasConnectionsTest, AGradientIsOfferedOnlyToGradientAttributesWithTheConnectedIconWhenBound)
{
    const auto rect = addRectangle(20, 20, 60, 60);
    const auto fade = gradient(color(1, 0, 0), color(0, 0, 1));
    const double scale = view->devicePixelRatioF();
    for (const bool bound : {false, true}) {
        // The unbound pass goes first; the second binds the fill to the very gradient being
        // dragged, which must switch the icon to the connected one.
        rect->setFill(bound ? fade : none());
        commit();
        std::unique_ptr<QMenu> menu(view->connectionMenu(fade, {6}, viewPoint({40, 40})));
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), QStringLiteral("Attribute Connection Menu"));
        ASSERT_EQ(titles(*menu), QStringList{QStringLiteral("Fill")});
        const QImage expected = artwork(bound ? QMIcons::connectedAttributeIcon(scale) : QMIcons::unconnectedAttributeIcon(scale));
        EXPECT_EQ(iconImage(*menu->actions().front()).size(), expected.size());
        EXPECT_EQ(iconImage(*menu->actions().front()), expected) << bound;
    }
    // Sections end after the listed attributes: a number splits after "Rotation".
    std::unique_ptr<QMenu> numbers(view->connectionMenu(nullptr, {2}, viewPoint({40, 40})));
    const QStringList shown = titles(*numbers);
    const qsizetype rotation = shown.indexOf(QStringLiteral("Rotation"));
    ASSERT_GE(rotation, 0);
    // value() gives an empty string past the end of the list, so a missing separator fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(shown.value(rotation + 1), QStringLiteral("-"));
    EXPECT_NE(shown.back(), QStringLiteral("-"));
}

TEST_F(CanvasConnectionsTest, AConnectionWithoutAnItemOnRotationMakesAnAngleVariableAndOpensIt)
{
    const auto rect = addRectangle(20, 20, 60, 60);
    rect->setRotation(30);
    // Cleared so that the last expectation shows the connection itself selecting the canvas.
    desk->setSelectedCanvases({});
    commit();
    // Declared before the observer, whose callback writes to it, so it is destroyed after the
    // observer.
    QMLibraryItemPtr opened;
    const qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMEditLibraryItemNotification), document.get(),
        [&opened](const qm::Notification &n) { opened = n.userInfo.at(QStringLiteral("item")).toObject<QMLibraryItem>(); });
    // The centre stays inside the rectangle whatever its rotation, here 30 degrees.
    const qm::Point centre = viewPoint(rect->rectInCanvasSpace().center());
    std::unique_ptr<QMenu> menu(view->connectionMenu(nullptr, {2}, centre));
    ASSERT_TRUE(menu);
    QAction *rotation = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QLatin1String("Rotation"))
            rotation = action;
    ASSERT_TRUE(rotation);
    rotation->trigger();
    // Read with no turn of the event loop in between, so the notification must arrive during
    // trigger(). The cast gives null both when nothing was opened and when the item is no
    // variable.
    const auto variable = std::dynamic_pointer_cast<QMVariable>(opened);
    ASSERT_TRUE(variable);
    EXPECT_EQ(variable->kind(), QMVariableKindAngle);
    EXPECT_EQ(variable->name(), QStringLiteral("angle"));
    // The variable takes over the rotation the rectangle had, so connecting it leaves the graphic
    // at 30.
    EXPECT_DOUBLE_EQ(variable->doubleValue(), 30);
    EXPECT_TRUE(rect->hasVariableValueForAttribute(QStringLiteral("displayRotation")));
    EXPECT_DOUBLE_EQ(rect->rotation(), 30);
    EXPECT_EQ(desk->singleSelectedCanvas(), canvas);
}

TEST_F(CanvasConnectionsTest, ADropShowsTheMenuOnlyOverAGraphic)
{
    addRectangle(20, 20, 60, 60);
    commit();
    view->useLibraryItem(color(0, 1, 0), {5}, viewPoint({200, 200}));
    EXPECT_FALSE(QApplication::activePopupWidget());
    // A menu built but never shown would escape the popup check, yet would still be found among
    // the view's children.
    EXPECT_TRUE(view->findChildren<QMenu *>().isEmpty()) << "no menu made either";
    view->useLibraryItem(color(0, 1, 0), {5}, viewPoint({40, 40}));
    // The call has to return with the menu still open; one that ran its own event loop would hold
    // the test here.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("Attribute Connection Menu"));
    // An open popup would stay the application's active one beyond this test.
    menu->close();
    settle();
}

} // namespace
