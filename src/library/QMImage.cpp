/*
 * Manages the bitmaps of one library image, picks the one to use for a display scale and draws
 * previews from it. Changes to the list go through setImageResources, which registers the undo,
 * checks the sizes, drops the cached thumbnail and updates derived items. Lookups come in two
 * kinds: exact ones, which may miss, and best-available ones, which first choose a scale that is
 * present and then look it up. An image without resources is shown by a placeholder that is shared
 * between images and cached per scale. Adding and decoding both drop resources of equal scale,
 * which keeps lookups unambiguous.
 */
#include "library/QMImage.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/ImageAdditions.h"
#include "platform/AttributedString.h"
#include "platform/DrawingContext.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/TextLayout.h"

namespace {

// Text centred in a box, its first line's top at the box's top edge (y up).
void drawCentredText(qm::DrawingContext &context, const QString &text, const qm::Font &font, const qm::Color &color,
                     const qm::Rect &box)
{
    qm::TextAttributes attributes;
    attributes.font = font;
    attributes.color = color;
    qm::AttributedString string(text, attributes);
    string.setAlignment(qm::TextAlignment::Center);
    // The layout is as wide as the box, so centring happens within the box. The box height only
    // places the top edge and does not clip the text.
    const qm::TextLayout layout(string, box.size.width);
    layout.draw(context, {box.minX(), box.maxY()});
}

} // namespace

const qm::KVClass &QMImage::staticKVClass()
{
    static const qm::KVClass cls("QMImage", &QMLibraryItem::staticKVClass(), {});
    return cls;
}

const qm::KVClass &QMImage::kvClass() const
{
    return staticKVClass();
}

QMImage::QMImage() = default;

QMImagePtr QMImage::imageWithName(const QString &name, QMLibrary *library)
{
    auto image = std::make_shared<QMImage>();
    image->setName(name);
    image->setLibrary(library);
    return image;
}

void QMImage::setImageResources(const ResourceList &resources)
{
    // The undo keeps the whole former list. Its shared pointers keep removed resources alive, so
    // undoing brings back the same objects.
    const ResourceList old = m_imageResources;
    registerUndo<QMImage>(QStringLiteral("Change Low Resolution Image"),
                          [old](QMImage &i) { i.setImageResources(old); });
    willChangeValue();
    willChangeValueForKey(QStringLiteral("thumbnail"));
    m_imageResources = resources;
    // Runs after the store because it examines the member list. It reports a mismatch but does not
    // undo the assignment.
    checkConsistency();
    didChangeValueForKey(QStringLiteral("thumbnail"));
    // The cached thumbnail shows the former resources; a null image makes thumbnail() draw a new
    // one on the next request.
    setCachedThumbnail(qm::Image());
    didChangeValue();
    updateDerivedItems();
}

void QMImage::addImageResource(const ResourcePtr &resource)
{
    if (!resource) {
        qm::Logger::assertFailed(QStringLiteral(
            "New resource shouldn't be nil. The method is probably trying to delete some resource and in such case "
            "it shouldn't use addImageResource method"));
        return;
    }
    // Collects the resources of other scales and appends the new one, so a replacement also moves
    // to the end: adding a new 1x to [1x, 2x] gives [2x, 1x]. The list is set once, which makes
    // the replacement a single undo step.
    ResourceList resources;
    for (const auto &r : m_imageResources)
        if (!QMImageResource::isSameScale(r->scale(), resource->scale()))
            resources.push_back(r);
    resources.push_back(resource);
    setImageResources(resources);
}

void QMImage::removeImageResource(const ResourcePtr &resource)
{
    if (!resource)
        return;
    ResourceList resources = m_imageResources;
    // Matches by pointer, so another resource with the same scale and bytes stays in the list.
    resources.erase(std::remove(resources.begin(), resources.end(), resource), resources.end());
    setImageResources(resources);
}

bool QMImage::isSolid() const
{
    // An image without resources counts as solid, since all_of is true for an empty range.
    return std::all_of(m_imageResources.begin(), m_imageResources.end(), [](const auto &r) { return r->isSolid(); });
}

