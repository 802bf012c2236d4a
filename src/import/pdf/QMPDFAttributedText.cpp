/*
 * Keeps a text with its attributes as runs that are sorted, never empty and together cover the
 * text without gaps. append() and truncate() uphold this, the lookups rely on it, and
 * toAttributedString() turns the runs into drawable text.
 */
#include "import/pdf/QMPDFAttributedText.h"

#include <algorithm>

#include "import/pdf/QMPDFTextBuilder.h"

void QMPDFAttributedText::append(const QString &text, const QMPDFTextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    // Comes before the text grows, because the run starts at the old length.
    pushRun(m_runs, {int(m_text.size()), int(text.size()), attributes});
    m_text += text;
}

void QMPDFAttributedText::pushRun(std::vector<Run> &runs, const Run &run)
{
    if (!runs.empty() && runs.back().attributes == run.attributes)
        runs.back().length += run.length;
    else
        runs.push_back(run);
}

// Steps back from the first run that starts after the index: with runs at 0 and 4, index 3 gives
// run 0 and index 4 gives run 1. An index past the end gives the last run.
size_t QMPDFAttributedText::runIndexAt(int index) const
{
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                               [](int i, const Run &run) { return i < run.start; });
    return it == m_runs.begin() ? 0 : size_t(it - m_runs.begin() - 1);
}

QMPDFTextAttributes QMPDFAttributedText::attributesAt(int index) const
{
    return m_runs.empty() ? QMPDFTextAttributes() : m_runs[runIndexAt(index)].attributes;
}

void QMPDFAttributedText::truncate(int length)
{
    length = std::clamp(length, 0, int(m_text.size()));
    m_text.truncate(length);
    // Runs at or past the cut would be empty. Cutting runs 0–3 and 4–6 to length 5 keeps both and
    // shortens the second to 1.
    while (!m_runs.empty() && m_runs.back().start >= length)
        m_runs.pop_back();
    if (!m_runs.empty())
        m_runs.back().length = length - m_runs.back().start;
}

QMPDFAttributedText QMPDFAttributedText::prefix(int length) const
{
    QMPDFAttributedText result;
    for (const Run &run : m_runs) {
        int end = std::min(run.start + run.length, length);
        // False for runs that start at or after the cut.
        if (end > run.start)
            result.append(m_text.mid(run.start, end - run.start), run.attributes);
    }
    return result;
}

qm::AttributedString QMPDFAttributedText::toAttributedString() const
{
    // Each gap is drawn as a whole, with the font's pair kerning off: the text layer cannot
    // kern across runs of different spacing, so the pair kerning a kern keeps is added in.
    qm::AttributedString text;
    for (const Run &run : m_runs) {
        qm::TextAttributes attributes;
        attributes.font = run.attributes.font;
        attributes.color = run.attributes.foregroundColor.value_or(qm::Color{0, 0, 0, 1});
        attributes.kerning = false;
        for (int i = run.start; i < run.start + run.length; ++i) {
            const std::optional<double> kern = run.attributes.kern;
            double gap = kern.value_or(0);
            // A kern of exactly 0 turns pair kerning off, while none at all keeps it. A kern of 2
            // with pair kerning of -0.5 gives a gap of 1.5. The last character has no pair, and
            // texts over the length limit skip the measuring.
            if ((!kern || *kern != 0) && i + 1 < length() && length() <= QMPDFTextBuilder::kMaxKernedLength)
                gap += QMPDFTextBuilder::kerningOfString(m_text.mid(i, 2), run.attributes.font);
            attributes.kern = gap;
            text.append(m_text.mid(i, 1), attributes);
        }
    }
    return text;
}
