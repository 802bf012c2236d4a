/*
 * Builds the table of content-stream operators and finds entries in it by token or by callback
 * name. Each builder returns one category's operators, pairing a symbol with the function that
 * carries it out, and buildOperators joins the lists. The joined list lives in a static filled on
 * first use, and both lookups keep hashes of pointers into it. That list must not grow or move
 * afterwards, since those pointers would dangle. A handler receives nothing but the QMPDFContent,
 * so its operands and its results both pass through that object.
 */
#include "import/pdf/QMPDFOperator.h"

#include <QHash>

#include "import/pdf/QMPDFTextOperators.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFObjectOperators.h"

namespace {

// Handlers whose work comes with text, images, forms and marked content: they take their
// operands so that nothing is left over, and draw nothing yet.
template <int N>
void popOperands(QMPDFContent &content)
{
    for (int i = 0; i < N; ++i)
        content.popObject();
}

// BI, BX and EX use this. They still need a real function, because invokeInContext calls the
// handler without testing it for null.
void doNothing(QMPDFContent &) {}

// The list comes in by value, so a builder's temporary is changed in place and moved out again.
// The builders leave the category empty; this is the step that fills it.
std::vector<QMPDFOperator> withCategory(std::vector<QMPDFOperator> operators, const QString &category)
{
    for (QMPDFOperator &op : operators)
        op.setCategory(category);
    return operators;
}

} // namespace

// The quote characters ' and " are operator symbols in their own right. Tj and TJ differ by case
// alone, so symbols must be compared exactly.
std::vector<QMPDFOperator> QMPDFOperator::buildTextShowingOperators()
{
    return {{"Show Text", "Tj", "showText", QMPDFTextOperators::showText},
            {"Show Text on New Line", "'", "showTextOnNewLine", QMPDFTextOperators::showTextOnNewLine},
            {"Show Text on New Line with Spacing", "\"", "showTextOnNewLineWithSpacing",
             QMPDFTextOperators::showTextOnNewLineWithSpacing},
            {"Show Text with Individual Spacing", "TJ", "showTextWithIndividualSpacing",
             QMPDFTextOperators::showTextWithIndividualSpacing}};
}

// Nothing happens at BI; the work for the image hangs on EI, when its data has been passed.
std::vector<QMPDFOperator> QMPDFOperator::buildInlineImageOperators()
{
    return {{"Begin Inline Image", "BI", "beginInlineImage", doNothing},
            {"Inline Image", "EI", "endInlineImage", QMPDFObjectOperators::endInlineImage}};
}

// BMC and BDC share the one closing operator EMC, so a change to what either of them opens has to
// be matched in endMarkedSequence.
std::vector<QMPDFOperator> QMPDFOperator::buildMarkedContentOperators()
{
    return {{"Marked Point", "MP", "markPoint", QMPDFObjectOperators::markPoint},
            {"Marked Point With Properties", "DP", "markPointWithProperties",
             QMPDFObjectOperators::markPointWithProperties},
            {"Begin Marked Sequence", "BMC", "beginMarkedSequence", QMPDFObjectOperators::beginMarkedSequence},
            {"Begin Marked Sequence With Properties", "BDC", "beginMarkedSequenceWithProperties",
             QMPDFObjectOperators::beginMarkedSequenceWithProperties},
            {"End Marked Sequence", "EMC", "endMarkedSequence", QMPDFObjectOperators::endMarkedSequence}};
}

// An entry does not record how many operands its operator takes. Tf takes a font and a size, the
// others one number, and the handler alone decides what is popped.
std::vector<QMPDFOperator> QMPDFOperator::buildTextStateOperators()
{
    return {{"Set Character Spacing", "Tc", "setCharacterSpacing", QMPDFTextOperators::setCharacterSpacing},
            {"Set Word Spacing", "Tw", "setWordSpacing", QMPDFTextOperators::setWordSpacing},
            {"Set Horizontal Scaling", "Tz", "setHorizontalScaling", QMPDFTextOperators::setHorizontalScaling},
            {"Set Text Leading", "TL", "setLeading", QMPDFTextOperators::setLeading},
            {"Set Font", "Tf", "setFont", QMPDFTextOperators::setFont},
            {"Set Text Rendering Mode", "Tr", "setRenderingMode", QMPDFTextOperators::setRenderingMode},
            {"Set Text Rise", "Ts", "setRise", QMPDFTextOperators::setRise}};
}

