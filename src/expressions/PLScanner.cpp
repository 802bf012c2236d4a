/*
 * Walks the text with one index and decides from the current character and the one after it which
 * token begins there. Each branch either appends a token, moves the index past what it consumed
 * and loops, or returns from the scan. Whether an error slot was passed decides if malformed input
 * stops the scan or becomes a best-effort token. Number tokens take their value from
 * floatFromString, while strings, identifiers and comments keep their text without the quotes or
 * the first slash.
 */
#include "expressions/PLScanner.h"

#include "platform/Logger.h"

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

} // namespace

// Characters other than digits and dots are skipped. For "2.75" the digits build 275 with two
// fraction digits counted, and two divisions give 27.5 and then 2.75.
double PLScanner::floatFromString(const QString &text)
{
    double value = 0;
    int fractionDigits = 0;
    bool pointSeen = false;
    for (QChar qc : text) {
        char16_t c = qc.unicode();
        if (isDigit(c)) {
            value = value * 10 + (c - u'0');
            if (pointSeen)
                ++fractionDigits;
        } else if (c == u'.') {
            // scanCode passes at most one dot, so this concerns only other callers.
            if (pointSeen)
                qm::Logger::assertFailed(QStringLiteral("multiple dots in the string"));
            pointSeen = true;
        }
    }
    for (int i = 0; i < fractionDigits; ++i)
        value /= 10;
    return value;
}

