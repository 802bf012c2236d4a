/*
 * Builds a resource from encoded bytes, from a file or from pixels, and keeps bytes and decoded
 * bitmaps side by side. Bytes are decoded at once, but a resource made from pixels encodes its
 * bytes only when data() is first called. Each way in sets the scale first, then the bitmaps, then
 * the solid flag, since each step reads the one before. A mutex guards the late encoding, so
 * several threads may ask for the bytes.
 */
#include "library/QMImageResource.h"

#include <cmath>

#include <QFile>
#include <QFileInfo>

#include "platform/ArchiveClassRegistry.h"
#include "platform/Image.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"


QMImageResource::QMImageResource() = default;

double QMImageResource::sanitizedScale(double scale)
{
    // A scale of zero or less (or none at all) would give the bitmap no size in points.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

std::shared_ptr<QMImageResource> QMImageResource::imageWithFilename(const QString &filename, const QByteArray &data,
                                                                    int type, double scale)
{
    return imageWithFilename(filename, data, type, scale, std::nullopt);
}

std::shared_ptr<QMImageResource> QMImageResource::imageWithFilename(const QString &filename, const QByteArray &data,
                                                                    int type, double scale, const qm::Image &decoded)
{
    // Passing an optional that holds an image, even a null one, means the data is not decoded; the
    // overload above passes nullopt to have it decoded.
    return imageWithFilename(filename, data, type, scale, std::optional<qm::Image>(decoded));
}

std::shared_ptr<QMImageResource> QMImageResource::imageWithFilename(const QString &filename, const QByteArray &data,
                                                                    int type, double scale,
                                                                    const std::optional<qm::Image> &decoded)
{
    auto resource = std::make_shared<QMImageResource>();
    // Scale and data must be in place before the bitmaps are made: updateBitmapImage decodes
    // m_data, and setDecodedPixels divides by m_scale.
    resource->m_scale = sanitizedScale(scale);
    resource->m_imageDataType = type;
    resource->m_data = data;
    resource->m_filename = filename;
    if (decoded)
        resource->setDecodedPixels(*decoded);
    else
        resource->updateBitmapImage();
    resource->updateSolid();
    return resource;
}

std::shared_ptr<QMImageResource> QMImageResource::imageWithImage(const qm::Image &image, double scale)
{
    if (image.isNull())
        return nullptr;
    auto resource = std::make_shared<QMImageResource>();
    resource->m_scale = sanitizedScale(scale);
    resource->m_imageDataType = PNG;
    resource->setBitmapImage(imageWithBitmapRepresentationFrom(image, resource->m_scale));
    // At scale 1 both bitmaps would be the same, so the first is reused.
    resource->m_bitmapImageWithoutScaling = isSameScale(resource->m_scale, 1)
                                                ? resource->m_bitmapImage
                                                : imageWithBitmapRepresentationFrom(image, 1);
    // From here until the first data() call m_data is empty and the bitmap is the only source. No
    // lock is needed, as nobody else holds the resource yet.
    resource->m_isDataPending = true;
    resource->updateSolid();
    return resource;
}

const QByteArray &QMImageResource::data() const
{
    // Lets a const call fill the cache while other threads read it. The flag is cleared whatever
    // the encoder gave, so an empty result is kept too and not tried again.
    const std::lock_guard lock(m_dataMutex);
    if (m_isDataPending) {
        m_data = dataFromBitmap();
        m_isDataPending = false;
    }
    return m_data;
}

std::shared_ptr<QMImageResource> QMImageResource::imageWithUrl(const QString &path, double scale)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray data = file.readAll();
    const QFileInfo info(path);
    // The type follows the file name, not the contents, and "PHOTO.JPG" counts as jpg.
    const QString extension = info.suffix().toLower();
    int type = PNG;
    if (extension == QLatin1String("gif")) {
        type = GIF;
    } else if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        type = JPEG;
    } else if (extension != QLatin1String("png")) {
        // Reached for any other suffix, or none. A file that cannot be decoded ends up with empty
        // data, yet a resource is still returned, with a null bitmap.
        const qm::Image decoded = qm::Image::decode(data);
        const qm::Image redrawn = imageWithBitmapRepresentationFrom(decoded, 1);
        data = redrawn.isNull() ? QByteArray() : redrawn.encode(qm::ImageFileType::PNG);
    }
    return imageWithFilename(info.fileName(), data, type, scale);
}

qm::Image QMImageResource::imageWithBitmapRepresentationFrom(const qm::Image &image, double displayScale)
{
    if (image.isNull())
        return qm::Image();
    return image.withScale(sanitizedScale(displayScale));
}

