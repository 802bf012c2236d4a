/*
 * Turns platform colours, gradients, shadows, images and fonts into library items of the document,
 * and hands out the same item when an equal colour, gradient, shadow or font name comes again.
 * Items other than fonts follow one path: build a detached item, pass it to addItemToLibrary and
 * go on with whatever that leaves in the pointer. Gradients and shadows get their colours through
 * the colour method first. The caches must be filled after the addition, because the library may
 * answer with another item than the one built.
 */
#include <algorithm>
#include <typeinfo>

#include "document/QMDocument.h"
#include "foundation/ColorAdditions.h"
#include "import/QMImporter.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMShadow.h"
#include "platform/Image.h"
#include "platform/Logger.h"

namespace {

constexpr unsigned kCachedIntents = 5; // intents 0 to 5 have caches

QMLibraryItemPtr nullItem()
{
    return QMNullItem::nullItem();
}

} // namespace

// The parameter goes in and out: afterwards it points to the item the library holds, which can be
// another object than the one passed in, or null when the import gave nothing or an object of a
// different class. Callers must go on with the changed pointer and check it.
void QMImporter::addItemToLibrary(QMLibraryItemPtr &item)
{
    if (!item)
        return;
    const QMLibraryItemPtr given = item;
    QMLibraryItemPtr held;
    undoable([&] { held = given->importedToLibrary(m_document->library()); });
    if (const QMLibraryItem *heldItem = held.get(), *givenItem = given.get(); heldItem && typeid(*heldItem) != typeid(*givenItem)) {
        qm::Logger::assertFailed(QStringLiteral("Importing to Library returned object of different class: %1 -> %2")
                                     .arg(given->libraryClassName(), held->libraryClassName()));
        item = nullptr;
        return;
    }
    // Getting the very same object back means that this import brought it into the library. If
    // another object comes back, its key is not recorded here, and didCreateLibraryItem answers
    // from the recorded keys.
    if (held == given && held)
        m_createdItemKeys.insert(held->key());
    item = held;
}

bool QMImporter::didCreateLibraryItem(const QMLibraryItemPtr &item) const
{
    return item && m_createdItemKeys.count(item->key()) != 0;
}

QString QMImporter::colorNameForIntent(unsigned intent)
{
    switch (intent) {
    case IntentFill: return QStringLiteral("Fill Color");
    case IntentStroke: return QStringLiteral("Stroke Color");
    case IntentText: return QStringLiteral("Text Foreground");
    case IntentShadow: return QStringLiteral("Shadow Tint");
    case IntentGradient: return QStringLiteral("Gradient Color");
    default: return QMColor::defaultName();
    }
}

QMLibraryItemPtr QMImporter::systemBlackColor() const
{
    return m_document->library()->systemColorWithName(QStringLiteral("blackColor"));
}

// The key holds the exact components and the space, so colours that differ in only one of them get
// separate cache entries.
QMImporter::ColorKey QMImporter::colorKey(const qm::Color &color)
{
    return {color.red, color.green, color.blue, color.alpha, int(color.space)};
}

size_t QMImporter::ColorKeyHash::operator()(const ColorKey &key) const
{
    // Qt's hash of a double gives -0 and 0 one value, as they compare equal.
    const auto &[red, green, blue, alpha, space] = key;
    return qHashMulti(0, red, green, blue, alpha, space);
}

// Uses find on both levels, so that a lookup adds no empty cache for an intent and the method can
// stay const.
QMLibraryItemPtr QMImporter::cachedColor(unsigned intent, const qm::Color &key) const
{
    const auto cache = m_colorCaches.find(intent);
    if (cache == m_colorCaches.end())
        return nullptr;
    const auto found = cache->second.find(colorKey(key));
    return found == cache->second.end() ? nullptr : found->second;
}

QMLibraryItemPtr QMImporter::libraryColorForNSColor(const std::optional<qm::Color> &color, unsigned intent)
{
    if (!color) {
        // Text without a colour is drawn black, so it gets the system black if the library has
        // one; for other intents a missing colour stays the null item.
        if (intent == IntentText)
            if (QMLibraryItemPtr black = systemBlackColor())
                return black;
        return nullItem();
    }
    const qm::Color converted = qm::key(*color);
    // The bound is inclusive. A colour with a higher intent is built and passed to the library on
    // each call.
    if (intent <= kCachedIntents)
        if (QMLibraryItemPtr cached = cachedColor(intent, converted))
            return cached;
    QMLibraryItemPtr item = QMColor::colorWithName(colorNameForIntent(intent), converted, nullptr);
    addItemToLibrary(item);
    // A failed addition is not cached, so the next request for the same colour tries again.
    if (item && intent <= kCachedIntents)
        m_colorCaches[intent].emplace(colorKey(converted), item);
    return item ? item : nullItem();
}

