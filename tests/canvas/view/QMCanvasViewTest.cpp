/*
 * Drives a canvas view through zooming, scrolling, hovering, drawing order, grid lines, focusing
 * and symbol previews, and compares its state or grabbed pixels with worked values. Model edits
 * reach the view once they are committed or their change bracket is closed, so the checks on the
 * view come after that. The offset is the desk point at the middle of the view; tests set it and
 * call scrollToOffset() before they map points or grab a picture. Zoom steps run on the fixture's
 * clock, so a test either finishes the animation or advances the clock frame by frame. Two tests
 * build a scroll view of their own, which shares the fixture's document and desk.
 */
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "CanvasViewTestSupport.h"
#include "common/ContrastTestSupport.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/tiles/QMDeskViewTransformer.h"
#include "graphics/QMSymbol.h"

namespace {

TEST_F(CanvasViewTest, ZoomStepsGoToTheNeighbouringStepOrTheSecondOneFromBetweenSteps)
{
    struct Case {
        double from, steps, expected;
    };
    for (const Case &c : {Case{1, 1, 2}, Case{1, -1, 0.5}, Case{0.25, -1, 0.25}, Case{32, 1, 32}, Case{1.5, 1, 4},
                          Case{1.5, -1, 0.5}, Case{1.5, 0.5, 2}, Case{1.5, -0.5, 1}, Case{2, 0.5, 2}, Case{6, 1, 8}}) {
        // Target and current zoom are both set, so that a case starts at rest and does not depend
        // on where the one before it ended.
        view->setTargetZoom(c.from);
        view->setZoom(c.from);
        view->zoomBy(c.steps);
        finishAnimation();
        EXPECT_DOUBLE_EQ(view->zoom(), c.expected) << c.from << " by " << c.steps;
        EXPECT_DOUBLE_EQ(view->targetZoom(), c.expected);
    }
}

TEST_F(CanvasViewTest, OptionZoomKeepsTheDeskPointUnderThePointerAndPlainZoomTheCentre)
{
    setCanvasSize(2000, 1500);
    view->setZoom(1);
    view->setOffset({700, 500});
    view->scrollToOffset();
    const QPointF pointer(150, 100);
    movePointer(*view, pointer);
    const QMDeskViewTransformer desk(view->geometry());
    // Taken before the zoom, because the desk point behind a widget point depends on both the zoom
    // and the offset.
    const qm::Point underPointer = desk.modelPointForViewPoint(view->viewPointForWidgetPoint(pointer));

    modifiers = Qt::AltModifier;
    view->zoomIn();
    finishAnimation();
    ASSERT_DOUBLE_EQ(view->zoom(), 2);
    // Doubling the zoom about the pointer has to move the offset too; mapping the same widget
    // point again shows whether the two changes cancel out there, to within one desk unit.
    const qm::Point after = desk.modelPointForViewPoint(view->viewPointForWidgetPoint(pointer));
    EXPECT_NEAR(after.x, underPointer.x, 1);
    EXPECT_NEAR(after.y, underPointer.y, 1);

    modifiers = Qt::NoModifier;
    // Read again here because the zoom about the pointer has moved the offset; the plain zoom must
    // leave this new value in place.
    const qm::Point centre = view->offset();
    view->zoomOut();
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->zoom(), 1);
    EXPECT_NEAR(view->offset().x, centre.x, 1);
    EXPECT_NEAR(view->offset().y, centre.y, 1);
}

