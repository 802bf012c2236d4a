/*
 * Describes the instruction set and decodes what follows an instruction byte. A list of rows is
 * expanded at compile time into a table with one slot for each byte value, which answers the name
 * and operand count lookups. Separately, a switch sorts the codes by the kind of inline operand
 * they carry, and the reading function uses that kind to pick the matching reader call. A new
 * instruction therefore needs its enumerator, a row here and, if it carries inline data, a case in
 * that switch.
 */
#include "bytecode/INKInstruction.h"

#include <array>

#include "bytecode/QMBinaryDataReader.h"

namespace {

// One row of the list: the code is the slot in the table, the info is what goes into it.
struct Entry {
    std::uint8_t code;
    INKInstructionInfo info;
};

// The codes must equal the enumerators in the header, since nothing ties the two together at
// compile time. Names are the enumerators without their prefix, except for code 12. The number is
// the listed stack operand count and leaves out inline data: Num has 0 although a number follows
// it in the bytes. Gaps between the groups, such as 14 to 19, are bytes that name no instruction.
constexpr Entry kEntries[] = {
    {1, {"Begin", 0}},
    {2, {"End", 0}},
    {3, {"Halt", 0}},
    {4, {"Identifier", 0}},
    {5, {"Id", 0}},
    {6, {"Set", 1}},
    {7, {"Jump", 0}},
    {8, {"JumpIfNo", 1}},
    {9, {"IdenticalObjects", 2}},
    {10, {"Comment", 1}},
    {11, {"Warning", 1}},
    {12, {"// Version", 3}},
    {13, {"SymbolDraw", 2}},
    {20, {"Num", 0}},
    {21, {"NumFloat", 0}},
    {22, {"NumInt16", 0}},
    {23, {"NumInt8", 0}},
    {24, {"EqualNums", 2}},
    {25, {"Add", 2}},
    {26, {"Sub", 2}},
    {27, {"Mul", 2}},
    {28, {"Div", 2}},
    {29, {"Mod", 2}},
    {30, {"UnaryMinus", 1}},
    {31, {"Min", 2}},
    {32, {"Max", 2}},
    {33, {"Floor", 1}},
    {34, {"Ceil", 1}},
    {35, {"Round", 1}},
    {36, {"Frac", 1}},
    {37, {"Sin", 1}},
    {38, {"Cos", 1}},
    {39, {"Tan", 1}},
    {40, {"Sqrt", 1}},
    {41, {"Asin", 1}},
    {42, {"Acos", 1}},
    {43, {"Atan2", 2}},
    {44, {"Abs", 1}},
    {50, {"Yes", 0}},
    {51, {"No", 0}},
    {52, {"EqualBools", 2}},
    {53, {"Not", 1}},
    {54, {"Or", 2}},
    {55, {"And", 2}},
    {56, {"Less", 2}},
    {57, {"LessOrEq", 2}},
    {58, {"More", 2}},
    {59, {"MoreOrEq", 2}},
    {60, {"MakeString", 0}},
    {61, {"MakeStringFromNum", 1}},
    {62, {"EqualStrings", 2}},
    {63, {"Concat", 2}},
    {64, {"StringDraw", 5}},
    {65, {"StringBoundingRect", 4}},
    {66, {"StringAccessLength", 1}},
    {70, {"EnumBlendMode", 0}},
    {71, {"EnumHorizontalTextAlignment", 0}},
    {72, {"EnumCorners", 0}},
    {73, {"EnumLineJoin", 0}},
    {74, {"EnumLineCap", 0}},
    {80, {"MakePoint", 2}},
    {81, {"EqualPoints", 2}},
    {82, {"PointAccessX", 1}},
    {83, {"PointAccessY", 1}},
    {90, {"MakeSize", 2}},
    {91, {"EqualSizes", 2}},
    {92, {"SizeAccessWidth", 1}},
    {93, {"SizeAccessHeight", 1}},
    {100, {"MakeRect", 4}},
    {101, {"EqualRects", 2}},
    {102, {"RectInset", 3}},
    {103, {"RectOffset", 3}},
    {104, {"RectAccessWidth", 1}},
    {105, {"RectAccessHeight", 1}},
    {106, {"RectAccessX", 1}},
    {107, {"RectAccessY", 1}},
    {108, {"RectAccessOrigin", 1}},
    {109, {"RectAccessSize", 1}},
    {110, {"RectGetWidth", 1}},
    {111, {"RectGetHeight", 1}},
    {112, {"RectGetMinX", 1}},
    {113, {"RectGetMinY", 1}},
    {114, {"RectGetMidX", 1}},
    {115, {"RectGetMidY", 1}},
    {116, {"RectGetMaxX", 1}},
    {117, {"RectGetMaxY", 1}},
    {118, {"RectIntersectsRect", 2}},
    {120, {"MakeColor", 4}},
    {121, {"MakePatternColor", 1}},
    {122, {"ColorWithName", 1}},
    {123, {"ColorWithHighlight", 2}},
    {124, {"ColorWithShadow", 2}},
    {125, {"ColorWithAlpha", 2}},
    {126, {"ColorWithSaturation", 2}},
    {127, {"ColorWithHue", 2}},
    {128, {"ColorWithBrightness", 2}},
    {129, {"ColorAccessAlpha", 1}},
    {130, {"ColorBlend", 3}},
    {135, {"MakeGradient", 2}},
    {136, {"GradientWithName", 1}},
    {137, {"GradientDrawTwoPoint", 5}},
    {138, {"GradientDrawRadial", 7}},
    {139, {"GradientDrawAngle", 2}},
    {140, {"MakeShadow", 4}},
    {141, {"ShadowWithName", 1}},
    {142, {"ShadowAccessColor", 1}},
    {143, {"ShadowAccessOffsetX", 1}},
    {144, {"ShadowAccessOffsetY", 1}},
    {145, {"ShadowAccessBlurRadius", 1}},
    {150, {"MakeImage", 1}},
    {151, {"ImageWithName", 1}},
    {152, {"ImageAccessSize", 1}},
    {153, {"ImageDrawTiled", 5}},
    {154, {"ImageDrawSingle", 5}},
    {160, {"MakeFont", 2}},
    {170, {"MakePathRect", 1}},
    {171, {"MakePathRoundedRect", 2}},
    {172, {"MakePathRoundedRectCorners", 3}},
    {173, {"MakePathOval", 1}},
    {174, {"MakePathArc", 5}},
    {175, {"MakePath", 0}},
    {176, {"MakePathByTransformingPath", 2}},
    {177, {"PathMoveTo", 2}},
    {178, {"PathAddLineTo", 2}},
    {179, {"PathAddCurveTo", 6}},
    {180, {"PathClose", 0}},
    {181, {"PathDrawFill", 1}},
    {182, {"PathDrawFillEvenOdd", 1}},
    {183, {"PathDrawStroke", 1}},
    {184, {"PathGetPathBoundingBox", 1}},
    {185, {"PathGetBoundingBox", 1}},
    {189, {"MakeTransform", 6}},
    {190, {"MakeTransformIdentity", 0}},
    {191, {"TransformTranslate", 3}},
    {192, {"TransformRotate", 2}},
    {193, {"TransformScale", 3}},
    {194, {"ContextBeginTransparencyLayer", 0}},
    {195, {"ContextBeginTransparencyLayerWithRect", 1}},
    {196, {"ContextEndTransparencyLayer", 0}},
    {197, {"ContextSetMiterLimit", 1}},
    {198, {"ContextSetLineCap", 1}},
    {199, {"ContextSetLineJoin", 1}},
    {200, {"ContextSetLineWidth", 1}},
    {201, {"ContextSetLineDash", 3}},
    {202, {"ContextSetBlendMode", 1}},
    {203, {"ContextSetPatternPhase", 2}},
    {204, {"ContextSetAlpha", 1}},
    {205, {"ContextClip", 0}},
    {206, {"ContextClipEvenOdd", 0}},
    {207, {"ContextScale", 2}},
    {208, {"ContextTranslate", 2}},
    {209, {"ContextRotate", 1}},
    {210, {"ContextConcatTransform", 1}},
    {211, {"ContextSave", 0}},
    {212, {"ContextRestore", 0}},
    {213, {"ContextSetShadow", 1}},
    {214, {"ContextUnsetShadow", 0}},
    {215, {"ContextClipRect", 1}},
    {216, {"ContextAccessScaleRatio", 0}},
    {220, {"ParameterNumber", 5}},
    {221, {"ParameterBool", 3}},
    {222, {"ParameterString", 3}},
    {223, {"ParameterRect", 5}},
    {224, {"ParameterPoint", 5}},
    {225, {"ParameterSize", 5}},
    {226, {"ParameterColor", 3}},
    {227, {"ParameterGradient", 3}},
    {228, {"ParameterShadow", 3}},
    {229, {"ParameterImage", 3}},
};

// The count is -1 and not 0, because 0 is a real count, as for Begin or Halt; INKIsInstruction
// tells the two apart by the sign.
constexpr INKInstructionInfo kUnknown{"UNKNOWN INSTRUCTION", -1};

// Every slot is first set to unknown. Value initialisation alone would leave a null name and a
// count of 0, and an unused byte would then pass for an instruction. The rows are written over
// that, so if two shared a code, the later one would win.
constexpr std::array<INKInstructionInfo, 256> makeTable()
{
    std::array<INKInstructionInfo, 256> table{};
    for (auto &info : table)
        info = kUnknown;
    for (const Entry &e : kEntries)
        table[e.code] = e.info;
    return table;
}

// With 256 slots any 8-bit code is a valid index, so the lookups below need no range check.
constexpr std::array<INKInstructionInfo, 256> kTable = makeTable();

// Stops the build when a row is added or dropped without updating the number. It counts rows only,
// so a mistyped or repeated code still passes.
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == 169, "the instruction set has 169 instructions");

} // namespace

