#pragma once

// Base of the objects an expression can hold as a value besides numbers, strings and
// geometry: the library's colours, gradients, shadows and images. Expressions compare
// them by identity only.
class PLItem {
public:
    virtual ~PLItem() = default;
};
