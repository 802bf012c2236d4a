// Instructions that compute values: numbers, booleans, strings, enumerations, points, sizes,
// rectangles and transforms.
#include "bytecode/INKMachine.h"

#include <cmath>

#include "platform/Value.h"

// Handles three shapes of instruction in turn: literals, which take no operands, then two-operand
// arithmetic, then one-operand functions. Each path pushes at most one result, and when
// takeNumbers returns false the method leaves without pushing anything.
void INKMachine::numbers(std::uint8_t code, const INKInlineOperand &operand)
{
    // This is a range test, so it depends on the numeric order of the opcodes: each code up to and
    // including INKInstructionNumInt8 must be a literal whose value is already in operand.number.
    // An arithmetic opcode numbered below that bound would be pushed as a literal.
    if (code <= INKInstructionNumInt8) {
        push(INKStackItem::number(operand.number));
        return;
    }
    double v[2];
    switch (code) {
    case INKInstructionEqualNums:
    case INKInstructionAdd:
    case INKInstructionSub:
    case INKInstructionMul:
    case INKInstructionDiv:
    case INKInstructionMod:
    case INKInstructionMin:
    case INKInstructionMax:
    case INKInstructionAtan2: {
        // The names line up with the slots of v: item1 goes to v[0] and item2 to v[1]. The order
        // matters for the operations that are not symmetric, so 7 and 2 give 5 for Sub and 3.5 for
        // Div.
        if (!takeNumbers({"item1", "item2"}, v))
            return;
        const double a = v[0], b = v[1];
        switch (code) {
        case INKInstructionEqualNums: push(INKStackItem::boolean(a == b)); return;
        case INKInstructionAdd: push(INKStackItem::number(a + b)); return;
        case INKInstructionSub: push(INKStackItem::number(a - b)); return;
        case INKInstructionMul: push(INKStackItem::number(a * b)); return;
        // A zero divisor gets no special treatment. With IEEE doubles 1 / 0 pushes infinity and 0
        // / 0 pushes NaN, and later instructions have to cope with those values.
        case INKInstructionDiv: push(INKStackItem::number(a / b)); return;
        // fmod keeps the sign of the first operand, so -7 and 3 give -1, not 2. A zero divisor
        // gives NaN.
        case INKInstructionMod: push(INKStackItem::number(std::fmod(a, b))); return;
        // Any comparison with NaN is false, so Min then yields item2 and Max yields item1. For NaN
        // and 3, Min pushes 3 while Max pushes NaN.
        case INKInstructionMin: push(INKStackItem::number(a < b ? a : b)); return;
        case INKInstructionMax: push(INKStackItem::number(b > a ? b : a)); return;
        // Only Atan2 can get here, because the outer case labels admit no other code that lacks
        // its own case. item1 is the y argument and item2 the x, so 1 and 0 give pi / 2.
        default: push(INKStackItem::number(std::atan2(a, b))); return;
        }
    }
    default:
        break;
    }
    // The remaining codes need a single number, so it is taken once here and only v[0] is filled.
    // A new two-operand instruction must be added to the case list above, or it would arrive here
    // with one operand taken.
    if (!takeNumbers({"TOP"}, v))
        return;
    const double a = v[0];
    double r = 0;
    switch (code) {
    case INKInstructionUnaryMinus: r = -a; break;
    case INKInstructionFloor: r = std::floor(a); break;
    case INKInstructionCeil: r = std::ceil(a); break;
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    case INKInstructionRound: r = std::round(a); break;
    // The fraction keeps the sign of its input, so -1.25 gives -0.25. Subtracting the floor would
    // give 0.75 instead.
    case INKInstructionFrac: r = std::fmod(a, 1.0); break;
    case INKInstructionSin: r = std::sin(a); break;
    case INKInstructionCos: r = std::cos(a); break;
    case INKInstructionTan: r = std::tan(a); break;
    // Input outside the domain is not rejected: the square root of a negative number, or the
    // arcsine or arccosine of a value beyond -1 to 1, is pushed as NaN.
    case INKInstructionSqrt: r = std::sqrt(a); break;
    case INKInstructionAsin: r = std::asin(a); break;
    case INKInstructionAcos: r = std::acos(a); break;
    case INKInstructionAbs: r = std::fabs(a); break;
    default: return;
    }
    push(INKStackItem::number(r));
}

