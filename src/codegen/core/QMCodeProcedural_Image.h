#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMImage;
class QMVariable;

// The shared per-element class of library images in the procedural generators.
class QMCodeProcedural_Image : public QMCodeElement {
public:
    virtual QString declarationOfImage(QMImage &image, QMCodeProcedural &code) const;
    // The variable's reference when given; else the image, requested for declaration (and
    // added to the resources).
    virtual QString usageExpressionOfImage(QMImage &image, QMVariable *variable, QMCodeProcedural &code) const;
    QString usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const override;

    static const QMCodeProcedural_Image &classOfImage(QMImage &image, QMCodeProcedural &code);
};
