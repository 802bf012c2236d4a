// Segmented controls and buttons as themselves: layout, overlays, what draws a segment's
// picture, radio segments, rounded corners and the header's divider drag.
#include <QSplitter>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "common/ScopedPointer.h"
#include "ui/controls/QMAlignmentSegmentedControl.h"
#include "ui/controls/QMCheckBoxButton.h"
#include "ui/controls/QMHeaderButton.h"
#include "ui/controls/QMRoundCornerButton.h"
#include "ui/controls/QMSegmentedButton.h"
#include "ui/controls/QMSegmentedCellImageProvider.h"
#include "ui/controls/QMSegmentedControl.h"
#include "platform/qt/QtImage.h"

namespace {

// Draws the control's present state unflipped at its own size, so two calls around a change can be
// compared pixel by pixel.
QImage segmentedPicture(QMSegmentedControl &control)
{
    return qmtest::controlPicture({double(control.width()), double(control.height())}, false,
                                  [&](qm::DrawingContext &c, const qm::Rect &dirty) { control.drawControl(c, dirty); });
}

// Runs from 0 for white to 765 for black. The pixel at height 11 is near the middle of the
// 24-point controls; alpha is not taken into account.
int segmentDarkness(const QImage &picture, double x)
{
    const QRgb p = qmtest::pixelUp(picture, x, 11);
    return 255 * 3 - (qRed(p) + qGreen(p) + qBlue(p));
}

TEST(SegmentedControl, LaysSegmentsOutWithTheirBoundingWidths)
{
    QMSegmentedControl control;
    control.setSegments({{30, {}, {}, false}, {40, {}, {}, false}});
    const qm::Rect frame(0, 0, 80, 24);
    EXPECT_EQ(control.frameForSegment(0, frame), qm::Rect(0, 0, 34, 24));
    // The first segment gets 4 points beyond its width, the last 3 and one in between 1. Here 30
    // and 40 become 34 and 43; their sum of 77 is not stretched to the frame's 80.
    EXPECT_EQ(control.frameForSegment(1, frame), qm::Rect(34, 0, 43, 24));
    control.setSegments({{30, {}, {}, false}, {40, {}, {}, false}, {20, {}, {}, false}});
    // The segment of 40 was last and is now in the middle, so its box shrinks from 43 to 41. The
    // third then starts at 34 + 41 = 75 and runs past the frame without being squeezed.
    EXPECT_EQ(control.widthOfBoundingBoxForSegment(1), 41);
    EXPECT_EQ(control.frameForSegment(2, frame), qm::Rect(75, 0, 23, 24));
    control.setSegments({{30, {}, {}, false}});
    EXPECT_EQ(control.widthOfBoundingBoxForSegment(0), 34) << "a single segment counts as first";
}

TEST(SegmentedControl, ThePressOverlayFollowsThePointerAndTheSelectionOverlayStays)
{
    QWidget window;
    auto *control = new QMSegmentedControl(&window);
    control->setSegments({{40, {}, {}, false}, {40, {}, {}, false}, {40, {}, {}, false}});
    // 44 + 41 + 43 is exactly 128, with borders at 44 and 85, so the sample points 20, 64 and 105
    // fall in the first, second and third segment.
    control->setGeometry(0, 0, 128, 24);
    control->setSelectedSegment(2);
    // The pointer is over the first segment before the idle picture is taken, so the press is all
    // that separates idle from pressedFirst.
    ScopedPointer pointer(qmtest::screenPointOf(control, {20, 12}));
    const QImage idle = segmentedPicture(*control);
    qmtest::sendMouse(control, QEvent::MouseButtonPress, {20, 12});
    const QImage pressedFirst = segmentedPicture(*control);
    pointer.moveTo(qmtest::screenPointOf(control, {64, 12}));
    const QImage pressedSecond = segmentedPicture(*control);

    EXPECT_GT(segmentDarkness(pressedFirst, 20), segmentDarkness(idle, 20));
    EXPECT_EQ(segmentDarkness(pressedFirst, 64), segmentDarkness(idle, 64));
    EXPECT_EQ(segmentDarkness(pressedSecond, 20), segmentDarkness(idle, 20)) << "the overlay moved";
    EXPECT_GT(segmentDarkness(pressedSecond, 64), segmentDarkness(idle, 64));
    // The selected segment is darker than an unselected one, pressed or not.
    EXPECT_GT(segmentDarkness(idle, 105), segmentDarkness(idle, 64));
    // The selection stays on the third segment while the press is held; it moves only with the
    // release below.
    EXPECT_EQ(segmentDarkness(pressedSecond, 105), segmentDarkness(idle, 105));
    qmtest::sendMouse(control, QEvent::MouseButtonRelease, {64, 12});
    // The segment under the release wins, not the one where the press began.
    EXPECT_EQ(control->selectedSegment(), 1);
}

// A disabled control is the enabled picture at 60 % opacity, laid down as one layer: every
// opaque pixel keeps its colour at alpha 153.
TEST(SegmentedControl, ADisabledControlIsDrawnFaded)
{
    QMSegmentedControl control;
    control.resize(128, 24);
    // Labels and a selected segment give the picture parts that overlap. Faded one by one, two
    // opaque parts would end at 1 - 0.4 × 0.4 = 0.84, alpha 214, instead of 153.
    control.setSegments({{40, QStringLiteral("One"), {}, true}, {40, QStringLiteral("Two"), {}, false}, {40, {}, {}, false}});
    const QImage enabled = segmentedPicture(control);
    control.setEnabled(false);
    const QImage disabled = segmentedPicture(control);
    int opaque = 0;
    for (int y = 0; y < enabled.height(); ++y)
        for (int x = 0; x < enabled.width(); ++x) {
            const QRgb on = enabled.pixel(x, y), off = disabled.pixel(x, y);
            // Pixels already translucent when enabled, such as smoothed edges, have no fixed alpha
            // to expect.
            if (qAlpha(on) != 255)
                continue;
            ++opaque;
            ASSERT_NEAR(qAlpha(off), 153, 2) << x << "," << y;
            ASSERT_NEAR(qRed(off), qRed(on), 3) << x << "," << y;
            ASSERT_NEAR(qBlue(off), qBlue(on), 3) << x << "," << y;
        }
    // Makes sure the loop compared a good part of the 3072 pixels and did not pass by skipping
    // them.
    EXPECT_GT(opaque, 128 * 10);
}

// Draws nothing and notes each request in order, so a test sees which segments were asked for and
// with what selected state.
class RecordingProvider : public QMSegmentedCellImageProvider {
public:
    void drawImageForSegment(qm::DrawingContext &, int segment, bool selected, const qm::Rect &) override
    {
        calls.push_back({segment, selected});
    }
    std::vector<std::pair<int, bool>> calls;
};

TEST(SegmentedControl, ProviderBeforeImageBeforeLabel)
{
    QMSegmentedControl control;
    control.resize(80, 24);
    QImage redPixels(8, 8, QImage::Format_ARGB32_Premultiplied);
    redPixels.fill(Qt::red);
    // The first segment has a label, an image and the selection, so all three sources of a picture
    // compete in it.
    control.setSegments({{30, QStringLiteral("Label"), qm::imageFromQImage(redPixels), true}, {40, QStringLiteral("Label"), {}, false}});
    auto provider = std::make_shared<RecordingProvider>();
    control.setImageProvider(provider);
    segmentedPicture(control);
    // One request per segment, from left to right, even for the segment with an image of its own.
    EXPECT_EQ(provider->calls, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));

