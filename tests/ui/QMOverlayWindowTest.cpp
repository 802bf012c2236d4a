/*
 * Checks an overlay window that draws on behalf of a host view: where its frame lands on the
 * screen, that clicks pass through it, and what remains once the host is gone. The stub host only
 * hands out a settable rectangle, orientation and red square. A test sets these, makes the overlay
 * for the host and calls refreshOverlay, which reads them and shows the window. The red pixels
 * found in a grab of the overlay then tell whether the painting was mapped to the same screen
 * place as the frame.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "ui/QMOverlayWindow.h"
#include "ui/QMOverlayWindowHostView.h"

namespace {

// A host that asks for a rectangle and paints a 6 × 6 red square in its own coordinates.
class OverlayHost : public QWidget, public QMOverlayWindowHostView {
public:
    using QWidget::QWidget;
    QRectF rect;
    QPointF square;
    // True means y runs down from the host's top edge, false means y runs up from its bottom edge;
    // rect and square must be given in the matching sense.
    bool flipped = true;

    QWidget *overlayHostWidget() override { return this; }
    QRectF overlayWindowRect() override { return rect; }
    bool isFlipped() const override { return flipped; }
    void drawOverlayWindow(QPainter &painter) override { painter.fillRect(QRectF(square, QSizeF(6, 6)), Qt::red); }
};

// Where the red pixels of the overlay lie on the screen.
QRect redOnScreen(QMOverlayWindow &overlay)
{
    // The widget is rendered directly instead of being read off the screen, so parts beyond the
    // screen's edge are still found.
    const QImage image = overlay.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 50)
                found |= QRect(x, y, 1, 1);
        }
    // Image pixels are added to the global position one for one, which assumes a device pixel
    // ratio of 1. A null result means that no red was painted.
    return found.isNull() ? found : found.translated(overlay.mapToGlobal(QPoint(0, 0)));
}

TEST(OverlayWindow, FramesFollowTheHostAndOnlyTheTopEdgeIsKeptInTheAvailableArea)
{
    QWidget window;
    window.setGeometry(120, 160, 700, 500);
    // The host sits away from the window's corner, so mixing up host, window and screen
    // coordinates would shift the results.
    auto *host = new OverlayHost(&window);
    host->setGeometry(40, 50, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    const QPoint origin = host->mapToGlobal(QPoint(0, 0));

    struct Case {
        const char *name;
        QRect onScreen; // the rectangle the host asks for, in screen coordinates
        QRect frame;    // the overlay's frame
    };
    const int top = available.top();
    // Only the top edge is cut: 80 high starting 15 above the area gives a frame 65 high at the
    // area's top, with the bottom edge unmoved. The other cases keep their full size even where
    // they leave the area.
    const Case cases[] = {
        {"inside", QRect(origin + QPoint(10, 20), QSize(100, 50)), QRect(origin + QPoint(10, 20), QSize(100, 50))},
        {"15 above", QRect(origin.x() + 10, top - 15, 100, 80), QRect(origin.x() + 10, top, 100, 65)},
        {"beyond the left", QRect(available.left() - 30, origin.y(), 90, 40),
         QRect(available.left() - 30, origin.y(), 90, 40)},
        {"beyond right and bottom", QRect(available.right() - 20, available.bottom() - 10, 60, 50),
         QRect(available.right() - 20, available.bottom() - 10, 60, 50)},
    };
    for (const bool flipped : {true, false}) {
        host->flipped = flipped;
        QMOverlayWindow *overlay = QMOverlayWindow::overlayWindowWithHostView(host);
        EXPECT_EQ(overlay->hostView(), host);
        EXPECT_FALSE(overlay->isVisible());
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flipped ? ", flipped host" : ", unflipped host"));
            // In host coordinates: down from the top edge, or up from the bottom edge.
            const QRect local = c.onScreen.translated(-origin);
            // For the first case the local rectangle is 10, 20, 100 × 50 in a host 200 high, so
            // the unflipped y is 200 - 20 - 50 = 130.
            host->rect = flipped ? QRectF(local) : QRectF(local.x(), host->height() - local.y() - local.height(),
                                                          local.width(), local.height());
            // The square near the rectangle's bottom-left corner, visible in every case.
            const QPoint squareOnScreen = c.onScreen.bottomLeft() + QPoint(2, -8);
            const QPoint squareLocal = squareOnScreen - origin;
            // The extra 6 is the square's height, since an unflipped y names its lower edge. In
            // the first case the square's top is 61 down, giving 200 - 61 - 6 = 133.
            host->square = flipped ? QPointF(squareLocal) : QPointF(squareLocal.x(), host->height() - squareLocal.y() - 6);
            overlay->refreshOverlay();
            EXPECT_TRUE(overlay->isVisible());
            EXPECT_EQ(overlay->overlayFrame(), QRectF(c.frame));
            // The reported frame and the widget's real geometry are compared separately, as one
            // could be right without the other.
            EXPECT_EQ(QRect(overlay->mapToGlobal(QPoint(0, 0)), overlay->size()), c.frame);
            EXPECT_EQ(redOnScreen(*overlay), QRect(squareOnScreen, QSize(6, 6)));
        }
        delete overlay;
    }
}

TEST(OverlayWindow, ClicksGoThroughToTheViewsUnderneath)
{
    QWidget window;
    window.resize(400, 300);
    auto *host = new OverlayHost(&window);
    host->setGeometry(0, 0, 400, 300);
    auto *button = new QPushButton(QStringLiteral("Under"), &window);
    button->setGeometry(100, 100, 120, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &QPushButton::clicked);
    host->rect = QRectF(0, 0, 400, 300);
    QMOverlayWindow *overlay = QMOverlayWindow::overlayWindowWithHostView(host);
    overlay->refreshOverlay();
    // The lookup passes over widgets that are transparent to the mouse, so this fails before the
    // click if the overlay would catch it.
    ASSERT_EQ(window.childAt(button->geometry().center()), button) << "the overlay is found, not the button";
    // Through the window system, which finds the widget under the pointer.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, button->geometry().center());
    QApplication::processEvents();
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_NE(QApplication::focusWidget(), overlay);
}

TEST(OverlayWindow, AHostThatWentDrawsNothing)
{
    QWidget window;
    window.resize(200, 200);
    auto *host = new OverlayHost(&window);
    // The square keeps its default place at 0, 0 inside this rectangle, so a drawing left over
    // from the deleted host would show up as red.
    host->rect = QRectF(0, 0, 50, 50);
    window.show();
    QMOverlayWindow *overlay = QMOverlayWindow::overlayWindowWithHostView(host);
    overlay->refreshOverlay();
    delete host;
    EXPECT_EQ(overlay->hostView(), nullptr);
    overlay->refreshOverlay();
    EXPECT_TRUE(overlay->overlayFrame().isEmpty());
    EXPECT_TRUE(redOnScreen(*overlay).isNull());
}

} // namespace
