#pragma once

#include <QRegularExpression>
#include <QUrl>

#include "SvgTestSupport.h"
#include "common/CanvasBuilding.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMGradient.h"
#include "library/QMGradientStep.h"
#include "platform/BezierPath.h"
#include "platform/qt/QtImage.h"

// The fixtures the web generators share: a 100 by 80 canvas and builders of its pictures.
namespace webfixtures {
constexpr int kWidth = 100;
constexpr int kHeight = 80;
}

class WebFixtureTest : public SvgTest {
protected:
    static constexpr int kWidth = webfixtures::kWidth;
    static constexpr int kHeight = webfixtures::kHeight;
    using Point = qm::Point;
    using Rect = qm::Rect;

    // Frames are in root-group space; with the default top-left origin that is y up from the
    // top edge, so a frame's y is minus its distance from the top plus its height.
    template <class T>
    std::shared_ptr<T> put(std::shared_ptr<T> graphic, const Rect &frame, const QMLibraryItemPtr &fill,
                           QMGroup *group = nullptr)
    {
        static int serial = 0;
        return named(graphic, QStringLiteral("Shape %1").arg(++serial), frame, fill, group);
    }
    std::shared_ptr<QMRectangle> rect(const Rect &frame, const QMLibraryItemPtr &fill, QMGroup *group = nullptr)
    {
        auto r = put(QMRectangle::rectangleWithCanvas(canvas.get()), frame, fill, group);
        r->setStrokeColor(none());
        commit();
        return r;
    }
    std::shared_ptr<QMBezier> bezier(const qm::BezierPath &path, QMGroup *group = nullptr)
    {
        auto b = QMBezier::bezierWithBezierPath(path, canvas.get());
        b->setName(QStringLiteral("Curve"));
        (group ? group : canvas->rootGroup())->addGraphic(b);
        commit();
        return b;
    }
    // The shapes fixture: every kind of shape and the stroke styles.
    // Every kind of shape and the stroke styles, dy higher than on the top-left origin.
    void shapes(double dy = 0)
    {
        auto r = rect(Rect(4, -24 + dy, 24, 20), color(1, 0, 0));
        r->setStrokeColor(color(0, 0, 0));
        r->setStrokeWidth(3);
        auto rr = put(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), Rect(34, -24 + dy, 26, 20),
                      color(0, 0.6, 0));
        rr->setCornerRadius(6);
        rr->setStrokeColor(none());
        auto partly = put(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), Rect(66, -24 + dy, 28, 20),
                          color(0, 0, 1));
        partly->setCornerRadius(8);
        partly->setIsTopLeftCornerRounded(false);
        partly->setStrokeColor(none());
        auto oval = put(QMOval::ovalWithCanvas(canvas.get()), Rect(4, -52 + dy, 30, 22), color(1, 0.5, 0));
        oval->setStrokeColor(color(0, 0, 0, 0.5));
        oval->setStrokeWidth(2);
        oval->setHasStrokePattern(true);
        oval->setStrokePatternDash(4);
        oval->setStrokePatternGap(3);
        auto star = put(QMStar::starWithCanvas(canvas.get()), Rect(40, -56 + dy, 26, 26), color(0.5, 0, 0.5));
        star->setStrokeColor(none());
        auto polygon = put(QMPolygon::polygonWithCanvas(canvas.get()), Rect(70, -56 + dy, 24, 24), color(0, 0.5, 0.5));
        polygon->setStrokeColor(none());
        qm::BezierPath wave;
        wave.moveTo(Point(6, -70 + dy));
        wave.curveTo(Point(50, -70 + dy), Point(20, -58 + dy), Point(36, -82 + dy));
        wave.lineTo(Point(90, -64 + dy));
        auto curve = bezier(wave);
        curve->setStrokeWidth(4);
        curve->setLineCapStyle(1);
        curve->setLineJoinStyle(1);
        commit();
    }
    std::shared_ptr<QMCanvas> providerCanvas(const QString &name, qm::Size size) { return addCanvasTo(*desk, name, size); }
    std::shared_ptr<QMSymbol> symbolOf(QMCanvas &provider, QMCanvas &on, const Rect &frame, QMGroup *group = nullptr)
    {
        auto symbol = QMSymbol::symbolWithCanvas(&on);
        symbol->setName(QStringLiteral("Instance"));
        const bool flipped = on.isFlipped();
        symbol->setAnchor(Point(frame.origin.x, frame.origin.y + (flipped ? frame.size.height : 0)));
        symbol->setFrame(Rect(0, flipped ? -frame.size.height : 0, frame.size.width, frame.size.height));
        (group ? group : on.rootGroup())->addGraphic(symbol);
        symbol->setSymbolProviderID(provider.symbolProviderID());
        commit();
        return symbol;
    }
    // A badge (blue with a nested red dot) shown twice, once scaled and once in a turned group.
    void nestedSymbols()
    {
        auto dot = providerCanvas(QStringLiteral("Dot"), qm::Size(10, 10));
        auto red = QMOval::ovalWithCanvas(dot.get());
        red->setFrame(Rect(0, 0, 10, 10));
        red->setFill(color(1, 0, 0));
        dot->rootGroup()->addGraphic(red);
        auto badge = providerCanvas(QStringLiteral("Badge"), qm::Size(40, 20));
        auto blue = QMRectangle::rectangleWithCanvas(badge.get());
        blue->setFrame(Rect(0, 0, 40, 20));
        blue->setFill(color(0, 0, 1));
        badge->rootGroup()->addGraphic(blue);
        symbolOf(*dot, *badge, Rect(25, 5, 10, 10));
        symbolOf(*badge, *canvas, Rect(5, -30, 40, 20));
        symbolOf(*badge, *canvas, Rect(50, -75, 40, 40));
        commit();
    }
    void transformedGroup(double dy = 0)
    {
        auto group = namedGroup(QStringLiteral("Turned"));
        rect(Rect(30, -50 + dy, 40, 20), color(0, 0, 1), group.get());
        rect(Rect(40, -40 + dy, 10, 30), color(1, 0, 0), group.get());
        group->setRotation(20);
        group->setAlpha(0.7);
        commit();
    }
    // A turned group on a canvas whose origin is moved away from its corner.
    void movedOriginGroup()
    {
        bottomLeftOrigin();
        canvas->setOrigin(Point(20, 30));
        commit();
        rect(Rect(-16, -26, 30, 20), color(0, 0.5, 0));
        auto group = namedGroup(QStringLiteral("Turned"));
        rect(Rect(10, 0, 40, 20), color(0, 0, 1), group.get());
        rect(Rect(20, 5, 10, 30), color(1, 0, 0), group.get());
        group->setRotation(20);
        group->setAlpha(0.7);
        commit();
    }
    // A half-transparent group clipped by an oval.
    void clippedGroup()
    {
        auto group = namedGroup(QStringLiteral("Clipped"));
        auto mask = put(QMOval::ovalWithCanvas(canvas.get()), Rect(10, -70, 60, 60), color(0, 0, 0),
                          group.get());
        rect(Rect(0, -40, 100, 40), color(1, 0, 0), group.get());
        rect(Rect(0, -80, 100, 40), color(0, 0, 1), group.get());
        group->setClip(mask);
        group->setAlpha(0.5);
        commit();
    }
    // A square with a square hole, its outline winding the same way round both squares, so
    // only the even-odd rule leaves the hole open.
    std::shared_ptr<QMBezier> holedSquare(QMGroup *group = nullptr)
    {
        qm::BezierPath holed;
        for (const Rect &square : {Rect(10, -70, 60, 60), Rect(25, -55, 30, 30)}) {
            holed.moveTo(square.origin);
            holed.lineTo(Point(square.origin.x + square.size.width, square.origin.y));
            holed.lineTo(Point(square.origin.x + square.size.width, square.origin.y + square.size.height));
            holed.lineTo(Point(square.origin.x, square.origin.y + square.size.height));
            holed.closePath();
        }
        auto shape = bezier(holed, group);
        shape->setWindingRule(1);
        commit();
        return shape;
    }
    // A group clipped by the holed square.
    void evenOddClippedGroup()
    {
        auto group = namedGroup(QStringLiteral("Holed"));
        auto mask = holedSquare(group.get());
        rect(Rect(0, -80, 100, 80), color(1, 0, 0), group.get());
        group->setClip(mask);
        commit();
    }
    // A gradient whose stops lie outside 0...1 (SVG files bring such offsets), across a box and
    // between two points, and a box drawn after them.
    void gradientStopsOutside()
    {
        auto g = gradient(color(1, 0, 0), color(0, 0, 1));
        const auto &stops = std::dynamic_pointer_cast<QMGradient>(g)->mainColors();
        stops.front()->setLocation(-1);
        stops.back()->setLocation(2);
        auto across = rect(Rect(4, -36, 92, 32), g);
        across->setFillGradientType(0);
        auto between = rect(Rect(4, -76, 60, 36), g);
        between->setFillGradientType(2);
        between->setFillGradientStartCenter(Point(-10, 0));
        between->setFillGradientEndCenter(Point(20, 0));
        rect(Rect(70, -76, 26, 36), color(0, 0.6, 0));
        commit();
    }
    // Two stops at the start and one at the end of a gradient that starts inside its shape:
    // what lies before the start takes the first stop's colour.
    void gradientStopsSharingTheStart()
    {
        auto g = std::dynamic_pointer_cast<QMGradient>(gradient(color(1, 0, 0), color(0, 0, 1)));
        g->mainColors().back()->setLocation(0);
        g->addColor(QMGradientStep::gradientColorWithColor(color(0, 0.6, 0), 1));
        auto shape = rect(Rect(4, -76, 92, 72), g);
        shape->setFillGradientType(2);
        shape->setFillGradientStartCenter(Point(0, 0));
        shape->setFillGradientEndCenter(Point(30, 0));
        commit();
    }
    // What a nested SVG element becomes: a group clipped by its viewport, a rectangle that is
    // neither filled nor stroked.
    void nestedViewport()
    {
        auto group = namedGroup(QStringLiteral("Viewport"));
        auto viewport = rect(Rect(20, -60, 60, 40), none(), group.get());
        put(QMOval::ovalWithCanvas(canvas.get()), Rect(10, -90, 80, 80), color(0, 0.5, 0), group.get())
            ->setStrokeColor(none());
        group->setClip(viewport);
        commit();
    }
    // The three placements of an image pattern.
    void patterns()
    {
        QImage tile(8, 6, QImage::Format_ARGB32);
        tile.fill(QColor(255, 0, 0));
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y)
                tile.setPixel(x, y, qRgb(0, 0, 255));
        auto item = image({{tile, 1}});
        for (int type = 0; type < 3; ++type) {
            auto shape = rect(Rect(4 + type * 32, -40, 28, 36), item);
            shape->setFillPatternType(type);
            shape->setFillPatternOffsetX(2);
            shape->setFillPatternOffsetY(1);
        }
        commit();
    }
    // Outer and inner shadows, alone and together, with and without a stroke.
    void shadows()
    {
        auto outer = shadow(color(0, 0, 0), 3, -3, 4, 0.8);
        auto inner = shadow(color(0, 0, 0), 2, -2, 3, 0.8);
        auto a = rect(Rect(6, -34, 26, 26), color(1, 0.6, 0));
        a->setFillOuterShadow(outer);
        auto b = rect(Rect(40, -34, 26, 26), color(1, 0.6, 0));
        b->setFillOuterShadow(outer);
        b->setStrokeColor(color(0, 0, 1));
        b->setStrokeWidth(2);
        auto c = rect(Rect(6, -72, 26, 26), color(0.6, 0.8, 1));
        c->setFillInnerShadow(inner);
        auto d = rect(Rect(40, -72, 26, 26), color(0.6, 0.8, 1));
        d->setFillInnerShadow(inner);
        d->setFillOuterShadow(outer);
        commit();
    }
};

