/*
 * Supplies the C# statements for alpha, blend mode and transparency layers to the shared group
 * code.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Group.h"

const QMCodeSwiftCSharp_Group::Texts &QMCodeIOSMonoTouch_Group::texts() const
{
    static const Texts texts = {"context.SetAlpha(%1);", "context.SetBlendMode(%1);", "context.BeginTransparencyLayer();", "context.EndTransparencyLayer();", true};
    return texts;
}
