// The promise of the SVG target: its document draws what the canvas shows. Each fixture's
// document passes xmllint and is rendered by rsvg-convert and by headless Chromium (all
// fixtures in one page); each picture is compared with the canvas renderer's bitmap.
#include <functional>
#include <iostream>

#include <QUrl>

#include <gtest/gtest.h>

#include "SvgTestSupport.h"
#include "canvas/render/OracleTestSupport.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMFont.h"
#include "platform/BezierPath.h"

using qm::Point;
using qm::Rect;

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 80;

class QMCodeSVGRenderTest;

struct Fixture {
    const char *name;
    int tolerance;   // per channel
    double share;    // of the pixels allowed beyond it (antialiasing, filters)
    std::function<void(QMCodeSVGRenderTest &)> build;
    // The canvas renderer's picture to compare with; the test canvas's when none.
    std::function<QImage(QMCodeSVGRenderTest &)> ours = nullptr;
};

class QMCodeSVGRenderTest : public SvgTest {
protected:
    static std::vector<Fixture> fixtures();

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
    std::shared_ptr<QMCanvas> providerCanvas(const QString &name, qm::Size size)
    {
        auto c = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(c);
        c->setName(name);
        c->setSize(size);
        return c;
    }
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
};

std::vector<Fixture> QMCodeSVGRenderTest::fixtures()
{
    using T = QMCodeSVGRenderTest;
    return {
        {"shapes", 40, 0.03, [](T &t) { t.shapes(); }},
        {"shapes-unflipped", 40, 0.03,
         [](T &t) {
             // The same picture as on a top-left origin: everything up by the canvas height.
             t.bottomLeftOrigin();
             t.shapes(kHeight);
         }},
        {"group-moved-origin", 40, 0.03,
         [](T &t) {
             t.bottomLeftOrigin();
             t.canvas->setOrigin(Point(20, 30));
             t.commit();
             t.rect(Rect(-16, -26, 30, 20), t.color(0, 0.5, 0));
             auto group = t.namedGroup(QStringLiteral("Turned"));
             t.rect(Rect(10, 0, 40, 20), t.color(0, 0, 1), group.get());
             t.rect(Rect(20, 5, 10, 30), t.color(1, 0, 0), group.get());
             group->setRotation(20);
             group->setAlpha(0.7);
             t.commit();
         }},
        {"group-transformed", 40, 0.03, [](T &t) { t.transformedGroup(); }},
        {"group-unflipped", 40, 0.03,
         [](T &t) {
             t.bottomLeftOrigin();
             t.transformedGroup(kHeight);
         }},
        {"group-clip", 40, 0.03,
         [](T &t) {
             auto group = t.namedGroup(QStringLiteral("Clipped"));
             auto mask = t.put(QMOval::ovalWithCanvas(t.canvas.get()), Rect(10, -70, 60, 60), t.color(0, 0, 0),
                               group.get());
             t.rect(Rect(0, -40, 100, 40), t.color(1, 0, 0), group.get());
             t.rect(Rect(0, -80, 100, 40), t.color(0, 0, 1), group.get());
             group->setClip(mask);
             group->setAlpha(0.5);
             t.commit();
         }},
        {"gradients", 40, 0.04,
         [](T &t) {
             auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
             auto angle = t.rect(Rect(2, -38, 30, 36), g);
             angle->setFillGradientType(0);
             angle->setFillGradientAngle(30);
             auto two = t.rect(Rect(34, -38, 30, 36), g);
             two->setFillGradientType(2);
             two->setFillGradientStartCenter(Point(-10, 10));
             two->setFillGradientEndCenter(Point(12, -8));
             auto inside = t.rect(Rect(66, -38, 32, 36), g);
             inside->setFillGradientType(1);
             inside->setFillGradientStartCenter(Point(4, 2));
             inside->setFillGradientStartRadius(3);
             inside->setFillGradientEndCenter(Point(0, 0));
             inside->setFillGradientEndRadius(16);
             auto reversed = t.rect(Rect(2, -78, 46, 36), g);
             reversed->setFillGradientType(1);
             reversed->setFillGradientStartRadius(18);
             reversed->setFillGradientEndCenter(Point(3, 0));
             reversed->setFillGradientEndRadius(4);
             t.commit();
         }},
        {"gradient-equal-radii", 40, 0.05,
         [](T &t) {
             auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
             auto equal = t.rect(Rect(10, -70, 80, 60), g);
             equal->setFillGradientType(1);
             equal->setFillGradientStartCenter(Point(0, 0));
             equal->setFillGradientEndCenter(Point(0, 0));
             equal->setFillGradientStartRadius(20);
             equal->setFillGradientEndRadius(20);
             t.commit();
         }},
        {"gradient-focal-outside", 40, 0.25,
         [](T &t) {
             // SVG moves such a focal point into the circle (with a warning); the canvas draws
             // the cone, so only the bulk of the picture agrees.
             auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
             auto outside = t.rect(Rect(10, -70, 80, 60), g);
             outside->setFillGradientType(1);
             outside->setFillGradientStartCenter(Point(-20, 0));
             outside->setFillGradientStartRadius(2);
             outside->setFillGradientEndCenter(Point(10, 0));
             outside->setFillGradientEndRadius(25);
             t.commit();
         }},
        {"symbols-nested", 40, 0.03, [](T &t) { t.nestedSymbols(); },
         [](T &t) {
             // Symbols draw through compiled bytecode, which the canvas renderer does not
             // have here: the flattened copy stands for what the canvas shows.
             auto clone = QMCanvasClone::cloneOfCanvas(*t.canvas, nullptr, {}, true, t.document.get());
             if (!clone)
                 return QImage();
             clone->document()->beginChanges();
             clone->document()->endChanges();
             return t.render(1, QMCanvasRenderer::kContent, std::nullopt, clone->canvas());
         }},
        {"patterns", 40, 0.03,
         [](T &t) {
             QImage tile(8, 6, QImage::Format_ARGB32);
             tile.fill(QColor(255, 0, 0));
             for (int x = 0; x < 4; ++x)
                 for (int y = 0; y < 3; ++y)
                     tile.setPixel(x, y, qRgb(0, 0, 255));
             auto item = t.image({{tile, 1}});
             for (int type = 0; type < 3; ++type) {
                 auto shape = t.rect(Rect(4 + type * 32, -40, 28, 36), item);
                 shape->setFillPatternType(type);
                 shape->setFillPatternOffsetX(2);
                 shape->setFillPatternOffsetY(1);
             }
             t.commit();
         }},
        {"images-2x", 40, 0.03,
         [](T &t) {
             QImage one(10, 10, QImage::Format_ARGB32);
             one.fill(QColor(0, 160, 0));
             QImage two(20, 20, QImage::Format_ARGB32);
             two.fill(QColor(0, 160, 0));
             auto shape = t.rect(Rect(10, -70, 80, 60), t.image({{one, 1}, {two, 2}}));
             shape->setFillPatternType(1);
             t.commit();
         }},
        {"shadows", 40, 0.12,
         [](T &t) {
             auto outer = t.shadow(t.color(0, 0, 0), 3, -3, 4, 0.8);
             auto inner = t.shadow(t.color(0, 0, 0), 2, -2, 3, 0.8);
             auto a = t.rect(Rect(6, -34, 26, 26), t.color(1, 0.6, 0));
             a->setFillOuterShadow(outer);
             auto b = t.rect(Rect(40, -34, 26, 26), t.color(1, 0.6, 0));
             b->setFillOuterShadow(outer);
             b->setStrokeColor(t.color(0, 0, 1));
             b->setStrokeWidth(2);
             auto c = t.rect(Rect(6, -72, 26, 26), t.color(0.6, 0.8, 1));
             c->setFillInnerShadow(inner);
             auto d = t.rect(Rect(40, -72, 26, 26), t.color(0.6, 0.8, 1));
             d->setFillInnerShadow(inner);
             d->setFillOuterShadow(outer);
             t.commit();
         }},
        {"text", 60, 0.06,
         [](T &t) {
             const auto font = QMFont::fontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"),
                                                      QStringLiteral("DejaVuSans"), 1);
             const QString texts[] = {QStringLiteral("office fit"), QStringLiteral("cafe\u0301 \u00e9t\u00e9"),
                                      QStringLiteral("smile \U0001F600")};
             for (int alignment = 0; alignment < 3; ++alignment) {
                 auto box = t.rect(Rect(4, -4 - (alignment + 1) * 24, 92, 24), t.none());
                 box->setFont(font);
                 box->setFontSize(11);
                 box->setFontColor(t.color(0, 0, 0));
                 box->setHorizontalAlignment(alignment);
                 box->setText(texts[alignment] + QStringLiteral("\nline two"));
             }
             t.commit();
         }},
    };
}

