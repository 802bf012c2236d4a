/*
 * Maps type codes to the words shown in messages, as a bare name or with an article in front.
 */
#include "expressions/PLValueType.h"

QString PLValueTypeName(int type)
{
    switch (type) {
    case PLValueTypeUnknown: return QStringLiteral("Unknown");
    case PLValueTypeNumber: return QStringLiteral("Number");
    case PLValueTypeString: return QStringLiteral("String");
    case PLValueTypeBoolean: return QStringLiteral("Boolean");
    case PLValueTypeColor: return QStringLiteral("Color");
    case PLValueTypeGradient: return QStringLiteral("Gradient");
    case PLValueTypeShadow: return QStringLiteral("Shadow");
    case PLValueTypeImage: return QStringLiteral("Image");
    case PLValueTypePoint: return QStringLiteral("Point");
    case PLValueTypeRectangle: return QStringLiteral("Rectangle");
    case PLValueTypeSize: return QStringLiteral("Size");
    // Code 1 lands here too, since the enum goes from 0 to 2.
    default: return QStringLiteral("!ErrorType!");
    }
}

QString PLValueTypePhrase(int type)
{
    // Image is the one name given "an"; a new type that needs it must be added to this test.
    const QString format = type == PLValueTypeImage ? QStringLiteral("an %1") : QStringLiteral("a %1");
    return format.arg(PLValueTypeName(type));
}
