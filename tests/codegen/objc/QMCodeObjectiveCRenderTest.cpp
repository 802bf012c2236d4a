// The promise of the OS X target: its code draws what the canvas shows. Each fixture's OS X text
// under manual retain and release becomes a function of one GNUstep program, which draws them
// one after the other into bitmaps under Xvfb; each picture is compared with the canvas
// renderer's. GNUstep draws no shadows and has no transparency layers, so fixtures that need
// them only compile.
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <iostream>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GNUstepTestSupport.h"
#include "ObjectiveCTestSupport.h"
#include "canvas/render/OracleTestSupport.h"
#include "canvas/render/RenderTestSupport.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMStar.h"
#include "library/QMFont.h"
#include "library/QMImage.h"
#include "platform/qt/QtImage.h"

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 80;
const QString kUIKit = QStringLiteral("UIKitOnGNUstep.h");
// A clip makes a group draw in a transparency layer, that is in a nested state, where GNUstep
// loses a clip that is not a rectangle.
const char *const kClipReason = "GNUstep has no transparency layers and loses a non-rectangular clip at a nested save";

class QMCodeObjectiveCRenderTest;

struct Fixture {
    const char *name;
    bool flipped;
    int target;
    // Why GNUstep cannot draw it; compared by pixels when empty.
    const char *compileOnly;
    std::function<void(QMCodeObjectiveCRenderTest &)> build;
    // Text: font substitution differs between the engines, so the drawn box is compared.
    bool byBounds = false;
};

class QMCodeObjectiveCRenderTest : public ObjectiveCTestOn<RenderTest> {
protected:
    static std::vector<Fixture> fixtures();

