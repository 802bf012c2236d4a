#pragma once

#include "codegen/core/QMHighlighter.h"

// Style sheets (".css" files): block comments, property names (a selector that starts with a
// letter is coloured with them, up to the first colon), at-rules with their conditions, and
// values made of parameter segments, numbers with their units and quoted texts. A step
// starts at the cursor, which rests after the last token.
class QMHighlighter_CSS : public QMHighlighter {
public:
    using QMHighlighter::QMHighlighter;

    const QMHighlighterColors &colorDictionary() const override;

protected:
    void colorNextTokenWithColors(const QMHighlighterColors &colors) override;

private:
    // From the ":" to the ";" that ends the value, or to the end of the scan.
    void colorValue(const QMHighlighterColors &colors);
};
