#include "platform/Image.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>

#include "platform/GifWriter.h"
#include "platform/PngWriter.h"

namespace qm {

namespace {

ImageError makeError(ImageError::Code code, const QString &message)
{
    return ImageError{code, message};
}

void report(ImageError *out, ImageError::Code code, const QString &message)
{
    if (out)
        *out = makeError(code, message);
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

// Whether the end marker of the format is absent, which is how a cut-off file shows.
bool lacksEndMarker(const QByteArray &format, const QByteArray &data)
{
    if (format == "png")
        return !data.contains("IEND");
    if (format == "jpeg" || format == "jpg") {
        // Markers in entropy-coded data are byte-stuffed, so FF D9 after the last
        // start-of-scan can only be the end-of-image marker.
        qsizetype sos = data.lastIndexOf(QByteArray("\xFF\xDA", 2));
        if (sos < 0)
            return true;
        return data.indexOf(QByteArray("\xFF\xD9", 2), sos) < 0;
    }
    if (format == "gif")
        return data.isEmpty() || data.back() != char(0x3B);
    return false;
}

// Little-endian fields of a header; 0 past the end of the data.
qint64 u16At(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return qint64(uint8_t(data[at])) | qint64(uint8_t(data[at + 1])) << 8;
}

qint64 u32At(const QByteArray &data, qsizetype at)
{
    return u16At(data, at) | u16At(data, at + 2) << 16;
}

qint64 i32At(const QByteArray &data, qsizetype at)
{
    return qint64(int32_t(uint32_t(u32At(data, at))));
}

// The size a header announces where Qt's reader does not tell it before decoding: a GIF's
// logical screen (decoded at that size) and a BMP's info header. Empty when unknown.
QSize announcedSize(const QByteArray &format, const QByteArray &data, const QSize &readerSize)
{
    qint64 width = readerSize.isValid() ? readerSize.width() : 0;
    qint64 height = readerSize.isValid() ? readerSize.height() : 0;
    if (format == "gif" && data.size() >= 10) {
        width = std::max(width, u16At(data, 6));
        height = std::max(height, u16At(data, 8));
    }
    if (format == "bmp" && data.size() >= 26 && u16At(data, 14) >= 40) {
        width = std::max(width, std::abs(i32At(data, 18)));
        height = std::max(height, std::abs(i32At(data, 22)));
    }
    auto clamped = [](qint64 side) { return int(std::min<qint64>(side, std::numeric_limits<int>::max())); };
    return QSize(clamped(width), clamped(height));
}

// Whether an uncompressed BMP holds fewer bytes than its rows need. Qt's reader decodes such
// a file at its full size and leaves the missing rows as they were allocated.
bool isShortBMP(const QByteArray &data, const QSize &size)
{
    if (data.size() < 34 || u16At(data, 14) < 40)
        return false;
    const qint64 compression = u32At(data, 30);
    if (compression != 0 && compression != 3) // run-length data has no fixed length
        return false;
    const qint64 rowBytes = (qint64(size.width()) * u16At(data, 28) + 31) / 32 * 4;
    return u32At(data, 10) + rowBytes * size.height() > data.size();
}

} // namespace

Image::Image(const QImage &pixels, double scale) : m_scale(scale)
{
    if (pixels.isNull())
        return;
    m_opaqueSource = !pixels.hasAlphaChannel();
    if (pixels.format() == QImage::Format_ARGB32_Premultiplied) {
        m_pixels = pixels;
    } else if (m_opaqueSource) {
        // Opaque pixels (0xffRRGGBB) are premultiplied already; Qt converts most formats to
        // RGB32 fast, and to premultiplied ARGB32 pixel by pixel.
        m_pixels = pixels.convertToFormat(QImage::Format_RGB32);
        m_pixels.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        m_pixels = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Colour spaces are tags only here: pixel values are kept as they are.
    m_pixels.setColorSpace(QColorSpace());
}

Image Image::blank(int pixelsWide, int pixelsHigh, double scale)
{
    if (pixelsWide <= 0 || pixelsHigh <= 0 || qint64(pixelsWide) * pixelsHigh > kMaxPixelCount)
        return {};
    QImage pixels(pixelsWide, pixelsHigh, QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return {};
    pixels.fill(Qt::transparent);
    return Image(pixels, scale);
}

bool Image::detectType(const QByteArray &data, ImageFileType *type)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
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
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty() || !isAcceptedFormat(format)) {
        report(error, ImageError::Unsupported, QStringLiteral("The image format is not supported."));
        return {};
    }
    buffer.seek(0);

    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(kAllocationLimitMB); });
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    // Refused from the header, before anything is allocated.
    const QSize announced = announcedSize(format, data, reader.size());
    if (qint64(announced.width()) * announced.height() > kMaxPixelCount || announced.width() > kMaxSide ||
        announced.height() > kMaxSide) {
        report(error, ImageError::TooLarge, QStringLiteral("The image is too large."));
        return {};
    }
    if (format == "bmp" && isShortBMP(data, announced)) {
        report(error, ImageError::Truncated, QStringLiteral("The image data is incomplete."));
        return {};
    }

