#pragma once

#include "codegen/swift-csharp/QMCodeSwiftCSharp_Group.h"

// Groups in IOSMonoTouch: the shared Swift and C# behaviour with this language's statements.
class QMCodeIOSMonoTouch_Group : public QMCodeSwiftCSharp_Group {
public:
    const Texts &texts() const override;
};
