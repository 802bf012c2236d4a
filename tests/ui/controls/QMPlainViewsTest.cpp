// Plain views and lines as themselves.
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "artwork/QMStylebook.h"
#include "ui/controls/QMBox.h"
#include "ui/controls/QMFlippedView.h"
#include "ui/controls/QMLightHorizontalLine.h"

namespace {

// Pictures are taken at scale 2, so 100 by 20 points become 200 by 40 pixels. The same drawing
// code runs once without a dirty rectangle and once with one, and the two pictures are compared
// pixel by pixel.
TEST(Box, DrawsItsMiddleLineAlsoOnPartialRedraws)
{
    QMBox box;
    box.resize(100, 20);
    const auto picture = [&](std::optional<qm::Rect> dirty) {
        return QMControlDrawing::render({100, 20}, 2, false,
                                        [&](qm::DrawingContext &c, const qm::Rect &d) { box.drawControl(c, d); }, dirty)
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage whole = picture(std::nullopt);
    // Half a point high at y 10 … 10.5 (y up): one pixel row at scale 2, row 19 from the top.
    EXPECT_GT(qAlpha(whole.pixel(100, 19)), 0);
    EXPECT_EQ(qAlpha(whole.pixel(100, 18)), 0);
    EXPECT_EQ(qAlpha(whole.pixel(100, 20)), 0);
    // A redraw of a strip holding only part of the line still draws that part.
    const QImage part = picture(qm::Rect(60, 5, 20, 10));
    // The strip spans x 60 to 80 in points, pixel columns 120 to 160. Column 140 therefore lies
    // inside it and column 100 outside.
    EXPECT_GT(qAlpha(part.pixel(140, 19)), 0);
    EXPECT_EQ(part.pixel(140, 19), whole.pixel(140, 19));
    EXPECT_EQ(qAlpha(part.pixel(100, 19)), 0) << "outside the redrawn part nothing is drawn";
}

TEST(FlippedView, LaysOutFromTheTopInTheInspectorColour)
{
    QMFlippedView view;
    view.resize(50, 50);
    EXPECT_TRUE(view.isFlipped());
    const QImage picture = qmtest::controlPicture(
        {50, 50}, true, [&](qm::DrawingContext &c, const qm::Rect &d) { view.drawControl(c, d); });
    // The tolerance covers rounding to eight bits, where one step is about 0.004.
    EXPECT_NEAR(QColor::fromRgba(picture.pixel(25, 25)).redF(), QMStylebook::inspectorBoxBottomColor().red, 0.01);
}

TEST(LightHorizontalLine, IsDarkestInTheMiddleAndClearAtTheEnds)
{
    QMLightHorizontalLine line;
    line.resize(101, 6);
    const QImage picture = qmtest::controlPicture(
        {101, 6}, false, [&](qm::DrawingContext &c, const qm::Rect &d) { line.drawControl(c, d); });
    const auto alphaAt = [&](double x) { return qAlpha(qmtest::pixelUp(picture, x, 2.5)); };
    // A tenth of full alpha is 25.5, so 24 to 27 passes.
    EXPECT_NEAR(alphaAt(50), 0.1 * 255, 2);
    EXPECT_LT(alphaAt(25), alphaAt(50));
    EXPECT_LE(alphaAt(0), 1);
    EXPECT_LE(alphaAt(100), 1);
    // One point below the probed row the picture is empty, so the line does not spread downwards.
    EXPECT_EQ(qAlpha(qmtest::pixelUp(picture, 50, 1.5)), 0);
}

} // namespace

#include <QTextEdit>

#include "ui/controls/QMEditingTextView.h"

namespace {

TEST(EditingTextView, IsTransparentAndDrawsItsTextWithoutSubpixelSmoothing)
{
    QMEditingTextView editor;
    editor.setPlainText(QStringLiteral("Text"));
    editor.resize(120, 40);
    EXPECT_FALSE(editor.viewport()->autoFillBackground());
    EXPECT_EQ(editor.palette().color(QPalette::Base).alpha(), 0);
    QImage target(120, 40, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves its pixels uninitialised. Without this fill the alpha read at the end would
    // mean nothing.
    target.fill(Qt::transparent);
    editor.render(&target);
    EXPECT_TRUE(editor.document()->defaultFont().styleStrategy() & QFont::NoSubpixelAntialias);
    // The probe sits near the bottom right corner, away from the short text at the top left.
    EXPECT_EQ(qAlpha(target.pixel(110, 35)), 0) << "nothing behind the text is painted";
}

} // namespace
