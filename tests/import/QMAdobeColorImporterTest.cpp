// Swatch files written from the format's published layout: sections of a 16-bit version and
// count, then records of a 16-bit colour space, four 16-bit components and, in version 2, a
// 32-bit length and UTF-16 name with its terminating zero; all big-endian.
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "import/QMAdobeColorImporter.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"

namespace {

using namespace importtest;

// What the four components mean depends on the space. All four are written for each record, so a
// space with fewer components leaves the rest at zero.
struct Swatch {
    int space;
    int w, x, y, z;
    QString name;
};

// The high byte goes first, and anything above 16 bits is cut off: 0x1234 becomes 12 34, and −1
// becomes FF FF.
void put16(QByteArray &bytes, int value)
{
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

// A section is 4 bytes of header and 10 bytes for each record; version 2 adds 4 bytes of length
// and 2 for each unit of the name. "Red" thus takes 10 + 4 + 8 = 22 bytes. In version 1 the names
// of the swatches are not written at all.
QByteArray section(int version, const std::vector<Swatch> &swatches)
{
    QByteArray bytes;
    put16(bytes, version);
    put16(bytes, int(swatches.size()));
    for (const Swatch &s : swatches) {
        for (int v : {s.space, s.w, s.x, s.y, s.z})
            put16(bytes, v);
        if (version == 2) {
            // The length counts UTF-16 units including the terminating zero, so "Red" has 4. It is
            // written as two 16-bit halves, the high one first.
            const int length = int(s.name.size()) + 1;
            put16(bytes, length >> 16);
            put16(bytes, length & 0xFFFF);
            for (QChar c : s.name)
                put16(bytes, c.unicode());
            put16(bytes, 0);
        }
    }
    return bytes;
}

class QMAdobeColorImporterTest : public ImportTest {
protected:
    std::shared_ptr<RecordingDelegate> importSwatches(const QByteArray &bytes)
    {
        // Each call overwrites the same file but imports into the same document, so colours from
        // earlier calls in a test stay in the library.
        write("colors.aco", bytes);
        auto delegate = recorder();
        delegate->recordProgress = false;
        // True means only that the import was started. A truncated file gives true here as well
        // and reports its failure through the delegate once the loop has run.
        EXPECT_TRUE(QMImporter::importURL(url("colors.aco"), *document, canvas, {}, delegate));
        finishImports();
        return delegate;
    }
    // Names and colours are copied out in the library's order, so a list taken earlier does not
    // change with a later undo or import.
    std::vector<std::pair<QString, qm::Color>> colors()
    {
        std::vector<std::pair<QString, qm::Color>> result;
        for (const auto &item : document->library()->colors())
            result.emplace_back(item->name(), std::dynamic_pointer_cast<QMColor>(item)->nsColor());
        return result;
    }
    static void expectColor(const qm::Color &c, double r, double g, double b)
    {
        // Components come from divisions such as 13107 / 65535, so they are compared with a
        // tolerance, while alpha has to be exactly 1.
        EXPECT_NEAR(c.red, r, 1e-9);
        EXPECT_NEAR(c.green, g, 1e-9);
        EXPECT_NEAR(c.blue, b, 1e-9);
        EXPECT_EQ(c.alpha, 1);
    }
};

const std::vector<Swatch> kPrimaries = {{0, 65535, 0, 0, 0, "Red"}, {0, 0, 65535, 0, 0, "Green"},
                                        {0, 0, 0, 65535, 0, "Blue"}};

TEST_F(QMAdobeColorImporterTest, VersionOneGivesDefaultNames)
{
    auto delegate = importSwatches(section(1, kPrimaries));
    EXPECT_EQ(delegate->outcome(), (std::vector<QString>{"willStartSequence 1", "willBegin Adobe Colors|colors.aco",
                                                         "finishedWithIssues []", "didEndSequence"}));
    const auto c = colors();
    ASSERT_EQ(c.size(), 3u);
    // The names in kPrimaries never reach a version 1 file, so the colours share one default name,
    // numbered from the second on.
    EXPECT_EQ(c[0].first, "Color");
    EXPECT_EQ(c[1].first, "Color 2");
    EXPECT_EQ(c[2].first, "Color 3");
    expectColor(c[1].second, 0, 1, 0);
    EXPECT_TRUE(canvas->rootGroup()->shapesAndGroups().empty()); // no canvas, no graphics
    EXPECT_EQ(desk->canvases().size(), 1u);
}

TEST_F(QMAdobeColorImporterTest, VersionTwoNamesTheColorsOfVersionOne)
{
    // The second section repeats the same three colours. They are matched with those of the first
    // and only named, which leaves 3 entries and not 6.
    importSwatches(section(1, kPrimaries) + section(2, kPrimaries));
    const auto c = colors();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].first, "Red");
    EXPECT_EQ(c[1].first, "Green");
    EXPECT_EQ(c[2].first, "Blue");
}

