// The shadow pad: where the handle and the ring sit, what drags of each do (with Shift's axis
// lock), keys and the undo step of a drag; the shadow editor's own colour before picking.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "platform/UndoManager.h"
#include "ui/controls/QMObjectController.h"
#include "ui/inspectors/QMColorPickerSlider.h"
#include "ui/inspectors/QMShadowControl.h"
#include "ui/inspectors/QMShadowViewController.h"

namespace {

// The fixture holds one document with a black colour and one shadow using it, and a pad that shows
// the shadow through the object controller. Tests either set the shadow and read the pad's
// geometry, or send mouse and key events to the pad and read the shadow. Members are destroyed in
// reverse order of declaration, so the pad goes before the controller and the document.
class ShadowPad : public testing::Test {
protected:
    void SetUp() override
    {
        document = QMDocument::makeDocument();
        library = document->library();
        auto black = QMColor::colorWithName(QStringLiteral("Ink"), qm::Color::rgb(0, 0, 0), library);
        library->addLibraryItem(black);
        // Zero offsets and blur put the handle on the pad's centre and give the ring its radius of
        // 10.
        shadow = QMShadow::shadowWithName(QStringLiteral("Drop"), black, 0, 0, 0, 1, library);
        library->addLibraryItem(shadow);
        controller.setSelectedObjects({shadow});
        pad.resize(232, 130);
        pad.setShadowController(&controller);
        pad.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pad));
        // The changes made above may still sit in an open event group, so it is closed before the
        // stack is cleared; canUndo() can then speak for the test's own edits.
        document->undoManager()->closeEventGroup();
        document->undoManager()->removeAllActions();
    }
    // The pad's y-up point in widget coordinates.
    QPointF widget(qm::Point p) const { return {p.x, pad.height() - p.y}; }
    void send(QEvent::Type type, qm::Point p, Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF at = widget(p);
        // Qt's convention: button names what caused the event and is empty for a move, while
        // buttons tells what is still down afterwards, so a release carries none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, pad.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          modifiers);
        // sendEvent delivers at once, so a test can check the shadow on the next line without
        // running the event loop.
        QApplication::sendEvent(&pad, &event);
    }
    // Press at from, move by each step in turn (relative to from), release at the last point.
    void drag(qm::Point from, const std::vector<qm::Point> &moves, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, from, modifiers);
        // With no moves the release falls on the press point itself.
        qm::Point last = from;
        for (const qm::Point &move : moves) {
            last = {from.x + move.x, from.y + move.y};
            send(QEvent::MouseMove, last, modifiers);
        }
        send(QEvent::MouseButtonRelease, last, modifiers);
    }
    // The handle travels with the offsets, so a test asks for it again after changing them rather
    // than keeping an old point.
    qm::Point handle() const { return pad.shadowRect().center(); }

    std::shared_ptr<QMDocument> document;
    QMLibrary *library = nullptr;
    std::shared_ptr<QMShadow> shadow;
    QMObjectController controller;
    QMShadowControl pad;
};

TEST_F(ShadowPad, HandleAndRingSitWhereOffsetAndBlurSay)
{
    // Offset zero: the handle on the centre square, a ring of radius 10 and a hit band 5…14.
    EXPECT_EQ(pad.shadowRect(), pad.centerCrossRect());
    // Half of the 232 by 130 set in SetUp().
    EXPECT_EQ(pad.origin(), qm::Point(116, 65));
    const qm::Point c = handle();
    EXPECT_EQ(pad.blurRadiusRingRect().size.width / 2, 10);
    EXPECT_TRUE(pad.isInHandle({c.x + 4.9, c.y}));
    EXPECT_FALSE(pad.isInRing({c.x + 4.9, c.y}));
    EXPECT_TRUE(pad.isInRing({c.x + 5.5, c.y}));
    EXPECT_TRUE(pad.isInRing({c.x + 13, c.y}));
    EXPECT_FALSE(pad.isInRing({c.x + 15, c.y}));

    // Offsets beyond what the pad shows stop at the clamp, 100 right and 99 left.
    const struct {
        // Within the clamp one unit of offset is five points: -1, 2 gives -5, 10. An offset of 30
        // would be 150 points and is cut to 100 right, 99 left, 55 up or 54 down.
        double x, y, dx, dy;
    } cases[] = {{1, 0, 5, 0}, {-1, 2, -5, 10}, {30, 0, 100, 0}, {-30, 0, -99, 0}, {0, 30, 0, 55}, {0, -30, 0, -54}};
    for (const auto &t : cases) {
        shadow->setXOffset(t.x);
        shadow->setYOffset(t.y);
        EXPECT_EQ(pad.shadowRect().origin.x - pad.centerCrossRect().origin.x, t.dx) << t.x;
        EXPECT_EQ(pad.shadowRect().origin.y - pad.centerCrossRect().origin.y, t.dy) << t.y;
    }
}

