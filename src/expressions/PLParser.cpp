/*
 * Turns a token list into a PLNode tree by recursive descent, with one method per precedence
 * level, from conditionals at the outside down to literals. Each method starts at the current
 * token, leaves the first token it did not use as current, and returns null once an error is
 * stored. Callers pass that null straight up, so the message from the place of failure survives.
 * Two limits keep the tree bounded: NestingGuard counts recursion while parsing, and makeNode
 * tracks the height of finished subtrees.
 */
#include "expressions/PLParser.h"

namespace {

// Guards the recursion of one grammar level; refuses text nested past the tree limit.
struct NestingGuard {
    int &nesting;
    // Counts the level before tooDeep is asked, so exactly kMaxDepth levels are allowed. The
    // destructor undoes the count on every return path, error returns included.
    explicit NestingGuard(int &n) : nesting(n) { ++nesting; }
    ~NestingGuard() { --nesting; }
    bool tooDeep() const { return nesting > PLNode::kMaxDepth; }
};

const char *kTooDeep = "Expression is nested too deeply";

// Smallest range covering both, including any gap between them: location 2 with length 1 and
// location 6 with length 3 give location 2, length 7.
PLRange unionRange(PLRange a, PLRange b)
{
    quint64 start = std::min(a.location, b.location);
    quint64 end = std::max(a.location + a.length, b.location + b.length);
    return PLRange{start, end - start};
}

} // namespace

// A null root comes with the reason in error. The parser lives only for this call, while the nodes
// are shared pointers and outlive it.
PLNode::Ptr PLParser::parseTokens(const std::vector<PLToken> &tokens, std::optional<PLError> &error)
{
    PLParser parser(tokens);
    PLNode::Ptr root = parser.parseSingleExpression();
    error = parser.error();
    return root;
}

PLParser::PLParser(std::vector<PLToken> tokens) : m_tokens(std::move(tokens))
{
    // Loads the current and next token before any parse method looks at them.
    readToken();
}

// Advances by one token and keeps one token of lookahead, which parseLiteral needs to tell a call
// from a plain name. Both pointers point into m_tokens, so that vector must not change during
// parsing. Past the end they become null.
void PLParser::readToken()
{
    ++m_i;
    const qint64 count = qint64(m_tokens.size());
    m_token = m_i < count ? &m_tokens[size_t(m_i)] : nullptr;
    m_nextToken = m_i + 1 < count ? &m_tokens[size_t(m_i + 1)] : nullptr;
}

PLNode::Ptr PLParser::fail(const QString &message)
{
    // Without a current token (input lacking its end token) the error has no range.
    m_error = PLError(m_token ? m_token->position() : PLRange{}, m_token ? m_token->source() : nullptr, message);
    // Returning null here lets a caller report and leave in one statement.
    return nullptr;
}

// Subnodes must come from this same parser, since their heights are looked up by address in
// m_heights. A leaf has height 1, so a + b + c reaches 3. The new node takes its position and
// source from the given token, which callers may widen afterwards.
PLNode::Ptr PLParser::makeNode(int tag, PLValue value, std::vector<PLNode::Ptr> subnodes, const PLToken &at)
{
    // Left-associative chains grow the tree without recursion in the parser, so the
    // height is tracked here; every later walk of the tree recurses over it.
    int height = 1;
    for (const auto &subnode : subnodes)
        height = std::max(height, m_heights[subnode.get()] + 1);
    if (height > PLNode::kMaxDepth) {
        m_error = PLError(at.position(), at.source(), QString::fromLatin1(kTooDeep));
        return nullptr;
    }
    auto node = PLNode::nodeWithTag(tag, std::move(value), std::move(subnodes));
    node->setPosition(at.position());
    node->setSource(at.source());
    m_heights[node.get()] = height;
    return node;
}

PLNode::Ptr PLParser::parseSingleExpression()
{
    auto node = parseExpression();
    if (!node)
        return nullptr;
    // Leftover tokens are an error: in "1 2" the expression ends after 1, and 2 is reported as
    // unexpected.
    if (currentKind() != PLTokenEnd)
        return fail(QStringLiteral("Expression is already complete, %1 is unexpected")
                        .arg(m_token ? m_token->prettyDescription() : QString()));
    return node;
}

PLNode::Ptr PLParser::parseExpression()
{
    return parseConditionals();
}

