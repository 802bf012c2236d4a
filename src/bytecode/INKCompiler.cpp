/*
 * Turns a canvas and its library into one INKBytecode program. bytecodeWithCanvas creates a
 * compiler, runs generate and returns the bytecode that generateMainResource stored. Graphics and
 * library items are compiled by the element objects that install registers, which receive the
 * compiler as an argument. Library declarations are built last, when the other parts have made
 * their requests, yet they are written ahead of the frames and the drawing. The parts share one
 * table of identifier indexes, so the name list is taken after they are all built.
 */
#include "bytecode/INKCompiler.h"

#include <cmath>
#include <limits>

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler_Bezier.h"
#include "bytecode/INKCompiler_Color.h"
#include "bytecode/INKCompiler_Frame.h"
#include "bytecode/INKCompiler_Gradient.h"
#include "bytecode/INKCompiler_Group.h"
#include "bytecode/INKCompiler_Image.h"
#include "bytecode/INKCompiler_Oval.h"
#include "bytecode/INKCompiler_Polygon.h"
#include "bytecode/INKCompiler_Rectangle.h"
#include "bytecode/INKCompiler_Shadow.h"
#include "bytecode/INKCompiler_Star.h"
#include "bytecode/INKCompiler_Symbol.h"
#include "bytecode/INKCompiler_Variable.h"
#include "codegen/core/QMCodeProcedural_Library.h"
#include "document/QMCanvas.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// With 0, 0, 100 and 50 each number is a two-byte NumInt8, so the fragment takes 9 bytes, MakeRect
// included.
INKBytecode rectOfNumbers(double x, double y, double w, double h)
{
    return INKCompiler::op(INKInstructionMakeRect, {INKCompiler::number(x), INKCompiler::number(y),
                                                    INKCompiler::number(w), INKCompiler::number(h)});
}

// Writes the four components as they are; the colour's own colour space is not part of the
// fragment.
INKBytecode colorConstant(const qm::Color &color)
{
    return INKCompiler::op(INKInstructionMakeColor, {INKCompiler::number(color.red), INKCompiler::number(color.green),
                                                     INKCompiler::number(color.blue), INKCompiler::number(color.alpha)});
}

// The requested items of one kind in library order, each declared locally (usage 0) or by
// name (usage 4).
template <class Local, class Global>
INKBytecode declarationsOfRequested(const QMLibraryItemList &items, const QMLibraryItemSet &requests, Local local,
                                    Global global, INKCompiler &code)
{
    // The request set serves as a filter. Null entries, items that were not requested and items of
    // other usages add nothing.
    INKBytecode out;
    for (const auto &item : items) {
        if (!item || !requests.contains(item))
            continue;
        if (item->usage() == QMLibraryItemUsageOrdinary)
            out.appendData(local(item, code));
        else if (item->usage() == QMLibraryItemUsageStylebook)
            out.appendData(global(item, code));
    }
    return out;
}

} // namespace

QString INKCompiler::buildVersion()
{
    return QStringLiteral("1");
}

INKCompiler::INKCompiler(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
                         const std::shared_ptr<QMLibrary> &library, const QString &stylebookIdentifier)
    : QMCodeProcedural(canvas, selection, library, stylebookIdentifier)
{
}