void QMImage::checkConsistency() const
{
    if (m_imageResources.size() < 2)
        return;
    // Compares sizes in points with those of the first resource. 100 pixels at 1x and 200 at 2x
    // are both 100 points and agree; 299 pixels at 3x are about 99.67 points and are reported.
    const qm::Size reference = m_imageResources.front()->pointSize();
    for (size_t i = 1; i < m_imageResources.size(); ++i) {
        const qm::Size size = m_imageResources[i]->pointSize();
        if (std::fabs(size.width - reference.width) >= 0.001 || std::fabs(size.height - reference.height) >= 0.001)
            qm::Logger::assertFailed(QStringLiteral("Resolutions of image resources are not consistent"));
    }
}

QMImage::ResourcePtr QMImage::imageResourceWithScale(double scale, bool allowDefault, const ResourceList &resources)
{
    // An exact lookup within the tolerance of isSameScale. It never substitutes a neighbouring
    // scale; a miss gives the placeholder or null.
    for (const auto &r : resources)
        if (QMImageResource::isSameScale(r->scale(), scale))
            return r;
    return allowDefault ? defaultImageWithScale(scale) : nullptr;
}

double QMImage::scaleOfBestAvailableImageWithScale(double scale, const ResourceList &resources)
{
    auto has = [&](double s) {
        return std::any_of(resources.begin(), resources.end(), [s](const auto &r) { return QMImageResource::isSameScale(r->scale(), s); });
    };
    // Tried in order: the scale itself, 0 for an empty list, the only resource there is, the fixed
    // preferences below, and at last the nearest scale. The result for a non-empty list can be
    // passed to imageResourceWithScale and finds a resource.
    if (has(scale))
        return scale;
    if (resources.empty())
        return 0;
    if (resources.size() == 1)
        return resources.front()->scale();
    // These preferences come before nearness. With 0.5 and 2 present, a request for 1 gives 2
    // although 0.5 is closer.
    if (QMImageResource::isSameScale(scale, 1) && has(2))
        return 2;
    if (QMImageResource::isSameScale(scale, 2) && has(1))
        return 1;
    if (QMImageResource::isSameScale(scale, 3) && has(2))
        return 2;
    std::vector<double> scales;
    for (const auto &r : resources)
        scales.push_back(r->scale());
    // Sorting upwards, with the strict comparison in the loop, gives a tie to the smaller scale:
    // for 2.5 with 2 and 3 present, both are 0.5 away and 2 wins.
    std::stable_sort(scales.begin(), scales.end(), [](double a, double b) { return !QMImageResource::isSameScale(a, b) && a < b; });
    double best = scales.front();
    double bestDistance = std::fabs(best - scale);
    for (double s : scales) {
        const double distance = std::fabs(s - scale);
        if (distance < bestDistance) {
            best = s;
            bestDistance = distance;
        }
    }
    return best;
}

QMImage::ResourcePtr QMImage::imageResourceWithScale(double scale) const
{
    return imageResourceWithScale(scale, false, m_imageResources);
}

QMImage::ResourcePtr QMImage::imageResourceWithScale(double scale, bool allowDefault) const
{
    return imageResourceWithScale(scale, allowDefault, m_imageResources);
}

bool QMImage::hasImageWithScale(double scale) const
{
    return imageResourceWithScale(scale) != nullptr;
}

qm::Image QMImage::nsImageWithScale(double scale) const
{
    const ResourcePtr r = imageResourceWithScale(scale);
    return r ? r->bitmapImage() : qm::Image();
}

double QMImage::scaleOfBestAvailableImageWithScale(double scale) const
{
    return scaleOfBestAvailableImageWithScale(scale, m_imageResources);
}

qm::Image QMImage::bestAvailableNSImageWithScale(double scale, bool allowDefault) const
{
    return bestAvailableNSImageWithScale(scale, allowDefault, m_imageResources);
}

