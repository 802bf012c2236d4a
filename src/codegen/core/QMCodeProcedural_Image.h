#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMImage;

// The shared per-element class of library images in the procedural generators.
class QMCodeProcedural_Image : public QMCodeElement {
public:
    virtual QString declarationOfImage(QMImage &image, QMCodeProcedural &code) const;
};
