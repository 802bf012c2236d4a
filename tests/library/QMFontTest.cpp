#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ItemTestSupport.h"
#include "library/QMFont.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

QMFont::FontPtr iosFont(const QString &postScriptName)
{
    for (const auto &font : QMFont::iosFonts())
        if (font->fontName() == postScriptName)
            return font;
    return nullptr;
}

struct Stack {
    QString stack, style, weight;
};

Stack stackOf(const QMFont &font)
{
    Stack s;
    font.getWebFontStack(&s.stack, &s.style, &s.weight);
    return s;
}

class QMFontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QMFont::registerArchiveClasses(); }
};

} // namespace

TEST_F(QMFontTest, IOSTableHasEveryFontOfItsFamiliesInOrder)
{
    EXPECT_EQ(QMFont::iosFonts().size(), 199u);
    EXPECT_EQ(QMFont::iosFontsDictionary().size(), 62u);
    for (const auto &font : QMFont::iosFonts())
        EXPECT_EQ(font->operatingSystem(), QMFont::IOS);

    const auto &avenir = QMFont::iosFontsDictionary().at("Avenir");
    ASSERT_EQ(avenir.size(), 12u);
    EXPECT_EQ(avenir[1]->fontName(), "Avenir-BlackOblique");
    EXPECT_EQ(iosFont("GeezaPro")->faceName(), "Regular");
    EXPECT_EQ(iosFont("Trebuchet-BoldItalic")->familyName(), "Trebuchet MS");
    EXPECT_EQ(iosFont("HiraKakuProN-W3")->faceName(), "Regular");
    EXPECT_EQ(iosFont("AcademyEngravedLetPlain")->faceName(), "Plain");
    EXPECT_EQ(iosFont("Palatino-Roman")->faceName(), "Regular");
}

TEST_F(QMFontTest, WebFontStacksFollowTheTable)
{
    const Stack neue = stackOf(*iosFont("HelveticaNeue-Bold"));
    EXPECT_EQ(neue.stack, "HelveticaNeue-Bold, \"Helvetica Neue\", Helvetica, Arial, sans-serif");
    EXPECT_EQ(neue.weight, "bold");
    EXPECT_EQ(neue.style, "");

    const Stack georgia = stackOf(*iosFont("Georgia-BoldItalic"));
    EXPECT_EQ(georgia.stack, "Georgia-BoldItalic, Georgia, Times, \"Times New Roman\", serif");
    EXPECT_EQ(georgia.weight, "bold");
    EXPECT_EQ(georgia.style, "italic");

    const Stack oblique = stackOf(*iosFont("Courier-BoldOblique"));
    EXPECT_EQ(oblique.style, "oblique");

    // The system font names no PostScript font in front.
    const Stack system = stackOf(*QMFont::iosSystemFont());
    EXPECT_TRUE(system.stack.startsWith("Helvetica, ")) << system.stack.toStdString();

    // A PostScript name equal to the family is not repeated.
    EXPECT_EQ(stackOf(*iosFont("Verdana")).stack, "Verdana, Geneva, sans-serif");
}

TEST_F(QMFontTest, FamiliesWithoutStackEntryEndInTheirGenericFamily)
{
    EXPECT_EQ(stackOf(*iosFont("Courier")).stack, "Courier, monospace");
    EXPECT_EQ(iosFont("Helvetica-Bold")->genericWebFontFamily(), "sans-serif");
    EXPECT_EQ(iosFont("Cochin")->genericWebFontFamily(), "serif");
    EXPECT_EQ(stackOf(*iosFont("Thonburi")).stack, "Thonburi, sans-serif");
}

TEST_F(QMFontTest, BestFontInFamilyFollowsTableOrder)
{
    const auto &helvetica = QMFont::iosFontsDictionary().at("Helvetica");
    EXPECT_EQ(QMFont::bestFontInFamily(helvetica, "Bold", "")->fontName(), "Helvetica-BoldOblique");
    // Without weight or style every face passes: the regular one, not the first in the table.
    EXPECT_EQ(QMFont::bestFontInFamily(helvetica, "", "")->fontName(), "Helvetica");
    EXPECT_EQ(QMFont::bestFontInFamily(helvetica, "Bold", "Oblique")->fontName(), "Helvetica-BoldOblique");
    EXPECT_EQ(QMFont::bestFontInFamily(QMFont::iosFontsDictionary().at("Avenir"), "Roman", "")->fontName(),
              "Avenir-Roman");
    // Nothing fits: Regular, then Book, then the first.
    EXPECT_EQ(QMFont::bestFontInFamily(helvetica, "Heavy", "")->fontName(), "Helvetica");
    EXPECT_EQ(QMFont::bestFontInFamily(QMFont::iosFontsDictionary().at("Bodoni 72"), "Heavy", "")->fontName(),
              "BodoniSvtyTwoITCTT-Book");
}

