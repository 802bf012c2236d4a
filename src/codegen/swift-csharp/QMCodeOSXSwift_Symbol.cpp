/*
 * Supplies the symbol texts, with NSRectClip as the clip.
 */
#include "codegen/swift-csharp/QMCodeOSXSwift_Symbol.h"

const QMCodeSwiftCSharp_Symbol::Texts &QMCodeOSXSwift_Symbol::texts() const
{
    static const Texts texts = {"NSRectClip(%1)", false};
    return texts;
}
