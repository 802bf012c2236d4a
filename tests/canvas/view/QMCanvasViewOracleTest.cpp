// The canvas view's picture against the canvas renderer drawing the visible rectangle
// straight into one bitmap, compared with ImageMagick: tiles must join without seams, sit
// where the geometry puts them and show the resolution the display mode asks for.
#include <cmath>

#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "CanvasViewTestSupport.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/view/QMCanvasGLSurface.h"
#include "common/XSessionTestSupport.h"
#include "common/ExternalTool.h"
#include "graphics/QMSymbol.h"
#include "platform/qt/QtImage.h"

namespace {

class CanvasViewOracleTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        QMBytecodeSymbolCompiler::install();
        document->startObservingChanges();
        setCanvasSize(2000, 1500);
        canvas->setBackgroundColor(qm::Color::rgb(1, 1, 0.9));
        // Everything straddles the tile edges at 512 and 1024 points (256 and 170.7 at scales 2, 3).
        addRect(qm::Rect(230, 180, 400, 60), color(0.9, 0.1, 0.1));
        auto gradientOval = addOval(qm::Rect(480, 230, 300, 250), gradient(color(0, 0.4, 1), color(1, 0.8, 0)));
        gradientOval->setFillGradientType(0);
        auto shaded = addRect(qm::Rect(300, 420, 240, 120), color(0.1, 0.6, 0.2));
        shaded->setFillOuterShadow(shadow(color(0, 0, 0), 6, -6, 10, 0.6));
        QImage pattern(40, 30, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x)
                pattern.setPixel(x, y, qRgb(x * 6, y * 8, ((x / 5 + y / 5) % 2) * 255));
        addRect(qm::Rect(500, 500, 160, 120), image({{pattern, 1}}));
        auto text = addRect(qm::Rect(440, 520, 300, 60), none());
        text->setFontSize(30);
        text->setFontColor(color(0.1, 0.1, 0.5));
        text->setText(QStringLiteral("Harbour lights"));
        // A symbol of a provider canvas far to the right of the desk.
        auto provider = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(provider);
        provider->setName(QStringLiteral("Buoy"));
        provider->setBounds(qm::Rect(3000, 0, 60, 60));
        commit();
        auto mark = QMRectangle::rectangleWithCanvas(provider.get());
        mark->setFrame(qm::Rect(5, 5, 50, 50));
        mark->setFill(color(0.8, 0.3, 0.8));
        provider->rootGroup()->addGraphic(mark);
        commit();
        auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
        symbol->setFrame(qm::Rect(480, 560, 90, 90));
        canvas->rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(provider->symbolProviderID());
        commit();
    }
    void TearDown() override
    {
        QMBytecodeSymbolCompiler::uninstall();
        RenderTest::TearDown();
    }

    // The view's picture: the painter's grab, or the OpenGL surface's framebuffer once its
    // tiles are textures.
    static QImage picture(QMCanvasView &view, bool openGL)
    {
        if (!openGL)
            return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const QDeadlineTimer deadline(30000); !deadline.hasExpired() && !view.isUsingOpenGL();) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        if (!view.isUsingOpenGL())
            return {};
        view.refresh();
        return view.glSurface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    void expectViewShowsRendererPicture(bool openGL)
    {
    if (!qmtest::hasTool(QStringLiteral("compare")) || !qmtest::hasTool(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick is missing";
    struct Case {
        double zoom;
        int displayMode;
    };
    for (const Case &c : {Case{0.5, 0}, Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{0.5, 2}, Case{1, 2}, Case{2, 2}, Case{3, 2}}) {
        const QString name = QStringLiteral("%1-zoom%2-mode%3").arg(openGL ? "gl" : "painter").arg(c.zoom).arg(c.displayMode);
        document->setDisplayMode(c.displayMode);
        commit();
        QMCanvasView view;
        view.resize(600, 400);
        view.setDocument(document.get());
        view.setDesk(desk);
        view.setDrawsInterfaceOverlay(false);
        view.show();
        view.setTargetZoom(c.zoom);
        view.setZoom(c.zoom);
        // The visible rectangle starts at canvas point (430, 450), left of and below tile edges.
        const qm::Size margin = view.geometry()->marginSize();
        view.didScroll(qm::Point(margin.width + 430 * c.zoom, margin.height + 450 * c.zoom));
        const qm::Rect visible = view.geometry()->modelRectForViewRect(view.geometry()->visibleViewRect(), *canvas);
        ASSERT_NEAR(visible.origin.x, 430, 1e-9) << name.toStdString();
        ASSERT_NEAR(visible.origin.y, 450, 1e-9);
        const QImage shown = picture(view, openGL);
        ASSERT_EQ(shown.size(), QSize(600, 400));

        // Below zoom 1 and in display mode 2 the tiles hold the zoom's resolution; otherwise
        // the display scale's, magnified to square pixels.
        const double scale = c.displayMode == 2 || c.zoom < 1 ? c.zoom : canvas->displayScale();
        const qm::Rect drawn(std::floor(visible.minX()), std::floor(visible.minY()),
                             std::ceil(visible.maxX()) - std::floor(visible.minX()),
                             std::ceil(visible.maxY()) - std::floor(visible.minY()));
        const auto straight = canvasRenderer()->bitmapForRect(scale == c.zoom ? visible : drawn, scale, 3);
        ASSERT_TRUE(straight);
        QImage oracle(straight->pixelWidth(), straight->pixelHeight(), QImage::Format_RGB32);
        oracle.fill(Qt::white);
        {
            QPainter painter(&oracle);
            painter.drawImage(0, 0, qm::toQImage(straight->makeImage()));
        }
        const QString oraclePath = dir.filePath(name + QStringLiteral("-oracle.png"));
        ASSERT_TRUE(oracle.save(oraclePath));
        if (scale != c.zoom) {
            // ImageMagick magnifies to square pixels, then the view's window is cut out of it.
            const int left = int(std::lround((visible.minX() - drawn.minX()) * c.zoom));
            const int top = int(std::lround((drawn.maxY() - visible.maxY()) * c.zoom));
            ASSERT_FALSE(qmtest::runTool(QStringLiteral("convert"),
                                         {oraclePath, QStringLiteral("-sample"),
                                          QStringLiteral("%1%").arg(c.zoom / scale * 100), QStringLiteral("-crop"),
                                          QStringLiteral("600x400+%1+%2").arg(left).arg(top), QStringLiteral("+repage"),
                                          oraclePath})
                             .isNull());
        }
        const QString shownPath = dir.filePath(name + QStringLiteral("-view.png"));
        ASSERT_TRUE(shown.save(shownPath));
        if (const QString keep = qEnvironmentVariable("QM_ORACLE_DUMP"); !keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::copy(shownPath, keep + QLatin1Char('/') + name + QStringLiteral("-view.png"));
            QFile::copy(oraclePath, keep + QLatin1Char('/') + name + QStringLiteral("-oracle.png"));
        }
        const long differing = differingPixels(shownPath, oraclePath);
        ASSERT_GE(differing, 0) << "compare failed on " << name.toStdString();
        // Seams would show as whole rows or columns of pixels apart.
        EXPECT_LE(differing, 40) << name.toStdString();
    }
    }

    // compare's count of pixels further apart than the fuzz; -1 when it could not run.
    static long differingPixels(const QString &a, const QString &b)
    {
        QString errors;
        qmtest::runTool(QStringLiteral("compare"),
                        {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"), QStringLiteral("3%"), a,
                         b, QStringLiteral("null:")},
                        {}, &errors);
        bool ok = false;
        const long n = errors.trimmed().section(QLatin1Char(' '), 0, 0).toLong(&ok);
        return ok ? n : -1;
    }
    // Runs one test of this program again in a child on the X display, with the extra
    // environment; the X and D-Bus client libraries keep allocations to the end, so the child
    // skips the leak check (the painter's runs in this process check the view's own code).
    static void expectChildPasses(qmtest::XSession &session, const QString &test, QProcessEnvironment extra)
    {
        extra.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        QProcess *child = session.start(QCoreApplication::applicationFilePath(),
                                        {QStringLiteral("--gtest_filter=CanvasViewOracleTest.") + test}, extra);
        ASSERT_TRUE(child->waitForFinished(240000));
        const QByteArray output = child->readAllStandardOutput() + child->readAllStandardError();
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }

    QTemporaryDir dir;
};

TEST_F(CanvasViewOracleTest, TheViewShowsWhatTheRendererDrawsOfTheVisibleRectangle)
{
    expectViewShowsRendererPicture(false);
}

// On an X display with Mesa's OpenGL (its software renderer, which the view takes only when
// told to), in a child run of this test program.
TEST_F(CanvasViewOracleTest, TheOpenGLPictureShowsWhatTheRendererDraws)
{
    if (qEnvironmentVariableIsSet("QM_CANVAS_VIEW_GL_CHILD")) {
        ASSERT_TRUE(QMCanvasGLSurface::isAvailable());
        expectViewShowsRendererPicture(true);
        // An overlay of odd width (1001 pixels) lands row for row as the painter draws it.
        desk->setSelectedCanvases(QMDesk::CanvasSet{canvas});
        commit();
        QMCanvasView gl;
        gl.resize(1001, 300);
        gl.setDocument(document.get());
        gl.setDesk(desk);
        gl.show();
        const QImage withOpenGL = picture(gl, true);
        ASSERT_EQ(withOpenGL.size(), QSize(1001, 300));
        qputenv("QM_CANVAS_VIEW_NO_GL", "1");
        QMCanvasView painted;
        qunsetenv("QM_CANVAS_VIEW_NO_GL");
        ASSERT_FALSE(painted.isUsingOpenGL());
        painted.resize(1001, 300);
        painted.setDocument(document.get());
        painted.setDesk(desk);
        painted.show();
        painted.refresh();
        const QImage withPainter = picture(painted, false);
        const QString a = dir.filePath(QStringLiteral("overlay-gl.png")), b = dir.filePath(QStringLiteral("overlay-painter.png"));
        ASSERT_TRUE(withOpenGL.save(a) && withPainter.save(b));
        EXPECT_LE(differingPixels(a, b), 40);
        return;
    }
    qmtest::XSession session;
    if (!session.isRunning())
        GTEST_SKIP() << session.error().toStdString();
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QM_CANVAS_VIEW_GL_CHILD"), QStringLiteral("1"));
    extra.insert(QStringLiteral("QM_CANVAS_VIEW_GL"), QStringLiteral("1"));
    expectChildPasses(session, QStringLiteral("TheOpenGLPictureShowsWhatTheRendererDraws"), extra);
}

// Where OpenGL would not help, the view paints, in a child on the X display:
// - the offscreen platform still hands out GLX contexts with DISPLAY set, but cannot show an
//   OpenGL widget (as in a desktop terminal running the tests);
// - Xvfb's OpenGL is Mesa's software renderer, which would compose and send the whole window
//   for every frame, where painting sends only what changed; asked for, it is taken.
TEST_F(CanvasViewOracleTest, WhereOpenGLWouldNotHelpTheViewPaints)
{
    const QByteArray child = qgetenv("QM_CANVAS_VIEW_PAINT_CHILD");
    if (!child.isEmpty()) {
        ASSERT_FALSE(QMCanvasGLSurface::isAvailable());
        qputenv("QM_CANVAS_VIEW_GL", "1");
        const bool forced = QMCanvasGLSurface::isAvailable();
        qunsetenv("QM_CANVAS_VIEW_GL");
        EXPECT_EQ(forced, child == "software");
        QMCanvasView view;
        EXPECT_FALSE(view.isUsingOpenGL());
        expectViewShowsRendererPicture(false);
        return;
    }
    qmtest::XSession session;
    if (!session.isRunning())
        GTEST_SKIP() << session.error().toStdString();
    for (const char *platform : {"offscreen", "software"}) {
        SCOPED_TRACE(platform);
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QM_CANVAS_VIEW_PAINT_CHILD"), QString::fromLatin1(platform));
        if (qstrcmp(platform, "offscreen") == 0)
            extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        expectChildPasses(session, QStringLiteral("WhereOpenGLWouldNotHelpTheViewPaints"), extra);
    }
}

} // namespace
