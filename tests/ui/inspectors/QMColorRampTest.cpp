// The colour ramp: its bytes at named pixels, QMHSVToRGB against Python's colorsys, when the
// picture is rebuilt, and clicks, arrow keys, Ctrl-scrolling and the focus ring on the real widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QTest>
#include <QWheelEvent>

#include "common/ExternalTool.h"
#include "common/ScopedModifiers.h"
#include "ui/inspectors/QMColorPickerRampControl.h"

namespace {

QColor rampPixel(const QMColorPickerRampControl &ramp, int column, int row)
{
    return ramp.rampImage().pixelColor(column, row);
}

TEST(ColorRamp, ModeOneBytesAtNamedPixels)
{
    QMColorPickerRampControl ramp;
    ramp.setHue(0);
    ramp.setMode(1);
    // Column 0 is grey from 254 at the top to 0 at the bottom; column 255 the pure hue.
    EXPECT_EQ(rampPixel(ramp, 0, 0), QColor(254, 254, 254));
    EXPECT_EQ(rampPixel(ramp, 0, 128), QColor(126, 126, 126));
    EXPECT_EQ(rampPixel(ramp, 0, 255), QColor(0, 0, 0));
    EXPECT_EQ(rampPixel(ramp, 255, 0), QColor(254, 0, 0));
    EXPECT_EQ(rampPixel(ramp, 255, 255), QColor(0, 0, 0));
    // Half way across at the top: 255 − ⌊128 × 255 ÷ 255⌋ = 127, times 255/256.
    EXPECT_EQ(rampPixel(ramp, 128, 0), QColor(254, 126, 126));
    EXPECT_EQ(ramp.rampImage().bytesPerLine(), 768);

    ramp.setHue(1 / 3.0);
    ramp.regenerateRampImageIfNeeded();
    EXPECT_EQ(rampPixel(ramp, 255, 0), QColor(0, 254, 0));
}

TEST(ColorRamp, ModeZeroBytesAtNamedPixels)
{
    QMColorPickerRampControl ramp;
    ramp.setMode(0);
    // Hue 0 and 360 at both ends, red; the bottom row is white.
    EXPECT_EQ(rampPixel(ramp, 0, 0), QColor(255, 0, 0));
    EXPECT_EQ(rampPixel(ramp, 255, 0), QColor(255, 0, 0));
    for (int column : {0, 60, 128, 255})
        EXPECT_EQ(rampPixel(ramp, column, 255), QColor(255, 255, 255)) << column;
    // Hue 120 at column 85: pure green on top.
    EXPECT_EQ(rampPixel(ramp, 85, 0), QColor(0, 255, 0));
}

TEST(ColorRamp, HSVToRGBAgreesWithColorsys)
{
    if (!qmtest::hasTool(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 is not installed";
    const QByteArray out = qmtest::runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral("import colorsys\n"
                                              "for i in range(0, 361, 7):\n"
                                              "  for j in range(0, 11):\n"
                                              "    for v in (1.0, 0.5, 0.0):\n"
                                              "      r, g, b = colorsys.hsv_to_rgb((i % 360) / 360, j / 10, v)\n"
                                              "      print(i, j, v, repr(r), repr(g), repr(b))\n")});
    ASSERT_FALSE(out.isEmpty());
    int rows = 0;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 6)
            continue;
        double r, g, b;
        QMHSVToRGB(&r, &g, &b, float(f[0].toDouble()), float(f[1].toDouble() / 10), f[2].toDouble());
        // Single precision in the middle: agreement to a few units of 1e-7.
        EXPECT_NEAR(r, f[3].toDouble(), 1e-6) << line.constData();
        EXPECT_NEAR(g, f[4].toDouble(), 1e-6) << line.constData();
        EXPECT_NEAR(b, f[5].toDouble(), 1e-6) << line.constData();
        ++rows;
    }
    EXPECT_EQ(rows, 52 * 11 * 3);
}

