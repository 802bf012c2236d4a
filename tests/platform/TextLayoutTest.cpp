/*
 * Checks text layout against figures obtained independently, above all the advances that
 * freeTypeAdvances reads straight from the font file. Each test builds an AttributedString, lays
 * it out and reads glyph boxes, line fragments or the used rectangle. Layout coordinates run
 * downward from the top-left corner, whereas outlines run upward, so comparing them means flipping
 * signs. Character positions are UTF-16 units throughout, with conversions to bytes tested
 * separately. The last test needs a fresh process because it must choose the text module's path
 * before anything is laid out.
 */
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/Logger.h"
#include "platform/TextLayout.h"
#include "platform/TextModule.h"

using qm::AttributedString;
using qm::Font;
using qm::TextAlignment;
using qm::TextAttributes;
using qm::TextLayout;

namespace {

// These five read the stored fields directly and so assume a size that is not negative.
double minX(const qm::Rect &r) { return r.origin.x; }
double maxX(const qm::Rect &r) { return r.origin.x + r.size.width; }
double midX(const qm::Rect &r) { return r.origin.x + r.size.width / 2; }
double minY(const qm::Rect &r) { return r.origin.y; }
double maxY(const qm::Rect &r) { return r.origin.y + r.size.height; }

TextAttributes dejavuAttributes(double size)
{
    TextAttributes a;
    a.font = *Font::withName("DejaVuSans", size);
    return a;
}

// Unhinted advances straight from the font file.
std::vector<double> freeTypeAdvances(const char *text, double size)
{
    // Fontconfig locates the file and FreeType reads it, so the expected widths do not pass
    // through the layout code. Both substitution calls have to come before FcFontMatch, which
    // expects a completed pattern.
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("DejaVu Sans:style=Book"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcChar8 *file = nullptr;
    // The returned name belongs to the match and is not a copy, so the match is destroyed at the
    // end, after the face has been opened.
    FcPatternGetString(match, FC_FILE, 0, &file);
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, reinterpret_cast<const char *>(file), 0, &face);
    std::vector<double> out;
    for (const char *p = text; *p; ++p) {
        // Each byte is taken as a character code, so the text must be ASCII. Without scaling, the
        // advance is in font units, and size over units per em converts it: 1024 units of a
        // 2048-unit em at size 20 give 10.
        FT_Load_Char(face, FT_ULong(*p), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
        out.push_back(face->glyph->metrics.horiAdvance * size / face->units_per_EM);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return out;
}

} // namespace

TEST(TextLayout, AdvancesAreTheFontsUnhintedAdvances)
{
    // No kerning pairs in this word, so each box is exactly one advance.
    const char *word = "Hidden";
    const TextLayout layout(AttributedString(word, dejavuAttributes(23)));
    const std::vector<double> expected = freeTypeAdvances(word, 23);
    ASSERT_EQ(layout.glyphs().size(), expected.size());
    // The running sum of the expected advances is the place where each next box must start, and at
    // the end the width of the whole line.
    double x = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(layout.glyphs()[i].characterIndex, int(i));
        EXPECT_NEAR(layout.glyphs()[i].rect.origin.x, x, 0.01) << i;
        EXPECT_NEAR(layout.glyphs()[i].rect.size.width, expected[i], 0.01) << i;
        x += expected[i];
    }
    EXPECT_NEAR(layout.usedRect().size.width, x, 0.01);
    ASSERT_EQ(layout.lineFragments().size(), 1u);
    const qm::FontMetrics m = Font::withName("DejaVuSans", 23)->metrics();
    // With y running downward from the top of the layout, the first baseline lies one ascender
    // below 0.
    EXPECT_NEAR(layout.lineFragments()[0].baseline, m.ascender, 0.01);
    EXPECT_NEAR(layout.usedRect().size.height, m.lineHeight, 0.01);
}

TEST(TextLayout, KerningSwitchesOff)
{
    // DejaVu Sans kerns "AV": with kerning off the pair is its two advances from the font file.
    const std::vector<double> advances = freeTypeAdvances("AV", 40);
    TextAttributes off = dejavuAttributes(40);
    off.kerning = false;
    const double kerned = TextLayout(AttributedString("AV", dejavuAttributes(40))).usedRect().size.width;
    const double unkerned = TextLayout(AttributedString("AV", off)).usedRect().size.width;
    EXPECT_NEAR(unkerned, advances[0] + advances[1], 0.01);
    // Kerning has to draw the pair together by more than 1 unit at size 40, which is far beyond
    // rounding.
    EXPECT_LT(kerned, unkerned - 1);
}

TEST(TextLayout, WrapsAtTheContainerWidth)
{
    const QString text = "one two three four five six";
    const TextLayout unlimited(AttributedString(text, dejavuAttributes(20)));
    ASSERT_EQ(unlimited.lineFragments().size(), 1u);
    // The whole text is two and a half times this width, so at least three lines are needed.
    const double width = unlimited.usedRect().size.width / 2.5;

    const TextLayout layout(AttributedString(text, dejavuAttributes(20)), width);
    const auto &lines = layout.lineFragments();
    ASSERT_GE(lines.size(), 3u);
    int next = 0;
    for (const qm::LineFragment &line : lines) {
        // Each line must start where the one before ended, so the fragments cover the text without
        // gap or overlap, including the spaces at the breaks.
        EXPECT_EQ(line.start, next);
        next = line.start + line.length;
        // Lines break after a word's space, never inside a word.
        EXPECT_TRUE(line.start == 0 || text[line.start - 1] == ' ');
        // A fragment's rectangle spans the whole container, however short its text is.
        EXPECT_DOUBLE_EQ(line.rect.size.width, width);
        // The range includes the space after which the line breaks, and that space may stick out
        // past the container; the 10 units allow for it.
        EXPECT_LE(layout.rectsForCharacterRange(line.start, line.length).front().size.width, width + 10);
    }
    EXPECT_EQ(next, text.size());
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_NEAR(minY(lines[i].rect), maxY(lines[i - 1].rect), 1e-6);
    EXPECT_NEAR(layout.usedRect().size.height, maxY(lines.back().rect), 1e-6);

    // A word longer than the line breaks between characters.
    const TextLayout narrow(AttributedString("abcdefghij", dejavuAttributes(20)), 30);
    EXPECT_GT(narrow.lineFragments().size(), 2u);
}

TEST(TextLayout, LineInkIsTheExtentOfItsGlyphOutlines)
{
    // Gives three lines: "Hxg", a single space, and "T". Each of the first two also counts its
    // newline.
    const TextLayout layout(AttributedString("Hxg\n \nT", dejavuAttributes(30)));
    const auto &lines = layout.lineFragments();
    const std::vector<qm::Rect> inks = layout.lineInkRects();
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(inks.size(), 3u);
    EXPECT_TRUE(inks[1].isEmpty()); // spaces only
    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        const qm::LineFragment &line = lines[size_t(index)];
        const qm::Rect &ink = inks[size_t(index)];
        // The same characters laid out on their own serve as the reference. Trimming drops the
        // newline, which is part of the line's range and would otherwise be laid out as well.
        const TextLayout alone(AttributedString(layout.attributedString().string().mid(line.start, line.length).trimmed(),
                                                dejavuAttributes(30)));
        // The outline is y up from the layout's top-left corner; this line's baseline sits lower
        // in the whole layout than alone.
        const qm::Rect outline = alone.outlinePath(qm::Point()).drawnBounds();
        // Moves the lone line's coordinates down to where this line's baseline sits in the whole
        // layout.
        const double shift = line.baseline - alone.lineFragments()[0].baseline;
        EXPECT_NEAR(minX(ink), minX(outline), 0.05);
        EXPECT_NEAR(maxX(ink), maxX(outline), 0.05);
        // Flipping the axis swaps the edges: the outline's highest point, maxY, becomes the
        // smallest y of the ink.
        EXPECT_NEAR(minY(ink), -maxY(outline) + shift, 0.05);
        EXPECT_NEAR(maxY(ink), -minY(outline) + shift, 0.05);
    }
}

