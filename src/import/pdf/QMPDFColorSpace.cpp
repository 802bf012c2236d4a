/*
 * Builds the colour spaces of a PDF, compares them and makes checked colours in them. A parsed
 * object enters at colorSpaceFromObject, which recurses through bases, targets and alternates
 * until it meets a name or a profile stream. What cannot be read comes back as a null pointer or
 * as a simpler space, so callers have to test the result. A space is filled in here while it is
 * still non-const and then handed out as a pointer to const. The plain kinds are shared instances,
 * and ICC profiles once read are kept in a small list per thread.
 */
#include "import/pdf/QMPDFColorSpace.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFICCProfile.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFShading.h"
#include "import/pdf/QMPDFStream.h"

namespace {
// Colour space arrays nest through their bases; real files need a handful of levels.
constexpr int kMaxColorSpaceDepth = 8;
// The highest index 255 plus one; larger counts from a file are cut to this.
constexpr qint64 kMaxIndexedCount = 256;
constexpr qint64 kMaxIndexedLookupStream = qint64(1) << 20;
// PDF allows 32 colorants; real files use a handful.
constexpr size_t kMaxDeviceNColorants = 32;
// Embedded profiles are a few kilobytes; the largest printing profiles a few megabytes.
constexpr qint64 kMaxProfileStream = qint64(16) << 20;
} // namespace

QMPDFColorSpace::Ptr QMPDFColorSpace::make(Kind kind, Ptr base)
{
    // The constructor is private, so make_shared cannot reach it. The pointer stays non-const
    // until the fields are set.
    auto space = std::shared_ptr<QMPDFColorSpace>(new QMPDFColorSpace(kind));
    space->m_base = std::move(base);
    return space;
}

QMPDFColorSpace::Ptr QMPDFColorSpace::shared(Kind kind)
{
    // One space of each plain kind, made once.
    static const std::array<Ptr, 6> spaces{make(Kind::DeviceGray), make(Kind::DeviceRGB), make(Kind::DeviceCMYK),
                                          make(Kind::GenericGray), make(Kind::GenericRGB), make(Kind::Lab)};
    // The kind is the array index, so the array must follow the order of the enum, DeviceGray 0 to
    // Lab 5. Indexed is 6 and would make at() throw.
    return spaces.at(size_t(kind));
}

QMPDFColorSpace::Ptr QMPDFColorSpace::deviceGray()
{
    return shared(Kind::DeviceGray);
}

QMPDFColorSpace::Ptr QMPDFColorSpace::deviceRGB()
{
    return shared(Kind::DeviceRGB);
}

QMPDFColorSpace::Ptr QMPDFColorSpace::deviceCMYK()
{
    return shared(Kind::DeviceCMYK);
}

QMPDFColorSpace::Ptr QMPDFColorSpace::genericGray()
{
    return shared(Kind::GenericGray);
}

QMPDFColorSpace::Ptr QMPDFColorSpace::genericRGB()
{
    return shared(Kind::GenericRGB);
}

QMPDFColorSpace::Ptr QMPDFColorSpace::lab()
{
    return shared(Kind::Lab);
}

QMPDFColorSpace::Ptr QMPDFColorSpace::patternColorSpaceWithBase(Ptr base)
{
    // Without a base all pattern spaces are alike, so one instance serves every call. fromObject
    // also ends here when the base in a Pattern array cannot be read.
    if (!base) {
        static const Ptr plain = make(Kind::Pattern);
        return plain;
    }
    return make(Kind::Pattern, std::move(base));
}

// A null target or a missing palette is accepted. isSeparation() is then false, but the space
// still has one component.
QMPDFColorSpace::Ptr QMPDFColorSpace::separationColorSpaceWithTarget(Ptr target, std::optional<qm::Gradient> tintPalette,
                                                                     const QString &name)
{
    auto space = std::shared_ptr<QMPDFColorSpace>(new QMPDFColorSpace(Kind::Separation));
    space->m_base = std::move(target);
    space->m_palette = std::move(tintPalette);
    space->m_name = name;
    return space;
}