// Listing these with an empty handler lets operatorForSymbol find them instead of returning null
// as for an unknown token.
std::vector<QMPDFOperator> QMPDFOperator::buildCompatibilityOperators()
{
    return {{"Begin Compatibility Section", "BX", "beginCompatibility", doNothing},
            {"End Compatibility Section", "EX", "endCompatibility", doNothing}};
}

std::vector<QMPDFOperator> QMPDFOperator::buildShadingOperators()
{
    return {{"Paint Gradient", "sh", "paintShading", QMPDFObjectOperators::paintShading}};
}

std::vector<QMPDFOperator> QMPDFOperator::buildTextPositioningOperators()
{
    return {{"Move To Next Line By", "Td", "moveToNextLineBy", QMPDFTextOperators::moveToNextLineBy},
            {"Move To Next Line with Leading", "TD", "moveToNextLineWithLeading",
             QMPDFTextOperators::moveToNextLineWithLeading},
            {"Set Text Transform", "Tm", "setTextTransform", QMPDFTextOperators::setTextTransform},
            {"Move To Next Line", "T*", "moveToNextLine", QMPDFTextOperators::moveToNextLine}};
}

std::vector<QMPDFOperator> QMPDFOperator::buildTextObjectOperators()
{
    return {{"Begin Text", "BT", "beginTextObject", QMPDFTextOperators::beginTextObject},
            {"End Text", "ET", "endTextObject", QMPDFTextOperators::endTextObject}};
}

std::vector<QMPDFOperator> QMPDFOperator::buildXObjectOperators()
{
    return {{"Load XObject", "Do", "loadXObject", QMPDFObjectOperators::loadXObject}};
}

// A new category needs a row in this array as well as a builder, or neither lookup will find its
// operators. The order of the rows is the order of knownOperators.
std::vector<QMPDFOperator> QMPDFOperator::buildOperators()
{
    using Builder = std::vector<QMPDFOperator> (*)();
    static const std::pair<const char *, Builder> builders[] = {
        {"TextShowing", buildTextShowingOperators},         {"InlineImage", buildInlineImageOperators},
        {"MarkedContent", buildMarkedContentOperators},     {"GraphicsState", buildGraphicsStateOperators},
        {"PathPainting", buildPathPaintingOperators},       {"TextState", buildTextStateOperators},
        {"Compatibility", buildCompatibilityOperators},     {"PathConstruction", buildPathConstructionOperators},
        {"Shading", buildShadingOperators},                 {"ClippingPath", buildClippingPathOperators},
        {"TextPositioning", buildTextPositioningOperators}, {"TextObject", buildTextObjectOperators},
        {"XObject", buildXObjectOperators},                 {"Color", buildColorOperators}};
    std::vector<QMPDFOperator> all;
    for (const auto &[category, build] : builders) {
        // The range-for keeps the returned temporary alive until the loop ends, so its elements
        // can be moved from.
        for (QMPDFOperator &op : withCategory(build(), QString::fromLatin1(category)))
            all.push_back(std::move(op));
    }
    return all;
}

const std::vector<QMPDFOperator> &QMPDFOperator::knownOperators()
{
    static const std::vector<QMPDFOperator> operators = buildOperators();
    return operators;
}

// Gives null for a name that no operator has. The name must be unique: insert replaces an earlier
// entry with the same key, which would hide that operator.
const QMPDFOperator *QMPDFOperator::operatorForCallbackName(const QString &name)
{
    static const QHash<QString, const QMPDFOperator *> index = [] {
        QHash<QString, const QMPDFOperator *> h;
        for (const QMPDFOperator &op : knownOperators())
            h.insert(op.callbackName(), &op);
        return h;
    }();
    return index.value(name);
}

// Gives null for a token outside the table, such as ID, d0 or d1, so the caller has to test the
// result. The match is on exact bytes: f, F and f* are three keys.
const QMPDFOperator *QMPDFOperator::operatorForSymbol(const QByteArray &symbol)
{
    // The scanner's table: one lookup per operator token.
    static const QHash<QByteArray, const QMPDFOperator *> table = [] {
        QHash<QByteArray, const QMPDFOperator *> h;
        for (const QMPDFOperator &op : knownOperators())
            h.insert(op.symbol(), &op);
        return h;
    }();
    return table.value(symbol);
}
