/*
 * Picks the process's general pasteboard from two shared slots, and implements the in-memory
 * pasteboard that stands in when both are empty. The choice is made anew on each call, so setting
 * or clearing a slot takes effect at once. The string and type lookups rest on the virtual
 * dataForType() and types(), so they work for other implementations too. In memory, setData()
 * succeeds only after declareTypes() has named the type.
 */
#include "platform/Pasteboard.h"

namespace qm {

namespace {

std::shared_ptr<Pasteboard> &installedPasteboard()
{
    static std::shared_ptr<Pasteboard> pasteboard;
    return pasteboard;
}

std::shared_ptr<Pasteboard> &systemPasteboard()
{
    static std::shared_ptr<Pasteboard> pasteboard;
    return pasteboard;
}

} // namespace

Pasteboard::~Pasteboard() = default;

Pasteboard &Pasteboard::generalPasteboard()
{
    // The reference lasts only as long as something owns the pasteboard, so it must not be kept
    // across a call that replaces the slot.
    if (auto &installed = installedPasteboard())
        return *installed;
    if (auto &system = systemPasteboard())
        return *system;
    static MemoryPasteboard memory;
    return memory;
}

void Pasteboard::setGeneralPasteboard(std::shared_ptr<Pasteboard> pasteboard)
{
    installedPasteboard() = std::move(pasteboard);
}

void Pasteboard::setSystemPasteboard(std::shared_ptr<Pasteboard> pasteboard)
{
    systemPasteboard() = std::move(pasteboard);
}

QString Pasteboard::stringForType(const QString &type) const
{
    // Keeps an absent type (null string) apart from one that holds an empty string.
    const QByteArray data = dataForType(type);
    return data.isNull() ? QString() : QString::fromUtf8(data);
}

QString Pasteboard::availableTypeFromArray(const QStringList &types) const
{
    const QStringList held = this->types();
    for (const QString &type : types)
        if (held.contains(type))
            return type;
    return {};
}

// In memory ------------------------------------------------------------------------------

int MemoryPasteboard::declareTypes(const QStringList &types)
{
    m_declared = types;
    // types() walks this list, so a repeated type would be listed twice.
    m_declared.removeDuplicates();
    m_contents.clear();
    return ++m_changeCount;
}

bool MemoryPasteboard::setData(const QByteArray &data, const QString &type)
{
    if (!m_declared.contains(type))
        return false;
    // Null means an absent type to readers, so null data is stored as empty but not null.
    const QByteArray stored = data.isNull() ? QByteArray("") : data;
    for (auto &[t, d] : m_contents)
        if (t == type) {
            d = stored;
            return true;
        }
    m_contents.emplace_back(type, stored);
    return true;
}

QStringList MemoryPasteboard::types() const
{
    // Declaration order, whatever order the data came in.
    QStringList result;
    for (const QString &type : m_declared)
        for (const auto &[t, d] : m_contents)
            if (t == type)
                result.push_back(type);
    return result;
}

QByteArray MemoryPasteboard::dataForType(const QString &type) const
{
    for (const auto &[t, d] : m_contents)
        if (t == type)
            return d;
    return {};
}

} // namespace qm
