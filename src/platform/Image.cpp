/*
 * Keeps bitmap pixels in shared buffers and moves them between memory and image file formats. A
 * buffer is either allocated here or borrowed from an owner; data(), the way to write, first gives
 * the image pixels of its own when they are borrowed or shared. PNG and GIF go to the platform's
 * own writers, while decoding, scaling and the other formats go through the GUI module, whose
 * pixels come back as a borrowed buffer. Failure shows as a null image or empty bytes, with the
 * reason in the optional error argument.
 */
#include "platform/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "platform/GifWriter.h"
#include "platform/GuiModule.h"
#include "platform/PngWriter.h"

namespace qm {

namespace {

void report(ImageError *out, ImageError::Code code, const QString &message)
{
    if (out)
        *out = ImageError{code, message};
}

// Raster formats we accept from outside; vector and exotic formats stay out.
bool isAcceptedFormat(const QByteArray &format)
{
    static const QByteArray accepted[] = {"png", "jpeg", "jpg", "tiff", "tif", "gif", "bmp",
                                          "webp", "ico", "cur", "icns", "pbm", "pgm", "ppm"};
    for (const QByteArray &f : accepted)
        if (format == f)
            return true;
    return false;
}

QByteArray encodedPng(const Image &pixels, bool alpha, const ImageEncodeOptions &options, ImageError *error)
{
    QString reason;
    QByteArray bytes = PngWriter::encode(pixels, alpha, &reason, options.quick);
    if (bytes.isEmpty())
        report(error, ImageError::EncodeFailed, QStringLiteral("The image cannot be encoded as png: %1").arg(reason));
    return bytes;
}

// Null means the module could not be loaded, with the error already filled in as Unsupported, so
// callers can return at once.
const GuiModule *codecModule(ImageError *error)
{
    QString failure;
    const GuiModule *module = loadGuiModule(&failure);
    if (!module)
        report(error, ImageError::Unsupported, QStringLiteral("The image codecs cannot be loaded: %1").arg(failure));
    return module;
}

// For the paths on which fromCodecPixels() never takes the pixels over. Clearing the owner makes a
// second call do nothing.
void releaseCodecPixels(CodecPixels &pixels)
{
    if (pixels.owner && pixels.release)
        pixels.release(pixels.owner);
    pixels.owner = nullptr;
}

} // namespace

Image Image::adopt(std::shared_ptr<Pixels> pixels, double scale)
{
    Image image;
    image.m_pixels = std::move(pixels);
    image.m_scale = scale;
    return image;
}

Image Image::blank(int pixelsWide, int pixelsHigh, double scale)
{
    // The product is taken in 64 bits: 50000 by 50000 is 2,500,000,000 pixels, which would
    // overflow an int before it could be compared with the limit.
    if (pixelsWide <= 0 || pixelsHigh <= 0 || qint64(pixelsWide) * pixelsHigh > kMaxPixelCount)
        return {};
    const qsizetype stride = qsizetype(pixelsWide) * 4;
    // Zeroed memory is what makes the new bitmap transparent, since a pixel of 0 has alpha 0.
    void *bits = std::calloc(size_t(pixelsHigh), size_t(stride));
    if (!bits)
        return {};
    auto pixels = std::make_shared<Pixels>();
    pixels->bits = static_cast<uint8_t *>(bits);
    pixels->width = pixelsWide;
    pixels->height = pixelsHigh;
    pixels->stride = stride;
    pixels->owner = std::shared_ptr<const void>(bits, [](const void *p) { std::free(const_cast<void *>(p)); });
    return adopt(std::move(pixels), scale);
}

Image Image::wrap(const uint8_t *bits, int pixelsWide, int pixelsHigh, qsizetype stride,
                  std::shared_ptr<const void> owner, double scale)
{
    // Rows may be padded but not short: 10 pixels need a stride of at least 40 bytes. On refusal
    // the owner passed in is dropped with the call.
    if (!bits || pixelsWide <= 0 || pixelsHigh <= 0 || stride < qsizetype(pixelsWide) * 4)
        return {};
    auto pixels = std::make_shared<Pixels>();
    pixels->bits = const_cast<uint8_t *>(bits);
    pixels->width = pixelsWide;
    pixels->height = pixelsHigh;
    pixels->stride = stride;
    pixels->owner = std::move(owner);
    // The constness cast away above is kept by this flag: data() sees it and copies before it
    // hands out a writable pointer.
    pixels->borrowed = true;
    return adopt(std::move(pixels), scale);
}

Image Image::withScale(double scale) const
{
    Image image = *this;
    image.m_scale = scale;
    return image;
}

Image Image::copy() const
{
    if (isNull())
        return {};
    // blank() applies the pixel limit, which wrap() does not, so copying a very large borrowed
    // bitmap can give a null image.
    Image image = blank(pixelsWide(), pixelsHigh(), m_scale);
    if (image.isNull())
        return {};
    // Row by row, because the source may have padded rows while the new bitmap's take exactly four
    // bytes a pixel.
    for (int y = 0; y < pixelsHigh(); ++y)
        std::memcpy(image.m_pixels->bits + qsizetype(y) * image.stride(), constRow(y), size_t(pixelsWide()) * 4);
    image.m_opaqueSource = m_opaqueSource;
    image.m_dotsPerMeterX = m_dotsPerMeterX;
    image.m_dotsPerMeterY = m_dotsPerMeterY;
    image.m_texts = m_texts;
    return image;
}

// Replaces the pixels when they are borrowed or another image holds them too, so pointers taken
// earlier from constData() may then refer to the old buffer. Null when there are no pixels or the
// copy fails.
uint8_t *Image::data()
{
    if (!m_pixels)
        return nullptr;
    if (m_pixels->borrowed || m_pixels.use_count() > 1) {
        Image own = copy();
        if (own.isNull())
            return nullptr;
        m_pixels = std::move(own.m_pixels);
    }
    // The caller may now write any alpha, so the shortcut in isOpaque() no longer holds and the
    // pixels have to be scanned.
    m_opaqueSource = false;
    return m_pixels->bits;
}

uint32_t Image::pixelAt(int x, int y) const
{
    // A null image has size 0 by 0, so it leaves here too, before constRow() would follow a null
    // pointer.
    if (x < 0 || y < 0 || x >= pixelsWide() || y >= pixelsHigh())
        return 0;
    return constRow(y)[x];
}

// Also false when the module cannot be loaded, and for formats decode() accepts but ImageFileType
// has no value for, such as webp; the type is then left untouched.
bool Image::detectType(const QByteArray &data, ImageFileType *type)
{
    const GuiModule *module = codecModule(nullptr);
    if (!module)
        return false;
    const QByteArray format = module->imageFormat(data);
    ImageFileType t;
    if (format == "png")
        t = ImageFileType::PNG;
    else if (format == "jpeg" || format == "jpg")
        t = ImageFileType::JPEG;
    else if (format == "tiff" || format == "tif")
        t = ImageFileType::TIFF;
    else if (format == "gif")
        t = ImageFileType::GIF;
    else if (format == "bmp")
        t = ImageFileType::BMP;
    else
        return false;
    if (type)
        *type = t;
    return true;
}

Image Image::decode(const QByteArray &data, double scale, ImageError *error)
{
    if (error)
        *error = {};
    if (data.isEmpty()) {
        report(error, ImageError::Corrupt, QStringLiteral("The image data is empty."));
        return {};
    }
    const GuiModule *module = codecModule(error);
    if (!module)
        return {};
    const QByteArray format = module->imageFormat(data);
    if (format.isEmpty() || !isAcceptedFormat(format)) {
        report(error, ImageError::Unsupported, QStringLiteral("The image format is not supported."));
        return {};
    }
    CodecPixels decoded;
    ImageError failure;
    if (!module->decode(data, format, &decoded, &failure)) {
        releaseCodecPixels(decoded);
        if (error)
            *error = failure;
        return {};
    }
    Image image = fromCodecPixels(decoded, scale);
    if (image.isNull())
        report(error, ImageError::Corrupt, QStringLiteral("The image data cannot be read: no pixels"));
    return image;
}

// Takes over the module's pixels without copying them. The owner is cleared in the source so that
// only the keeper releases it; when wrap() refuses the pixels, the keeper goes with that call and
// releases them at once.
Image Image::fromCodecPixels(CodecPixels &decoded, double scale)
{
    void *owner = decoded.owner;
    auto release = decoded.release;
    decoded.owner = nullptr;
    std::shared_ptr<const void> keeper;
    if (owner && release)
        keeper = std::shared_ptr<const void>(owner, [release](const void *o) { release(const_cast<void *>(o)); });
    Image image = wrap(decoded.bits, decoded.width, decoded.height, decoded.stride, std::move(keeper), scale);
    if (image.isNull())
        return {};
    image.m_opaqueSource = !decoded.hasAlpha;
    image.setDotsPerMeter(decoded.dotsPerMeterX, decoded.dotsPerMeterY);
    for (const auto &[key, value] : decoded.texts)
        image.setText(key, value);
    return image;
}

// The result points into this image's pixels, so the image has to stay alive and unwritten while
// the module uses it.
CodecSource Image::codecSource(bool alpha) const
{
    CodecSource source;
    source.bits = constData();
    source.width = pixelsWide();
    source.height = pixelsHigh();
    source.stride = stride();
    source.alpha = alpha;
    source.dotsPerMeterX = m_dotsPerMeterX;
    source.dotsPerMeterY = m_dotsPerMeterY;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        source.texts.append({it.key(), it.value()});
    return source;
}

// The display scale is kept, so the size in points follows the pixels: 200 pixels at scale 2 are
// 100 points wide, and scaled to 100 pixels they become 50 points.
Image Image::scaled(int w, int h, ImageError *error) const
{
    if (error)
        *error = {};
    if (isNull() || w <= 0 || h <= 0 || qint64(w) * h > kMaxPixelCount) {
        report(error, ImageError::TooLarge, QStringLiteral("The image cannot be scaled to that size."));
        return {};
    }
    const GuiModule *module = codecModule(error);
    if (!module)
        return {};
    CodecPixels out;
    if (!module->scaled(codecSource(true), w, h, &out)) {
        releaseCodecPixels(out);
        report(error, ImageError::TooLarge, QStringLiteral("The image cannot be scaled to that size."));
        return {};
    }
    return fromCodecPixels(out, m_scale);
}

QByteArray Image::encode(ImageFileType type, const ImageEncodeOptions &options,
                         ImageError *error) const
{
    if (error)
        *error = {};
    if (isNull()) {
        report(error, ImageError::EncodeFailed, QStringLiteral("There is no image to encode."));
        return {};
    }
    if (type == ImageFileType::GIF) {
        GifWriter writer(GifWriter::kNoLoop);
        Image frame = *this;
        if (!options.alpha) {
            // Opaque: the premultiplied bytes with alpha 255, the picture over black.
            frame = copy();
            // The copy has pixels of its own, so row() does not copy again. Setting the alpha bits
            // alone turns 0x80400000 into 0xff400000.
            for (int y = 0; y < frame.pixelsHigh(); ++y) {
                uint32_t *row = frame.row(y);
                for (int x = 0; x < frame.pixelsWide(); ++x)
                    row[x] |= 0xff000000u;
            }
        }
        if (!writer.addFrame(frame, 0, GifWriter::Disposal::Unspecified, error))
            return {};
        return writer.finish(error);
    }

    const char *format = "png";
    switch (type) {
    case ImageFileType::PNG: format = "png"; break;
    case ImageFileType::JPEG: format = "jpeg"; break;
    case ImageFileType::TIFF: format = "tiff"; break;
    case ImageFileType::BMP: format = "bmp"; break;
    case ImageFileType::GIF: break;
    }
    // JPEG and BMP carry no alpha. Without alpha the premultiplied bytes are kept as they
    // are, which is the picture over black. TIFF stores premultiplied (associated) alpha,
    // so it takes the pixels unconverted; the PNG writer makes them straight.
    const bool alpha = options.alpha && type != ImageFileType::JPEG && type != ImageFileType::BMP;
    // PNG needs no GUI module, so it can be written even when the module cannot be loaded.
    if (type == ImageFileType::PNG)
        return encodedPng(*this, alpha, options, error);
    const GuiModule *module = codecModule(error);
    if (!module) {
        if (error)
            error->code = ImageError::EncodeFailed;
        return {};
    }
    const CodecSource source = codecSource(alpha);
    QByteArray bytes;
    QString reason;
    if (!module->encode(source, format, options.quality, &bytes, &reason)) {
        report(error, ImageError::EncodeFailed,
               QStringLiteral("The image cannot be encoded as %1: %2").arg(QString::fromLatin1(format), reason));
        return {};
    }
    return bytes;
}

Size Image::size() const
{
    // Written as a negation so that a NaN scale also gives the empty size. At scale 2, 300 by 200
    // pixels are 150 by 100 points.
    if (isNull() || !(m_scale > 0))
        return {};
    return {pixelsWide() / m_scale, pixelsHigh() / m_scale};
}

bool Image::isOpaque() const
{
    if (m_opaqueSource)
        return true; // no need to scan what had no alpha to begin with
    for (int y = 0; y < pixelsHigh(); ++y) {
        const uint32_t *row = constRow(y);
        for (int x = 0; x < pixelsWide(); ++x)
            if ((row[x] >> 24) != 255)
                return false;
    }
    return true;
}

// Multiplies each colour channel by 255/alpha and leaves alpha as it is: with alpha 128, a channel
// of 100 becomes 199.2, stored as 199, so 0x80640000 becomes 0x80c70000.
uint32_t unpremultipliedPixel(uint32_t p)
{
    const uint32_t alpha = p >> 24;
    if (alpha == 255)
        return p;
    if (alpha == 0)
        return 0;
    // Qt's vector conversion: the reciprocal estimate refined by one Newton-Raphson step,
    // times 255, each channel multiplied and rounded to nearest.
#if defined(__SSE__) || defined(__x86_64__)
    const __m128 a = _mm_set_ss(float(alpha));
    __m128 inverse = _mm_rcp_ss(a);
    // The step is 2x - x(xa). The grouping of the products affects the last bits, so regrouping
    // them could change a rounded channel and with it the bytes of written files.
    inverse = _mm_sub_ss(_mm_add_ss(inverse, inverse), _mm_mul_ss(inverse, _mm_mul_ss(inverse, a)));
    const float factor = _mm_cvtss_f32(_mm_mul_ss(inverse, _mm_set_ss(255.0f)));
    auto channel = [factor](uint32_t v) {
        // The clamp matters for colour above its alpha: 200 with alpha 100 gives 510, which would
        // spill into the next channel's bits.
        return uint32_t(std::clamp(_mm_cvtss_si32(_mm_set_ss(float(v) * factor)), 0, 255));
    };
#else
    const float factor = 255.0f / float(alpha);
    auto channel = [factor](uint32_t v) { return uint32_t(std::clamp(int(std::nearbyint(float(v) * factor)), 0, 255)); };
#endif
    return alpha << 24 | channel((p >> 16) & 0xff) << 16 | channel((p >> 8) & 0xff) << 8 | channel(p & 0xff);
}

} // namespace qm
