#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Graphic.h"
