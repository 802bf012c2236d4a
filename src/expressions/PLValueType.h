#pragma once

#include <QString>

// Value types of the expression language; stored in documents as these codes.
enum PLValueType : int {
    PLValueTypeUnknown = 0,
    PLValueTypeNumber = 2,
    PLValueTypeString = 3,
    PLValueTypeBoolean = 4,
    PLValueTypeColor = 5,
    PLValueTypeGradient = 6,
    PLValueTypeShadow = 7,
    PLValueTypeImage = 8,
    PLValueTypePoint = 9,
    PLValueTypeRectangle = 10,
    PLValueTypeSize = 11,
};

// "Number", "String", ... as messages show them; "!ErrorType!" for a code that is no type.
QString PLValueTypeName(int type);
// The name with its article: "an Image", "a Number", "a Unknown".
QString PLValueTypePhrase(int type);
