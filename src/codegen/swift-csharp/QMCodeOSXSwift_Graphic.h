#pragma once

#include "codegen/core/QMCodeProcedural_Graphic.h"

// The root of the OSXSwift classes of graphics: the shared behaviour unchanged.
class QMCodeOSXSwift_Graphic : public QMCodeProcedural_Graphic {
};
