#pragma once

#include <vector>

#include <QString>

#include "platform/Color.h"
#include "platform/Font.h"

namespace qm {

// Paragraph alignment, numbered as the original platform numbers it (0 left, 1 right,
// 2 centre, 3 justified, 4 natural).
enum class TextAlignment : int { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

struct TextAttributes {
    Font font;
    Color color{0, 0, 0, 1};
    double kern = 0;         // extra space after each character, in points
    bool underline = false;
    bool kerning = true;     // the font's pair kerning

    friend bool operator==(const TextAttributes &, const TextAttributes &) = default;
};

// Text with runs of attributes and one paragraph alignment. Ranges are UTF-16 indices of
// the string, as everywhere in the model.
class AttributedString {
public:
    struct Run {
        int start = 0;
        int length = 0;
        TextAttributes attributes;
    };

    AttributedString() = default;
    AttributedString(const QString &text, const TextAttributes &attributes);

    void append(const QString &text, const TextAttributes &attributes);
    // Replaces the attributes of a range; the range is clipped to the string.
    void setAttributes(int start, int length, const TextAttributes &attributes);

    const QString &string() const { return m_text; }
    int length() const { return int(m_text.size()); }
    // Adjacent, non-empty, covering the whole string in order; equal neighbours merged.
    const std::vector<Run> &runs() const { return m_runs; }
    // The attributes at a UTF-16 index; the last run's past the end, defaults when empty.
    TextAttributes attributesAt(int index) const;

    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }

private:
    void normalize();

    QString m_text;
    std::vector<Run> m_runs;
    TextAlignment m_alignment = TextAlignment::Left;
};

} // namespace qm