TEST(TextLayout, AlignsLinesInTheContainer)
{
    struct Case {
        TextAlignment alignment;
        double expectedMinX; // as a fraction of the free space
    } cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Natural, 0}, {TextAlignment::Center, 0.5},
                 {TextAlignment::Right, 1}};
    const double width = 300;
    for (const Case &c : cases) {
        AttributedString s("abc", dejavuAttributes(18));
        s.setAlignment(c.alignment);
        const TextLayout layout(s, width);
        const double used = layout.usedRect().size.width;
        // The free space is 300 less the text's width, and the text starts after the given
        // fraction of it, half for centred text.
        EXPECT_NEAR(minX(layout.usedRect()), (width - used) * c.expectedMinX, 0.01) << int(c.alignment);
    }
    // Justified lines but the last reach both edges.
    AttributedString s("aa bb cc dd ee ff gg hh ii jj kk ll", dejavuAttributes(18));
    s.setAlignment(TextAlignment::Justified);
    // Narrow enough to wrap, since the last line of justified text is not stretched and a single
    // line would show nothing.
    const TextLayout layout(s, 150);
    ASSERT_GE(layout.lineFragments().size(), 2u);
    const qm::LineFragment &first = layout.lineFragments().front();
    const auto rects = layout.rectsForCharacterRange(first.start, first.length - 1); // without the space
    EXPECT_NEAR(maxX(rects.back()), 150, 0.5);
}