void INKCompiler::install()
{
    // The static initializer runs once, so later calls register nothing again. The suffix function
    // is handed over last, after the elements it collects from are in place.
    static const bool installed = [] {
        const QString name = generatorClassName();
        const auto add = [&name](const char *modelClass, QMCodeElement::Ptr element) {
            QMCodeElement::registerElement(name, QString::fromLatin1(modelClass), std::move(element));
        };
        add("QMGraphic", std::make_shared<INKCompiler_Graphic>());
        add("QMRectangularGraphic", std::make_shared<INKCompiler_RectangularGraphic>());
        add("QMFrame", std::make_shared<INKCompiler_Frame>());
        add("QMGroup", std::make_shared<INKCompiler_Group>());
        add("QMSymbol", std::make_shared<INKCompiler_Symbol>());
        add("QMPathGraphic", std::make_shared<INKCompiler_PathGraphic>());
        add("QMBezier", std::make_shared<INKCompiler_Bezier>());
        add("QMOval", std::make_shared<INKCompiler_Oval>());
        add("QMPolygon", std::make_shared<INKCompiler_Polygon>());
        add("QMStar", std::make_shared<INKCompiler_Star>());
        add("QMRoundedRectangle", std::make_shared<INKCompiler_RoundedRectangle>());
        add("QMRectangle", std::make_shared<INKCompiler_Rectangle>());
        add("QMColor", std::make_shared<INKCompiler_Color>());
        add("QMGradient", std::make_shared<INKCompiler_Gradient>());
        add("QMShadow", std::make_shared<INKCompiler_Shadow>());
        add("QMImage", std::make_shared<INKCompiler_Image>());
        add("QMVariable", std::make_shared<INKCompiler_Variable>());
        QMCode::registerGeneratorClass(name, &INKCompiler::allIdentifierSuffixes);
        return true;
    }();
    (void)installed;
}

// Collects from the registered elements, so the set is complete after install has registered them.
QMCode::StringSet INKCompiler::allIdentifierSuffixes()
{
    StringSet suffixes = QMCodeElement::allIdentifierSuffixesOfGenerator(generatorClassName());
    suffixes.insert(QStringLiteral("Targets"));
    return suffixes;
}

std::shared_ptr<INKCompiler> INKCompiler::codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                        const GraphicSet &selection,
                                                        const std::shared_ptr<QMLibrary> &library,
                                                        const QString &stylebookIdentifier)
{
    // A null canvas gives null, which bytecodeWithCanvas passes on. Registration comes before
    // construction, so the elements are in place when generation looks them up.
    if (!canvas)
        return nullptr;
    install();
    return std::shared_ptr<INKCompiler>(new INKCompiler(canvas, selection, library, stylebookIdentifier));
}

std::shared_ptr<INKBytecode> INKCompiler::bytecodeWithCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                             const GraphicSet &selection,
                                                             const std::shared_ptr<QMLibrary> &library,
                                                             const QString &stylebookIdentifier)
{
    auto compiler = codeForCanvas(canvas, selection, library, stylebookIdentifier);
    if (!compiler)
        return nullptr;
    compiler->generate();
    return compiler->bytecode();
}

// ---- Pipeline -----------------------------------------------------------------------------------

void INKCompiler::generateMainResource()
{
    // Identifier indexes are handed out while the parts are built, so changing the build order
    // changes the numbering even if the written order stays the same.
    const INKBytecode prologue = formatPrefix();
    const INKBytecode frames = bytecodeDeclarationsOfFrames();
    // Without a root group or its element the drawing stays empty, and the program still has its
    // prologue, declarations and Halt.
    INKBytecode drawing;
    if (QMGroup *root = rootGroup())
        if (const auto *element = elementOf<INKCompiler_Group>(root))
            drawing = element->drawingOfGraphic(*root, *this);
    const INKBytecode declarations = bytecodeDeclarations();

    auto bytecode = INKBytecode::bytecode();
    for (const INKBytecode *part : std::initializer_list<const INKBytecode *>{&prologue, &declarations, &frames, &drawing})
        bytecode->appendData(*part);
    bytecode->appendInstruction(INKInstructionHalt);
    // Taken after the last part is built, so the list covers the indexes handed out by then. The
    // names stay with the bytecode object; the resource gets the raw bytes.
    bytecode->setIdentifiers(identifiersForBytecode());
    std::map<QString, std::uint32_t> indexes;
    for (auto it = m_identifierIndexes.cbegin(); it != m_identifierIndexes.cend(); ++it)
        indexes.emplace(it.key(), it.value());
    bytecode->setIdentifierIndexes(indexes);
    m_bytecode = bytecode;
    addResource(mainResource(), QMCodeResource(bytecode->data()));
}

