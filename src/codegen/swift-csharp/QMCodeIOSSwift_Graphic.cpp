#include "codegen/swift-csharp/QMCodeIOSSwift_Graphic.h"
