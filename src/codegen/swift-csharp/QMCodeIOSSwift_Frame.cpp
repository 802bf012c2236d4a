/*
 * Supplies the shared frame generator with Swift's text for clipping to a rectangle.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift_Frame.h"

const QMCodeSwiftCSharp_Frame::Texts &QMCodeIOSSwift_Frame::texts() const
{
    static const Texts texts = {"CGContextClipToRect(context, %1)", true, true};
    return texts;
}
