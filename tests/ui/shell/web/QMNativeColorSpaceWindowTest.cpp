// The preview's web mode: the generated page loads through the "halvorin" scheme into the hidden
// web view, and its capture is what the web engine draws of the same document. The oracle is
// rsvg-convert on the generator's picture fixtures, under the generator's own tolerances.
#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QDeadlineTimer>
#include <QPainter>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "canvas/render/OracleTestSupport.h"
#include "codegen/web/SvgRenderFixturesTestSupport.h"
#include "ui/shell/QMPreviewResources.h"
#include "ui/shell/web/QMNativeColorSpaceWindow.h"
#include "ui/shell/web/QMSimulatedURLProtocol.h"

namespace {

// The capture of the page at that size, once the window has delivered it.
QImage webCapture(const QMPreviewResources &page, qm::Size size)
{
    // The callback writes to these locals by reference while the loop below runs events. On
    // timeout the capture stays null, and so does the returned image. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    bool delivered = false;
    QImage capture;
    QMNativeColorSpaceWindow::shared().renderPage(page, size, [&](QImage image) {
        capture = std::move(image);
        delivered = true;
    });
    const QDeadlineTimer deadline(120000);
    while (!delivered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(delivered) << "no capture of " << page.mainResource().toStdString();
    // With a ratio of 1, sizes and drawing count image pixels, so the capture can be compared with
    // pictures that never had a screen ratio.
    capture.setDevicePixelRatio(1);
    return capture.convertToFormat(QImage::Format_ARGB32);
}

// The picture over white, as the preview shows a page.
QImage onWhite(const QImage &picture)
{
    QImage result(picture.size(), QImage::Format_ARGB32);
    result.fill(Qt::white);
    // The painter is a temporary and ends with this statement, before the result is returned.
    // Transparent areas turn white, and half-transparent black turns mid grey.
    QPainter(&result).drawImage(0, 0, picture);
    return result;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The base class supplies the fixtures, the canvas they build on and the generator call; this
// class adds no state of its own.
class NativeColorSpaceWindowTest : public SvgRenderFixtureTest {};

TEST_F(NativeColorSpaceWindowTest, WebModeDrawsWhatRsvgConvertDrawsOfTheGeneratedDocument)
{
    if (!qmtest::hasTool(QStringLiteral("rsvg-convert")))
        GTEST_SKIP() << "rsvg-convert is not installed";
    QTemporaryDir dir;
    const std::vector<Fixture> all = fixtures();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The order matters: start a fixture, let it build its drawing, then generate code from
        // the result. The canvas is read again below for the capture's size.
        startFixture();
        all[i].build(*this);
        const auto code = generated();
        ASSERT_TRUE(code);
        // One folder per fixture, f0, f1 and so on, so that a picture written for one cannot stand
        // in for a file another lacks.
        const QString folder = dir.filePath(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(writeResources(*code, folder));
        const QString png = folder + QStringLiteral("/rsvg.png");
        QString errors;
        qmtest::runTool(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), png, folder + QLatin1Char('/') + code->mainResource()},
                        {}, &errors);
        // The tool's success is judged by whether its picture loads; its error output only goes
        // into the failure message.
        const QImage rsvg = QImage(png);
        ASSERT_FALSE(rsvg.isNull()) << all[i].name << ": " << errors.toStdString();
        const QImage web = webCapture(QMPreviewResources(code->resources(), code->mainResource()), canvas->size());
        const QImage oracle = onWhite(rsvg);
        dumpForInspection(QString::fromLatin1(all[i].name) + QStringLiteral("-web"), web, oracle);
        // Sizes are checked first, since a pixel comparison means little between pictures of
        // different sizes. A capture that timed out is null and stops here too.
        ASSERT_EQ(web.size(), oracle.size()) << all[i].name;
        // Each fixture brings both limits: the tolerance for the comparison and the share that may
        // lie outside it. Exact equality is not asked of two different renderers.
        const ImageDifference d = compareImages(web, oracle, all[i].tolerance);
        EXPECT_LE(d.outsideShare, all[i].share) << all[i].name << ": " << d.describe().toStdString();
    }
}

TEST_F(NativeColorSpaceWindowTest, ServesThePagesResourcesAndTheCautionImageForAMissingOne)
{
    // A name with capitals: the engine lower-cases the host the main resource stands in.
    QImage green(16, 16, QImage::Format_ARGB32);
    green.fill(QColor(0, 160, 0));
    QMCodeResources resources;
    // The green picture covers x 0 to 15 and the missing one x 40 to 71, which leaves a gap
    // between them where only the page's background shows.
    resources[QStringLiteral("Page.svg")] = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"80\" height=\"40\">"
        "<image xlink:href=\"images/green.png\" x=\"0\" y=\"0\" width=\"16\" height=\"16\"/>"
        "<image xlink:href=\"images/missing.png\" x=\"40\" y=\"0\" width=\"32\" height=\"32\"/></svg>");
    resources[QStringLiteral("images/green.png")] = pngOf(green);
    const QImage web = webCapture(QMPreviewResources(resources, QStringLiteral("Page.svg")), qm::Size(80, 40));
    ASSERT_EQ(web.size(), QSize(80, 40));
    // The middle of the green picture, away from edges that scaling or smoothing could touch.
    EXPECT_EQ(web.pixelColor(8, 8), QColor(0, 160, 0));
    // The caution image is brought to the 32 by 32 box of the missing picture and laid over white,
    // to match the area copied from the capture. Two different scalers are at work, hence a
    // tolerance instead of equality.
    const QImage caution = onWhite(QImage::fromData(QMPreviewResources::cautionImageData(), "PNG").scaled(32, 32));
    const ImageDifference d = compareImages(web.copy(40, 0, 32, 32), caution, 24);
    EXPECT_LE(d.outsideShare, 0.05) << d.describe().toStdString();
    // This point lies right of the green picture and left of the missing one, so neither may have
    // spilled over.
    EXPECT_EQ(web.pixelColor(30, 30), QColor(Qt::white));
}