// A page that reports its script errors to the sheet of renderInChromium, as "label: message".
inline QString pageReportingScriptErrors(QString page, const QString &label)
{
    return page.replace(QStringLiteral("<head>\n"),
                        QStringLiteral("<head>\n<script>window.onerror = function(message) { "
                                       "parent.postMessage('%1: ' + message, '*'); };</script>\n")
                            .arg(label));
}

// Renders the fixtures' folders in one Chromium page, one cell per fixture; an empty list when
// Chromium fails. With scriptErrors, what the pages reported through pageReportingScriptErrors.
inline std::vector<QImage> renderInChromium(const QString &root, int count, QString *errors,
                                            const QString &page = QStringLiteral("canvas.svg"),
                                            QStringList *scriptErrors = nullptr)
{
    const int columns = 4;
    const int rows = (count + columns - 1) / columns;
    QString sheet = QStringLiteral("<!DOCTYPE html><html><body style=\"margin:0;background:transparent\">"
                                   "<script>window.addEventListener('message', function(event) { "
                                   "var p = document.createElement('pre'); p.className = 'fault'; "
                                   "p.style.display = 'none'; p.textContent = event.data; "
                                   "document.body.appendChild(p); });</script>");
    for (int i = 0; i < count; ++i)
        sheet += QStringLiteral("<iframe src=\"f%1/%6\" scrolling=\"no\" style=\"position:absolute;left:%2px;"
                               "top:%3px;width:%4px;height:%5px;border:0\"></iframe>")
                    .arg(i)
                    .arg((i % columns) * webfixtures::kWidth)
                    .arg((i / columns) * webfixtures::kHeight)
                    .arg(webfixtures::kWidth)
                    .arg(webfixtures::kHeight)
                    .arg(page);
    sheet += QStringLiteral("</body></html>");
    QFile file(root + QStringLiteral("/sheet.html"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(sheet.toUtf8());
    file.close();
    const QString shot = root + QStringLiteral("/sheet.png");
    QStringList arguments = {
        QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
        QStringLiteral("--hide-scrollbars"), QStringLiteral("--allow-file-access-from-files"),
        QStringLiteral("--force-device-scale-factor=1"), QStringLiteral("--default-background-color=00000000"),
        QStringLiteral("--virtual-time-budget=5000"),
        // A profile of its own: runs at the same time must not hand over to each other.
        QStringLiteral("--user-data-dir=") + root + QStringLiteral("/profile"),
        QStringLiteral("--window-size=%1,%2").arg(columns * webfixtures::kWidth).arg(rows * webfixtures::kHeight),
        QStringLiteral("--screenshot=") + shot};
    // The same run prints the sheet with the reports the pages sent it.
    if (scriptErrors)
        arguments << QStringLiteral("--dump-dom");
    arguments << QUrl::fromLocalFile(root + QStringLiteral("/sheet.html")).toString();
    const QByteArray out = qmtest::runTool(QStringLiteral("chromium"), arguments, {}, errors);
    const QImage picture(shot);
    if (out.isNull() || picture.isNull())
        return {};
    if (scriptErrors) {
        static const QRegularExpression fault(QStringLiteral("<pre class=\"fault\"[^>]*>(.*?)</pre>"),
                                              QRegularExpression::DotMatchesEverythingOption);
        for (auto it = fault.globalMatch(QString::fromUtf8(out)); it.hasNext();)
            *scriptErrors << it.next().captured(1);
    }
    std::vector<QImage> cells;
    for (int i = 0; i < count; ++i)
        cells.push_back(picture.copy((i % columns) * webfixtures::kWidth, (i / columns) * webfixtures::kHeight, webfixtures::kWidth, webfixtures::kHeight)
                            .convertToFormat(QImage::Format_ARGB32));
    return cells;
}

