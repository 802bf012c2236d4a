/*
 * Carries an object through reading and writing without interpreting it. Reading stores each key
 * the coder lists, with its value and whether that was inline; writing replays the entries in the
 * same order.
 */
#include "platform/ArchivedRecord.h"

#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace qm {

void ArchivedRecord::registerClass(const QString &className, const QString &superclassName)
{
    // The factory holds its own copy of the name, since a captured reference could dangle once
    // this call returns.
    ArchiveClassRegistry::registerClass(className, superclassName,
                                        [className] { return std::make_shared<ArchivedRecord>(className); });
}

void ArchivedRecord::encodeWithCoder(KeyedArchiver &coder)
{
    for (const Entry &entry : m_entries) {
        if (!entry.inlined) {
            coder.encodeObject(entry.value, entry.key);
            continue;
        }
        switch (entry.value.kind()) {
        case ArchiveValue::Kind::Bool: coder.encodeBool(entry.value.toBool(), entry.key); break;
        case ArchiveValue::Kind::Integer: coder.encodeInteger(entry.value.toInteger(), entry.key); break;
        case ArchiveValue::Kind::Real: coder.encodeDouble(entry.value.toDouble(), entry.key); break;
        // Only the number kinds have an inline encoder here; other values go out as objects.
        default: coder.encodeObject(entry.value, entry.key); break;
        }
    }
}

void ArchivedRecord::initWithCoder(KeyedUnarchiver &coder)
{
    // Without this, a second read would add to the first one's entries.
    m_entries.clear();
    for (const QString &key : coder.allKeys()) {
        Entry entry;
        entry.key = key;
        entry.value = coder.decodeStoredValue(key, &entry.inlined);
        m_entries.push_back(std::move(entry));
    }
}

} // namespace qm
