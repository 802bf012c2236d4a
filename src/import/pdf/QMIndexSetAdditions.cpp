/*
 * Describes, cuts and averages sets of page numbers, relying on std::set to keep them sorted and
 * free of duplicates. The three functions are independent and leave their input unchanged.
 */
#include "import/pdf/QMIndexSetAdditions.h"

#include <QStringList>

QString QMIndexDescription(const QMIndexSet &indexes)
{
    if (indexes.empty())
        return {};
    quint64 remaining = quint64(indexes.size());
    QStringList parts;
    for (auto it = indexes.begin(); it != indexes.end() && parts.size() < 5;) {
        quint64 first = *it, last = first;
        for (++it; it != indexes.end() && *it == last + 1; ++it)
            last = *it;
        parts << (first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
        remaining -= last - first + 1;
    }
    // Fewer than five parts means the loop reached the end, so nothing can remain here.
    if (parts.size() == 1)
        return parts.front();
    if (remaining > 0)
        parts << QStringLiteral("%1 more").arg(remaining);
    QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QMIndexSet QMIndexesInRange(const QMIndexSet &indexes, quint64 location, quint64 length)
{
    QMIndexSet result;
    if (length == 0)
        return result;
    // The last index included, held at the largest value when the sum wraps. Location 3 and length
    // 2 give 4; the early return for length 0 keeps the subtraction from wrapping.
    quint64 end = location + length < location ? ~quint64(0) : location + length - 1;
    for (auto it = indexes.lower_bound(location); it != indexes.end() && *it <= end; ++it)
        result.insert(result.end(), *it);
    return result;
}

quint64 QMMeanIndex(const QMIndexSet &indexes)
{
    if (indexes.empty())
        return 0;
    // Summed as quotient and remainder so that large indexes cannot overflow.
    quint64 n = quint64(indexes.size()), quotient = 0, remainder = 0;
    // For 5 and 8, n is 2: 5 leaves quotient 2 and remainder 1, 8 makes it 6 and 1, so the mean
    // 6.5 gives 6.
    for (quint64 index : indexes) {
        quotient += index / n;
        remainder += index % n;
        quotient += remainder / n;
        remainder %= n;
    }
    return quotient;
}
