#pragma once

#include <cstddef>
#include <vector>

#include <QStringList>

#include "document/QMGeneratedCode.h"

// The identifiers a run registered, in order. A fragment taken from the cache brings its
// whole list, which the log shares instead of copying its names one by one: a run that
// takes hundreds of fragments then adds one list per fragment.
class QMCodeIdentifierLog {
public:
    // Where a reader of the log has got to.
    struct Cursor {
        std::size_t chunk = 0;
        qsizetype index = 0;
    };

    void append(const QString &identifier);
    void append(const QStringList &identifiers);
    qsizetype size() const { return m_size; }
    // Adds what follows the cursor to the set, in order, and moves the cursor to the end.
    void readInto(QMCodeIdentifiers &set, Cursor &cursor) const;
    // The same names in the same order, however they are split into lists: a run that wrote one
    // fragment afresh logs its names one by one where the run before took its list whole, and
    // a set of tens of thousands of names is not rebuilt for that. Shared lists compare at once.
    bool operator==(const QMCodeIdentifierLog &other) const;

private:
    std::vector<QStringList> m_chunks;
    bool m_lastIsShared = true; // the last list was appended whole, so a name starts a new one
    qsizetype m_size = 0;
};
