#pragma once

#include "codegen/core/QMHighlighter.h"

// Markup (".html" and ".svg" files): comments, document types and processing instructions;
// tags with their attribute names, quoted values and the comma-separated items of a
// parenthesised list inside a value. Text between tags keeps the base colour. A step starts
// at the cursor, which rests after the last token.
class QMHighlighter_XML : public QMHighlighter {
public:
    using QMHighlighter::QMHighlighter;

    const QMHighlighterColors &colorDictionary() const override;

protected:
    void colorNextTokenWithColors(const QMHighlighterColors &colors) override;

private:
    // Reads a tag from its "<"; false when the text ends before the tag can be coloured.
    bool colorTag(const QMHighlighterColors &colors);
};
