/*
 * Drives the shared preview controller against real document windows: how the preview window sizes
 * itself, which pixels its view paints, what a click in it does to the canvas view, how page
 * resources are found by address, and when the web mode is offered. A test that needs a window
 * opens one, names its canvas view as the active one and then toggles the preview. The controller
 * and its page renderer are shared by the whole process, so the fixture's tear-down has to put
 * them back. After a change the tests call settle() before they look at the preview.
 */
#include "ui/shell/ShellTestSupport.h"

#include <QScrollArea>

#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "common/CanvasPlacementTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "graphics/QMOval.h"
#include "codegen/web/QMCodeSVG.h"
#include "library/QMColor.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/qt/QtImage.h"
#include "ui/shell/QMPreviewController.h"
#include "ui/shell/QMPreviewResources.h"
#include "ui/shell/QMPreviewView.h"

namespace {

// Counts nearly pure red pixels. Antialiased edge pixels drop out (half-covered red over white is
// about 255, 128, 128 and fails the green limit), so callers compare with zero or a low bound, not
// with the exact area of the shape.
int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 240 && c.green() < 20 && c.blue() < 20;
        }
    return count;
}

class PreviewWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Library colours with their values.
        QMStandardLibraryItemMaker::install();
    }
    void TearDown() override
    {
        // Hidden only when it shows: the call is a toggle and would open a preview that is already
        // closed.
        QMPreviewController &preview = QMPreviewController::shared();
        if (preview.isPreviewWindowVisible())
            preview.togglePreviewWindow();
        preview.setActiveCanvasView(nullptr);
        // Set on the class rather than on a window, so a renderer installed by one test would
        // otherwise serve the next.
        QMPreviewController::setPageRenderer(nullptr);
        ShellTest::TearDown();
        // A chosen target seeds new documents: later tests expect the default.
        qm::UserDefaults::standardUserDefaults().setInteger(2, QStringLiteral("target"));
    }
    // A window whose only canvas has that size and an oval, previewed.
    QMDocumentWindow *openWindowWithCanvas(qm::Size size)
    {
        QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
        QMDocument &document = *window->document();
        const auto canvas = document.selectedDesk()->canvases().front();
        const auto red = document.library()->addColorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
        auto oval = QMOval::ovalWithCanvas(canvas.get());
        document.beginChanges();
        canvas->setSize(size);
        oval->setFill(red);
        canvas->rootGroup()->addGraphic(oval);
        // The oval covers the middle half in each direction. On a 120 by 80 canvas it sits at (30,
        // 20), 60 by 40, with an area of about 1885, far above the 400 red pixels the tests ask
        // for, and its corners leave background to compare with.
        qmtest::placeInCanvasSpace(*oval, qm::Rect(size.width / 4, size.height / 4, size.width / 2, size.height / 2));
        document.endChanges();
        QMPreviewController::shared().setActiveCanvasView(window->canvasView());
        settle();
        return window;
    }
    static void resizeCanvas(QMDocument &document, qm::Size size)
    {
        document.beginChanges();
        document.selectedDesk()->canvases().front()->setSize(size);
        document.endChanges();
    }
};

TEST_F(PreviewWindowTest, FitsTheCanvasKeepsASmallerSizeAndStartsAtLeast200By100)
{
    QMDocumentWindow *window = openWindowWithCanvas(qm::Size(50, 40));
    QMPreviewController &preview = QMPreviewController::shared();
    preview.togglePreviewWindow();
    settle();
    QWidget *previewWindow = preview.previewWindow();
    EXPECT_TRUE(preview.isPreviewWindowVisible());
    // The canvas of 50 by 40 is smaller than both limits, so here the minimum decides the size and
    // not the canvas.
    EXPECT_GE(previewWindow->width(), 200);
    EXPECT_GE(previewWindow->height(), 100);
    // Non-web targets: no mode switch.
    EXPECT_FALSE(preview.switchView()->isVisible());
    resizeCanvas(*window->document(), qm::Size(400, 300));
    settle();
    EXPECT_GE(previewWindow->width(), 400);
    EXPECT_GE(previewWindow->height(), 300);
    // Smaller than the canvas of 400 by 300 on purpose: a window that refitted itself on the next
    // edit would grow and be noticed.
    previewWindow->resize(250, 180);
    settle();
    // An edit that keeps the canvas's size keeps the user's size.
    QMDocument &document = *window->document();
    document.beginChanges();
    document.selectedDesk()->canvases().front()->setName(QStringLiteral("Renamed"));
    document.endChanges();
    settle();
    EXPECT_EQ(previewWindow->size(), QSize(250, 180));
    // Twenty points wider than before is enough to end the user's size: the window has to go from
    // 250 to at least 420.
    resizeCanvas(document, qm::Size(420, 300));
    settle();
    EXPECT_GE(previewWindow->width(), 420);
}