TEST_F(QMFontTest, FontByNameFindsFamiliesThenPostScriptSiblings)
{
    // A family the OS X table knows is answered from there.
    const auto arial = QMFont::fontByName("Arial", "Bold");
    ASSERT_TRUE(arial);
    EXPECT_EQ(arial->operatingSystem(), QMFont::OSX);
    EXPECT_EQ(arial->fontName(), "Arial-BoldMT");

    // A PostScript name: "ArialMT" with "Bold" tries "Arial-BoldMT" first.
    EXPECT_EQ(QMFont::fontByName("ArialMT", "Bold")->fontName(), "Arial-BoldMT");
    // Unknown names fall back to the default font or its sibling.
    EXPECT_EQ(QMFont::fontByName("No Such Family"), QMFont::defaultFont());
    EXPECT_EQ(QMFont::fontByName("No Such Family", "Bold")->fontName(), "Helvetica-Bold");
    // An iOS-only family.
    EXPECT_EQ(QMFont::fontByName("Zapfino")->fontName(), "Zapfino");
}

TEST_F(QMFontTest, DefaultFontIsHelveticaDrawnByAnInstalledFamily)
{
    const auto font = QMFont::defaultFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontName(), "Helvetica");
    EXPECT_EQ(font->operatingSystem(), QMFont::OSX);
    ASSERT_TRUE(font->nsFont());
    EXPECT_FALSE(font->nsFont()->drawingFamily().isEmpty());
    EXPECT_EQ(font->nsFont()->fontName(), "Helvetica");
}

// Path graphics take the default font before anything builds the font list; the list,
// built later, must hold that very instance. A fresh process, as this one built the list.
TEST(QMFontDeathTest, TheDefaultFontTakenBeforeTheFontListIsTheListsHelvetica)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto font = QMFont::defaultFont();
            const auto &list = QMFont::osxFonts();
            const auto it = std::find_if(list.begin(), list.end(),
                                         [](const auto &f) { return f->fontName() == "Helvetica"; });
            const bool same = it != list.end() && *it == font && font->familyName() == "Helvetica"
                              && font->nsFont() && font->nsFont()->fontName() == "Helvetica";
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(QMFontTest, SystemFontsAndFamilies)
{
    EXPECT_EQ(QMFont::osxSystemFonts().size(), 10u);
    EXPECT_EQ(QMFont::osxSystemFont()->systemName(), "systemFont");
    QString family, face;
    QMFont::iosSystemFonts()[2]->getFontFamily(&family, &face);
    EXPECT_EQ(family, "Helvetica");
    EXPECT_EQ(face, "Oblique");
    QMFont::osxSystemFonts()[0]->getFontFamily(&family, &face);
    EXPECT_EQ(face, "Bold");
    EXPECT_FALSE(family.isEmpty());
    // An iOS font the machine cannot draw is drawn with Helvetica.
    ASSERT_TRUE(iosFont("DBLCDTempBlack")->nsFont());
}

TEST_F(QMFontTest, ReadingAKnownFontGivesTheSharedInstance)
{
    for (const auto &font : {iosFont("Georgia-Bold"), QMFont::iosSystemFont(), QMFont::defaultFont(),
                             QMFont::osxSystemFonts()[3]}) {
        const auto first = itemtest::roundTrip(font);
        EXPECT_EQ(first, font) << font->description().toStdString();
        EXPECT_EQ(itemtest::roundTrip(font), first);
    }
    // A copy that is not the table instance reads back as the table instance.
    const auto copy = QMFont::fontWithFamily("Georgia", "Bold", "Georgia-Bold", QMFont::IOS);
    EXPECT_TRUE(copy->isEqualTo(*iosFont("Georgia-Bold")));
    EXPECT_EQ(itemtest::roundTrip(copy), iosFont("Georgia-Bold"));
}

TEST_F(QMFontTest, AFontThatIsNotInstalledSurvivesSaveAndLoadByName)
{
    const auto missing = QMFont::fontWithFamily("Quillfoundry Display", "Heavy Italic",
                                                "QuillfoundryDisplay-HeavyItalic", QMFont::OSX);
    ASSERT_FALSE(QMFont::fontEquivalentWithFont(*missing));

    const auto read = itemtest::roundTrip(missing);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqualTo(*missing));
    EXPECT_EQ(read->fontName(), "QuillfoundryDisplay-HeavyItalic");
    ASSERT_TRUE(read->nsFont());  // drawn by a substitute
    EXPECT_FALSE(read->nsFont()->drawingFamily().isEmpty());
    // Shared from now on, and written again under its own names.
    EXPECT_EQ(itemtest::roundTrip(missing), read);
    EXPECT_EQ(itemtest::roundTrip(read), read);
    EXPECT_EQ(QMFont::fontEquivalentWithFont(*missing), read);
}

TEST_F(QMFontTest, EqualityComparesNamesNotPlatformFonts)
{
    const auto a = QMFont::fontWithFamily("Avenir", "Roman", "Avenir-Roman", QMFont::IOS);
    EXPECT_TRUE(a->isEqualTo(*iosFont("Avenir-Roman")));
    EXPECT_FALSE(a->isEqualTo(*QMFont::fontWithFamily("Avenir", "Roman", "Avenir-Roman", QMFont::OSX)));
    EXPECT_FALSE(QMFont::iosSystemFont()->isEqualTo(*QMFont::osxSystemFont()));
}

TEST_F(QMFontTest, AFontWithoutPlatformFontWritesNilForIt)
{
    const auto font = QMFont::systemFontWithName("mysteryFont", QMFont::IOS);
    ASSERT_TRUE(font);
    ASSERT_FALSE(font->nsFont());
    // Every key of the format is present; the missing platform font is nil.
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(font);
    EXPECT_TRUE(data.contains("nsFont"));
    const auto read = itemtest::roundTrip(font);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqualTo(*font));
}