// Renders the fixtures' folders in one Chromium page, one cell per fixture; an empty list when
// Chromium fails.
std::vector<QImage> renderInChromium(const QString &root, int count, QString *errors)
{
    const int columns = 4;
    const int rows = (count + columns - 1) / columns;
    QString page = QStringLiteral("<!DOCTYPE html><html><body style=\"margin:0;background:transparent\">");
    for (int i = 0; i < count; ++i)
        page += QStringLiteral("<iframe src=\"f%1/canvas.svg\" scrolling=\"no\" style=\"position:absolute;left:%2px;"
                               "top:%3px;width:%4px;height:%5px;border:0\"></iframe>")
                    .arg(i)
                    .arg((i % columns) * kWidth)
                    .arg((i / columns) * kHeight)
                    .arg(kWidth)
                    .arg(kHeight);
    page += QStringLiteral("</body></html>");
    QFile file(root + QStringLiteral("/sheet.html"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(page.toUtf8());
    file.close();
    const QString shot = root + QStringLiteral("/sheet.png");
    const QByteArray out = qmtest::runTool(
        QStringLiteral("chromium"),
        {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
         QStringLiteral("--hide-scrollbars"), QStringLiteral("--allow-file-access-from-files"),
         QStringLiteral("--force-device-scale-factor=1"), QStringLiteral("--default-background-color=00000000"),
         QStringLiteral("--virtual-time-budget=5000"),
         // A profile of its own: runs at the same time must not hand over to each other.
         QStringLiteral("--user-data-dir=") + root + QStringLiteral("/profile"),
         QStringLiteral("--window-size=%1,%2").arg(columns * kWidth).arg(rows * kHeight),
         QStringLiteral("--screenshot=") + shot, QUrl::fromLocalFile(root + QStringLiteral("/sheet.html")).toString()},
        {}, errors);
    const QImage sheet(shot);
    if (out.isNull() || sheet.isNull())
        return {};
    std::vector<QImage> cells;
    for (int i = 0; i < count; ++i)
        cells.push_back(sheet.copy((i % columns) * kWidth, (i / columns) * kHeight, kWidth, kHeight)
                            .convertToFormat(QImage::Format_ARGB32));
    return cells;
}

TEST_F(QMCodeSVGRenderTest, DocumentsDrawWhatTheCanvasShows)
{
    const bool haveXmllint = qmtest::hasTool(QStringLiteral("xmllint"));
    const bool haveRsvg = qmtest::hasTool(QStringLiteral("rsvg-convert"));
    const bool haveChromium = qmtest::hasTool(QStringLiteral("chromium"));
    if (!haveRsvg && !haveChromium)
        GTEST_SKIP() << "neither rsvg-convert nor chromium is installed";
    QTemporaryDir dir;
    const std::vector<Fixture> all = fixtures();
    std::vector<QImage> ours;
    std::vector<QImage> rsvg;
    for (std::size_t i = 0; i < all.size(); ++i) {
        clear();
        topLeftOrigin();
        canvas->setOrigin(Point(0, kHeight));
        commit();
        all[i].build(*this);
        const QImage picture = all[i].ours ? all[i].ours(*this) : render(1, QMCanvasRenderer::kContent);
        ours.push_back(picture.convertToFormat(QImage::Format_ARGB32));
        auto code = generated();
        const QString folder = dir.filePath(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(writeResources(*code, folder));
        const QString document = documentOf(*code);
        if (const QString dump = qEnvironmentVariable("QM_ORACLE_DUMP"); !dump.isEmpty())
            QFile::copy(folder + QStringLiteral("/canvas.svg"), dump + QLatin1Char('/') + all[i].name + QStringLiteral(".svg"));
        QString errors;
        if (haveXmllint)
            EXPECT_TRUE(isWellFormed(document, &errors)) << all[i].name << ": " << errors.toStdString();
        if (haveRsvg) {
            const QString png = folder + QStringLiteral("/rsvg.png");
            qmtest::runTool(QStringLiteral("rsvg-convert"),
                            {QStringLiteral("-o"), png, folder + QStringLiteral("/canvas.svg")}, {}, &errors);
            rsvg.push_back(QImage(png).convertToFormat(QImage::Format_ARGB32));
            EXPECT_FALSE(rsvg.back().isNull()) << all[i].name << ": " << errors.toStdString();
        }
    }
    std::vector<QImage> chromium;
    if (haveChromium) {
        QString errors;
        chromium = renderInChromium(dir.path(), int(all.size()), &errors);
        EXPECT_EQ(chromium.size(), all.size()) << errors.toStdString();
    } else {
        std::cout << "[ SKIPPED  ] Chromium comparison: chromium is not installed\n";
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString name = QString::fromLatin1(all[i].name);
        if (i < rsvg.size()) {
            dumpForInspection(name + QStringLiteral("-rsvg"), ours[i], rsvg[i]);
            const ImageDifference d = compareImages(ours[i], rsvg[i], all[i].tolerance);
            EXPECT_LE(d.outsideShare, all[i].share) << all[i].name << " in rsvg-convert: " << d.describe().toStdString();
        }
        if (i < chromium.size()) {
            dumpForInspection(name + QStringLiteral("-chromium"), ours[i], chromium[i]);
            const ImageDifference d = compareImages(ours[i], chromium[i], all[i].tolerance);
            EXPECT_LE(d.outsideShare, all[i].share) << all[i].name << " in Chromium: " << d.describe().toStdString();
        }
    }
}

} // namespace
