#pragma once

#include "codegen/core/QMHighlighterProcedural.h"

// C#: its own colours on a dark grey base.
class QMHighlighter_CS : public QMHighlighterProcedural {
public:
    using QMHighlighterProcedural::QMHighlighterProcedural;

    const QMHighlighterColors &colorDictionary() const override;
    qm::Color baseColor() const override;
    const QSet<QString> &reservedWords() const override;
    const QSet<QString> &types() const override;
};