qm::Image QMImage::bestAvailableNSImageWithScale(double scale, bool allowDefault, const ResourceList &resources)
{
    // The placeholder is used only when there are no resources at all; otherwise some real bitmap
    // is chosen, even at another scale.
    if (resources.empty())
        return allowDefault ? defaultImageWithScale(scale)->bitmapImage() : qm::Image();
    const ResourcePtr r = imageResourceWithScale(scaleOfBestAvailableImageWithScale(scale, resources), false, resources);
    return r ? r->bitmapImage() : qm::Image();
}

QByteArray QMImage::imageDataWithScale(double scale) const
{
    // Unlike the best-available calls, a missing scale yields the placeholder's bytes here, not
    // those of a neighbouring scale. Reading the bytes may encode them first.
    const ResourcePtr r = imageResourceWithScale(scale, true);
    return r ? r->data() : QByteArray();
}

QString QMImage::extensionForScale(double scale) const
{
    // Agrees with the placeholder, which is made as a PNG resource.
    if (m_imageResources.empty())
        return QStringLiteral("png");
    const ResourcePtr r = imageResourceWithScale(scaleOfBestAvailableImageWithScale(scale));
    return r ? r->pathExtension() : QStringLiteral("png");
}

qm::Size QMImage::size() const
{
    // The placeholder is allowed by default here, so an image without resources still reports a
    // size.
    const qm::Image image = bestAvailableNSImageWithScale(1);
    if (image.isNull())
        return {};
    return qm::imagePointSize(image);
}

QMImage::ResourcePtr QMImage::defaultImageWithScale(double scale)
{
    static std::mutex mutex;
    static ResourceList placeholders;
    // NaN, infinity, zero and negative scales are drawn as 1. A scale of 40 is cut to 16, giving a
    // bitmap 800 pixels wide.
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    // Scales come from callers only, but a huge one must not ask for a huge bitmap.
    scale = std::min(scale, 16.0);
    // Held through lookup, drawing and insertion, so two threads asking for the same new scale
    // cannot both draw it. Later callers share the stored resource.
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto &r : placeholders)
        if (QMImageResource::isSameScale(r->scale(), scale))
            return r;
    // The bitmap is made at its full pixel size and the context is scaled, so the drawing below
    // works in a 50 by 50 space. At scale 3 it is 150 pixels wide, and setScale(3) afterwards
    // brings it back to 50 points.
    const qm::Image image = qm::bitmapImageWithSize(qm::Size(50 * scale, 50 * scale), 1, [scale](qm::DrawingContext &c) {
        c.scaleCTM(scale, scale);
        const auto emoji = qm::Font::withName(QStringLiteral("AppleColorEmoji"), 40);
        drawCentredText(c, QStringLiteral("\u26A0"), emoji ? *emoji : qm::Font().withSize(40),
                        qm::Color::rgb(0, 0, 0, 1), qm::Rect(0, 0, 50, 65));
        const auto bold = qm::Font::withName(QStringLiteral("Helvetica-Bold"), 6);
        drawCentredText(c, QStringLiteral("No Image"), bold ? *bold : qm::Font().withSize(6),
                        qm::Color::rgb(0.5, 0.5, 0.5, 1), qm::Rect(0, 0, 50, 9));
    });
    qm::Image scaled = image;
    scaled.setScale(scale);
    ResourcePtr resource = QMImageResource::imageWithImage(scaled, scale);
    placeholders.push_back(resource);
    return resource;
}

void QMImage::update()
{
    didChangeValue();
}

