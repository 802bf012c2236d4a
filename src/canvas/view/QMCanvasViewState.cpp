// What the canvas view keeps across windows and screens: its restorable state and the
// backing scale its tiles are rendered at.
#include <cmath>

#include <QEvent>

#include "canvas/view/QMCanvasView.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

void QMCanvasView::encodeRestorableStateWithCoder(qm::KeyedArchiver &coder) const
{
    coder.encodeDouble(zoom(), QStringLiteral("zoom"));
    coder.encodePoint(offset(), QStringLiteral("offset"));
}

// The offset first, clamped into the desk, then the zoom around it. A damaged or missing
// value leaves its part of the view as it is.
void QMCanvasView::restoreStateWithCoder(qm::KeyedUnarchiver &coder)
{
    if (!desk())
        return;
    try {
        if (coder.containsValueForKey(QStringLiteral("offset"))) {
            setOffset(coder.decodePoint(QStringLiteral("offset")));
            scrollToOffset();
        }
    } catch (const qm::ArchiveError &) {
    }
    try {
        if (coder.containsValueForKey(QStringLiteral("zoom")))
            if (const double zoom = coder.decodeDouble(QStringLiteral("zoom")); zoom > 0) {
                resetZoomingPointOfInterest();
                setTargetZoom(zoom);
                setZoom(zoom);
            }
    } catch (const qm::ArchiveError &) {
    }
    refresh();
}

void QMCanvasView::windowDidChangeBackingProperties()
{
    if (backingScaleFactor() == m_tileBackingScale)
        return;
    updateRegionManagerZooms();
    updateCursor();
    refresh();
}