// Returns the known index of a name or gives it the next free one: if n is free, asking for a, b
// and a again gives n, n + 1 and n. This keeps the numbering dense, which identifiersForBytecode
// checks.
std::uint32_t INKCompiler::identifierIndexForIdentifier(const QString &identifier)
{
    if (const auto it = m_identifierIndexes.constFind(identifier); it != m_identifierIndexes.cend())
        return it.value();
    registerIdentifier(identifier);
    m_identifierIndexes.insert(identifier, m_nextFreeIdentifierIndex);
    return m_nextFreeIdentifierIndex++;
}

// Inverts the name-to-index map into a list. A slot without a name is logged as a failed
// assertion, and its null string stays in the list.
QStringList INKCompiler::identifiersForBytecode() const
{
    QStringList identifiers;
    identifiers.resize(qsizetype(m_nextFreeIdentifierIndex));
    QVector<bool> filled(qsizetype(m_nextFreeIdentifierIndex), false);
    for (auto it = m_identifierIndexes.cbegin(); it != m_identifierIndexes.cend(); ++it) {
        identifiers[qsizetype(it.value())] = it.key();
        filled[qsizetype(it.value())] = true;
    }
    for (bool slot : filled)
        if (!slot)
            qm::Logger::log(QStringLiteral("ASSERT FAILED: %1").arg(QStringLiteral("Bad identifier generation!")));
    return identifiers;
}

// ---- Prologue -----------------------------------------------------------------------------------

INKBytecode INKCompiler::formatPrefix()
{
    // The canvas name is an empty string when there is no canvas. Parameters follow in the order
    // parameters() gives them.
    INKBytecode out = op(INKInstructionVersion,
                         {number(formatVersion()), string(QStringLiteral("Quillmark ") + buildVersion()),
                          string(canvas() ? canvas()->name() : QString())});
    for (const auto &parameter : parameters())
        out.appendData(parameterInstruction(parameter));
    return out;
}