bool QMImage::isEquivalentTo(const QMLibraryItem &other) const
{
    if (!QMLibraryItem::isEquivalentTo(other))
        return false;
    const auto *o = dynamic_cast<const QMImage *>(&other);
    if (!o || m_imageResources.size() != o->m_imageResources.size())
        return false;
    // Resources are paired by scale, so their order in the lists does not matter. The bytes are
    // compared last, after the sizes, because data() may have to encode pending pixels.
    for (const auto &r : m_imageResources) {
        ResourcePtr match;
        for (const auto &candidate : o->m_imageResources)
            if (candidate->scale() == r->scale())
                match = candidate;
        if (!match)
            return false;
        const qm::Size a = r->pointSize(), b = match->pointSize();
        if (std::fabs(a.width - b.width) >= 0.001 || std::fabs(a.height - b.height) >= 0.001
            || r->data() != match->data())
            return false;
    }
    return true;
}

void QMImage::drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect)
{
    qm::Rect target = rect;
    const qm::Size imageSize = size();
    const double w = imageSize.width, h = imageSize.height;
    // Fits the image into a square with the shorter side of the rect and centres it. A 200 by 100
    // image in a 64 by 64 rect becomes 64 by 32, inset 16 at top and bottom. A very flat image is
    // kept at least 1 high, and an image with no measurable size fills the whole rect.
    if (w >= 0.001 && h >= 0.001) {
        const double m = std::min(rect.size.width, rect.size.height);
        double fw = w > h ? m : m * w / h;
        double fh = w > h ? m * h / w : m;
        fw = std::min(std::max(fw, 1.0), rect.size.width);
        fh = std::min(std::max(fh, 1.0), rect.size.height);
        target = rect.insetBy((rect.size.width - fw) / 2, (rect.size.height - fh) / 2);
        // Only the origin is rounded; the fitted width and height may stay fractional.
        target.origin.x = std::round(target.origin.x);
        target.origin.y = std::round(target.origin.y);
    }
    const qm::Image image = bestAvailableNSImageWithScale(1, true);
    if (image.isNull())
        return;
    // Blend mode and alpha are set for this drawing alone; the restore gives the caller its own
    // state back.
    context.saveGState();
    context.setBlendMode(qm::BlendMode::Normal);
    context.setAlpha(1);
    context.drawImage(target, image);
    context.restoreGState();
}

qm::Image QMImage::thumbnail()
{
    // Drawn on first request and kept until setImageResources clears it.
    if (!cachedThumbnail().isNull())
        return cachedThumbnail();
    const qm::Size size = thumbnailSize();
    qm::Image image = qm::bitmapImageWithSize(size, 2, [this, size](qm::DrawingContext &context) {
        drawPreviewInRect(context, qm::Rect{{0, 0}, size});
    });
    setCachedThumbnail(image);
    return image;
}

void QMImage::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMLibraryItem::encodeWithCoder(coder);
    qm::ArchiveValue::Array items;
    for (const auto &r : m_imageResources)
        items.emplace_back(r);
    // Written as a set, so the order of the list is not something a reader of the archive can rely
    // on.
    coder.encodeObject(qm::ArchiveValue::set(std::move(items)), QStringLiteral("imageResources"));
}

void QMImage::initWithCoder(qm::KeyedUnarchiver &coder)
{
    QMLibraryItem::initWithCoder(coder);
    if (coder.containsValueForKey(QStringLiteral("imageResources"))) {
        // Resources of equal scale would make lookups ambiguous: the later one wins.
        ResourceList resources;
        for (const auto &r : coder.decodeArrayOfObjectsOfClass<QMImageResource>(QStringLiteral("imageResources"))) {
            resources.erase(std::remove_if(resources.begin(), resources.end(),
                                           [&](const auto &o) { return QMImageResource::isSameScale(o->scale(), r->scale()); }),
                            resources.end());
            resources.push_back(r);
        }
        setImageResources(resources);
        return;
    }
    // Taken when the archive has no "imageResources" key: up to two resources under separate keys.
    // An absent one is skipped, because addImageResource reports null as a misuse.
    for (const char *key : {"lowResImageResource", "highResImageResource"}) {
        const qm::ArchiveValue value = coder.decodeObject(QString::fromLatin1(key));
        if (value.kind() == qm::ArchiveValue::Kind::Null)
            continue;
        addImageResource(value.toObjectOfClass<QMImageResource>());
    }
}
