/*
 * Writes a platform font to a keyed archive as name, size and a fixed flags value, and reads back
 * the name and size alone.
 */
#include "library/ArchivedFont.h"

#include <cmath>

#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

ArchivedFont::ArchivedFont(const qm::Font &font)
    : m_name(font.fontName()), m_size(font.pointSize())
{
}

void ArchivedFont::registerArchiveClass()
{
    qm::ArchiveClassRegistry::registerClass<ArchivedFont>(QStringLiteral("NSFont"), QStringLiteral("NSObject"));
}

void ArchivedFont::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeObject(m_name, QStringLiteral("NSName"));
    coder.encodeDouble(m_size, QStringLiteral("NSSize"));
    coder.encodeInt(16, QStringLiteral("NSfFlags"));
}

void ArchivedFont::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_name = coder.decodeString(QStringLiteral("NSName"));
    const double size = coder.decodeDouble(QStringLiteral("NSSize"));
    // NaN, infinity, zero and negative sizes are replaced by the default size, so none of them
    // reaches m_size.
    m_size = std::isfinite(size) && size > 0 ? size : qm::Font::kDefaultSize;
}
