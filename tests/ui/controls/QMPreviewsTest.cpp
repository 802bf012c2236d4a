// The gradient strip and disc against rsvg-convert's drawing of the same stops, their redraws,
// and the bitmap, icon and image-cell views against pictures painted here with QPainter.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QTest>

#include "ControlTestSupport.h"
#include "common/SvgRendering.h"
#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "platform/qt/QtImage.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMBitmapView.h"
#include "ui/controls/QMGradientOutputView.h"
#include "ui/controls/QMGradientPreviewView.h"
#include "ui/controls/QMIconView.h"
#include "ui/controls/QMImageCellWithColorSpace.h"

namespace {

// Calls the view's drawControl directly, so a picture needs no shown window. The size and
// flippedness come from the view itself, which lets the tests read pixels in the view's own
// layout.
QImage viewPicture(const QMControlView &view)
{
    return qmtest::controlPicture({double(view.width()), double(view.height())}, view.isFlipped(),
                                  [&](qm::DrawingContext &c, const qm::Rect &dirty) { view.drawControl(c, dirty); });
}

// The components run from 0 to 1 and SVG wants 0 to 255. Three decimals keep the fraction, so
// kGreen becomes rgb(25.500,178.500,51.000) with opacity 0.8000 and no rounding step is added to
// the comparison.
QString svgColor(const qm::Color &c)
{
    return QStringLiteral("stop-color=\"rgb(%1,%2,%3)\" stop-opacity=\"%4\"")
        .arg(c.red * 255, 0, 'f', 3)
        .arg(c.green * 255, 0, 'f', 3)
        .arg(c.blue * 255, 0, 'f', 3)
        .arg(c.alpha, 0, 'f', 4);
}

// The platform gradient's stops (the colours the drawing layer gets) as SVG stop elements.
QString svgStops(const qm::Gradient &gradient)
{
    // Colours and locations are parallel lists: entry i of both makes stop i.
    QString out;
    for (size_t i = 0; i < gradient.colors.size(); ++i)
        out += QStringLiteral("<stop offset=\"%1\" %2/>").arg(gradient.locations.at(i)).arg(svgColor(gradient.colors[i]));
    return out;
}

// Counts its drawings, so a test can tell that something made it redraw.
template <class View>
class Counted : public View {
public:
    using View::View;
    // The base drawing still runs, so a counted view behaves like a plain one.
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override
    {
        ++draws;
        View::drawControl(context, dirty);
    }
    // Shown and drawn, the count forgotten.
    void showSettled(int width, int height)
    {
        this->resize(width, height);
        this->show();
        // Until the window is exposed its first paint may still be on the way; without this wait
        // it would be counted against the test's own change.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
        settle();
    }
    // Draws whatever is pending, then forgets the count.
    int settle()
    {
        // Handling one event can post another, as a change posts an update and the update a paint,
        // so one pass might stop short of the paint.
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        const int seen = draws;
        draws = 0;
        return seen;
    }
    // Mutable because drawControl is const and yet has to count.
    mutable int draws = 0;
};

// Holds one gradient of three stops in a document's library. Tests that edit the gradient or
// switch the document's colour setting reach it through these shared members, and gtest builds a
// new fixture for each test, so edits don't carry over.
class GradientViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = QMDocument::makeDocument();
        QMLibrary *library = document->library();
        orange = QMColor::colorWithName(QStringLiteral("Ember"), kOrange, library);
        green = QMColor::colorWithName(QStringLiteral("Moss"), kGreen, library);
        blue = QMColor::colorWithName(QStringLiteral("Haze"), kBlue, library);
        library->setColors({orange, green, blue});
        gradient = QMGradient::gradientWithName(QStringLiteral("Dusk"), {orange, green, blue}, {0, 0.3, 1}, library);
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // nsGradient() without asking again.
        ASSERT_TRUE(gradient && gradient->nsGradient());
    }

    // Alpha falls from 1 over 0.8 to 0.5, so what lies under the gradient shows more and more
    // towards its end.
    static constexpr qm::Color kOrange{1, 0.5, 0, 1};
    static constexpr qm::Color kGreen{0.1, 0.7, 0.2, 0.8};
    static constexpr qm::Color kBlue{0, 0.3, 1, 0.5};
    // Members are destroyed in reverse order, so the gradient and colour handles go before the
    // document whose library they were made with.
    std::shared_ptr<QMDocument> document;
    QMColorPtr orange, green, blue;
    QMGradientPtr gradient;
};