TEST_F(CanvasViewTest, ANewZoomDuringAnAnimationContinuesWithoutAJump)
{
    view->zoomIn(); // 1 to 2
    std::vector<double> zooms;
    // Six frames of 1/60 s let the zoom run for 0.1 s, so the second zoom request arrives while
    // the first is still under way.
    for (int i = 0; i < 6; ++i) {
        clock->advanceTo(clock->now() + 1.0 / 60);
        zooms.push_back(view->zoom());
    }
    view->zoomIn(); // from between 1 and 2 to the second step above: 4
    EXPECT_DOUBLE_EQ(view->targetZoom(), 4);
    // The limit of 200 samples ends the loop even if the animation never settles; the check for a
    // last value of 4 then fails instead of the test hanging.
    while (view->isAnimating() && zooms.size() < 200) {
        clock->advanceTo(clock->now() + 1.0 / 60);
        zooms.push_back(view->zoom());
    }
    EXPECT_DOUBLE_EQ(zooms.back(), 4);
    for (std::size_t i = 1; i < zooms.size(); ++i) {
        // A restart from the old zoom would show as a drop, and a snap to an end value as a large
        // rise. The 1e-9 only allows for rounding.
        EXPECT_GE(zooms[i], zooms[i - 1] - 1e-9) << "step " << i;
        EXPECT_LT(zooms[i] - zooms[i - 1], 0.5) << "step " << i;
    }
}

TEST_F(CanvasViewTest, FittingTheDeskTakesTheLargestPowerOfTwoInWholeNumbers)
{
    struct Case {
        qm::Size canvas;
        double expected;
    };
    // At the expected zooms, 300 by 200 takes up 600 by 400, 100 by 100 takes 400 by 400, and 590
    // by 390 keeps its size. A width of 610 goes straight to 0.25 and not to 0.5, so the values
    // pin down the rounding as well as the fit.
    for (const Case &c : {Case{{610, 100}, 0.25}, Case{{300, 200}, 2}, Case{{100, 100}, 4}, Case{{590, 390}, 1}}) {
        setCanvasSize(c.canvas.width, c.canvas.height);
        view->zoomToFitDesk();
        EXPECT_DOUBLE_EQ(view->zoom(), c.expected) << c.canvas.width;
        EXPECT_EQ(view->offset(), qm::Point(c.canvas.width / 2, c.canvas.height / 2));
    }
}

TEST_F(CanvasViewTest, ThePopUpListsThePowersOfTwoAndTheCurrentZoomBetweenThem)
{
    const QMCanvasView::ZoomMenu menu = QMCanvasView::zoomMenuForZoom(3);
    const std::vector<QString> expected{"25\u2009%",  "50\u2009%",  "100\u2009%",  "200\u2009%",  "300\u2009%",
                                        "400\u2009%", "800\u2009%", "1600\u2009%", "3200\u2009%"};
    EXPECT_EQ(menu.titles, expected);
    // The selection is an index into the titles: 300 % is inserted between 200 % and 400 %, which
    // makes it row 4. The tag holds the percentage as a whole number.
    EXPECT_EQ(menu.selected, 4);
    EXPECT_EQ(menu.tags[4], 300);
    // A zoom of 4 is already in the list, so no row is added and 400 % itself sits at row 4. A
    // zoom of 0 selects row 2, the place of 100 % in the plain list.
    EXPECT_EQ(QMCanvasView::zoomMenuForZoom(4).titles.size(), 8u);
    EXPECT_EQ(QMCanvasView::zoomMenuForZoom(4).selected, 4);
    EXPECT_EQ(QMCanvasView::zoomMenuForZoom(0).selected, 2);
}

TEST_F(CanvasViewTest, EachDeskKeepsItsZoomAndOffsetAndItsTilesStartAtThatZoom)
{
    setCanvasSize(2000, 2000);
    view->setTargetZoom(0.5);
    view->setZoom(0.5);
    view->setOffset({300, 400});
    view->scrollToOffset();
    const auto second = document->addNewDesk();
    selectDesk(second);
    EXPECT_EQ(view->desk(), second);
    EXPECT_DOUBLE_EQ(view->zoom(), 1);
    // The new desk's tiles must start at its own zoom of 1, not at the 0.5 of the desk just left.
    EXPECT_DOUBLE_EQ(view->regionManagerForCanvas(second->canvases().front().get())->zoom(), 1);
    selectDesk(desk);
    EXPECT_DOUBLE_EQ(view->zoom(), 0.5);
    EXPECT_EQ(view->offset(), qm::Point(300, 400));
    EXPECT_DOUBLE_EQ(view->regionManagerForCanvas(canvas.get())->zoom(), 0.5);
}

