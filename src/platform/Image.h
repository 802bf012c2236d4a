#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QMap>
#include <QString>

#include "platform/Size.h"

namespace qm {

struct CodecPixels;
struct CodecSource;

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
    // PNG: rows unfiltered and zlib's level 2, several times quicker to write; about as small
    // for flat vector art, larger for smooth gradients, much larger for photographs.
    bool quick = false;
};

// A bitmap: premultiplied ARGB32 pixels (native-endian 32-bit words, Cairo's
// CAIRO_FORMAT_ARGB32), top row first, rows stride() bytes apart, with a display scale, so that
// its size in points is its pixel size divided by the scale. Copies share pixels; writing
// through data() or row() first copies pixels that are shared or borrowed.
class Image {
public:
    // Decoding refuses images above this many pixels, or with a side longer than kMaxSide
    // (the longest PNG holds, which images of other types are converted to), before it
    // allocates them.
    static constexpr qint64 kMaxPixelCount = 100'000'000;
    static constexpr int kMaxSide = 1'000'000;
    // Upper bound for any single allocation a codec makes while decoding, in megabytes.
    static constexpr int kAllocationLimitMB = 1024;
    // The resolution of a new bitmap: 100 dots per inch, what Qt gives images made without a
    // screen, so encoded files keep the resolution they always had.
    static constexpr int kDefaultDotsPerMeter = 3937;

    Image() = default;
    // A transparent bitmap of that many pixels; null when the size is empty or too large.
    static Image blank(int pixelsWide, int pixelsHigh, double scale = 1);
    // Borrows premultiplied ARGB32 pixels that `owner` keeps alive; they are never written
    // (a write copies them first). Null for an empty size or rows shorter than the width.
    static Image wrap(const uint8_t *pixels, int pixelsWide, int pixelsHigh, qsizetype stride,
                      std::shared_ptr<const void> owner, double scale = 1);

    // PNG, JPEG, TIFF, GIF (first frame), BMP and a few other raster formats by content.
    // A null image and the reason on failure.
    static Image decode(const QByteArray &data, double scale = 1, ImageError *error = nullptr);
    // The file type the data's content announces, if it is one of ImageFileType's.
    static bool detectType(const QByteArray &data, ImageFileType *type);

    // Empty bytes and the reason on failure; a null image cannot be encoded.
    QByteArray encode(ImageFileType type, const ImageEncodeOptions &options = {},
                      ImageError *error = nullptr) const;

    bool isNull() const { return !m_pixels; }
    int pixelsWide() const { return m_pixels ? m_pixels->width : 0; }
    int pixelsHigh() const { return m_pixels ? m_pixels->height : 0; }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    Image withScale(double scale) const;
    // Pixels divided by the scale; zero for a null image or a scale that is not positive.
    Size size() const;
    // True when every pixel has alpha 255, and for an image without pixels.
    bool isOpaque() const;
    // Decoded from a format without alpha (and not written to since).
    bool hasOpaqueSource() const { return m_opaqueSource; }
    // For pixels that came without alpha (every alpha 255), as decoders and conversions know.
    void setHasOpaqueSource(bool opaque) { m_opaqueSource = opaque; }

    // The pixels; null for a null image. The writable forms copy shared or borrowed pixels first.
    const uint8_t *constData() const { return m_pixels ? m_pixels->bits : nullptr; }
    uint8_t *data();
    qsizetype stride() const { return m_pixels ? m_pixels->stride : 0; }
    // Row y (0 is the top); no bounds check.
    const uint32_t *constRow(int y) const
    {
        return reinterpret_cast<const uint32_t *>(m_pixels->bits + qsizetype(y) * m_pixels->stride);
    }
    uint32_t *row(int y) { return reinterpret_cast<uint32_t *>(data() + qsizetype(y) * m_pixels->stride); }
    // Pixel (x, y) from the top-left; 0 outside.
    uint32_t pixelAt(int x, int y) const;
    // A copy with pixels of its own.
    Image copy() const;
    // The pixels scaled smoothly to that size (Qt's smooth transformation, through the GUI
    // module); null with the reason when the module cannot be loaded or the size is empty.
    Image scaled(int pixelsWide, int pixelsHigh, ImageError *error = nullptr) const;
    bool sharesPixelsWith(const Image &other) const { return m_pixels && m_pixels == other.m_pixels; }

    // What files carry along: resolution and text entries, kept through decoding and encoding.
    int dotsPerMeterX() const { return m_dotsPerMeterX; }
    int dotsPerMeterY() const { return m_dotsPerMeterY; }
    void setDotsPerMeter(int x, int y)
    {
        m_dotsPerMeterX = x;
        m_dotsPerMeterY = y;
    }
    const QMap<QString, QString> &texts() const { return m_texts; }
    QString text(const QString &key) const { return m_texts.value(key); }
    void setText(const QString &key, const QString &value) { m_texts.insert(key, value); }

private:
    struct Pixels {
        uint8_t *bits = nullptr;
        int width = 0;
        int height = 0;
        qsizetype stride = 0;
        std::shared_ptr<const void> owner;
        bool borrowed = false;
    };
    static Image adopt(std::shared_ptr<Pixels> pixels, double scale);
    static Image fromCodecPixels(CodecPixels &pixels, double scale);
    CodecSource codecSource(bool alpha) const;

    std::shared_ptr<Pixels> m_pixels;
    bool m_opaqueSource = false;
    double m_scale = 1;
    int m_dotsPerMeterX = kDefaultDotsPerMeter;
    int m_dotsPerMeterY = kDefaultDotsPerMeter;
    QMap<QString, QString> m_texts;
};

// Straight (not premultiplied) ARGB of premultiplied pixels, rounded exactly as Qt's
// conversion rounds them, so files written from them keep their bytes.
uint32_t unpremultipliedPixel(uint32_t premultiplied);

} // namespace qm
