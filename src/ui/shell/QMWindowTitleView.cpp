/*
 * Draws the window's title and, while the document is edited, a dimmer suffix after it.
 * titleWidth() measures the same text that drawControl() paints, and titleFrame() turns such a
 * width into a frame. The setters only store and repaint, so a caller has to work out the frame
 * again when the title or the edited state changes.
 */
#include "ui/shell/QMWindowTitleView.h"

#include <algorithm>
#include <cmath>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"

namespace {

const QString &editedSuffix()
{
    static const QString suffix = QStringLiteral(" \u2014 Edited");
    return suffix;
}

} // namespace

QMWindowTitleView::QMWindowTitleView(QWidget *parent) : QMControlView(parent)
{
    setObjectName(QStringLiteral("titleView"));
    // Presses on the title go to the widget behind it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMWindowTitleView::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void QMWindowTitleView::setEdited(bool edited)
{
    m_isEdited = edited;
    update();
}

qm::Rect QMWindowTitleView::titleFrame(const qm::Rect &f, double titleWidth, bool hasIcon)
{
    const double icon = hasIcon ? kIconWidth : 0;
    const double whole = titleWidth + icon;
    // The text alone starts here, with the icon's room to its left. An 800 wide bar at x 0 with a
    // 100 wide title and an icon gives max(87, floor(400 - 59.5 + 19)) = 359.
    const double left = std::max(icon + kLeftClearance, std::floor(f.minX() + f.width() / 2 - whole / 2 + icon));
    // In a narrow bar the room left wins: 200 wide without an icon leaves 200 - 103 = 97, however
    // long the title is.
    const double width = std::min(titleWidth + 2, f.width() - (icon + kLeftClearance + 35));
    return {left, f.minY() + f.height() - 20, width, 18};
}

double QMWindowTitleView::titleWidth() const
{
    const qm::Font font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kSystemFontSize);
    return QMArtworkDrawing::textWidth(m_isEdited ? m_title + editedSuffix() : m_title, font);
}

qm::Color QMWindowTitleView::titleTextColor() const
{
    qm::Color color = QMStylebook::tabTitleColor();
    if (!window()->isActiveWindow())
        color.alpha *= 0.7;
    return color;
}

void QMWindowTitleView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    using D = QMArtworkDrawing;
    const qm::Rect b = bounds();
    D::TextStyle style;
    style.font = D::systemFont(D::kSystemFontSize);
    style.color = titleTextColor();
    style.shadow = qm::Shadow{{0, 1}, 0, qm::Color{0, 0, 0, 0.5}};
    style.singleLine = true;
    // The title stops short of the suffix rather than running under it.
    D::drawCenteredText(context, m_title, m_isEdited ? qm::Rect(b.minX(), b.minY(), b.width() - 62, b.height()) : b,
                        style);
    if (m_isEdited) {
        // This multiplies the alpha already dimmed for an inactive window, so the suffix there has
        // 0.7 * 0.5 = 0.35 of the theme's alpha.
        style.color.alpha *= 0.5;
        style.alignment = qm::TextAlignment::Right;
        // Shifted 7 left and widened by 5, the box ends 2 points inside the right edge.
        D::drawCenteredText(context, editedSuffix(), qm::Rect(b.minX() - 7, b.minY(), b.width() + 5, b.height()), style);
    }
}
