/*
 * Rewrites a string character by character so that it stays on one line and shows its hidden
 * controls.
 */
#include "platform/LogText.h"

namespace qm {

QString printableForLog(QStringView text, qsizetype maxLength)
{
    // Counts UTF-16 units of the input; escapes can make the result longer than maxLength.
    const bool cut = text.size() > maxLength;
    const QStringView kept = cut ? text.left(maxLength) : text;
    QString result;
    result.reserve(kept.size() + 1);
    for (const QChar c : kept) {
        const char16_t u = c.unicode();
        const bool bidi = (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x200e
                          || u == 0x200f || u == 0x061c;
        if (u == '\n')
            result += QLatin1String("\\n");
        else if (u == '\r')
            result += QLatin1String("\\r");
        else if (u == '\t')
            result += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0) || bidi || u == 0x2028 || u == 0x2029)
            result += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        else
            result += c;
    }
    if (cut)
        result += QChar(0x2026);
    return result;
}

} // namespace qm
