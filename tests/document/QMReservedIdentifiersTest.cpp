/*
 * Checks an index of reserved identifiers against a plain model that spells out every form in a
 * set. A seeded generator makes identifiers from pieces of the suffixes; the same additions and
 * removals go to both sides, and random candidates are then looked up in each. A second test fixes
 * a few results by hand for objects of two kinds.
 */
#include <cstdint>

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include "document/QMIdentifierRules.h"
#include "document/QMReservedIdentifiers.h"

namespace {

// Suffixes that end in one another and begin with what others end in, as generated code's do.
class OverlappingSuffixRules : public QMIdentifierRules {
public:
    // Overlap lets one string be reached in several ways: xTextRect is a form of x through
    // TextRect and of xText through Rect.
    QStringList identifierSuffixes() const override
    {
        return {"Offset", "WithOffset", "Rect", "InnerRect", "Path", "FontAttributes", "RotatedPath", "Shadow",
                "TextRect", "ShadowFontAttributes", "InnerShadowFontAttributes", "Ω", "xΩ"};
    }
};

class QMReservedIdentifiersTest : public ::testing::Test {
protected:
    // The rules are shared by the whole process, so they are registered before each test body and
    // withdrawn after it.
    void SetUp() override { QMIdentifierRules::registerRules(std::make_unique<OverlappingSuffixRules>()); }
    void TearDown() override { QMIdentifierRules::registerRules(nullptr); }
};

// Identifiers strung from pieces of the suffixes, so that forms meet often.
QString strungIdentifier(std::uint64_t &state)
{
    static const char *const pieces[] = {"x", "Text", "Rect", "Inner", "Shadow", "Font", "Attributes", "With",
                                         "Offset", "Rotated", "Path", "Ω", "2"};
    QString identifier;
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Zero to three pieces, so the empty identifier takes part too. High bits are used because the
    // low bits of a generator that wraps at 2^64 repeat after short periods.
    const int count = int((state >> 40) % 4);
    for (int i = 0; i < count; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        identifier += QString::fromUtf8(pieces[(state >> 33) % (sizeof pieces / sizeof *pieces)]);
    }
    return identifier;
}

// Against every form spelt out: the first form of each candidate found reserved, and what is
// reserved as itself, as identifiers come and go.
TEST_F(QMReservedIdentifiersTest, FindsTheFormsThatEverySpeltOutFormWouldFind)
{
    const QMIdentifierRules &rules = QMIdentifierRules::shared();
    std::uint64_t state = 7;
    QMReservedIdentifiers reserved;
    QHash<QString, int> identifiers;
    QSet<QString> words;
    const auto spelt = [&] {
        QSet<QString> all = words;
        for (auto it = identifiers.cbegin(); it != identifiers.cend(); ++it)
            for (const QString &form : rules.allIdentifiersReservedByIdentifier(it.key()))
                all.insert(form);
        return all;
    };
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < 25; ++i) {
            const QString identifier = strungIdentifier(state);
            if (i % 5 == 0) {
                // A word reserves itself and no derived forms, so the model stores it apart from
                // the identifiers.
                reserved.addWord(identifier);
                words.insert(identifier);
            } else {
                reserved.addIdentifier(identifier);
                ++identifiers[identifier];
            }
        }
        for (int i = 0; i < 10 && !identifiers.isEmpty(); ++i) {
            const QString leaving = identifiers.keys()[qsizetype(state % std::uint64_t(identifiers.size()))];
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The same identifier may have been added more than once, and removal returns true
            // when its last use goes. With a count of 2 the first removal gives false and the
            // second true.
            EXPECT_EQ(reserved.removeIdentifier(leaving), --identifiers[leaving] == 0);
            if (identifiers[leaving] == 0)
                identifiers.remove(leaving);
        }
        const QSet<QString> all = spelt();
        for (int i = 0; i < 400; ++i) {
            const QString candidate = strungIdentifier(state);
            const QStringList forms = rules.allIdentifiersReservedByIdentifier(candidate);
            int expected = -1;
            for (int position = 0; position < forms.size() && expected < 0; ++position)
                if (all.contains(forms[position]))
                    expected = position;
            // The answer is the lowest matching position among the candidate's forms, or -1 when
            // none is reserved.
            ASSERT_EQ(reserved.firstReservedForm(candidate), expected) << candidate.toStdString();
            ASSERT_EQ(reserved.contains(candidate), all.contains(candidate)) << candidate.toStdString();
            if (expected > 0) {
                EXPECT_EQ(reserved.form(candidate, expected), forms[expected]);
            }
        }
    }
}

TEST_F(QMReservedIdentifiersTest, ObjectsReserveAsTheRulesSay)
{
    QMReservedIdentifiers reserved;
    reserved.addObject("speed", QMIdentifierRules::ObjectKind::Variable, nullptr);
    reserved.addObject("badge", QMIdentifierRules::ObjectKind::Graphic, nullptr);
    EXPECT_TRUE(reserved.contains("speed"));
    EXPECT_FALSE(reserved.contains("speedRect")); // nothing is derived from a variable's identifier
    EXPECT_EQ(reserved.firstReservedForm("speedInner"), -1);
    EXPECT_TRUE(reserved.contains("badgeInnerRect"));
    // Rect is the third suffix, so badgeInner meets badge's InnerRect form at position 3;
    // badgeInnerOffset and badgeInnerWithOffset come earlier but are not reserved.
    EXPECT_EQ(reserved.firstReservedForm("badgeInner"), 3); // badgeInnerRect, as badge's form
    EXPECT_EQ(reserved.firstReservedForm("badgeWith"), 1);  // badgeWithOffset
    EXPECT_EQ(reserved.formCount(), 14);
}

} // namespace
