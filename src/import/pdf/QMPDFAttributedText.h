#pragma once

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
    double kern = 0;
    double expansion = 0;      // natural logarithm of the horizontal scale
    double firstLineHeadIndent = 0;
    double lineSpacing = 0;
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
    // The first characters, for descriptions.
    QMPDFAttributedText prefix(int length) const;
    // Font, colour and kern, for measuring and drawing through the text layer.
    qm::AttributedString toAttributedString() const;

private:
    QString m_text;
    std::vector<Run> m_runs;
};
