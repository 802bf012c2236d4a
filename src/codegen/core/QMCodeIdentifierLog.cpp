/*
 * Keeps a run's names as a list of lists, so that a whole list is taken by sharing its storage,
 * while reading and comparing cross the list boundaries as if the names were one sequence.
 */
#include "codegen/core/QMCodeIdentifierLog.h"

#include <algorithm>

void QMCodeIdentifierLog::append(const QString &identifier)
{
    // The flag starts true, so the first name makes the first list and back() has one to return;
    // adding to a shared list would copy it.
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

bool QMCodeIdentifierLog::operator==(const QMCodeIdentifierLog &other) const
{
    if (m_size != other.m_size)
        return false;
    std::size_t a = 0, b = 0;
    qsizetype i = 0, j = 0;
    while (a < m_chunks.size() && b < other.m_chunks.size()) {
        const QStringList &mine = m_chunks[a], &theirs = other.m_chunks[b];
        if (i == 0 && j == 0 && mine.size() == theirs.size() && mine.constData() == theirs.constData()) {
            ++a, ++b;
            continue;
        }
        // Compares up to the nearer list end: [a, b] [c] against [a] [b, c] goes in three steps of
        // one name. As the totals are equal, both sides run out together.
        const qsizetype common = std::min(mine.size() - i, theirs.size() - j);
        for (qsizetype k = 0; k < common; ++k)
            if (mine[i + k] != theirs[j + k])
                return false;
        i += common, j += common;
        if (i == mine.size())
            ++a, i = 0;
        if (j == theirs.size())
            ++b, j = 0;
    }
    return true;
}
