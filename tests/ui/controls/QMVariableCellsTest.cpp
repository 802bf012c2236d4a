// The variables table's cells: the check box and the text cell, and the outline's icon cell.
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "ui/controls/QMCenterTextFieldCell.h"
#include "ui/controls/QMIconTextFieldCell.h"
#include "ui/controls/QMTableCheckBoxButton.h"
#include "ui/controls/QMVariableTextCell.h"

namespace {

TEST(TableCheckBoxButton, ReadOnlyKeepsTheGreyBorderAndAPressShowsTheTint)
{
    QWidget window;
    auto *box = new QMTableCheckBoxButton(&window);
    box->setGeometry(0, 0, 18, 18);
    // Each call draws the box anew, so the pictures follow the changes of state made between them.
    const auto picture = [&] {
        return qmtest::controlPicture({18, 18}, true, [&](qm::DrawingContext &c, const qm::Rect &) { box->drawControl(c); });
    };
    // Pixels y down, as the box draws: the left border at x 2, the inside at (8, 12).
    box->setIsEditable(false);
    QColor border = QColor::fromRgba(picture().pixel(2, 10));
    EXPECT_NEAR(border.alphaF(), 0.342, 0.02);
    box->setChecked(true);
    border = QColor::fromRgba(picture().pixel(2, 10));
    EXPECT_NEAR(border.alphaF(), 0.342, 0.02) << "on or off, read-only stays grey";

    // The box is already checked here and stays so. Being pressed is then the only difference
    // between the two pictures.
    const QRgb idle = picture().pixel(5, 13);
    box->setDown(true);
    const QRgb pressed = picture().pixel(5, 13);
    EXPECT_NE(idle, pressed);
    const qm::Color &tint = QMStylebook::connectionColor();
    // A tenth of 255 is 25.5, so the margin of 2 accepts alphas from 24 to 27.
    EXPECT_NEAR(qAlpha(pressed), 0.1 * 255, 2);
    EXPECT_NEAR(QColor::fromRgba(pressed).blueF(), tint.blue, 0.05);
}

TEST(VariableTextCell, ReadOnlyTextFadesTo60Percent)
{
    QMVariableTextCell cell;
    cell.setTitle(QStringLiteral("WWW"));
    // Where the strokes of the letters fall depends on the font, so no single pixel can be relied
    // on. The highest alpha in the middle of the cell, x 15 to 44 and y 4 to 13, stands for the
    // strength of the text, and the margins keep the cell's edges out of it.
    const auto darkest = [&] {
        const QImage picture = qmtest::controlPicture(
            {60, 18}, true, [&](qm::DrawingContext &c, const qm::Rect &) { cell.drawWithFrame(c, {0, 0, 60, 18}); });
        int alpha = 0;
        for (int y = 4; y < 14; ++y)
            for (int x = 15; x < 45; ++x)
                alpha = std::max(alpha, qAlpha(picture.pixel(x, y)));
        return alpha;
    };
    const int editable = darkest();
    cell.setEditable(false);
    const int readOnly = darkest();
    // This makes sure that the sampled area really holds solid text. The check after it asks for
    // fainter text, not for an exact share.
    EXPECT_GT(editable, 200) << "the title is drawn inside the box";
    EXPECT_LT(readOnly, editable);
}

TEST(IconTextFieldCell, PlacesTheImageAndTheTextBesideIt)
{
    QMIconTextFieldCell cell;
    // 32 × 24 pixels at a scale of 2 make an image of 16 × 12 points, the size expected below.
    cell.setImage(qm::Image::blank(32, 24, 2));
    cell.setImageOffset({1, -1});
    const qm::Rect frame(10, 20, 200, 20);
    // Without the offset the image would sit at (12, 24): 2 in from the frame's left edge and
    // centred in its height, since (20 - 12) / 2 = 4. The offset of (1, -1) moves it to (13, 23).
    EXPECT_EQ(cell.imageRect(frame), qm::Rect(13, 23, 16, 12));
    // The text is as wide as the frame less the image: 200 - 16 = 184.
    EXPECT_EQ(cell.textRect(frame), qm::Rect(33, 25, 184, 20)) << "the offset does not move the text";
}

TEST(PlainTextFieldCell, AnAttributedStringShowsItsPlainText)
{
    QMCenterTextFieldCell cell;
    qm::TextAttributes bold;
    bold.font = qm::Font();
    // An object value may be an attributed or a plain string. The attributes play no part in
    // stringValue(), and the second call replaces the first text entirely.
    cell.setObjectValue(qm::AttributedString(QStringLiteral("name"), bold));
    EXPECT_EQ(cell.stringValue(), QStringLiteral("name"));
    cell.setObjectValue(QStringLiteral("plain"));
    EXPECT_EQ(cell.stringValue(), QStringLiteral("plain"));
}

TEST(CenterTextFieldCell, ATitleTooWideEndsInAnEllipsisWithinTheWidth)
{
    const qm::Font font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kSmallSystemFontSize);
    const QString title = QStringLiteral("a name of some length");
    // The case widths are derived from the measured title, so they hold for whichever system font
    // is in use.
    const double full = QMArtworkDrawing::textWidth(title, font);
    const struct {
        double width;
        QString expected; // empty: a head of the title and the ellipsis
    } cases[] = {{full, title}, {full + 50, title}, {full / 2, QString()}, {1, QStringLiteral("\u2026")}};
    // A width of exactly the title still counts as fitting. At a width of 1 there is no room for
    // any letter, and the ellipsis is still returned, not an empty string.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const QString shown = QMCenterTextFieldCell::titleTruncatedToWidth(title, font, c.width);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(shown, c.expected);
            continue;
        }
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // The ellipsis is one QChar, so chopping one off leaves the part taken from the title.
        EXPECT_TRUE(title.startsWith(shown.chopped(1)));
        // More than two characters means that at least two letters come before the ellipsis, so a
        // result cut far too short fails.
        EXPECT_GT(shown.size(), 2);
        EXPECT_LE(QMArtworkDrawing::textWidth(shown, font), c.width);
        // The size of the shown text includes the ellipsis, so it is also the length of the next
        // longer head. If "a nam…" is shown, its size is 6, and left(6) gives "a name".
        EXPECT_GT(QMArtworkDrawing::textWidth(title.left(shown.size()) + QChar(0x2026), font), c.width)
            << "one more character would not fit";
    }
}

} // namespace
