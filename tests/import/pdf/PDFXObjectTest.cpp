// Forms, soft masks, tiling patterns and marked content scanned from written pages, and hostile
// files that nest them without end.
#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFMark.h"
#include "import/pdf/QMPDFPaint.h"

using pdftest::layersOfKind;

namespace {

// An empty label matches an issue of the given type whatever its label is.
bool hasIssue(const pdftest::ScannedPage &page, const QString &type, const QString &label = {})
{
    for (const QMPDFIssue &issue : page.issues) {
        if (issue.type() == type && (label.isEmpty() || issue.label() == label))
            return true;
    }
    return false;
}

// The page's own groups: the root holds the crop-box clip group's layers.
const std::vector<std::shared_ptr<QMPDFLayer>> &pageLayers(const pdftest::ScannedPage &page)
{
    // Returns a reference into the root layer, so the scanned page has to outlive its use.
    return page.root->sublayers();
}

} // namespace

// Both forms are drawn at opacity 0.5 and must end up different: the plain one passes the opacity
// to each of its fills, while the group takes it once for the whole, so that overlapping parts
// inside a group do not show through each other.
TEST(PDFXObject, TransparencyGroupsStayWholeAndPlainFormsAreFlattened)
{
    PDFTestWriter w;
    int plain = w.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] >>", "0 0 1 rg 0 0 10 10 re f 0 0 5 5 re f");
    int group = w.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Matrix [2 0 0 2 10 0] "
                            "/Group << /S /Transparency /K true >> >>",
                            "0 0 10 10 re f");
    const std::string style = "<< /Style << /Type /Style /Subtype /Shadow /Color [0 0 0 0.5] /ColorSpace /DeviceRGB "
                              "/Radius 4 /Offset [2 -2] >> >>";
    // The opacity is set before both Do operators, but the style's marked content encloses only
    // /Group, so the shadow belongs to that layer alone.
    QByteArray pdf = pdftest::pdfWithContent(
        w, "/Half gs /Plain Do /AAPL:Style " + QByteArray(style.c_str()) + " BDC /Group Do EMC",
        "<< /ExtGState << /Half << /ca 0.5 >> >> /XObject << /Plain " + std::to_string(plain) + " 0 R /Group " +
            std::to_string(group) + " 0 R >> >>");
    pdftest::ScannedPage page = pdftest::scanPDF(pdf);
    EXPECT_FALSE(page.parseFailed());
    // The /K true entry is reported as an issue, yet the scan goes on and the group is still
    // built.
    EXPECT_TRUE(hasIssue(page, QMPDFIssue::unsupportedFeature(), QStringLiteral("Knockout Attribute")));
    const auto &layers = pageLayers(page);
    ASSERT_EQ(layers.size(), 2u);
    // The plain form's two fills joined the page, with the page's opacity, in a group clipped
    // to the form's box (which the optimizer takes apart where it cuts nothing).
    auto boxed = std::dynamic_pointer_cast<QMPDFGroupLayer>(layers[0]);
    ASSERT_TRUE(boxed && boxed->clip());
    EXPECT_EQ(boxed->opacity(), 1);
    pdftest::expectRect(boxed->clip()->bounds(), {0, 0, 50, 50});
    auto fills = layersOfKind<QMPDFBezierLayer>(boxed);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->fill()->opacity(), 0.5);
    // The group is one layer with the shadow and opacity; inside, paints are opaque again.
    auto whole = std::dynamic_pointer_cast<QMPDFGroupLayer>(layers[1]);
    ASSERT_TRUE(whole);
    // The opacity sits on the layer while the fill inside is back at 1. Keeping 0.5 in both places
    // would draw the square at 0.25.
    EXPECT_EQ(whole->opacity(), 0.5);
    EXPECT_FALSE(whole->clip());
    ASSERT_TRUE(whole->shadow());
    EXPECT_EQ(whole->shadow()->blurRadius, 4);
    auto inner = layersOfKind<QMPDFBezierLayer>(whole);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0]->fill()->opacity(), 1);
    // The form's matrix is already applied to the path: x runs from 2 * 0 + 10 = 10 to 2 * 10 + 10
    // = 30, y from 0 to 20, which gives a 20 by 20 square at 10, 0.
    pdftest::expectRect(inner[0]->path().bounds(), {10, 0, 20, 20});
}

