/*
 * Checks a text that is a base string with some ranges replaced: the joined string, its length and
 * whether anything was spliced must agree for each case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/SplicedText.h"

namespace {

TEST(SplicedText, JoinsTheBaseWithItsSplicesInOrder)
{
    using Splice = qm::SplicedText::Splice;
    const QString base = QStringLiteral("0123456789");
    struct Case {
        const char *name;
        std::vector<Splice> splices;
        QString joined;
    };
    // A splice is a start, a length to remove and the text to put there, with positions counted in
    // the base. Side by side, "23" becomes "A" and "4" becomes "BB": the second still starts at 4
    // although the first made the text shorter. A length of 0 only inserts.
    const std::vector<Case> cases = {
        {"none", {}, QStringLiteral("0123456789")},
        {"at the start, longer", {{0, 2, QStringLiteral("abc")}}, QStringLiteral("abc23456789")},
        {"at the end, shorter", {{7, 3, QStringLiteral("x")}}, QStringLiteral("0123456x")},
        {"side by side", {{2, 2, QStringLiteral("A")}, {4, 1, QStringLiteral("BB")}}, QStringLiteral("01ABB56789")},
        {"a removal and an insertion", {{1, 3, QString()}, {6, 0, QStringLiteral("++")}}, QStringLiteral("045++6789")},
        {"all of it", {{0, 10, QStringLiteral("new")}}, QStringLiteral("new")},
    };
    for (const Case &c : cases) {
        const qm::SplicedText text(base, c.splices);
        EXPECT_EQ(text.toString(), c.joined) << c.name;
        EXPECT_EQ(text.size(), c.joined.size()) << c.name;
        EXPECT_EQ(text.isSpliced(), !c.splices.empty()) << c.name;
    }
    // Nothing spliced: the base itself, not a copy.
    EXPECT_EQ(qm::SplicedText(base).toString().constData(), base.constData());
}

} // namespace