TEST_F(CanvasViewTest, EveryCanvasHasItsTileCacheWhileItIsOnTheDesk)
{
    // The new canvas's cache is expected to come up at this zoom, not at the default of 1.
    view->setTargetZoom(2);
    document->beginChanges();
    const auto added = addCanvas(QStringLiteral("Added"), qm::Size(50, 50));
    document->endChanges();
    ASSERT_NE(view->regionManagerForCanvas(added.get()), nullptr);
    EXPECT_DOUBLE_EQ(view->regionManagerForCanvas(added.get())->zoom(), 2);
    EXPECT_EQ(view->regionManagerForCanvas(added.get())->canvas(), added.get());

    document->beginChanges();
    desk->deleteCanvas(added);
    document->endChanges();
    // The local handle outlives the removal from the desk, so the old pointer and key can still be
    // used to show that both lookups find nothing.
    EXPECT_EQ(view->regionManagerForCanvas(added.get()), nullptr);
    EXPECT_EQ(view->canvasRegions().count(added->key()), 0u);
    EXPECT_NE(view->regionManagerForCanvas(canvas.get()), nullptr);
}

TEST_F(CanvasViewTest, SelectedCanvasesAreDrawnLast)
{
    const auto second = addCanvas(QStringLiteral("Second"), qm::Size(50, 50));
    const auto third = addCanvas(QStringLiteral("Third"), qm::Size(50, 50));
    commit();
    desk->setSelectedCanvases(QMDesk::CanvasSet{canvas});
    commit();
    // Selecting the first canvas moves it to the end, which puts it on top; the other two keep
    // their order.
    EXPECT_EQ(view->canvasesOrderedForRendering(), (std::vector<QMCanvas *>{second.get(), third.get(), canvas.get()}));

    // Overlapping, the selected canvas covers the other one in the picture.
    canvas->setBounds(qm::Rect(0, 0, 100, 100));
    canvas->setBackgroundColor(qm::Color::rgb(1, 0, 0));
    second->setBounds(qm::Rect(50, 50, 100, 100));
    second->setBackgroundColor(qm::Color::rgb(0, 0, 1));
    commit();
    view->setZoom(1);
    // The canvases cover 0 to 100 and 50 to 150 on both axes, so they share the square from 50 to
    // 100, whose middle is (75, 75).
    view->setOffset({75, 75});
    view->scrollToOffset();
    view->refresh();
    const QImage picture = view->grab().toImage();
    const QPointF overlap = view->widgetPointForViewPoint(view->deskViewTransformer()->viewPointForModelPoint({75, 75}));
    EXPECT_EQ(QColor(picture.pixel(overlap.toPoint())), QColor(Qt::red));
    // Only the selection changes here, so the same pixel turning from red to blue comes from the
    // drawing order alone.
    desk->setSelectedCanvases(QMDesk::CanvasSet{second});
    commit();
    view->refresh();
    EXPECT_EQ(QColor(view->grab().toImage().pixel(overlap.toPoint())), QColor(Qt::blue));
}

