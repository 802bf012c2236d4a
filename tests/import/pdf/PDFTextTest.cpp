/*
 * Checks how PDF text operators become editable text layers, from single state fields up to
 * embedded font programs. The first tests set a text state directly or run one operator at a time
 * on hand-driven content, and read the fields back. The later ones mostly scan a short content
 * stream with a resource dictionary, collect the page's text layers and compare strings, kerns,
 * attributes, issues and logged errors with a table of cases. Kerns are written into the compared
 * strings, so one comparison covers both characters and placement. Expected gaps follow the TJ
 * rule: minus the number, over 1000, times the font size.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <QFile>

#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFFont.h"
#include "import/pdf/QMPDFGraphicsState.h"
#include "import/pdf/QMPDFTextBuilder.h"
#include "import/pdf/QMPDFTextLayer.h"
#include "import/pdf/QMPDFTextState.h"
#include "import/pdf/QMPDFUnicodeMap.h"

using pdftest::HandDrivenContent;
using pdftest::importErrors;
using pdftest::layersOfKind;
using pdftest::scanContent;

namespace {

// Helvetica (a substitute draws it) and DejaVu Sans (installed), both WinAnsi.
const std::string kTextResources =
    "<< /Font << /H << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
    "/D << /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+DejaVuSans /Encoding /WinAnsiEncoding >> >> "
    "/ColorSpace << /PatRGB [/Pattern /DeviceRGB] >> "
    "/ExtGState << /FH << /Font [<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> 20] >> "
    "/FD << /Font [<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding >> -9] >> >> >>";

std::vector<std::shared_ptr<QMPDFTextLayer>> textLayers(const pdftest::ScannedPage &page)
{
    return layersOfKind<QMPDFTextLayer>(page.root);
}

// The characters with their kern in braces where they have one: "A{3}B".
QString kerned(const QMPDFAttributedText &text)
{
    // A kern that is set to 0 prints as "{0}", while an absent kern prints nothing. The difference
    // matters: "A{0}V" means the font's own pair kerning is switched off, "AV" that it applies.
    // Rounding to thousandths hides floating-point noise, so 150 / 1000 * 12 prints as 1.8.
    QString out;
    for (int i = 0; i < text.length(); ++i) {
        out += text.string()[i];
        if (std::optional<double> kern = text.attributesAt(i).kern)
            out += QStringLiteral("{%1}").arg(std::round(*kern * 1000) / 1000);
    }
    return out;
}

// The texts of every text layer, in order, joined by "|".
QString layerTexts(const pdftest::ScannedPage &page)
{
    // A page without text layers gives an empty string, which is what the rows that expect no text
    // compare with. A line break inside one run stays a newline, so "A|B" is two layers and "A\nB"
    // is one.
    QStringList texts;
    for (const auto &layer : textLayers(page))
        texts << kerned(layer->text());
    return texts.join(QLatin1Char('|'));
}

// The clip groups a page opened with a text layer as their clip.
int textClipGroups(const pdftest::ScannedPage &page)
{
    int count = 0;
    // The cast gives null both for a group without a clip and for one clipped by another kind of
    // layer, so neither is counted.
    for (const auto &group : layersOfKind<QMPDFGroupLayer>(page.root))
        count += std::dynamic_pointer_cast<QMPDFTextLayer>(group->clip()) != nullptr;
    return count;
}

} // namespace

// A new state has scale 1, no font and no baseline transform, but it already has a character map.
TEST(PDFTextState, ScaleModesAndCopies)
{
    auto state = QMPDFTextState::textState();
    EXPECT_EQ(state->horizontalScale(), 1.0);
    EXPECT_FALSE(state->font());
    EXPECT_FALSE(state->baselineTransform());
    // 0x8E is é in Mac Roman and Ž in WinAnsi, so this pins Mac Roman as the map used until a font
    // brings its own.
    EXPECT_EQ(state->unicodeMap()->stringFromData(QByteArray("\x8E")), QStringLiteral("é"));

    state->setBaselineTransform(qm::AffineTransform::scaling(2, 3));
    state->setFont(qm::Font(), 10);
    // The scale is the font size times the transform's scale on each axis: 10 * 2 and 10 * 3. A
    // flipped y axis keeps its sign, which gives -30 below.
    EXPECT_EQ(state->scale(), (qm::Size{20, 30}));
    state->setBaselineTransform(qm::AffineTransform::scaling(2, -3));
    EXPECT_EQ(state->scale(), (qm::Size{20, -30}));

    // The copy shares the character map by pointer but has its own transform. Changing the
    // transform on the copy must leave the source alone, or a state saved before a change would
    // move with it.
    auto copy = state->copy();
    copy->setBaselineTransform(qm::AffineTransform::translation(5, 5));
    EXPECT_EQ(copy->unicodeMap(), state->unicodeMap());
    EXPECT_EQ(*state->baselineTransform(), qm::AffineTransform::scaling(2, -3));

    // Modes 4 to 7 are modes 0 to 3 with clipping added. Mode 3 paints nothing and has an empty
    // description, and so do the numbers outside 0 to 7 on both sides.
    struct Mode {
        int mode;
        const char *description;
    } modes[] = {{0, "fill"},         {1, "stroke"}, {2, "fill, stroke"},        {3, ""}, {4, "fill, clip"},
                 {5, "stroke, clip"}, {6, "fill, stroke, clip"}, {7, "clip"}, {8, ""}, {-1, ""}};
    for (const Mode &m : modes)
        EXPECT_EQ(QMPDFTextState::descriptionForRenderingMode(m.mode), QLatin1String(m.description)) << m.mode;
    EXPECT_TRUE(QMPDFTextState::isRenderingModeClipped(7) && !QMPDFTextState::isRenderingModeFilled(7));
}

// Finalizing folds the text matrix's scale into the sizes and puts the page transform into the
// result. It gives nothing when there is no usable font and size.
TEST(PDFTextState, FinalizedIntoPageTerms)
{
    auto root = QMPDFGraphicsState::graphicStateWithGroup(nullptr);
    root->setTransform(qm::AffineTransform::translation(100, 200));
    QMPDFTextState &text = *root->text();
    // No font yet, and a size of 0: nothing to draw with, and no NaN.
    EXPECT_FALSE(root->finalizeTextState());
    text.setFont(qm::Font().withSize(1), 0);
    text.setBaselineTransform(qm::AffineTransform::scaling(12, 12));
    // The transform is set now, so only the font size of 0 stops it. A zero size would make the
    // scale 0, and dividing by that gives the NaN this guards against.
    EXPECT_FALSE(root->finalizeTextState());

    text.setFont(qm::Font().withSize(1), 1);
    text.setLeading(2);
    text.setCharacterSpacing(0.25);
    auto e = root->finalizeTextState();
    ASSERT_TRUE(e);
    // A font of size 1 under a scale of 12 comes out as a 12 point font. The scale then leaves the
    // transform, which keeps only the page's translation. Lengths grow by the same factor: leading
    // 2 * 12 = 24, character spacing 0.25 * 12 = 3.
    EXPECT_EQ(e->font()->pointSize(), 12);
    EXPECT_TRUE(e->baselineTransform()->isClose(qm::AffineTransform::translation(100, 200)));
    EXPECT_DOUBLE_EQ(e->leading(), 24);
    EXPECT_DOUBLE_EQ(e->characterSpacing(), 3);
    // The working state must keep its own matrix. If finalizing wrote its result back, the next
    // run would be scaled a second time.
    EXPECT_EQ(*text.baselineTransform(), qm::AffineTransform::scaling(12, 12));
}

// Each operand is run on its own fresh content, so no case depends on the one before it.
TEST(PDFTextOperators, StateOperands)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Tc keeps 0.5 but turns 0.6 and -0.7 into 0. Tz is a percentage, so 50 is stored as 0.5. An
    // operand that is NaN or infinite leaves the field as it was.
    struct Case {
        const char *symbol;
        double operand;
        double (QMPDFTextState::*field)() const;
        double expected;
    } cases[] = {
        {"Tc", 0.6, &QMPDFTextState::characterSpacing, 0},   {"Tc", 0.5, &QMPDFTextState::characterSpacing, 0.5},
        {"Tc", -0.7, &QMPDFTextState::characterSpacing, 0},  {"Tz", 50, &QMPDFTextState::horizontalScale, 0.5},
        {"Tw", 2, &QMPDFTextState::wordSpacing, 2},          {"TL", 14, &QMPDFTextState::leading, 14},
        {"Ts", 3, &QMPDFTextState::rise, 3},                 {"Tc", nan, &QMPDFTextState::characterSpacing, 0.25},
        {"Tw", INFINITY, &QMPDFTextState::wordSpacing, 0.25}, {"Tz", nan, &QMPDFTextState::horizontalScale, 0.25},
        {"TL", -INFINITY, &QMPDFTextState::leading, 0.25},   {"Ts", nan, &QMPDFTextState::rise, 0.25},
    };
    for (const Case &c : cases) {
        HandDrivenContent hand;
        QMPDFTextState &text = *hand.content->graphicsState()->text();
        // The fields start at 0.25, which differs from the defaults and from the other expected
        // values. An ignored operand therefore shows as 0.25 and cannot be mistaken for a reset to
        // 0 or 1. It is also exact in binary, so plain equality works.
        text.setCharacterSpacing(0.25);
        text.setWordSpacing(0.25);
        text.setHorizontalScale(0.25);
        text.setLeading(0.25);
        text.setRise(0.25);
        hand.run({c.operand}, c.symbol);
        EXPECT_EQ((text.*c.field)(), c.expected) << c.symbol << " " << c.operand;
    }

    HandDrivenContent hand;
    QMPDFTextState &text = *hand.content->graphicsState()->text();
    hand.run({5}, "Tr");
    // NaN, 1e300 and -3e9 do not fit a 32-bit int, and converting such a double to int is
    // undefined in C++. They must be dropped before the conversion, leaving mode 5 in place.
    for (double bad : {nan, 1e300, -3e9})
        hand.run({bad}, "Tr");
    EXPECT_EQ(text.renderingMode(), 5);
    hand.run({}, "BT");
    // TD moves the line like Td and also sets the leading to its negated y operand, so -14 gives a
    // leading of 14. A later T* then steps down by the same distance.
    hand.run({0, -14}, "TD");
    EXPECT_EQ(text.leading(), 14);
    EXPECT_EQ(*text.baselineTransform(), qm::AffineTransform::translation(0, -14));
}

// Shows which operators end a run and which continue it. TD between two strings starts a new
// layer, T* and the quotes put a newline in the same one, and a change to a clipping mode ends it.
TEST(PDFTextOperators, Runs)
{
    // A gap of -150 at size 12 is 150 / 1000 * 12 = 1.8, whether the 12 comes from Tf or from the
    // text matrix. Word spacing sits on the last character of a word and not on the space, so "HI
    // HI" with 2 Tw gives "HI{2} HI{2}". With the double quote's 2 and 0.1, the H before the space
    // gets 2 + 0.1 = 2.1 and the space itself only 0.1.
    struct Case {
        const char *name;
        const char *content;
        const char *texts; // layers in order, "|" between them
        int clipGroups;
    } cases[] = {
        {"one run", "BT /H 12 Tf 10 50 Td (HI) Tj ET", "HI", 0},
        {"TJ gap at scale 12", "BT /H 12 Tf [(H) -150 (I)] TJ ET", "H{1.8}I", 0},
        {"TJ small numbers ignored", "BT /H 12 Tf [(H) 0.3 (I)] TJ ET", "HI", 0},
        {"TJ gap scaled by the text matrix", "BT /H 1 Tf 12 0 0 12 0 0 Tm [(H) -150 (I)] TJ ET", "H{1.8}I", 0},
        {"TD starts a new run", "BT /H 12 Tf (A) Tj 0 -14 TD (B) Tj ET", "A|B", 0},
        {"two Td without text", "BT /H 12 Tf 10 10 Td 0 -14 Td ET", "", 0},
        {"T* breaks the line in the run", "BT /H 12 Tf 14 TL (A) Tj T* (B) Tj ET", "A\nB", 0},
        {"quote is T* then Tj", "BT /H 12 Tf 14 TL (A) Tj (B) ' ET", "A\nB", 0},
        {"T* before any text starts the run a line lower", "BT /H 12 Tf 14 TL T* (A) Tj T* (B) Tj ET", "A\nB", 0},
        {"so does a quote", "BT /H 12 Tf 14 TL (A) ' (B) ' ET", "A\nB", 0},
        {"double quote sets spacing first", "BT /H 12 Tf 14 TL (A) Tj 2 0.1 (H I) \" ET", "A\n{0.1}H{2.1} {0.1}I{2.1}", 0},
        {"Tr 1 after Tr 0 keeps the run", "BT /H 12 Tf (H) Tj 1 Tr (I) Tj ET", "HI", 0},
        {"Tr 7 after Tr 0 ends the run", "BT /H 12 Tf (A) Tj 7 Tr (B) Tj ET", "A", 1},
        {"mode 3 makes nothing", "BT 3 Tr /H 12 Tf (A) Tj ET", "", 0},
        {"mode 7 only clips", "BT 7 Tr /H 12 Tf (A) Tj ET", "", 1},
        {"text before any Tf", "BT (A) Tj ET", "", 0},
        {"Tf with size 0", "BT /H 0 Tf (A) Tj ET", "", 0},
        {"a missing font draws in the system font", "BT /Nope 12 Tf (A) Tj ET", "A", 0},
        {"spaces only", "BT /H 12 Tf (   ) Tj ET", "", 0},
        {"leading spaces stay", "BT /H 12 Tf (  H ) Tj ET", "  H", 0},
        {"word spacing", "BT /H 12 Tf 2 Tw (HI HI) Tj ET", "HI{2} HI{2}", 0},
        {"text outside BT and ET", "/H 12 Tf (A) Tj 10 10 Td (B) Tj", "", 0},
        {"ET without BT", "ET BT /H 12 Tf (A) Tj ET ET", "A", 0},
    };
    for (const Case &c : cases) {
        // The log is shared between cases, so it is emptied before each scan.
        qm::Logger::clear();
        pdftest::ScannedPage page = scanContent(c.content, kTextResources);
        ASSERT_TRUE(page.root) << c.name;
        EXPECT_EQ(layerTexts(page), QString::fromUtf8(c.texts)) << c.name;
        // Text shown in mode 7 is not in the layer texts. It is found only as the clip of a group,
        // so both counts are needed to tell clipped text from lost text.
        EXPECT_EQ(textClipGroups(page), c.clipGroups) << c.name;
        EXPECT_FALSE(page.parseFailed()) << c.name;
    }
}

// Gaps of a fifth of the font size or more separate words: they become a space whose kern
// keeps the next word where the page put it. Ligatures read as their letters, whether the
// font names the glyph or maps it to the ligature character.
TEST(PDFTextOperators, WordGapsAndLigatures)
{
    // Differences restarts its count at each number: code 1 is fi, 2 is ffl, and 3 is set again
    // for f_f_i. The last name spells its letters with underscores, so it tests another route to
    // the same kind of result.
    const std::string resources =
        "<< /Font << /H << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
        "/L << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
        "/BaseEncoding /WinAnsiEncoding /Differences [1 /fi /ffl 3 /f_f_i] >> >> >> >>";
    // At size 12 a fifth is 2.4. The number -199 gives 2.388 and stays a kern, while -250 gives 3
    // and becomes a space. For -1000 the space's own advance plus its kern must come to 12, so
    // World starts where the page put it. A gap that follows a real space must not add a second
    // one.
    struct Case {
        const char *name;
        const char *content;
        const char *text;
        double gap; // the space's advance plus its kern; 0 when no space is made
    } cases[] = {
        {"a word gap", "BT /H 12 Tf [(Hello) -1000 (World) -250 (again)] TJ ET", "Hello World again", 12},
        {"just under a fifth stays a kern", "BT /H 12 Tf [(A) -199 (B)] TJ ET", "AB", 0},
        {"a gap after a space adds no other", "BT /H 12 Tf [(A ) -500 (B)] TJ ET", "A B", 0},
        {"a gap before any text indents", "BT /H 12 Tf [-500 (B)] TJ ET", "B", 0},
        {"overlap is no gap", "BT /H 12 Tf [(A) 500 (B)] TJ ET", "AB", 0},
        {"glyph names of ligatures", "BT /L 12 Tf (\001nd \002e \003x) Tj ET", "find ffle ffix", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pdftest::ScannedPage page = scanContent(c.content, resources);
        const auto layers = textLayers(page);
        ASSERT_EQ(layers.size(), 1u);
        const QMPDFAttributedText &text = layers[0]->text();
        EXPECT_EQ(text.string(), QString::fromUtf8(c.text));
        // Rows with 0 have no made space to measure. "A B" does contain a space, but that one came
        // from the string itself.
        if (c.gap == 0)
            continue;
        // This finds the first space only, so the 12 belongs to the gap between Hello and World.
        // The second gap, of 3, is checked through the string alone.
        const int space = int(text.string().indexOf(QLatin1Char(' ')));
        ASSERT_GT(space, 0);
        const double advance = QMPDFTextBuilder::spaceWidth(text.attributesAt(space).font);
        EXPECT_GT(advance, 1);
        EXPECT_NEAR(advance + text.attributesAt(space).kern.value_or(0), c.gap, 1e-6);
    }
    // The single characters for fi, ffl and st turn into two, three and two letters, so the text
    // grows and indexes taken before the call no longer fit.
    EXPECT_EQ(QMPDFTextBuilder::withLigaturesSpelledOut(QStringLiteral("\uFB01n\uFB04e\uFB06")), QStringLiteral("finfflest"));
}

// Each case must give exactly one layer, whose first character carries the attributes under test.
TEST(PDFTextBuilding, Attributes)
{
    // Horizontal scaling is stored as a natural logarithm, so 50 percent is log(0.5) and 100
    // percent is 0.
    struct Case {
        const char *name;
        const char *content;
        std::function<void(const QMPDFTextLayer &)> check;
    } cases[] = {
        {"mode 2 strokes with a negative width", "3 w 0 0 1 RG BT 2 Tr /H 12 Tf (H) Tj ET",
         [](const QMPDFTextLayer &l) {
             // The sign of the stroke width carries the mode. A negative width strokes and fills,
             // so 3 w in mode 2 gives -3 and the fill colour stays opaque. Mode 1 below has a
             // positive width and a fill colour with alpha 0.
             QMPDFTextAttributes a = l.text().attributesAt(0);
             EXPECT_EQ(a.strokeWidth, -3);
             EXPECT_EQ(a.strokeColor->blue, 1);
             EXPECT_EQ(a.strokeColor->red, 0);
             EXPECT_EQ(a.foregroundColor->alpha, 1);
         }},
        {"mode 1 strokes only", "BT 1 Tr /H 12 Tf (H) Tj ET",
         [](const QMPDFTextLayer &l) {
             EXPECT_EQ(l.text().attributesAt(0).strokeWidth, 1);
             EXPECT_EQ(l.text().attributesAt(0).foregroundColor->alpha, 0);
         }},
        {"a pattern fill is transparent in the base space", "/PatRGB cs /Nope scn BT /H 12 Tf (H) Tj ET",
         [](const QMPDFTextLayer &l) {
             // The pattern named here is not in the resources. The text still gets a colour, fully
             // transparent but in the pattern space's RGB base and not in grey.
             const qm::Color color = *l.text().attributesAt(0).foregroundColor;
             EXPECT_EQ(color.alpha, 0);
             EXPECT_FALSE(color.isGrayscaleSpace());
         }},
        {"horizontal scale 50", "BT 50 Tz /H 12 Tf (H) Tj ET",
         [](const QMPDFTextLayer &l) { EXPECT_DOUBLE_EQ(l.text().attributesAt(0).expansion, std::log(0.5)); }},
        {"horizontal scale 100", "BT /H 12 Tf (H) Tj ET",
         [](const QMPDFTextLayer &l) { EXPECT_EQ(l.text().attributesAt(0).expansion, 0); }},
        {"rise and the font at its size", "BT /H 10 Tf 2 0 0 2 0 0 Tm 3 Ts (H) Tj ET",
         [](const QMPDFTextLayer &l) {
             // The text matrix doubles both the rise and the font size: 3 * 2 = 6 and 10 * 2 = 20.
             EXPECT_EQ(l.text().attributesAt(0).baselineOffset, 6);
             EXPECT_EQ(l.text().attributesAt(0).font.pointSize(), 20);
             EXPECT_EQ(l.text().attributesAt(0).font.fontName(), QStringLiteral("Helvetica"));
         }},
        {"a gap before the first character moves the layer", "BT /H 12 Tf 10 20 Td [-500 (H)] TJ ET",
         [](const QMPDFTextLayer &l) {
             // The leading gap is 500 / 1000 * 12 = 6. With a single line it goes into the layer's
             // position, 10 + 6 = 16, and no indent remains.
             EXPECT_TRUE(l.transformation().isClose(qm::AffineTransform::translation(16, 20)));
             EXPECT_EQ(l.text().attributesAt(0).firstLineHeadIndent, 0);
         }},
        {"lines keep the first-line indent", "BT /H 12 Tf 14 TL [-500 (H)] TJ T* (I) Tj ET",
         [](const QMPDFTextLayer &l) {
             // With a second line the 6 has to stay a first-line indent. Moving the whole layer
             // would shift the second line too, although T* returns to the line start.
             EXPECT_EQ(l.text().attributesAt(0).firstLineHeadIndent, 6);
             // The line height is stored relative to the font's own, so multiplying it by that
             // metric gives back the leading of 14.
             EXPECT_NEAR(l.text().attributesAt(0).lineHeightMultiple,
                         14 / l.text().attributesAt(0).font.metrics().lineHeight, 1e-9);
         }},
        {"an external graphics state sets the font", "BT /FH gs (H) Tj ET",
         [](const QMPDFTextLayer &l) {
             EXPECT_EQ(l.text().attributesAt(0).font.pointSize(), 20);
             EXPECT_EQ(l.text().attributesAt(0).font.fontName(), QStringLiteral("Helvetica"));
         }},
        {"an external graphics state's font replaces Tf's", "BT /H 12 Tf /FD gs (H) Tj ET",
         [](const QMPDFTextLayer &l) {
             // The graphics state's font entry has size -9, yet the layer's font is 9 points: the
             // point size comes out positive.
             EXPECT_EQ(l.text().attributesAt(0).font.pointSize(), 9);
             EXPECT_EQ(l.text().attributesAt(0).font.fontName(), QStringLiteral("DejaVuSans"));
         }},
        {"a run that begins with a quote starts on the next line", "BT /H 12 Tf 14 TL 10 50 Td (A) ' ET",
         [](const QMPDFTextLayer &l) {
             EXPECT_EQ(l.text().string(), QStringLiteral("A"));
             // The quote moves down by the leading before it shows the text: 50 - 14 = 36. No
             // newline is put before the first character, since the move goes into the layer's
             // position.
             EXPECT_TRUE(l.transformation().isClose(qm::AffineTransform::translation(10, 36)));
         }},
        {"a line break without a line move", "BT /H 12 Tf (H) Tj T* (I) Tj ET",
         [](const QMPDFTextLayer &l) { EXPECT_EQ(l.text().attributesAt(0).lineHeightMultiple, 1); }},
    };
    for (const Case &c : cases) {
        pdftest::ScannedPage page = scanContent(c.content, kTextResources);
        std::vector<std::shared_ptr<QMPDFTextLayer>> layers = textLayers(page);
        ASSERT_EQ(layers.size(), 1u) << c.name;
        SCOPED_TRACE(c.name);
        c.check(*layers[0]);
    }
}

// A PDF places glyphs without the font's pair kerning, while the text layout applies it. The
// builder therefore stores only the difference between the two.
TEST(PDFTextBuilding, DefaultKerning)
{
    const qm::Font font = *qm::Font::withName(QStringLiteral("DejaVuSans"), 12);
    const double d = QMPDFTextBuilder::kerningOfString(QStringLiteral("AV"), font);
    // If the installed font did not kern this pair, d would be about 0 and the cases below could
    // not tell the font's kerning from none.
    ASSERT_LT(d, -0.1) << "DejaVu Sans kerns A and V";
    const long measured = QMPDFTextBuilder::kerningMeasurements();
    // TJ subtracts its number, so -d * 1000 / 12 moves the V by exactly d. Seventeen digits are
    // enough to read a double back unchanged. With fewer, a small remainder could stay behind as a
    // kern.
    const QByteArray same = QByteArray("BT /D 12 Tf [(A) ") + QByteArray::number(-d * 1000 / 12, 'g', 17) + " (V)] TJ ET";
    struct Case {
        const char *name;
        QByteArray content;
        QString texts;
    } cases[] = {
        {"the font's own kerning drops the kern", same, QStringLiteral("AV")},
        {"an unkerned pair switches kerning off", "BT /D 12 Tf (AV) Tj ET", QStringLiteral("A{0}V")},
        {"another kern keeps the difference", "BT /D 12 Tf [(A) -150 (V)] TJ ET",
         QStringLiteral("A{%1}V").arg(std::round((1.8 - d) * 1000) / 1000)},
    };
    // With no TJ number the wanted kern is 0, and it has to be stored to cancel the font's own.
    // With -150 the wanted gap is 1.8, so the kern is 1.8 - d. For a d of -0.8 that would be 2.6.
    for (const Case &c : cases)
        EXPECT_EQ(layerTexts(scanContent(c.content, kTextResources)), c.texts) << c.name;
    // The pair was measured once, before the scans, for this font name.
    EXPECT_EQ(QMPDFTextBuilder::kerningMeasurements(), measured);
}

TEST(PDFFont, Matching)
{
    // A subset tag is six capitals and a plus sign. A name without the plus, or with only five
    // letters before it, has to come back whole, or real font names would lose their start.
    EXPECT_EQ(QMPDFFont::fontNameByRemovingSubsetTag(QStringLiteral("ABCDEF+Helvetica-Bold")),
              QStringLiteral("Helvetica-Bold"));
    EXPECT_EQ(QMPDFFont::fontNameByRemovingSubsetTag(QStringLiteral("HELVETICA-Bold")), QStringLiteral("HELVETICA-Bold"));
    EXPECT_EQ(QMPDFFont::fontNameByRemovingSubsetTag(QStringLiteral("ABCDE+Font")), QStringLiteral("ABCDE+Font"));
    // 400 is the neutral weight. The scale is steeper below it than above: 150 less gives -0.5,
    // while 300 more gives 0.6. Results stay within -1 and 1, as 1000 and the invalid -5 show.
    for (auto [w, weight] : {std::pair{700.0, 0.6}, {250.0, -0.5}, {400.0, 0.0}, {1000.0, 1.0}, {-5.0, -1.0}})
        EXPECT_DOUBLE_EQ(QMPDFFont::weightForFontWeight(w), weight) << w;
    using F = QMPDFFont;
    // The values are sums of descriptor flag bits. 34 is nonsymbolic and serif, which sets no
    // trait. 33 is nonsymbolic and fixed pitch, and the absent serif bit makes it sans serif. 72
    // is italic and script, where the script class takes the place of sans serif.
    EXPECT_EQ(F::symbolicTraitsForFlags(34), 0u);
    EXPECT_EQ(F::symbolicTraitsForFlags(33), F::kMonospaceTrait | F::kSansSerifClass);
    EXPECT_EQ(F::symbolicTraitsForFlags(72), F::kItalicTrait | F::kScriptsClass);
    EXPECT_EQ(F::symbolicTraitsForFontStretch(QStringLiteral("SemiCondensed")), F::kCondensedTrait);
    EXPECT_EQ(F::symbolicTraitsForFontStretch(QStringLiteral("Expanded")), F::kExpandedTrait);
    auto descriptor = QMPDFObject::dictionary({{QStringLiteral("ItalicAngle"), QMPDFObject::real(-12)},
                                               {QStringLiteral("FontWeight"), QMPDFObject::integer(700)}});
    // The angle is negative for a forward lean, while the slant is positive: -12 degrees gives
    // 0.4.
    EXPECT_DOUBLE_EQ(F::traitsFromDescriptor(descriptor).slant, 0.4);
    EXPECT_DOUBLE_EQ(F::traitsFromDescriptor(descriptor).weight, 0.6);
}

// Covers the ways to find a font: the name without its tag, a composite font's descendant, traits
// alone, a substitute for an old family name, and the system font when nothing fits.
TEST(PDFFont, FontDictionaries)
{
    // Each font shows one character; the page's issues and the log say what was found.
    const std::string resources =
        "<< /Font << "
        "/Sub << /Type /Font /BaseFont /ABCDEF+Helvetica-Bold >> "
        "/T0 << /Type /Font /Subtype /Type0 /BaseFont /NotInstalled /Encoding /Identity-H "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /XYZABC+DejaVuSans-Bold >>] >> "
        "/Miss << /Type /Font /BaseFont /NoSuchFont-Roman /FontDescriptor << /FontName /NoSuchFont-Roman /Flags 34 >> >> "
        "/Traits << /Type /Font /FontDescriptor << /Flags 97 /ItalicAngle -12 >> >> "
        "/Alias << /Type /Font /BaseFont /NimbusSanL-Bold /FontDescriptor << /FontName /NimbusSanL-Bold "
        "/FontFamily (Nimbus Sans L) /FontWeight 700 /Flags 32 >> >> "
        "/NoAlias << /Type /Font /BaseFont /CMR9 /FontDescriptor << /FontName /CMR9 /FontFamily (Computer Modern) "
        "/Flags 34 >> >> "
        "/Legacy << /Type /Font /BaseFont /NimbusSanL-Bold >> "
        "/LegacyItalic << /Type /Font /BaseFont /NimbusRomNo9L-MediItal /FontDescriptor << "
        "/FontName /NimbusRomNo9L-MediItal /Flags 98 >> >> "
        "/X << /Type /XObject >> "
        "/Std << /Type /Font /BaseFont /Helvetica /Encoding /StandardEncoding >> >> >>";
    // A null fontName skips the name check, for the row whose font is chosen from traits and may
    // differ between machines. A null issue or error means none may be reported. LucidaGrande in a
    // row means the system font stands in. A wrong or absent dictionary logs an error but raises
    // no issue, and its text is still kept.
    struct Case {
        const char *font;
        QByteArray shown;
        QString fontName;
        QString text;
        QString issue;
        QString error;
    } cases[] = {
        {"Sub", "(A)", QStringLiteral("Helvetica-Bold"), QStringLiteral("A"), {}, {}},
        {"T0", "<0041>", QStringLiteral("DejaVuSans-Bold"), QStringLiteral("A"), {}, {}},
        {"Miss", "(A)", QStringLiteral("LucidaGrande"), QStringLiteral("A"), QStringLiteral("Missing Font"), {}},
        {"Traits", "(A)", {}, QStringLiteral("A"), {}, {}},
        // fontconfig draws the old family with the installed one: nothing is missing.
        {"Alias", "(A)", QStringLiteral("NimbusSans-Bold"), QStringLiteral("A"), {}, {}},
        // Only the free fonts' first PostScript names: the installed faces stand in.
        {"Legacy", "(A)", QStringLiteral("NimbusSans-Bold"), QStringLiteral("A"), {}, {}},
        {"LegacyItalic", "(A)", QStringLiteral("NimbusRoman-BoldItalic"), QStringLiteral("A"), {}, {}},
        {"NoAlias", "(A)", QStringLiteral("LucidaGrande"), QStringLiteral("A"), QStringLiteral("Missing Font"), {}},
        {"X", "(A)", QStringLiteral("LucidaGrande"), QStringLiteral("A"), {},
         QStringLiteral("Invalid Font dictionary with type “XObject”")},
        {"Nope", "(A)", QStringLiteral("LucidaGrande"), QStringLiteral("A"), {},
         QStringLiteral("Invalid Font dictionary with type “”")},
        {"Std", "(\x8E)", QStringLiteral("Helvetica"), QStringLiteral("é"), QStringLiteral("Limited Support"), {}},
    };
    for (const Case &c : cases) {
        qm::Logger::clear();
        auto page = scanContent("BT /" + QByteArray(c.font) + " 12 Tf " + c.shown + " Tj ET", resources);
        auto layers = textLayers(page);
        ASSERT_EQ(layers.size(), 1u) << c.font;
        const QMPDFTextAttributes a = layers[0]->text().attributesAt(0);
        if (!c.fontName.isNull()) {
            EXPECT_EQ(a.font.fontName(), c.fontName) << c.font;
        }
        EXPECT_EQ(layers[0]->text().string(), c.text) << c.font;
        QStringList issues;
        for (const QMPDFIssue &issue : page.issues)
            issues << issue.type();
        // The whole list is compared, so an additional or repeated issue fails too.
        EXPECT_EQ(issues, c.issue.isNull() ? QStringList() : QStringList{c.issue}) << c.font;
        EXPECT_EQ(importErrors().filter(QStringLiteral("Font dictionary")),
                  c.error.isNull() ? QStringList() : QStringList{c.error}) << c.font;
    }
}

TEST(PDFTextBuilding, LargeTextStaysBounded)
{
    // One TJ of 5,000 strings and gaps: every gap kerns the character before it.
    QByteArray content = "BT /H 12 Tf [";
    // A gap of 150 is below a fifth of the size, so no spaces are made and the length stays at
    // 5000.
    for (int i = 0; i < 5000; ++i)
        content += "(a) -150 ";
    content += "] TJ ET";
    auto layers = textLayers(scanContent(content, kTextResources));
    ASSERT_EQ(layers.size(), 1u);
    const QMPDFAttributedText &text = layers[0]->text();
    EXPECT_EQ(text.length(), 5000);
    // Too long for pair kerning to be measured: every gap stays as placed, in one run.
    EXPECT_EQ(text.runs().size(), 1u);
    // The last gap has no character after it but still kerns the one before: 150 / 1000 * 12 =
    // 1.8.
    EXPECT_DOUBLE_EQ(*text.attributesAt(4999).kern, 1.8);
}

// A few lines of a map can ask for a huge number of entries, so the count has to stop at a fixed
// limit.
TEST(PDFUnicodeMap, MappingsAreBounded)
{
    QString blocks;
    // Four blocks of 100 ranges, each 0x10000 codes wide, ask for 26,214,400 mappings. The ranges
    // do not overlap, so repeated codes cannot be what keeps the count down. Eight hex digits
    // match the four-byte code space.
    for (int block = 0; block < 4; ++block) {
        blocks += QStringLiteral("100 beginbfrange\n");
        for (int i = 0; i < 100; ++i)
            blocks += QStringLiteral("<%1> <%2> <0041>\n")
                          .arg((block * 100 + i) * 0x10000, 8, 16, QLatin1Char('0'))
                          .arg((block * 100 + i) * 0x10000 + 0xFFFF, 8, 16, QLatin1Char('0'));
        blocks += QStringLiteral("endbfrange\n");
    }
    auto map = QMPDFUnicodeMap::unicodeMapWithEncoding(
        QMPDFTextEncoding::MacRoman,
        QStringLiteral("1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n") + blocks);
    ASSERT_TRUE(map->map());
    // Reaching the limit keeps the mappings read so far and does not throw the map away.
    EXPECT_EQ(map->map()->size(), QMPDFUnicodeMap::kMaxMappings);
}

// A font program embedded without an Encoding in the PDF (as TeX writes them) names its glyphs
// through its own encoding; no code reaches the text as a control character.
TEST(PDFFont, EmbeddedProgramsOwnEncodingNamesTheGlyphs)
{
    QFile installed(QStringLiteral("/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    QByteArray program = installed.readAll();
    // The ligatures at TeX's codes 11 to 15, and a letter, instead of the standard encoding.
    const QByteArray standard = "/Encoding StandardEncoding def";
    // QByteArray's replace does nothing when the text is not found. Without this check the test
    // would go on with the standard encoding and fail in a misleading way.
    ASSERT_TRUE(program.contains(standard));
    program.replace(standard, "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for dup 11 /ff put "
                              "dup 12 /fi put dup 13 /fl put dup 14 /ffi put dup 15 /ffl put dup 65 /Q put "
                              "readonly def");
    // Measured after the replacement, which changes the length of the clear part. The 6 covers the
    // five letters and the one line-end byte after them. The encrypted part starts there, so this
    // is Length1 and the remaining bytes are Length2.
    const qsizetype clear = program.indexOf("eexec") + 6;
    // The doubled backslashes leave the octal escapes to the PDF: \013 to \017 are codes 11 to 15.
    // The program names code 65 Q, so "A" reads as Q. In the second row Differences makes 65 a B,
    // while code 12 still comes from the program as fi.
    struct Case {
        const char *name;
        const char *content;
        const char *text;
    } cases[] = {
        {"the program's encoding", "BT /T 12 Tf (\\013\\014\\015\\016\\017A) Tj ET", "fffiflffifflQ"},
        {"Differences over it", "BT /D 12 Tf (\\014A) Tj ET", "fiB"},
        {"no program: controls are dropped", "BT /N 12 Tf (a\\014\\001b) Tj ET", "ab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PDFTestWriter w;
        // The stream's object number goes into the descriptor, so the program must be added before
        // the resources are put together. Each case has its own writer, so the numbers stay valid
        // for the file they end up in.
        const int file = w.addStream("<< /Length1 " + std::to_string(clear) + " /Length2 " +
                                         std::to_string(program.size() - clear) + " /Length3 0 >>",
                                     program);
        const std::string descriptor =
            "/FontDescriptor << /Type /FontDescriptor /FontName /NimbusRoman-Regular /Flags 4 /FontBBox [0 0 1000 1000] "
            "/ItalicAngle 0 /Ascent 700 /Descent -200 /CapHeight 700 /StemV 80 /FontFile " + std::to_string(file) +
            " 0 R >>";
        // T and D share the embedded program and differ only in Differences. N has no descriptor,
        // so nothing names codes 12 and 1, and they are dropped from the text.
        const std::string resources =
            "<< /Font << /T << /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusRoman-Regular " + descriptor +
            " >> /D << /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusRoman-Regular /Encoding << /Differences "
            "[65 /B] >> " + descriptor + " >> /N << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
        const pdftest::ScannedPage page = pdftest::scanPDF(pdftest::pdfWithContent(w, c.content, resources));
        const auto layers = textLayers(page);
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0]->text().string(), QString::fromUtf8(c.text));
    }
}
