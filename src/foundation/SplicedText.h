#pragma once

#include <vector>

#include <QString>

namespace qm {

// A text held as one string with a few of its ranges replaced by other strings, and joined
// only when read whole. A long text changed in the middle by a different length reaches a
// reader that copies it anyway (the code pane, on a worker) without first being moved into
// one piece on the thread that made it.
class SplicedText {
public:
    struct Splice {
        qsizetype at = 0;     // in the base
        qsizetype length = 0; // of the base, replaced
        QString text;
    };

    SplicedText() = default;
    // The whole text in one piece.
    SplicedText(QString text); // not explicit: every string is such a text
    // Splices in order, apart from each other and within the base.
    SplicedText(QString base, std::vector<Splice> splices);

    bool isSpliced() const { return !m_splices.empty(); }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The joined text; the base itself when nothing is spliced.
    QString toString() const;
    const QString &base() const { return m_base; }
    const std::vector<Splice> &splices() const { return m_splices; }

    friend bool operator==(const SplicedText &a, const SplicedText &b) { return a.toString() == b.toString(); }

private:
    QString m_base;
    std::vector<Splice> m_splices;
    qsizetype m_size = 0;
};

} // namespace qm
