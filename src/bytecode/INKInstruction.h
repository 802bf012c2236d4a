#pragma once

#include <cstdint>

#include <QString>

class QMBinaryDataReader;

// The instruction codes of symbol bytecode. Every other byte value names no instruction.
enum INKInstruction : std::uint8_t {
    // Control
    INKInstructionBegin = 1,
    INKInstructionEnd = 2,
    INKInstructionHalt = 3,
    INKInstructionIdentifier = 4,
    INKInstructionId = 5,
    INKInstructionSet = 6,
    INKInstructionJump = 7,
    INKInstructionJumpIfNo = 8,
    INKInstructionIdenticalObjects = 9,
    INKInstructionComment = 10,
    INKInstructionWarning = 11,
    INKInstructionVersion = 12,
    INKInstructionSymbolDraw = 13,
    // Numbers
    INKInstructionNum = 20,
    INKInstructionNumFloat = 21,
    INKInstructionNumInt16 = 22,
    INKInstructionNumInt8 = 23,
    INKInstructionEqualNums = 24,
    INKInstructionAdd = 25,
    INKInstructionSub = 26,
    INKInstructionMul = 27,
    INKInstructionDiv = 28,
    INKInstructionMod = 29,
    INKInstructionUnaryMinus = 30,
    INKInstructionMin = 31,
    INKInstructionMax = 32,
    INKInstructionFloor = 33,
    INKInstructionCeil = 34,
    INKInstructionRound = 35,
    INKInstructionFrac = 36,
    INKInstructionSin = 37,
    INKInstructionCos = 38,
    INKInstructionTan = 39,
    INKInstructionSqrt = 40,
    INKInstructionAsin = 41,
    INKInstructionAcos = 42,
    INKInstructionAtan2 = 43,
    INKInstructionAbs = 44,
    // Booleans and comparisons
    INKInstructionYes = 50,
    INKInstructionNo = 51,
    INKInstructionEqualBools = 52,
    INKInstructionNot = 53,
    INKInstructionOr = 54,
    INKInstructionAnd = 55,
    INKInstructionLess = 56,
    INKInstructionLessOrEq = 57,
    INKInstructionMore = 58,
    INKInstructionMoreOrEq = 59,
    // Strings
    INKInstructionMakeString = 60,
    INKInstructionMakeStringFromNum = 61,
    INKInstructionEqualStrings = 62,
    INKInstructionConcat = 63,
    INKInstructionStringDraw = 64,
    INKInstructionStringBoundingRect = 65,
    INKInstructionStringAccessLength = 66,
    // Enumerations
    INKInstructionEnumBlendMode = 70,
    INKInstructionEnumHorizontalTextAlignment = 71,
    INKInstructionEnumCorners = 72,
    INKInstructionEnumLineJoin = 73,
    INKInstructionEnumLineCap = 74,
    // Points and sizes
    INKInstructionMakePoint = 80,
    INKInstructionEqualPoints = 81,
    INKInstructionPointAccessX = 82,
    INKInstructionPointAccessY = 83,
    INKInstructionMakeSize = 90,
    INKInstructionEqualSizes = 91,
    INKInstructionSizeAccessWidth = 92,
    INKInstructionSizeAccessHeight = 93,
    // Rectangles
    INKInstructionMakeRect = 100,
    INKInstructionEqualRects = 101,
    INKInstructionRectInset = 102,
    INKInstructionRectOffset = 103,
    INKInstructionRectAccessWidth = 104,
    INKInstructionRectAccessHeight = 105,
    INKInstructionRectAccessX = 106,
    INKInstructionRectAccessY = 107,
    INKInstructionRectAccessOrigin = 108,
    INKInstructionRectAccessSize = 109,
    INKInstructionRectGetWidth = 110,
    INKInstructionRectGetHeight = 111,
    INKInstructionRectGetMinX = 112,
    INKInstructionRectGetMinY = 113,
    INKInstructionRectGetMidX = 114,
    INKInstructionRectGetMidY = 115,
    INKInstructionRectGetMaxX = 116,
    INKInstructionRectGetMaxY = 117,
    INKInstructionRectIntersectsRect = 118,
    // Colours
    INKInstructionMakeColor = 120,
    INKInstructionMakePatternColor = 121,
    INKInstructionColorWithName = 122,
    INKInstructionColorWithHighlight = 123,
    INKInstructionColorWithShadow = 124,
    INKInstructionColorWithAlpha = 125,
    INKInstructionColorWithSaturation = 126,
    INKInstructionColorWithHue = 127,
    INKInstructionColorWithBrightness = 128,
    INKInstructionColorAccessAlpha = 129,
    INKInstructionColorBlend = 130,
    // Gradients
    INKInstructionMakeGradient = 135,
    INKInstructionGradientWithName = 136,
    INKInstructionGradientDrawTwoPoint = 137,
    INKInstructionGradientDrawRadial = 138,
    INKInstructionGradientDrawAngle = 139,
    // Shadows
    INKInstructionMakeShadow = 140,
    INKInstructionShadowWithName = 141,
    INKInstructionShadowAccessColor = 142,
    INKInstructionShadowAccessOffsetX = 143,
    INKInstructionShadowAccessOffsetY = 144,
    INKInstructionShadowAccessBlurRadius = 145,
    // Images
    INKInstructionMakeImage = 150,
    INKInstructionImageWithName = 151,
    INKInstructionImageAccessSize = 152,
    INKInstructionImageDrawTiled = 153,
    INKInstructionImageDrawSingle = 154,
    // Fonts
    INKInstructionMakeFont = 160,
    // Paths
    INKInstructionMakePathRect = 170,
    INKInstructionMakePathRoundedRect = 171,
    INKInstructionMakePathRoundedRectCorners = 172,
    INKInstructionMakePathOval = 173,
    INKInstructionMakePathArc = 174,
    INKInstructionMakePath = 175,
    INKInstructionMakePathByTransformingPath = 176,
    INKInstructionPathMoveTo = 177,
    INKInstructionPathAddLineTo = 178,
    INKInstructionPathAddCurveTo = 179,
    INKInstructionPathClose = 180,
    INKInstructionPathDrawFill = 181,
    INKInstructionPathDrawFillEvenOdd = 182,
    INKInstructionPathDrawStroke = 183,
    INKInstructionPathGetPathBoundingBox = 184,
    INKInstructionPathGetBoundingBox = 185,
    // Transforms
    INKInstructionMakeTransform = 189,
    INKInstructionMakeTransformIdentity = 190,
    INKInstructionTransformTranslate = 191,
    INKInstructionTransformRotate = 192,
    INKInstructionTransformScale = 193,
    // Context state
    INKInstructionContextBeginTransparencyLayer = 194,
    INKInstructionContextBeginTransparencyLayerWithRect = 195,
    INKInstructionContextEndTransparencyLayer = 196,
    INKInstructionContextSetMiterLimit = 197,
    INKInstructionContextSetLineCap = 198,
    INKInstructionContextSetLineJoin = 199,
    INKInstructionContextSetLineWidth = 200,
    INKInstructionContextSetLineDash = 201,
    INKInstructionContextSetBlendMode = 202,
    INKInstructionContextSetPatternPhase = 203,
    INKInstructionContextSetAlpha = 204,
    INKInstructionContextClip = 205,
    INKInstructionContextClipEvenOdd = 206,
    INKInstructionContextScale = 207,
    INKInstructionContextTranslate = 208,
    INKInstructionContextRotate = 209,
    INKInstructionContextConcatTransform = 210,
    INKInstructionContextSave = 211,
    INKInstructionContextRestore = 212,
    INKInstructionContextSetShadow = 213,
    INKInstructionContextUnsetShadow = 214,
    INKInstructionContextClipRect = 215,
    INKInstructionContextAccessScaleRatio = 216,
    // Symbol parameters
    INKInstructionParameterNumber = 220,
    INKInstructionParameterBool = 221,
    INKInstructionParameterString = 222,
    INKInstructionParameterRect = 223,
    INKInstructionParameterPoint = 224,
    INKInstructionParameterSize = 225,
    INKInstructionParameterColor = 226,
    INKInstructionParameterGradient = 227,
    INKInstructionParameterShadow = 228,
    INKInstructionParameterImage = 229,
};

// The name of an instruction and the number of stack operands it lists; "UNKNOWN
// INSTRUCTION" and -1 for a byte that names no instruction. The count is what the
// instruction takes from the stack, except that Comment and Warning list their text,
// SymbolDraw and MakeGradient list their two fixed operands (not the counted ones), and
// instructions that work on a path left on the stack do not count it.
struct INKInstructionInfo {
    const char *name;
    int operandCount;
};
INKInstructionInfo INKInstructionName(std::uint8_t code);
bool INKIsInstruction(std::uint8_t code);

// The inline operand that follows an instruction byte.
struct INKInlineOperand {
    enum class Kind { None, Identifier, Delta, Text, Count, Number, Byte };
    Kind kind = Kind::None;
    std::uint32_t index = 0; // identifier index or count
    std::int32_t delta = 0;
    double number = 0;       // NumInt16 already divided by 100
    std::uint8_t byte = 0;
    QString text;
};
INKInlineOperand::Kind INKInlineOperandKind(std::uint8_t code);
// Reads the inline operand of the instruction at the reader's cursor; false when the bytes
// end first or the text is no valid UTF-32 (the reader tells which).
bool INKReadInlineOperand(QMBinaryDataReader &reader, std::uint8_t code, INKInlineOperand *operand);
