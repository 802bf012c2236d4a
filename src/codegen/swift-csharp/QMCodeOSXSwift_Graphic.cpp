#include "codegen/swift-csharp/QMCodeOSXSwift_Graphic.h"