TEST_F(NativeColorSpaceWindowTest, NoOtherProfileSeesTheScheme)
{
    // Make sure the preview's profile exists and serves.
    QMCodeResources resources;
    resources[QStringLiteral("p.svg")] = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    webCapture(QMPreviewResources(resources, QStringLiteral("p.svg")), qm::Size(10, 10));
    // The resources are set on the handler directly, so the address requested below names a page
    // it holds. A failed load then speaks for the profile and not for an absent page.
    QMNativeColorSpaceWindow::shared().protocol()->setResources(QMPreviewResources(resources, QStringLiteral("p.svg")));
    // Tries the default profile and a newly made one. The new one belongs to the application
    // object, so it outlives the page created on it in the loop.
    for (QWebEngineProfile *profile : {QWebEngineProfile::defaultProfile(), new QWebEngineProfile(QCoreApplication::instance())}) {
        QWebEnginePage page(profile);
        // Empty until the load ends, which keeps a load that never finished apart from one that
        // finished with a failure.
        std::optional<bool> loaded;
        QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
        page.load(QUrl(QStringLiteral("halvorin://p.svg")));
        const QDeadlineTimer deadline(60000);
        while (!loaded && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_FALSE(*loaded);
    }
}

TEST_F(NativeColorSpaceWindowTest, DoesNotKeepTheApplicationRunningAfterItsLastWindow)
{
    QMCodeResources resources;
    resources[QStringLiteral("p.svg")] = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
    webCapture(QMPreviewResources(resources, QStringLiteral("p.svg")), qm::Size(10, 10));
    // The test proves something only while this window counts as visible, because a hidden one
    // would not hold up the quit in any case.
    ASSERT_TRUE(QMNativeColorSpaceWindow::shared().isVisible());
    // The application quits by itself only from its event loop.
    QWidget document;
    document.show();
    // A zero timer fires once exec() is running, so the last ordinary window closes inside the
    // event loop.
    QTimer::singleShot(0, &document, [&document] { document.close(); });
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    // If the application does not quit by itself, this ends the loop after ten seconds with code
    // 3, and the comparison with 0 fails instead of the test hanging.
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    stillRunning.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(SimulatedURLProtocolTest, MapsTheRequestedAddressToThePagesOwn)
{
    // Left empty, since the mapping depends on the main resource's name alone.
    QMCodeResources resources;
    const QMPreviewResources page(resources, QStringLiteral("myCanvas.svg"));
    struct Case {
        const char *requested;
        const char *expected;
    };
    // A host that matches the main resource apart from case takes on its spelling, so mycanvas.svg
    // becomes myCanvas.svg; a different host stays as it is. A lone trailing slash is dropped, and
    // the path is percent-decoded, so a%20b.png becomes "a b.png".
    const Case cases[] = {
        {"halvorin://mycanvas.svg/", "halvorin://myCanvas.svg"},
        {"halvorin://mycanvas.svg", "halvorin://myCanvas.svg"},
        {"halvorin://mycanvas.svg/images/a%20b.png", "halvorin://myCanvas.svg/images/a b.png"},
        {"halvorin://other.svg/images/a.png", "halvorin://other.svg/images/a.png"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMSimulatedURLProtocol::resourceURLForRequest(QUrl(QString::fromLatin1(c.requested)), page),
                  QString::fromLatin1(c.expected))
            << c.requested;
}

} // namespace
