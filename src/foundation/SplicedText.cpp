/*
 * Checks a list of replacements against a base string and joins them on request. The constructor
 * works out the joined size in advance, so toString can reserve it and copy from left to right.
 */
#include "foundation/SplicedText.h"

#include "foundation/Precondition.h"

namespace qm {

SplicedText::SplicedText(QString text) : m_base(std::move(text)), m_size(m_base.size()) {}

SplicedText::SplicedText(QString base, std::vector<Splice> splices)
    : m_base(std::move(base)), m_splices(std::move(splices)), m_size(m_base.size())
{
    qsizetype end = 0;
    for (const Splice &splice : m_splices) {
        QM_PRECONDITION(splice.at >= end && splice.length >= 0 && splice.at + splice.length <= m_base.size());
        end = splice.at + splice.length;
        // Base "abcdef" with "X" at 2 for length 3: 6 + 1 - 3 = 4, the size of "abXf".
        m_size += splice.text.size() - splice.length;
    }
}

QString SplicedText::toString() const
{
    if (m_splices.empty())
        return m_base;
    QString text;
    text.reserve(m_size);
    qsizetype from = 0;
    for (const Splice &splice : m_splices) {
        text.append(QStringView(m_base).mid(from, splice.at - from));
        text.append(splice.text);
        from = splice.at + splice.length;
    }
    text.append(QStringView(m_base).mid(from));
    return text;
}

} // namespace qm