TEST_F(PreviewWindowTest, BitmapModeShowsTheRenderersPictureOfTheVisiblePartAndBlankWithoutWindow)
{
    QMDocumentWindow *window = openWindowWithCanvas(qm::Size(120, 80));
    QMPreviewController &preview = QMPreviewController::shared();
    preview.togglePreviewWindow();
    settle();
    QMPreviewView *view = preview.previewView();
    // One view pixel for each canvas point. The pixel comparison and the coordinates used below
    // depend on it.
    ASSERT_EQ(view->size(), QSize(120, 80));
    const auto canvas = window->document()->selectedDesk()->canvases().front();
    const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(canvas->renderer());
    ASSERT_TRUE(renderer);
    QImage expected = qm::toQImage(renderer->imageForRect(qm::Rect(0, 0, 120, 80), 1, 3))
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage shown = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    shown.setDevicePixelRatio(1);
    ASSERT_EQ(shown.size(), expected.size());
    // A pixel differs when red, green or blue is off by more than 2, which leaves room for
    // rounding in blending and format conversion. No such pixel is allowed.
    int different = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            different += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2
                         || std::abs(qBlue(a) - qBlue(b)) > 2;
        }
    EXPECT_EQ(different, 0);
    // Two blank pictures would also match, so the oval has to be there.
    EXPECT_GT(redPixels(shown), 400);
    // A part scrolled out of view is not rendered: only the rectangle asked for.
    const QImage part = QMPreviewView::renderVisiblePart(*canvas, QRect(60, 0, 60, 40), 1);
    EXPECT_EQ(part.size(), QSize(60, 40));
    // The part begins at x 60, so its pixel (0, 39) is (60, 39) of the whole, next to the oval's
    // centre. A part drawn from the canvas's origin would show background there.
    EXPECT_EQ(part.pixelColor(0, 39), expected.pixelColor(60, 39));
    // No document window active: blank.
    preview.setActiveCanvasView(nullptr);
    settle();
    EXPECT_EQ(redPixels(view->grab().toImage()), 0);
}

TEST_F(PreviewWindowTest, AClickAtTheCentreFocusesTheCanvasViewThere)
{
    QMDocumentWindow *window = openWindowWithCanvas(qm::Size(120, 80));
    QMPreviewController &preview = QMPreviewController::shared();
    preview.togglePreviewWindow();
    settle();
    QMCanvasView *canvasView = window->canvasView();
    canvasView->setZoom(4);
    settle();
    QMPreviewView *view = preview.previewView();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(60, 40));
    // Checked without settling: the click is delivered synchronously, so the animation must be
    // running when mouseClick returns.
    EXPECT_TRUE(canvasView->isAnimating());
    const QDeadlineTimer deadline(20000);
    // Runs the event loop until the animation ends. The deadline of 20 seconds keeps a stuck
    // animation from hanging the run, and the check after the loop then reports it.
    while (canvasView->isAnimating() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(canvasView->isAnimating());
    // The canvas's centre is in the middle of the view.
    const auto canvas = window->document()->selectedDesk()->canvases().front();
    // Two steps: the canvas's transformer takes the model point to view coordinates, and the
    // canvas view takes those to widget pixels, which can be compared with its width and height.
    const QPointF centre = canvasView->widgetPointForViewPoint(
        canvasView->canvasViewTransformerForCanvas(canvas.get())->viewPointForModelPoint(qm::Point(60, 40)));
    EXPECT_NEAR(centre.x(), canvasView->width() / 2.0, 2);
    EXPECT_NEAR(centre.y(), canvasView->height() / 2.0, 2);
}