TEST_F(CanvasViewTest, ScrollBarsStoreTheOffsetAndAnEmptyDeskStaysAtZero)
{
    QMCanvasScrollView scroll;
    scroll.resize(640, 480);
    QMCanvasView &shown = *scroll.canvasView();
    shown.setDocument(document.get());
    setCanvasSize(1000, 800);
    shown.setDesk(desk);
    scroll.show();
    settle();
    const qm::Size visible = shown.geometry()->visibleSize();
    QScrollBar &horizontal = *scroll.horizontalScrollBar();
    QScrollBar &vertical = *scroll.verticalScrollBar();
    // The desk gets a margin of half the visible width, rounded, on both sides, and the range is
    // that total less one visible width. For a visible width of 601 this is 1000 + 2 * 301 - 601 =
    // 1001.
    ASSERT_EQ(horizontal.maximum(), int(1000 + 2 * std::round(visible.width / 2) - visible.width));
    horizontal.setValue(horizontal.maximum() / 2);
    vertical.setValue(0); // the top: the desk's upper edge
    EXPECT_NEAR(shown.offset().x, 500, 1);
    // Desk coordinates grow upwards while the scroll bar grows downwards, so value 0 means y =
    // 800, the full height.
    EXPECT_NEAR(shown.offset().y, 800, 1e-9);
    EXPECT_EQ(document->viewSettingsForDesk(desk.get())->offset(), shown.offset());

    // A wheel event outside the visible rectangle does not scroll.
    QWheelEvent outside(QPointF(-5, -5), scroll.mapToGlobal(QPointF(-5, -5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&scroll, &outside);
    EXPECT_EQ(vertical.value(), 0);
    // The bar stands at its minimum, so only a downward notch can show that the wheel event was
    // taken.
    const QPointF inside = shown.mapTo(&scroll, QPointF(20, 20));
    QWheelEvent over(inside, scroll.mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&scroll, &over);
    EXPECT_GT(vertical.value(), 0);

    const auto empty = document->addNewDesk();
    document->beginChanges();
    empty->deleteCanvases(QMDesk::CanvasSet(empty->canvases().begin(), empty->canvases().end()));
    document->setSelectedDesk(empty);
    document->endChanges();
    if (!empty->canvases().empty())
        GTEST_SKIP() << "a desk keeps its last canvas";
    // With no canvases there is nothing to scroll over, so a reported position of (10, 10) must
    // not end up in the desk's stored settings.
    shown.didScroll({10, 10});
    const qm::Point stored = document->viewSettingsForDesk(empty.get())->offset();
    EXPECT_EQ(stored, qm::Point(0, 0));
}

// The desk moves under a still pointer: what it hovers follows at once, before any move.
TEST_F(CanvasViewTest, AWheelScrollRefreshesTheHoverUnderTheStillPointer)
{
    QMCanvasScrollView scroll;
    scroll.resize(640, 480);
    QMCanvasView &shown = *scroll.canvasView();
    shown.setDocument(document.get());
    setCanvasSize(1000, 800);
    const auto rect = addRectangle(400, 400, 100, 100);
    desk->setSingleSelectedCanvas(canvas);
    shown.setDesk(desk);
    commit();
    scroll.show();
    settle();
    shown.setOffset({450, 450});
    shown.scrollToOffset();
    // The point lies 10 units above the rectangle's lower edge, so a short scroll is enough to
    // take the rectangle away from the pointer.
    const QPointF overRect =
        shown.widgetPointForViewPoint(shown.geometry()->viewPointForModelPoint(qm::Point(450, 410), *canvas));
    movePointer(shown, overRect);
    ASSERT_EQ(shown.geometry()->hoveredGraphic, rect.get());
    // Two notches down move the desk up by 80 points: the pointer is left below the rectangle.
    const QPointF inScroll = shown.mapTo(&scroll, overRect);
    QWheelEvent wheel(inScroll, scroll.mapToGlobal(inScroll), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&scroll, &wheel);
    // No pointer event follows the wheel, so the hover can only have been cleared by the scroll
    // itself.
    EXPECT_EQ(shown.geometry()->hoveredGraphic, nullptr);
}

TEST_F(CanvasViewTest, NamesShrinkToFitTheirCanvasButNotBelowTwoPoints)
{
    struct Case {
        double nameWidth, available, expected;
    };
    // The size is scaled by available / nameWidth, and kept between 2 and the given 11: 100 / 200
    // gives 5.5, 100 / 2000 would give 0.55 and is raised to 2, and a name that fits stays at 11.
    // A name of zero width also gets 11.
    for (const Case &c : {Case{50, 100, 11}, Case{200, 100, 5.5}, Case{2000, 100, 2}, Case{0, 0, 11}})
        EXPECT_DOUBLE_EQ(QMCanvasView::labelFontSizeForName(c.nameWidth, c.available, 11), c.expected) << c.nameWidth;
}

// The name above the canvas reads on the desk by WCAG's level AA (4.5:1), selected or not,
// under a light or a dark application palette.
TEST_F(CanvasViewTest, TheCanvasNameReadsOnTheDeskSelectedOrNotInLightAndDarkPalettes)
{
    canvas->setName(QStringLiteral("Poster"));
    setCanvasSize(200, 150);
    commit();
    view->setZoom(1);
    view->setOffset({100, 75});
    view->scrollToOffset();
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    // The dark palette starts as a copy of the light one, so roles not listed here keep their
    // light values.
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(38, 38, 38));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(235, 235, 235));
    for (const bool isDark : {false, true})
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::string(isDark ? "dark" : "light") + (selected ? ", selected" : ""));
            QApplication::setPalette(isDark ? dark : light);
            desk->setSelectedCanvases(selected ? QMDesk::CanvasSet{canvas} : QMDesk::CanvasSet{});
            commit();
            view->refresh();
            settle();
            const QImage picture = view->grab().toImage();
            // The rectangle is widened to whole pixels and must lie inside the picture before its
            // pixels are measured.
            const QRect title = view->widgetRectForViewRect(view->viewRectOfCanvasTitle(*canvas)).toAlignedRect();
            ASSERT_FALSE(title.isEmpty());
            ASSERT_TRUE(picture.rect().contains(title));
            EXPECT_GE(qmtest::labelContrast(picture, title), 4.5);
        }
    QApplication::setPalette(light);
}

