/*
 * Declares the parser's state and entry points: a token list held by value, a signed index, two
 * token pointers and an optional error. The static call takes tokens and reports through its slot,
 * while an instance exposes its state through read-only accessors. Those for the list and the
 * error return references into the parser, so they must not be kept longer than it lives.
 */
#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "expressions/PLError.h"
#include "expressions/PLNode.h"
#include "expressions/PLToken.h"

// Recursive-descent parser from tokens (ending with the end token, without comments) to a
// node tree, one method per precedence level.
class PLParser {
public:
    // The root node, or none with the first error in the slot (always written).
    static PLNode::Ptr parseTokens(const std::vector<PLToken> &tokens, std::optional<PLError> &error);

    explicit PLParser(std::vector<PLToken> tokens);

    void readToken();
    PLNode::Ptr parseSingleExpression();
    PLNode::Ptr parseExpression();
    PLNode::Ptr parseConditionals();
    PLNode::Ptr parseLogicalOrs();
    PLNode::Ptr parseLogicalAnds();
    PLNode::Ptr parseComparisons();
    PLNode::Ptr parseSummation();
    PLNode::Ptr parseTerm();
    PLNode::Ptr parseFactor();
    PLNode::Ptr parsePrefixedExpression();
    PLNode::Ptr parseSuffixedExpression();
    PLNode::Ptr parseLiteral();
    PLNode::Ptr parseNumber();
    PLNode::Ptr parseString();
    PLNode::Ptr parseParentheses();
    PLNode::Ptr parseFunction();
    PLNode::Ptr parseIdentifier();

    const std::vector<PLToken> &tokens() const { return m_tokens; }
    const PLToken *token() const { return m_token; }
    const PLToken *nextToken() const { return m_nextToken; }
    const std::optional<PLError> &error() const { return m_error; }

private:
    // Without a token the kind reads as 0. No PLTokenKind has that code, as they start at 1, so a
    // comparison with a real kind fails without dereferencing null.
    int currentKind() const { return m_token ? m_token->kind() : 0; }
    PLNode::Ptr fail(const QString &message);
    PLNode::Ptr makeNode(int tag, PLValue value, std::vector<PLNode::Ptr> subnodes, const PLToken &at);
    template<typename Next>
    PLNode::Ptr parseBinary(Next next, std::initializer_list<std::pair<int, int>> operators);

    // Starts one before the first element, hence the signed type.
    qint64 m_i = -1;
    std::vector<PLToken> m_tokens;
    const PLToken *m_token = nullptr;
    const PLToken *m_nextToken = nullptr;
    std::optional<PLError> m_error;
    int m_nesting = 0;
    std::unordered_map<const PLNode *, int> m_heights;
};