TEST(TextLayout, IndicesAreUtf16WithAccentsAndEmoji)
{
    // "a", "é" precomposed, "e" + combining acute, an emoji outside the BMP, "b".
    const QString text = QString::fromUtf8("a\u00e9e\u0301\U0001F600b");
    // One unit each for "a", "é" and "b", two for the letter with its combining accent and two for
    // the emoji's surrogate pair.
    ASSERT_EQ(text.size(), 7);
    const TextLayout layout(AttributedString(text, dejavuAttributes(16)));
    // A letter and its combining accent share one box, as do the two halves of the emoji, so seven
    // units give five boxes.
    struct Expected {
        int index, length;
    } expected[] = {{0, 1}, {1, 1}, {2, 2}, {4, 2}, {6, 1}};
    ASSERT_EQ(layout.glyphs().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(layout.glyphs()[i].characterIndex, expected[i].index) << i;
        EXPECT_EQ(layout.glyphs()[i].characterLength, expected[i].length) << i;
    }
    EXPECT_EQ(layout.utf16IndexForByte(layout.byteForUtf16Index(4)), 4);
    // The index just past the end is valid and maps to the full byte length: 1 + 2 + 1 + 2 + 4 + 1
    // = 11.
    EXPECT_EQ(layout.byteForUtf16Index(7), int(text.toUtf8().size()));
    const auto emoji = layout.rectsForCharacterRange(4, 2);
    // Asking for both halves of the emoji gives one rectangle, that of its single glyph box.
    ASSERT_EQ(emoji.size(), 1u);
    EXPECT_NEAR(emoji[0].origin.x, layout.glyphs()[3].rect.origin.x, 0.01);
    EXPECT_NEAR(emoji[0].size.width, layout.glyphs()[3].rect.size.width, 0.01);
    // The middle of the fifth box must lead back to "b" at index 6, not to 4, its position among
    // the boxes.
    EXPECT_EQ(layout.characterIndexAtPoint({midX(layout.glyphs()[4].rect), 5}), 6);

    // Line fragments count UTF-16 units across a line break.
    const QString twoLines = QString::fromUtf8("\U0001F600\u00e9\nxy");
    const TextLayout broken(AttributedString(twoLines, dejavuAttributes(16)));
    ASSERT_EQ(broken.lineFragments().size(), 2u);
    EXPECT_EQ(broken.lineFragments()[0].start, 0);
    // The newline belongs to the line it ends: 2 for the emoji, 1 for "é" and 1 for the newline
    // make 4, where the next line starts.
    EXPECT_EQ(broken.lineFragments()[0].length, 4);
    EXPECT_EQ(broken.lineFragments()[1].start, 4);
    EXPECT_EQ(broken.lineFragments()[1].length, 2);
}

TEST(TextLayout, RightToLeftRunsKeepLogicalIndices)
{
    // Latin, then Hebrew: the Hebrew glyphs come in visual order, right to left.
    const QString text = QString::fromUtf8("ab \u05d0\u05d1\u05d2");
    const TextLayout layout(AttributedString(text, dejavuAttributes(16)));
    std::vector<int> indices;
    for (const qm::GlyphBox &g : layout.glyphs()) {
        EXPECT_EQ(g.characterLength, 1);
        indices.push_back(g.characterIndex);
    }
    // Boxes come in visual order, so the indices are sorted before the comparison, which then
    // shows that each character has exactly one box.
    std::vector<int> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Alef, the first Hebrew letter, is drawn right of bet.
    const auto alef = layout.rectsForCharacterRange(3, 1), bet = layout.rectsForCharacterRange(4, 1);
    ASSERT_EQ(alef.size(), 1u);
    ASSERT_EQ(bet.size(), 1u);
    EXPECT_GT(alef[0].origin.x, bet[0].origin.x);
}

