#pragma once

#include <QByteArray>
#include <QString>

#include "platform/Image.h"

namespace qm {

// Writes a PNG into memory through libpng, as Qt's PNG handler writes it (straight RGBA, or
// RGB for an image without alpha, its resolution and its text entries), without going through
// QImageWriter, which loads every image format plugin to ask whether one writes PNG.
class PngWriter {
public:
    // The file's bytes; empty with the reason in `error` when libpng fails. With alpha the
    // premultiplied pixels are written straight, without it as RGB as they are.
    // `quick` skips libpng's per-row filter search and compresses at a lighter level.
    static QByteArray encode(const Image &pixels, bool alpha, QString *error = nullptr, bool quick = false);
};

} // namespace qm
