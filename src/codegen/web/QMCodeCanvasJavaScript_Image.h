#pragma once

#include "codegen/core/QMCodeProcedural_Image.h"

// Images of the canvas script: an Image element with its source file.
class QMCodeCanvasJavaScript_Image : public QMCodeProcedural_Image {
public:
    QString declarationOfImage(QMImage &image, QMCodeProcedural &code) const override;
    // The page has no Stylebook object: a Stylebook image is declared like any other.
    QString usageExpressionOfImage(QMImage &image, QMVariable *variable, QMCodeProcedural &code) const override;
};
