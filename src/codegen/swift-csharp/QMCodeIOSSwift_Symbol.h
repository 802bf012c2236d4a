#pragma once

#include "codegen/swift-csharp/QMCodeSwiftCSharp_Symbol.h"

// Symbol instances in IOSSwift: the shared Swift and C# behaviour with this language's statements.
class QMCodeIOSSwift_Symbol : public QMCodeSwiftCSharp_Symbol {
public:
    const Texts &texts() const override;
};
