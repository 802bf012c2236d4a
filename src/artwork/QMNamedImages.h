#pragma once

#include <QString>

#include "platform/Image.h"

// The process-wide registry of named images: an image registered under a name is kept for the
// rest of the run, and every lookup of the name returns that very object. Main thread only.
class QMNamedImages {
public:
    QMNamedImages() = delete;

    // The registered image, or null when the name has none.
    static const qm::Image *imageNamed(const QString &name);
    // Keeps the image under the name (replacing nothing: a name already taken keeps its image)
    // and returns the kept object.
    static const qm::Image &registerImage(const QString &name, const qm::Image &image);
};