TEST_F(CanvasViewTest, GridLinesComeEveryFiveUnitsUpToZoomSixThenEveryUnit)
{
    struct Case {
        double zoom;
        int lines;        // across 50 units, origin at 0
        double heavyWidth; // the line 25 units (zoom ≤ 6) or 5 units (above) from the origin
    };
    // With a line every 5 units, 50 units hold 50 / 5 + 1 = 11 lines; with one every unit they
    // hold 51.
    for (const Case &c : {Case{1, 11, 0.5}, Case{6, 11, 0.5}, Case{8, 51, 0.5}}) {
        const auto lines = QMCanvasView::gridLines(c.zoom, 50, 0);
        EXPECT_EQ(int(lines.size()), c.lines) << c.zoom;
        EXPECT_DOUBLE_EQ(lines.front().width, 1) << "the origin's line is full width";
        const double heavyAt = c.zoom <= 6 ? 25 : 5;
        for (const auto &line : lines)
            if (std::fabs(line.position + (1 - line.width) / 2 - c.zoom * heavyAt) < 1e-9) {
                EXPECT_DOUBLE_EQ(line.width, c.heavyWidth);
            }
    }
    // Lines are counted from the canvas origin, not from its edge.
    const auto shifted = QMCanvasView::gridLines(8, 10, 3);
    ASSERT_FALSE(shifted.empty());
    // The origin lies 3 units in, so the fourth line is the full-width one, at 3 * 8 = 24.
    EXPECT_DOUBLE_EQ(shifted[3].width, 1);
    EXPECT_DOUBLE_EQ(shifted[3].position, 24);
}

