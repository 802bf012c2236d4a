// The GUI module: Qt's image readers and writers and its path stroker behind the plain
// boundary of platform/GuiModule.h. A shared library of its own, so that only programs that
// use them load QtGui.
#include <algorithm>
#include <limits>
#include <mutex>

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include "platform/GuiModule.h"

namespace {

using qm::Image;
using qm::ImageError;

void reportCodecError(ImageError *out, ImageError::Code code, const QString &message)
{
    if (out)
        *out = ImageError{code, message};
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

// The size a PNG's header announces, read here: Qt's reader would hand a header out of
// libpng's range to libpng, which prints its complaint itself. Invalid when there is none.
QSize pngHeaderSize(const QByteArray &data)
{
    if (data.size() < 24 || data.mid(12, 4) != "IHDR")
        return {};
    const auto u32BigEndian = [&](qsizetype at) {
        qint64 value = 0;
        for (qsizetype i = at; i < at + 4; ++i)
            value = value << 8 | uint8_t(data[i]);
        return value;
    };
    auto clamped = [](qint64 side) { return int(std::min<qint64>(side, std::numeric_limits<int>::max())); };
    return QSize(clamped(u32BigEndian(16)), clamped(u32BigEndian(20)));
}

// What the reader tells of the size before decoding; a PNG's from its header.
QSize readerSize(const QByteArray &format, const QByteArray &data, QImageReader &reader)
{
    if (format == "png") {
        const QSize header = pngHeaderSize(data);
        if (header.isValid())
            return header;
    }
    return reader.size();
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

QByteArray codecImageFormat(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

bool handOut(const QImage &pixels, qm::CodecPixels *out);

bool codecDecode(const QByteArray &data, const QByteArray &format, qm::CodecPixels *out, ImageError *error)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(Image::kAllocationLimitMB); });
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    // Refused from the header, before anything is allocated.
    const QSize announced = announcedSize(format, data, readerSize(format, data, reader));
    if (qint64(announced.width()) * announced.height() > Image::kMaxPixelCount ||
        announced.width() > Image::kMaxSide || announced.height() > Image::kMaxSide) {
        reportCodecError(error, ImageError::TooLarge, QStringLiteral("The image is too large."));
        return false;
    }
    // libpng would refuse a header without pixels, printing why itself.
    if (format == "png" && pngHeaderSize(data).isValid() && announced.isEmpty()) {
        reportCodecError(error, ImageError::Corrupt, QStringLiteral("The image data cannot be read: it has no pixels."));
        return false;
    }
    if (format == "bmp" && isShortBMP(data, announced)) {
        reportCodecError(error, ImageError::Truncated, QStringLiteral("The image data is incomplete."));
        return false;
    }

    QImage pixels;
    const bool ok = reader.read(&pixels);
    if (!ok || pixels.isNull()) {
        if (lacksEndMarker(format, data))
            reportCodecError(error, ImageError::Truncated, QStringLiteral("The image data is incomplete."));
        else
            reportCodecError(error, ImageError::Corrupt,
                             QStringLiteral("The image data cannot be read: %1").arg(reader.errorString()));
        return false;
    }
    if (qint64(pixels.width()) * pixels.height() > Image::kMaxPixelCount || pixels.width() > Image::kMaxSide ||
        pixels.height() > Image::kMaxSide) {
        reportCodecError(error, ImageError::TooLarge, QStringLiteral("The image is too large."));
        return false;
    }
    // Some codecs fill a cut-off file with grey and call it success; that would lose data
    // quietly, so it is an error here.
    if (lacksEndMarker(format, data)) {
        reportCodecError(error, ImageError::Truncated, QStringLiteral("The image data is incomplete."));
        return false;
    }

    return handOut(pixels, out);
}

// Hands the pixels to the platform in the layout it keeps.
bool handOut(const QImage &pixels, qm::CodecPixels *out)
{
    auto *kept = new QImage;
    out->hasAlpha = pixels.hasAlphaChannel();
    if (pixels.format() == QImage::Format_ARGB32_Premultiplied) {
        *kept = pixels;
    } else if (!out->hasAlpha) {
        // Opaque pixels (0xffRRGGBB) are premultiplied already; Qt converts most formats to
        // RGB32 fast, and to premultiplied ARGB32 pixel by pixel.
        *kept = pixels.convertToFormat(QImage::Format_RGB32);
    } else {
        *kept = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    out->bits = kept->constBits();
    out->width = kept->width();
    out->height = kept->height();
    out->stride = kept->bytesPerLine();
    out->dotsPerMeterX = kept->dotsPerMeterX();
    out->dotsPerMeterY = kept->dotsPerMeterY();
    for (const QString &key : kept->textKeys())
        out->texts.append({key, kept->text(key)});
    out->owner = kept;
    out->release = [](void *image) { delete static_cast<QImage *>(image); };
    return true;
}

// The borrowed pixels as a QImage that never writes them.
QImage borrowedImage(const qm::CodecSource &source)
{
    QImage pixels(source.bits, source.width, source.height, source.stride,
                  source.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    pixels.setDotsPerMeterX(source.dotsPerMeterX);
    pixels.setDotsPerMeterY(source.dotsPerMeterY);
    for (const auto &[key, value] : source.texts)
        pixels.setText(key, value);
    return pixels;
}

bool codecScaled(const qm::CodecSource &source, int width, int height, qm::CodecPixels *out)
{
    const QImage scaled = borrowedImage(source).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return false;
    return handOut(scaled, out);
}

bool codecEncode(const qm::CodecSource &source, const char *format, int quality, QByteArray *out, QString *reason)
{
    const QImage pixels = borrowedImage(source);
    QBuffer buffer(out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (qstrcmp(format, "jpeg") == 0 && quality >= 0)
        writer.setQuality(std::min(quality, 100));
    if (qstrcmp(format, "tiff") == 0)
        writer.setCompression(1); // LZW
    if (!writer.write(pixels)) {
        *reason = writer.errorString();
        return false;
    }
    return true;
}

std::vector<qm::GuiPathPoint> strokedOutline(const std::vector<qm::GuiPathSegment> &path, bool evenOdd,
                                             const qm::GuiStroke &stroke)
{
    QPainterPath qp;
    qp.setFillRule(evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const qm::GuiPathSegment &e : path) {
        switch (e.kind) {
        case 0: qp.moveTo(e.points[0], e.points[1]); break;
        case 1: qp.lineTo(e.points[0], e.points[1]); break;
        case 2: qp.cubicTo(e.points[0], e.points[1], e.points[2], e.points[3], e.points[4], e.points[5]); break;
        case 3: qp.closeSubpath(); break;
        }
    }
    QPainterPathStroker stroker;
    stroker.setWidth(stroke.width);
    stroker.setCurveThreshold(stroke.curveThreshold);
    stroker.setCapStyle(Qt::PenCapStyle(stroke.cap));
    stroker.setJoinStyle(Qt::PenJoinStyle(stroke.join));
    stroker.setMiterLimit(stroke.miterLimit);
    if (!stroke.dashes.isEmpty()) {
        stroker.setDashPattern(stroke.dashes);
        stroker.setDashOffset(stroke.dashOffset);
    }
    const QPainterPath outline = stroker.createStroke(qp);
    std::vector<qm::GuiPathPoint> out(size_t(std::max(outline.elementCount(), 0)));
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        out[size_t(i)] = {int(e.type), e.x, e.y};
    }
    return out;
}

bool codecAnnouncedSize(const QByteArray &data, const QByteArray &format, qint64 *width, qint64 *height)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = announcedSize(format, data, readerSize(format, data, reader));
    if (size.isEmpty())
        return false;
    *width = size.width();
    *height = size.height();
    return true;
}

const qm::GuiModule kModule = {qm::GuiModule::kVersion, codecImageFormat, codecDecode, codecEncode, codecScaled,
                                   strokedOutline, codecAnnouncedSize};

} // namespace

extern "C" Q_DECL_EXPORT const qm::GuiModule *qm_gui_module()
{
    return &kModule;
}
