/*
 * Keeps a shadow's editable values and derives the drawing shadow from them. A setter registers
 * its undo step, stores the value between change notifications and calls update(), which builds a
 * new qm::Shadow and hands it to setNsShadow(); that drops the cached thumbnail and updates
 * derived items. The colour is itself a library item, so it also takes part in usage tracking,
 * replacement and import. Decoding and shadowWithName() use the same setters, so their numbers are
 * rounded and clamped too.
 */
#include "library/QMShadow.h"

#include <cmath>

#include "foundation/ImageAdditions.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMUndoCoalescing.h"
#include "platform/DrawingContext.h"
#include "platform/Gradient.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

namespace {

// Half points, halves away from zero; never negative zero. Non-finite values become 0.
double halfPoints(double v)
{
    if (!std::isfinite(v))
        return 0;
    // 1.3 doubles to 2.6, rounds to 3 and gives 1.5. -0.2 rounds to negative zero, which the next
    // line turns into plain 0.
    const double r = std::round(2 * v) / 2;
    return r == 0 ? 0.0 : r;
}

double clamped(double v, double low, double high)
{
    // NaN compares false with both bounds, so std::clamp could hand it back. Infinities need no
    // such test, as they clamp to the nearer bound.
    if (std::isnan(v))
        return low;
    return std::clamp(v, low, high);
}

} // namespace

const qm::KVClass &QMShadow::staticKVClass()
{
    // The names must match the keys announced by the setters. The offset property lists both
    // coordinates as dependencies because setOffset() announces those and not offset itself.
    static const qm::KVClass cls("QMShadow", &QMLibraryItem::staticKVClass(), {
        qm::kvProperty("color", &QMShadow::color, &QMShadow::setColor),
        qm::kvProperty("xOffset", &QMShadow::xOffset, &QMShadow::setXOffset),
        qm::kvProperty("yOffset", &QMShadow::yOffset, &QMShadow::setYOffset),
        qm::kvProperty("offset", &QMShadow::offset, &QMShadow::setOffset, {"xOffset", "yOffset"}),
        qm::kvProperty("blurRadius", &QMShadow::blurRadius, &QMShadow::setBlurRadius),
        qm::kvProperty("opacity", &QMShadow::opacity, &QMShadow::setOpacity),
    });
    return cls;
}

const qm::KVClass &QMShadow::kvClass() const
{
    return staticKVClass();
}

QMShadow::QMShadow() = default;

QMShadowPtr QMShadow::shadowWithName(const QString &name, const QMLibraryItemPtr &color, double xOffset,
                                     double yOffset, double blurRadius, double opacity, QMLibrary *library)
{
    auto shadow = std::make_shared<QMShadow>();
    shadow->setName(name);
    shadow->setColor(color);
    shadow->setXOffset(xOffset);
    shadow->setYOffset(yOffset);
    shadow->setBlurRadius(blurRadius);
    shadow->setOpacity(opacity);
    // Set last, so the setters above do not report the half-built shadow to this library as a
    // change.
    shadow->setLibrary(library);
    return shadow;
}

void QMShadow::setColor(const QMLibraryItemPtr &color)
{
    if (color && !isValidParentLibraryItem(*color))
        qm::Logger::assertFailed(QStringLiteral("This color is not a valid color for shadow"));
    // The undo closure shares ownership of the old colour and so keeps it alive. Undoing calls
    // setColor() again, which registers the inverse in turn.
    const QMLibraryItemPtr old = m_color;
    registerUndo<QMShadow>(QStringLiteral("Change Shadow Color"), [old](QMShadow &s) { s.setColor(old); });
    // Fetched once, so that the will and did calls below reach the same library.
    QMLibrary *lib = library();
    if (lib)
        lib->libraryItemWillChangeUsedItems(*this);
    willChangeValueForKey(QStringLiteral("color"));
    m_color = color;
    didChangeValueForKey(QStringLiteral("color"));
    update();
    if (lib)
        lib->libraryItemDidChangeUsedItems(*this);
    validateUsage();
}

void QMShadow::setOffset(qm::Size offset)
{
    // Registers as either offset setter does, then stores both.
    const qm::Size old = this->offset();
    // The three offset setters share this identifier, so one undo group records a single step for
    // them. Going from (1, 1) through (2, 1) to (2, 3), undo returns straight to (1, 1).
    QMRegisterCoalescedUndo(undoManager(), key(), QStringLiteral("QMShadowOffset"), [&] {
        registerUndo<QMShadow>(QStringLiteral("Change Shadow Offset"), [old](QMShadow &s) { s.setOffset(old); });
    });
    storeXOffset(offset.width);
    storeYOffset(offset.height);
    update();
}

