/*
 * Supplies the tables of built-in functions and constants, and the walks over a node tree that
 * work out its type, extent, names, equality, text and depth. The lookups go by exact name and
 * report an unknown one as null or 0, which the checks turn into error messages. The walks recurse
 * through the subnodes and put up with null ones. Only depth() keeps its own stack, because it has
 * to measure a tree before its height is known to be within kMaxDepth.
 */
#include "expressions/PLNode.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

PLNode::Ptr PLNode::nodeWithTag(int tag, PLValue value, std::vector<Ptr> subnodes)
{
    // The constructor is private, which std::make_shared could not call, hence the plain new.
    return Ptr(new PLNode(tag, std::move(value), std::move(subnodes)));
}

const std::vector<PLFunctionInfo> &PLNode::functionInfo()
{
    // Built once on first use and constant from then on, so the pointers nativeFunction() hands
    // out stay valid. The order of the entries matters: the search for a similar name takes the
    // first one that fits.
    static const std::vector<PLFunctionInfo> table = [] {
        const int N = PLValueTypeNumber;
        std::vector<PLFunctionInfo> t;
        for (const char *name : {"floor", "ceil", "round", "frac", "sin", "cos", "tan", "sqrt", "abs"})
            t.push_back({QString::fromLatin1(name), {N}, N});
        t.push_back({QStringLiteral("min"), {N, N}, N});
        t.push_back({QStringLiteral("max"), {N, N}, N});
        t.push_back({QStringLiteral("asin"), {N}, N});
        t.push_back({QStringLiteral("acos"), {N}, N});
        t.push_back({QStringLiteral("atan2"), {N, N}, N});
        t.push_back({QStringLiteral("makePoint"), {N, N}, PLValueTypePoint});
        t.push_back({QStringLiteral("makeSize"), {N, N}, PLValueTypeSize});
        t.push_back({QStringLiteral("makeGradient"), {PLValueTypeColor, PLValueTypeColor}, PLValueTypeGradient});
        t.push_back({QStringLiteral("makeRect"), {N, N, N, N}, PLValueTypeRectangle});
        t.push_back({QStringLiteral("makeColor"), {N, N, N, N}, PLValueTypeColor});
        t.push_back({QStringLiteral("makeShadow"), {PLValueTypeColor, N, N, N}, PLValueTypeShadow});
        t.push_back({QStringLiteral("stringFromNumber"), {N}, PLValueTypeString});
        return t;
    }();
    return table;
}

const std::vector<PLConstantInfo> &PLNode::constantInfo()
{
    static const std::vector<PLConstantInfo> table = [] {
        std::vector<PLConstantInfo> t;
        for (const char *name : {"yes", "YES", "true"})
            t.push_back({QString::fromLatin1(name), PLValueTypeBoolean, PLValue::boolean(true)});
        for (const char *name : {"no", "NO", "false"})
            t.push_back({QString::fromLatin1(name), PLValueTypeBoolean, PLValue::boolean(false)});
        t.push_back({QStringLiteral("PI"), PLValueTypeNumber, PLValue::number(3.141592653589793)});
        // These entries carry a type but no value, so the type checks can work with them before a
        // context has supplied anything.
        t.push_back({QStringLiteral("MISSING_COLOR"), PLValueTypeColor, PLValue()});
        t.push_back({QStringLiteral("MISSING_GRADIENT"), PLValueTypeGradient, PLValue()});
        t.push_back({QStringLiteral("MISSING_SHADOW"), PLValueTypeShadow, PLValue()});
        t.push_back({QStringLiteral("MISSING_IMAGE"), PLValueTypeImage, PLValue()});
        return t;
    }();
    return table;
}

const PLFunctionInfo *PLNode::nativeFunction(const QString &name)
{
    for (const auto &info : functionInfo())
        if (info.name == name)
            return &info;
    return nullptr;
}

const PLConstantInfo *PLNode::constant(const QString &name)
{
    for (const auto &info : constantInfo())
        if (info.name == name)
            return &info;
    return nullptr;
}

QStringList PLNode::nativeFunctions()
{
    QStringList names;
    for (const auto &info : functionInfo())
        names << info.name;
    return names;
}

// Each built-in takes at least one argument, so 0 can only mean that the name is unknown.
quint64 PLNode::arityOfNativeFunction(const QString &name)
{
    auto info = nativeFunction(name);
    return info ? info->argumentTypes.size() : 0;
}

int PLNode::returnTypeOfNativeFunction(const QString &name)
{
    auto info = nativeFunction(name);
    return info ? info->returnType : 0;
}

std::vector<int> PLNode::argumentTypesOfNativeFunction(const QString &name)
{
    auto info = nativeFunction(name);
    return info ? info->argumentTypes : std::vector<int>();
}

