/*
 * Turns the bytes of one bitmap into a library image resource and, when a canvas was preferred,
 * into a rectangle filled with it. setup() must run first: it checks the size, decodes, reads the
 * scale from the file name and sets m_resource as its last step, so every failure leaves that
 * null. import() gives up without the resource; otherwise it joins it to a fitting library image
 * or makes a new one. title() and size() also answer from the resource, so their results change
 * once setup() succeeds.
 */
#include "import/QMImageImporter.h"

#include <QFileInfo>

#include "document/QMDocument.h"
#include "graphics/QMRectangle.h"
#include "import/QMImporterDelegate.h"
#include "import/QMUniformTypes.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "platform/GuiModule.h"
#include "platform/Image.h"
#include "platform/NumberFormatter.h"

QString QMImageImporter::mainUTI()
{
    return QMUniformTypes::image();
}

bool QMImageImporter::supportsUTI(const QString &type)
{
    // Conforming to the general image type is not enough: the type must also be in the list of
    // bitmap types.
    return QMUniformTypes::conformsTo(type, mainUTI()) && QMUniformTypes::imageTypes().contains(type);
}

void QMImageImporter::registerImporterClass()
{
    QMImporter::registerImporterClass({
        className(),
        {},
        6,
        mainUTI(),
        supportsUTI,
        [](const QByteArray &data, const QString &type, QMDocument &document) -> QMImporter::Ptr {
            return std::make_shared<QMImageImporter>(data, type, document);
        },
    });
}

QMImageImporter::QMImageImporter(const QByteArray &data, const QString &type, QMDocument &document)
    : QMImporter(data, type, document)
{
}

QMImageImporter::~QMImageImporter() = default;

// Tested by conformance, so a type derived from PNG, JPEG or GIF counts as its parent. A result of
// 0 makes setup() convert the image to PNG.
int QMImageImporter::imageDataTypeForUTI(const QString &type)
{
    if (QMUniformTypes::conformsTo(type, QMUniformTypes::png()))
        return QMImageResource::PNG;
    if (QMUniformTypes::conformsTo(type, QMUniformTypes::jpeg()))
        return QMImageResource::JPEG;
    if (QMUniformTypes::conformsTo(type, QMUniformTypes::gif()))
        return QMImageResource::GIF;
    return 0;
}

double QMImageImporter::scaleFromFilename(const QString &filename, QString *baseFilename)
{
    QString name = filename;
    const QString extension = QFileInfo(filename).suffix();
    // The extra character is the dot, which suffix() leaves out.
    if (!extension.isEmpty() && name.size() > extension.size())
        name.chop(extension.size() + 1);
    for (const char *device : {"~iphone", "~ipad"})
        if (name.endsWith(QLatin1String(device)))
            name.chop(QLatin1String(device).size());
    double scale = 1;
    // All suffixes are three characters long, so at most one matches.
    static const struct {
        const char *suffix;
        double scale;
    } kSuffixes[] = {{"@1x", 1}, {"_1x", 1}, {"-1x", 1}, {"@2x", 2}, {"_2x", 2},
                     {"-2x", 2}, {"@3x", 3}, {"_3x", 3}, {"-3x", 3}};
    for (const auto &entry : kSuffixes)
        if (name.endsWith(QLatin1String(entry.suffix))) {
            name.chop(3);
            scale = entry.scale;
            // Stops after one suffix: "a_2x@1x" gives "a_2x" at scale 1, where going on would
            // strip "_2x" as well and return 2.
            break;
        }
    if (baseFilename)
        *baseFilename = name;
    return scale;
}

QString QMImageImporter::title() const
{
    return m_resource ? m_resource->filename() : QMImporter::title();
}

qm::Size QMImageImporter::size() const
{
    return m_resource ? m_resource->pointSize() : qm::Size();
}