// Constants and logic are finished inside the first switch. The codes that fall out of it are the
// ordering comparisons, which take numbers but still push a boolean.
void INKMachine::booleans(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[2];
    switch (code) {
    case INKInstructionYes:
    case INKInstructionNo:
        push(INKStackItem::boolean(code == INKInstructionYes));
        return;
    case INKInstructionNot:
        // A boolean carries its value in its item type, Yes or No, and has no separate payload to
        // read. Negation is therefore a test for the No type.
        if (take({{"item", kBoolean}}, ops))
            push(INKStackItem::boolean(ops[0].itemType() == INKStackItemTypeNo));
        return;
    case INKInstructionEqualBools:
    case INKInstructionOr:
    case INKInstructionAnd: {
        if (!take({{"item1", kBoolean}, {"item2", kBoolean}}, ops))
            return;
        const bool a = ops[0].itemType() == INKStackItemTypeYes;
        const bool b = ops[1].itemType() == INKStackItemTypeYes;
        // Both operands were taken before this point, so || and && skip no bytecode here; they
        // only combine two values that are already known.
        push(INKStackItem::boolean(code == INKInstructionEqualBools ? a == b
                                   : code == INKInstructionOr       ? a || b
                                                                    : a && b));
        return;
    }
    default:
        break;
    }
    double v[2];
    // Reached by the four ordering comparisons, which test item1 against item2: 2 and 5 give true
    // for Less. If either number is NaN, all four push false, so LessOrEq is not the negation of
    // More.
    if (!takeNumbers({"item1", "item2"}, v))
        return;
    switch (code) {
    case INKInstructionLess: push(INKStackItem::boolean(v[0] < v[1])); break;
    case INKInstructionLessOrEq: push(INKStackItem::boolean(v[0] <= v[1])); break;
    case INKInstructionMore: push(INKStackItem::boolean(v[0] > v[1])); break;
    default: push(INKStackItem::boolean(v[0] >= v[1])); break;
    }
}

// Text is held through shared pointers to const QString, so an instruction cannot alter an
// existing string through them and has to build a new one for its result.
void INKMachine::strings(std::uint8_t code, const INKInlineOperand &operand)
{
    INKStackItem ops[2];
    switch (code) {
    case INKInstructionMakeString:
        push(INKStackItem::string(std::make_shared<const QString>(operand.text)));
        break;
    case INKInstructionMakeStringFromNum: {
        double v;
        if (!takeNumbers({"TOP"}, &v))
            return;
        // "%ld" of the rounded number; what no 64-bit integer holds is written as 0 or the limit.
        const std::int64_t n = std::isfinite(v) ? qm::saturatingInt64(std::round(v)) : 0;
        push(INKStackItem::string(std::make_shared<const QString>(QString::number(qlonglong(n)))));
        break;
    }
    case INKInstructionEqualStrings:
        if (take({{"item1", INKStackItemTypeString}, {"item2", INKStackItemTypeString}}, ops))
            push(INKStackItem::boolean(*ops[0].stringRef() == *ops[1].stringRef()));
        break;
    case INKInstructionConcat: {
        if (!take({{"item1", INKStackItemTypeString}, {"item2", INKStackItemTypeString}}, ops))
            return;
        // These references point into the strings held by ops, so ops must stay untouched until
        // the joined text has been built.
        const QString &a = *ops[0].stringRef();
        const QString &b = *ops[1].stringRef();
        // The length is checked before the joined string is allocated. A result of exactly
        // kINKMaxStringLength is still accepted; one unit more fails and pushes nothing.
        if (a.size() + b.size() > kINKMaxStringLength) {
            fail(QStringLiteral("ERROR Concat: the text would be longer than %1").arg(kINKMaxStringLength));
            return;
        }
        push(INKStackItem::string(std::make_shared<const QString>(a + b)));
        break;
    }
    case INKInstructionStringAccessLength:
        // QString counts UTF-16 code units, so a character outside the basic plane, such as most
        // emoji, adds 2 to the length.
        if (take({{"stringItem", INKStackItemTypeString}}, ops))
            push(INKStackItem::number(double(ops[0].stringRef()->size())));
        break;
    default:
        break;
    }
}

