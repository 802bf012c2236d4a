#pragma once

#include "codegen/core/QMHighlighterProcedural.h"

// Swift: the Objective-C words and colours, and the words of Swift.
class QMHighlighter_SWIFT : public QMHighlighterProcedural {
public:
    using QMHighlighterProcedural::QMHighlighterProcedural;

    const QMHighlighterColors &colorDictionary() const override;
    const QSet<QString> &reservedWords() const override;
    const QSet<QString> &types() const override;
};
