#pragma once

#include <QString>
#include <cstdint>

// A range in expression text, counted in UTF-16 code units. Ranges of the end token and
// of unterminated strings or comments may reach past the end of the text; consumers clip.
struct PLRange {
    quint64 location = 0;
    quint64 length = 0;

    friend bool operator==(const PLRange &, const PLRange &) = default;

    // "{location, length}", the platform's textual range form.
    QString description() const
    {
        return QStringLiteral("{%1, %2}").arg(location).arg(length);
    }
};

namespace qm {
class Archivable;
}

// The object that owns an expression text (a value provider, the one-shot evaluator, the
// expression editor). Only a back reference: tokens, nodes and errors never own it. Nodes
// archive it by reference, so it is an archivable object (or none).
using PLSource = qm::Archivable *;
