// Structure and type checks, and the inference of argument types, of PLNode.
#include "expressions/PLNode.h"

#include "foundation/Precondition.h"

namespace {

// Stands for "nothing known yet" in the inference, which narrows it by intersection. A type code
// missing from this list would be dropped by those intersections and could not be inferred for a
// conditional or a comparison.
const PLTypeSet &allTypes()
{
    static const PLTypeSet all{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    return all;
}

PLTypeSet intersection(const PLTypeSet &a, const PLTypeSet &b)
{
    PLTypeSet result;
    for (int t : a)
        if (b.count(t))
            result.insert(t);
    return result;
}

// A call without a name node gives an empty name, which matches no built-in.
QString functionNameOf(const PLNode &call)
{
    return !call.subnodes().empty() && call.subnodes()[0] ? call.subnodes()[0]->value().toString() : QString();
}

// Marks the whole subexpression, from its first operand to its last, whereas the structure errors
// below mark only the call node's own position.
PLError errorAt(const PLNode &node, const QString &message)
{
    return PLError(node.positionWithSubnodes(), node.source(), message);
}

} // namespace

// Each output pointer may be null when the caller does not want that answer. An unknown function
// gives type 0, arity 0 and no argument types.
void PLNode::getReturnType(int *returnType, quint64 *arity, std::vector<int> *argumentTypes,
                           PLContextProtocol *context) const
{
    QM_ASSERT_MESSAGE(m_nodeTag == PLNodeCall, "This node is not a function call.");
    const QString name = functionNameOf(*this);
    int type;
    std::vector<int> types;
    // Type and arguments must come from the same place: if the context knows the name, it answers
    // both, even where a built-in has the same name.
    if (context && context->hasFunction(name)) {
        type = context->typeForFunction(name);
        types = context->argumentTypesForFunction(name);
    } else {
        type = returnTypeOfNativeFunction(name);
        types = argumentTypesOfNativeFunction(name);
    }
    if (returnType)
        *returnType = type;
    if (arity)
        *arity = types.size();
    if (argumentTypes)
        *argumentTypes = std::move(types);
}

// Compares in lower case and accepts a built-in when either name begins or ends with the other, so
// "rect" leads to makeRect and "sinus" to sin. The first hit in table order wins: "tan2" gives
// tan, although atan2 further down would fit too.
std::optional<QString> PLNode::bestAlternativeFunctionIdentifierForIdentifier(const QString &name,
                                                                              PLContextProtocol *)
{
    const QString q = name.toLower();
    std::optional<QString> candidate;
    for (const auto &info : functionInfo()) {
        const QString n = info.name.toLower();
        if (n.startsWith(q) || n.endsWith(q) || q.startsWith(n) || q.endsWith(n)) {
            candidate = info.name;
            break;
        }
    }
    // These two keywords override the hit from the loop and catch names it misses: "rectangle"
    // neither begins nor ends with "makerect", nor the other way round, and "rgba" resembles no
    // built-in.
    if (q.contains(QLatin1String("rectangle")))
        return QStringLiteral("makeRect");
    if (q.contains(QLatin1String("rgb")))
        return QStringLiteral("makeColor");
    return candidate;
}

// Only calls have anything to check here: that the function exists and gets the right number of
// arguments. A node is checked before its subnodes, so in a nested call the outer error is
// reported first.
std::optional<PLError> PLNode::checkStructureInContext(PLContextProtocol *context) const
{
    if (m_nodeTag == PLNodeCall) {
        int returnType = 0;
        quint64 arity = 0;
        getReturnType(&returnType, &arity, nullptr, context);
        const QString name = functionNameOf(*this);
        // The first subnode is the function name, not an argument: min(1) has two subnodes, hence
        // a count of 1 against an arity of 2.
        const quint64 count = m_subnodes.empty() ? 0 : m_subnodes.size() - 1;
        // A return type of 0 is the sign of an unknown function. This test must precede the count,
        // or an unknown name would be reported as having the wrong number of arguments.
        if (returnType == 0) {
            auto suggestion = bestAlternativeFunctionIdentifierForIdentifier(name, context);
            QString message = suggestion
                ? QStringLiteral("Unknown function '%1', did you mean '%2'?").arg(name, *suggestion)
                : QStringLiteral("Unknown function '%1'").arg(name);
            return PLError(m_position, m_source, message);
        }
        if (count != arity)
            return PLError(m_position, m_source,
                           QStringLiteral("Function %1 should have %2 arguments, but has %3").arg(name).arg(arity).arg(count));
    }
    for (const auto &subnode : m_subnodes)
        if (subnode)
            if (auto error = subnode->checkStructureInContext(context))
                return error;
    return std::nullopt;
}

// Subnodes go first, so the error reported is the innermost and leftmost one, and by the time a
// node compares its operand types those operands have passed their own checks.
std::optional<PLError> PLNode::checkTypesInContext(PLContextProtocol *context) const
{
    for (const auto &subnode : m_subnodes)
        if (subnode)
            if (auto error = subnode->checkTypesInContext(context))
                return error;

    const size_t count = m_subnodes.size();
    auto sub = [&](size_t i) -> const PLNode * { return i < count ? m_subnodes[i].get() : nullptr; };
    // A missing operand has type 0, the same as an unknown one, so the comparisons with a fixed
    // type below reject it.
    auto type = [&](size_t i) { return sub(i) ? sub(i)->typeInContext(context) : 0; };
    // An error at an operand that is missing (a malformed tree) falls back to this node.
    auto at = [&](size_t i, const QString &message) { return errorAt(sub(i) ? *sub(i) : *this, message); };
    const QString shouldBeNumber = QStringLiteral("This expression should be a Number, but it is %1");
    const QString shouldBeBoolean = QStringLiteral("This expression should be a Boolean (logical value), but it is %1");

    switch (m_nodeTag) {
    case PLNodeVariable: {
        const QString name = m_value.toString();
        // Comes before the variable lookup, so a built-in name such as "min" is refused as a
        // variable even if the context has a variable called that.
        if ((context && context->hasFunction(name)) || nativeFunction(name))
            return errorAt(*this, QStringLiteral("'%1' is a function, you cannot use it as a variable").arg(name));
        if (context && context->hasVariable(name))
            return std::nullopt;
        // Only for an unknown name: the search walks every item.
        auto suggestion = context ? context->closestAvailableIdentifierForIdentifier(name) : std::nullopt;
        return errorAt(*this, suggestion ? QStringLiteral("Unknown variable '%1', did you mean '%2'?").arg(name, *suggestion)
                                         : QStringLiteral("Unknown variable '%1'").arg(name));
    }
    case PLNodeCall: {
        std::vector<int> argumentTypes;
        getReturnType(nullptr, nullptr, &argumentTypes, context);
        for (size_t i = 1; i < count; ++i) {
            // Subnode 0 is the name, so argument i is compared with type i - 1: in makeShadow the
            // colour is subnode 1 and is held against the first entry. An argument beyond the list
            // has an expected type of 0.
            const int expected = i - 1 < argumentTypes.size() ? argumentTypes[i - 1] : 0;
            const int actual = type(i);
            if (actual != expected)
                return at(i, QStringLiteral("This function argument should be %1, but it is %2")
                                 .arg(PLValueTypePhrase(expected), PLValueTypePhrase(actual)));
        }
        return std::nullopt;
    }
    case PLNodeConditional:
        if (type(0) != PLValueTypeBoolean)
            return at(0, shouldBeBoolean.arg(PLValueTypePhrase(type(0))));
        // typeInContext() reports only the true branch, so without this test a false branch of
        // another type would go unnoticed by the nodes above.
        if (type(1) != type(2))
            return errorAt(*this, QStringLiteral("The true option is %1, the false option is %2. Both options must be of the same type.")
                                      .arg(PLValueTypePhrase(type(1)), PLValueTypePhrase(type(2))));
        return std::nullopt;
    case PLNodeAdd: {
        // The left operand decides what the sum is. With a Number on the left the right must be a
        // Number; with a String on the left it must be a String.
        const int left = type(0), right = type(1);
        if (left != PLValueTypeNumber && left != PLValueTypeString)
            return at(0, QStringLiteral("This expression should be a Number or String, but it is %1").arg(PLValueTypePhrase(left)));
        if (left == PLValueTypeNumber) {
            if (right != PLValueTypeNumber)
                return at(1, shouldBeNumber.arg(PLValueTypePhrase(right)));
            return std::nullopt;
        }
        if (right != PLValueTypeNumber && right != PLValueTypeString)
            return at(1, QStringLiteral("This expression should be a String or a Number, but it is %1").arg(PLValueTypePhrase(right)));
        // A Number was let through the test above only to get this more helpful message: 'a' + 1
        // fails here with the advice to convert the number.
        if (right == PLValueTypeNumber)
            return at(1, QStringLiteral("Use the stringFromNumber() function to convert this %1 to a String").arg(PLValueTypeName(right)));
        return std::nullopt;
    }
    case PLNodeSubtract: case PLNodeMultiply: case PLNodeDivide: case PLNodeRemainder:
    case PLNodeLess: case PLNodeLessOrEqual: case PLNodeGreater: case PLNodeGreaterOrEqual:
        if (type(0) != PLValueTypeNumber)
            return at(0, shouldBeNumber.arg(PLValueTypePhrase(type(0))));
        if (type(1) != PLValueTypeNumber)
            return at(1, shouldBeNumber.arg(PLValueTypePhrase(type(1))));
        return std::nullopt;
    case PLNodeNegate:
        if (type(0) != PLValueTypeNumber)
            return at(0, shouldBeNumber.arg(PLValueTypePhrase(type(0))));
        return std::nullopt;
    case PLNodeEqual: case PLNodeNotEqual:
        // Equality works for two operands of the same type, whatever that type is; there is no
        // list of comparable types.
        if (type(0) != type(1))
            return errorAt(*this, QStringLiteral("Left expression is %1, right expression is %2. Cannot compare expressions of different types")
                                      .arg(PLValueTypePhrase(type(0)), PLValueTypePhrase(type(1))));
        return std::nullopt;
    case PLNodeAnd: case PLNodeOr:
        if (type(0) != PLValueTypeBoolean)
            return at(0, shouldBeBoolean.arg(PLValueTypePhrase(type(0))));
        if (type(1) != PLValueTypeBoolean)
            return at(1, shouldBeBoolean.arg(PLValueTypePhrase(type(1))));
        return std::nullopt;
    case PLNodeNot:
        if (type(0) != PLValueTypeBoolean)
            return at(0, shouldBeBoolean.arg(PLValueTypePhrase(type(0))));
        return std::nullopt;
    default: break;
    }

    // The accessors share one shape, a single operand with a few permitted types, so a table
    // replaces a case for each. The messages are Latin-1 text with one mark for the actual type.
    struct AccessorRule {
        int tag;
        std::initializer_list<int> allowed;
        const char *message;
    };
    // An initializer_list refers to its elements without owning them; as the table is static, the
    // arrays behind the lists live as long as it does.
    static const AccessorRule rules[] = {
        {PLNodeOrigin, {PLValueTypeRectangle}, "To get the origin point, this expression should be a Rectangle, but it is %1"},
        {PLNodeSize, {PLValueTypeRectangle}, "To get the size, this expression should be a Rectangle, but it is %1"},
        {PLNodeX, {PLValueTypeRectangle, PLValueTypePoint}, "To get x, this expression should be a Point or Rectangle, but it is %1"},
        {PLNodeY, {PLValueTypeRectangle, PLValueTypePoint}, "To get y, this expression should be a Point or Rectangle, but it is %1"},
        {PLNodeWidth, {PLValueTypeRectangle, PLValueTypeSize}, "To get the width, this expression should be a Size or Rectangle, but it is %1"},
        {PLNodeHeight, {PLValueTypeRectangle, PLValueTypeSize}, "To get the height, this expression should be a Size or Rectangle, but it is %1"},
        {PLNodeLength, {PLValueTypeString}, "This expression should be a String, but it is %1"},
    };
    for (const auto &rule : rules) {
        if (rule.tag != m_nodeTag)
            continue;
        const int operand = type(0);
        for (int allowed : rule.allowed)
            if (operand == allowed)
                return std::nullopt;
        return at(0, QString::fromLatin1(rule.message).arg(PLValueTypePhrase(operand)));
    }
    // Reached by tags without a rule, such as numbers, strings, constants and function names,
    // which have nothing to check by themselves.
    return std::nullopt;
}

// Gives the types a node could have, judging by what is known of the variables so far. It looks
// upwards from the operands, while inferFreeVariableIdentifiers() passes limits downwards.
PLTypeSet PLNode::typeSetInContext(PLContextProtocol *context, const std::map<QString, PLTypeSet> &argumentTypeSetDict) const
{
    auto sub = [&](size_t i) { return i < m_subnodes.size() ? m_subnodes[i].get() : nullptr; };
    switch (m_nodeTag) {
    case PLNodeVariable: {
        auto it = argumentTypeSetDict.find(m_value.toString());
        // A variable not in the dictionary may still be anything. The context is not asked for its
        // type.
        return it != argumentTypeSetDict.end() ? it->second : allTypes();
    }
    case PLNodeAdd:
        return sub(0) ? sub(0)->typeSetInContext(context, argumentTypeSetDict) : allTypes();
    case PLNodeConditional:
        if (!sub(1) || !sub(2))
            return allTypes();
        // Both branches must share a type, so only what both can be remains; an empty set means
        // that no type fits.
        return intersection(sub(1)->typeSetInContext(context, argumentTypeSetDict),
                            sub(2)->typeSetInContext(context, argumentTypeSetDict));
    default: {
        const int type = typeInContext(context);
        // Type 0, as for a call to an unknown function, says nothing about the node and therefore
        // must not narrow anything.
        return type != 0 ? PLTypeSet{type} : allTypes();
    }
    }
}

// Makes one pass from the top down. Each variable met adds one entry to both lists, which stay
// parallel, with the types its place in the expression permits; a name used twice is listed twice.
void PLNode::inferFreeVariableIdentifiers(QStringList &identifiers, std::vector<PLTypeSet> &types,
                                          PLContextProtocol *context,
                                          const std::map<QString, PLTypeSet> &dict,
                                          const PLTypeSet &forNodeTypes) const
{
    auto sub = [&](size_t i) { return i < m_subnodes.size() ? m_subnodes[i].get() : nullptr; };
    auto walk = [&](size_t i, const PLTypeSet &allowed) {
        if (auto node = sub(i))
            node->inferFreeVariableIdentifiers(identifiers, types, context, dict, allowed);
    };
    auto typeSet = [&](size_t i) { return sub(i) ? sub(i)->typeSetInContext(context, dict) : allTypes(); };
    const PLTypeSet number{PLValueTypeNumber}, boolean{PLValueTypeBoolean};

    switch (m_nodeTag) {
    case PLNodeVariable:
        identifiers << m_value.toString();
        types.push_back(forNodeTypes);
        break;
    case PLNodeCall: {
        const QString name = functionNameOf(*this);
        const std::vector<int> argumentTypes = context && context->hasFunction(name)
            ? context->argumentTypesForFunction(name) : argumentTypesOfNativeFunction(name);
        // An argument without a declared type gets the empty set, so a variable placed there ends
        // up with no possible type.
        for (size_t i = 1; i < m_subnodes.size(); ++i)
            walk(i, i - 1 < argumentTypes.size() ? PLTypeSet{argumentTypes[i - 1]} : PLTypeSet{});
        break;
    }
    case PLNodeConditional: {
        walk(0, boolean);
        // Both branches get the same set, so each narrows the other: in a conditional whose
        // branches are a and 1, the 1 leaves only Number for a. The condition was limited to
        // Boolean separately.
        const PLTypeSet s = intersection(intersection(allTypes(), typeSet(1)), typeSet(2));
        walk(1, s);
        walk(2, s);
        break;
    }
    case PLNodeAdd: {
        // The operands narrow each other here as well, starting from the two codes a sum works
        // with instead of the full set.
        const PLTypeSet s = intersection(intersection(PLTypeSet{2, 3}, typeSet(0)), typeSet(1));
        walk(0, s);
        walk(1, s);
        break;
    }
    case PLNodeSubtract: case PLNodeMultiply: case PLNodeDivide: case PLNodeRemainder:
    case PLNodeLess: case PLNodeLessOrEqual: case PLNodeGreater: case PLNodeGreaterOrEqual:
        walk(0, number);
        walk(1, number);
        break;
    case PLNodeNegate:
        walk(0, number);
        break;
    case PLNodeEqual: case PLNodeNotEqual: {
        // Comparing needs equal types on both sides, so a known side settles an unknown one.
        const PLTypeSet s = intersection(intersection(allTypes(), typeSet(0)), typeSet(1));
        walk(0, s);
        walk(1, s);
        break;
    }
    case PLNodeAnd: case PLNodeOr:
        walk(0, boolean);
        walk(1, boolean);
        break;
    case PLNodeNot:
        walk(0, boolean);
        break;
    // The sets for the accessors repeat the rules table of checkTypesInContext(); a change to one
    // has to be made in the other.
    case PLNodeOrigin: case PLNodeSize:
        walk(0, {PLValueTypeRectangle});
        break;
    case PLNodeX: case PLNodeY:
        walk(0, {PLValueTypeRectangle, PLValueTypePoint});
        break;
    case PLNodeWidth: case PLNodeHeight:
        walk(0, {PLValueTypeRectangle, PLValueTypeSize});
        break;
    case PLNodeLength:
        walk(0, {PLValueTypeString});
        break;
    default:
        break;
    }
}

// Repeats the single pass until the sets settle, since one use of a variable can limit another
// variable seen earlier. For a == b && b > 1 the first pass finds only that b is a Number, the
// second carries this over to a, and the third changes nothing and ends the loop.
void PLNode::inferFreeVariableIdentifiers(QStringList *identifiers, std::vector<PLTypeSet> *types,
                                          PLContextProtocol *context) const
{
    std::map<QString, PLTypeSet> dict;
    QStringList names;
    std::vector<PLTypeSet> sets;
    // The sets only shrink from pass to pass, so this ends.
    for (;;) {
        names.clear();
        sets.clear();
        inferFreeVariableIdentifiers(names, sets, context, dict, allTypes());
        std::map<QString, PLTypeSet> next;
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto it = next.find(names[i]);
            // The first set is stored as it is; intersecting it with the empty set that operator[]
            // creates would leave nothing.
            if (it == next.end())
                next[names[i]] = sets[size_t(i)];
            else
                it->second = intersection(it->second, sets[size_t(i)]);
        }
        // Compared before dict is replaced, so names and sets belong to the settled state. Without
        // variables both maps are empty and the first pass is the last.
        if (next == dict)
            break;
        dict = std::move(next);
    }
    // The lists keep one entry per occurrence, not the merged sets: a.x + a.width yields a twice,
    // once as Rectangle or Point and once as Rectangle or Size.
    if (identifiers)
        *identifiers = names;
    if (types)
        *types = sets;
}
