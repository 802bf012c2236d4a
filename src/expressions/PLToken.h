#pragma once

#include <QString>

#include "expressions/PLRange.h"
#include "expressions/PLValue.h"

enum PLTokenKind : int {
    PLTokenEnd = 1,
    PLTokenNumber = 2,
    PLTokenString = 3,
    PLTokenIdentifier = 4,
    PLTokenPlus = 5,
    PLTokenMinus = 6,
    PLTokenTimes = 7,
    PLTokenDivide = 8,
    PLTokenRemainder = 9,
    PLTokenOpenParenthesis = 10,
    PLTokenCloseParenthesis = 11,
    PLTokenDot = 12,
    PLTokenComma = 13,
    PLTokenQuestionMark = 14,
    PLTokenNot = 15,
    PLTokenColon = 16,
    PLTokenEqual = 17,
    PLTokenNotEqual = 18,
    PLTokenLess = 19,
    PLTokenLessOrEqual = 20,
    PLTokenGreater = 21,
    PLTokenGreaterOrEqual = 22,
    PLTokenAnd = 23,
    PLTokenOr = 24,
    PLTokenComment = 25,
};

// One token of an expression text.
class PLToken {
public:
    PLToken() = default;
    PLToken(int kind, PLValue value, PLRange position, PLSource source)
        : m_kind(kind), m_value(std::move(value)), m_position(position), m_source(source) {}
    static PLToken tokenWithKind(int kind, PLValue value, PLRange position, PLSource source)
    {
        return PLToken(kind, std::move(value), position, source);
    }

    int kind() const { return m_kind; }
    const PLValue &value() const { return m_value; }
    PLRange position() const { return m_position; }
    PLSource source() const { return m_source; }

    // The text error messages quote: "end", the number, the string, the identifier, the
    // operator; a null string for kinds that have none.
    QString prettyDescription() const;
    // Debugging text such as "[NUM 2.5] ({0, 3})".
    QString description() const;

private:
    int m_kind = 0;
    PLValue m_value;
    PLRange m_position;
    PLSource m_source = nullptr;
};