void QMShadow::setXOffset(double value)
{
    // Both coordinates are captured although only x changes, because a later change of y in the
    // same undo group registers nothing.
    const qm::Size old = offset();
    QMRegisterCoalescedUndo(undoManager(), key(), QStringLiteral("QMShadowOffset"), [&] {
        registerUndo<QMShadow>(QStringLiteral("Change Shadow Offset"), [old](QMShadow &s) { s.setOffset(old); });
    });
    storeXOffset(value);
    update();
}

void QMShadow::setYOffset(double value)
{
    const qm::Size old = offset();
    QMRegisterCoalescedUndo(undoManager(), key(), QStringLiteral("QMShadowOffset"), [&] {
        registerUndo<QMShadow>(QStringLiteral("Change Shadow Offset"), [old](QMShadow &s) { s.setOffset(old); });
    });
    storeYOffset(value);
    update();
}

// Does only the storing and announcing. Callers register undo before it and call update() after
// it, which lets setOffset() rebuild the drawing shadow once for both coordinates.
void QMShadow::storeXOffset(double value)
{
    willChangeValueForKey(QStringLiteral("xOffset"));
    m_xOffset = halfPoints(value);
    didChangeValueForKey(QStringLiteral("xOffset"));
}

void QMShadow::storeYOffset(double value)
{
    willChangeValueForKey(QStringLiteral("yOffset"));
    m_yOffset = halfPoints(value);
    didChangeValueForKey(QStringLiteral("yOffset"));
}

void QMShadow::setBlurRadius(double value)
{
    // This value has already been clamped, so undo brings it back exactly.
    const double old = m_blurRadius;
    QMRegisterCoalescedUndo(undoManager(), key(), QStringLiteral("QMShadowBlurRadius"), [&] {
        registerUndo<QMShadow>(QStringLiteral("Change Blur Radius"), [old](QMShadow &s) { s.setBlurRadius(old); });
    });
    willChangeValueForKey(QStringLiteral("blurRadius"));
    // 150 is stored as 100, and both -3 and NaN as 0.
    m_blurRadius = clamped(value, 0, 100);
    didChangeValueForKey(QStringLiteral("blurRadius"));
    update();
}

void QMShadow::setOpacity(double value)
{
    const double old = m_opacity;
    QMRegisterCoalescedUndo(undoManager(), key(), QStringLiteral("QMShadowOpacity"), [&] {
        registerUndo<QMShadow>(QStringLiteral("Change Opacity"), [old](QMShadow &s) { s.setOpacity(old); });
    });
    willChangeValueForKey(QStringLiteral("opacity"));
    m_opacity = clamped(value, 0, 1);
    didChangeValueForKey(QStringLiteral("opacity"));
    update();
}

// Works from the stored fields alone, so repeated calls give the same result. The extra tenth
// points away from zero, with 0 counted as positive: 2 becomes 2.1, -2 becomes -2.1 and 0 becomes
// 0.1.
void QMShadow::update()
{
    qm::Shadow shadow;
    const QMColor *color = QMColor::asColor(m_color);
    if (color) {
        // A colour alpha of 0.5 with an opacity of 0.4 is drawn at 0.2.
        shadow.color = color->nsColor().withAlpha(color->nsColor().alpha * m_opacity);
        shadow.hasColor = true;
    } else {
        shadow.color = qm::Color{};
        // Without a colour the flag is what keeps drawPreviewInRect() from painting anything.
        shadow.hasColor = false;
    }
    shadow.blurRadius = m_blurRadius;
    // The platform draws a shadow a tenth of a point further out than stored.
    shadow.offset = qm::Size(m_xOffset + (m_xOffset >= 0 ? 0.1 : -0.1), m_yOffset + (m_yOffset >= 0 ? 0.1 : -0.1));
    setNsShadow(shadow);
}

void QMShadow::setNsShadow(const qm::Shadow &shadow)
{
    willChangeValueForKey(QStringLiteral("thumbnail"));
    willChangeValue();
    m_nsShadow = shadow;
    // Cleared before the did notifications, so an observer that asks for the thumbnail gets one
    // drawn from the new shadow.
    setCachedThumbnail(qm::Image());
    updateDerivedItems();
    didChangeValue();
    didChangeValueForKey(QStringLiteral("thumbnail"));
}

QMLibraryItemSet QMShadow::usedLibraryItems() const
{
    QMLibraryItemSet items = QMLibraryItem::usedLibraryItems();
    if (m_color)
        items.insert(m_color);
    return items;
}

void QMShadow::replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement)
{
    // Compares pointers, so an equivalent but separate colour is left alone.
    if (!item || item != m_color)
        return;
    // Without a replacement the shadow takes the library's alert colour, or none when it belongs
    // to no library.
    if (replacement)
        setColor(replacement);
    else
        setColor(library() ? library()->alertColor() : nullptr);
}

QMLibraryItemPtr QMShadow::importedToLibrary(QMLibrary *target, bool forceAdd)
{
    QMLibraryItemPtr result = QMLibraryItem::importedToLibrary(target, forceAdd);
    auto *shadow = dynamic_cast<QMShadow *>(result.get());
    // Otherwise the imported shadow would keep the colour it came with. forceAdd is not passed on,
    // so it applies to the shadow alone.
    if (shadow && shadow->m_color)
        shadow->setColor(shadow->m_color->importedToLibrary(target, false));
    return result;
}

