#pragma once

#include "codegen/core/QMHighlighterProcedural.h"

// Objective-C (".m" and ".h" files).
class QMHighlighter_M : public QMHighlighterProcedural {
public:
    using QMHighlighterProcedural::QMHighlighterProcedural;

    const QMHighlighterColors &colorDictionary() const override;
    const QSet<QString> &reservedWords() const override;
    const QSet<QString> &types() const override;

    // Built once and shared; Swift and JavaScript build on them.
    static const QMHighlighterColors &objectiveCColors();
    static const QSet<QString> &objectiveCReservedWords();
    static const QSet<QString> &objectiveCTypes();
};