// Checks nothing itself; fromObject tests the alternate and the number of colorants first. The
// colorants go into m_count, where an Indexed space keeps its entries, and numberOfComponents
// reads them from there.
QMPDFColorSpace::Ptr QMPDFColorSpace::deviceNColorSpaceWithAlternate(Ptr alternate, int colorants,
                                                                     QMPDFFunction tintTransform)
{
    auto space = std::shared_ptr<QMPDFColorSpace>(new QMPDFColorSpace(Kind::DeviceN));
    space->m_base = std::move(alternate);
    space->m_count = colorants;
    space->m_tintTransform = std::move(tintTransform);
    return space;
}

QMPDFColorSpace::Ptr QMPDFColorSpace::deviceColorSpaceForName(const QString &name)
{
    if (name == u"DeviceGray" || name == u"DefaultGray")
        return deviceGray();
    if (name == u"DeviceRGB" || name == u"DefaultRGB")
        return deviceRGB();
    if (name == u"DeviceCMYK" || name == u"DefaultCMYK")
        return deviceCMYK();
    if (name == u"Pattern")
        return patternColorSpaceWithBase(nullptr);
    // Null tells QMPDFContent::colorSpaceForName to look in the resources instead.
    return nullptr;
}

QMPDFColorSpace::Ptr QMPDFColorSpace::CIEBasedColorSpaceForName(const QString &name)
{
    if (name == u"CalGray")
        return genericGray();
    if (name == u"CalRGB")
        return genericRGB();
    if (name == u"Lab")
        return lab();
    if (name == u"CalCMYK")
        return deviceCMYK();
    return nullptr;
}

// Tries the profile, then a device space named by Alternate, then the device space with N
// components. An absent N counts as 0 and fits none of the cases, so such a stream without a
// usable Alternate gives null.
QMPDFColorSpace::Ptr QMPDFColorSpace::ICCBasedColorSpaceWithStream(const std::shared_ptr<QMPDFStream> &stream,
                                                                    QMPDFPage *page)
{
    if (!stream)
        return nullptr;
    const QMPDFDictionary &d = stream->dictionary();
    auto n = d.find(QStringLiteral("N"));
    const qint64 components = n == d.end() ? 0 : n->second.toInteger();
    // Pages name the same few profiles over and over; each is read once.
    struct Read {
        // Weak, so that the list does not keep streams alive. Once a stream is gone lock() gives
        // null, which never equals the non-null stream searched for, so a new stream at the same
        // address cannot match an old entry.
        std::weak_ptr<QMPDFStream> stream;
        std::shared_ptr<const QMPDFICCProfile> profile;
    };
    // One list per thread needs no lock.
    thread_local std::vector<Read> read;
    std::shared_ptr<const QMPDFICCProfile> profile;
    auto known = std::find_if(read.begin(), read.end(), [&](const Read &r) { return r.stream.lock() == stream; });
    if (known != read.end()) {
        profile = known->profile;
    } else {
        stream->setDataLimit(kMaxProfileStream);
        if (components == 1 || components == 3 || components == 4)
            profile = stream->hasData() ? QMPDFICCProfile::profileWithData(stream->data(), int(components)) : nullptr;
        // Entries leave in order of arrival: the seventeenth stream pushes out the first, however
        // recently that one was used.
        constexpr size_t kReadProfiles = 16;
        if (read.size() >= kReadProfiles)
            read.erase(read.begin());
        // A null profile is stored too, so a stream that failed is not parsed again while its
        // entry lasts.
        read.push_back({stream, profile});
    }
    if (profile) {
        auto space = std::shared_ptr<QMPDFColorSpace>(new QMPDFColorSpace(Kind::ICCBased));
        space->m_profile = std::move(profile);
        return space;
    }
    if (page)
        page->reportLimitedSupport(QStringLiteral("ICC Color Profiles"));
    else if (known == read.end())
        QMPDFLogImportError(QStringLiteral("An ICC profile cannot be read; its alternate colour space is used."));
    if (auto alternate = d.find(QStringLiteral("Alternate")); alternate != d.end()) {
        // deviceColorSpaceForName also knows Pattern, which cannot stand in for a profile's
        // components, so that answer is refused.
        if (Ptr space = deviceColorSpaceForName(alternate->second.toString()); space && space->kind() != Kind::Pattern)
            return space;
    }
    switch (components) {
    case 1: return deviceGray();
    case 3: return deviceRGB();
    case 4: return deviceCMYK();
    default: return nullptr;
    }
}

