#pragma once

#include <QString>

#include "platform/AffineTransform.h"
#include "platform/Archivable.h"

namespace qm {

// An affine transform as keyed archives hold it ("NSAffineTransform" with "NSTransformStruct":
// the six matrix entries a, b, c, d, tx, ty as little-endian doubles).
class ArchivedAffineTransform : public Archivable {
public:
    ArchivedAffineTransform() = default;
    explicit ArchivedAffineTransform(const AffineTransform &transform) : m_transform(transform) {}

    const AffineTransform &transform() const { return m_transform; }

    static void registerArchiveClass();
    QString archiveClassName() const override { return QStringLiteral("NSAffineTransform"); }
    void encodeWithCoder(KeyedArchiver &coder) override;
    // Throws ArchiveError unless the entries are six finite numbers.
    void initWithCoder(KeyedUnarchiver &coder) override;

private:
    AffineTransform m_transform;
};

} // namespace qm
