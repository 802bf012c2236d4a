/*
 * Checks how the inspector's small controls draw, and how their clicks travel, by driving real
 * widgets with synthetic mouse events and comparing rendered pixels. The drawing tests send a
 * button through pictureOf into an image and hold it against a reference painted independently
 * with QPainter, allowing a few levels of rounding. Click tests press on one view and watch the
 * button it is wired to, which may be a different widget. Widgets must be sized, and linked to
 * their neighbour or target, before they are drawn or clicked.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include "artwork/QMStylebook.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMCheckBoxButton.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/inspectors/QMInspectorCollapseHeader.h"
#include "ui/inspectors/QMInspectorHeaderLabel.h"
#include "ui/inspectors/QMInspectorLabelText.h"
#include "ui/inspectors/QMInspectorSegmentButtonCell.h"
#include "ui/inspectors/QMInspectorTextScrollView.h"
#include "ui/inspectors/QMInspectorTextView.h"

namespace {

// Within a few levels per channel: Cairo and QPainter round gradients and coverage alike but
// not to the last bit.
void expectNearPixel(QRgb actual, QRgb expected, int tolerance, const char *what)
{
    // The bound is inclusive and applies per channel: with tolerance 3, an expected red of 100
    // accepts 97 to 103. These are EXPECTs, so one call can report several channels.
    EXPECT_LE(std::abs(qRed(actual) - qRed(expected)), tolerance) << what;
    EXPECT_LE(std::abs(qGreen(actual) - qGreen(expected)), tolerance) << what;
    EXPECT_LE(std::abs(qBlue(actual) - qBlue(expected)), tolerance) << what;
    EXPECT_LE(std::abs(qAlpha(actual) - qAlpha(expected)), tolerance) << what;
}

QImage pictureOf(const QMControlButton &button)
{
    // Scale 1 gives one pixel per point, so the tests can name pixels by widget coordinates.
    // Converting to ARGB32 matters because QImage::pixel returns premultiplied values as they are
    // stored, and both sides of a comparison must be unpremultiplied.
    return QMControlDrawing::render({double(button.width()), double(button.height())}, 1, button.isFlipped(),
                                    [&](qm::DrawingContext &c, const qm::Rect &) { button.drawControl(c); })
        .convertToFormat(QImage::Format_ARGB32);
}

// A segment that is off, as the test draws it: the header gradient top to bottom and, with a
// separator, the 1-point line of the separator colour at its right edge.
QImage offSegmentReference(QSize size, bool separator)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qm::Gradient &g = QMStyle::headerGradient();
    QLinearGradient gradient(0, 0, 0, size.height());
    for (size_t i = 0; i < g.colors.size(); ++i)
        gradient.setColorAt(g.locations[i], QMControlDrawing::qColor(g.colors[i]));
    painter.fillRect(image.rect(), gradient);
    if (separator) {
        painter.setPen(QPen(QMControlDrawing::qColor(QMStyle::verticalSeparator()), 1));
        // A 1-wide pen centred on width - 0.5 covers exactly the last pixel column: for a width of
        // 40 the line sits at 39.5 and fills 39 to 40, which is column 39.
        painter.drawLine(QPointF(size.width() - 0.5, 0), QPointF(size.width() - 0.5, size.height()));
    }
    // The painter must let go of the image before it is converted and returned.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Each case supplies a view to press and the button that must react. Press, drag and release are
// sent separately so that the button's down state can be read between them, and a counter catches
// a click delivered twice.
TEST(QMInspectorControls, CaptionsAndHeadersClickTheirButtonOnceWhereverTheMouseGoesUp)
{
    struct Case {
        const char *name;
        // Makes the view pressed on and the button it clicks, in the host.
        std::function<std::pair<QWidget *, QAbstractButton *>(QWidget *)> make;
    };
    const Case cases[] = {
        {"caption of a check box",
         [](QWidget *host) {
             auto *box = new QMCheckBoxButton(host);
             box->setCheckable(true);
             box->setGeometry(0, 0, 18, 18);
             auto *caption = new QMInspectorLabelText(QStringLiteral("Dash Pattern"), host);
             caption->setGeometry(20, 0, 100, 18);
             caption->setClickDelegate(box);
             return std::pair<QWidget *, QAbstractButton *>(caption, box);
         }},
        {"header label",
         [](QWidget *host) {
             auto *toggle = new QMCheckBoxButton(host);
             toggle->setCheckable(true);
             auto *label = new QMInspectorHeaderLabel(QStringLiteral("Fill"), host);
             label->setGeometry(20, 0, 100, 22);
             label->setTarget(toggle);
             return std::pair<QWidget *, QAbstractButton *>(label, toggle);
         }},
        {"collapse header",
         [](QWidget *host) {
             auto *header = new QMInspectorCollapseHeader(host);
             header->setText(QStringLiteral("Stroke"));
             header->setGeometry(0, 0, 200, 22);
             return std::pair<QWidget *, QAbstractButton *>(header, header);
         }},
    };
    for (const Case &c : cases) {
        // A fresh host per case takes its child widgets with it, so no checked state carries over
        // to the next case.
        QWidget host;
        host.resize(300, 60);
        const auto [view, button] = c.make(&host);
        host.show();
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        // Positions are in the pressed view's own coordinates. For the caption at x 20, this is x
        // 30 in the host, clear of the 18-point check box.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 5));
        EXPECT_TRUE(button->isDown()) << c.name; // highlighted while the mouse is down
        EXPECT_FALSE(button->isChecked()) << c.name;
        // Dragged out and released far away: still one click.
        QTest::mouseMove(view, QPoint(250, 50));
        EXPECT_TRUE(button->isDown()) << c.name;
        // x 250 lies outside even the widest view, the 200-point collapse header.
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(250, 50));
        EXPECT_FALSE(button->isDown()) << c.name;
        EXPECT_TRUE(button->isChecked()) << c.name;
        EXPECT_EQ(clicks, 1) << c.name;
    }

    // A caption without a button is plain text: a click changes nothing.
    QWidget host;
    // Box and caption are stack objects parented to the host. Declared after it, they are
    // destroyed first and leave its child list, so the host does not try to delete them.
    QMCheckBoxButton box(&host);
    box.setCheckable(true);
    QMInspectorLabelText caption(QStringLiteral("Alone"), &host);
    host.show();
    QTest::mouseClick(&caption, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(box.isChecked());
}

// The separator at the left cell's right edge is drawn while both neighbours are off. The test
// changes the right cell's state and then reads both the left cell's flag and its picture.
TEST(QMInspectorControls, SegmentSeparatorFollowsTheRightSegmentsState)
{
    QWidget host;
    host.resize(80, 24);
    QMInspectorSegmentButtonCell left(&host), right(&host);
    for (QMInspectorSegmentButtonCell *cell : {&left, &right})
        cell->setCheckable(true);
    left.setGeometry(0, 0, 40, 24);
    right.setGeometry(40, 0, 40, 24);
    // This link lets the right cell reach its neighbour; the left cell is given no link back.
    right.setLeftAdjacentCell(&left);
    host.show();

    const QImage with = offSegmentReference(left.size(), true), without = offSegmentReference(left.size(), false);
    // Mid-height, clear of the top highlight and the bottom line; x 39 is the separator's column.
    const int y = 12;
    EXPECT_TRUE(left.hasLeftSeparator());
    QImage picture = pictureOf(left);
    expectNearPixel(picture.pixel(39, y), with.pixel(39, y), 3, "separator while both are off");
    expectNearPixel(picture.pixel(30, y), without.pixel(30, y), 3, "the gradient beside it");
    // Guards the probe itself: if separator and gradient had nearly the same red, the comparisons
    // above and below would pass with or without the line.
    ASSERT_GT(std::abs(qRed(with.pixel(39, y)) - qRed(without.pixel(39, y))), 20); // the probe can tell

    right.setChecked(true);
    EXPECT_FALSE(left.hasLeftSeparator());
    picture = pictureOf(left);
    expectNearPixel(picture.pixel(39, y), without.pixel(39, y), 3, "no separator beside a pressed segment");

    right.setChecked(false);
    picture = pictureOf(left);
    expectNearPixel(picture.pixel(39, y), with.pixel(39, y), 3, "separator back");
    // Drawing the right segment tells its neighbour as well.
    left.setHasLeftSeparator(false);
    pictureOf(right);
    EXPECT_TRUE(left.hasLeftSeparator());
}

// Drawing a translucent fill and then a translucent stroke would make their overlap denser than 60
// %. Comparing against the finished enabled picture faded once exposes that at the separator and
// the text.
TEST(QMInspectorControls, DisabledSegmentFadesAsOneLayer)
{
    for (const bool on : {false, true}) {
        QMInspectorSegmentButtonCell cell;
        cell.setCheckable(true);
        cell.setChecked(on);
        cell.resize(48, 24);
        cell.setText(QStringLiteral("Ab"));
        cell.setHasLeftSeparator(true); // a stroke over the fill: where separate layers would darken
        const QImage enabled = pictureOf(cell);
        cell.setEnabled(false);
        const QImage disabled = pictureOf(cell);
        // The enabled picture laid down once at 60 % by QPainter.
        QImage expected(enabled.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        // Over a transparent image an opaque pixel ends at alpha 255 * 0.6 = 153, the value probed
        // below in the last column, x 47 of 48.
        painter.setOpacity(0.6);
        painter.drawImage(0, 0, enabled);
        painter.end();
        const QImage reference = expected.convertToFormat(QImage::Format_ARGB32);
        int differing = 0;
        for (int y = 0; y < disabled.height(); ++y)
            for (int x = 0; x < disabled.width(); ++x) {
                const QRgb a = disabled.pixel(x, y), b = reference.pixel(x, y);
                // A pixel counts once however many channels are off. Colours are unpremultiplied
                // here, so fading should change alpha and leave red, green and blue about as they
                // were.
                differing += std::abs(qAlpha(a) - qAlpha(b)) > 2 || std::abs(qRed(a) - qRed(b)) > 3
                             || std::abs(qGreen(a) - qGreen(b)) > 3 || std::abs(qBlue(a) - qBlue(b)) > 3;
            }
        EXPECT_EQ(differing, 0) << (on ? "on" : "off");
        // Opaque everywhere when enabled, so 60 % coverage everywhere when not.
        EXPECT_NEAR(qAlpha(disabled.pixel(47, 12)), 153, 2) << (on ? "on" : "off");
    }
}

TEST(QMInspectorControls, TextViewInStaticTextColourFramedByTheBorderColour)
{
    QMInspectorTextScrollView frame;
    frame.resize(120, 60);
    auto *text = new QMInspectorTextView();
    frame.setDocumentView(text);
    text->setPlainText(QStringLiteral("first line\nsecond line"));
    frame.show();
    // One point is kept free on every side: 120 - 2 = 118 wide and 60 - 2 = 58 high, placed at (1,
    // 1).
    EXPECT_EQ(text->geometry(), QRect(1, 1, 118, 58));
    EXPECT_EQ(text->palette().color(QPalette::Text), QMControlDrawing::qColor(QMStylebook::staticTextColor()));
    frame.resize(160, 80);
    // A later resize must move the text view as well, or the border would be covered or widened.
    EXPECT_EQ(text->geometry(), QRect(1, 1, 158, 78));

    // The outermost pixels are the border colour; the text view covers the rest.
    const QImage picture = frame.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb border = QMControlDrawing::qColor(QMStylebook::borderColor()).rgba();
    for (const QPoint at : {QPoint(0, 40), QPoint(159, 40), QPoint(80, 0), QPoint(80, 79), QPoint(0, 0), QPoint(159, 79)})
        expectNearPixel(picture.pixel(at), border, 1, "border");
    // x 1 is the first column inside the frame, so a border two pixels thick would fail here.
    EXPECT_NE(picture.pixel(1, 40), border);
}

} // namespace