QMPDFColorSpace::Ptr QMPDFColorSpace::colorSpaceFromObject(const QMPDFObject &object, QMPDFPage *page)
{
    return fromObject(object, page, 0);
}

QMPDFColorSpace::Ptr QMPDFColorSpace::fromObject(const QMPDFObject &object, QMPDFPage *page, int depth)
{
    // The depth starts at 0 and grows by one with each base, so depths 0 to 8 are read and a base
    // at depth 9 gives null.
    if (depth > kMaxColorSpaceDepth) {
        QMPDFLogImportError(QStringLiteral("Colour space nesting is too deep."));
        return nullptr;
    }
    if (object.isString())
        return deviceColorSpaceForName(object.toString());
    if (!object.isArray())
        return nullptr;
    QString family = object.at(0).toString();
    if (Ptr space = CIEBasedColorSpaceForName(family))
        return space;
    if (family == u"ICCBased") {
        return ICCBasedColorSpaceWithStream(object.at(1).toStream(), page);
    }
    if (family == u"Pattern")
        return patternColorSpaceWithBase(fromObject(object.at(1), page, depth + 1));
    if (family == u"Indexed") {
        Ptr base = fromObject(object.at(1), page, depth + 1);
        const QMPDFObject &hival = object.at(2);
        // The sign and finiteness are tested before the number is turned into an integer below.
        if (!base || !hival.isNumber() || hival.toDouble() < 0 || !std::isfinite(hival.toDouble()))
            return nullptr;
        QByteArray lookup;
        if (std::shared_ptr<QMPDFStream> stream = object.at(3).toStream()) {
            // Tables need at most 256 × 4 bytes; a stream far beyond that is not a table.
            stream->setDataLimit(kMaxIndexedLookupStream);
            if (!stream->hasData())
                return nullptr;
            lookup = stream->data();
        } else if (object.at(3).isData()) {
            lookup = object.at(3).toData();
        } else {
            return nullptr;
        }
        // The file gives the highest index, not the number of entries: 15 makes 16 entries, 255
        // makes 256, and 4000 is first cut to 255.
        qint64 highest = std::min<qint64>(hival.toInteger(kMaxIndexedCount - 1), kMaxIndexedCount - 1);
        return base->indexedWithCount(highest + 1, lookup);
    }
    if (family == u"Separation") {
        // An unreadable target is passed on as null, without a palette. The result still takes one
        // component, so tints are popped with the right number of operands.
        Ptr target = fromObject(object.at(2), page, depth + 1);
        // Tint palettes: the tint transform as a gradient over the target (sampled functions
        // are streams, exponential and stitching ones dictionaries).
        const QMPDFObject &function = object.at(3);
        std::optional<qm::Gradient> palette;
        if (target && (function.isStream() || function.isDictionary()))
            palette = QMPDFShading::gradientFromFunction(function, target);
        return separationColorSpaceWithTarget(target, palette, object.at(1).toString());
    }
    if (family == u"DeviceN") {
        Ptr alternate = fromObject(object.at(2), page, depth + 1);
        const size_t colorants = object.at(1).count();
        std::optional<QMPDFFunction> tint = QMPDFFunction::functionFromObject(object.at(3));
        // All parts must hold before the tint transform is used. Otherwise the alternate itself is
        // the result, with its own number of components, or null when it could not be read either.
        if (alternate && alternate->kind() != Kind::Pattern && object.at(1).isArray() && colorants >= 1 &&
            colorants <= kMaxDeviceNColorants && tint)
            return deviceNColorSpaceWithAlternate(alternate, int(colorants), std::move(*tint));
        if (page)
            page->reportUnsupportedFeature(QStringLiteral("DeviceN Color Space"));
        return alternate;
    }
    return nullptr;
}