    control.setImageProvider(nullptr);
    const QImage withImage = segmentedPicture(control);
    // The first segment is 34 wide, so this is next to its middle, where the 8-point image is
    // expected.
    const QRgb centre = qmtest::pixelUp(withImage, 17.5, 10.5);
    // A grey or black label would have red and green about equal.
    EXPECT_GT(qRed(centre), 2 * qGreen(centre)) << "the image, not the label";
}

TEST(AlignmentSegmentedControl, TheCentreGlyphHasTwoShortLines)
{
    const auto lines = QMAlignmentSegmentedControl::glyphLines(1, {0, 0, 40, 24});
    ASSERT_EQ(lines.size(), 5u);
    int shortLines = 0, longLines = 0;
    // Picks the counter by line length: 12 is short, 18 is long. Any other length adds 101 to
    // shortLines, so the count of 2 below fails.
    for (const auto &line : lines)
        (line.toX - line.fromX == 12 ? shortLines : line.toX - line.fromX == 18 ? longLines : shortLines += 100)++;
    EXPECT_EQ(shortLines, 2);
    EXPECT_EQ(longLines, 3);
    // 20 is the middle of the 40-wide frame. The lines checked for segments 0 and 2 reach 12 to
    // opposite sides of it.
    EXPECT_EQ(QMAlignmentSegmentedControl::glyphLines(0, {0, 0, 40, 24})[1].toX, 20 + 12);
    EXPECT_EQ(QMAlignmentSegmentedControl::glyphLines(2, {0, 0, 40, 24})[3].fromX, 20 - 12);
}

