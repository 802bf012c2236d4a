/*
 * Plugs script word sets and a borrowed colour table into the C-like tokeniser, whose scanning it
 * inherits unchanged.
 */
#pragma once

#include "codegen/core/QMHighlighterProcedural.h"

// JavaScript, in the Objective-C colours.
class QMHighlighter_JS : public QMHighlighterProcedural {
public:
    using QMHighlighterProcedural::QMHighlighterProcedural;

    const QMHighlighterColors &colorDictionary() const override;
    const QSet<QString> &reservedWords() const override;
    const QSet<QString> &types() const override;
};