TEST_F(GradientViewsTest, TheStripIsTheGradientLeftToRightOverAnEightPointCheckerboard)
{
    QMGradientPreviewView view;
    // 120 by 24 holds 15 by 3 whole checkerboard cells, so no cell is cut at an edge.
    view.resize(120, 24);
    view.setGradient(gradient);
    // Every 8-point cell white, but for black at 0.1 (no white under it) in its lower-left and
    // upper-right quarter.
    const QImage expected = qmtest::renderSvg(
        QStringLiteral("<defs><pattern id=\"c\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
                       "<rect width=\"4\" height=\"4\" fill=\"white\"/><rect x=\"4\" y=\"4\" width=\"4\" height=\"4\" fill=\"white\"/>"
                       "<rect y=\"4\" width=\"4\" height=\"4\" fill=\"black\" fill-opacity=\"0.1\"/>"
                       "<rect x=\"4\" width=\"4\" height=\"4\" fill=\"black\" fill-opacity=\"0.1\"/></pattern>"
                       "<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"120\" y2=\"0\">%1"
                       "</linearGradient></defs>"
                       "<rect width=\"120\" height=\"24\" fill=\"url(#c)\"/><rect width=\"120\" height=\"24\" fill=\"url(#g)\"/>")
            .arg(svgStops(*gradient->nsGradient())),
        120, 24);
    // GTEST_SKIP returns at once, so the checks further down, the one without a gradient included,
    // don't run either.
    if (expected.isNull())
        GTEST_SKIP() << "rsvg-convert is missing";
    const QImage shown = viewPicture(view);
    EXPECT_LE(qmtest::differingShare(shown, expected, 6), 0.01);
    // The checkerboard shows through the half-transparent end, hardly through the opaque one.
    EXPECT_GT(std::abs(qGray(shown.pixel(117, 2)) - qGray(shown.pixel(117, 6))), 10);
    // Within a column the gradient colour is constant, so a difference between rows 2 and 6 comes
    // from the board. 117 mod 8 is 5: row 2 falls in a black quarter and row 6 in a white one. At
    // x 1 the gradient's alpha is still about 0.99, hence the tolerance of 2.
    EXPECT_LE(std::abs(qGray(shown.pixel(1, 2)) - qGray(shown.pixel(1, 6))), 2);

    view.setGradient(nullptr);
    const QImage board = viewPicture(view);
    // 60 and 12 are both 4 mod 8, which is the white lower-right quarter. A black quarter would
    // have an alpha of only about 26.
    EXPECT_EQ(qAlpha(board.pixel(60, 12)), 255) << "without a gradient the checkerboard alone";
}

TEST_F(GradientViewsTest, EditsOfTheShownGradientRedrawTheStripAndOnlyThat)
{
    Counted<QMGradientPreviewView> view;
    // Set before the view is shown, so the redraw this asks for is used up in showSettled.
    view.setGradient(gradient);
    view.showSettled(120, 24);
    // Kept as a handle, because the same step is moved again to 0.5 and 0.4 after the view has
    // turned to another gradient.
    const auto step = gradient->sortedMainColors()[1];
    gradient->setLocationForColor(0.6, step);
    EXPECT_GT(view.settle(), 0) << "a moved stop changes the thumbnail";

    auto other = QMGradient::gradientWithName(QStringLiteral("Other"), {orange, blue}, {0, 1}, document->library());
    view.setGradient(other);
    // Uses up the redraw caused by setGradient itself; otherwise the zero expected below would
    // fail for the wrong reason.
    view.settle();
    // 0.5 differs from the 0.6 set above, so the old gradient really changes and the missing
    // redraw means something.
    gradient->setLocationForColor(0.5, step);
    EXPECT_EQ(view.settle(), 0) << "the gradient shown before is no longer followed";
    other->setLocationForColor(0.2, other->sortedMainColors()[0]);
    EXPECT_GT(view.settle(), 0);
    // A view that goes first leaves its gradient nothing to call.
    {
        QMGradientPreviewView gone;
        gone.setGradient(gradient);
    }
    // Has no expectation of its own: the check is that the change runs through although the view
    // that showed this gradient is destroyed.
    gradient->setLocationForColor(0.4, step);
}

