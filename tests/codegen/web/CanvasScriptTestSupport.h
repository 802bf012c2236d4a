/*
 * Turns a fixture canvas into the JavaScript that draws it, and gives tests ways to take the
 * result apart. SetUp installs the generator and places the canvas origin. Tests then fill the
 * canvas, call script(), and read the page, the script or the drawing function's body from the
 * generated resources, or list the warnings. The canvas, document and builders come from the base
 * fixture and are shared by the helpers, so graphics must be in place and committed before
 * script() runs. A free function hands a finished script to node for a syntax check.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "WebFixtureTestSupport.h"
#include "codegen/core/QMCodeWarning.h"
#include "codegen/web/QMCodeCanvasJavaScript.h"
#include "graphics/QMFrame.h"
#include "graphics/QMBezierPathPointData.h"
#include "platform/qt/QtImage.h"

// The web fixtures with the canvas script generator installed.
class CanvasScriptTest : public WebFixtureTest {
protected:
    void SetUp() override
    {
        // Must come first: the lines below already use the canvas that the base fixture provides.
        WebFixtureTest::SetUp();
        QMCodeCanvasJavaScript::install();
        // With the origin here, shapes lie at negative y and the script counts down from the top.
        // Rect(4, -24, 24, 20) has its top edge at -24 + 20 = -4 and is written with y = 4.
        canvas->setOrigin(qm::Point(0, kHeight));
        commit();
    }

    QMCode::GraphicSet wholeCanvas(QMCanvas *of = nullptr) const
    {
        QMCode::GraphicSet set;
        // A null argument means the fixture's own canvas.
        for (const auto &graphic : (of ? of : canvas.get())->allGraphics())
            set.insert(graphic);
        return set;
    }
    std::shared_ptr<QMCodeCanvasJavaScript> script(int resolutionBehavior = 0)
    {
        // The whole canvas is selected afresh on each call, so a test can change a graphic, commit
        // and call script() again to see the new text.
        auto code = QMCodeCanvasJavaScript::codeForCanvas(canvas, wholeCanvas(), document->sharedLibrary(),
                                                          resolutionBehavior, QStringLiteral("Stylebook"));
        // codeForCanvas may return null. That null is passed on to the caller, and generate() runs
        // only on a real object.
        if (code)
            code->generate();
        return code;
    }
    static QString text(const QMCode &code, const QString &name)
    {
        const auto it = code.resources().find(name);
        // A resource holds either text or bytes. A missing name and a binary resource both give a
        // null string, so a test fails on its comparison and not on an exception from std::get.
        if (it == code.resources().end() || !std::holds_alternative<QString>(it->second))
            return {};
        return std::get<QString>(it->second);
    }
    static QString scriptText(const QMCode &code) { return text(code, QStringLiteral("scripts/canvas.js")); }
    static QString pageText(const QMCode &code) { return text(code, QStringLiteral("index.html")); }
    // The drawing function's body lines, without their first level of indentation.
    static QStringList bodyLines(const QMCode &code)
    {
        const QString js = scriptText(code);
        // Helper functions may stand before the drawing function, so the search looks for its name
        // and skips whatever precedes it. Without a match the list stays empty.
        const qsizetype start = js.indexOf(QStringLiteral("function draw"));
        QStringList lines;
        if (start < 0)
            return lines;
        const QStringList all = js.mid(start).split(QLatin1Char('\n'));
        for (qsizetype i = 2; i < all.size(); ++i) {
            // Compared with the whole line: the closing brace of a nested function is indented and
            // does not end the body.
            if (all[i] == QLatin1String("}"))
                break;
            lines << all[i].mid(4);
        }
        return lines;
    }
    // Every path point of the bezier aligned the same way in its frame.
    static void alignPoints(QMBezier &bezier, std::int32_t x, std::int32_t y)
    {
        // The map is taken out, changed and set again as a whole. Points are keyed by identifier,
        // not by index, and only contour 0 is visited, which is enough for the single-contour
        // triangles below.
        auto data = bezier.pathPointData();
        for (std::int64_t i = 0; i < bezier.path()->numberOfPointsInContour(0); ++i)
            data[bezier.path()->identifierOfPointAtIndex(i, 0)] =
                QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(x, y);
        bezier.setPathPointData(data);
    }
    // A frame over the whole canvas, passed to the drawing function, and gradient and image fills
    // placed on it: beziers follow it point by point, the other shapes by their rectangles (a
    // polygon's is its path's bounds).
    void gradientsInFrame()
    {
        auto frame = QMFrame::frameWithCanvas(canvas.get());
        frame->setName(QStringLiteral("Panel"));
        frame->setAnchor(Point(0, 0));
        // The frame's rectangle is relative to its anchor, so it runs from y = -kHeight up to 0,
        // the full height of the canvas.
        frame->setFrame(Rect(0, -kHeight, kWidth, kHeight));
        canvas->rootGroup()->addGraphic(frame);
        auto g = gradient(color(1, 0, 0), color(0, 0, 1));
        // x is the left edge and y the top one. triangle(2, -4) covers x 2 to 32 and y -34 to -4,
        // with its middle at (17, -19), from which the gradient centres are measured.
        const auto triangle = [](double x, double y) {
            qm::BezierPath path;
            path.moveTo(Point(x, y - 30));
            path.lineTo(Point(x + 30, y - 30));
            path.lineTo(Point(x + 20, y));
            path.closePath();
            return path;
        };
        // Tests find these shapes again by their index in the root group: the beziers are 0 to 2
        // and the first polygon is 3. A new shape must go after them.
        auto two = bezier(triangle(2, -4));
        two->setFill(g);
        two->setFillGradientType(2);
        two->setFillGradientStartCenter(Point(-8, 6));
        two->setFillGradientEndCenter(Point(10, -6));
        auto radial = bezier(triangle(34, -4));
        radial->setFill(g);
        radial->setFillGradientType(1);
        radial->setFillGradientStartCenter(Point(3, 2));
        radial->setFillGradientStartRadius(2);
        radial->setFillGradientEndCenter(Point(0, 0));
        radial->setFillGradientEndRadius(14);
        // This triangle alone gets other alignments than its builder gave it, so that its points
        // stretch with the frame and its gradient is written in ratios.
        alignPoints(*radial, 2, 2);
        auto angle = bezier(triangle(66, -4));
        angle->setFill(g);
        angle->setFillGradientType(0);
        angle->setFillGradientAngle(30);
        for (const auto &curve : {two, radial, angle})
            curve->setStrokeColor(none());
        auto polygon = put(QMPolygon::polygonWithCanvas(canvas.get()), Rect(2, -72, 30, 30), g);
        polygon->setFillGradientType(1);
        polygon->setFillGradientStartCenter(Point(4, 4));
        polygon->setFillGradientStartRadius(2);
        polygon->setFillGradientEndRadius(15);
        polygon->setStrokeColor(none());
        auto star = put(QMStar::starWithCanvas(canvas.get()), Rect(34, -72, 30, 30), g);
        star->setFillGradientType(2);
        star->setFillGradientStartCenter(Point(-10, 10));
        star->setFillGradientEndCenter(Point(10, -8));
        star->setStrokeColor(none());
        QImage tile(8, 6, QImage::Format_ARGB32);
        tile.fill(QColor(255, 0, 0));
        // The top-left quarter, 4 by 3 pixels, is blue and the rest red, so a shifted or flipped
        // pattern gives another picture.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                tile.setPixel(x, y, qRgb(0, 0, 255));
        auto pictured = put(QMPolygon::polygonWithCanvas(canvas.get()), Rect(66, -72, 30, 30), image({{tile, 1}}));
        pictured->setFillPatternType(1);
        pictured->setStrokeColor(none());
        commit();
    }
    static QStringList warningsOf(const QMCode &code)
    {
        QStringList list;
        for (const auto &warning : code.warnings())
            list << warning->message();
        return list;
    }
};

// Whether node accepts the script's syntax; its complaints go to errors.
inline bool nodeAcceptsScript(const QString &script, QString *errors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("canvas.js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(script.toUtf8());
    // Closing writes out what is still buffered; node opens the file by its path right after.
    file.close();
    // A passing check prints nothing, so the output is tested for null and not for emptiness. The
    // temporary directory lives until the function returns and so outlasts the run.
    return !qmtest::runTool(QStringLiteral("node"), {QStringLiteral("--check"), path}, {}, errors).isNull();
}