PLRange PLNode::positionWithSubnodes() const
{
    // Inclusive ends, as the editor's underlining expects; wide integers so that ranges
    // read from documents cannot overflow.
    __int128 start = m_position.location;
    // An empty range ends one before its start, so it adds nothing at the far end. For "1+2" the
    // plus sits at {1, 1} and its operands at {0, 1} and {2, 1}: start becomes 0, end 2, and the
    // length 3.
    __int128 end = __int128(m_position.location) + m_position.length - 1;
    for (const auto &subnode : m_subnodes) {
        if (!subnode)
            continue;
        PLRange r = subnode->positionWithSubnodes();
        // A subnode that still has the default position (0, 0) pulls the start down to 0, so nodes
        // built by hand need a position before their range means much.
        start = std::min<__int128>(start, r.location);
        end = std::max<__int128>(end, __int128(r.location) + r.length - 1);
    }
    __int128 length = std::max<__int128>(0, end - start + 1);
    return PLRange{quint64(start), quint64(std::min<__int128>(length, ~quint64(0)))};
}

// Works out the type from the tags alone, without checking operands; 0 stands for unknown. Callers
// that need a trustworthy answer run checkTypesInContext() as well.
int PLNode::typeInContext(PLContextProtocol *context) const
{
    auto sub = [&](size_t i) { return i < m_subnodes.size() && m_subnodes[i] ? m_subnodes[i]->typeInContext(context) : 0; };
    const QString name = m_value.toString();
    switch (m_nodeTag) {
    case PLNodeVariable:
        return context ? context->typeForVariable(name) : 0;
    case PLNodeCall: {
        const QString function = !m_subnodes.empty() && m_subnodes[0] ? m_subnodes[0]->value().toString() : QString();
        // The context is asked first, so a function it defines hides a built-in of the same name.
        // getReturnType() follows the same order, and the two have to agree.
        if (context && context->hasFunction(function))
            return context->typeForFunction(function);
        return returnTypeOfNativeFunction(function);
    }
    // The true branch speaks for both, which holds because checkTypesInContext() insists on equal
    // types for the two.
    case PLNodeConditional: return sub(1);
    case PLNodeFunctionName: return 0;
    case PLNodeConstant: {
        auto info = constant(name);
        return info ? info->type : 0;
    }
    case PLNodeString: return PLValueTypeString;
    // A sum has the type of its left operand, Number or String; the type check makes the right one
    // match.
    case PLNodeAdd: return sub(0);
    case PLNodeEqual: case PLNodeNotEqual: case PLNodeLess: case PLNodeLessOrEqual:
    case PLNodeGreater: case PLNodeGreaterOrEqual: case PLNodeAnd: case PLNodeOr: case PLNodeNot:
        return PLValueTypeBoolean;
    case PLNodeOrigin: return PLValueTypePoint;
    case PLNodeSize: return PLValueTypeSize;
    // Covers numbers, arithmetic other than the sum, and the accessors .x, .y, .width, .height and
    // .length. A new tag of another type needs its own case, or it would count as a Number here.
    default: return PLValueTypeNumber;
    }
}

PLNode::Ptr PLNode::depthFirstNodeWithPredicate(const std::function<bool(const PLNode &)> &predicate)
{
    // The node itself is tested before its subnodes, so the outermost match wins.
    // shared_from_this() needs a node held by a shared_ptr, as nodeWithTag() returns.
    if (predicate(*this))
        return shared_from_this();
    for (const auto &subnode : m_subnodes)
        if (subnode)
            if (auto hit = subnode->depthFirstNodeWithPredicate(predicate))
                return hit;
    return nullptr;
}

void PLNode::applyToEach(const std::function<void(PLNode &)> &function)
{
    // Runs before the subnodes are visited, so subnodes the function sets on this node are the
    // ones walked next. It must not replace the subnodes of a node higher up, whose loop is still
    // running.
    function(*this);
    for (const auto &subnode : m_subnodes)
        if (subnode)
            subnode->applyToEach(function);
}

namespace {
void collect(const PLNode &node, const std::function<bool(const PLNode &)> &wanted, QStringList &names)
{
    if (wanted(node)) {
        const QString name = node.value().toString();
        if (!names.contains(name))
            names << name;
    }
    for (const auto &subnode : node.subnodes())
        if (subnode)
            collect(*subnode, wanted, names);
}
} // namespace

QStringList PLNode::allVariablesAndExternalFunctions() const
{
    QStringList names;
    collect(*this, [](const PLNode &n) {
        // The built-in test applies to variables too: a variable node named "floor" is left out
        // just like a call to floor().
        return (n.nodeTag() == PLNodeVariable || n.nodeTag() == PLNodeFunctionName) && !nativeFunction(n.value().toString());
    }, names);
    return names;
}