TEST_F(ShadowPad, DragsMoveTheOffsetOnePointPerFiveAndTheRingSetsTheBlur)
{
    const struct {
        // The step comes slightly before half a unit: 2 points already give 1 while 1.9 still give
        // 0, and 12 points give 3 where a plain round(12 / 5) would give 2.
        double move, expected;
    } offsets[] = {{2, 1}, {1.9, 0}, {-3, -1}, {12, 3}};
    for (const auto &t : offsets) {
        // Each row starts from zero, so the expected value is the whole offset and not a sum over
        // the rows.
        shadow->setXOffset(0);
        shadow->setYOffset(0);
        drag(handle(), {{t.move, 0}});
        EXPECT_EQ(shadow->xOffset(), t.expected) << t.move;
        EXPECT_EQ(shadow->yOffset(), 0) << t.move;
    }

    // Shift locks to one axis in steps of more than 10 points, counted from the press.
    shadow->setXOffset(0);
    const qm::Point press = handle();
    // At the first move only x has passed 10 points, so x takes the drag and gets 3, as 12 points
    // do in the table above. The pointer ends 22 across and 13 up, yet x is still 3 and y still 0.
    drag(press, {{12, 3}, {20, 9}, {22, 13}}, Qt::ShiftModifier);
    EXPECT_EQ(shadow->xOffset(), 3);
    EXPECT_EQ(shadow->yOffset(), 0);
    EXPECT_FALSE(pad.isShadowDragged());

    // The ring: blur = round((distance − 10) / 5).
    const struct {
        // Worked out: 35 gives 25 / 5 = 5, 12 gives 0.4 and rounds to 0, 12.5 gives 0.5 and rounds
        // to 1. Inside the smallest ring, 3 gives -1.4, which stops at 0.
        double distance, blur;
    } rings[] = {{35, 5}, {12, 0}, {12.5, 1}, {3, 0}};
    for (const auto &t : rings) {
        // Blur goes back to 0 so that the ring has radius 10 again and the press 8 points from the
        // centre falls in its hit band.
        shadow->setBlurRadius(0);
        const qm::Point c = handle();
        // The press is already 8 points out, so the move is the rest of the way: 27 points for a
        // distance of 35, -5 for 3.
        drag({c.x + 8, c.y}, {{t.distance - 8, 0}});
        EXPECT_EQ(shadow->blurRadius(), t.blur) << t.distance;
    }
}

TEST_F(ShadowPad, AWholeDragUndoesInOneStepAndKeysStepOffsetsAndBlur)
{
    qm::UndoManager &undo = *document->undoManager();
    const qm::Point press = handle();
    send(QEvent::MouseButtonPress, press);
    for (int step = 1; step <= 4; ++step) {
        // Four steps of 10 and 5 points end at 40, 20, which is 8 and 4 in offset units.
        send(QEvent::MouseMove, {press.x + 10 * step, press.y + 5 * step});
        undo.closeEventGroup(); // each move in a pass of its own
    }
    send(QEvent::MouseButtonRelease, {press.x + 40, press.y + 20});
    undo.closeEventGroup();
    EXPECT_EQ(shadow->xOffset(), 8);
    EXPECT_EQ(shadow->yOffset(), 4);
    // The groups were closed between the moves, yet one undo has to take back all four. If they
    // were not joined, only the last move would go and canUndo() would stay true.
    undo.undo();
    EXPECT_EQ(shadow->xOffset(), 0);
    EXPECT_EQ(shadow->yOffset(), 0);
    EXPECT_FALSE(undo.canUndo()) << "the drag left more than one step";

    pad.setFocus();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The values are running totals, since nothing is reset between rows, so the order of the
        // rows matters. Arrows alone step an offset by 1; with Alt they step the blur by 0.1, and
        // with Alt and Shift by 1.
        double x, y, blur;
    } keys[] = {{Qt::Key_Right, {}, 1, 0, 0},
                {Qt::Key_Up, {}, 1, 1, 0},
                {Qt::Key_Right, Qt::AltModifier, 1, 1, 0.1},
                {Qt::Key_Down, Qt::AltModifier, 1, 1, 0},
                {Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, 1, 1, 1},
                {Qt::Key_Left, {}, 0, 1, 1}};
    for (const auto &t : keys) {
        QTest::keyClick(&pad, t.key, t.modifiers);
        EXPECT_EQ(shadow->xOffset(), t.x);
        EXPECT_EQ(shadow->yOffset(), t.y);
        // Steps of 0.1 are not exact in binary, so the blur is compared with a tolerance.
        EXPECT_NEAR(shadow->blurRadius(), t.blur, 1e-9);
    }
}

TEST(QMShadowEditor, ASystemOrSharedColourGivesWayToANewBlackOneBeforePicking)
{
    auto document = QMDocument::makeDocument();
    QMLibrary *library = document->library();
    auto system = QMColor::systemColorWithName(QStringLiteral("redColor"), QMColor::OSX | QMColor::IOS, library);
    library->addLibraryItem(system);
    auto own = QMColor::colorWithName(QStringLiteral("Own"), qm::Color::rgb(0, 0, 1), library);
    library->addLibraryItem(own);
    auto drop = QMShadow::shadowWithName(QStringLiteral("Drop"), system, 2, 2, 3, 1, library);
    library->addLibraryItem(drop);
    QMObjectController controller;
    controller.setSelectedObjects({drop});
    QWidget host;
    auto *editor = new QMShadowViewController(&controller, document.get(), &host);
    QMColorPickerController *picker = editor->colorPickerController();

    picker->setColor(qm::Color::rgb(0, 1, 0));
    // Setting the picker's colour and then reporting a slider change stands in for a user who
    // picks.
    picker->controlValueDidChange(picker->alphaSlider());
    auto *replaced = QMColor::asColor(drop->color());
    ASSERT_TRUE(replaced);
    EXPECT_NE(drop->color(), system);
    // The new colour takes its name from the shadow, "Drop", with " Color" added.
    EXPECT_EQ(replaced->name(), QStringLiteral("Drop Color"));
    // The replacement has to come before the write: the new colour ends up green like the picker,
    // and the system colour is no longer the shadow's.
    EXPECT_EQ(replaced->nsColor(), picker->color()) << "the picker wrote into the new colour";

    // A plain colour only this shadow uses changes in place.
    drop->setColor(own);
    picker->setColor(qm::Color::rgb(1, 1, 0));
    picker->controlValueDidChange(picker->alphaSlider());
    EXPECT_EQ(drop->color(), own);
    EXPECT_EQ(own->nsColor(), picker->color());
}

} // namespace
