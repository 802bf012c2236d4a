#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include <QString>

#include "platform/AttributedString.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Shadow.h"

// What the PDF text building gives a run of text.
struct QMPDFTextAttributes {
    qm::Font font;
    std::optional<qm::Color> foregroundColor;
    std::optional<qm::Color> strokeColor;
    double strokeWidth = 0;    // negative: fill and stroke; positive: stroke only
    double baselineOffset = 0;
    // Space after the character on top of the font's pair kerning; 0 switches that kerning
    // off, none keeps it.
    std::optional<double> kern;
    double expansion = 0;      // natural logarithm of the horizontal scale
    // Paragraph style: line-height multiple (0: the font's own line height) and indents.
    double lineHeightMultiple = 0;
    double headIndent = 0;
    double firstLineHeadIndent = 0;
    std::optional<qm::Shadow> shadow;

    friend bool operator==(const QMPDFTextAttributes &, const QMPDFTextAttributes &) = default;
};

// The text of a PDF text object with runs of attributes; UTF-16 ranges.
class QMPDFAttributedText {
public:
    struct Run {
        int start = 0;
        int length = 0;
        QMPDFTextAttributes attributes;
    };

    void append(const QString &text, const QMPDFTextAttributes &attributes);
    const QString &string() const { return m_text; }
    int length() const { return int(m_text.size()); }
    const std::vector<Run> &runs() const { return m_runs; }
    // Every run's shadow replaced by what the function makes of it.
    template <typename F>
    void mapShadows(F function)
    {
        for (Run &run : m_runs) {
            if (run.attributes.shadow)
                run.attributes.shadow = function(*run.attributes.shadow);
        }
    }
    // The attributes at an index (the last character's past the end); defaults when empty.
    QMPDFTextAttributes attributesAt(int index) const;
    // Changes the attributes of a range (clipped to the text) through the function; only the
    // runs the range touches are rebuilt.
    template <typename F>
    void modifyAttributes(int start, int length, F function)
    {
        start = std::max(start, 0);
        const int end = std::min(start + std::max(length, 0), int(m_text.size()));
        if (start >= end)
            return;
        const size_t first = runIndexAt(start), last = runIndexAt(end - 1);
        std::vector<Run> pieces;
        if (first > 0)
            pieces.push_back(m_runs[first - 1]);
        for (size_t r = first; r <= last; ++r) {
            const Run &run = m_runs[r];
            const int runEnd = run.start + run.length;
            const int cuts[4] = {run.start, std::max(start, run.start), std::min(end, runEnd), runEnd};
            for (int i = 0; i < 3; ++i) {
                if (cuts[i + 1] <= cuts[i])
                    continue;
                Run piece{cuts[i], cuts[i + 1] - cuts[i], run.attributes};
                if (i == 1)
                    function(piece.attributes);
                pushRun(pieces, piece);
            }
        }
        if (last + 1 < m_runs.size())
            pushRun(pieces, m_runs[last + 1]);
        const size_t from = first > 0 ? first - 1 : first, to = std::min(last + 2, m_runs.size());
        m_runs.erase(m_runs.begin() + qsizetype(from), m_runs.begin() + qsizetype(to));
        m_runs.insert(m_runs.begin() + qsizetype(from), pieces.begin(), pieces.end());
    }
    // Changes every character's attributes through function(index, attributes) in one pass.
    template <typename F>
    void mapCharacters(F function)
    {
        std::vector<Run> runs;
        for (const Run &run : m_runs) {
            for (int i = run.start; i < run.start + run.length; ++i) {
                Run piece{i, 1, run.attributes};
                function(i, piece.attributes);
                pushRun(runs, piece);
            }
        }
        m_runs = std::move(runs);
    }
    // Keeps the first length characters.
    void truncate(int length);
    // The first characters, for descriptions.
    QMPDFAttributedText prefix(int length) const;
    // Font, colour and kern, for measuring and drawing through the text layer.
    qm::AttributedString toAttributedString() const;

private:
    static void pushRun(std::vector<Run> &runs, const Run &run);
    // The run holding a character index (the last run's past the end).
    size_t runIndexAt(int index) const;

    QString m_text;
    std::vector<Run> m_runs;
};