    QImage pixels;
    const bool ok = reader.read(&pixels);
    if (!ok || pixels.isNull()) {
        if (lacksEndMarker(format, data))
            report(error, ImageError::Truncated, QStringLiteral("The image data is incomplete."));
        else
            report(error, ImageError::Corrupt,
                   QStringLiteral("The image data cannot be read: %1").arg(reader.errorString()));
        return {};
    }
    if (qint64(pixels.width()) * pixels.height() > kMaxPixelCount || pixels.width() > kMaxSide ||
        pixels.height() > kMaxSide) {
        report(error, ImageError::TooLarge, QStringLiteral("The image is too large."));
        return {};
    }
    // Some codecs fill a cut-off file with grey and call it success; that would lose data
    // quietly, so it is an error here.
    if (lacksEndMarker(format, data)) {
        report(error, ImageError::Truncated, QStringLiteral("The image data is incomplete."));
        return {};
    }
    return Image(pixels, scale);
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
            QImage opaque = m_pixels.copy();
            opaque.reinterpretAsFormat(QImage::Format_RGB32);
            frame = Image(opaque, m_scale);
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
    // so it takes the pixels unconverted; PNG wants straight alpha.
    const bool alpha = options.alpha && type != ImageFileType::JPEG && type != ImageFileType::BMP;
    QImage pixels;
    if (!alpha) {
        pixels = m_pixels.copy();
        pixels.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (type == ImageFileType::TIFF) {
        pixels = m_pixels;
    } else if (isOpaque()) {
        // Opaque pixels read the same straight: no copy of a large image.
        pixels = QImage(m_pixels.constBits(), m_pixels.width(), m_pixels.height(), m_pixels.bytesPerLine(),
                        QImage::Format_ARGB32);
    } else if (type == ImageFileType::PNG) {
        // Straight RGBA in file order in one pass: the writer takes it as it is.
        pixels = m_pixels.convertToFormat(QImage::Format_RGBA8888);
    } else {
        pixels = m_pixels.convertToFormat(QImage::Format_ARGB32);
    }
    if (type == ImageFileType::PNG) {
        QString reason;
        QByteArray bytes = PngWriter::encode(pixels, &reason);
        if (bytes.isEmpty())
            report(error, ImageError::EncodeFailed, QStringLiteral("The image cannot be encoded as png: %1").arg(reason));
        return bytes;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (type == ImageFileType::JPEG && options.quality >= 0)
        writer.setQuality(std::min(options.quality, 100));
    if (type == ImageFileType::TIFF)
        writer.setCompression(1); // LZW
    if (!writer.write(pixels)) {
        report(error, ImageError::EncodeFailed,
               QStringLiteral("The image cannot be encoded as %1: %2")
                   .arg(QString::fromLatin1(format), writer.errorString()));
        return {};
    }
    return bytes;
}

Size Image::size() const
{
    if (isNull() || !(m_scale > 0))
        return {};
    return {m_pixels.width() / m_scale, m_pixels.height() / m_scale};
}

bool Image::isOpaque() const
{
    if (m_opaqueSource)
        return true; // no need to scan what had no alpha to begin with
    for (int y = 0; y < m_pixels.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(m_pixels.constScanLine(y));
        for (int x = 0; x < m_pixels.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

} // namespace qm