INKInstructionInfo INKInstructionName(std::uint8_t code)
{
    return kTable[code];
}

bool INKIsInstruction(std::uint8_t code)
{
    return kTable[code].operandCount >= 0;
}

// The kind fixes how many bytes the decoder consumes, so a code listed under the wrong kind would
// put the reader out of step for everything after it.
INKInlineOperand::Kind INKInlineOperandKind(std::uint8_t code)
{
    using Kind = INKInlineOperand::Kind;
    switch (code) {
    case INKInstructionIdentifier:
    case INKInstructionId:
    // Set has both an inline identifier and one stack operand; the two are independent.
    case INKInstructionSet:
        return Kind::Identifier;
    case INKInstructionJump:
    case INKInstructionJumpIfNo:
        return Kind::Delta;
    case INKInstructionComment:
    case INKInstructionWarning:
    case INKInstructionMakeString:
        return Kind::Text;
    // For these two the inline number is a count that comes on top of the two operands listed in
    // the table.
    case INKInstructionSymbolDraw:
    case INKInstructionMakeGradient:
        return Kind::Count;
    case INKInstructionNum:
    case INKInstructionNumFloat:
    case INKInstructionNumInt16:
    case INKInstructionNumInt8:
        return Kind::Number;
    case INKInstructionEnumBlendMode:
    case INKInstructionEnumHorizontalTextAlignment:
    case INKInstructionEnumCorners:
    case INKInstructionEnumLineJoin:
    case INKInstructionEnumLineCap:
        return Kind::Byte;
    // Bytes that name no instruction also land here, so callers that must reject them have to ask
    // INKIsInstruction.
    default:
        return Kind::None;
    }
}

