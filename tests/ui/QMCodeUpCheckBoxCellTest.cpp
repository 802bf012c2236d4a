/*
 * Draws a check box cell off screen in its enabled, pressed and checked states and tests its look
 * by comparing pixels. Each test gets a fresh cell at its size hint; render() puts it into the
 * wanted states and returns an image on a transparent ground, and expectScaled() tells whether one
 * such image is another dimmed by a factor.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QImage>

#include "ui/QMCodeUpCheckBoxCell.h"
#include "platform/qt/QtImage.h"

namespace {

class ToggleCell : public testing::Test {
protected:
    void SetUp() override { cell.resize(cell.sizeHint()); }

    QImage render(bool enabled, bool down, bool checked = false)
    {
        cell.setEnabled(enabled);
        cell.setDown(down);
        cell.setChecked(checked);
        QImage image(cell.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Without DrawWindowBackground in the flags, pixels the cell does not paint stay
        // transparent, so the shadow can be found by its alpha.
        cell.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Every premultiplied channel of b is about factor times that of a.
    static void expectScaled(const QImage &a, const QImage &b, double factor, bool keepAlpha)
    {
        int compared = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (keepAlpha && (qAlpha(p) != 255 || qAlpha(q) != 255))
                    continue;
                const int pa[] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                const int qa[] = {qRed(q), qGreen(q), qBlue(q), qAlpha(q)};
                // The tolerance absorbs rounding to whole values: for 255 and a factor of 0.6 the
                // target is 153, and 152 to 154 pass.
                for (int i = 0; i < (keepAlpha ? 3 : 4); ++i)
                    EXPECT_NEAR(qa[i], pa[i] * factor, 1.5) << x << "," << y << " channel " << i;
                ++compared;
            }
        }
        // Fails if nearly all pixels were skipped, which would otherwise pass unchecked.
        EXPECT_GT(compared, 100);
    }

    QMCodeUpCheckBoxCell cell;
};

TEST_F(ToggleCell, DisabledIsDrawnAt60PercentOpacity)
{
    const QImage enabled = render(true, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage disabled = render(false, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // pixel() unpremultiplies: compare the premultiplied words instead.
    auto premultiplied = [](const QImage &image) {
        QImage copy = image;
        // Changes the format label, not the bytes, so pixel() returns them as stored:
        // half-transparent white reads 128 in its colours instead of 255.
        copy.reinterpretAsFormat(QImage::Format_ARGB32);
        return copy;
    };
    expectScaled(premultiplied(enabled), premultiplied(disabled), 0.6, false);
}

TEST_F(ToggleCell, HighlightedHasNoShadowAndIsTenPercentDarker)
{
    const QImage normal = render(true, false);
    const QImage highlighted = render(true, true);
    // Inside the body both are opaque: the highlight darkens by a tenth.
    expectScaled(normal, highlighted, 0.9, true);
    // The drop shadow falls below the body, on the last row.
    const int x = normal.width() / 2, y = normal.height() - 1;
    EXPECT_GT(qAlpha(normal.pixel(x, y)), 0);
    EXPECT_EQ(qAlpha(highlighted.pixel(x, y)), 0);
}

TEST_F(ToggleCell, OnRaisesTheDot)
{
    EXPECT_NE(render(true, false, false), render(true, false, true));
    EXPECT_TRUE(cell.isCheckable());
}

} // namespace
