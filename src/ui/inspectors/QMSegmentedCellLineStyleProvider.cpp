/*
 * Draws line cap and join icons for segmented cells and fills pop-up menus with the same icons.
 * Both paths look the icon up by kind and style number in lineStyleIcon(). A segment's index is
 * used directly as its style number, so segments must stand in style order, while the menu has its
 * own order and carries the style number beside each title.
 */
#include "ui/inspectors/QMSegmentedCellLineStyleProvider.h"

#include <optional>

#include <QMenu>
#include <QPixmap>

#include "artwork/QMLineCapJoinIcons.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMPopUpButton.h"

namespace {

// The picture of a platform style number (caps butt 0, round 1, square 2; joins miter 0,
// round 1, bevel 2).
std::optional<QMLineCapJoinIcons::Icon> lineStyleIcon(QMSegmentedCellLineStyleProvider::Kind kind, int style)
{
    using I = QMLineCapJoinIcons;
    static const I::Icon caps[] = {I::CapButt, I::CapRound, I::CapSquare};
    static const I::Icon joins[] = {I::JoinMiter, I::JoinRound, I::JoinBevel};
    // Guards the table lookup below, as both tables have exactly three entries indexed by style.
    if (style < 0 || style > 2)
        return std::nullopt;
    return kind == QMSegmentedCellLineStyleProvider::Kind::Cap ? caps[style] : joins[style];
}

} // namespace

qm::Rect QMSegmentedCellLineStyleProvider::iconRect(const qm::Rect &frame)
{
    // A 40 × 20 frame at the origin is inset by 8 and 4, which leaves 24 × 12 at (8, 4); the line
    // below then moves it to (8, 5).
    const qm::Rect centred = frame.insetBy((frame.width() - 24) / 2, (frame.height() - 12) / 2).integral();
    return {centred.minX(), centred.minY() + 1, centred.width(), centred.height()};
}

void QMSegmentedCellLineStyleProvider::drawIcon(qm::DrawingContext &context, Kind kind, int style, const qm::Rect &rect)
{
    const std::optional<QMLineCapJoinIcons::Icon> icon = lineStyleIcon(kind, style);
    if (!icon)
        return;
    context.saveGState();
    // The layer composites the icon as one picture, so overlapping parts do not blend with each
    // other.
    context.beginTransparencyLayer();
    // The outlines count from the icon's lower-left corner, y up, as the context does.
    context.translateCTM(rect.minX(), rect.minY());
    QMLineCapJoinIcons::draw(context, *icon);
    context.endTransparencyLayer();
    // Undoes the translation, so the next segment is drawn from the caller's origin.
    context.restoreGState();
}

void QMSegmentedCellLineStyleProvider::drawImageForSegment(qm::DrawingContext &context, int segment, bool, const qm::Rect &frame)
{
    drawIcon(context, m_kind, segment, iconRect(frame));
}

void QMSegmentedCellLineStyleProvider::setMenuForButton(QMPopUpButton *button, Kind kind)
{
    if (!button)
        return;
    const bool caps = kind == Kind::Cap;
    auto *menu = new QMenu(caps ? QStringLiteral("Cap Menu") : QStringLiteral("Join Menu"));
    // Menu order, then the platform's style number of each.
    const std::pair<const char *, int> items[3] = {caps ? std::pair{"Square", 2} : std::pair{"Miter", 0},
                                                   caps ? std::pair{"Butt", 0} : std::pair{"Bevel", 2},
                                                   {"Round", 1}};
    for (const auto &item : items) {
        const int style = item.second;
        // The optional is dereferenced unchecked, which holds as long as the table above lists
        // styles 0 to 2.
        menu->addAction(QPixmap::fromImage(qm::toQImage(QMLineCapJoinIcons::icon(*lineStyleIcon(kind, style)))),
                        QString::fromLatin1(item.first));
    }
    button->setMenu(menu);
}
