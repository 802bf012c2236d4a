#include "import/pdf/QMPDFAttributedText.h"

#include <algorithm>

void QMPDFAttributedText::append(const QString &text, const QMPDFTextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    if (!m_runs.empty() && m_runs.back().attributes == attributes)
        m_runs.back().length += int(text.size());
    else
        m_runs.push_back({int(m_text.size()), int(text.size()), attributes});
    m_text += text;
}

QMPDFAttributedText QMPDFAttributedText::prefix(int length) const
{
    QMPDFAttributedText result;
    for (const Run &run : m_runs) {
        int end = std::min(run.start + run.length, length);
        if (end > run.start)
            result.append(m_text.mid(run.start, end - run.start), run.attributes);
    }
    return result;
}

qm::AttributedString QMPDFAttributedText::toAttributedString() const
{
    qm::AttributedString text;
    for (const Run &run : m_runs) {
        qm::TextAttributes attributes;
        attributes.font = run.attributes.font;
        attributes.color = run.attributes.foregroundColor.value_or(qm::Color{0, 0, 0, 1});
        attributes.kern = run.attributes.kern;
        text.append(m_text.mid(run.start, run.length), attributes);
    }
    return text;
}