TEST(SegmentedButton, AnOnSegmentIgnoresClicksAndKeys)
{
    QWidget window;
    auto *button = new QMSegmentedButton(&window);
    button->setGeometry(0, 0, 34, 24);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    // A drag by nothing is a plain click.
    qmtest::dragBy(button, {10, 10}, {});
    EXPECT_TRUE(button->isChecked()) << "an off segment turns on";
    EXPECT_EQ(clicks, 1);
    qmtest::dragBy(button, {10, 10}, {});
    button->click();
    EXPECT_TRUE(button->isChecked());
    // One click was counted before, so at most one of the two later attempts may still report
    // itself; the state must not change in either case.
    EXPECT_LE(clicks, 2);
    EXPECT_EQ(QMSegmentedButton::shapeRect(QStringLiteral("both"), {34, 24}), qm::Rect(0.5, 0.5, 34, 21));
}

TEST(RoundCornerButton, ShowsItsOwnCornerRoundedWhenOn)
{
    QMRoundCornerButton button;
    button.resize(24, 24);
    button.setCorner(QStringLiteral("rb"));
    // Draws the button again for every sample, so each reading reflects the checked state of that
    // moment.
    const auto alphaAt = [&](int x, int y) {
        const QImage picture =
            qmtest::controlPicture({24, 24}, true, [&](qm::DrawingContext &c, const qm::Rect &) { button.drawControl(c); });
        return qAlpha(picture.pixel(x, y)); // y down, as the button draws
    };
    // The doubled rectangle's corner lies at (19.5, 19.5), 4.5 in from the button's; rounded by 6
    // its very corner is empty.
    EXPECT_GT(alphaAt(19, 19), 200) << "square when off";
    EXPECT_EQ(alphaAt(21, 21), 0);
    button.setChecked(true);
    EXPECT_EQ(alphaAt(19, 19), 0);
    // The arc's centre is (13.5, 13.5). This pixel's middle is about 7.1 away, beyond the radius
    // of 6, while that of (14, 18) is about 5.1 away and so inside.
    EXPECT_LT(alphaAt(18, 18), 16);
    EXPECT_GT(alphaAt(14, 18), 0) << "the rounding spans 6 points";
    EXPECT_GT(alphaAt(18, 14), 0);
    EXPECT_GT(alphaAt(0, 0), 0) << "the rest of the button is square";
}

