#pragma once

#include <functional>

#include <QString>

#include "platform/Image.h"
#include "platform/Size.h"

namespace qm {
class DrawingContext;
}

// Images of interface pictures. A picture of fixed size without parameters is drawn once
// per scale factor and kept for the life of the process; one with parameters is drawn
// into a new image on every call. Images are premultiplied bitmaps of size × scale pixels.
class QMArtworkImageCache {
public:
    QMArtworkImageCache() = delete;

    using Picture = std::function<void(qm::DrawingContext &)>;

    // The kept image of the named picture at the scale, drawn on the first request. A null
    // image (and nothing kept) for a scale that is not positive and finite or gives no pixels.
    static qm::Image cachedImage(const QString &name, qm::Size size, double scale, const Picture &draw);
    // A new image of the picture; null as above.
    static qm::Image newImage(qm::Size size, double scale, const Picture &draw);
    // How many times the named picture has been drawn into a kept image at that scale
    // (a hook for tests).
    static int timesDrawn(const QString &name, double scale);
};
