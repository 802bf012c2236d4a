#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "import/pdf/QMPDFFunction.h"
#include "import/pdf/QMPDFObject.h"
#include "platform/Gradient.h"

class QMPDFColor;
class QMPDFICCProfile;
class QMPDFPage;
class QMPDFStream;

// A PDF colour space as the import reads it. Device and calibrated spaces convert by formula
// (CMYK as readers show it, QMPDFRGBFromCMYK), ICC-based spaces through their profile (their
// alternate when it cannot be read), Lab through XYZ to sRGB. Values are immutable and shared.
class QMPDFColorSpace : public std::enable_shared_from_this<QMPDFColorSpace> {
public:
    using Ptr = std::shared_ptr<const QMPDFColorSpace>;
    enum class Kind { DeviceGray, DeviceRGB, DeviceCMYK, GenericGray, GenericRGB, Lab, Indexed, Pattern, Separation, ICCBased, DeviceN };

    static Ptr deviceGray();
    static Ptr deviceRGB();
    static Ptr deviceCMYK();
    static Ptr genericGray();
    static Ptr genericRGB();
    static Ptr lab();
    // A pattern space over an optional base.
    static Ptr patternColorSpaceWithBase(Ptr base);
    // A one-component space that maps a tint through the palette into the target. Without a
    // palette it acts as a plain gray space. Each call makes a distinct space.
    static Ptr separationColorSpaceWithTarget(Ptr target, std::optional<qm::Gradient> tintPalette, const QString &name);

    // Colorants mapped by the tint transform into the alternate space.
    static Ptr deviceNColorSpaceWithAlternate(Ptr alternate, int colorants, QMPDFFunction tintTransform);

    // The named tables: DeviceGray/RGB/CMYK, DefaultGray/RGB/CMYK and Pattern; CalGray, CalRGB,
    // Lab and CalCMYK. Nothing for other names.
    static Ptr deviceColorSpaceForName(const QString &name);
    static Ptr CIEBasedColorSpaceForName(const QString &name);
    // A space converting through the stream's profile; when the profile cannot be read, with a
    // warning, the Alternate when it names a device space, else by N (1, 3 or 4).
    static Ptr ICCBasedColorSpaceWithStream(const std::shared_ptr<QMPDFStream> &stream, QMPDFPage *page = nullptr);
    // A name or array form; the page hears of what is not supported (a DeviceN space whose tint
    // transform cannot be read, which then acts as its alternate).
    static Ptr colorSpaceFromObject(const QMPDFObject &object, QMPDFPage *page = nullptr);

    // Indexed over this space: count entries (at most 256), looked up in the table; a lookup
    // shorter than the entries leaves the missing ones without colour.
    Ptr indexedWithCount(qint64 count, const QByteArray &lookup) const;

    Kind kind() const { return m_kind; }
    int numberOfComponents() const;
    // The separation target, the pattern's or index's base, the DeviceN alternate; nothing for
    // plain spaces.
    Ptr baseColorSpace() const;
    bool isSeparation() const { return m_kind == Kind::Separation && m_base && m_palette; }
    Ptr separationTargetColorSpace() const { return m_kind == Kind::Separation ? m_base : nullptr; }
    const std::optional<qm::Gradient> &separationTintPalette() const { return m_palette; }
    const QString &separationName() const { return m_name; }
    qint64 indexedCount() const { return m_count; }
    const QByteArray &indexedLookup() const { return m_lookup; }
    // The tint transform of a DeviceN space.
    const std::optional<QMPDFFunction> &tintTransform() const { return m_tintTransform; }
    // The profile of an ICC-based space.
    const std::shared_ptr<const QMPDFICCProfile> &profile() const { return m_profile; }

    // n components and alpha 1, or n + 1 with the alpha last; nothing for other counts and for
    // components that are not finite.
    std::optional<QMPDFColor> colorWithComponents(const std::vector<double> &components) const;
    std::optional<QMPDFColor> defaultColor() const;

    friend bool operator==(const QMPDFColorSpace &a, const QMPDFColorSpace &b);
    static bool same(const Ptr &a, const Ptr &b);

private:
    friend class QMPDFColor;
    explicit QMPDFColorSpace(Kind kind) : m_kind(kind) {}
    static Ptr make(Kind kind, Ptr base = nullptr);
    static Ptr shared(Kind kind); // the plain kinds, DeviceGray … Lab
    static Ptr fromObject(const QMPDFObject &object, QMPDFPage *page, int depth);

    Kind m_kind;
    Ptr m_base;
    std::optional<qm::Gradient> m_palette;
    QString m_name;
    qint64 m_count = 0;
    QByteArray m_lookup;
    std::shared_ptr<const QMPDFICCProfile> m_profile;
    std::optional<QMPDFFunction> m_tintTransform;
};
