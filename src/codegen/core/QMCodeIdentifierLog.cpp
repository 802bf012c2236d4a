#include "codegen/core/QMCodeIdentifierLog.h"

void QMCodeIdentifierLog::append(const QString &identifier)
{
    if (m_lastIsShared) {
        m_chunks.emplace_back();
        m_lastIsShared = false;
    }
    m_chunks.back().append(identifier);
    ++m_size;
}

void QMCodeIdentifierLog::append(const QStringList &identifiers)
{
    if (identifiers.isEmpty())
        return;
    m_chunks.push_back(identifiers);
    m_lastIsShared = true;
    m_size += identifiers.size();
}

void QMCodeIdentifierLog::readInto(QMCodeIdentifiers &set, Cursor &cursor) const
{
    for (; cursor.chunk < m_chunks.size(); ++cursor.chunk, cursor.index = 0) {
        const QStringList &chunk = m_chunks[cursor.chunk];
        for (; cursor.index < chunk.size(); ++cursor.index)
            set.insert(chunk[cursor.index]);
        // The last list may still grow: the cursor stays at its end.
        if (cursor.chunk + 1 == m_chunks.size())
            return;
    }
}