    void SetUp() override
    {
        ObjectiveCTestOn<RenderTest>::SetUp();
        setCanvasSize(kWidth, kHeight);
    }
    void useOrigin(bool flipped)
    {
        canvas->rootGroup()->setShapesAndGroups({});
        canvas->setOriginType(flipped ? 2 : 1);
        commit();
        m_dy = flipped ? -kHeight : 0;
    }
    // A rectangle of the picture, y up from its bottom edge, in root-group space.
    qm::Rect place(double x, double y, double w, double h) const { return qm::Rect(x, y + m_dy, w, h); }
    QMLibraryItemPtr rgb(const char *name, double r, double g, double b, double a = 1)
    {
        return color(QString::fromLatin1(name), qm::Color::rgb(r, g, b, a));
    }
    std::shared_ptr<QMGroup> group(const char *name)
    {
        auto made = QMGroup::groupWithCanvas(canvas.get());
        made->setName(QString::fromLatin1(name));
        canvas->rootGroup()->addGraphic(made);
        return made;
    }
    // A shape of the group, its frame in the picture's coordinates.
    template <class T>
    std::shared_ptr<T> member(std::shared_ptr<T> shape, QMGroup &in, const char *name, const qm::Rect &frame,
                              const QMLibraryItemPtr &fill)
    {
        shape->setName(QString::fromLatin1(name));
        shape->setFrame(frame);
        shape->setFill(fill);
        in.addGraphic(shape);
        return shape;
    }
    // Rounded at the top right and bottom left corners only; the corners are checked by pixels.
    std::shared_ptr<QMRoundedRectangle> partlyRounded(double x, double y, double w, double h)
    {
        m_partly = qm::Rect(x, y, w, h);
        auto shape = roundedRectangle(QStringLiteral("partly"), place(x, y, w, h));
        shape->setCornerRadius(12);
        shape->setIsTopLeftCornerRounded(false);
        shape->setIsBottomRightCornerRounded(false);
        shape->setFill(rgb("partlyColor", 0, 0, 1));
        shape->setStrokeColor(none());
        return shape;
    }
    // Every kind of shape with fills and strokes. Undashed: GNUstep 0.29 draws dashes about a
    // third longer than Core Graphics and the canvas (an 8 and 4 pattern as about 11 and 5).
    void shapes()
    {
        auto box = rectangle(QStringLiteral("box"), place(4, 56, 24, 20));
        box->setFill(rgb("red", 1, 0, 0));
        box->setStrokeColor(rgb("black", 0, 0, 0));
        box->setStrokeWidth(3);
        auto rounded = roundedRectangle(QStringLiteral("rounded"), place(34, 56, 26, 20));
        rounded->setCornerRadius(6);
        rounded->setFill(rgb("green", 0, 0.6, 0));
        rounded->setStrokeColor(none());
        partlyRounded(66, 52, 30, 24);
        auto ellipse = oval(QStringLiteral("ellipse"), place(4, 26, 30, 22));
        ellipse->setFill(rgb("orange", 1, 0.5, 0));
        ellipse->setStrokeColor(rgb("halfBlack", 0, 0, 0, 0.5));
        ellipse->setStrokeWidth(2);
        auto pie = oval(QStringLiteral("pie"), place(40, 24, 24, 24));
        pie->setStartAngle(20);
        pie->setEndAngle(200);
        pie->setFill(rgb("purple", 0.5, 0, 0.5));
        pie->setStrokeColor(none());
        auto arc = oval(QStringLiteral("arc"), place(68, 26, 28, 18));
        arc->setStartAngle(0);
        arc->setEndAngle(150);
        arc->setIsClosed(false);
        arc->setFill(none());
        arc->setStrokeColor(rgb("teal", 0, 0.5, 0.5));
        arc->setStrokeWidth(3);
        qm::BezierPath wave;
        wave.moveTo(qm::Point(6, 4 + m_dy));
        wave.curveTo(qm::Point(50, 4 + m_dy), qm::Point(20, 20 + m_dy), qm::Point(36, 2 + m_dy));
        wave.lineTo(qm::Point(56, 18 + m_dy));
        auto curve = QMBezier::bezierWithBezierPath(wave, canvas.get());
        curve->setName(QStringLiteral("curve"));
        canvas->rootGroup()->addGraphic(curve);
        curve->setStrokeColor(rgb("navy", 0, 0, 0.5));
        curve->setStrokeWidth(4);
        curve->setLineCapStyle(1);
        curve->setLineJoinStyle(1);
        auto star = placed(QMStar::starWithCanvas(canvas.get()), QStringLiteral("star"), place(70, 0, 22, 22));
        star->setFill(rgb("magenta", 1, 0, 1));
        star->setStrokeColor(none());
        commit();
    }
    // A group whose transformation the code writes, and turned and scaled shapes.
    void transformed()
    {
        auto turned = group("turned");
        member(QMRectangle::rectangleWithCanvas(canvas.get()), *turned, "inside", place(30, 30, 40, 20), rgb("blue", 0, 0, 1));
        member(QMOval::ovalWithCanvas(canvas.get()), *turned, "dot", place(40, 20, 12, 30), rgb("red", 1, 0, 0));
        turned->setRotation(20);
        auto box = rectangle(QStringLiteral("turnedBox"), place(6, 6, 20, 12));
        box->setRotation(-30);
        box->setScaleX(1.2);
        box->setFill(rgb("green", 0, 0.6, 0));
        auto pie = oval(QStringLiteral("turnedPie"), place(76, 50, 20, 14));
        pie->setStartAngle(0);
        pie->setEndAngle(270);
        pie->setRotation(40);
        pie->setFill(rgb("orange", 1, 0.5, 0));
        commit();
    }
    void clipped()
    {
        auto clipped = group("clipped");
        auto mask = member(QMOval::ovalWithCanvas(canvas.get()), *clipped, "mask", place(10, 10, 60, 60), rgb("black", 0, 0, 0));
        member(QMRectangle::rectangleWithCanvas(canvas.get()), *clipped, "top", place(0, 40, 100, 40), rgb("red", 1, 0, 0));
        member(QMRectangle::rectangleWithCanvas(canvas.get()), *clipped, "bottom", place(0, 0, 100, 40), rgb("blue", 0, 0, 1));
        clipped->setClip(mask);
        commit();
    }
    void shadows()
    {
        auto outer = shadow(QStringLiteral("outer"), rgb("shadowColor", 0, 0, 0, 0.8), 3, -3, 4, 0.8);
        auto inner = shadow(QStringLiteral("inner"), rgb("innerColor", 0, 0, 0), 2, -2, 3);
        auto a = rectangle(QStringLiteral("cast"), place(6, 40, 30, 30));
        a->setFill(rgb("orange", 1, 0.6, 0));
        a->setFillOuterShadow(outer);
        a->setStrokeColor(rgb("blue", 0, 0, 1));
        a->setStrokeShadow(outer);
        auto b = rectangle(QStringLiteral("sunk"), place(50, 40, 30, 30));
        b->setFill(rgb("sky", 0.6, 0.8, 1));
        b->setFillInnerShadow(inner);
        commit();
    }
    void layered()
    {
        auto faded = group("faded");
        member(QMRectangle::rectangleWithCanvas(canvas.get()), *faded, "under", place(10, 10, 50, 40), rgb("red", 1, 0, 0));
        member(QMRectangle::rectangleWithCanvas(canvas.get()), *faded, "over", place(30, 30, 50, 40), rgb("blue", 0, 0, 1));
        faded->setAlpha(0.5);
        faded->setBlendMode(1);
        commit();
    }

