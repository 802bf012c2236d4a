#pragma once

#include "codegen/core/QMCodeProcedural_Graphic.h"

// The root of the IOSSwift classes of graphics: the shared behaviour unchanged.
class QMCodeIOSSwift_Graphic : public QMCodeProcedural_Graphic {
};