// Expects the cursor just past the instruction byte. Only the kind and the one field belonging to
// it are written, so a reused operand keeps old values in its other fields. After a false return
// the kind is already set but its value is not.
bool INKReadInlineOperand(QMBinaryDataReader &reader, std::uint8_t code, INKInlineOperand *operand)
{
    using Kind = INKInlineOperand::Kind;
    operand->kind = INKInlineOperandKind(code);
    switch (operand->kind) {
    // Nothing is read, and this is a success even for an unknown byte. The dump therefore logs
    // such a byte by its placeholder name and carries on with the next one.
    case Kind::None:
        return true;
    case Kind::Identifier:
    case Kind::Count:
        if (auto v = reader.readUnsignedInteger()) {
            operand->index = *v;
            return true;
        }
        return false;
    case Kind::Delta:
        if (auto v = reader.readSignedInteger()) {
            operand->delta = *v;
            return true;
        }
        return false;
    case Kind::Text:
        if (auto v = reader.readString()) {
            operand->text = std::move(*v);
            return true;
        }
        return false;
    case Kind::Byte:
        if (auto v = reader.readByte()) {
            operand->byte = *v;
            return true;
        }
        return false;
    // The kind alone does not give the encoding of a number, so this case leaves the switch and
    // the code is examined again below.
    case Kind::Number:
        break;
    }
    // Stays empty when a read fails, so the four encodings share one check at the end.
    std::optional<double> number;
    switch (code) {
    case INKInstructionNum:
        number = reader.readNumber();
        break;
    case INKInstructionNumFloat:
        if (auto f = reader.readNumberFloat())
            number = double(*f);
        break;
    case INKInstructionNumInt16:
        if (auto h = reader.readNumberInt16())
            number = double(*h) / 100.0;
        break;
    // Only NumInt8 gets here, as the kind function lists four number codes and three are handled
    // above. A further number code without its own case would be read as a single-byte number.
    default:
        if (auto b = reader.readNumberInt8())
            number = double(*b);
        break;
    }
    if (!number)
        return false;
    operand->number = *number;
    return true;
}
