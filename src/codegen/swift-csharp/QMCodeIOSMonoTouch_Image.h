#pragma once

#include "codegen/core/QMCodeProcedural_Image.h"

// Images in C#: loaded by file name from the application's resources.
class QMCodeIOSMonoTouch_Image : public QMCodeProcedural_Image {
public:
    QString declarationOfImage(QMImage &image, QMCodeProcedural &code) const override;
};