// Runs the same page with both mask subtypes. Each one reports limited support, but only the alpha
// mask leaves a mask layer behind; with luminosity the red square is drawn unmasked.
TEST(PDFXObject, AlphaSoftMasksMaskAndLuminosityOnesAreReported)
{
    for (const auto &[subtype, masked] : {std::pair{"Alpha", true}, {"Luminosity", false}}) {
        SCOPED_TRACE(subtype);
        PDFTestWriter w;
        int mask = w.addStream("<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> >>",
                               "0 0 50 50 re f");
        QByteArray pdf = pdftest::pdfWithContent(
            w, "/M gs 1 0 0 rg 0 0 100 100 re f",
            std::string("<< /ExtGState << /M << /SMask << /S /") + subtype + " /G " + std::to_string(mask) +
                " 0 R >> >> >> >>");
        pdftest::ScannedPage page = pdftest::scanPDF(pdf);
        EXPECT_TRUE(hasIssue(page, QMPDFIssue::limitedSupport(), QStringLiteral("Soft Masks")));
        auto groups = layersOfKind<QMPDFGroupLayer>(page.root);
        // The mask may hang on the root or on a group below it, so the root is asked first and
        // then the groups, keeping the first mask found.
        std::shared_ptr<QMPDFGroupLayer> maskGroup = page.root->mask();
        for (const auto &g : groups)
            maskGroup = maskGroup ? maskGroup : g->mask();
        ASSERT_EQ(maskGroup != nullptr, masked);
        if (masked) {
            EXPECT_EQ(layersOfKind<QMPDFBezierLayer>(maskGroup).size(), 1u);
        }
        // Only the red square counts as page artwork in both cases. The mask form's own square
        // must not turn up among the painted layers.
        EXPECT_EQ(layersOfKind<QMPDFBezierLayer>(page.root).size(), 1u);
    }
}