TEST_F(GradientViewsTest, TheDiscIsARadialGradientFromTheCentreInsideWhiteAndGreyRims)
{
    QMGradientOutputView view;
    view.resize(60, 60);
    view.setGradient(gradient);
    EXPECT_TRUE(view.previewIsCircular());
    const qm::Color frame = QMStyle::gradientFrameColor();
    // The platform's radial fill of a path: from its centre to the circle that covers its bounds.
    const double radius = std::hypot(25.0, 25.0);
    // The radius is about 35.36, so the disc's edge at 25 lies at location 0.707, between green at
    // 0.3 and blue at 1; the pure end colour never appears. The circles are filled and stacked,
    // not stroked, so the grey one also shows through the gradient's transparent part. One
    // component serves for all three of the frame colour, which must therefore be grey.
    const QImage expected = qmtest::renderSvg(
        QStringLiteral("<defs><radialGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" cx=\"30\" cy=\"30\" r=\"%1\">%2"
                       "</radialGradient></defs>"
                       "<circle cx=\"30\" cy=\"30\" r=\"27\" fill=\"white\"/>"
                       "<circle cx=\"30\" cy=\"30\" r=\"26\" fill=\"rgb(%3,%3,%3)\"/>"
                       "<circle cx=\"30\" cy=\"30\" r=\"25\" fill=\"url(#g)\"/>")
            .arg(radius)
            .arg(svgStops(*gradient->nsGradient()))
            .arg(frame.red * 255, 0, 'f', 3),
        60, 60);
    if (expected.isNull())
        GTEST_SKIP() << "rsvg-convert is missing";
    const QImage shown = viewPicture(view);
    // Edges antialias a little differently; the body must agree.
    EXPECT_LE(qmtest::differingShare(shown, expected, 6), 0.03);
    // The corners of this middle square are about 14 from the centre, well inside the 25 of the
    // disc, so no edge is in it and not one pixel may differ by more than the tolerance.
    EXPECT_LE(qmtest::differingShare(shown.copy(20, 20, 20, 20), expected.copy(20, 20, 20, 20), 3), 0.0);
}

TEST_F(GradientViewsTest, TheDiscRedrawsWhenItsDocumentChangesColourSpace)
{
    Counted<QMGradientOutputView> view;
    view.setGradient(gradient);
    view.showSettled(40, 40);
    auto other = QMDocument::makeDocument();
    // A real change made before the view knows the document, as the counterpart to the redraws
    // expected later.
    document->setHonorsCalibratedColors(true);
    EXPECT_EQ(view.settle(), 0) << "no document, no observation";
    view.setDocument(document.get());
    view.settle();
    // The document tells even when the setting stays.
    for (const bool honors : {false, false}) {
        // The setting is true from above, so the first pass changes it and the second sets false
        // again.
        document->setHonorsCalibratedColors(honors);
        EXPECT_GT(view.settle(), 0);
    }
    other->setHonorsCalibratedColors(true);
    EXPECT_EQ(view.settle(), 0) << "another document's change";
    view.setDocument(nullptr);
    view.settle();
    // Goes from false to true, so there is a change the view could have followed.
    document->setHonorsCalibratedColors(true);
    EXPECT_EQ(view.settle(), 0);
}

// 40 × 30 points: red, green over blue, half-transparent black (top left, top right, bottom
// left, bottom right), at the scale.
qm::Image quarterImage(double scale)
{
    // A new QImage has undefined contents; the four fills below cover it completely.
    QImage pixels(int(40 * scale), int(30 * scale), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&pixels);
    p.scale(scale, scale);
    p.fillRect(QRectF(0, 0, 20, 15), QColor(255, 0, 0));
    p.fillRect(QRectF(20, 0, 20, 15), QColor(0, 153, 0));
    p.fillRect(QRectF(0, 15, 20, 15), QColor(0, 0, 255));
    // Source mode replaces the pixels. The default mode would blend the half-transparent black
    // with the undefined contents underneath.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(20, 15, 20, 15), QColor(0, 0, 0, 128));
    // The painter has to let go of the image before its pixels are handed on.
    p.end();
    return qm::imageFromQImage(pixels, scale);
}

