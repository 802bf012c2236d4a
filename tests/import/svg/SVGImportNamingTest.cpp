// The names a large import hands out under the generated languages' rules, compared with those
// recorded in tests/data/naming/import-names.txt. Set QM_WRITE_NAMING_FIXTURE=1 to record them
// again (only when a naming change is meant to change names).
#include <cstdint>

#include <QFile>
#include <QString>
#include <QStringList>

#include "codegen/core/QMIdentifiers.h"
#include "document/QMIdentifierRules.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGroup.h"
#include "import/ImportTestSupport.h"
#include "import/svg/QMSVGImporter.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

using namespace importtest;

namespace {

// Names that collide plainly, by number, with keywords and fixed identifiers of the
// generated code, only through the forms generated code derives ("x" and "xText" meet in
// xTextRect), with document names and Stylebook methods, and with odd characters.
const char *const kNamingProposals[] = {
    "Path", "path", "Path 2", "Path2", "Path 10", "Path 007", "Path 99999999999999999999", "Oval", "Oval 3",
    "Rectangle", "rectangle 1", "Group", "Label",
    "class", "Class", "self", "context", "id", "new", "newShape", "copy", "float", "string", "YES", "true", "nil",
    "canvas", "textContent", "isRetina", "function", "__LINE__", "Self", "init", "var", "Type",
    "shape", "shapeRect", "shape Text", "shapeTextRect", "badge", "badge Inner", "badgeInnerRect", "ring With",
    "ringOffset", "ring", "x", "xText", "xShadow", "xInnerShadow", "xFontAttributes", "glow Opaque", "glowOpaqueText",
    "Rotated", "bounds", "Path Bounds", "pathRect", "oval Path", "RGBA", "Targets", "Text", "Inner", "With",
    "main", "mainRect", "speed", "speedRect", "tab", "Tab Rect", "naming Canvas", "Canvas 1",
    "Café", "café", "naïve", "Ærø", "日本", "smile 😀", "a-b_c", "_", "3D", "  spaced  ", "%2", "a%2b", "ß",
    "İstanbul", "Ωmega", "#hash", "x y z", "2", "Path 2 2",
};
// The count is the modulus for every throw that picks a proposal, so adding or removing one name
// changes nearly all later picks, and with them the recorded lines.
constexpr int kNamingProposalCount = int(sizeof kNamingProposals / sizeof *kNamingProposals);
// Gradient ids, named document-wide: ids no drawable has, for a reference finds the element.
const char *const kGradientIds[] = {
    "drawNamingCanvas", "imageOf Naming Canvas", "namingCanvasRect", "Tab", "Tab Inner", "Main", "Speed", "Self",
    "Canvas 2", "newColor", "Copy", "Draw Naming Canvas", "Gradient", "Gradient 2", "fill Color", "été", "g%2",
    "double", "int", "return", "x Text", "badge With", "naming", "namingCanvasInner", "0", "Ünïcode Ramp",
};
// Also the bound when a fill picks its gradient, so a new id shifts the fills as well as the
// document-wide names.
constexpr int kGradientIdCount = int(sizeof kGradientIds / sizeof *kGradientIds);

// A small generator that gives the same sequence everywhere.
class NamingDice {
public:
    // Gives a value from 0 to below - 1; below must be positive, since zero would divide by zero.
    // The result comes from the high bits (33 and up), because the low bits of a generator that
    // wraps at a power of two repeat after short periods.
    int next(int below)
    {
        // The overflow is wanted: unsigned 64-bit arithmetic wraps by definition, which is the
        // generator's modulus. A signed state would make it undefined.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % std::uint64_t(below));
    }
    // Spends exactly one throw, so where it is called in a sequence matters as much as any call of
    // next().
    QString proposal() { return QString::fromUtf8(kNamingProposals[next(kNamingProposalCount)]); }

private:
    // A fixed start, so each new NamingDice replays the same sequence from its beginning.
    std::uint64_t m_state = 45;
};

// 2,000 drawables and groups, most with an id from the proposals, some without, some text
// (named "Label"), and gradients named by their ids in the document-wide namespace.
QByteArray namingDocument()
{
    // The document depends on the order of throws: kind, then whether there is an id, then the
    // proposal, then for some kinds a gradient. Moving or adding a throw changes every element
    // after it.
    NamingDice dice;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">\n");
    // The first stop's colour is i * 2 in six hex digits, so gradient 5 starts at #00000a and no
    // two gradients look alike. The arg() call binds to the last literal only, before the pieces
    // are joined, so an id such as "g%2" is not taken for a placeholder.
    for (int i = 0; i < kGradientIdCount; ++i)
        svg += QStringLiteral("<linearGradient id=\"") + QString::fromUtf8(kGradientIds[i]).toHtmlEscaped()
               + QStringLiteral("\"><stop offset=\"0\" stop-color=\"#%1\"/><stop offset=\"1\" stop-color=\"#0000ff\"/>"
                                "</linearGradient>\n")
                     .arg(i * 2, 6, 16, QLatin1Char('0'));
    int open = 0;
    for (int i = 0; i < 2000; ++i) {
        const int kind = dice.next(10);
        // About one element in eight goes without an id. The proposal is thrown only in the other
        // branch, so an unnamed element spends one throw fewer.
        const QString id = dice.next(8) == 0 ? QString()
                                             : QStringLiteral(" id=\"") + dice.proposal().toHtmlEscaped() + QLatin1Char('"');
        // A grid of 50 columns, 8 apart: element 123 lands at x 184, y 16, and the last one, 1999,
        // at x 392, y 312, still inside the 400 by 400 page.
        const QString x = QString::number(i % 50 * 8), y = QString::number(i / 50 * 8);
        // Groups nest at most four deep. With four open, kind 0 falls through to the switch and
        // becomes a rectangle.
        if (kind == 0 && open < 4) {
            svg += QStringLiteral("<g") + id + QStringLiteral(">\n");
            ++open;
            continue;
        }
        // Closes a group only when one is open, otherwise kind 1 becomes an ellipse. The id thrown
        // for this element is dropped, but its throws stay spent.
        if (kind == 1 && open > 0) {
            svg += QStringLiteral("</g>\n");
            --open;
            continue;
        }
        switch (kind % 5) {
        // One arg() call with several strings replaces all places in a single pass, so an id
        // holding "%2" stays as it is. Chained calls would put the coordinates into it.
        case 0: svg += QStringLiteral("<rect%1 x=\"%2\" y=\"%3\" width=\"6\" height=\"6\"/>\n").arg(id, x, y); break;
        case 1: svg += QStringLiteral("<ellipse%1 cx=\"%2\" cy=\"%3\" rx=\"3\" ry=\"2\"/>\n").arg(id, x, y); break;
        case 2: svg += QStringLiteral("<path%1 d=\"M%2 %3 l6 0 l-3 6 z\"/>\n").arg(id, x, y); break;
        case 3: svg += QStringLiteral("<text%1 x=\"%2\" y=\"%3\" font-size=\"4\">t</text>\n").arg(id, x, y); break;
        default:
            svg += QStringLiteral("<rect%1 x=\"%2\" y=\"%3\" width=\"6\" height=\"6\" fill=\"url(#%4)\"/>\n")
                       .arg(id, x, y, QString::fromUtf8(kGradientIds[dice.next(kGradientIdCount)]).toHtmlEscaped());
            break;
        }
    }
    // Whatever groups the loop left open are closed here, or the document would not be
    // well-formed.
    svg += QStringLiteral("</g>\n").repeated(open) + QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

// Walks depth first, a group before its children, with one leading space per level. The
// indentation records the nesting too, so a graphic that moves to another group changes the text
// even if its name stays.
void listNames(const QMGroup::Graphics &graphics, int depth, QStringList &lines)
{
    for (const auto &graphic : graphics) {
        lines << QString(depth, QLatin1Char(' ')) + graphic->name();
        if (QMGroup *group = graphic->asGroup())
            listNames(group->shapesAndGroups(), depth + 1, lines);
    }
}

class SVGImportNamingTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QMSVGImporter::registerImporterClass();
        QMIdentifiers::installRules();
    }
    void TearDown() override
    {
        // Counterpart of installRules() in SetUp, done before the base fixture is torn down, in
        // the reverse order of the set-up.
        QMIdentifierRules::registerRules(nullptr);
        ImportTest::TearDown();
    }
};