// The operand order is fixed: name string, identifier reference, then lower bound, upper bound and
// default for kinds with a range, or the default alone for the others. An object that is neither a
// frame nor a library item yields an empty fragment.
INKBytecode INKCompiler::parameterInstruction(const std::shared_ptr<qm::Object> &parameter)
{
    if (auto *frame = dynamic_cast<QMFrame *>(parameter.get())) {
        // The size the frame reports for an unbounded rectangle becomes the size of the lower
        // bound. The origin is open in both directions, and the display rectangle is the default.
        const qm::Size minimum =
            frame->minimalValidSizeByInvalidatingForProposedRect(qm::Rect(0, 0, kInfinity, kInfinity));
        return op(INKInstructionParameterRect,
                  {string(frame->identifier()), identifierReference(frame->identifier()),
                   rectOfNumbers(-kInfinity, -kInfinity, minimum.width, minimum.height),
                   rectOfNumbers(kInfinity, kInfinity, kInfinity, kInfinity),
                   rectOfNumbers(frame->displayAnchorX(), frame->displayAnchorY(), frame->displayWidth(),
                                 frame->displayHeight())});
    }
    auto *item = dynamic_cast<QMLibraryItem *>(parameter.get());
    if (!item)
        return {};
    const QString &identifier = item->identifier();
    // Built ahead of the switch, so the identifier gets an index even for a type that emits
    // nothing, and then still appears in the name list.
    const INKBytecode head = join({string(identifier), identifierReference(identifier)});
    auto *variable = dynamic_cast<QMVariable *>(item);
    switch (item->type()) {
    case 2: {
        // The range is open unless the variable's kind narrows it: kind 1 runs from 0 to 100, kind
        // 2 from 0 to 1. An item that is not a variable gets the default 0.
        double lo = -kInfinity, hi = kInfinity;
        if (variable && variable->kind() == 1)
            lo = 0, hi = 100;
        else if (variable && variable->kind() == 2)
            lo = 0, hi = 1;
        return join({head, number(lo), number(hi), number(variable ? variable->doubleValue() : 0),
                     op(INKInstructionParameterNumber)});
    }
    case 3:
        return join({head, string(variable ? variable->stringValue() : QString()), op(INKInstructionParameterString)});
    case 4:
        return join({head, boolean(variable && variable->boolValue()), op(INKInstructionParameterBool)});
    case 5: {
        const auto *color = dynamic_cast<QMColor *>(item);
        return join({head, colorConstant(color ? color->nsColor() : qm::Color{}), op(INKInstructionParameterColor)});
    }
    case 6: {
        const QMLibraryItemPtr gradient = item->sharedItem();
        return join({head, INKCompiler_Gradient::valueOfGradient(gradient, true, *this),
                     op(INKInstructionParameterGradient)});
    }
    case 7: {
        const auto *shadow = dynamic_cast<QMShadow *>(item);
        // Keeps its default value when the shadow's colour is null or not a QMColor.
        qm::Color color;
        if (shadow)
            if (const auto *shadowColor = dynamic_cast<const QMColor *>(shadow->color().get()))
                color = shadowColor->nsColor();
        return join({head,
                     op(INKInstructionMakeShadow, {colorConstant(color), number(shadow ? shadow->xOffset() : 0),
                                                   number(shadow ? shadow->yOffset() : 0),
                                                   number(shadow ? shadow->blurRadius() : 0)}),
                     op(INKInstructionParameterShadow)});
    }
    case 8:
        return join({head, op(INKInstructionMakeImage, {string(identifier)}), op(INKInstructionParameterImage)});
    case 9: {
        const qm::Point p = variable ? variable->pointValue() : qm::Point{};
        return join({head, op(INKInstructionMakePoint, {number(-kInfinity), number(-kInfinity)}),
                     op(INKInstructionMakePoint, {number(kInfinity), number(kInfinity)}),
                     op(INKInstructionMakePoint, {number(p.x), number(p.y)}), op(INKInstructionParameterPoint)});
    }
    case 10: {
        // The origin is open in both directions, but the lower bound has size 1 by 1, as in the
        // size case below.
        const qm::Rect r = variable ? variable->rectValue() : qm::Rect{};
        return join({head, rectOfNumbers(-kInfinity, -kInfinity, 1, 1),
                     rectOfNumbers(kInfinity, kInfinity, kInfinity, kInfinity),
                     rectOfNumbers(r.origin.x, r.origin.y, r.size.width, r.size.height),
                     op(INKInstructionParameterRect)});
    }
    case 11: {
        const qm::Size s = variable ? variable->sizeValue() : qm::Size{};
        return join({head, op(INKInstructionMakeSize, {number(1), number(1)}),
                     op(INKInstructionMakeSize, {number(kInfinity), number(kInfinity)}),
                     op(INKInstructionMakeSize, {number(s.width), number(s.height)}), op(INKInstructionParameterSize)});
    }
    default:
        return {};
    }
}

// ---- Declarations -------------------------------------------------------------------------------