TEST(QMBitmapViewWidget, TheBitmapSitsTopLeftOnWhiteAtItsPointSize)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        QMBitmapView view;
        view.resize(60, 48);
        view.setImage(quarterImage(scale));
        QImage expected(60, 48, QImage::Format_ARGB32);
        // The white ground matters for the lower-right quarter, where black at alpha 128 turns
        // into a mid grey.
        expected.fill(Qt::white);
        QPainter p(&expected);
        // Built from the scale 1 image in both passes: 80 by 60 pixels at scale 2 must take the
        // same 40 by 30 points. The quarters meet on even pixels there, so shrinking mixes no
        // colours.
        p.drawImage(QRectF(0, 0, 40, 30), qm::toQImage(quarterImage(1)));
        p.end();
        EXPECT_LE(qmtest::differingShare(viewPicture(view), expected, 2), 0.0);
    }
    // Larger than the view: cut at the right and bottom, the top-left corner kept.
    QMBitmapView small;
    small.resize(30, 10);
    small.setImage(quarterImage(1));
    const QImage cut = viewPicture(small);
    EXPECT_EQ(cut.pixel(2, 2), qRgb(255, 0, 0));
    // A centred image would show its point (32, 18) here, and one squeezed into the view (36, 24);
    // both lie in the black quarter, not the green.
    EXPECT_EQ(cut.pixel(27, 8), qRgb(0, 153, 0));
    small.setImage({});
    EXPECT_EQ(viewPicture(small).pixel(5, 5), qRgb(255, 255, 255));
}

TEST(QMIconViewWidget, ShowsTheApplicationIconScaledIntoItsBounds)
{
    QMIconView view;
    view.resize(32, 32);
    // The window icon belongs to the whole application, so it is put back once the last picture is
    // taken.
    const QIcon saved = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon());
    const QImage artwork = viewPicture(view);
    int inked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            inked += qAlpha(artwork.pixel(x, y)) > 0;
    EXPECT_GT(inked, 200) << "the artwork's large picture stands in for a missing icon";

    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    // The temporary painter ends with this statement, so the image is finished before it becomes a
    // pixmap.
    QPainter(&icon).fillRect(0, 0, 32, 64, Qt::red);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    const QImage shown = viewPicture(view);
    QApplication::setWindowIcon(saved);
    EXPECT_EQ(shown.pixel(4, 16), qRgb(255, 0, 0));
    // Halved to 32 points, the icon changes colour at x 16. Its top-left part at full size would
    // still be red at 27.
    EXPECT_EQ(shown.pixel(27, 16), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(27, 30), qRgb(0, 0, 255)) << "the whole icon fills the whole view";
}

TEST(QMImageCellWithColorSpaceCell, ShowsTheImageUprightCentredAndNeverEnlarged)
{
    auto document = QMDocument::makeDocument();
    for (bool calibrated : {false, true}) {
        SCOPED_TRACE(calibrated);
        document->setHonorsCalibratedColors(calibrated);
        QMImageCellWithColorSpace cell;
        cell.setDocument(document.get());
        // 80 by 60 pixels at scale 2, so the cell must lay out 40 by 30 points.
        cell.setObjectValue(quarterImage(2));
        struct Case {
            qm::Rect frame, expected;
        };
        // The narrow frame halves the image to 20 by 15 and centres it at (40 - 15) / 2 = 12.5.
        // The large one keeps 40 by 30 and adds its own origin: 10 + 30 = 40 and 5 + 25 = 30. The
        // last fits exactly.
        for (const Case &c : {Case{{0, 0, 20, 40}, {0, 12.5, 20, 15}}, Case{{10, 5, 100, 80}, {40, 30, 40, 30}},
                              Case{{0, 0, 40, 30}, {0, 0, 40, 30}}})
            EXPECT_EQ(cell.imageRect(c.frame), c.expected);
        // Drawn in a flipped frame, the image's top row stays on top.
        const QImage picture = qmtest::controlPicture({20, 40}, true, [&](qm::DrawingContext &ctx, const qm::Rect &) {
            cell.drawInteriorWithFrame(ctx, {0, 0, 20, 40});
        });
        // The image covers y 12.5 to 27.5 with its colours meeting at 20, so an upside-down
        // drawing would swap this red and the blue below.
        EXPECT_EQ(picture.pixel(3, 14), qRgb(255, 0, 0));
        EXPECT_EQ(picture.pixel(3, 25), qRgb(0, 0, 255));
        EXPECT_EQ(qAlpha(picture.pixel(3, 5)), 0) << "nothing above the centred image";
    }
    QMImageCellWithColorSpace empty;
    EXPECT_TRUE(empty.imageRect({0, 0, 10, 10}).isEmpty());
}

} // namespace
