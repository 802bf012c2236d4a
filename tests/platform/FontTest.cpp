#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangocairo.h>

#include "platform/Font.h"
#include "platform/FontList.h"
#include "platform/TextContext.h"

using qm::Font;
using qm::FontList;

namespace {

// The family and weight of the face Pango really loads for a font.
struct Loaded {
    std::string family;
    int weight;
    bool italic;
};

Loaded load(const Font &font)
{
    // The caller owns this description and frees it as soon as the font is loaded.
    PangoFontDescription *description = font.newPangoDescription();
    PangoFont *loaded = pango_context_load_font(qm::TextContext::forThisThread(), description);
    pango_font_description_free(description);
    PangoFontDescription *real = pango_font_describe(loaded);
    // The family string belongs to real, so it has to be copied into the result before real is
    // freed. Oblique and italic both count as italic.
    Loaded out{pango_font_description_get_family(real), int(pango_font_description_get_weight(real)),
               pango_font_description_get_style(real) != PANGO_STYLE_NORMAL};
    pango_font_description_free(real);
    g_object_unref(loaded);
    return out;
}

} // namespace

TEST(Font, SubstitutesKeepTheRequestedName)
{
    struct Case {
        const char *name;
        const char *family;
        // The family whose glyphs appear, while family above is what the font goes on reporting:
        // Helvetica stays Helvetica though Liberation Sans draws it.
        const char *drawnBy;
        // For faces read from the name, the suffix decides: Heavy gives 800 and SemiBold gives
        // 600.
        int weight;
        bool italic;
    } cases[] = {
        {"Helvetica", "Helvetica", "Liberation Sans", 400, false},
        {"Helvetica-Bold", "Helvetica", "Liberation Sans", 700, false},
        {"Helvetica-BoldOblique", "Helvetica", "Liberation Sans", 700, true},
        {"HelveticaNeue-Light", "Helvetica Neue", "Liberation Sans", 300, false},
        {"ArialMT", "Arial", "Liberation Sans", 400, false},
        {"Arial-BoldItalicMT", "Arial", "Liberation Sans", 700, true},
        {"Times-Roman", "Times", "Liberation Serif", 400, false},
        {"TimesNewRomanPS-BoldMT", "Times New Roman", "Liberation Serif", 700, false},
        {"Courier", "Courier", "Liberation Mono", 400, false},
        {"Menlo-Regular", "Menlo", "DejaVu Sans Mono", 400, false},
        {"LucidaGrande-Bold", "Lucida Grande", "Liberation Sans", 700, false},
        // Faces the table does not list are read from the name.
        {"Avenir-HeavyOblique", "Avenir", "Liberation Sans", 800, true},
        {"GillSans-Bold", "GillSans", "Liberation Sans", 700, false},
        {"Baskerville-SemiBoldItalic", "Baskerville", "Liberation Serif", 600, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto font = Font::withName(QString::fromUtf8(c.name), 17);
        // Ends the test here, since the lines below dereference the optional.
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->fontName().toStdString(), c.name);
        EXPECT_EQ(font->familyName().toStdString(), c.family);
        EXPECT_EQ(font->drawingFamily().toStdString(), c.drawnBy);
        EXPECT_TRUE(font->isSubstitute());
        EXPECT_EQ(font->weight(), c.weight);
        EXPECT_EQ(font->isItalic(), c.italic);
        EXPECT_DOUBLE_EQ(font->pointSize(), 17);
        const Loaded real = load(*font);
        EXPECT_EQ(real.family, c.drawnBy);
        EXPECT_EQ(real.weight >= 600, c.weight >= 600);
        EXPECT_EQ(real.italic, c.italic);
    }
}

TEST(Font, InstalledFontsByPostScriptNameAndByTraits)
{
    const auto bold = Font::withName("DejaVuSans-Bold", 10);
    ASSERT_TRUE(bold.has_value());
    EXPECT_FALSE(bold->isSubstitute());
    EXPECT_EQ(bold->familyName(), "DejaVu Sans");
    EXPECT_EQ(bold->faceName(), "Bold");
    EXPECT_EQ(load(*bold).family, "DejaVu Sans");
    EXPECT_EQ(load(*bold).weight, 700);

    // The lookup by traits must arrive at a real face name. Asking for italic is met by a face
    // that calls itself oblique.
    const auto byTraits = Font::withFamily("DejaVu Sans", 700, true, 10);
    ASSERT_TRUE(byTraits.has_value());
    EXPECT_EQ(byTraits->fontName(), "DejaVuSans-BoldOblique");
    EXPECT_TRUE(byTraits->isBold());
    EXPECT_TRUE(byTraits->isItalic());

    // A substituted family still yields the name of the requested family's face, not that of the
    // Liberation face that draws it.
    const auto substitute = Font::withFamily("Helvetica", 700, false, 10);
    ASSERT_TRUE(substitute.has_value());
    EXPECT_EQ(substitute->fontName(), "Helvetica-Bold");

    EXPECT_TRUE(Font::withName("DejaVuSansMono", 10)->isFixedPitch());
    EXPECT_TRUE(Font::withName("Menlo-Bold", 10)->isFixedPitch());
    EXPECT_FALSE(Font::withName("Helvetica", 10)->isFixedPitch());

    // System fonts are looked up by a keyword, and an unknown keyword gives an empty optional
    // instead of a default font.
    EXPECT_EQ(Font::systemFont("boldSystemFont")->fontName(), "LucidaGrande-Bold");
    EXPECT_DOUBLE_EQ(Font::systemFont("labelFont")->pointSize(), 10);
    EXPECT_FALSE(Font::systemFont("italicSystemFont").has_value());

    // A readable suffix such as Bold is not enough: with an unknown family the result is empty, so
    // callers must check it before use.
    EXPECT_FALSE(Font::withName("NoSuchFont-Bold", 10).has_value());
    EXPECT_FALSE(Font::withName("", 10).has_value());
    EXPECT_FALSE(Font::withFamily("No Such Family", 400, false, 10).has_value());
}

