/*
 * Paints a fixed-size header button by hand: a light line at the left edge, a translucent
 * gradient, the centred title and a darkening pass while the button is down or checked.
 */
#include "ui/shell/QMHeaderBarButton.h"

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QMHeaderBarButton::QMHeaderBarButton(const QString &title, int width, QWidget *parent) : QMControlButton(parent)
{
    setText(title);
    setFixedSize(width, 24);
}

void QMHeaderBarButton::drawControl(qm::DrawingContext &c) const
{
    using D = QMArtworkDrawing;
    const qm::Rect b = bounds();
    // At the fixed height of 24 the face runs from y 1 to 21, and the gradient, title and pressed
    // shade all share it.
    const qm::Rect r(0, 1, b.width() - 1, b.height() - 4);
    D::strokeLine(c, {0.5, 1}, {0.5, 22}, qm::Color{1, 1, 1, 0.4}, 1);
    QMControlDrawing::beginEnabledLayer(c, isEnabled());
    // The alpha is set before the layer opens, so the gradient blends as one group at 0.4, and
    // restoring the state keeps the title from fading with it.
    c.saveGState();
    c.setAlpha(0.4);
    c.beginTransparencyLayer();
    D::fillWithGradient(c, qm::BezierPath::rect(r), QMStylebook::inspectorButtonGradient(), 90);
    c.endTransparencyLayer();
    c.restoreGState();
    D::TextStyle style;
    style.font = D::boldSystemFont(D::kSmallSystemFontSize);
    style.color = QMStylebook::staticTextColor();
    style.alignment = qm::TextAlignment::Center;
    style.shadow = qm::Shadow{{0, -1}, 0, qm::Color{1, 1, 1, 0.7}};
    style.singleLine = true;
    D::drawCenteredText(c, text(), r, style);
    if (isDown() || isChecked())
        QMControlDrawing::darkenPressed(c, r);
    QMControlDrawing::endEnabledLayer(c);
}
