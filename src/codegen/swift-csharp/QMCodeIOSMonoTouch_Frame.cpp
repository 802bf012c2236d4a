/*
 * Supplies the C# clip statement and flags that the shared frame code reads.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Frame.h"

const QMCodeSwiftCSharp_Frame::Texts &QMCodeIOSMonoTouch_Frame::texts() const
{
    static const Texts texts = {"context.ClipToRect(%1);", true, false};
    return texts;
}