TEST(ColorRamp, SmallHueAndBrightnessChangesKeepThePicture)
{
    QMColorPickerRampControl ramp;
    ramp.setMode(1);
    ramp.setHue(0.5);
    ramp.regenerateRampImageIfNeeded();
    ASSERT_TRUE(ramp.isRampImageValidForCurrentHue());
    ramp.setHue(0.5009);
    EXPECT_TRUE(ramp.isRampImageValidForCurrentHue());
    ramp.setHue(0.5019);
    EXPECT_FALSE(ramp.isRampImageValidForCurrentHue());

    ramp.setMode(0);
    ASSERT_TRUE(ramp.isRampImageValidForCurrentBrightness());
    ramp.setBrightness(0.0009);
    EXPECT_TRUE(ramp.isRampImageValidForCurrentBrightness());
    ramp.setBrightness(0.002);
    EXPECT_FALSE(ramp.isRampImageValidForCurrentBrightness());
    // Out of range and not a number are clamped.
    ramp.setSaturation(std::nan(""));
    EXPECT_EQ(ramp.saturation(), 0);
    ramp.setHue(7);
    EXPECT_EQ(ramp.hue(), 1);
}

class RampDelegate : public QMColorPickerRampControlDelegate {
public:
    void controlValueDidChange(QMColorPickerRampControl *) override { ++changes; }
    QImage correctImage(const QImage &image) override { return image; }
    int changes = 0;
};

class ColorRampWidget : public testing::Test {
protected:
    void SetUp() override
    {
        ramp.setGeometry(0, 0, 180, 180); // inner area 160 × 160 at (10, 10)
        ramp.setDelegate(&delegate);
        ramp.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ramp));
    }
    QMColorPickerRampControl ramp;
    RampDelegate delegate;
};

TEST_F(ColorRampWidget, ClicksInTheCornersAndTheMargin)
{
    struct Row {
        unsigned mode;
        QPoint at; // widget coordinates, y down
        double x, y; // saturation and brightness (mode 1) or hue and saturation (mode 0)
    };
    const Row rows[] = {
        {1, {170, 10}, 1, 1},  // top right corner of the inner area
        {1, {10, 170}, 0, 0},  // bottom left
        {1, {178, 2}, 1, 1},   // in the margin: the nearest edge
        {1, {90, 179}, 0.5, 0},
        {0, {170, 10}, 1, 1},
        {0, {50, 90}, 0.25, 0.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " " << row.at.x() << "," << row.at.y());
        ramp.setMode(row.mode);
        const int before = delegate.changes;
        QTest::mouseClick(&ramp, Qt::LeftButton, Qt::NoModifier, row.at);
        EXPECT_EQ(delegate.changes, before + 1);
        EXPECT_NEAR(row.mode == 1 ? ramp.saturation() : ramp.hue(), row.x, 1e-9);
        EXPECT_NEAR(row.mode == 1 ? ramp.brightness() : ramp.saturation(), row.y, 1e-9);
    }
    // A drag follows the pointer.
    ramp.setMode(1);
    QTest::mousePress(&ramp, Qt::LeftButton, Qt::NoModifier, QPoint(10, 170));
    QTest::mouseMove(&ramp, QPoint(90, 90));
    EXPECT_NEAR(ramp.saturation(), 0.5, 1e-9);
    EXPECT_NEAR(ramp.brightness(), 0.5, 1e-9);
    QTest::mouseRelease(&ramp, Qt::LeftButton, Qt::NoModifier, QPoint(90, 90));
}

TEST_F(ColorRampWidget, ArrowKeysStepByTheModifiers)
{
    struct Row {
        unsigned mode;
        unsigned flags;
        Qt::Key key;
        double startX, startY, x, y;
    };
    const unsigned shift = QMMagnetController::ShiftKey, option = QMMagnetController::OptionKey;
    const Row rows[] = {
        {0, 0, Qt::Key_Right, 0.5, 0.5, 0.51, 0.5},
        {0, option, Qt::Key_Right, 0.5, 0.5, 0.501, 0.5},
        {0, shift, Qt::Key_Right, 0.5, 0.5, 0.6, 0.5},
        {0, option, Qt::Key_Right, 1, 0.5, 1, 0.5},  // clamped, no wrap-around
        {0, 0, Qt::Key_Up, 0.5, 0.5, 0.5, 0.51},
        {1, 0, Qt::Key_Left, 0.5, 0.5, 0.49, 0.5},
        {1, shift, Qt::Key_Down, 0.5, 0.05, 0.5, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " " << row.flags << " " << row.key);
        ramp.setMode(row.mode);
        // x: hue (mode 0) or saturation (mode 1); y: saturation (mode 0) or brightness (mode 1).
        if (row.mode == 0) {
            ramp.setHue(row.startX);
            ramp.setSaturation(row.startY);
        } else {
            ramp.setSaturation(row.startX);
            ramp.setBrightness(row.startY);
        }
        const int before = delegate.changes;
        {
            ScopedModifiers held(row.flags);
            QTest::keyClick(&ramp, row.key);
        }
        EXPECT_EQ(delegate.changes, before + 1);
        EXPECT_NEAR(row.mode == 0 ? ramp.hue() : ramp.saturation(), row.x, 1e-12);
        EXPECT_NEAR(row.mode == 0 ? ramp.saturation() : ramp.brightness(), row.y, 1e-12);
    }
    // Another mode changes nothing but still reports.
    ramp.setMode(5);
    const int before = delegate.changes;
    QTest::keyClick(&ramp, Qt::Key_Up);
    EXPECT_EQ(delegate.changes, before + 1);
}

