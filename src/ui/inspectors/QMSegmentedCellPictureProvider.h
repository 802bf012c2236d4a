#pragma once

#include <functional>
#include <vector>

#include "platform/Image.h"
#include "ui/controls/QMSegmentedCellImageProvider.h"

// Draws a kept picture per segment over the segment's bezel (source-atop, so it shows only
// where the bezel is), 2 points above the control's origin; the selection changes nothing.
// The text-alignment and scissors segments use it.
class QMSegmentedCellPictureProvider : public QMSegmentedCellImageProvider {
public:
    enum class Placement { RectangleAtHalfPoint3, PointAtRounded3, RectangleAtHalfPoint1 };
    using Picture = std::function<qm::Image(double scale)>;

    QMSegmentedCellPictureProvider(std::vector<Picture> pictures, Placement placement);

    static std::shared_ptr<QMSegmentedCellPictureProvider> textVerticalAlignment();
    static std::shared_ptr<QMSegmentedCellPictureProvider> textHorizontalAlignment();
    static std::shared_ptr<QMSegmentedCellPictureProvider> scissors();

    // Where a picture of that size goes for a segment frame.
    qm::Rect pictureRect(const qm::Rect &frame, qm::Size size) const;
    void drawImageForSegment(qm::DrawingContext &context, int segment, bool selected, const qm::Rect &frame) override;

private:
    std::vector<Picture> m_pictures;
    Placement m_placement;
};