std::optional<std::vector<PLToken>> PLScanner::scanCode(const QString &code, PLSource source,
                                                        bool includeComments, PLError *error)
{
    const bool strict = error != nullptr;
    const qsizetype n = code.size();
    // Reading past the end gives 0, so the loops can look ahead without their own bounds checks. A
    // NUL character inside the text therefore ends the scan just as the real end does.
    auto at = [&](qsizetype i) -> char16_t { return i < n ? code.at(i).unicode() : 0; };
    auto range = [](qsizetype location, qsizetype length) {
        return PLRange{quint64(location), quint64(length)};
    };
    // Stores the error and yields none in one step, so a branch can return the result directly.
    // The tokens gathered so far are dropped.
    auto fail = [&](qsizetype location, qsizetype length, const QString &message) {
        if (error)
            *error = PLError(range(location, length), source, message);
        return std::nullopt;
    };

    std::vector<PLToken> tokens;
    qsizetype i = 0;
    for (;;) {
        while (isWhiteSpace(at(i)))
            ++i;
        const char16_t c = at(i);
        const char16_t next = at(i + 1);
        const qsizetype start = i;
        if (c == 0) {
            // The end token sits one past the stopping index: for the text "1" the scan stops at 1
            // and the token gets {2, 1}.
            tokens.emplace_back(PLTokenEnd, PLValue(), range(start + 1, 1), source);
            return tokens;
        }
        if (isDigit(c)) {
            // "07" is refused in strict mode with both characters marked, while "0.5" passes
            // because a dot follows the zero. A lenient scan reads "07" as 7.
            if (strict && c == u'0' && isDigit(next))
                return fail(start, 2, QStringLiteral("Invalid number '%1%2'").arg(QChar(c), QChar(next)));
            while (isDigit(at(i)))
                ++i;
            if (at(i) == u'.') {
                // For "5." the marked range is two long, the digit and the dot. A lenient scan
                // keeps "5." as one number token of value 5. Text such as ".5" never gets here:
                // its dot becomes a token of its own.
                if (strict && !isDigit(at(i + 1)))
                    return fail(start, i - start + 1,
                                QStringLiteral("Missing digits after the decimal point in this number"));
                ++i;
                while (isDigit(at(i)))
                    ++i;
            }
            const QString text = code.mid(start, i - start);
            // The limit counts the dot as well, so a number with a fraction can have at most 13
            // digits.
            if (strict && text.size() > 14)
                return fail(start, text.size() + 1, QStringLiteral("Number '%1' has too many digits.").arg(text));
            tokens.emplace_back(PLTokenNumber, PLValue::number(floatFromString(text)), range(start, i - start), source);
            continue;
        }
        if (c == u'/' && next == u'*') {
            // The closing "*/" may reuse the opening star: "/*/" is a whole comment.
            qsizetype j = start + 1;
            while (j < n && !(at(j) == u'*' && at(j + 1) == u'/'))
                ++j;
            if (j >= n) {
                if (strict)
                    return fail(start, n - start + 1, QStringLiteral("This comment is missing closing"));
                if (includeComments)
                    tokens.emplace_back(PLTokenComment, PLValue::string(code.mid(start + 1)),
                                        range(start, n - start + 2), source);
                // The unclosed comment took the rest of the text, so the scan ends here. The
                // position is the one the main loop would give on stopping at n.
                tokens.emplace_back(PLTokenEnd, PLValue(), range(n + 1, 1), source);
                return tokens;
            }
            if (includeComments)
                tokens.emplace_back(PLTokenComment, PLValue::string(code.mid(start + 1, j - start - 1)),
                                    range(start, j + 2 - start), source);
            i = j + 2;
            continue;
        }
        if (c == u'/' && next == u'/') {
            qsizetype j = start + 2;
            while (j < n && at(j) != u'\n')
                ++j;
            // Through the line feed, or one past the end of the text.
            if (includeComments)
                tokens.emplace_back(PLTokenComment, PLValue::string(code.mid(start + 1, j - start - 1)),
                                    range(start, j + 1 - start), source);
            i = j + 1;
            // Without a line feed to step over, the index is now n + 1. Another turn of the loop
            // would place the end token at n + 2, so it is added here instead.
            if (j >= n) {
                tokens.emplace_back(PLTokenEnd, PLValue(), range(n + 1, 1), source);
                return tokens;
            }
            continue;
        }
        if (c == u'"' || c == u'\'') {
            qsizetype j = start + 1;
            // Only the quote that opened the string closes it, so the other kind may appear
            // inside. There are no escapes: a backslash is an ordinary character.
            while (j < n && at(j) != c)
                ++j;
            if (j >= n) {
                if (strict)
                    return fail(start, n - start + 1, QStringLiteral("This string is missing closing %1").arg(QChar(c)));
                tokens.emplace_back(PLTokenString, PLValue::string(code.mid(start + 1)), range(start, n - start + 1), source);
                tokens.emplace_back(PLTokenEnd, PLValue(), range(n + 1, 1), source);
                return tokens;
            }
            // The value leaves out the quotes but the range includes them: 'ab' at index 0 has a
            // value of two characters and the range {0, 4}.
            tokens.emplace_back(PLTokenString, PLValue::string(code.mid(start + 1, j - start - 1)),
                                range(start, j + 1 - start), source);
            i = j + 1;
            continue;
        }
        if (isLetter(c)) {
            // Digits and underscores may continue an identifier but not begin one. A leading
            // underscore falls through to the switch below and fails as an unknown character, even
            // in a lenient scan.
            while (isLetter(at(i)) || isDigit(at(i)) || at(i) == u'_')
                ++i;
            tokens.emplace_back(PLTokenIdentifier, PLValue::string(code.mid(start, i - start)),
                                range(start, i - start), source);
            continue;
        }
        // Comments were handled above, so a slash that reaches this switch is a division.
        int kind = 0;
        int length = 1;
        switch (c) {
        case u'+': kind = PLTokenPlus; break;
        case u'-': kind = PLTokenMinus; break;
        case u'*': kind = PLTokenTimes; break;
        case u'/': kind = PLTokenDivide; break;
        case u'%': kind = PLTokenRemainder; break;
        case u'(': kind = PLTokenOpenParenthesis; break;
        case u')': kind = PLTokenCloseParenthesis; break;
        case u'.': kind = PLTokenDot; break;
        case u',': kind = PLTokenComma; break;
        case u'?': kind = PLTokenQuestionMark; break;
        case u':': kind = PLTokenColon; break;
        case u'!':
            kind = next == u'=' ? PLTokenNotEqual : PLTokenNot;
            length = next == u'=' ? 2 : 1;
            break;
        case u'<':
            kind = next == u'=' ? PLTokenLessOrEqual : PLTokenLess;
            length = next == u'=' ? 2 : 1;
            break;
        case u'>':
            kind = next == u'=' ? PLTokenGreaterOrEqual : PLTokenGreater;
            length = next == u'=' ? 2 : 1;
            break;
        case u'=':
        case u'&':
        case u'|':
            // The error marks the position after the first character, where its double was
            // expected.
            if (strict && next != c)
                return fail(start + 1, 1, QStringLiteral("Unknown operator, did you mean '%1%1'?").arg(QChar(c)));
            // Lenient: the character and whatever follows make the operator.
            kind = c == u'=' ? PLTokenEqual : c == u'&' ? PLTokenAnd : PLTokenOr;
            length = 2;
            break;
        default:
            if (strict)
                return fail(start, 1, QStringLiteral("Unknown, invalid character '%1'").arg(QChar(c)));
            return std::nullopt;
        }
        tokens.emplace_back(kind, PLValue(), range(start, length), source);
        i = start + length;
    }
}
