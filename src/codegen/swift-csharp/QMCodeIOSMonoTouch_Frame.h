#pragma once

#include "codegen/swift-csharp/QMCodeSwiftCSharp_Frame.h"

// Frames in IOSMonoTouch: the shared Swift and C# behaviour with this language's statements.
class QMCodeIOSMonoTouch_Frame : public QMCodeSwiftCSharp_Frame {
public:
    const Texts &texts() const override;
};
