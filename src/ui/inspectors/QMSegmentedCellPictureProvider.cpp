/*
 * Draws one picture per segment from a list of functions that produce images. The three factories
 * pair a picture list with a placement, and drawImageForSegment() picks the function by segment
 * index, calls it and draws the result at its own point size where pictureRect() puts it. The
 * order of a list is therefore the order of the segments.
 */
#include "ui/inspectors/QMSegmentedCellPictureProvider.h"

#include <cmath>

#include "artwork/QMStylebook.h"
#include "foundation/ImageAdditions.h"
#include "platform/DrawingContext.h"

QMSegmentedCellPictureProvider::QMSegmentedCellPictureProvider(std::vector<Picture> pictures, Placement placement)
    : m_pictures(std::move(pictures)), m_placement(placement)
{
}

std::shared_ptr<QMSegmentedCellPictureProvider> QMSegmentedCellPictureProvider::textVerticalAlignment()
{
    return std::make_shared<QMSegmentedCellPictureProvider>(
        std::vector<Picture>{&QMStylebook::imageOfTextAlignTop, &QMStylebook::imageOfTextAlignVerticalCenter,
                             &QMStylebook::imageOfTextAlignBottom},
        Placement::RectangleAtHalfPoint3);
}

std::shared_ptr<QMSegmentedCellPictureProvider> QMSegmentedCellPictureProvider::textHorizontalAlignment()
{
    return std::make_shared<QMSegmentedCellPictureProvider>(
        std::vector<Picture>{&QMStylebook::imageOfTextAlignLeft, &QMStylebook::imageOfTextAlignCenter,
                             &QMStylebook::imageOfTextAlignRight},
        Placement::PointAtRounded3);
}

std::shared_ptr<QMSegmentedCellPictureProvider> QMSegmentedCellPictureProvider::scissors()
{
    // Four segments: none, vertical, horizontal, both. A control using this list needs its
    // segments in that order.
    return std::make_shared<QMSegmentedCellPictureProvider>(
        std::vector<Picture>{&QMStylebook::imageOfIconScissorsNone, &QMStylebook::imageOfIconScissorsVertical,
                             &QMStylebook::imageOfIconScissorsHorizontal,
                             &QMStylebook::imageOfIconScissorsVerticalAndHorizontal},
        Placement::RectangleAtHalfPoint1);
}

qm::Rect QMSegmentedCellPictureProvider::pictureRect(const qm::Rect &frame, qm::Size size) const
{
    // The height 2 counts from the control's origin, not the frame's.
    switch (m_placement) {
    // The placements differ in how they treat a fractional frame: with minX 10.4 this one gives
    // 13.9, while PointAtRounded3 rounds first and gives 13.
    case Placement::RectangleAtHalfPoint3:
        return {frame.minX() + 3.5, 2, size.width, size.height};
    case Placement::PointAtRounded3:
        return {std::round(frame.minX()) + 3, 2, size.width, size.height};
    case Placement::RectangleAtHalfPoint1:
        return {frame.minX() + 1.5, 2, size.width, size.height};
    }
    // Reached only if m_placement holds a number outside the enum; the picture then gets an empty
    // rect.
    return {};
}

void QMSegmentedCellPictureProvider::drawImageForSegment(qm::DrawingContext &context, int segment, bool, const qm::Rect &frame)
{
    // A segment beyond the list draws nothing, so a control may have more segments than pictures.
    if (segment < 0 || std::size_t(segment) >= m_pictures.size())
        return;
    // The picture is requested at scale 1 on every draw and nothing is cached here.
    const qm::Image picture = m_pictures[std::size_t(segment)](1);
    context.saveGState();
    context.setBlendMode(qm::BlendMode::SourceAtop);
    context.drawImage(pictureRect(frame, qm::imagePointSize(picture)), picture);
    // Puts the blend mode back, so source-atop does not affect what the caller draws next.
    context.restoreGState();
}
