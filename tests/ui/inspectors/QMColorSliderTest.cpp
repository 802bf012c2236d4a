// The colour picker's sliders on the real widget: arrow keys and Ctrl-scrolling with the
// modifiers from the injectable provider, the knob's place and the knob's colour in each mode.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "common/ScopedModifiers.h"
#include "ui/inspectors/QMColorPickerSlider.h"

namespace {

const unsigned kShift = QMMagnetController::ShiftKey;
const unsigned kOption = QMMagnetController::OptionKey;
const unsigned kCommand = QMMagnetController::CommandKey;

struct KeyRow {
    Qt::Orientation orientation;
    unsigned flags;
    Qt::Key key;
    double start, expected;
    bool sends;
};

TEST(ColorSlider, ArrowKeysStepTheValue)
{
    const KeyRow rows[] = {
        {Qt::Vertical, 0, Qt::Key_Up, 50, 51, true},
        {Qt::Vertical, kShift, Qt::Key_Up, 50, 60, true},
        {Qt::Vertical, kOption, Qt::Key_Up, 50, 50.1, true},
        {Qt::Vertical, 0, Qt::Key_Up, 100, 100, true},
        {Qt::Vertical, 0, Qt::Key_Down, 50, 49, true},
        {Qt::Vertical, 0, Qt::Key_Left, 50, 50, false}, // not this slider's axis
        {Qt::Horizontal, 0, Qt::Key_Left, 0, 0, true},  // stays, and still sends
        {Qt::Horizontal, kShift, Qt::Key_Right, 0, 10, true},
        {Qt::Horizontal, 0, Qt::Key_Up, 20, 20, false},
        {Qt::Vertical, 0, Qt::Key_A, 20, 20, false},
    };
    for (const KeyRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.orientation << " " << row.flags << " " << row.key << " " << row.start);
        QMColorPickerSlider slider(row.orientation);
        slider.resize(row.orientation == Qt::Vertical ? QSize(24, 118) : QSize(118, 24));
        slider.setMode(QMColorPickerSlider::alphaMode());
        slider.setValue(row.start);
        QSignalSpy sent(&slider, &QMColorPickerSlider::valueChanged);
        {
            ScopedModifiers held(row.flags);
            QTest::keyClick(&slider, row.key);
        }
        EXPECT_NEAR(slider.value(), row.expected, 1e-9);
        EXPECT_EQ(sent.count(), row.sends ? 1 : 0);
    }
}

void scrollSlider(QWidget *widget, QPoint angle)
{
    QWheelEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST(ColorSlider, CtrlScrollMovesByTheDelta)
{
    struct Row {
        unsigned flags;
        QPoint angle; // 120 is one line of delta
        double expected;
        int sends;
    };
    const Row rows[] = {
        {kCommand, {0, 360}, 53, 1},
        {kCommand | kOption, {0, 360}, 50.03, 1},
        {kCommand, {0, -120 * 60}, 0, 1}, // clamped
        {0, {0, 360}, 50, 0},              // without Ctrl: ignored
        {kCommand | kShift, {0, 360}, 50, 0},
        {kCommand, {360, 0}, 50, 1},       // a vertical slider reads the vertical delta
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.flags << " " << row.angle.x() << "," << row.angle.y());
        QMColorPickerSlider slider(Qt::Vertical);
        slider.resize(24, 118);
        slider.setValue(50);
        QSignalSpy sent(&slider, &QMColorPickerSlider::valueChanged);
        {
            ScopedModifiers held(row.flags);
            scrollSlider(&slider, row.angle);
        }
        EXPECT_NEAR(slider.value(), row.expected, 1e-9);
        EXPECT_EQ(sent.count(), row.sends);
    }
}

TEST(ColorSlider, TheVerticalKnobRunsFromOneHundredAndThreeToThree)
{
    QMColorPickerSlider slider(Qt::Vertical);
    slider.resize(24, 118);
    slider.setValue(0);
    EXPECT_EQ(slider.knobRect(), qm::Rect(6, 103, 12, 12));
    slider.setValue(100);
    EXPECT_EQ(slider.knobRect(), qm::Rect(6, 3, 12, 12));
    QMColorPickerSlider horizontal(Qt::Horizontal);
    horizontal.resize(116, 24);
    horizontal.setValue(50);
    EXPECT_EQ(horizontal.knobRect(), qm::Rect(52, 6, 12, 12));
}

// The knob's middle pixel in a picture of the slider.
QColor knobPixel(QMColorPickerSlider &slider)
{
    const qm::Rect knob = slider.knobRect();
    return slider.grab().toImage().pixelColor(int(knob.origin.x + 6), int(knob.origin.y + 6));
}

bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(ColorSlider, KnobColoursInTheThreeModes)
{
    QMColorPickerSlider slider(Qt::Vertical);
    slider.resize(24, 118);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));

    // Hue: the hue of the value at full saturation and brightness.
    slider.setMode(QMColorPickerSlider::hueMode());
    slider.setValue(100.0 / 3);
    EXPECT_TRUE(near(knobPixel(slider), QColor(0, 255, 0))) << knobPixel(slider).name().toStdString();
    // The strip runs the same way: two thirds up the bar (y 109 is 0, y 9 is 100) is blue.
    const QColor strip = slider.grab().toImage().pixelColor(12, 42);
    EXPECT_TRUE(near(strip, QColor(0, 0, 255), 12)) << strip.name().toStdString();

    // Brightness: the slider's hue at full saturation and the value's brightness, whatever the
    // colour's own saturation.
    slider.setMode(QMColorPickerSlider::brightnessMode());
    slider.setHue(2 / 3.0);
    slider.setCurrentColor(qm::Color::rgb(0.5, 0.5, 0.5)); // grey: saturation 0, brightness 0.5
    EXPECT_NEAR(slider.value(), 50, 1e-9);
    EXPECT_TRUE(near(knobPixel(slider), QColor(0, 0, 128))) << knobPixel(slider).name().toStdString();
    const QColor bright = slider.grab().toImage().pixelColor(12, 19); // value 90
    EXPECT_TRUE(near(bright, QColor(0, 0, 230), 12)) << bright.name().toStdString();

    // Alpha: the colour with its alpha over the checkerboard's white.
    slider.setMode(QMColorPickerSlider::alphaMode());
    slider.setCurrentColor(qm::Color::rgb(1, 0, 0, 0.5));
    EXPECT_NEAR(slider.value(), 50, 1e-9);
    const QColor alpha = knobPixel(slider);
    // Red at one half over white, or over the checkerboard's 10 % black.
    EXPECT_TRUE(near(alpha, QColor(255, 128, 128)) || near(alpha, QColor(242, 115, 115), 4))
        << alpha.name().toStdString();
}

TEST(ColorSlider, DraggingTheKnobSendsEveryStep)
{
    QMColorPickerSlider slider(Qt::Vertical);
    slider.resize(24, 118);
    slider.setMode(QMColorPickerSlider::hueMode());
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy sent(&slider, &QMColorPickerSlider::valueChanged);
    // The knob's centre follows the pointer: y 109 is value 0, y 9 value 100.
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(12, 59));
    EXPECT_NEAR(slider.value(), 50, 1e-9);
    EXPECT_TRUE(slider.isHighlighted());
    QTest::mouseMove(&slider, QPoint(12, 9));
    EXPECT_NEAR(slider.value(), 100, 1e-9);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(12, 9));
    EXPECT_FALSE(slider.isHighlighted());
    EXPECT_EQ(sent.count(), 2);
    EXPECT_TRUE(slider.hasFocus());
}

} // namespace