TEST(Font, SizesThatAreNotPositiveMeanTwelvePoints)
{
    // NaN compares false with everything, so a plain test for size <= 0 would let it through.
    // Infinity also becomes 12 and is not cut down to the maximum.
    for (double size : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_DOUBLE_EQ(Font::withName("Helvetica", size)->pointSize(), 12);
    // A finite size that is too big is clamped to the maximum, not replaced by 12.
    EXPECT_DOUBLE_EQ(Font::withName("Helvetica", 1e9)->pointSize(), Font::kMaxSize);
    EXPECT_EQ(Font().fontName(), "Helvetica");
    EXPECT_DOUBLE_EQ(Font().pointSize(), 12);
}

TEST(Font, MetricsMatchTheFontFile)
{
    // FreeType reads the same file directly.
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("DejaVu Sans:style=Book"));
    // Fontconfig expects both substitution steps on a pattern before it is matched; without them
    // the match may ignore the configuration and defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    // The string stays the property of match, which therefore has to live until FreeType has
    // opened the file.
    FcChar8 *file = nullptr;
    ASSERT_EQ(FcPatternGetString(match, FC_FILE, 0, &file), FcResultMatch);
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, reinterpret_cast<const char *>(file), 0, &face), 0);
    const double em = face->units_per_EM;
    // Font units become points by dividing by the em and multiplying by the size. The descender is
    // negative, as it lies below the baseline.
    const double ascender = face->ascender / em * 20, descender = face->descender / em * 20;

    const qm::FontMetrics m = Font::withName("DejaVuSans", 20)->metrics();
    EXPECT_NEAR(m.ascender, ascender, 0.01);
    EXPECT_NEAR(m.descender, descender, 0.01);
    // Subtracting the negative descender adds its depth. A line may be taller than that sum, but
    // not shorter beyond rounding.
    EXPECT_GE(m.lineHeight, m.ascender - m.descender - 0.01);
    // 1493 of 2048 units at 20 points is about 14.58.
    EXPECT_NEAR(m.capHeight, 1493 / 2048.0 * 20, 0.05); // DejaVu Sans's OS/2 cap height
    EXPECT_GT(m.xHeight, 0);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

TEST(FontList, ListsInstalledAndSubstituteFamiliesInOrder)
{
    const FontList &list = FontList::shared();
    const qm::FontFamily *dejavu = list.family("DejaVu Sans");
    ASSERT_NE(dejavu, nullptr);
    EXPECT_FALSE(dejavu->substitute);
    const qm::FontFamily *owner = nullptr;
    const qm::FontMember *bold = list.member("DejaVuSans-Bold", &owner);
    ASSERT_NE(bold, nullptr);
    // Compares addresses: member() must hand back the very family object that family() finds.
    EXPECT_EQ(owner, dejavu);
    EXPECT_EQ(bold->faceName, "Bold");
    EXPECT_EQ(bold->weight, 700);
    EXPECT_FALSE(bold->italic);

    const qm::FontFamily *helvetica = list.family("Helvetica");
    ASSERT_NE(helvetica, nullptr);
    EXPECT_TRUE(helvetica->substitute);
    EXPECT_EQ(helvetica->substituteFamily, "Liberation Sans");
    std::vector<std::string> names;
    for (const auto &m : helvetica->members)
        names.push_back(m.postScriptName.toStdString());
    // Members run from light to bold, and within a weight the upright face precedes the oblique
    // one.
    EXPECT_EQ(names, (std::vector<std::string>{"Helvetica-Light", "Helvetica-LightOblique", "Helvetica",
                                               "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique"}));
    EXPECT_TRUE(list.family("Menlo")->members.front().fixedPitch);
    // The loose lookup bridges case and missing spaces, and again gives the same object.
    EXPECT_EQ(list.familyLoosely("timesnewroman"), list.family("Times New Roman"));

    // Compares neighbours from index 1, so a list of one family or none passes. Names equal but
    // for case are allowed.
    for (size_t i = 1; i < list.families().size(); ++i)
        EXPECT_LE(QString::compare(list.families()[i - 1].name, list.families()[i].name, Qt::CaseInsensitive), 0);
    // Type 1 fonts, which Pango cannot draw, are not offered.
    for (const auto &family : list.families())
        for (const auto &member : family.members)
            EXPECT_FALSE(member.postScriptName.isEmpty()) << family.name.toStdString();
}
