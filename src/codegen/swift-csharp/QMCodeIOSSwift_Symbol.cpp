/*
 * Supplies the UIKit clipping statement that the shared symbol code fills in.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift_Symbol.h"

const QMCodeSwiftCSharp_Symbol::Texts &QMCodeIOSSwift_Symbol::texts() const
{
    static const Texts texts = {"UIRectClip(%1)", false};
    return texts;
}
