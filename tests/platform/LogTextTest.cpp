/*
 * Runs a table of texts through the log printer and checks that line breaks, control characters
 * and direction-changing characters come out as visible escapes, and that long text is cut.
 */
#include <gtest/gtest.h>

#include "platform/LogText.h"

TEST(LogText, PrintableTextIsOneEscapedClippedLine)
{
    const struct {
        QString text;
        // The ellipsis comes on top of this limit: "abcdef" with 3 gives "abc…", while "abc" just
        // fits and stays whole.
        qsizetype maximum;
        QString expected;
    } cases[] = {
        {QStringLiteral("plain é ✓"), 256, QStringLiteral("plain é ✓")},
        {QStringLiteral("a\nb\r\tc"), 256, QStringLiteral("a\\nb\\r\\tc")},
        {QStringLiteral("\x1b[2J\x7f\u0085"), 256, QStringLiteral("\\u001b[2J\\u007f\\u0085")},
        {QStringLiteral("\u202e" "evil\u2066\u2028"), 256, QStringLiteral("\\u202eevil\\u2066\\u2028")},
        {QStringLiteral("abcdef"), 3, QStringLiteral("abc…")},
        {QStringLiteral("abc"), 3, QStringLiteral("abc")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qm::printableForLog(c.text, c.maximum), c.expected) << c.text.toStdString();
}