bool QMShadow::isEquivalentTo(const QMLibraryItem &other) const
{
    if (!QMLibraryItem::isEquivalentTo(other))
        return false;
    const auto *o = dynamic_cast<const QMShadow *>(&other);
    if (!o)
        return false;
    // The same object, two nulls or two equivalent colours match; a null against a set colour does
    // not.
    const bool colorsEquivalent = m_color == o->m_color
                                  || (m_color && o->m_color && m_color->isEquivalentTo(*o->m_color));
    // 0.001 is far below the half-point step, so different stored offsets cannot pass as equal.
    return colorsEquivalent && std::fabs(m_xOffset - o->m_xOffset) < 0.001
           && std::fabs(m_yOffset - o->m_yOffset) < 0.001 && std::fabs(m_blurRadius - o->m_blurRadius) < 0.001
           && std::fabs(m_opacity - o->m_opacity) < 0.001;
}

void QMShadow::drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect)
{
    if (!m_nsShadow.hasColor)
        return;
    qm::Gradient gradient;
    gradient.colors = {m_nsShadow.color, m_nsShadow.color.withAlpha(0)};
    gradient.locations = {0, 1};
    const qm::Point center = rect.center();
    // The fade ends at 95% of half the shorter side: 9.5 in a rect of 40 by 20.
    const double radius = 0.95 * std::min(rect.size.width, rect.size.height) / 2;
    context.drawRadialGradient(gradient, center, 0, center, radius, 0);
}

// The picture shows colour and alpha only, since drawPreviewInRect() uses neither blur nor offset.
qm::Image QMShadow::thumbnail()
{
    if (!cachedThumbnail().isNull())
        return cachedThumbnail();
    const qm::Size size = thumbnailSize();
    qm::Image image = qm::bitmapImageWithSize(size, 2, [this, size](qm::DrawingContext &context) {
        drawPreviewInRect(context, qm::Rect{{0, 0}, size});
    });
    setCachedThumbnail(image);
    return image;
}

// The batch opens before the base announces the change and closes after the base has finished in
// didChangeValueForKey(). The two calls must come in pairs, with the library unchanged in between.
void QMShadow::willChangeValueForKey(const QString &key)
{
    if (key == QLatin1String("color") && library())
        library()->beginChanges();
    QMLibraryItem::willChangeValueForKey(key);
}

void QMShadow::didChangeValueForKey(const QString &key)
{
    QMLibraryItem::didChangeValueForKey(key);
    if (key == QLatin1String("color") && library())
        library()->endChanges();
}

// A Euclidean distance with the colour term weighted tenfold. With a colour term of 0, a blur
// difference of 3 and an x difference of 4, the result is 5.
double QMShadow::matchFitnessBetweenShadow1(const qm::Shadow &shadow1, const qm::Shadow &shadow2)
{
    const double f = QMColor::matchFitnessBetweenColor1(shadow1.color, shadow2.color);
    const double db = shadow1.blurRadius - shadow2.blurRadius;
    const double dx = shadow1.offset.width - shadow2.offset.width;
    const double dy = shadow1.offset.height - shadow2.offset.height;
    return std::sqrt(100 * f * f + db * db + dx * dx + dy * dy);
}

void QMShadow::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMLibraryItem::encodeWithCoder(coder);
    coder.encodeObject(m_color, QStringLiteral("color"));
    coder.encodeDouble(m_xOffset, QStringLiteral("xOffset"));
    coder.encodeDouble(m_yOffset, QStringLiteral("yOffset"));
    coder.encodeDouble(m_blurRadius, QStringLiteral("blurRadius"));
    coder.encodeDouble(m_opacity, QStringLiteral("opacity"));
}

void QMShadow::initWithCoder(qm::KeyedUnarchiver &coder)
{
    // Comes first, since the message below uses name().
    QMLibraryItem::initWithCoder(coder);
    QMLibraryItemPtr color = coder.decodeObjectOfClass<QMColor>(QStringLiteral("color"));
    if (!color) {
        qm::Logger::log(QStringLiteral("The shadow \"%1\" has no colour; it shows the alert colour").arg(name()));
        color = QMColor::alertColorForReading();
    }
    setColor(color);
    setXOffset(coder.decodeDouble(QStringLiteral("xOffset")));
    setYOffset(coder.decodeDouble(QStringLiteral("yOffset")));
    setBlurRadius(coder.decodeDouble(QStringLiteral("blurRadius")));
    // An archive without this key yields a shadow at full opacity.
    setOpacity(coder.containsValueForKey(QStringLiteral("opacity")) ? coder.decodeDouble(QStringLiteral("opacity"))
                                                                      : 1.0);
}
