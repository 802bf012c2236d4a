/*
 * Turns expression text into a node tree for tests, and a tree back into a short string that they
 * can compare. The parser runs only on text that the scanner accepted.
 */
#include "FakeContext.h"

#include "expressions/PLParser.h"
#include "expressions/PLScanner.h"

PLNode::Ptr parseExpression(const QString &text, std::optional<PLError> *error)
{
    // Static, because tokens and nodes refer back to their source after this call has returned.
    static FakeSource source;
    PLError scanError;
    auto tokens = PLScanner::scanCode(text, &source, false, &scanError);
    if (!tokens) {
        if (error)
            *error = scanError;
        return nullptr;
    }
    std::optional<PLError> parseError;
    auto root = PLParser::parseTokens(*tokens, parseError);
    // On success this clears an error left in the caller's variable.
    if (error)
        *error = parseError;
    return root;
}

QString treeForm(const PLNode &node, bool positions)
{
    QString text = QString::number(node.nodeTag());
    // Seventeen digits keep different doubles apart: 0.1 prints as 0.10000000000000001.
    if (node.value().isNumber())
        text += QStringLiteral(":%1").arg(node.value().toNumber(), 0, 'g', 17);
    else if (!node.value().isNone())
        text += QStringLiteral(":%1").arg(node.value().toString());
    if (positions)
        text += QStringLiteral("@%1+%2").arg(node.position().location).arg(node.position().length);
    if (!node.subnodes().empty()) {
        QStringList children;
        for (const auto &subnode : node.subnodes())
            children << treeForm(*subnode, positions);
        text += QStringLiteral("(%1)").arg(children.join(QLatin1Char(' ')));
    }
    return text;
}
