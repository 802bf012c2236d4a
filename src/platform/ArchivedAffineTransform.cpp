/*
 * Stores an affine transform in a keyed archive as one 48-byte data value and reads it back, in a
 * byte order that does not depend on the host. Reading checks the size and then the numbers before
 * it changes the object.
 */
#include "platform/ArchivedAffineTransform.h"

#include <QtEndian>

#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace qm {

namespace {

const QString kStructKey = QStringLiteral("NSTransformStruct");
constexpr int kEntries = 6;

} // namespace

void ArchivedAffineTransform::registerArchiveClass()
{
    ArchiveClassRegistry::registerClass<ArchivedAffineTransform>(QStringLiteral("NSAffineTransform"),
                                                                QStringLiteral("NSObject"));
}

void ArchivedAffineTransform::encodeWithCoder(KeyedArchiver &coder)
{
    const double entries[kEntries] = {m_transform.a, m_transform.b, m_transform.c,
                                      m_transform.d, m_transform.tx, m_transform.ty};
    // The buffer can start uninitialized because the loop fills all of it: entry i takes bytes 8i
    // to 8i + 7, so tx (i = 4) starts at 32.
    QByteArray data(kEntries * 8, Qt::Uninitialized);
    for (int i = 0; i < kEntries; ++i)
        qToLittleEndian(entries[i], data.data() + 8 * i);
    coder.encodeObject(ArchiveValue(data), kStructKey);
}

void ArchivedAffineTransform::initWithCoder(KeyedUnarchiver &coder)
{
    const QByteArray data = coder.decodeData(kStructKey);
    // The exact size keeps the reads below inside the buffer.
    if (data.size() != kEntries * 8)
        throw ArchiveError(QStringLiteral("An affine transform does not hold six numbers."));
    double entries[kEntries];
    for (int i = 0; i < kEntries; ++i)
        entries[i] = qFromLittleEndian<double>(data.constData() + 8 * i);
    const AffineTransform transform(entries[0], entries[1], entries[2], entries[3], entries[4], entries[5]);
    if (!transform.isFinite())
        throw ArchiveError(QStringLiteral("An affine transform holds a number that is not finite."));
    // Assigned last, so a throw above leaves the previous transform in place.
    m_transform = transform;
}

} // namespace qm