void QMImageImporter::setup()
{
    const int type = imageDataTypeForUTI(UTI());
    // An image above the import's pixel limit is refused from its header, before anything is
    // decoded; the codecs refuse what is not an image and a side no PNG holds.
    qint64 wide = 0, high = 0;
    // The limit itself is allowed: 10,000 × 5,000 passes, 10,001 × 5,000 does not. Data whose
    // header tells no size goes on to the decoder, which reports the failure.
    if (qm::announcedImageSize(data(), &wide, &high) && wide * high > kMaxPixelCount) {
        registerImportFailure(QStringLiteral("The image is too large to import: %1 × %2 pixels, more than %3 million.")
                                  .arg(wide)
                                  .arg(high)
                                  .arg(kMaxPixelCount / 1'000'000));
        return;
    }
    qm::ImageError error;
    qm::Image image = qm::Image::decode(data(), 1, &error);
    if (image.isNull()) {
        // The codec's reason follows, as a sentence of its own.
        registerImportFailure(error.message.isEmpty() ? QStringLiteral("Cannot open the image.")
                                                      : QStringLiteral("Cannot open the image. %1").arg(error.message));
        return;
    }
    QString base;
    // Asks the base class for the name, since title() here returns the stripped one as soon as
    // m_resource is set.
    const double scale = scaleFromFilename(QMImporter::title(), &base);
    // The resource keeps these pixels: a large image is decoded once and held once.
    std::shared_ptr<QMImageResource> resource;
    if (type == QMImageResource::PNG || type == QMImageResource::JPEG || type == QMImageResource::GIF) {
        resource = QMImageResource::imageWithFilename(base, data(), type, scale, image);
    } else {
        // An empty encoding leaves the resource null, which the check below reports.
        const QByteArray png = image.encode(qm::ImageFileType::PNG);
        if (!png.isEmpty())
            resource = QMImageResource::imageWithFilename(base, png, QMImageResource::PNG, scale, image);
    }
    // Gives up this function's own hold on the pixels before the resource is examined.
    image = qm::Image();
    if (!resource || resource->bitmapImage().isNull()) {
        registerImportFailure(QStringLiteral("Cannot open the image."));
        return;
    }
    m_resource = resource;
}

bool QMImageImporter::import()
{
    if (!m_resource)
        return false;
    std::shared_ptr<QMImage> image = existingSuitableImageForResource(m_resource);
    // Remembered before the image is made, as the delegate is told whether it is new.
    const bool created = !image;
    if (created) // pasted data has no file name
        image = libraryImageWithName(m_resource->filename().isEmpty() ? QMImage::defaultName() : m_resource->filename());
    if (!image)
        return false;
    undoable([&] { image->addImageResource(m_resource); });
    if (delegate())
        delegate()->importResultedInImage(image, created);
    // The library part is done by now, so a rectangle that cannot be made still counts as a
    // successful import.
    if (preferredCanvas()) {
        if (auto rectangle = createImageRectangleWithImage(image)) {
            flipGraphicIfNeeded(*rectangle);
            addGraphicToCanvas(rectangle);
        }
    }
    return true;
}

std::shared_ptr<QMImage> QMImageImporter::existingSuitableImageForResource(
    const std::shared_ptr<QMImageResource> &resource)
{
    if (!resource)
        return nullptr;
    for (const QMLibraryItemPtr &item : document().library()->images()) {
        auto image = std::dynamic_pointer_cast<QMImage>(item);
        if (!image || image->name() != resource->filename())
            continue;
        if (image->hasImageWithScale(resource->scale())) {
            registerIssue(QMImportIssue(
                QMImportIssue::Warning, QMImportIssue::duplicate(), image->name(), QString(),
                QStringLiteral("Image named \u201C%1\u201D with scale @%2x already exists in the Library.")
                    .arg(image->name(), QString::fromStdString(qm::NumberFormatter::shortest(resource->scale())))));
            // The search goes on after a duplicate, because another image of the same name may
            // still lack this scale; several such images give a warning each.
            continue;
        }
        // One consistent resolution is enough, and an image without resolutions is never chosen.
        for (const auto &existing : image->imageResources())
            if (existing->isConsistentWithResource(*resource))
                return image;
    }
    return nullptr;
}