TEST_F(PreviewWindowTest, ServesResourcesByNameWithTheirTypes)
{
    QMCodeResources resources;
    resources[QStringLiteral("index.svg")] = QStringLiteral("<svg/>");
    resources[QStringLiteral("image.png")] = QByteArray("PNGDATA");
    const QMPreviewResources page(resources, QStringLiteral("index.svg"));
    EXPECT_EQ(page.mainResourceURL(), QStringLiteral("halvorin://index.svg"));
    EXPECT_EQ(page.dataForURL(QStringLiteral("halvorin://index.svg")), QByteArray("<svg/>"));
    EXPECT_EQ(page.dataForURL(QStringLiteral("halvorin://index.svg/image.png")), QByteArray("PNGDATA"));
    // What a failed lookup returns, compared byte for byte below. The last address tried has an x
    // where the valid one has its slash, so matching the prefix and the length alone would not be
    // enough to reject it.
    const QByteArray caution = QMPreviewResources::cautionImageData();
    EXPECT_TRUE(QImage::fromData(caution, "PNG").width() > 0);
    // Missing, shorter than the main address or another address: the caution image.
    for (const char *url : {"halvorin://index.svg/missing.png", "halvorin://x", "halvorin://other.svg/image.png",
                            "halvorin://index.svgximage.png"})
        EXPECT_EQ(page.dataForURL(QString::fromLatin1(url)), caution) << url;
    struct Case {
        const char *url;
        const char *type;
    };
    // The extension alone decides, as these are bare names without a scheme. A .tiff name gets
    // image/png, not a type of its own.
    const Case types[] = {{"a.png", "image/png"},      {"a.gif", "image/gif"},     {"a.jpg", "image/jpeg"},
                          {"a.html", "text/html"},     {"a.css", "text/css"},      {"a.js", "text/javascript"},
                          {"a.svg", "image/svg+xml"},  {"a.tiff", "image/png"}};
    for (const Case &c : types)
        EXPECT_EQ(QMPreviewResources::mimeTypeForURL(QString::fromLatin1(c.url)), QString::fromLatin1(c.type)) << c.url;
}

TEST_F(PreviewWindowTest, WebTargetsShowTheSwitchAndThePageImage)
{
    QMCodeSVG::install();
    // Answers at once with a plain image of the requested size, blue if the page has resources and
    // black if it has none. A blue preview thus shows both that the page renderer was used and
    // that it was given resources.
    QMPreviewController::setPageRenderer([](const QMPreviewResources &page, qm::Size size, std::function<void(QImage)> done) {
        QImage image(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
        image.fill(page.resources().empty() ? Qt::black : Qt::blue);
        done(image);
    });
    QMDocumentWindow *window = openWindowWithCanvas(qm::Size(120, 80));
    QMPreviewController &preview = QMPreviewController::shared();
    window->document()->setOperatingSystem(2);
    preview.togglePreviewWindow();
    settle();
    EXPECT_FALSE(preview.switchView()->isVisible()) << window->document()->operatingSystem();
    // Changed while the preview is open: the switch has to appear without the window being toggled
    // again.
    window->document()->setOperatingSystem(32);
    settle();
    EXPECT_TRUE(preview.switchView()->isVisible());
    EXPECT_TRUE(preview.showWebView());
    // The oval starts at x 30, so in bitmap mode this pixel would be background.
    EXPECT_EQ(preview.previewView()->grab().toImage().pixelColor(10, 10), QColor(Qt::blue));
    // The target stays at 32, so the preference alone brings the bitmap back.
    preview.setPreferWebView(false);
    settle();
    EXPECT_GT(redPixels(preview.previewView()->grab().toImage()), 400);
}

} // namespace