// The opcode picks the kind of enumeration and the inline byte supplies its value, so nothing is
// taken from the stack.
void INKMachine::enumerations(std::uint8_t code, const INKInlineOperand &operand)
{
    // The order must match the opcodes, which have to run consecutively from
    // INKInstructionEnumBlendMode: that code gives index 0 and the code two above it gives index
    // 2, the corners. The index is not checked, so callers may pass only these five codes. A new
    // kind needs its opcode and its entry at the same position.
    static constexpr INKStackItemType kKinds[] = {INKStackItemTypeBlendMode, INKStackItemTypeHorizontalTextAlignment,
                                                  INKStackItemTypeCorners, INKStackItemTypeLineJoin,
                                                  INKStackItemTypeLineCap};
    push(INKStackItem::enumeration(kKinds[code - INKInstructionEnumBlendMode], operand.byte));
}

// Points and sizes are both pairs of numbers but have distinct item types. The type named in each
// take call keeps them apart, so a size is not accepted where a point is asked for.
void INKMachine::pointsAndSizes(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[2];
    double v[2];
    switch (code) {
    case INKInstructionMakePoint:
        if (takeNumbers({"item1", "item2"}, v))
            push(INKStackItem::point({v[0], v[1]}));
        break;
    case INKInstructionMakeSize:
        if (takeNumbers({"item1", "item2"}, v))
            push(INKStackItem::size({v[0], v[1]}));
        break;
    case INKInstructionEqualPoints:
        if (take({{"item1", INKStackItemTypePoint}, {"item2", INKStackItemTypePoint}}, ops))
            push(INKStackItem::boolean(ops[0].point() == ops[1].point()));
        break;
    case INKInstructionEqualSizes:
        if (take({{"item1", INKStackItemTypeSize}, {"item2", INKStackItemTypeSize}}, ops))
            push(INKStackItem::boolean(ops[0].size() == ops[1].size()));
        break;
    case INKInstructionPointAccessX:
    case INKInstructionPointAccessY:
        if (take({{"item", INKStackItemTypePoint}}, ops))
            push(INKStackItem::number(code == INKInstructionPointAccessX ? ops[0].point().x : ops[0].point().y));
        break;
    case INKInstructionSizeAccessWidth:
    case INKInstructionSizeAccessHeight:
        if (take({{"item", INKStackItemTypeSize}}, ops))
            push(INKStackItem::number(code == INKInstructionSizeAccessWidth ? ops[0].size().width
                                                                            : ops[0].size().height));
        break;
    default:
        break;
    }
}

