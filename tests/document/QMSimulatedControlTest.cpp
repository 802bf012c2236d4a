// Simulated controls: the factory, sizes from the state canvases, mouse handling and the
// images drawn from the state canvases through the registered canvas renderer.
#include "DocumentTestSupport.h"

#include <cmath>
#include <map>

#include "document/QMSimulatedUIButton.h"
#include "document/QMSimulatedUIProgressView.h"
#include "document/QMSimulatedUISlider.h"
#include "document/QMSimulatedUITextField.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

namespace {

// Stands in for the canvas renderers: every state canvas renders as one solid colour, its
// image sized like the requested rectangle. Each request is recorded.
class FakeStateRenderer {
public:
    struct Request {
        QString canvas;
        qm::Rect rect;
        double scale;
        int mode;
    };
    // The registered function is shared by all simulated controls and captures this object's
    // address, so the fake must stay in place while controls draw. The destructor clears the hook;
    // without that a later draw would call into a dead object. Use one fake at a time, since
    // destroying either of two would clear the hook for both.
    FakeStateRenderer()
    {
        QMSimulatedControl::setCanvasImageRenderer([this](QMCanvas &canvas, const qm::Rect &rect, double scale,
                                                          int mode) {
            requests.push_back({canvas.name(), rect, scale, mode});
            QImage image(int(rect.size.width), int(rect.size.height), QImage::Format_ARGB32_Premultiplied);
            // A canvas without an assigned colour turns magenta, which none of the tests expects,
            // so a wrong canvas shows up as a colour mismatch. The count check keeps the lookup
            // from inserting an empty entry.
            image.fill(colors.count(canvas.name()) ? colors[canvas.name()] : QColor(Qt::magenta));
            return qm::imageFromQImage(image);
        });
    }
    ~FakeStateRenderer() { QMSimulatedControl::setCanvasImageRenderer(nullptr); }
    std::map<QString, QColor> colors;
    std::vector<Request> requests;
};

class QMSimulatedControlTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // The maker is in place before the document is made and before any control desk is added
        // to it.
        QMStandardLibraryItemMaker::install();
        document = QMDocument::makeDocument();
    }
    // Each call adds another desk to the same document, so a control built on the result starts
    // with state canvases of its own.
    std::shared_ptr<QMDesk> deskFor(int control) { return document->addNewDeskForControl(control); }
    // An opaque white bitmap: images are composited source-atop, so they show only there.
    static std::unique_ptr<qm::DrawingContext> opaqueBitmap(qm::Size size)
    {
        auto context = qm::DrawingContext::makeBitmap(int(size.width), int(size.height));
        context->setFillColor(qm::Color::white(1));
        context->fillRect(qm::Rect(0, 0, size.width, size.height));
        return context;
    }
    static QRgb rgbAt(const qm::DrawingContext &context, int x, int yFromTop)
    {
        // Drops the alpha byte, so that opaque red, 0xffff0000, compares equal to 0xff0000.
        return context.pixelAt(x, yFromTop) & 0xffffffu;
    }
    std::shared_ptr<QMDocument> document;
};

TEST_F(QMSimulatedControlTest, FactoryPicksTheClassByControlKind)
{
    EXPECT_EQ(QMSimulatedControl::simulatedControlWithDesk(nullptr), nullptr);
    EXPECT_EQ(QMSimulatedControl::simulatedControlWithDesk(document->desks().front()), nullptr); // plain desk
    for (int control = 1; control <= 13; ++control) {
        SCOPED_TRACE(control);
        auto simulated = QMSimulatedControl::simulatedControlWithDesk(deskFor(control));
        // Four of the thirteen kinds have a simulated class; for the others the factory returns
        // null instead of a generic control.
        if (control != 1 && control != 3 && control != 5 && control != 7) {
            EXPECT_EQ(simulated, nullptr);
            continue;
        }
        ASSERT_NE(simulated, nullptr);
        // Each cast is compared with the kind, so the four lines check both the class that must
        // match and the three that must not.
        EXPECT_EQ(dynamic_cast<QMSimulatedUIButton *>(simulated.get()) != nullptr, control == 1);
        EXPECT_EQ(dynamic_cast<QMSimulatedUIProgressView *>(simulated.get()) != nullptr, control == 3);
        EXPECT_EQ(dynamic_cast<QMSimulatedUISlider *>(simulated.get()) != nullptr, control == 5);
        EXPECT_EQ(dynamic_cast<QMSimulatedUITextField *>(simulated.get()) != nullptr, control == 7);
        // A new desk is appended to the document, so the control must hold the last one.
        EXPECT_EQ(simulated->desk(), document->desks().back());
    }
}

