/*
 * Supplies the C# clip statement that the shared symbol code uses.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Symbol.h"

const QMCodeSwiftCSharp_Symbol::Texts &QMCodeIOSMonoTouch_Symbol::texts() const
{
    static const Texts texts = {"context.ClipToRect(%1);", true};
    return texts;
}