TEST_F(SVGImportNamingTest, NamesOfALargeImportStayAsRecorded)
{
    // Library names and variables the import must avoid.
    document->library()->addColorWithName(QStringLiteral("Main"), qm::Color::rgb(1, 0, 0));
    // "main" and "speed" are also among the proposals, and "Main" and "Speed" among the gradient
    // ids, so both names are contested from the start.
    document->library()->addVariableWithName(QStringLiteral("speed"), 0);

    write("naming.svg", namingDocument());
    auto recording = recorder();
    recording->recordProgress = false;
    ASSERT_TRUE(QMImporter::importURL(url("naming.svg"), *document, nullptr, {}, recording));
    // The canvases are read only after this call; the true from importURL is not yet the result.
    finishImports();
    ASSERT_EQ(recording->finishedCanvases.size(), 1u);
    const std::shared_ptr<QMCanvas> imported = recording->finishedCanvases[0];

    QStringList lines;
    lines << QStringLiteral("canvas %1").arg(imported->name());
    // Depth 1 puts the graphics one space in, under the canvas line.
    listNames(imported->rootGroup()->shapesAndGroups(), 1, lines);
    for (const auto *items : {&document->library()->colors(), &document->library()->gradients()})
        for (const auto &item : *items)
            lines << QStringLiteral("library %1").arg(item->name());

    // One name at a time, in the canvas and document-wide, and what is reserved.
    for (const char *proposal : kNamingProposals) {
        const QString name = QString::fromUtf8(proposal);
        // Each line holds the name given in the canvas, the name given document-wide, and whether
        // the unchanged proposal's identifier is taken in either place. The test adds nothing
        // between proposals, so each is asked on its own.
        lines << QStringLiteral("single %1 | %2 | %3 | %4")
                     .arg(document->firstAvailableNameForProposedName(name, QStringLiteral("Shape"), imported.get()),
                          document->firstAvailableNameForProposedName(name, QStringLiteral("Color"), false, nullptr),
                          document->isReservedIdentifier(qm::identifierString(name), nullptr, imported.get())
                              ? QStringLiteral("taken")
                              : QStringLiteral("free"),
                          document->isReservedIdentifier(qm::identifierString(name), nullptr, nullptr)
                              ? QStringLiteral("taken")
                              : QStringLiteral("free"));
    }

    // Batches carried across removals: freed names and numbers come back.
    NamingDice dice;
    // Identifiers of the top level only; graphics inside groups are not listed and so are never
    // picked to leave.
    QStringList present;
    for (const auto &graphic : imported->rootGroup()->shapesAndGroups())
        present << graphic->identifier();
    // The carried span encloses all three batches. Each batch has its own begin and end inside it,
    // and removals are reported after a batch has ended and before the next begins.
    document->beginCarriedNamesAdditionToNamespace(imported.get());
    for (int batch = 0; batch < 3; ++batch) {
        document->beginMultipleNamesAdditionToNamespace(imported.get());
        for (int i = 0; i < 150; ++i) {
            // One throw after the other: argument order differs between compilers.
            const bool spaced = dice.next(2) == 0;
            const QString proposal = dice.proposal();
            const QString name =
                document->firstAvailableNameForProposedName(proposal, QStringLiteral("Shape"), spaced, imported.get());
            // The identifier is kept, not the name, to match what the list was filled with and
            // what is handed over on leaving.
            present << qm::identifierString(name);
            // The name goes in last, so a "%2" within it is not replaced by a later arg().
            lines << QStringLiteral("carried %1 %2").arg(batch).arg(name);
        }
        document->endMultipleNamesAddition();
        // Each pick is removed from the list and the next throw is bounded by the shrunken size,
        // so no entry leaves twice. A batch adds 150 and takes 60, so the list cannot run empty,
        // which would make the bound zero.
        QStringList leaving;
        for (int i = 0; i < 60; ++i)
            leaving << present.takeAt(dice.next(int(present.size())));
        document->graphicsDidLeaveCarriedNamespace(leaving);
        for (int i = 0; i < 10; ++i)
            lines << QStringLiteral("carried global %1").arg(document->firstAvailableNameForProposedName(
                         dice.proposal(), QStringLiteral("Color"), false, nullptr));
    }
    document->endCarriedNamesAddition();

    const QString fixture = QStringLiteral(QM_TEST_DATA "/naming/import-names.txt");
    // The final newline gives both sides one empty last line when split, so the recorded file must
    // end in a newline too.
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // Recording does not skip the comparison: the file is closed as the block ends, then read back
    // below.
    if (qEnvironmentVariableIsSet("QM_WRITE_NAMING_FIXTURE")) {
        QFile out(fixture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    QFile in(fixture);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << fixture.toStdString();
    const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = text.split(QLatin1Char('\n'));
    // Equal sizes come first, because the loop indexes both lists by the same number.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
}

} // namespace
