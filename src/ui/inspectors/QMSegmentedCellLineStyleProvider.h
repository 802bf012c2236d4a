#pragma once

#include "platform/Rect.h"
#include "ui/controls/QMSegmentedCellImageProvider.h"

class QMenu;
class QMPopUpButton;

// Draws the line cap (butt, round, square) or line join (miter, round, bevel) segments with
// the stroke's 24 × 12 cap and join pictures, and builds the cap and join pop-up menus of the
// same pictures.
class QMSegmentedCellLineStyleProvider : public QMSegmentedCellImageProvider {
public:
    enum class Kind { Cap, Join };
    explicit QMSegmentedCellLineStyleProvider(Kind kind) : m_kind(kind) {}

    // The icon's rectangle: the frame's centred 24 × 12, integral, one point up.
    static qm::Rect iconRect(const qm::Rect &frame);
    // Style numbers of the platform: caps butt 0, round 1, square 2; joins miter 0, round 1,
    // bevel 2. Others draw nothing.
    static void drawIcon(qm::DrawingContext &context, Kind kind, int style, const qm::Rect &iconRect);
    void drawImageForSegment(qm::DrawingContext &context, int segment, bool selected, const qm::Rect &frame) override;

    // "Cap Menu" (Square, Butt, Round) or "Join Menu" (Miter, Bevel, Round) with the icons,
    // given to the button; the items carry neither tag nor represented object.
    static void setMenuForButton(QMPopUpButton *button, Kind kind);

private:
    Kind m_kind;
};