TEST_F(QMAdobeColorImporterTest, ColorSpacesWithExactComponents)
{
    // Spaces 0 and 1 divide by 65535: 13107 is a fifth of it, and a hue of 21845 is a third of the
    // circle. Spaces 8 and 9 divide by 10000, so 2500 is 0.25, and full yellow with half black
    // gives 1 − 0.5 = 0.5 in red and green and 0 in blue. Four of the nine records are in other
    // spaces and add nothing.
    importSwatches(section(2, {
                                  {0, 13107, 26214, 39321, 0, "rgb"},       // 0.2, 0.4, 0.6
                                  {1, 21845, 65535, 65535, 0, "hsb"},       // hue 1/3: green
                                  {2, 65535, 0, 65535, 65535, "cmyk"},      // magenta ink only
                                  {8, 2500, 0, 0, 0, "grey"},               // 0.25
                                  {9, 0, 0, 10000, 5000, "cmyk10000"},      // yellow, half black
                                  {7, 100, 200, 300, 0, "lab"},             // skipped
                                  {3, 1, 2, 3, 4, "three"},                 // skipped
                                  {-1 & 0xFFFF, 1, 2, 3, 4, "negative"},    // skipped
                                  {10, 1, 2, 3, 4, "ten"},                  // skipped
                              }));
    const auto c = colors();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].first, "rgb");
    expectColor(c[0].second, 0.2, 0.4, 0.6);
    expectColor(c[1].second, 0, 1, 0);
    expectColor(c[2].second, 1, 0, 1);
    expectColor(c[3].second, 0.25, 0.25, 0.25);
    expectColor(c[4].second, 0.5, 0.5, 0);
    EXPECT_EQ(c[4].first, "cmyk10000");
    // Space 2 counts ink from 65535 down: 0 is full ink, 65535 none.
    expectColor(*QMAdobeColorImporter::nsColorInSpace(2, 0, 0, 0, 0), 0, 0, 0);
    expectColor(*QMAdobeColorImporter::nsColorInSpace(2, 65535, 65535, 65535, 65535), 1, 1, 1);
    // Out-of-range components stay colours.
    expectColor(*QMAdobeColorImporter::nsColorInSpace(8, 65535, 0, 0, 0), 1, 1, 1);
    // A space that is not supported gives an empty result, which callers have to check before they
    // dereference it.
    EXPECT_FALSE(QMAdobeColorImporter::nsColorInSpace(4, 0, 0, 0, 0));
}

TEST_F(QMAdobeColorImporterTest, OneColorTwoNamesTakesTheLater)
{
    // Both records hold the same red, so the library gets one colour and the second name replaces
    // the first.
    importSwatches(section(2, {{0, 65535, 0, 0, 0, "Scarlet"}, {0, 65535, 0, 0, 0, "Crimson"}}));
    const auto c = colors();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].first, "Crimson");
}

TEST_F(QMAdobeColorImporterTest, ATruncatedFileImportsNothing)
{
    // The whole section is 4 + 22 + 26 + 24 = 76 bytes. Cuts at 0, 1 and 3 end inside the 4 header
    // bytes, and a cut at 9 ends 5 bytes into the first record. The last cut drops one byte of the
    // zero after "Blue", so colour 3 is incomplete.
    const QByteArray whole = section(2, kPrimaries);
    // The failure names where the file ends.
    const struct {
        qsizetype cut;
        const char *message;
    } cuts[] = {
        {0, "Unexpected error happened: the file ends inside the header of section 1."},
        {1, "Unexpected error happened: the file ends inside the header of section 1."},
        {3, "Unexpected error happened: the file ends inside the header of section 1."},
        {9, "Unexpected error happened: the file ends inside colour 1 of section 1."},
        {whole.size() - 1, "Unexpected error happened: the file ends inside colour 3 of section 1."},
    };
    for (const auto &[cut, message] : cuts) {
        auto delegate = importSwatches(whole.left(cut));
        ASSERT_TRUE(delegate->failure) << cut;
        EXPECT_EQ(delegate->failure->message(), message);
        // Even the last cut, with two complete colours before the break, must leave nothing in the
        // library. An import that kept them would also fail the rounds that follow.
        EXPECT_TRUE(colors().empty());
    }
    // A count of zero or less reads no records; the file still has to end there.
    auto empty = importSwatches(section(1, {}) + QByteArray("\x00\x01\xff\xff", 4));
    // The second section has a count of FF FF, which is −1 as a signed 16-bit number. The array is
    // given its size of 4 because its first byte is zero and would otherwise end the string.
    EXPECT_FALSE(empty->failure);
    EXPECT_TRUE(colors().empty());
}

// A swatch name renames only colours the import made, undoably: an equivalent colour the
// library had keeps its name (and the identifier code uses).
TEST_F(QMAdobeColorImporterTest, NamesRenameOnlyNewColors)
{
    auto existing = document->library()->addColorWithName("Color", qm::Color::rgb(1, 0, 0));
    // Closing the group makes the added colour an undo step of its own; otherwise the undo below
    // would take it back together with the import.
    closeEventGroup();
    const QString existingName = existing->name();
    const QByteArray before = document->archivedData();
    importSwatches(section(2, kPrimaries));
    const auto c = colors();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].first, existingName); // red was there
    EXPECT_EQ(c[1].first, "Green");
    EXPECT_EQ(c[2].first, "Blue");
    // One undo has to take back the whole import, new colours and their names alike, down to
    // identical archived bytes. The redo then has to restore the name along with the colour.
    document->undoManager()->undo();
    EXPECT_EQ(document->archivedData(), before);
    document->undoManager()->redo();
    EXPECT_EQ(colors()[1].first, "Green");
}

} // namespace
