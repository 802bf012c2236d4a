#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qm {

// Writes a PNG into memory through libpng, as Qt's PNG handler writes it (straight RGBA, or
// RGB for an image without alpha, its resolution and its text entries), without going through
// QImageWriter, which loads every image format plugin to ask whether one writes PNG.
class PngWriter {
public:
    // The file's bytes; empty with the reason in `error` when libpng fails. Premultiplied
    // pixels are written straight. `unfiltered` skips libpng's per-row filter search.
    static QByteArray encode(const QImage &pixels, QString *error = nullptr, bool unfiltered = false);
};

} // namespace qm