    QMLibraryItemPtr twoColors(const char *name)
    {
        auto made = library()->addGradientWithName(QString::fromLatin1(name),
                                                   {rgb("gradientStart", 1, 0.8, 0), rgb("gradientEnd", 0, 0, 0.8)}, {0, 0.8});
        made->setUsage(0);
        return made;
    }
    // A two-point gradient between custom centres and a radial one.
    void gradients()
    {
        auto box = rectangle(QStringLiteral("linear"), place(4, 10, 44, 60));
        box->setFill(twoColors("linearFill"));
        box->setFillGradientType(2);
        box->setFillGradientStartCenter({-10, -20});
        box->setFillGradientEndCenter({12, 25});
        box->setStrokeColor(none());
        auto ball = oval(QStringLiteral("radial"), place(52, 12, 44, 56));
        ball->setFill(twoColors("radialFill"));
        ball->setFillGradientType(1);
        ball->setFillGradientStartCenter({-6, 8});
        ball->setFillGradientStartRadius(2);
        ball->setFillGradientEndCenter({0, 0});
        ball->setFillGradientEndRadius(26);
        ball->setStrokeColor(none());
        commit();
    }
    // One bitmap drawn once into a shape's rectangle.
    void imageFill()
    {
        QImage tile(24, 16, QImage::Format_ARGB32);
        tile.fill(Qt::transparent);
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                tile.setPixelColor(x, y, x < 12 ? (y < 8 ? Qt::red : Qt::blue) : (y < 8 ? Qt::green : Qt::black));
        auto item = image({{tile, 1}});
        item->setUsage(0);
        m_images[item->identifier()] = tile;
        auto box = rectangle(QStringLiteral("picture"), place(20, 20, 48, 32));
        box->setFill(item);
        box->setFillPatternType(0);
        box->setStrokeColor(none());
        commit();
    }
    void text()
    {
        auto label = rectangle(QStringLiteral("label"), place(10, 20, 80, 40));
        label->setFill(none());
        label->setStrokeColor(none());
        label->setText(QStringLiteral("Harbour"));
        label->setFont(QMFont::fontWithFamily("Helvetica", "Regular", "Helvetica", QMFont::IOS));
        label->setFontSize(18);
        label->setFontColor(rgb("ink", 0, 0, 0.6));
        label->setHorizontalAlignment(1);
        label->setVerticalAlignment(1);
        commit();
    }

