/*
 * Supplies the Core Graphics statements for alpha, blend mode and transparency layers that the
 * shared group code fills in.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift_Group.h"

const QMCodeSwiftCSharp_Group::Texts &QMCodeIOSSwift_Group::texts() const
{
    static const Texts texts = {"CGContextSetAlpha(context, %1)", "CGContextSetBlendMode(context, %1)", "CGContextBeginTransparencyLayer(context, nil)", "CGContextEndTransparencyLayer(context)", false};
    return texts;
}
