#pragma once

#include "codegen/core/QMCodeProcedural_Graphic.h"

// The root of the IOSMonoTouch classes of graphics: the shared behaviour unchanged.
class QMCodeIOSMonoTouch_Graphic : public QMCodeProcedural_Graphic {
};
