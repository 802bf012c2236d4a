#pragma once

#include <QString>

namespace qm {

// A message said that many times, shown once: "text (3 times)"; the text alone when said once.
inline QString stringWithRepeatCount(const QString &text, qsizetype times)
{
    return times > 1 ? QStringLiteral("%1 (%2 times)").arg(text).arg(times) : text;
}

} // namespace qm
