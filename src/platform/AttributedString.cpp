/*
 * Keeps a text and the attribute runs covering it in step. Appending extends the last run or adds
 * one; changing a range rebuilds the run list around it and then merges equal neighbours.
 */
#include "platform/AttributedString.h"

#include <algorithm>

namespace qm {

AttributedString::AttributedString(const QString &text, const TextAttributes &attributes)
{
    append(text, attributes);
}

void AttributedString::append(const QString &text, const TextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    // The runs are normal already: only the last can take the new text.
    if (!m_runs.empty() && m_runs.back().attributes == attributes)
        m_runs.back().length += int(text.size());
    else
        m_runs.push_back({length(), int(text.size()), attributes});
    // Extended last, because a new run above starts at length(), the old end of the text.
    m_text += text;
}

void AttributedString::setAttributes(int start, int length, const TextAttributes &attributes)
{
    const int begin = std::clamp(start, 0, this->length());
    // The sum is taken in 64 bits so that a huge length cannot overflow; a negative length counts
    // as 0.
    const int end = int(std::clamp<qint64>(qint64(begin) + std::max(length, 0), begin, this->length()));
    if (begin == end)
        return;
    std::vector<Run> out;
    for (const Run &run : m_runs) {
        const int runEnd = run.start + run.length;
        if (run.start < begin)
            out.push_back({run.start, std::min(runEnd, begin) - run.start, run.attributes});
        // Adds the new run once, at the first run the range touches. Runs 0-5 and 5-10 with range
        // 3-8 become 0-3, 3-8 and 8-10; at the second run the output already reaches 8, past
        // begin.
        if (run.start < end && runEnd > begin && (out.empty() || out.back().start + out.back().length <= begin))
            out.push_back({begin, end - begin, attributes});
        if (runEnd > end)
            out.push_back({std::max(run.start, end), runEnd - std::max(run.start, end), run.attributes});
    }
    m_runs = std::move(out);
    normalize();
}

TextAttributes AttributedString::attributesAt(int index) const
{
    for (const Run &run : m_runs)
        if (index < run.start + run.length)
            return run.attributes;
    return m_runs.empty() ? TextAttributes() : m_runs.back().attributes;
}

void AttributedString::normalize()
{
    std::vector<Run> out;
    for (const Run &run : m_runs) {
        if (run.length <= 0)
            continue;
        if (!out.empty() && out.back().attributes == run.attributes)
            out.back().length += run.length;
        else
            out.push_back(run);
    }
    m_runs = std::move(out);
}

} // namespace qm
