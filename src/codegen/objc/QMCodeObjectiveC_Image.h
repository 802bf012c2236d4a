#pragma once

#include "codegen/core/QMCodeProcedural_Image.h"

// Library images in Objective-C: loaded by name from the application bundle.
class QMCodeObjectiveC_Image : public QMCodeProcedural_Image {
public:
    QString declarationOfImage(QMImage &image, QMCodeProcedural &code) const override;
};
