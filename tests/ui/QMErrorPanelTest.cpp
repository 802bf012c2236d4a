#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "common/SvgRendering.h"
#include "ui/QMArrowPanelView.h"
#include "ui/QMErrorController.h"
#include "ui/QMErrorPanel.h"

namespace {

// The balloon's outline with its arrow on top, transcribed by hand for a panel of w × h: the
// body inset 15, corners of radius 5 about the inner rectangle's corners, the arrow 14 wide and
// 7 high in the middle of the top edge, all moved by half a point; y up, as drawn.
QString balloonSvg(int w, int h)
{
    const double l = 15, r = w - 15, b = 15, t = h - 15, mid = w / 2.0;
    const QString d = QStringLiteral("M %1 %2 A 5 5 0 0 1 %3 %4 L %5 %4 A 5 5 0 0 1 %6 %2 L %6 %7 "
                                     "A 5 5 0 0 1 %5 %8 L %9 %8 L %10 %11 L %12 %8 L %3 %8 A 5 5 0 0 1 %1 %7 Z")
                          .arg(l - 5)
                          .arg(b)
                          .arg(l)
                          .arg(b - 5)
                          .arg(r)
                          .arg(r + 5)
                          .arg(t)
                          .arg(t + 5)
                          .arg(mid + 7)
                          .arg(mid)
                          .arg(t + 12)
                          .arg(mid - 7);
    return QStringLiteral("<g transform='translate(0 %1) scale(1 -1) translate(0.5 0.5)'><path d='%2' fill='black' "
                          "stroke='black' stroke-width='1'/></g>")
        .arg(h)
        .arg(d);
}

QImage regionImage(const QRegion &region, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (const QRect &rect : region)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 255));
    return image;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += (qAlpha(a.pixel(x, y)) >= 128) != (qAlpha(b.pixel(x, y)) >= 128);
    return count;
}

// The topmost row of the panel's shape and the middle of its pixels there.
QPointF tipOf(const QRegion &shape)
{
    const QRect bounds = shape.boundingRect();
    const QRegion row = shape.intersected(QRect(bounds.left(), bounds.top(), bounds.width(), 1));
    return QPointF(row.boundingRect().left() + row.boundingRect().width() / 2.0, bounds.top());
}

class ErrorPanel : public testing::Test {
protected:
    void SetUp() override
    {
        window.setGeometry(200, 150, 500, 300);
        auto *layout = new QVBoxLayout(&window);
        editor = new QLineEdit(QStringLiteral("width * (height + "), &window);
        layout->addWidget(editor);
        layout->addStretch(1);
        controller.setErrorLabel(&label);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        editor->setFocus();
    }

    // The faulty text's rectangle in the editor.
    QRect faultyText() const { return QRect(40, 4, 57, editor->height() - 8); }

    QWidget window;
    QLineEdit *editor = nullptr;
    QLabel label;
    QMErrorController controller;
};

