#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/Size.h"

namespace qm {

// Bitmap file types, numbered as the original platform numbers them in archives.
enum class ImageFileType : int { TIFF = 0, BMP = 1, GIF = 2, JPEG = 3, PNG = 4 };

// Why decoding or encoding failed. Outside data never gets further than one of these.
struct ImageError {
    enum Code { None, Unsupported, Truncated, TooLarge, Corrupt, EncodeFailed };
    Code code = None;
    QString message;

    explicit operator bool() const { return code != None; }
};

struct ImageEncodeOptions {
    bool alpha = true;   // false drops alpha, which shows premultiplied pixels over black
    int quality = -1;    // JPEG 0…100; -1 is the codec's default
    // PNG: rows unfiltered, two to three times quicker to write; smaller for flat vector
    // art, up to a tenth larger for smooth gradients, much larger for photographs.
    bool quick = false;
};

// A bitmap: premultiplied ARGB32 pixels with a display scale, so that its size in points
// is its pixel size divided by the scale. Copies share pixels (QImage is implicitly shared).
class Image {
public:
    // Decoding refuses images above this many pixels, or with a side longer than kMaxSide
    // (the longest PNG holds, which images of other types are converted to), before it
    // allocates them.
    static constexpr qint64 kMaxPixelCount = 100'000'000;
    static constexpr int kMaxSide = 1'000'000;
    // Upper bound for any single allocation a codec makes while decoding, in megabytes.
    static constexpr int kAllocationLimitMB = 1024;

    Image() = default;
    // Takes the pixels in any format; they are converted to premultiplied ARGB32.
    explicit Image(const QImage &pixels, double scale = 1);
    // A transparent bitmap of that many pixels; null when the size is empty or too large.
    static Image blank(int pixelsWide, int pixelsHigh, double scale = 1);

    // PNG, JPEG, TIFF, GIF (first frame), BMP and a few other raster formats by content.
    // A null image and the reason on failure.
    static Image decode(const QByteArray &data, double scale = 1, ImageError *error = nullptr);
    // The file type the data's content announces, if it is one of ImageFileType's.
    static bool detectType(const QByteArray &data, ImageFileType *type);

    // Empty bytes and the reason on failure; a null image cannot be encoded.
    QByteArray encode(ImageFileType type, const ImageEncodeOptions &options = {},
                      ImageError *error = nullptr) const;

    bool isNull() const { return m_pixels.isNull(); }
    int pixelsWide() const { return m_pixels.width(); }
    int pixelsHigh() const { return m_pixels.height(); }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    Image withScale(double scale) const { return Image(m_pixels, scale); }
    // Pixels divided by the scale; zero for a null image or a scale that is not positive.
    Size size() const;
    // True when every pixel has alpha 255, and for an image without pixels.
    bool isOpaque() const;

    // Premultiplied ARGB32 (QImage::Format_ARGB32_Premultiplied) or null.
    const QImage &pixels() const { return m_pixels; }

private:
    QImage m_pixels;
    bool m_opaqueSource = false; // decoded from a format without alpha
    double m_scale = 1;
};

} // namespace qm