QString QMImageResource::pathExtension() const
{
    if (m_imageDataType == JPEG)
        return QStringLiteral("jpg");
    if (m_imageDataType == GIF)
        return QStringLiteral("gif");
    // Also covers type codes without a name of their own, in step with dataFromBitmap, which
    // encodes those as PNG.
    return QStringLiteral("png");
}

qm::Size QMImageResource::pointSize() const
{
    if (m_bitmapImage.isNull())
        return qm::Size();
    // 200 pixels at scale 2 are 100 points. The division relies on m_scale being positive, which
    // sanitizedScale ensures wherever it is set.
    return qm::Size(m_bitmapImage.pixelsWide() / m_scale, m_bitmapImage.pixelsHigh() / m_scale);
}

QByteArray QMImageResource::dataFromBitmap() const
{
    if (m_bitmapImage.isNull())
        return QByteArray();
    qm::ImageFileType type = qm::ImageFileType::PNG;
    if (m_imageDataType == GIF)
        type = qm::ImageFileType::GIF;
    else if (m_imageDataType == JPEG)
        type = qm::ImageFileType::JPEG;
    return m_bitmapImage.encode(type);
}

void QMImageResource::setBitmapImage(const qm::Image &image)
{
    m_bitmapImage = image;
}

void QMImageResource::updateBitmapImage()
{
    qm::ImageError error;
    // Empty data is not handed to the decoder, so it gives a null bitmap without a log entry. When
    // decoding fails, the bytes are kept and only the bitmaps are null.
    const qm::Image decoded = m_data.isEmpty() ? qm::Image() : qm::Image::decode(m_data, 1, &error);
    if (error)
        qm::Logger::log(QStringLiteral("An image resource could not be decoded: %1").arg(error.message));
    setDecodedPixels(decoded);
}

void QMImageResource::setDecodedPixels(const qm::Image &pixels)
{
    // Makes two views of the same pixels: for 200 pixels at scale 2, one bitmap is 100 points wide
    // and the other 200.
    setBitmapImage(imageWithBitmapRepresentationFrom(pixels, m_scale));
    m_bitmapImageWithoutScaling =
        isSameScale(m_scale, 1) ? m_bitmapImage : imageWithBitmapRepresentationFrom(pixels, 1);
}

void QMImageResource::updateSolid()
{
    // A stored result, so it has to be refreshed after each change of the bitmap.
    m_isSolid = m_bitmapImage.isOpaque();
}

bool QMImageResource::isConsistentWithResource(const QMImageResource &other) const
{
    const qm::Size a = pointSize(), b = other.pointSize();
    return std::fabs(a.width - b.width) < 0.001 && std::fabs(a.height - b.height) < 0.001;
}

void QMImageResource::registerArchiveClass()
{
    // The name must stay equal to what archiveClassName returns, or archived resources would not
    // be matched with this class.
    qm::ArchiveClassRegistry::registerClass<QMImageResource>(QStringLiteral("QMImageResource"),
                                                             QStringLiteral("NSObject"));
}

void QMImageResource::encodeWithCoder(qm::KeyedArchiver &coder)
{
    // Goes through data() and not m_data, so pixels still waiting are encoded before they are
    // saved.
    coder.encodeObject(data(), QStringLiteral("data"));
    // A null file name is written as a null value, while an empty one is still written as a
    // string.
    coder.encodeObject(m_filename.isNull() ? qm::ArchiveValue() : qm::ArchiveValue(m_filename),
                       QStringLiteral("filename"));
    coder.encodeObject(qm::ArchiveValue(m_imageDataType), QStringLiteral("imageDataType"));
    // Rounded to float precision, so 1.1 is stored as about 1.10000002; isSameScale absorbs the
    // difference.
    coder.encodeObject(qm::ArchiveValue(double(float(m_scale))), QStringLiteral("scale"));
}

void QMImageResource::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_data = coder.decodeData(QStringLiteral("data"));
    m_filename = coder.decodeString(QStringLiteral("filename"));
    const qm::ArchiveValue type = coder.decodeObject(QStringLiteral("imageDataType"));
    const std::int64_t typeCode = type.isNil() ? 0 : type.toInteger();
    // A missing type or one outside 0 to 4 becomes 0, which is then treated as PNG. The check is
    // done on the 64-bit value, before narrowing to int could turn a huge code into a valid one.
    m_imageDataType = typeCode >= 0 && typeCode <= 4 ? int(typeCode) : 0;
    const qm::ArchiveValue scale = coder.decodeObject(QStringLiteral("scale"));
    // A missing scale is passed on as 0, which sanitizedScale turns into 1.
    m_scale = sanitizedScale(scale.isNil() ? 0 : double(float(scale.toDouble())));
    // Bitmaps and the solid flag are not archived, so they are rebuilt here once data and scale
    // have been read.
    updateBitmapImage();
    updateSolid();
}
