/*
 * Opens document windows and reads back the geometry, flags, hover state and opacity of the title
 * bar they draw for themselves. The helper of the fixture stores the setting for that bar before
 * it opens a window, so a test that wants the system's decorations opens its window directly.
 * Events go straight to the lights, and settle() runs between an action and the state read after
 * it. The frame of the title is checked apart, through a static function that needs no window.
 */
#include "ui/shell/ShellTestSupport.h"

#include <QEnterEvent>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "ui/shell/QMWindowFullscreenView.h"
#include "ui/shell/QMWindowTitleView.h"
#include "ui/shell/QMWindowTrafficLight.h"

namespace {

class TitleBarChromeTest : public ShellTest {
protected:
    QMDocumentWindow *openWindowWithOwnTitleBar()
    {
        QSettings().setValue(QString::fromLatin1(QMDocumentWindow::kOwnTitleBarSetting), true);
        QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
        settle();
        return window;
    }
};

TEST_F(TitleBarChromeTest, TitleFrameIsCentredClearOfTheLightsAndLimited)
{
    // A 200 wide title gets a frame of 202 starting at (1000 - 200) / 2 = 400, or 9 further right
    // with the icon. A 2000 wide one is held between 68 and 965; the icon moves the left limit to
    // 87, which costs 19 of the width.
    struct Case {
        double titleWidth;
        bool icon;
        qm::Rect frame;
    };
    const qm::Rect bar(0, 0, 1000, 600);
    const Case cases[] = {
        {200, false, {400, 580, 202, 18}},
        {200, true, {409, 580, 202, 18}},
        {2000, false, {68, 580, 897, 18}},
        {2000, true, {87, 580, 878, 18}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMWindowTitleView::titleFrame(bar, c.titleWidth, c.icon), c.frame) << c.titleWidth << c.icon;
}

TEST_F(TitleBarChromeTest, SystemDecorationsStayTheDefault)
{
    // Opened without writing the setting, so a value left behind by another test would fail here.
    QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
    EXPECT_FALSE(window->hasOwnTitleBar());
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(TitleBarChromeTest, LightsHoverTogetherAndCloseOnlyWhenReleasedInside)
{
    QMDocumentWindow *window = openWindowWithOwnTitleBar();
    ASSERT_TRUE(window->hasOwnTitleBar());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    QMWindowTrafficLight *close = window->trafficLight(0), *minimise = window->trafficLight(1),
                         *zoom = window->trafficLight(2);
    EXPECT_EQ(close->geometry(), QRect(5, 3, 25, 18));
    EXPECT_EQ(zoom->geometry(), QRect(45, 3, 25, 18));
    // Wherever earlier tests left the pointer, it is away from the lights.
    for (QMWindowTrafficLight *light : {close, minimise, zoom}) {
        QEvent away(QEvent::Leave);
        QApplication::sendEvent(light, &away);
    }
    EXPECT_FALSE(close->isTrafficLightGroupHovered());
    QEnterEvent enter(QPointF(10, 9), QPointF(10, 9), minimise->mapToGlobal(QPointF(10, 9)));
    QApplication::sendEvent(minimise, &enter);
    for (QMWindowTrafficLight *light : {close, minimise, zoom})
        EXPECT_TRUE(light->isTrafficLightGroupHovered()) << light->objectName().toStdString();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(minimise, &leave);
    EXPECT_FALSE(close->isTrafficLightGroupHovered());

    // An unsaved change: the close path asks, and Cancel keeps the window.
    QMDocument &document = *window->document();
    document.beginChanges();
    document.selectedDesk()->canvases().front()->setName(QStringLiteral("Changed"));
    document.endChanges();
    document.undoManager()->closeEventGroup();
    settle();
    // Without a registered change the close path would have nothing to ask about, and the Cancel
    // case below would prove nothing.
    ASSERT_TRUE(window->isDocumentEdited());
    // Released outside the light: nothing.
    QTest::mousePress(close, Qt::LeftButton, {}, QPoint(12, 9));
    EXPECT_TRUE(close->isHighlighted());
    // The point lies outside the 25 by 18 light, but QTest sends the release to the widget it is
    // given, so the light itself has to compare the position.
    QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(60, 40));
    settle();
    EXPECT_FALSE(close->isHighlighted());
    EXPECT_TRUE(window->isVisible());
    {
        // Has to exist before the click and outlive settle(), so that it is there whenever the
        // alert comes up.
        AlertAnswerer answerer("cancel");
        QTest::mousePress(close, Qt::LeftButton, {}, QPoint(12, 9));
        QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(12, 9));
        settle();
        EXPECT_EQ(answerer.alerts, 1);
    }
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->titleView()->isEdited());
}

TEST_F(TitleBarChromeTest, TitleAndFullScreenIconFadeWhenTheWindowIsNotKey)
{
    QMDocumentWindow *window = openWindowWithOwnTitleBar();
    window->activateWindow();
    settle();
    ASSERT_TRUE(window->isActiveWindow());
    EXPECT_DOUBLE_EQ(window->titleView()->titleTextColor().alpha, QMStylebook::tabTitleColor().alpha);
    EXPECT_DOUBLE_EQ(window->fullscreenView()->iconOpacity(), 1.0);
    // A second window takes the activation away; the faded values mean nothing unless that worked,
    // hence the assertion before them.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    settle();
    ASSERT_FALSE(window->isActiveWindow());
    EXPECT_DOUBLE_EQ(window->titleView()->titleTextColor().alpha, QMStylebook::tabTitleColor().alpha * 0.7);
    EXPECT_DOUBLE_EQ(window->fullscreenView()->iconOpacity(), 0.6);
    EXPECT_EQ(window->titleView()->title(), window->windowTitle());
    // The same left limit as in the over-wide cases without an icon above.
    EXPECT_GE(window->titleView()->x(), 68);
}

} // namespace