// Instructions with their own operand lists return from inside the first switch. This matters
// because whatever leaves it goes on to take one more rect.
void INKMachine::rects(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[3];
    switch (code) {
    case INKInstructionMakeRect: {
        double v[4];
        if (takeNumbers({"item1", "item2", "item3", "item4"}, v))
            push(INKStackItem::rect({v[0], v[1], v[2], v[3]}));
        return;
    }
    case INKInstructionEqualRects:
    case INKInstructionRectIntersectsRect: {
        if (!take({{"item1", INKStackItemTypeRect}, {"item2", INKStackItemTypeRect}}, ops))
            return;
        const qm::Rect a = ops[0].rect(), b = ops[1].rect();
        // Equality compares the standardized forms, so two rects stored differently count as equal
        // when they standardize to the same rect. The intersection test gets the operands as they
        // were stored.
        push(INKStackItem::boolean(code == INKInstructionEqualRects ? a.standardized() == b.standardized()
                                                                    : a.intersects(b)));
        return;
    }
    case INKInstructionRectInset:
    case INKInstructionRectOffset: {
        if (!take({{"item1", INKStackItemTypeRect}, {"item2", INKStackItemTypeNum}, {"item3", INKStackItemTypeNum}},
                  ops))
            return;
        const qm::Rect r = ops[0].rect();
        // item2 is the horizontal amount and item3 the vertical one, for inset and offset alike.
        const double dx = ops[1].number(), dy = ops[2].number();
        push(INKStackItem::rect(code == INKInstructionRectInset ? r.insetBy(dx, dy) : r.offsetBy(dx, dy)));
        return;
    }
    default:
        break;
    }
    // All the remaining codes read one property of a single rect, so the operand is taken once for
    // the whole group.
    if (!take({{"item", INKStackItemTypeRect}}, ops))
        return;
    const qm::Rect r = ops[0].rect();
    switch (code) {
    // The Access codes return the stored origin and size fields directly, while the Get codes
    // below go through the rect's own methods. Keep the two families separate, since a computed
    // value need not equal the stored field.
    case INKInstructionRectAccessWidth: push(INKStackItem::number(r.size.width)); break;
    case INKInstructionRectAccessHeight: push(INKStackItem::number(r.size.height)); break;
    case INKInstructionRectAccessX: push(INKStackItem::number(r.origin.x)); break;
    case INKInstructionRectAccessY: push(INKStackItem::number(r.origin.y)); break;
    case INKInstructionRectAccessOrigin: push(INKStackItem::point(r.origin)); break;
    case INKInstructionRectAccessSize: push(INKStackItem::size(r.size)); break;
    case INKInstructionRectGetWidth: push(INKStackItem::number(r.width())); break;
    case INKInstructionRectGetHeight: push(INKStackItem::number(r.height())); break;
    case INKInstructionRectGetMinX: push(INKStackItem::number(r.minX())); break;
    case INKInstructionRectGetMinY: push(INKStackItem::number(r.minY())); break;
    case INKInstructionRectGetMidX: push(INKStackItem::number(r.midX())); break;
    case INKInstructionRectGetMidY: push(INKStackItem::number(r.midY())); break;
    case INKInstructionRectGetMaxX: push(INKStackItem::number(r.maxX())); break;
    // The default stands for MaxY, so a new rect accessor needs its own case above or it would
    // silently push the maximum y.
    default: push(INKStackItem::number(r.maxY())); break;
    }
}

// Each case pushes a complete new transform. Translate, scale and rotate start from the transform
// taken as item1 and push the changed value as their result.
void INKMachine::transforms(std::uint8_t code, const INKInlineOperand &)
{
    INKStackItem ops[3];
    switch (code) {
    case INKInstructionMakeTransform: {
        double v[6];
        // The six names are in the same order as the values handed to the transform: the four
        // matrix cells first, then the translation. Reordering one list without the other would
        // mix up the cells.
        if (takeNumbers({"m11", "m12", "m21", "m22", "tX", "tY"}, v))
            push(INKStackItem::transform({v[0], v[1], v[2], v[3], v[4], v[5]}));
        break;
    }
    case INKInstructionMakeTransformIdentity:
        push(INKStackItem::transform(qm::AffineTransform::identity()));
        break;
    case INKInstructionTransformTranslate:
    case INKInstructionTransformScale: {
        if (!take({{"item1", INKStackItemTypeAffineTransform},
                   {"item2", INKStackItemTypeNum},
                   {"item3", INKStackItemTypeNum}},
                  ops))
            return;
        const qm::AffineTransform t = ops[0].transform();
        const double x = ops[1].number(), y = ops[2].number();
        push(INKStackItem::transform(code == INKInstructionTransformTranslate ? t.translated(x, y) : t.scaled(x, y)));
        break;
    }
    case INKInstructionTransformRotate:
        if (take({{"item1", INKStackItemTypeAffineTransform}, {"item2", INKStackItemTypeNum}}, ops))
            push(INKStackItem::transform(ops[0].transform().rotated(ops[1].number())));
        break;
    default:
        break;
    }
}
