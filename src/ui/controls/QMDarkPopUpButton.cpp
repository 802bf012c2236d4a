/*
 * Draws a header pop-up as two layers with their own alpha, a faint gradient and then the arrows
 * with the pressed overlay. The edge lines follow outside both layers, so they do not fade when
 * the button is disabled. In zoom mode the gradient stays, but arrows, overlay and lines are left
 * out. The width follows the title through selectItem.
 */
#include "ui/controls/QMDarkPopUpButton.h"

#include <cmath>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

namespace {

const qm::Shadow &darkPopUpTitleShadow()
{
    static const qm::Shadow shadow{{0, -1}, 0, qm::Color{1, 1, 1, 0.7}};
    return shadow;
}

} // namespace

QMDarkPopUpButton::QMDarkPopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
}

void QMDarkPopUpButton::selectItem(QAction *item)
{
    // The selection changes first because the new width is measured from the selected title.
    QMPopUpButton::selectItem(item);
    refreshSizeToFit();
}

void QMDarkPopUpButton::refreshSizeToFit()
{
    // A title 40.6 points wide gives 67.6, so a width of 68; the height is kept.
    resize(int(std::lround(smallSystemTextWidth(titleOfSelectedItem()) + 27)), height());
}

void QMDarkPopUpButton::drawBezel(qm::DrawingContext &c, const qm::Rect &f) const
{
    const bool enabled = isEnabled();
    // One point less in width leaves the last column to the separator line, which zoom mode does
    // not draw.
    qm::Rect b(f.minX(), f.minY() + 1, f.width() - (m_zoom ? 0 : 1), f.height() - 4);
    c.saveGState();
    c.setAlpha(enabled ? 0.4 : 0.08);
    c.beginTransparencyLayer();
    QMArtworkDrawing::fillWithGradient(c, qm::BezierPath::rect(b), QMStylebook::inspectorButtonGradient(), 90);
    c.endTransparencyLayer();
    c.setAlpha(enabled ? 1.0 : 0.3);
    c.beginTransparencyLayer();
    if (!m_zoom) {
        c.saveGState();
        c.setShadow(darkPopUpTitleShadow());
        // The view is flipped: y grows downwards, so the first triangle points up.
        const double x0 = f.minX() + f.width() - 14;
        // With a frame 24 high at y 0 this is floor(7.5) - 1 = 6, so the arrows run from 6 to 16.
        const double y0 = f.minY() + std::floor((f.height() - 10) / 2 + 0.5) - 1;
        qm::BezierPath arrows;
        arrows.moveTo({x0 + 2.5, y0});
        arrows.lineTo({x0, y0 + 4});
        arrows.lineTo({x0 + 5, y0 + 4});
        arrows.closePath();
        arrows.moveTo({x0 + 2.5, y0 + 10});
        arrows.lineTo({x0, y0 + 6});
        arrows.lineTo({x0 + 5, y0 + 6});
        arrows.closePath();
        QMArtworkDrawing::fill(c, arrows, QMStylebook::buttonSymbolColor());
        // Ends the arrows' shadow before the overlay is filled, which would otherwise cast it too.
        c.restoreGState();
        if (isHighlighted())
            QMArtworkDrawing::fill(c, qm::BezierPath::roundedRect({f.minX() + 1, f.minY() + 1, f.width() - 2, f.height() - 2}, 2, 2),
                                   QMStylebook::darkHighlightOverlay());
    }
    c.endTransparencyLayer();
    c.restoreGState();
    if (!m_zoom) {
        // The half-point x centres a 1-point line on a single column of points.
        QMArtworkDrawing::strokeLine(c, {f.minX() + f.width() - 0.5, 1}, {f.minX() + f.width() - 0.5, 22},
                                     QMStylebook::separatorColor(), 1);
        QMArtworkDrawing::strokeLine(c, {0.5, 1}, {0.5, 22}, qm::Color{1, 1, 1, 0.4}, 1);
    }
}

void QMDarkPopUpButton::drawTitle(qm::DrawingContext &c, const qm::Rect &f) const
{
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(11);
    style.color = QMStylebook::staticTextColor();
    style.shadow = darkPopUpTitleShadow();
    style.singleLine = true;
    c.saveGState();
    c.setAlpha(isEnabled() ? 1.0 : 0.3);
    // The same whole-point rectangle serves as mirror and text frame, so the title stays in place
    // when turned upright.
    const qm::Rect rect = m_zoom ? qm::Rect(f.minX() - 1, f.minY() + 5, f.width(), f.height()).integral()
                                 : titleRect(f).offsetBy(0, 2).integral();
    QMControlDrawing::drawUpright(c, rect, [&] { QMArtworkDrawing::drawCenteredText(c, titleOfSelectedItem(), rect, style); });
    c.restoreGState();
}