QStringList PLNode::allConstants() const
{
    QStringList names;
    collect(*this, [](const PLNode &n) { return n.nodeTag() == PLNodeConstant; }, names);
    return names;
}

bool PLNode::isEquivalentTo(const PLNode &other) const
{
    if (m_nodeTag != other.m_nodeTag || !m_value.isIdentical(other.m_value)
        || m_subnodes.size() != other.m_subnodes.size())
        return false;
    for (size_t i = 0; i < m_subnodes.size(); ++i) {
        const auto &a = m_subnodes[i], &b = other.m_subnodes[i];
        // If either subnode is null, the pair matches only when both are.
        if (!a || !b ? a != b : !a->isEquivalentTo(*b))
            return false;
    }
    return true;
}

QString PLNode::labelOfTag(int tag)
{
    switch (tag) {
    case PLNodeCall: return QStringLiteral("");
    case PLNodeConditional: return QStringLiteral("if");
    case PLNodeAdd: return QStringLiteral("+");
    case PLNodeSubtract: return QStringLiteral("-");
    case PLNodeMultiply: return QStringLiteral("*");
    case PLNodeDivide: return QStringLiteral("/");
    case PLNodeRemainder: return QStringLiteral("%");
    // Differs from the "-" of subtraction, so that the two can be told apart in description().
    case PLNodeNegate: return QStringLiteral("unary-");
    case PLNodeEqual: return QStringLiteral("==");
    case PLNodeNotEqual: return QStringLiteral("!=");
    case PLNodeLess: return QStringLiteral("<");
    case PLNodeLessOrEqual: return QStringLiteral("<=");
    case PLNodeGreater: return QStringLiteral(">");
    case PLNodeGreaterOrEqual: return QStringLiteral(">=");
    case PLNodeAnd: return QStringLiteral("&&");
    case PLNodeOr: return QStringLiteral("||");
    case PLNodeNot: return QStringLiteral("!");
    case PLNodeOrigin: return QStringLiteral(".origin");
    case PLNodeSize: return QStringLiteral(".size");
    case PLNodeX: return QStringLiteral(".x");
    case PLNodeY: return QStringLiteral(".y");
    case PLNodeWidth: return QStringLiteral(".width");
    case PLNodeHeight: return QStringLiteral(".height");
    case PLNodeLength: return QStringLiteral(".length");
    default: return QString();
    }
}

QString PLNode::label() const
{
    switch (m_nodeTag) {
    case PLNodeVariable:
    case PLNodeFunctionName:
    case PLNodeConstant: return m_value.toString();
    case PLNodeNumber: return stringFromFloat(m_value.toNumber(), 14);
    case PLNodeString: return QStringLiteral("'%1'").arg(m_value.toString());
    default: return labelOfTag(m_nodeTag);
    }
}

// Writes the tree in prefix form. 1 + 2 gives "(+ 1 2)"; in 1 + 2 * 3 one operand has subnodes of
// its own, so each operand goes on a separate indented line, with "(* 2 3)" as the second.
QString PLNode::description() const
{
    switch (m_nodeTag) {
    case PLNodeVariable: case PLNodeFunctionName: case PLNodeConstant: case PLNodeNumber: case PLNodeString:
        return label();
    default: break;
    }
    bool nested = std::any_of(m_subnodes.begin(), m_subnodes.end(),
                              [](const Ptr &n) { return n && !n->subnodes().empty(); });
    QString inner;
    for (const auto &subnode : m_subnodes) {
        QString text = subnode ? subnode->description() : QStringLiteral("nil");
        // The subnode's own line breaks are indented as well, so each level shifts everything
        // below it by four more spaces.
        if (nested)
            inner += QStringLiteral("\n    ") + text.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
        else
            inner += QLatin1Char(' ') + text;
    }
    // Passing both texts to one arg() call fills the two marks in a single pass, so a "%2" inside
    // a string of the expression is not mistaken for a mark.
    return QStringLiteral("(%1%2)").arg(label(), inner);
}

int PLNode::depth() const
{
    // Iterative, so that any tree (also one built outside the parser) can be measured.
    int deepest = 0;
    std::vector<std::pair<const PLNode *, int>> stack{{this, 1}};
    while (!stack.empty()) {
        // Copied rather than referenced, since pop_back() destroys the entry. A node without
        // subnodes has depth 1.
        auto [node, d] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, d);
        for (const auto &subnode : node->m_subnodes)
            if (subnode)
                stack.push_back({subnode.get(), d + 1});
    }
    return deepest;
}