// Nested parentheses, function arguments and both branches all come back through this method, so
// the guard here bounds each of those recursions.
PLNode::Ptr PLParser::parseConditionals()
{
    NestingGuard guard(m_nesting);
    if (guard.tooDeep())
        return fail(QString::fromLatin1(kTooDeep));
    auto condition = parseLogicalOrs();
    if (!condition)
        return nullptr;
    if (currentKind() != PLTokenQuestionMark)
        return condition;
    // A copy is taken because readToken moves m_token on, and the operator's position is needed
    // once the operands are parsed.
    const PLToken question = *m_token;
    readToken();
    auto whenTrue = parseConditionals();
    if (!whenTrue)
        return nullptr;
    if (currentKind() != PLTokenColon)
        return fail(QStringLiteral("Expecting : but %1 is unexpected").arg(m_token ? m_token->prettyDescription() : QString()));
    readToken();
    // Recursing here makes the operator right-associative: a ? b : c ? d : e groups as a ? b : (c
    // ? d : e).
    auto whenFalse = parseConditionals();
    if (!whenFalse)
        return nullptr;
    return makeNode(PLNodeConditional, PLValue(), {condition, whenTrue, whenFalse}, question);
}

// Parses one level of left-associative operators. next is the method for the tighter level, and
// operators pairs token kinds with node tags. Each round wraps the tree so far as the new left
// operand, so 8 - 3 - 2 becomes (8 - 3) - 2, which is 3.
template<typename Next>
PLNode::Ptr PLParser::parseBinary(Next next, std::initializer_list<std::pair<int, int>> operators)
{
    auto left = (this->*next)();
    if (!left)
        return nullptr;
    for (;;) {
        int tag = -1;
        for (auto [kind, nodeTag] : operators)
            if (currentKind() == kind)
                tag = nodeTag;
        // The token belongs to a looser level or ends the expression, so it is left for the
        // caller.
        if (tag < 0)
            return left;
        const PLToken op = *m_token;
        readToken();
        auto right = (this->*next)();
        if (!right)
            return nullptr;
        // A long chain adds height without adding recursion, so the depth limit can be hit here
        // and the result must be tested.
        left = makeNode(tag, PLValue(), {left, right}, op);
        if (!left)
            return nullptr;
    }
}

PLNode::Ptr PLParser::parseLogicalOrs()
{
    return parseBinary(&PLParser::parseLogicalAnds, {{PLTokenOr, PLNodeOr}});
}

PLNode::Ptr PLParser::parseLogicalAnds()
{
    return parseBinary(&PLParser::parseComparisons, {{PLTokenAnd, PLNodeAnd}});
}

// Equality and ordering share one level, so 1 < 2 == a groups as (1 < 2) == a.
PLNode::Ptr PLParser::parseComparisons()
{
    return parseBinary(&PLParser::parseSummation,
                       {{PLTokenEqual, PLNodeEqual}, {PLTokenNotEqual, PLNodeNotEqual}, {PLTokenLess, PLNodeLess},
                        {PLTokenLessOrEqual, PLNodeLessOrEqual}, {PLTokenGreater, PLNodeGreater},
                        {PLTokenGreaterOrEqual, PLNodeGreaterOrEqual}});
}

PLNode::Ptr PLParser::parseSummation()
{
    return parseBinary(&PLParser::parseTerm, {{PLTokenPlus, PLNodeAdd}, {PLTokenMinus, PLNodeSubtract}});
}

PLNode::Ptr PLParser::parseTerm()
{
    return parseBinary(&PLParser::parseFactor, {{PLTokenTimes, PLNodeMultiply}, {PLTokenDivide, PLNodeDivide},
                                                {PLTokenRemainder, PLNodeRemainder}});
}

PLNode::Ptr PLParser::parseFactor()
{
    return parsePrefixedExpression();
}

// A prefix binds tighter than the binary operators but looser than an accessor: -a * b is (-a) *
// b, while -a.x negates a.x. Repeated prefixes recurse, hence the separate guard.
PLNode::Ptr PLParser::parsePrefixedExpression()
{
    const int kind = currentKind();
    if (kind != PLTokenNot && kind != PLTokenMinus)
        return parseSuffixedExpression();
    NestingGuard guard(m_nesting);
    if (guard.tooDeep())
        return fail(QString::fromLatin1(kTooDeep));
    const PLToken op = *m_token;
    readToken();
    auto operand = parsePrefixedExpression();
    if (!operand)
        return nullptr;
    return makeNode(kind == PLTokenNot ? PLNodeNot : PLNodeNegate, PLValue(), {operand}, op);
}

