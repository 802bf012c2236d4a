/*
 * Draws a track and, over it, a progress image scaled to the current value. Presses are ignored; a
 * drag turns the pointer's position into the value that the next draw uses.
 */
#include "document/QMSimulatedUIProgressView.h"

#include <algorithm>
#include <cmath>

QMSimulatedUIProgressView::QMSimulatedUIProgressView(std::shared_ptr<QMDesk> desk)
    : QMSimulatedControl(std::move(desk))
{
    m_value = 0.4;
}

qm::Size QMSimulatedUIProgressView::size() const
{
    return stateControlSize(QStringLiteral("Track"));
}

void QMSimulatedUIProgressView::draw(qm::DrawingContext &context)
{
    const qm::Image progress = stateImage(QStringLiteral("Progress"), 3);
    const qm::Image track = stateImage(QStringLiteral("Track"), 3);
    const qm::Size trackSize = imageSize(track);
    // The track goes first, or it would cover the progress image.
    drawImage(context, track, qm::Rect(0, 0, trackSize.width, trackSize.height));
    // Stretched or squeezed to the filled part.
    drawImage(context, progress, qm::Rect(0, 0, m_value * trackSize.width, trackSize.height));
}

void QMSimulatedUIProgressView::mouseDown(qm::Point) {}

void QMSimulatedUIProgressView::mouseUp(qm::Point) {}

void QMSimulatedUIProgressView::mouseDragged(qm::Point point)
{
    const double width = size().width;
    const double fraction = point.x / width;
    // A desk without its track canvas has no width to measure against.
    if (!(width > 0) || !std::isfinite(fraction))
        return;
    // The position counts, not the motion: on a width of 150, x = 75 gives 0.5 and x = -10 gives
    // 0.1.
    m_value = std::min(0.9, std::max(0.1, fraction));
}