QMLibraryItemPtr QMImporter::libraryGradientForNSGradient(const std::optional<qm::Gradient> &gradient)
{
    // Fewer than two stops make no gradient (the platform refuses them).
    if (!gradient || gradient->colors.size() < 2)
        return nullItem();
    // The whole gradient is compared, colours and locations alike, with a plain walk over the
    // earlier ones.
    for (const auto &[cached, item] : m_gradientCache)
        if (cached == *gradient)
            return item;
    std::vector<QMLibraryItemPtr> colors;
    for (const qm::Color &stop : gradient->colors)
        colors.push_back(libraryColorForNSColor(stop, IntentGradient));
    std::vector<double> locations = gradient->locations;
    if (locations.size() != colors.size()) {
        // No locations: the stops are spaced evenly.
        locations.clear();
        // Three stops get 0, 0.5 and 1: the index divided by the number of stops less one.
        for (std::size_t i = 0; i < colors.size(); ++i)
            locations.push_back(colors.size() < 2 ? 0 : double(i) / double(colors.size() - 1));
    }
    QMLibraryItemPtr item = QMGradient::gradientWithName(QMGradient::defaultName(), colors, locations, nullptr);
    if (!item)
        return nullItem();
    addItemToLibrary(item);
    // The addition can clear the pointer, so it is checked again before it is cached.
    if (!item)
        return nullItem();
    m_gradientCache.emplace_back(*gradient, item);
    return item;
}

QMLibraryItemPtr QMImporter::libraryShadowForNSShadow(const std::optional<qm::Shadow> &shadow)
{
    if (!shadow)
        return nullItem();
    for (const auto &[cached, item] : m_shadowCache)
        if (cached == *shadow)
            return item;
    QMLibraryItemPtr color = nullItem();
    double opacity = 0;
    // The colour's alpha moves into the shadow's opacity: a black of alpha 0.3 becomes an opaque
    // black item and an opacity of 0.3. Shadows that differ only in alpha thus ask for the same
    // colour. Without a colour the opacity stays 0.
    if (shadow->hasColor) {
        color = libraryColorForNSColor(shadow->color.withAlpha(1), IntentShadow);
        opacity = shadow->color.alpha;
    }
    QMLibraryItemPtr item = QMShadow::shadowWithName(QMShadow::defaultName(), color, shadow->offset.width,
                                                     shadow->offset.height, shadow->blurRadius, opacity, nullptr);
    addItemToLibrary(item);
    if (!item)
        return nullItem();
    m_shadowCache.emplace_back(*shadow, item);
    return item;
}

// Gives a null pointer when the addition fails, unlike the methods here that fall back to the null
// item.
std::shared_ptr<QMImage> QMImporter::libraryImageWithName(const QString &name)
{
    QMLibraryItemPtr item = QMImage::imageWithName(name, nullptr);
    addItemToLibrary(item);
    return std::dynamic_pointer_cast<QMImage>(item);
}

QMLibraryItemPtr QMImporter::libraryImageForNSImage(const qm::Image &image)
{
    return libraryImageForNSImage(image, 0, QByteArray());
}

QMLibraryItemPtr QMImporter::libraryImageForNSImage(const qm::Image &image, int type, const QByteArray &data)
{
    if (image.isNull())
        return nullItem();
    // Encoded bytes are preferred as the source of the resource if the caller has them; the image
    // itself is used only when there are none.
    std::shared_ptr<QMImageResource> resource = data.isEmpty()
                                                    ? QMImageResource::imageWithImage(image, 1)
                                                    : QMImageResource::imageWithFilename(QString(), data, type, 1);
    auto libraryImage = QMImage::imageWithName(QMImage::defaultName(), nullptr);
    if (resource)
        libraryImage->addImageResource(resource); // detached: the addition below is the undo step
    QMLibraryItemPtr item = libraryImage;
    addItemToLibrary(item);
    return item ? item : nullItem();
}

std::shared_ptr<QMFont> QMImporter::fontForNSFont(const std::optional<qm::Font> &font)
{
    if (!font)
        return QMFont::defaultFont();
    const QString name = font->fontName();
    if (const auto cached = m_fontCache.find(name); cached != m_fontCache.end())
        return cached.value();
    std::shared_ptr<QMFont> match;
    for (const auto &candidate : QMFont::allFonts())
        if (candidate->nsFont() && candidate->nsFont()->fontName() == name) {
            match = candidate;
            break;
        }
    // The fallback is cached under the requested name too, so a font that is not found does not
    // cause another walk over all fonts.
    if (!match)
        match = QMFont::defaultFont();
    m_fontCache.insert(name, match);
    return match;
}