INKBytecode INKCompiler::bytecodeDeclarations()
{
    // Variables are compiled first, then shadows and gradients, then colours, because compiling
    // one item can request another that is handled later here. The fragments are kept apart and
    // written in a different order at the end, with colours ahead of the gradients and shadows.
    QMLibrary *lib = library();
    if (!lib)
        return {};
    INKBytecode variables;
    for (const auto &item : QMCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(*lib)) {
        auto variable = std::dynamic_pointer_cast<QMVariable>(item);
        // Kind 14 is left out even when it is requested.
        if (variable && variable->kind() != 14 && variableDeclarationRequests().contains(variable))
            variables.appendData(INKCompiler_Variable::declarationOfVariable(*variable, *this));
    }
    const INKBytecode shadows =
        declarationsOfRequested(lib->shadows(), shadowDeclarationRequests(), &INKCompiler_Shadow::declarationsOfShadow,
                                &INKCompiler_Shadow::globalDeclarationsOfShadow, *this);
    const INKBytecode gradients = declarationsOfRequested(lib->gradients(), gradientDeclarationRequests(),
                                                          &INKCompiler_Gradient::declarationsOfGradient,
                                                          &INKCompiler_Gradient::globalDeclarationsOfGradient, *this);
    // Last to first, each in front of the ones made before: bases come out first, and a
    // derived colour requests its base before the base is visited.
    INKBytecode colors;
    const auto ordered = QMCodeProcedural_Library::colorsOptimallyOrderedForDeclarationsFromLibrary(*lib);
    for (auto it = ordered->rbegin(); it != ordered->rend(); ++it) {
        const QMLibraryItemPtr &color = *it;
        // Tested during the visit, not in advance: a base may have become requested through a
        // derived colour compiled a step earlier.
        if (!color || !isColorRequested(*color))
            continue;
        INKBytecode declaration;
        if (color->usage() == QMLibraryItemUsageOrdinary)
            declaration = INKCompiler_Color::declarationOfColor(color, *this);
        else if (color->usage() == QMLibraryItemUsageStylebook)
            declaration = INKCompiler_Color::globalDeclarationOfColor(color, *this);
        // For the order base, derived, the loop makes derived first and then puts base in front of
        // it, so the output is base, derived again.
        declaration.appendData(colors);
        colors = declaration;
    }
    const INKBytecode images =
        declarationsOfRequested(lib->images(), imageDeclarationRequests(), &INKCompiler_Image::declarationOfImage,
                                &INKCompiler_Image::globalDeclarationOfImage, *this);

    // The needsMissing tests come after the compilation above, so a fallback that an item asks for
    // while being compiled is still included. Each fallback is written just before the real items
    // of its type.
    INKBytecode out;
    if (needsMissingColor())
        out.appendData(declarationOfMissingColorBytecode());
    out.appendData(colors);
    if (needsMissingGradient())
        out.appendData(declarationOfMissingGradientBytecode());
    out.appendData(gradients);
    if (needsMissingShadow())
        out.appendData(declarationOfMissingShadowBytecode());
    out.appendData(shadows);
    if (needsMissingImage())
        out.appendData(declarationOfMissingImageBytecode());
    out.appendData(images);
    out.appendData(variables);
    return out;
}

INKBytecode INKCompiler::declarationOfMissingColorBytecode()
{
    return join({colorConstant(qm::Color::rgb(1, 0, 0, 1)), set(QStringLiteral("missingColor"))});
}

// The operands are both colours, then both locations: black at 0 and red at 1. MakeGradient
// carries its stop count inline, so it is appended with its own function and not through op.
INKBytecode INKCompiler::declarationOfMissingGradientBytecode()
{
    return join({colorConstant(qm::Color::rgb(0, 0, 0, 1)), colorConstant(qm::Color::rgb(1, 0, 0, 1)), number(0),
                 number(1), INKBytecodeWithInstructionAndCount(INKInstructionMakeGradient, 2),
                 set(QStringLiteral("missingGradient"))});
}

// Red with offset (5, 5) and blur radius 10, in the operand order parameterInstruction uses for
// shadows.
INKBytecode INKCompiler::declarationOfMissingShadowBytecode()
{
    return join({op(INKInstructionMakeShadow,
                    {colorConstant(qm::Color::rgb(1, 0, 0, 1)), number(5), number(5), number(10)}),
                 set(QStringLiteral("missingShadow"))});
}

INKBytecode INKCompiler::declarationOfMissingImageBytecode()
{
    return join({op(INKInstructionMakeImage, {string(QStringLiteral("missingImage"))}),
                 set(QStringLiteral("missingImage"))});
}

// Declares the roots, last to first, then the nested frames from a stack, so a parent comes before
// its children. For roots R1 with children a, b and R2 with child c, the stack starts as c, a, b
// and the output is R2, R1, b, a, c; children of b would come right after b.
INKBytecode INKCompiler::bytecodeDeclarationsOfFrames()
{
    INKBytecode out;
    Graphics pending;
    const auto declare = [this, &out](const GraphicPtr &frame) {
        if (const auto *element = elementOf<INKCompiler_Graphic>(frame.get()))
            out.appendData(element->declarationOfFrame(*frame, *this));
    };
    const auto appendChildren = [this, &pending](const GraphicPtr &frame) {
        if (const Graphics *children = childrenOfFrame(*frame))
            pending.insert(pending.end(), children->begin(), children->end());
    };
    const Graphics &roots = rootFrames();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        // Children are collected before the parameter test: a root that is a parameter is already
        // in the prologue, but its nested frames still need declarations.
        appendChildren(*it);
        if (!isParameter(it->get()))
            declare(*it);
    }
    while (!pending.empty()) {
        const GraphicPtr frame = pending.back();
        pending.pop_back();
        appendChildren(frame);
        declare(frame);
    }
    return out;
}