// Each case has to end on its own, with the page flagged as failed but its root still present, so
// callers get a page object even from such files.
TEST(PDFXObject, HostileNestingEndsWithAParseFailure)
{
    struct Hostile {
        const char *name;
        std::function<QByteArray(PDFTestWriter &)> make;
    };
    // Fills in an object number reserved earlier, which lets a form's content or resources lead
    // back to the form itself.
    auto form = [](PDFTestWriter &w, int number, const QByteArray &content, const std::string &resources) {
        w.setStream(number, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources " + resources + " >>", content);
    };
    const std::vector<Hostile> cases = {
        // Forms without resources of their own see the page's, so the cycle is not in the objects.
        {"a form drawing itself",
         [&](PDFTestWriter &w) {
             int f = w.reserve();
             form(w, f, "0 0 1 1 re f /F Do", "<< >>");
             return pdftest::pdfWithContent(w, "/F Do", "<< /XObject << /F " + std::to_string(f) + " 0 R >> >>");
         }},
        {"two forms drawing each other",
         [&](PDFTestWriter &w) {
             int a = w.reserve(), b = w.reserve();
             form(w, a, "/B Do", "<< >>");
             form(w, b, "/A Do", "<< >>");
             return pdftest::pdfWithContent(
                 w, "/A Do", "<< /XObject << /A " + std::to_string(a) + " 0 R /B " + std::to_string(b) + " 0 R >> >>");
         }},
        {"a pattern painting with itself",
         [&](PDFTestWriter &w) {
             // The page's resources name the pattern /P, and the pattern's cell selects /P again,
             // so loading the cell for painting asks for the same cell once more.
             int p = w.reserve();
             std::string resources = "<< /Pattern << /P " + std::to_string(p) + " 0 R >> >>";
             w.setStream(p, "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 >>",
                         "/Pattern cs /P scn 0 0 10 10 re f");
             return pdftest::pdfWithContent(w, "/Pattern cs /P scn 0 0 50 50 re f", resources);
         }},
        {"a soft mask setting itself",
         [&](PDFTestWriter &w) {
             int m = w.reserve();
             // The graphics state /M holds the mask form, and that form's content begins by
             // setting /M, which leads back to the mask before anything is painted.
             std::string resources =
                 "<< /ExtGState << /M << /SMask << /S /Alpha /TR /Identity /G " + std::to_string(m) + " 0 R >> >> >> >>";
             form(w, m, "/M gs 0 0 5 5 re f", "<< >>");
             return pdftest::pdfWithContent(w, "/M gs 0 0 50 50 re f", resources);
         }},
        {"ten levels of forms drawing ten forms each",
         [&](PDFTestWriter &w) {
             // No form repeats itself here; the amount of work is what grows. Each level draws the
             // next ten times, so the leaf at index 9 would run 10^9 times, although the nesting
             // is only ten deep. The numbers are all reserved first because level i refers to
             // level i + 1.
             std::vector<int> levels;
             for (int i = 0; i < 10; ++i)
                 levels.push_back(w.reserve());
             for (int i = 0; i < 10; ++i) {
                 bool leaf = i == 9;
                 std::string resources = leaf ? "<< >>" : "<< /XObject << /N " + std::to_string(levels[i + 1]) + " 0 R >> >>";
                 form(w, levels[i], leaf ? "0 0 1 1 re n" : QByteArray("/N Do ").repeated(10), resources);
             }
             return pdftest::pdfWithContent(w, "/F Do", "<< /XObject << /F " + std::to_string(levels[0]) + " 0 R >> >>");
         }},
        {"an image claiming 100,000 × 100,000 pixels with 10 bytes",
         [&](PDFTestWriter &w) {
             // At three bytes per pixel the claimed size comes to 30,000,000,000 bytes, so the
             // dimensions must not lead to an allocation before they are checked against the data.
             int image = w.addStream("<< /Type /XObject /Subtype /Image /Width 100000 /Height 100000 "
                                     "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                                     QByteArray(10, 'x'));
             return pdftest::pdfWithContent(w, "/I Do", "<< /XObject << /I " + std::to_string(image) + " 0 R >> >>");
         }},
        {"an image of 3 bits per component",
         [&](PDFTestWriter &w) {
             // PDF allows 1, 2, 4, 8 or 16 bits per component. This image is inline, so the
             // failure arises while the content stream itself is read.
             return pdftest::pdfWithContent(w, "BI /W 4 /H 2 /CS /G /BPC 3 ID \x01\x02\x03 EI");
         }},
    };
    for (const Hostile &h : cases) {
        SCOPED_TRACE(h.name);
        // A fresh writer for each case keeps the object numbers of one file out of the next.
        PDFTestWriter w;
        pdftest::ScannedPage page = pdftest::scanPDF(h.make(w));
        ASSERT_TRUE(page.root);
        EXPECT_TRUE(page.parseFailed());
    }
}

// Paints with three patterns in turn: a coloured one whose cell is an image, an uncoloured one
// that takes its colour from the operands, and a name that does not exist. The fills come back in
// painting order, so index 0, 1 and 2 stand for these three.
TEST(PDFXObject, TilingPatternsLoadTheirCellIntoThePaint)
{
    PDFTestWriter w;
    int image = w.addStream("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                            "/BitsPerComponent 8 >>",
                            QByteArray("\x00\xff", 2));
    // The cell's matrix scales the unit square of the image to 10 by 8, which fills /BBox exactly.
    // The steps of 12 and 9 are larger than the box and leave gaps of 2 and 1 between tiles, so
    // step and frame have to be kept apart.
    int colored = w.addStream("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 8] /XStep 12 /YStep 9 "
                              "/Resources << /XObject << /I " + std::to_string(image) + " 0 R >> >> >>",
                              "10 0 0 8 0 0 cm /I Do");
    int uncolored = w.addStream("<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 >>",
                                "0 0 2 2 re f");
    std::string resources = "<< /ColorSpace << /PRGB [/Pattern /DeviceRGB] >> /Pattern << /C " + std::to_string(colored) +
                            " 0 R /U " + std::to_string(uncolored) + " 0 R >> >>";
    pdftest::ScannedPage page = pdftest::scanPDF(pdftest::pdfWithContent(
        w, "/Pattern cs /C scn 0 0 50 50 re f /PRGB cs 0 0 1 /U scn 0 0 20 20 re f /Pattern cs /Missing scn 0 0 5 5 re f",
        resources));
    EXPECT_FALSE(page.parseFailed());
    EXPECT_TRUE(hasIssue(page, QMPDFIssue::limitedSupport(), QStringLiteral("Tiling Patterns")));
    auto fills = layersOfKind<QMPDFBezierLayer>(page.root);
    ASSERT_EQ(fills.size(), 3u);
    const QMPDFPaint &cell = *fills[0]->fill();
    ASSERT_TRUE(cell.isPattern());
    ASSERT_TRUE(cell.patternImageLayer());
    EXPECT_EQ(cell.patternImageLayer()->image()->pixelsWide(), 2);
    EXPECT_EQ(cell.patternStep(), qm::Point(12, 9));
    pdftest::expectRect(cell.patternFrame(), {0, 0, 10, 8});
    // A coloured pattern brings its own colours, so no tint is stored with it.
    EXPECT_FALSE(cell.patternColor());
    // The uncoloured pattern took all four operands: blue and its name.
    const QMPDFPaint &tinted = *fills[1]->fill();
    ASSERT_TRUE(tinted.patternColor());
    EXPECT_EQ(tinted.patternColor()->components(), std::vector<double>({0, 0, 1}));
    // The tinted cell stays a vector layer holding its one 2 by 2 square.
    EXPECT_EQ(layersOfKind<QMPDFBezierLayer>(tinted.patternLayer()).size(), 1u);
    // A name the resources lack loads nothing: the empty group of the pattern space stays.
    ASSERT_TRUE(fills[2]->fill()->isPattern());
    EXPECT_TRUE(fills[2]->fill()->patternLayer()->sublayers().empty());
}

TEST(PDFXObject, StyleShadowsFromMarkedContent)
{
    struct StyleCase {
        const char *name;
        std::string properties;
        // No value means that the fills inside the marked content must have no shadow either.
        std::optional<qm::Shadow> shadow;
        QString logged;
    };
    qm::Shadow expected{{2, -2}, 4, qm::Color::rgb(0, 0, 0, 0.5, qm::ColorSpace::DeviceRGB), true};
    // An offset array with a single number is not used in part: the shadow stays, with an offset
    // of 0, 0 instead of 3, 0.
    qm::Shadow unshifted = expected;
    unshifted.offset = {0, 0};
    const std::string color = "/Color [0 0 0 0.5] /ColorSpace /DeviceRGB /Radius 4";
    const std::vector<StyleCase> cases = {
        {"shadow", "<< /Type /PropertyList /Style << /Type /Style /Subtype /Shadow " + color + " /Offset [2 -2] >> >>",
         expected, {}},
        {"without types", "<< /Style << /Subtype /Shadow " + color + " /Offset [2 -2] >> >>", expected, {}},
        {"glow", "<< /Style << /Subtype /Glow " + color + " >> >>", std::nullopt,
         QStringLiteral("Unsupported Apple Style subtype “Glow”")},
        {"property list of type Foo", "<< /Type /Foo /Style << /Subtype /Shadow " + color + " >> >>", std::nullopt,
         QStringLiteral("Marked content has wrong Property List type “Foo”")},
        {"one-number offset", "<< /Style << /Subtype /Shadow " + color + " /Offset [3] >> >>", unshifted, {}},
    };
    // The three fills probe different moments: inside q and Q, after Q but still in the sequence,
    // and after EMC. The first two must match the expected shadow, and the third must have none,
    // which shows that EMC ends the style.
    for (const StyleCase &c : cases) {
        SCOPED_TRACE(c.name);
        qm::Logger::clear();
        // MP inside the sequence changes nothing; the shadow holds across q and Q.
        pdftest::ScannedPage page = pdftest::scanContent(
            QByteArray("/AAPL:Style ") + c.properties.c_str() + " BDC /Point MP q 0 0 5 5 re f Q 0 0 6 6 re f EMC 0 0 7 7 re f");
        auto fills = layersOfKind<QMPDFBezierLayer>(page.root);
        ASSERT_EQ(fills.size(), 3u);
        EXPECT_EQ(fills[0]->shadow(), c.shadow);
        EXPECT_EQ(fills[1]->shadow(), c.shadow);
        EXPECT_FALSE(fills[2]->shadow());
        // Only cases that name a message check the log, and they look for it among the others
        // instead of comparing the whole list.
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(pdftest::importErrors().contains(c.logged)) << pdftest::importErrors().join(u'\n').toStdString();
        }
    }
    auto outer = QMPDFMark::markWithParent(nullptr, QStringLiteral("Outer"), std::nullopt);
    auto point = QMPDFMark::markWithParent(outer, QStringLiteral("Point"), std::nullopt);
    EXPECT_EQ(point->parent(), outer);
}

// The first EMC has nothing to close and must not cancel the BMC that follows. The 5 and 6 unit
// squares both lie inside StyleContent, the second one level deeper, and are left out. After two
// EMCs the sequence is closed, so only the 7 unit square is painted.
TEST(PDFXObject, ShadowPlaceholdersAreLeftOutAndUnmatchedEndsChangeNothing)
{
    pdftest::ScannedPage page = pdftest::scanContent(
        "EMC /AAPL:StyleContent BMC 0 0 5 5 re f /Other BMC 0 0 6 6 re f EMC EMC 0 0 7 7 re f EMC");
    auto fills = layersOfKind<QMPDFBezierLayer>(page.root);
    ASSERT_EQ(fills.size(), 1u);
    pdftest::expectRect(fills[0]->path().bounds(), {0, 0, 7, 7});
}