    double m_dy = 0;
    std::optional<qm::Rect> m_partly;
    std::map<QString, QImage> m_images;

public:
    // Whether the pixels just inside the corners of the partly rounded rectangle are covered,
    // from the top left corner clockwise as the picture shows them.
    static std::vector<bool> coveredCorners(const QImage &image, const qm::Rect &r)
    {
        const double left = r.origin.x + 1.5, right = r.origin.x + r.size.width - 1.5;
        const double bottom = r.origin.y + 1.5, top = r.origin.y + r.size.height - 1.5;
        std::vector<bool> covered;
        for (const auto &[x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{right, bottom}, std::pair{left, bottom}})
            covered.push_back(RenderTest::at(image, x, y).a > 128);
        return covered;
    }
    std::optional<qm::Rect> takePartly() { return std::exchange(m_partly, std::nullopt); }
    // The bitmaps of the library images, by the file names the code loads them from.
    void writeImages(const QString &folder, const QString &text)
    {
        static const QRegularExpression named(QStringLiteral("imageNamed: @\"([^\"]+)\\.png\""));
        for (auto it = named.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            ASSERT_TRUE(m_images.count(name)) << name.toStdString();
            // At 72 dots per inch, so that a point of the image is a pixel, as in the library.
            QImage file = m_images[name];
            file.setDotsPerMeterX(2835);
            file.setDotsPerMeterY(2835);
            ASSERT_TRUE(file.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
    }
    // The smallest rectangle holding the pixels more than half covered.
    static QRect inkBounds(const QImage &image)
    {
        QRect r;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    r |= QRect(x, y, 1, 1);
        return r;
    }
};

std::vector<Fixture> QMCodeObjectiveCRenderTest::fixtures()
{
    using T = QMCodeObjectiveCRenderTest;
    return {
        {"shapes", false, kOSX, nullptr, [](T &t) { t.shapes(); }},
        {"shapes-flipped", true, kOSX, nullptr, [](T &t) { t.shapes(); }},
        {"transformed", false, kOSX, nullptr, [](T &t) { t.transformed(); }},
        {"transformed-flipped", true, kOSX, nullptr, [](T &t) { t.transformed(); }},
        {"clipped", false, kOSX, kClipReason, [](T &t) { t.clipped(); }},
        {"clipped-flipped", true, kOSX, kClipReason, [](T &t) { t.clipped(); }},
        {"shadows", false, kOSX, "GNUstep draws no shadows and has no transparency layers", [](T &t) { t.shadows(); }},
        {"layered", true, kOSX, "GNUstep has no transparency layers, context alpha or blend modes",
         [](T &t) { t.layered(); }},
        // The UIKit corner names under the stand-in of headers/UIKitOnGNUstep.h.
        {"gradients", false, kOSX, nullptr, [](T &t) { t.gradients(); }},
        {"gradients-flipped", true, kOSX, nullptr, [](T &t) { t.gradients(); }},
        // Unflipped only: the program flips by a transform, not a flipped view, so the image's
        // respectFlipped: would see an unflipped context and draw it upside down.
        {"image", false, kOSX, nullptr, [](T &t) { t.imageFill(); }},
        {"text", false, kOSX, nullptr, [](T &t) { t.text(); }, true},
        {"text-flipped", true, kOSX, nullptr, [](T &t) { t.text(); }, true},
        {"corners-ios", false, kIOS, nullptr, [](T &t) { t.partlyRounded(20, 16, 60, 48); }},
        {"corners-ios-flipped", true, kIOS, nullptr, [](T &t) { t.partlyRounded(20, 16, 60, 48); }},
    };
}

// Draws each fixture's function into a bitmap of its own and writes it as fixture<i>.png into
// the folder given as argument, reporting the calls GNUstep could not carry out.
QString programMain(const std::vector<Fixture> &all)
{
    QString table;
    for (std::size_t i = 0; i < all.size(); ++i)
        table += QStringLiteral("    {drawFixture%1, %2},\n").arg(i).arg(all[i].flipped ? "YES" : "NO");
    return QStringLiteral(R"(typedef struct {
    void (*draw)(void);
    BOOL flipped;
} QMFixture;

static const QMFixture fixtures[] = {
%1};

int main(int argc, char **argv)
{
    NSAutoreleasePool *pool = [NSAutoreleasePool new];
    [NSApplication sharedApplication];
    // The library images, under the names the code asks for: a tool has no bundle to find them in.
    NSString *folder = [NSString stringWithUTF8String: argv[1]];
    for (NSString *name in [[NSFileManager defaultManager] directoryContentsAtPath: folder])
        if ([name.pathExtension isEqualToString: @"png"])
            [[[NSImage alloc] initWithContentsOfFile: [folder stringByAppendingPathComponent: name]] setName: name];
    const NSRect bounds = NSMakeRect(0, 0, %2, %3);
    for (unsigned i = 0; i < sizeof fixtures / sizeof fixtures[0]; ++i) {
        NSAutoreleasePool *inner = [NSAutoreleasePool new];
        NSImage *image = [[NSImage alloc] initWithSize: bounds.size];
        [image lockFocus];
        NSRectFillUsingOperation(bounds, NSCompositeClear);
        const int before = qmUnfaithfulCalls;
        [NSGraphicsContext saveGraphicsState];
        if (fixtures[i].flipped) {
            NSAffineTransform *flip = NSAffineTransform.transform;
            [flip translateXBy: 0 yBy: bounds.size.height];
            [flip scaleXBy: 1 yBy: -1];
            [flip concat];
        }
        fixtures[i].draw();
        [NSGraphicsContext restoreGraphicsState];
        NSBitmapImageRep *bitmap = [[NSBitmapImageRep alloc] initWithFocusedViewRect: bounds];
        [image unlockFocus];
        NSString *file = [NSString stringWithFormat: @"%s/fixture%u.png", argv[1], i];
        [[bitmap representationUsingType: NSPNGFileType properties: nil] writeToFile: file atomically: NO];
        printf("fixture %u unfaithful %d\n", i, qmUnfaithfulCalls - before);
        fflush(stdout);
        [bitmap release];
        [image release];
        [inner release];
    }
    [pool release];
    return argc > 1 ? 0 : 1;
}
)")
        .arg(table)
        .arg(kWidth)
        .arg(kHeight);
}

TEST_F(QMCodeObjectiveCRenderTest, OSXCodeUnderGNUstepDrawsWhatTheCanvasShows)
{
    if (gnustep::objcFlags().isEmpty())
        GTEST_SKIP() << "clang, gcc or GNUstep's development files are missing";
    const bool haveXvfb = qmtest::hasTool(QStringLiteral("xvfb-run"));
    const std::vector<Fixture> all = fixtures();
    std::vector<QImage> ours;
    std::vector<std::optional<qm::Rect>> partly;
    QStringList texts;
    for (const Fixture &fixture : all) {
        useOrigin(fixture.flipped);
        fixture.build(*this);
        commit();
        ASSERT_EQ(canvas->isFlipped(), fixture.flipped) << fixture.name;
        ours.push_back(render(1, QMCanvasRenderer::kContent).convertToFormat(QImage::Format_ARGB32));
        texts << mainText(fixture.target, 0);
        partly.push_back(takePartly());
    }
    QTemporaryDir dir;
    for (const QString &text : texts)
        writeImages(dir.path(), text);
    const QString program = dir.filePath(QStringLiteral("fixtures"));
    const QString errors = gnustep::compile(dir.path(), gnustep::sourceWithFunctions(texts, programMain(all), kUIKit), program);
    ASSERT_EQ(errors, "") << gnustep::sourceWithFunctions(texts).toStdString();
    if (!haveXvfb)
        GTEST_SKIP() << "xvfb-run is not installed: the fixtures compile but are not drawn";

    QByteArray output;
    const QString failure = gnustep::runUnderXvfb(program, {dir.path()}, &output);
    ASSERT_EQ(failure, "");
    const QStringList reports = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(reports.size(), qsizetype(all.size()));

    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString name = QString::fromLatin1(all[i].name);
        const QImage theirs = QImage(dir.filePath(QStringLiteral("fixture%1.png").arg(i))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(theirs.isNull()) << all[i].name;
        dumpForInspection(name + QStringLiteral("-gnustep"), ours[i], theirs);
        const bool unfaithful = !reports[int(i)].endsWith(QLatin1String(" 0"));
        if (all[i].compileOnly) {
            // The reason still holds: the code relies on what GNUstep cannot draw.
            EXPECT_TRUE(unfaithful) << all[i].name << " draws faithfully now: compare it by pixels";
            continue;
        }
        EXPECT_FALSE(unfaithful) << all[i].name << ": " << reports[int(i)].toStdString();
        if (all[i].byBounds) {
            const QRect a = inkBounds(ours[i]), b = inkBounds(theirs);
            ASSERT_FALSE(a.isEmpty()) << all[i].name;
            // GNUstep substitutes another face for the font (wider here), so the line's centre,
            // top and bottom must agree within 3 pixels and its width within 15 %.
            const auto text = [](const QRect &r) {
                return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
            };
            EXPECT_LE(std::abs(a.center().x() - b.center().x()), 3) << all[i].name << ": " << text(a) << " vs " << text(b);
            EXPECT_LE(std::abs(a.top() - b.top()), 3) << all[i].name << ": " << text(a) << " vs " << text(b);
            EXPECT_LE(std::abs(a.bottom() - b.bottom()), 3) << all[i].name << ": " << text(a) << " vs " << text(b);
            EXPECT_LE(std::abs(a.width() - b.width()), 0.15 * a.width()) << all[i].name << ": " << text(a) << " vs " << text(b);
            continue;
        }
        const ImageDifference d = compareImages(ours[i], theirs, 40);
        EXPECT_LE(d.outsideShare, 0.02) << all[i].name << ": " << d.describe().toStdString();
        if (partly[i]) {
            // The model's top left and bottom right corners are square, on either origin.
            const std::vector<bool> expected = {true, false, true, false};
            EXPECT_EQ(coveredCorners(ours[i], *partly[i]), expected) << all[i].name << " on the canvas";
            EXPECT_EQ(coveredCorners(theirs, *partly[i]), expected) << all[i].name << " under GNUstep";
        }
    }
}

} // namespace