// ---- Fragments ----------------------------------------------------------------------------------

INKBytecode INKCompiler::op(std::uint8_t code, std::initializer_list<INKBytecode> operands)
{
    // Braced lists are evaluated left to right, so names first met inside the operands get their
    // indexes in written order.
    return INKBytecodeWithInstructionAndOperandList(code, operands);
}

INKBytecode INKCompiler::join(std::initializer_list<INKBytecode> fragments)
{
    return INKBytecodeByJoining(std::vector<INKBytecode>(fragments));
}

INKBytecode INKCompiler::id(const QString &identifier)
{
    return INKBytecodeWithInstructionAndIdentifier(INKInstructionId, identifierIndexForIdentifier(identifier));
}

// Placed after the fragment that produces the value, as the fallback declarations do. It shares
// one index per name with id and identifierReference.
INKBytecode INKCompiler::set(const QString &identifier)
{
    return INKBytecodeWithInstructionAndIdentifier(INKInstructionSet, identifierIndexForIdentifier(identifier));
}

INKBytecode INKCompiler::identifierReference(const QString &identifier)
{
    return INKBytecodeWithInstructionAndIdentifier(INKInstructionIdentifier, identifierIndexForIdentifier(identifier));
}

INKBytecode INKCompiler::string(const QString &text)
{
    return INKBytecodeWithInstructionAndString(INKInstructionMakeString, text);
}

INKBytecode INKCompiler::warning(const QString &text)
{
    return INKBytecodeWithInstructionAndString(INKInstructionWarning, text);
}

INKBytecode INKCompiler::boolean(bool value)
{
    return INKBytecodeWithInstruction(value ? INKInstructionYes : INKInstructionNo);
}

// Exact, unlike the helpers below, which round first: 1.0 / 3 takes a full Num here, while
// prettyFloat2 makes it 0.33 in a NumInt16.
INKBytecode INKCompiler::number(double value)
{
    return INKBytecodeWithNumber(value);
}

// NumFloat must agree to fourteen places here, so 0.123 is stored as Num, while 0.5 still fits a
// NumInt16.
INKBytecode INKCompiler::fullPrettyFloat(double value)
{
    return INKBytecodeWithRoundedNumber(12, value);
}

INKBytecode INKCompiler::prettyFloat1(double value)
{
    return INKBytecodeWithRoundedNumber(1, value);
}

INKBytecode INKCompiler::prettyFloat2(double value)
{
    return INKBytecodeWithRoundedNumber(2, value);
}

// 2.7183 becomes 2.718, which is not whole hundredths; a float agrees with it to five places, so
// NumFloat is used.
INKBytecode INKCompiler::prettyFloat3(double value)
{
    return INKBytecodeWithRoundedNumber(3, value);
}

// The size of the value decides: a float matches 0.33333 to seven places, but not 100.12345, which
// takes Num.
INKBytecode INKCompiler::float5(double value)
{
    return INKBytecodeWithRoundedNumber(5, value);
}

INKBytecode INKCompiler::roundedMinusConstant(const INKBytecode &expression, double constant)
{
    const double d = constant - 0.5;
    if (std::fabs(d) < 0.001)
        return op(INKInstructionFloor, {expression});
    if (d < 0)
        return op(INKInstructionFloor, {op(INKInstructionAdd, {expression, prettyFloat2(-d)})});
    return op(INKInstructionFloor, {op(INKInstructionSub, {expression, prettyFloat2(d)})});
}

// The sign picks Add or Sub, so the literal is written without a minus: -12.5 becomes Sub with
// 12.5, stored as 1250. A constant smaller than 0.001 in size adds no code and returns the
// expression as it is.
INKBytecode INKCompiler::plus(const INKBytecode &expression, double constant)
{
    if (std::fabs(constant) < 0.001)
        return expression;
    if (constant > 0)
        return op(INKInstructionAdd, {expression, prettyFloat2(constant)});
    return op(INKInstructionSub, {expression, prettyFloat2(-constant)});
}