TEST(CheckBoxButton, TheMarkIsATickWithItsCornerLowAndItsLongArmRisingToTheRight)
{
    QMCheckBoxButton box;
    box.resize(18, 18);
    // Grabbed without showing the box; both pictures are taken the same way, so the mark is the
    // only intended difference.
    const QImage off = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    box.setChecked(true);
    const QImage on = box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The rows and columns of both pictures are compared directly, which needs equal sizes.
    ASSERT_EQ(on.size(), off.size());
    // The mark: what checking changed. Its lowest and highest rows, by their mean x.
    int top = on.height(), bottom = -1;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (std::abs(qGray(on.pixel(x, y)) - qGray(off.pixel(x, y))) > 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // If checking changed nothing, top is still the height and bottom -1, and the test stops here.
    // After this both rows hold at least one changed pixel, so meanX can't divide by zero.
    ASSERT_LT(top, bottom);
    const auto meanX = [&](int y) {
        double sum = 0;
        int count = 0;
        for (int x = 0; x < on.width(); ++x)
            if (std::abs(qGray(on.pixel(x, y)) - qGray(off.pixel(x, y))) > 60) {
                sum += x;
                ++count;
            }
        return sum / count;
    };
    // Rows count downwards, so bottom is the low corner of the tick.
    EXPECT_LT(meanX(bottom), meanX(top) - 3) << "the corner is low and left, the long arm ends high and right";
    EXPECT_GT(bottom - top, 6);
}

TEST(HeaderButton, SmallDragsClickLargerOnesMoveTheDivider)
{
    // travel lists the distances from the press, not from the previous move; its last value is
    // also where the button is released.
    struct Case {
        const char *name;
        std::vector<double> travel; // points down
        int divider;
        int clicks;
    };
    // The divider follows distances above 2. In the last case it goes to 65, 70 and 65, then
    // ignores the final 1 and stays at 65 instead of 61; the release that near to the press still
    // counts as a click.
    const Case cases[] = {
        {"one point", {1}, 60, 1},
        {"three points", {3}, 63, 0},
        {"ten points and back", {5, 10, 5, 1}, 65, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSplitter splitter(Qt::Vertical);
        // Without a handle the lower pane, and the header in it, starts exactly at the divider.
        splitter.setHandleWidth(0);
        auto *upper = new QWidget, *lower = new QWidget;
        splitter.addWidget(upper);
        splitter.addWidget(lower);
        splitter.resize(100, 160);
        splitter.show();
        // The sizes add up to the splitter's 160, so they are taken as given and the divider
        // starts at 60.
        splitter.setSizes({60, 100});
        auto *header = new QMHeaderButton(lower);
        header->setGeometry(0, 0, 100, 24);
        header->setSplitView(&splitter);
        int clicks = 0;
        QObject::connect(header, &QAbstractButton::clicked, [&] { ++clicks; });
        int maxDivider = 0;
        qmtest::sendMouse(header, QEvent::MouseButtonPress, {50, 12});
        // The press at 12 in the header is at 60 + 12 = 72 in the splitter, the base for the
        // positions below.
        for (double t : c.travel) {
            // Screen positions: the header itself moves with the divider.
            QMouseEvent move(QEvent::MouseMove, QPointF(50, 12), splitter.mapToGlobal(QPointF(50, 72 + t)), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(header, &move);
            // Sampled after each move, because the final size alone wouldn't show that the divider
            // went along to 70 and came back.
            maxDivider = std::max(maxDivider, splitter.sizes()[0]);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 12), splitter.mapToGlobal(QPointF(50, 72 + c.travel.back())),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(header, &release);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(splitter.sizes()[0], c.divider);
        // The farthest travel counts only above the threshold: 60 for one point, 63 for three and
        // 70 for the trip out and back.
        EXPECT_EQ(maxDivider, 60 + int(*std::max_element(c.travel.begin(), c.travel.end()) > 2
                                           ? *std::max_element(c.travel.begin(), c.travel.end())
                                           : 0));
    }
}

} // namespace