PLNode::Ptr PLParser::parseSuffixedExpression()
{
    auto node = parseLiteral();
    if (!node)
        return nullptr;
    // Accessors chain from left to right, so r.origin.x wraps the origin node in an x node.
    while (currentKind() == PLTokenDot) {
        const PLToken dot = *m_token;
        readToken();
        if (currentKind() != PLTokenIdentifier)
            return fail(QStringLiteral("Expecting access identifier (such as .height or .x) instead of %1")
                            .arg(m_token ? m_token->prettyDescription() : QString()));
        static const std::pair<const char *, int> accessors[] = {
            {"origin", PLNodeOrigin}, {"size", PLNodeSize}, {"x", PLNodeX}, {"y", PLNodeY},
            {"width", PLNodeWidth}, {"height", PLNodeHeight}, {"length", PLNodeLength}};
        const QString name = m_token->value().toString();
        int tag = -1;
        for (auto [accessor, accessorTag] : accessors)
            if (name == QLatin1String(accessor))
                tag = accessorTag;
        // Accessor names are checked while parsing, so an unknown one fails before evaluation.
        // Whether the operand has such a part is not checked here.
        if (tag < 0)
            return fail(QStringLiteral("Unknown accessor '%1'").arg(name));
        node = makeNode(tag, PLValue(), {node}, dot);
        if (!node)
            return nullptr;
        // The position covers the dot and the name but not the operand: a dot at 5 and "width" at
        // 6 give location 5, length 6.
        node->setPosition(unionRange(dot.position(), m_token->position()));
        readToken();
    }
    return node;
}

PLNode::Ptr PLParser::parseLiteral()
{
    switch (currentKind()) {
    case PLTokenNumber: return parseNumber();
    case PLTokenString: return parseString();
    case PLTokenOpenParenthesis: return parseParentheses();
    case PLTokenIdentifier:
        // A name directly followed by an opening parenthesis is a call. parseFunction relies on
        // this test when it skips both tokens unseen.
        return m_nextToken && m_nextToken->kind() == PLTokenOpenParenthesis ? parseFunction() : parseIdentifier();
    case PLTokenEnd:
        // A single token here means the list holds just the end token, so nothing was written.
        // Otherwise an operand is missing, as after "1 +".
        return fail(m_tokens.size() == 1 ? QStringLiteral("Empty expression") : QStringLiteral("Incomplete expression"));
    case 0:
        return fail(QStringLiteral("Incomplete expression"));
    default:
        return fail(QStringLiteral("Unexpected %1").arg(m_token->prettyDescription()));
    }
}

PLNode::Ptr PLParser::parseNumber()
{
    auto node = makeNode(PLNodeNumber, m_token->value(), {}, *m_token);
    readToken();
    return node;
}

PLNode::Ptr PLParser::parseString()
{
    auto node = makeNode(PLNodeString, m_token->value(), {}, *m_token);
    readToken();
    return node;
}

// No node is made for the parentheses: grouping shows only in the shape of the tree, and the inner
// node keeps its own position.
PLNode::Ptr PLParser::parseParentheses()
{
    readToken();
    auto inner = parseExpression();
    if (!inner)
        return nullptr;
    if (currentKind() != PLTokenCloseParenthesis)
        return fail(QStringLiteral("Missing closing )"));
    readToken();
    return inner;
}

PLNode::Ptr PLParser::parseFunction()
{
    const PLToken name = *m_token;
    // The first call skips the name, the second the opening parenthesis.
    readToken();
    readToken();
    std::vector<PLNode::Ptr> arguments;
    if (currentKind() != PLTokenCloseParenthesis) {
        for (;;) {
            // Leaving the loop when the input runs out, as in "min(1,", makes the message below
            // name the missing parenthesis instead of reporting an incomplete expression.
            if (currentKind() == PLTokenEnd || currentKind() == 0)
                break;
            auto argument = parseExpression();
            if (!argument)
                return nullptr;
            if (currentKind() != PLTokenCloseParenthesis && currentKind() != PLTokenComma)
                return fail(QStringLiteral("Expecting , or )"));
            arguments.push_back(argument);
            if (currentKind() == PLTokenComma)
                readToken();
            if (currentKind() == PLTokenCloseParenthesis)
                break;
        }
    }
    if (currentKind() != PLTokenCloseParenthesis)
        return fail(QStringLiteral("Missing closing )"));
    const PLToken close = *m_token;
    readToken();
    auto functionName = makeNode(PLNodeFunctionName, name.value(), {}, name);
    // The name must be subnode 0 with the arguments after it, because evaluateInContext reads a
    // call in that layout.
    std::vector<PLNode::Ptr> subnodes{functionName};
    subnodes.insert(subnodes.end(), arguments.begin(), arguments.end());
    auto call = makeNode(PLNodeCall, PLValue(), std::move(subnodes), name);
    if (!call)
        return nullptr;
    // Widens the position from the name alone to the whole call, closing parenthesis included.
    call->setPosition(unionRange(name.position(), close.position()));
    return call;
}

PLNode::Ptr PLParser::parseIdentifier()
{
    const QString name = m_token->value().toString();
    // Constants win over variables, and the choice is fixed at parse time: a context variable
    // sharing a constant's name is not reached through parsed text.
    auto node = makeNode(PLNode::constant(name) ? PLNodeConstant : PLNodeVariable, m_token->value(), {}, *m_token);
    readToken();
    return node;
}
