#pragma once

#include <QSet>

#include "codegen/core/QMHighlighter.h"

// The tokeniser of the C-like target languages: line comments, directives (a "#" right after a
// line feed), words (reserved, types, declared identifiers, capitalised and other names),
// numbers, strings and at-words. It knows nothing of nesting; block comments are not
// recognised. The character right after a token never starts the next one.
class QMHighlighterProcedural : public QMHighlighter {
public:
    using QMHighlighter::QMHighlighter;

    // The class's word sets, shared by all its highlighters; empty here.
    virtual const QSet<QString> &reservedWords() const;
    virtual const QSet<QString> &types() const;

protected:
    void colorNextTokenWithColors(const QMHighlighterColors &colors) override;

private:
    bool isLineCommentAt(qsizetype position) const;
    // Colours from the cursor up to the next line feed, which is not included.
    void colorRestOfLine(const qm::Color &color);
    void colorWord(const QMHighlighterColors &colors);
    void colorNumber(const QMHighlighterColors &colors);
    void colorStringOrAtWord(const QMHighlighterColors &colors);
};
