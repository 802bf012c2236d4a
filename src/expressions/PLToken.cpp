/*
 * Gives a token two text forms. prettyDescription takes the wording from the value for numbers,
 * strings, identifiers and comments, and from fixed text for the end token and operators;
 * description builds on it, adding a tag for some kinds and the position.
 */
#include "expressions/PLToken.h"

#include "expressions/PLNode.h"

QString PLToken::prettyDescription() const
{
    switch (m_kind) {
    case PLTokenEnd: return QStringLiteral("end");
    case PLTokenNumber: return PLNode::stringFromFloat(m_value.toNumber(), 14);
    case PLTokenString:
    case PLTokenIdentifier:
    case PLTokenComment: return m_value.toString();
    case PLTokenPlus: return QStringLiteral("+");
    case PLTokenMinus: return QStringLiteral("-");
    case PLTokenTimes: return QStringLiteral("*");
    case PLTokenDivide: return QStringLiteral("/");
    case PLTokenRemainder: return QStringLiteral("%");
    case PLTokenOpenParenthesis: return QStringLiteral("(");
    case PLTokenCloseParenthesis: return QStringLiteral(")");
    case PLTokenDot: return QStringLiteral(".");
    case PLTokenComma: return QStringLiteral(",");
    case PLTokenQuestionMark: return QStringLiteral("?");
    case PLTokenNot: return QStringLiteral("!");
    case PLTokenColon: return QStringLiteral(":");
    case PLTokenEqual: return QStringLiteral("==");
    case PLTokenNotEqual: return QStringLiteral("!=");
    case PLTokenLess: return QStringLiteral("<");
    case PLTokenLessOrEqual: return QStringLiteral("<=");
    case PLTokenGreater: return QStringLiteral(">");
    case PLTokenGreaterOrEqual: return QStringLiteral(">=");
    case PLTokenAnd: return QStringLiteral("&&");
    case PLTokenOr: return QStringLiteral("||");
    // A default-constructed token has kind 0 and ends up here, so its text is null.
    default: return QString();
    }
}

QString PLToken::description() const
{
    QString text;
    switch (m_kind) {
    case PLTokenEnd: text = QStringLiteral("[END]"); break;
    case PLTokenNumber: text = QStringLiteral("[NUM %1]").arg(prettyDescription()); break;
    case PLTokenString: text = QStringLiteral("[STR %1]").arg(prettyDescription()); break;
    case PLTokenIdentifier: text = QStringLiteral("[ID %1]").arg(prettyDescription()); break;
    // Operators and comments carry no tag: a plus at index 3 reads "+ ({3, 1})".
    default: text = prettyDescription(); break;
    }
    // Both arguments go in with one call, so a "%2" inside a string token's own text is not taken
    // for the position's placeholder. Two chained calls would break that.
    return QStringLiteral("%1 (%2)").arg(text, m_position.description());
}