void scrollRamp(QWidget *widget, QPoint angle)
{
    QWheelEvent event(QPointF(90, 90), widget->mapToGlobal(QPointF(90, 90)), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST_F(ColorRampWidget, ScrollsOnlyWithCtrlAndNotWithShift)
{
    ramp.setMode(1);
    ramp.setSaturation(0.5);
    ramp.setBrightness(0.5);
    scrollRamp(&ramp, {0, 120});
    EXPECT_EQ(ramp.brightness(), 0.5);
    EXPECT_EQ(delegate.changes, 0);
    {
        ScopedModifiers held(QMMagnetController::CommandKey | QMMagnetController::ShiftKey);
        scrollRamp(&ramp, {0, 120});
    }
    EXPECT_EQ(ramp.brightness(), 0.5);
    {
        ScopedModifiers held(QMMagnetController::CommandKey);
        scrollRamp(&ramp, {0, 120});
        EXPECT_NEAR(ramp.brightness(), 0.51, 1e-12);
        // A horizontal delta moves the other way.
        scrollRamp(&ramp, {120, 0});
        EXPECT_NEAR(ramp.saturation(), 0.49, 1e-12);
    }
    EXPECT_EQ(delegate.changes, 2);
    EXPECT_TRUE(ramp.hasFocus());
}

// How much white lies across the ring right of the spot's centre, on its middle row.
int ringWhite(QMColorPickerRampControl &ramp)
{
    const QImage image = ramp.grab().toImage();
    const qm::Rect spot = ramp.spotRect();
    const int y = int(ramp.height() - (spot.origin.y + 6)); // widget rows run down
    int white = 0;
    for (int x = int(spot.origin.x + 9); x < int(spot.origin.x + 16); ++x) {
        const QColor c = image.pixelColor(x, y);
        white += std::min({c.red(), c.green(), c.blue()});
    }
    return white;
}

TEST_F(ColorRampWidget, ThePictureStandsUpright)
{
    ramp.setMode(1);
    ramp.setHue(0);
    ramp.setSaturation(0.5); // the spot away from the probed corners
    ramp.setBrightness(0.5);
    const QImage image = ramp.grab().toImage();
    // Inner area (10, 10, 160, 160): saturation to the right, brightness up.
    EXPECT_GT(image.pixelColor(167, 13).red(), 240);
    EXPECT_LT(image.pixelColor(167, 13).green(), 8);
    EXPECT_LT(image.pixelColor(13, 167).red(), 8);
    EXPECT_GT(image.pixelColor(13, 13).green(), 240);
}

TEST_F(ColorRampWidget, TheRingIsThickerWhileFocused)
{
    ramp.setMode(1);
    ramp.setHue(0);
    ramp.setSaturation(0.5);
    ramp.setBrightness(0.1); // a dark field around the spot
    ramp.clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(ramp.spotRingWidth(), 2);
    const int unfocused = ringWhite(ramp);
    ramp.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(ramp.hasFocus());
    EXPECT_EQ(ramp.spotRingWidth(), 3);
    const int focused = ringWhite(ramp);
    // Two points of white, then half a point more on each side.
    EXPECT_GE(unfocused, 2 * 230);
    EXPECT_GE(focused - unfocused, 150);
}

} // namespace