TEST(ErrorPanelGeometry, HangsCentredUnderTheAnchorOnWholePoints)
{
    struct Case {
        QPointF anchor;
        QSize errorSize;
        QRect frame;
    };
    const Case cases[] = {
        {{300, 200}, {120, 14}, {225, 200, 150, 44}},
        {{300.5, 200}, {121, 14}, {225, 200, 151, 44}},
        // Half points widen the frame to whole ones on both sides.
        {{300.25, 200.5}, {120, 28}, {225, 200, 151, 59}},
        {{10, -40}, {200, 42}, {-105, -40, 230, 72}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMErrorPanel::frameForAnchor(c.anchor, c.errorSize), c.frame) << c.anchor.x() << "," << c.anchor.y();
}

TEST_F(ErrorPanel, AOneLineMessageHangsItsArrowUnderTheMiddleOfTheFaultyText)
{
    const PLError error(PLRange{}, nullptr, QStringLiteral("Expected an operand."));
    controller.showError(error, faultyText(), editor);
    QMErrorPanel *panel = controller.panel();
    ASSERT_TRUE(panel && controller.isShown());
    EXPECT_EQ(label.text(), error.message());
    const QSize text = panel->panelView()->errorSize();
    EXPECT_LT(text.height(), 2 * QFontMetricsF(panel->panelView()->textFont()).lineSpacing()) << "one line";
    EXPECT_EQ(panel->size(), text + QSize(30, 30));
    // The arrow's tip: 3 points below the panel's top, under the middle of the text's lower edge.
    const QPointF anchor = editor->mapToGlobal(QPointF(faultyText().center().x() + 0.5, faultyText().bottom() + 1));
    EXPECT_EQ(panel->y(), qFloor(anchor.y()));
    const QPointF tip = tipOf(panel->mask()) + panel->pos();
    EXPECT_NEAR(tip.x(), anchor.x(), 1.0);
    EXPECT_NEAR(tip.y() - panel->y(), 2.5, 1.0);
    // The editor keeps the focus, and the panel never becomes the active window.
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

TEST_F(ErrorPanel, LongMessagesWrapAtTwoHundredPoints)
{
    const PLError error(PLRange{}, nullptr,
                        QStringLiteral("The function \u201Cinterpolate\u201D takes three arguments: a start value, an "
                                       "end value and a fraction between zero and one; it was given two."));
    controller.showError(error, faultyText(), editor);
    const QSize text = controller.panel()->panelView()->errorSize();
    EXPECT_LE(text.width(), 200);
    EXPECT_LE(controller.panel()->width(), 230);
    EXPECT_GT(text.height(), 2 * QFontMetricsF(controller.panel()->panelView()->textFont()).lineSpacing());
}

TEST_F(ErrorPanel, TheShapeIsThePathOfTheBalloonAsRsvgDrawsIt)
{
    if (!qmtest::hasTool(QStringLiteral("rsvg-convert")))
        GTEST_SKIP() << "rsvg-convert is not installed";
    for (const QString &message : {QStringLiteral("Unknown variable \u201Cwdth\u201D."),
                                   QStringLiteral("A much longer message that wraps onto a second line and then a "
                                                  "third, so the balloon grows taller.")}) {
        SCOPED_TRACE(message.toStdString());
        controller.showError(PLError(PLRange{}, nullptr, message), faultyText(), editor);
        QMErrorPanel *panel = controller.panel();
        const QImage expected = qmtest::renderSvg(balloonSvg(panel->width(), panel->height()), panel->width(),
                                                  panel->height());
        ASSERT_FALSE(expected.isNull());
        const QImage shape = regionImage(panel->mask(), panel->size());
        // Antialiased edges may fall either side of the threshold; nothing lies further off.
        EXPECT_LE(qmtest::inkDistance(shape, expected, 3), 1);
        EXPECT_LE(differingPixels(shape, expected), (panel->width() + panel->height()) / 4);
    }
}

TEST_F(ErrorPanel, AClickFadesTheBalloonAndTheEditorKeepsTheFocus)
{
    controller.showError(PLError(PLRange{}, nullptr, QStringLiteral("Expected \u201C)\u201D.")), faultyText(), editor);
    QMErrorPanel *panel = controller.panel();
    ASSERT_TRUE(panel->isVisible());
    // The panel refuses the focus; the offscreen platform activates every window it shows, so
    // what the window manager does with that is left to the X session.
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier, panel->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 3000));
    EXPECT_FALSE(controller.isShown());
    EXPECT_FALSE(panel->isAncestorOf(QApplication::focusWidget()));
    // Shown again, it is whole again.
    controller.showError(PLError(PLRange{}, nullptr, QStringLiteral("Again.")), faultyText(), editor);
    EXPECT_TRUE(controller.isShown());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
}

TEST_F(ErrorPanel, FollowsItsWindowAndHides)
{
    controller.showError(PLError(PLRange{}, nullptr, QStringLiteral("Expected a number.")), faultyText(), editor);
    QMErrorPanel *panel = controller.panel();
    const QPoint before = panel->pos();
    window.move(window.pos() + QPoint(40, 30));
    QApplication::processEvents();
    EXPECT_EQ(panel->pos(), before + QPoint(40, 30));
    EXPECT_EQ(panel->parentWidget(), &window);
    controller.hideError();
    EXPECT_FALSE(controller.isShown());
}

} // namespace
