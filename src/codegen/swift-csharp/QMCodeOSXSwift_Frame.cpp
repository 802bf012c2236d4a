/*
 * Supplies the frame texts: NSRectClip, no context request, and let declarations.
 */
#include "codegen/swift-csharp/QMCodeOSXSwift_Frame.h"

const QMCodeSwiftCSharp_Frame::Texts &QMCodeOSXSwift_Frame::texts() const
{
    static const Texts texts = {"NSRectClip(%1)", false, true};
    return texts;
}