TEST_F(QMSimulatedControlTest, SizesComeFromTheStateCanvases)
{
    struct Case {
        int control;
        qm::Size size;
    };
    const Case cases[] = {
        {1, qm::Size(106, 30)},
        {3, qm::Size(150, 2)},
        {5, qm::Size(150, 34)},
        {7, qm::Size(97, 30)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMSimulatedControl::simulatedControlWithDesk(deskFor(c.control))->size(), c.size) << c.control;
    // With no desk at all the base class falls back to 100 × 100, unlike the button below, which
    // has a desk but no state canvases and gets zero.
    EXPECT_EQ(QMSimulatedControl(nullptr).size(), qm::Size(100, 100));
    // A desk that lost its state canvas gives an empty control, not a negative one.
    auto desk = deskFor(1);
    desk->setSpecialCanvases({});
    EXPECT_EQ(QMSimulatedUIButton(desk).size(), qm::Size(0, 0));
}

TEST_F(QMSimulatedControlTest, SliderDragsByHorizontalMotionWithinLimits)
{
    struct Case {
        qm::Point to;
        double value;
    };
    // A drag changes the value by the horizontal distance over the 150 wide track: 15 / 150 adds
    // 0.1 to the initial 0.4. Moving by 300 would add or take 2, so the value stops at 0.9 or 0.1.
    const Case cases[] = {
        {{315, 50}, 0.9},   // 300 to the right
        {{-285, 50}, 0.1},  // 300 to the left
        {{30, 50}, 0.5},    // 15 to the right
        {{0, 50}, 0.3},     // 15 to the left
        {{15, 400}, 0.4},   // vertical motion only
        {{15, 50}, 0.4},
    };
    for (const Case &c : cases) {
        // The slider is new for each case, because a value left by the previous drag would shift
        // the result.
        QMSimulatedUISlider slider(deskFor(5));
        EXPECT_EQ(slider.value(), 0.4);
        slider.mouseDown(qm::Point(15, 50));
        slider.mouseDragged(c.to);
        EXPECT_NEAR(slider.value(), c.value, 1e-12) << c.to.x << "," << c.to.y;
        // The last point follows the pointer even where the value has hit a limit.
        EXPECT_EQ(slider.lastMousePoint(), c.to);
    }

    QMSimulatedUISlider slider(deskFor(5));
    slider.mouseDown(qm::Point(0, 0));
    EXPECT_TRUE(slider.isHighlighted());
    slider.mouseDragged(qm::Point(15, 0));
    slider.mouseDragged(qm::Point(30, 0)); // moves are relative to the last point
    // Two steps of 15 give 0.4 + 0.1 + 0.1. Measuring the second from the press point would add
    // 0.2 and end at 0.7.
    EXPECT_NEAR(slider.value(), 0.6, 1e-12);
    // A position that is not a number must leave the value alone; once added in, it would spoil
    // each later sum.
    slider.mouseDragged(qm::Point(NAN, 0));
    EXPECT_NEAR(slider.value(), 0.6, 1e-12);
    // Release ends the highlight but does not count as a drag, so the far point 500 leaves the
    // value unchanged.
    slider.mouseUp(qm::Point(500, 0));
    EXPECT_FALSE(slider.isHighlighted());
    EXPECT_NEAR(slider.value(), 0.6, 1e-12);
}

TEST_F(QMSimulatedControlTest, SliderLayoutLeavesAGapUnderTheThumb)
{
    struct Case {
        double value;
        qm::Rect maximum, minimum, thumb;
    };
    const qm::Size track(150, 4);
    const qm::Size thumb(34, 34);
    // The split lies at value × 150, and each track stays 2 away from it and from its outer end.
    // For 0.4 the split is 60: the minimum track runs from 2 to 58, the maximum from 62 to 148,
    // and the 34 wide thumb is centred at 60 - 17 = 43. Near the limits the thumb reaches past the
    // track, to -2 or 152.
    const Case cases[] = {
        {0.5, {77, 16, 71, 4}, {2, 16, 71, 4}, {58, 0, 34, 34}},
        {0.4, {62, 16, 86, 4}, {2, 16, 56, 4}, {43, 0, 34, 34}},
        // 0.1 × 150 = 15 exactly, 0.9 × 150 rounds to 135.
        {0.1, {17, 16, 131, 4}, {2, 16, 11, 4}, {-2, 0, 34, 34}},
        {0.9, {137, 16, 11, 4}, {2, 16, 131, 4}, {118, 0, 34, 34}},
    };
    for (const Case &c : cases) {
        const auto l = QMSimulatedUISlider::layout(c.value, track, track, thumb);
        EXPECT_EQ(l.trackMaximum, c.maximum) << c.value;
        EXPECT_EQ(l.trackMinimum, c.minimum) << c.value;
        EXPECT_EQ(l.thumb, c.thumb) << c.value;
    }
}

TEST_F(QMSimulatedControlTest, ProgressViewFollowsThePointerWithinLimits)
{
    struct Case {
        double x;
        double value;
    };
    // Here the value is the pointer's position over the 150 wide track, not a distance moved: 75
    // gives 0.5 and 30 gives 0.2. Results are held within 0.1 and 0.9, and NaN keeps the old 0.4.
    const Case cases[] = {{0, 0.1}, {-20, 0.1}, {75, 0.5}, {30, 0.2}, {150, 0.9}, {1000, 0.9}, {NAN, 0.4}};
    for (const Case &c : cases) {
        QMSimulatedUIProgressView progress(deskFor(3));
        EXPECT_EQ(progress.value(), 0.4);
        progress.mouseDown(qm::Point(c.x, 1));
        // Pressing alone does not move the value; it changes with the first drag.
        EXPECT_EQ(progress.value(), 0.4);
        progress.mouseDragged(qm::Point(c.x, 1));
        EXPECT_NEAR(progress.value(), c.value, 1e-12) << c.x;
    }
    auto desk = deskFor(3);
    // Without canvases there is no track width to divide by, so the drag must leave the value as
    // it was.
    desk->setSpecialCanvases({});
    QMSimulatedUIProgressView trackless(desk);
    trackless.mouseDragged(qm::Point(10, 0));
    EXPECT_EQ(trackless.value(), 0.4);
}

TEST_F(QMSimulatedControlTest, ButtonShowsHighlightedOnlyWhilePressedInside)
{
    FakeStateRenderer renderer;
    renderer.colors = {{"Button - Normal", QColor(0, 0, 255)}, {"Button - Highlighted", QColor(255, 0, 0)}};
    QMSimulatedUIButton button(deskFor(1));
    struct Step {
        const char *event;
        qm::Point point;
        bool pressed;
    };
    // The left and top edges count as inside and the right and bottom ones as outside: (0, 0) is
    // pressed, while x = 106 and y = 30 are not. Dragging back in presses the button again, and
    // release ends the press even inside.
    const Step steps[] = {
        {"down", {50, 15}, true},   {"drag", {200, 15}, false}, {"drag", {50, 15}, true},
        {"drag", {0, 0}, true},     {"drag", {106, 15}, false}, {"drag", {50, 30}, false},
        {"drag", {50, -1}, false},  {"drag", {105.9, 29.9}, true}, {"up", {50, 15}, false},
    };
    for (const Step &step : steps) {
        const QString event = step.event;
        if (event == "down")
            button.mouseDown(step.point);
        else if (event == "up")
            button.mouseUp(step.point);
        else
            button.mouseDragged(step.point);
        EXPECT_EQ(button.isPressed(), step.pressed) << step.event << " " << step.point.x << "," << step.point.y;
        // A new white bitmap for each step, so that colour left by the previous step cannot
        // satisfy the check.
        auto context = opaqueBitmap(button.size());
        button.draw(*context);
        EXPECT_EQ(rgbAt(*context, 53, 15), step.pressed ? 0xff0000u : 0x0000ffu);
    }
    // Each image is the 106 × 30 control rectangle inside the canvas's margin, with the background.
    ASSERT_FALSE(renderer.requests.empty());
    for (const auto &request : renderer.requests) {
        EXPECT_EQ(request.rect, qm::Rect(15, 15, 106, 30));
        EXPECT_EQ(request.scale, 1.0);
        EXPECT_EQ(request.mode, 3);
    }
}

TEST_F(QMSimulatedControlTest, ImagesShowOnlyOverOpaqueDestination)
{
    FakeStateRenderer renderer;
    renderer.colors = {{"Text Field - Normal", QColor(0, 255, 0)}};
    QMSimulatedUITextField field(deskFor(7));
    auto transparent = qm::DrawingContext::makeBitmap(97, 30);
    field.draw(*transparent);
    // Source-atop keeps the destination's alpha, so a fully transparent bitmap stays at zero
    // whatever is drawn.
    EXPECT_EQ(transparent->pixelAt(40, 15), 0u);
    auto opaque = opaqueBitmap(field.size());
    field.draw(*opaque);
    EXPECT_EQ(rgbAt(*opaque, 40, 15), 0x00ff00u);
    // One request per draw: the image was asked for even where nothing could show, and asked for
    // again the second time.
    ASSERT_EQ(renderer.requests.size(), 2u);
    EXPECT_EQ(renderer.requests[0].canvas, "Text Field - Normal");
    EXPECT_EQ(renderer.requests[0].rect, qm::Rect(15, 15, 97, 30));
}

TEST_F(QMSimulatedControlTest, ProgressViewFillsItsValueOfTheTrack)
{
    FakeStateRenderer renderer;
    renderer.colors = {{"Progress View - Progress", QColor(255, 0, 0)}, {"Progress View - Track", QColor(0, 0, 255)}};
    QMSimulatedUIProgressView progress(deskFor(3));
    auto context = opaqueBitmap(progress.size());
    progress.draw(*context);
    EXPECT_EQ(rgbAt(*context, 10, 1), 0xff0000u);
    // The samples at 58 and 61 lie on either side of the edge at 60 and avoid the edge pixels
    // themselves.
    EXPECT_EQ(rgbAt(*context, 58, 0), 0xff0000u); // 40 % of 150 ends at 60
    EXPECT_EQ(rgbAt(*context, 61, 0), 0x0000ffu);
    EXPECT_EQ(rgbAt(*context, 140, 1), 0x0000ffu);
}

TEST_F(QMSimulatedControlTest, SliderDrawsTheThumbOfItsStateOverTheSplitTrack)
{
    FakeStateRenderer renderer;
    renderer.colors = {{"Slider - Track Minimum", QColor(255, 0, 0)},
                       {"Slider - Track Maximum", QColor(0, 0, 255)},
                       {"Slider - Thumb Normal", QColor(0, 255, 0)},
                       {"Slider - Thumb Highlighted", QColor(0, 255, 255)}};
    QMSimulatedUISlider slider(deskFor(5));
    slider.setValue(0.5);
    auto context = opaqueBitmap(slider.size());
    slider.draw(*context);
    // Tracks 150 × 2 at y 16; the 34 × 34 thumb covers x 58…92.
    EXPECT_EQ(rgbAt(*context, 20, 17), 0xff0000u);
    EXPECT_EQ(rgbAt(*context, 120, 17), 0x0000ffu);
    EXPECT_EQ(rgbAt(*context, 75, 5), 0x00ff00u);
    // This point is above the tracks and left of the thumb, so the white background must remain.
    EXPECT_EQ(rgbAt(*context, 20, 5), 0xffffffu);
    EXPECT_EQ(rgbAt(*context, 149, 17), 0xffffffu); // the maximum track stops 2 short of the end
    // Keeps the last mode seen for each canvas. Indexing a canvas that was never requested yields
    // 0, which fails the comparisons below; the highlighted thumb is tested with count, which
    // inserts nothing.
    std::map<QString, int> modes;
    for (const auto &request : renderer.requests)
        modes[request.canvas] = request.mode;
    EXPECT_EQ(modes["Slider - Thumb Normal"], 2);
    EXPECT_EQ(modes["Slider - Track Minimum"], 3);
    EXPECT_EQ(modes.count("Slider - Thumb Highlighted"), 0u);

    // The press highlights without moving the thumb, so the same sample point now shows the other
    // thumb's colour.
    slider.mouseDown(qm::Point(75, 17));
    auto pressed = opaqueBitmap(slider.size());
    slider.draw(*pressed);
    EXPECT_EQ(rgbAt(*pressed, 75, 5), 0x00ffffu);
}

// No fake is created here; the test relies on earlier ones having cleared the hook when they were
// destroyed.
TEST_F(QMSimulatedControlTest, WithoutARendererNothingIsDrawn)
{
    QMSimulatedUIButton button(deskFor(1));
    auto context = opaqueBitmap(button.size());
    button.draw(*context);
    EXPECT_EQ(rgbAt(*context, 50, 15), 0xffffffu);
}

} // namespace
