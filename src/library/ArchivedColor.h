#pragma once

#include <optional>

#include <QString>

#include "platform/Archivable.h"
#include "platform/Color.h"

// A platform colour as keyed archives hold it ("NSColor": "NSColorSpace" with "NSRGB" or
// "NSWhite" component text; named colours carry their value under "NSColor").
class ArchivedColor : public qm::Archivable {
public:
    ArchivedColor() = default;
    explicit ArchivedColor(const qm::Color &color) : m_color(color) {}

    const qm::Color &color() const { return m_color; }
    // The colour as an archive of it reads back (components clamped to 0…1, the space one of
    // the four kept); none when it cannot be read back (a component that is not finite).
    static std::optional<qm::Color> colorAsRead(const qm::Color &color);

    static void registerArchiveClass();
    QString archiveClassName() const override { return QStringLiteral("NSColor"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    // Throws ArchiveError for colour kinds without a plain value (patterns, catalogues
    // without one) and for component text that is not numbers.
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    qm::Color m_color;
};
