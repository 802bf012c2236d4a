/*
 * Paints a two-part header button, a warning count on the left and a title on the right, and
 * decides when it shows. The setters store their value and call update() or updateVisibility(),
 * and drawControl() reads the stored counts afresh on each paint. Visibility depends on the total
 * count and the force-hidden flag, so ignoring warnings changes the colours but doesn't hide the
 * button.
 */
#include "ui/shell/QMWarningsButton.h"

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/Gradient.h"
#include "ui/controls/QMControlDrawing.h"

QMWarningsButton::QMWarningsButton(QWidget *parent) : QMControlButton(parent)
{
    setObjectName(QStringLiteral("warningsButton"));
    setCheckable(true);
    setFixedSize(92, 24);
    setText(QStringLiteral("Warnings"));
    // The count starts at 0, so the button is hidden from the start.
    updateVisibility();
}

void QMWarningsButton::setNumberOfWarnings(int count)
{
    if (count == m_numberOfWarnings)
        return;
    m_numberOfWarnings = count;
    // Only exactly 1 takes the singular; 0 and 2 both give "Warnings".
    setText(count == 1 ? QStringLiteral("Warning") : QStringLiteral("Warnings"));
    updateVisibility();
    update();
}

void QMWarningsButton::setNumberOfIgnoredWarnings(int count)
{
    m_numberOfIgnoredWarnings = count;
    update();
}

void QMWarningsButton::setForceHidden(bool hidden)
{
    // The counts are left alone, so lifting the flag shows the button again if there are warnings.
    m_forceHidden = hidden;
    updateVisibility();
}

void QMWarningsButton::updateVisibility()
{
    setVisible(wantsToBeVisible());
}

void QMWarningsButton::drawControl(qm::DrawingContext &c) const
{
    using D = QMArtworkDrawing;
    const qm::Rect b = bounds();
    static const qm::Gradient badge{{{0.986, 0.629, 0.131, 1}, {0.992, 0.74, 0.155, 1}, {0.997, 0.851, 0.179, 1}},
                                    {0, 0.51, 1.0}};
    // A checked button is drawn as pressed too, so it stays dark for as long as its owner keeps it
    // checked.
    const bool pressed = isChecked() || isDown();
    c.saveGState();
    D::strokeLine(c, {b.maxX() - 0.5, 1}, {b.maxX() - 0.5, 22}, QMStylebook::separatorColor(), 1);
    D::strokeLine(c, {0.5, 1}, {0.5, 22}, qm::Color{1, 1, 1, 0.4}, 1);
    c.restoreGState();
    c.saveGState();
    c.setAlpha(isEnabled() ? 1.0 : 0.6);
    // The layer fades background, badge and number as one picture when disabled, so overlapping
    // parts don't show through each other.
    c.beginTransparencyLayer();
    const qm::Rect r(0, 1, b.width() - 1, b.height() - 4);
    c.saveGState();
    // This alpha applies to the gradient alone and multiplies with the outer one: 0.4 when
    // enabled, 0.4 * 0.6 = 0.24 when disabled.
    c.setAlpha(0.4);
    c.beginTransparencyLayer();
    D::fillWithGradient(c, qm::BezierPath::rect(r), QMStylebook::inspectorButtonGradient(), 90);
    c.endTransparencyLayer();
    c.restoreGState();
    const bool active = numberOfActiveWarnings() > 0;
    if (active)
        D::fillWithGradient(c, qm::BezierPath::oval({4, 4, 15, 15}), badge, -90);
    D::TextStyle number;
    number.font = D::namedFont(QStringLiteral("Helvetica-Bold"), 11);
    number.color = active ? qm::Color{0.25, 0.25, 0.25, 1} : qm::Color{1, 1, 1, 1};
    number.alignment = qm::TextAlignment::Center;
    number.singleLine = true;
    // The number is the total, ignored warnings included: with 3 warnings of which 1 is ignored it
    // reads 3, on the badge because 2 are active.
    D::drawCenteredText(c, QString::number(m_numberOfWarnings), {3, 5, 17, 17}, number);
    if (pressed)
        QMControlDrawing::darkenPressed(c, r);
    c.endTransparencyLayer();
    c.restoreGState();
    // The title, right of the number.
    D::TextStyle title;
    // Drawn after the layer is closed, so neither the disabled fade nor the pressed darkening
    // reaches the title.
    title.font = D::systemFont(D::kSmallSystemFontSize);
    title.color = QMStylebook::staticTextColor();
    title.shadow = qm::Shadow{{0, -1}, 0, qm::Color{1, 1, 1, 0.7}};
    title.singleLine = true;
    c.saveGState();
    D::drawCenteredText(c, text(), qm::Rect(b.minX() + kNumberWidth + 5, b.minY() + 2, b.width(), b.height()).integral(),
                        title);
    c.restoreGState();
}