TEST_F(CanvasViewTest, FocusingOnACanvasRectangleOnlyZoomsOut)
{
    setCanvasSize(4000, 3000);
    view->setTargetZoom(2);
    view->setZoom(2);
    view->focusOnCanvas(canvas.get(), qm::Rect(100, 100, 50, 50), 0);
    // The small rectangle would allow a closer zoom, but 2 is kept and only the offset moves, to
    // the rectangle's centre.
    EXPECT_DOUBLE_EQ(view->zoom(), 2);
    EXPECT_EQ(view->offset(), qm::Point(125, 125));
    // An empty rectangle stands for the whole canvas, and 4000 by 3000 brings the zoom down to
    // 0.25.
    view->focusOnCanvas(canvas.get(), qm::Rect(), 0);
    EXPECT_DOUBLE_EQ(view->zoom(), 0.25);
    // The point is a fraction of the canvas size: 0.5 * 4000 and 1 * 3000. The zoom stays as it
    // is.
    view->focusOnNormalizedPoint({0.5, 1}, canvas.get(), 0);
    EXPECT_EQ(view->offset(), qm::Point(2000, 3000));
    EXPECT_DOUBLE_EQ(view->zoom(), 0.25);
}

TEST_F(CanvasViewTest, TheSymbolPreviewAppearsOnlyOverCanvasesThatMayPlaceTheSymbol)
{
    QMBytecodeSymbolCompiler::install();
    canvas->setBounds(qm::Rect(0, 0, 100, 100));
    const auto provider = addCanvas(QStringLiteral("Provider"), qm::Size(40, 40));
    provider->setBounds(qm::Rect(300, 0, 40, 40));
    // The provider shows this canvas through a symbol: placing the provider there would loop.
    const auto used = addCanvas(QStringLiteral("Used"), qm::Size(100, 100));
    used->setBounds(qm::Rect(0, 200, 100, 100));
    commit();
    auto mark = QMRectangle::rectangleWithCanvas(provider.get());
    mark->setFrame(qm::Rect(0, 0, 40, 40));
    // The blue fill makes the preview recognisable by colour in the overlay.
    mark->setFill(color(0, 0, 1));
    provider->rootGroup()->addGraphic(mark);
    auto placed = QMSymbol::symbolWithCanvas(provider.get());
    placed->setFrame(qm::Rect(30, 30, 10, 10));
    provider->rootGroup()->addGraphic(placed);
    placed->setSymbolProviderID(used->symbolProviderID());
    commit();
    view->setZoom(1);
    view->setTool(10);
    view->setSymbolProviderIDForNewSymbol(provider->symbolProviderID());

    struct Case {
        qm::Point desk;
        QMCanvas *expected;
    };
    // The points lie in turn on the plain canvas, on the one the provider already shows, on the
    // provider itself, and on bare desk. Only the first may take the symbol.
    for (const Case &c : {Case{{50, 50}, canvas.get()}, Case{{50, 250}, nullptr}, Case{{320, 20}, nullptr},
                          Case{{200, 150}, nullptr}}) {
        // Centring the view on the case's point keeps the pointer inside the view wherever that
        // point lies on the desk.
        view->setOffset(c.desk);
        view->scrollToOffset();
        const qm::Point at = view->deskViewTransformer()->viewPointForModelPoint(c.desk);
        movePointer(*view, view->widgetPointForViewPoint(at));
        EXPECT_EQ(view->symbolPreviewCanvas(), c.expected) << c.desk.x << ", " << c.desk.y;
        // The overlay is checked as well as the reported canvas: blue near the pointer when there
        // is a preview, transparent when there is none.
        const auto overlay = view->renderInterfaceOverlay();
        ASSERT_TRUE(overlay);
        const QPointF pixel = view->widgetPointForViewPoint(at);
        const Rgba shown = Rgba::fromPremultiplied(overlay->pixelAt(int(pixel.x()) + 3, int(pixel.y()) + 3));
        EXPECT_EQ(shown, c.expected ? kBlue : kTransparent) << c.desk.x << ", " << c.desk.y;
    }
    view->setTool(0);
    // Going back to tool 0 also drops the provider chosen for the new symbol.
    EXPECT_EQ(view->symbolProviderIDForNewSymbol(), nullptr);
    QMBytecodeSymbolCompiler::uninstall();
}

} // namespace