TEST(TextLayout, OddTextIsSafe)
{
    // A lone surrogate and NUL stand for one replacement character each.
    QString odd = QString("a") + QChar(0xD800) + QChar(0) + "b";
    const TextLayout layout(AttributedString(odd, dejavuAttributes(12)));
    // The replaced characters still count one unit each, so the indices after them do not shift
    // and "b" stays at 3.
    EXPECT_EQ(layout.lineFragments().back().start + layout.lineFragments().back().length, 4);
    EXPECT_EQ(layout.glyphs().back().characterIndex, 3);

    const TextLayout empty(AttributedString{});
    EXPECT_TRUE(empty.lineFragments().empty());
    EXPECT_EQ(empty.usedRect(), qm::Rect::zero());
    // With no text there is no character to name, hence -1 instead of an index.
    EXPECT_EQ(empty.characterIndexAtPoint({0, 0}), -1);

    // Zero, negative, NaN and huge widths must still lay out the text in at least one line instead
    // of dropping it or failing.
    for (double width : {0.0, -5.0, std::nan(""), 1e300}) {
        const TextLayout l(AttributedString("ab cd", dejavuAttributes(12)), width);
        EXPECT_FALSE(l.lineFragments().empty());
    }
    // The start lies past the only character and the length is negative; the answer is an empty
    // list.
    EXPECT_TRUE(TextLayout(AttributedString("x", dejavuAttributes(12))).rectsForCharacterRange(5, -3).empty());
}

TEST(TextLayout, RunsKeepTheirFonts)
{
    AttributedString s("ab", dejavuAttributes(10));
    s.append("cd", dejavuAttributes(30));
    ASSERT_EQ(s.runs().size(), 2u);
    const TextLayout layout(s);
    ASSERT_EQ(layout.glyphs().size(), 4u);
    // Sizes 30 and 10 give the factor 3, and the rest is the ratio of the advances of "c" and "a".
    // If the second run took on the first one's font, the factor would be missing.
    EXPECT_NEAR(layout.glyphs()[2].rect.size.width / layout.glyphs()[0].rect.size.width,
                3 * freeTypeAdvances("c", 1)[0] / freeTypeAdvances("a", 1)[0], 0.01);

    AttributedString k("abc", dejavuAttributes(10));
    TextAttributes kerned = dejavuAttributes(10);
    kerned.kern = 5;
    // Changing just the middle character splits the string into three runs, and its kern of 5 must
    // widen the line by exactly that.
    k.setAttributes(1, 1, kerned);
    ASSERT_EQ(k.runs().size(), 3u);
    EXPECT_EQ(k.runs()[1].start, 1);
    EXPECT_NEAR(TextLayout(k).usedRect().size.width - TextLayout(AttributedString("abc", dejavuAttributes(10))).usedRect().size.width,
                5, 0.01);
}

TEST(TextLayout, WorkerThreadsLayOutAlike)
{
    // The threads share this string but just read it, and each writes to an array element of its
    // own, so no lock is needed.
    const AttributedString s("The quick brown fox", dejavuAttributes(14));
    const double here = TextLayout(s, 80).usedRect().size.height;
    double there[3] = {};
    std::vector<std::thread> threads;
    for (double &result : there)
        threads.emplace_back([&s, &result] {
            // Repeating the layout makes it likely that the threads really overlap.
            for (int i = 0; i < 20; ++i)
                result = TextLayout(s, 80).usedRect().size.height;
        });
    // Joining comes before the results are read, and it also keeps the captured string and array
    // alive until the threads have ended.
    for (auto &t : threads)
        t.join();
    for (double result : there)
        EXPECT_DOUBLE_EQ(result, here);
}

// In a process of its own, so that no earlier test has loaded the text module: without it
// text lays out as nothing, once said in the log, and nothing crashes.
TEST(TextLayout, WithoutTheTextModuleTextIsEmptyAndSaidOnce)
{
    // The other death test style would fork this process together with whatever it had loaded;
    // this one starts the binary again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The path has to be set before the first font or layout call. Echoing is off so that the
    // error output holds just the joined messages, which are matched against the pattern. The exit
    // code carries the verdict: 0 needs every layout result empty, zero metrics and exactly one
    // message, although both layout and metrics were asked for. The point lookup gives 0 here, not
    // -1, as the string itself is not empty.
    EXPECT_EXIT(
        {
            qm::setTextModulePath(QStringLiteral("/nonexistent/libqm_text_module.so"));
            qm::Logger::setEchoEnabled(false);
            const AttributedString s("Some text", dejavuAttributes(12));
            const TextLayout layout(s, 50);
            const bool empty = layout.lineFragments().empty() && layout.glyphs().empty() &&
                               layout.usedRect() == qm::Rect::zero() && layout.outlinePath({0, 0}).isEmpty() &&
                               layout.rectsForCharacterRange(0, 4).empty() && layout.characterIndexAtPoint({3, 3}) == 0;
            const qm::FontMetrics metrics = s.runs().front().attributes.font.metrics();
            const bool noMetrics = metrics.ascender == 0 && metrics.lineHeight == 0;
            const QStringList lines = qm::Logger::messages();
            std::fprintf(stderr, "%s\n", qPrintable(lines.join(QLatin1Char('|'))));
            std::_Exit(empty && noMetrics && lines.size() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Text cannot be laid out: ");
}
