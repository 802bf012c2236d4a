#pragma once

#include <set>

#include <QString>

// Sets of page numbers and the text that names them.
using QMIndexSet = std::set<quint64>;

// "3", "1-3 and 5", "1, 3, 5, 7, 9 and 2 more": up to five runs, then how many indexes are
// left; a null string for an empty set.
QString QMIndexDescription(const QMIndexSet &indexes);
// The indexes within location … location + length − 1.
QMIndexSet QMIndexesInRange(const QMIndexSet &indexes, quint64 location, quint64 length);
// The mean rounded down; 0 for an empty set.
quint64 QMMeanIndex(const QMIndexSet &indexes);