// The new space holds this one through shared_from_this, so this object must already be owned by a
// shared_ptr; the factories see to that.
QMPDFColorSpace::Ptr QMPDFColorSpace::indexedWithCount(qint64 count, const QByteArray &lookup) const
{
    // A null array means there is no table. An empty one that is not null passes, and its entries
    // have no colour.
    if (lookup.isNull())
        return nullptr;
    // True only with both a target and a palette; a separation space without a palette goes on and
    // can be a base.
    if (isSeparation()) {
        QMPDFLogImportError(QStringLiteral("Cannot create Indexed Color Space from Separation Color Space."));
        return nullptr;
    }
    if (count < 1 || m_kind == Kind::Indexed || m_kind == Kind::Pattern)
        return nullptr;
    auto space = std::shared_ptr<QMPDFColorSpace>(new QMPDFColorSpace(Kind::Indexed));
    space->m_base = shared_from_this();
    space->m_count = std::min(count, kMaxIndexedCount);
    space->m_lookup = lookup;
    return space;
}

int QMPDFColorSpace::numberOfComponents() const
{
    switch (m_kind) {
    case Kind::DeviceGray:
    case Kind::GenericGray:
    case Kind::Indexed:
    case Kind::Separation:
        return 1;
    case Kind::DeviceRGB:
    case Kind::GenericRGB:
    case Kind::Lab:
        return 3;
    case Kind::DeviceCMYK:
        return 4;
    case Kind::ICCBased:
        return m_profile ? m_profile->numberOfComponents() : 0;
    case Kind::DeviceN:
        return int(m_count);
    case Kind::Pattern:
        // Components given with a pattern are those of the base space; a plain pattern space takes
        // none.
        return m_base ? m_base->numberOfComponents() : 0;
    }
    return 0;
}

QMPDFColorSpace::Ptr QMPDFColorSpace::baseColorSpace() const
{
    switch (m_kind) {
    case Kind::Indexed:
    case Kind::Pattern:
    case Kind::Separation:
    case Kind::DeviceN:
        return m_base;
    default:
        return nullptr;
    }
}

std::optional<QMPDFColor> QMPDFColorSpace::colorWithComponents(const std::vector<double> &components) const
{
    size_t n = size_t(numberOfComponents());
    // For DeviceRGB three values give alpha 1, and a fourth is the alpha. For DeviceCMYK four
    // values are all inks, and a fifth is the alpha.
    if (components.size() != n && components.size() != n + 1)
        return std::nullopt;
    for (double v : components) {
        if (!std::isfinite(v))
            return std::nullopt;
    }
    std::vector<double> values(components.begin(), components.begin() + qsizetype(n));
    double alpha = components.size() == n + 1 ? components.back() : 1.0;
    return QMPDFColor(shared_from_this(), values, alpha, m_kind == Kind::Pattern);
}

std::optional<QMPDFColor> QMPDFColorSpace::defaultColor() const
{
    switch (numberOfComponents()) {
    case 1:
        return colorWithComponents({0});
    case 3:
        return colorWithComponents({0, 0, 0});
    case 4:
        // In CMYK this is full black without other inks.
        return colorWithComponents({0, 0, 0, 1});
    default:
        // A pattern over a base of 1, 3 or 4 components has returned above with values of that
        // base; a plain pattern space gets a pattern colour without components.
        if (m_kind == Kind::Pattern)
            return QMPDFColor(shared_from_this(), {}, 1, true);
        return std::nullopt;
    }
}

bool operator==(const QMPDFColorSpace &a, const QMPDFColorSpace &b)
{
    // This test has to come first: it is what makes a separation or DeviceN space equal to itself.
    // Palettes, names and tint transforms need no comparison below, since only those two kinds
    // carry them.
    if (&a == &b)
        return true;
    // Separation and DeviceN spaces are each their own.
    if (a.m_kind != b.m_kind || a.m_kind == QMPDFColorSpace::Kind::Separation ||
        a.m_kind == QMPDFColorSpace::Kind::DeviceN)
        return false;
    // Profiles are compared by pointer, so two ICC spaces are equal when both got their profile
    // from the same read.
    return QMPDFColorSpace::same(a.m_base, b.m_base) && a.m_count == b.m_count && a.m_lookup == b.m_lookup &&
           a.m_profile == b.m_profile;
}

bool QMPDFColorSpace::same(const Ptr &a, const Ptr &b)
{
    // Two null spaces are equal, and a null one differs from any other, so spaces without a base
    // compare correctly.
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}
