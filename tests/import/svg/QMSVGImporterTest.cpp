/*
 * Feeds small SVG documents through the importer and checks the canvas graphics, library
 * gradients, names, warnings and failures that come out. Most tests go through the fixture's
 * import(), which runs one import to its end and hands back the graphics of the finished canvas;
 * its recording delegate then tells whether the import failed. Tests that need a file, a
 * pasteboard, a scripted cancel or a special importer start the import themselves and read their
 * own recorder. Several tests compare archived bytes of the document from before and after, so
 * that anything left behind by an undo, a failure or a cancel shows up.
 */
#include <QString>

#include "document/QMDocumentChanges.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "import/ImportTestSupport.h"
#include "import/svg/QMSVGImporter.h"
#include "import/svg/SVGTestSupport.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "platform/NotificationCenter.h"
#include "platform/Pasteboard.h"

using namespace importtest;

namespace {

// Keeps the last import's delegate and canvas as members, so a test can look past the returned
// graphics at the failure, the canvas size or the canvas name.
class QMSVGImporterTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // importData() is given a UTI and not an importer, so the class has to be registered
        // before a test can import through it.
        QMSVGImporter::registerImporterClass();
    }

    // Imports the document into a new canvas; its root's graphics, bottom first.
    QMGroup::Graphics import(const QByteArray &svg)
    {
        // A fresh recorder for each call keeps results apart: a failure or finished canvas seen
        // after the second import in a test belongs to that second import.
        delegate = recorder();
        delegate->recordProgress = false;
        // Expected to return true even for text that cannot be parsed; such errors arrive later
        // through delegate->failure. The null canvas asks for a new one to be made.
        EXPECT_TRUE(QMImporter::importData(svg, QMSVGImporter::mainUTI(), *document, nullptr, {}, delegate));
        // The delegate's results are read only after this, when the started import has run to its
        // end.
        finishImports();
        // An import that failed or had nothing to draw finishes no canvas. The early return leaves
        // `imported` as it was, so it must not be read after an empty result.
        if (delegate->finishedCanvases.empty())
            return {};
        imported = delegate->finishedCanvases.back();
        return imported->rootGroup()->shapesAndGroups();
    }

    std::shared_ptr<RecordingDelegate> delegate;
    std::shared_ptr<QMCanvas> imported;
};

// Gives null when the graphic is of another class, hence the ASSERT_TRUE before each result stored
// in a variable is used. The pointer owns nothing and stays valid only while a shared pointer,
// such as the one in the returned list, holds the graphic.
template <class T>
T *as(const std::shared_ptr<QMGraphic> &graphic)
{
    return dynamic_cast<T *>(graphic.get());
}

TEST_F(QMSVGImporterTest, FileBecomesACanvasInOneUndoStep)
{
    // Taken before the import so that the undo at the end can be checked against the whole archive
    // and not just the graphics.
    const QByteArray before = document->archivedData();
    const auto graphics = import(svgtest::document(
        "<title>Badge</title><rect x='10' y='20' width='30' height='40' fill='red'/>"
        "<circle cx='100' cy='50' r='20' stroke='blue' stroke-width='3' fill='none'/>"));
    ASSERT_EQ(graphics.size(), 2u);
    // The document's title gives the first part of the canvas name.
    EXPECT_EQ(imported->name(), "Badge Canvas");
    EXPECT_EQ(imported->width(), 200);
    EXPECT_EQ(imported->height(), 100);

    // y grows upwards on the canvas: the rectangle's top at 20 is 80 above its bottom edge.
    auto *rectangle = as<QMRectangle>(graphics[0]);
    ASSERT_TRUE(rectangle);
    // SVG measures y from the top, the canvas from the bottom: on a height of 100, the rectangle's
    // lower edge at 20 + 40 = 60 becomes y = 100 - 60 = 40.
    EXPECT_EQ(rectangle->rectInCanvasSpace(), qm::Rect(10, 40, 30, 40));
    EXPECT_EQ(rectangle->fill()->name(), "Fill Color");
    EXPECT_EQ(std::dynamic_pointer_cast<QMColor>(rectangle->fill())->nsColor(), qm::Color::rgb(1, 0, 0));
    EXPECT_TRUE(rectangle->strokeColor()->isNull());

    auto *oval = as<QMOval>(graphics[1]);
    ASSERT_TRUE(oval);
    // The box around the circle: x from 100 - 20 = 80, y from 50 - 20 = 30, and 40 each way. The
    // stroke width of 3 does not widen it.
    EXPECT_EQ(oval->rectInCanvasSpace(), qm::Rect(80, 30, 40, 40));
    EXPECT_EQ(oval->strokeWidth(), 3);
    EXPECT_EQ(oval->strokeColor()->name(), "Stroke Color");
    EXPECT_TRUE(oval->fill()->isNull());

    // Ends the undo group that the import was recorded in, so the single undo() below has to take
    // back the canvas, the shapes and the colours together.
    closeEventGroup();
    EXPECT_EQ(document->undoManager()->undoActionName(), "Import");
    document->undoManager()->undo();
    EXPECT_EQ(document->archivedData(), before);
}

// Opacity on a shape puts the shape in a group that carries the alpha, while opacity on a g
// element is set on that element's own group. An opacity of 1 adds no wrapper, so the second
// rectangle arrives bare.
TEST_F(QMSVGImporterTest, OpacityWrapsDrawablesAndStyleGroups)
{
    const auto graphics = import(svgtest::document(
        "<rect id='half' width='10' height='10' opacity='0.5' stroke='red'/><rect width='10' height='10' opacity='1' stroke='red'/>"
        "<g id='box' opacity='0.3'><rect width='10' height='10'/><rect x='20' width='10' height='10'/></g>"));
    ASSERT_EQ(graphics.size(), 3u);
    auto *wrapper = graphics[0]->asGroup();
    ASSERT_TRUE(wrapper);
    EXPECT_FLOAT_EQ(wrapper->alpha(), 0.5);
    // The id stays with the shape inside; the group made for the opacity keeps its default name.
    EXPECT_EQ(wrapper->name(), wrapper->defaultName());
    ASSERT_EQ(wrapper->shapesAndGroups().size(), 1u);
    EXPECT_EQ(wrapper->shapesAndGroups()[0]->name(), "half");
    EXPECT_TRUE(as<QMRectangle>(graphics[1]));

    auto *group = graphics[2]->asGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), "box");
    EXPECT_FLOAT_EQ(group->alpha(), 0.3);
    // Two children and not one show that the alpha went on the group itself, with no further group
    // between it and the rectangles.
    EXPECT_EQ(group->shapesAndGroups().size(), 2u);
}

// A clipped shape arrives in a group named after the clip path, whose clip is the bottom child.
// The clip rectangle spans 0 to 50 from the top, which on a canvas 100 high is y = 50 to 100.
TEST_F(QMSVGImporterTest, ClipPathClipsItsGroup)
{
    const auto graphics = import(svgtest::document(
        "<clipPath id='c'><rect width='50' height='50'/></clipPath>"
        "<circle cx='50' cy='50' r='40' clip-path='url(#c)' fill='green'/>"));
    ASSERT_EQ(graphics.size(), 1u);
    auto *group = graphics[0]->asGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name(), "c");
    ASSERT_TRUE(group->clip());
    EXPECT_EQ(group->shapesAndGroups().front().get(), group->clip());
    EXPECT_EQ(group->clip()->rectInCanvasSpace(), qm::Rect(0, 50, 50, 50));
}

// Graphics are built without a report per property; each still reaches the document's change
// record, and the import undoes and redoes to the same document.
TEST_F(QMSVGImporterTest, EveryGraphicReachesTheChangeRecordAndRedoRestoresTheImport)
{
    // Declared before the observer, whose callback writes to it by reference, so that it is
    // destroyed after the observer has gone.
    std::vector<std::shared_ptr<QMDocumentChanges>> records;
    const qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(), QMDocumentDidChangeNotification, document.get(),
        [&](const qm::Notification &n) {
            // Notifications that carry no change record are passed over.
            if (auto found = n.userInfo.find(QStringLiteral("changes")); found != n.userInfo.end())
                records.push_back(found->second.toObject<QMDocumentChanges>());
        });
    const auto graphics = import(svgtest::document(
        "<path d='M0 0 L30 5 L10 40 Z' stroke='red' stroke-dasharray='2 1'/>"
        "<path d='M5 5 C20 0 40 30 10 45' fill='none' stroke='blue'/>"
        "<rect width='10' height='10' opacity='0.5'/><ellipse cx='70' cy='20' rx='9' ry='4'/>"
        "<clipPath id='c'><rect width='50' height='50'/></clipPath>"
        "<g><circle cx='50' cy='50' r='40' clip-path='url(#c)' fill='green'/></g>"
        "<text x='5' y='90'>Hi</text>"));
    ASSERT_FALSE(graphics.empty());
    // Gathers the graphics from all the records, since the import may be reported in more than
    // one. Only entries under the imported canvas's key count.
    QMDocumentChanges::Set<QMGraphic> reported;
    for (const auto &record : records)
        if (auto found = record->graphicsWithChangedAppearanceInCanvases.find(imported->key());
            found != record->graphicsWithChangedAppearanceInCanvases.end())
            reported.insertAll(found->second);
    const auto all = imported->allGraphics();
    // The nine are six drawn shapes, the clip rectangle, the group for the opacity and the group
    // for the clip. The plain g element and the root are not counted on, hence "at least".
    EXPECT_GE(all.size(), 9u);
    for (const auto &graphic : all) {
        // The root is the canvas's container and not a graphic drawn from the SVG, so it is exempt
        // from the check.
        if (graphic.get() == imported->rootGroup())
            continue;
        // A graphic still marked as being built here would mean that the import ended without
        // completing it.
        EXPECT_FALSE(graphic->isBeingBuilt()) << graphic->name().toStdString();
        EXPECT_TRUE(reported.contains(graphic)) << graphic->name().toStdString();
    }

    const QByteArray after = document->archivedData();
    closeEventGroup();
    document->undoManager()->undo();
    // Without this check, an undo that did nothing would let the redo comparison below pass.
    EXPECT_NE(document->archivedData(), after);
    document->undoManager()->redo();
    EXPECT_EQ(document->archivedData(), after);
}

TEST_F(QMSVGImporterTest, PathsKeepTheirRuleAndLineStyle)
{
    const auto graphics = import(svgtest::document(
        "<path d='M10 10 L90 10 L50 80 Z M40 30 L60 30 L50 50 Z' fill-rule='evenodd' fill='black'/>"
        "<path d='M10 10 L90 10 L50 85 Z' fill-rule='nonzero'/><path d='M10 10 L90 10 L50 90 Z' fill-rule='bogus'/>"
        "<path d='M10 90 L100 95' stroke='black' stroke-linecap='round' stroke-linejoin='bevel'/>"));
    ASSERT_EQ(graphics.size(), 4u);
    // Even-odd is stored as 1 and nonzero as 0; the unknown word "bogus" falls back to 0 as well.
    const std::vector<std::int64_t> rules = {1, 0, 0};
    for (size_t i = 0; i < rules.size(); ++i) {
        auto *bezier = as<QMBezier>(graphics[i]);
        ASSERT_TRUE(bezier) << i;
        EXPECT_EQ(bezier->windingRule(), rules[i]) << i;
    }
    auto *line = as<QMBezier>(graphics[3]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->lineCapStyle(), 1);
    EXPECT_EQ(line->lineJoinStyle(), 2);
    // The ends at SVG y 90 and 95 land at 10 and 5 on the canvas, so the box starts at y = 5 and
    // is 5 high. It follows the path's points and leaves out the stroke.
    EXPECT_EQ(line->rectInCanvasSpace(), qm::Rect(10, 5, 90, 5));
}

// Text becomes a rectangle whose fill is null; the SVG fill goes to the font colour instead. The
// anchor point is kept as the rectangle's anchor, and text-anchor decides how the rectangle lies
// around it.
TEST_F(QMSVGImporterTest, TextRectangles)
{
    const auto graphics = import(svgtest::document(
        "<text id='t' x='100' y='50' font-size='20' text-anchor='middle' fill='blue'>Hello</text>"
        "<text x='10' y='90' font-family='Helvetica' font-weight='bold'>Hi</text>"));
    ASSERT_EQ(graphics.size(), 2u);
    auto *middle = as<QMRectangle>(graphics[0]);
    ASSERT_TRUE(middle);
    // The name is "Label" even with an id.
    EXPECT_EQ(middle->name(), "Label");
    EXPECT_EQ(middle->text(), "Hello");
    EXPECT_EQ(middle->fontSize(), 20);
    EXPECT_EQ(middle->horizontalAlignment(), 2);
    EXPECT_GT(middle->width(), 20);
    // The anchor stays on the text's middle.
    EXPECT_DOUBLE_EQ(middle->anchorX(), 100);
    // x counts from the anchor, so centred text starts half its width to the left. Start-aligned
    // text, checked below, has x = 0.
    EXPECT_DOUBLE_EQ(middle->x(), -middle->width() / 2);
    EXPECT_EQ(std::dynamic_pointer_cast<QMColor>(middle->fontColor())->nsColor(), qm::Color::rgb(0, 0, 1));
    EXPECT_TRUE(middle->fill()->isNull());

    auto *plain = as<QMRectangle>(graphics[1]);
    ASSERT_TRUE(plain);
    // "Label" is already taken by the first text, so the second gets a name that begins the same
    // but differs.
    EXPECT_NE(plain->name(), "Label");
    EXPECT_TRUE(plain->name().startsWith("Label"));
    EXPECT_EQ(plain->horizontalAlignment(), 0);
    EXPECT_EQ(plain->x(), 0);
    // SVG's default fill: black.
    EXPECT_EQ(std::dynamic_pointer_cast<QMColor>(plain->fontColor())->nsColor(), qm::Color::rgb(0, 0, 0));
}

TEST_F(QMSVGImporterTest, GradientFills)
{
    const auto graphics = import(svgtest::document(
        "<radialGradient id='glow' gradientUnits='userSpaceOnUse' cx='50' cy='50' fx='40' fy='40' r='30'>"
        "<stop offset='0' stop-color='white'/><stop offset='1' stop-color='black'/></radialGradient>"
        "<linearGradient id='ramp' gradientUnits='userSpaceOnUse' x1='0' y1='0' x2='100' y2='0'>"
        "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
        "<rect width='100' height='100' fill='url(#glow)'/><rect y='0' width='100' height='50' fill='url(#ramp)'/>",
        "width='100' height='100'"));
    ASSERT_EQ(graphics.size(), 2u);
    auto *radial = as<QMRectangle>(graphics[0]);
    ASSERT_TRUE(radial);
    // Type 1 is the radial gradient and type 2, below, the linear one.
    EXPECT_EQ(radial->fillGradientType(), 1);
    EXPECT_EQ(radial->fill()->name(), "glow");
    // Relative to the centre, y up: the focus lies left of and above the centre.
    EXPECT_EQ(radial->fillGradientStartCenter(), qm::Point(-10, 10));
    EXPECT_EQ(radial->fillGradientEndCenter(), qm::Point(0, 0));
    EXPECT_EQ(radial->fillGradientStartRadius(), 0);
    // The end circle is centred on the rectangle's middle at (50, 50), hence the end centre (0,
    // 0), and keeps r = 30. The start circle is the focus with radius 0.
    EXPECT_EQ(radial->fillGradientEndRadius(), 30);

    auto *linear = as<QMRectangle>(graphics[1]);
    ASSERT_TRUE(linear);
    EXPECT_EQ(linear->fillGradientType(), 2);
    EXPECT_EQ(linear->fill()->name(), "ramp");
    // This rectangle's centre is (50, 25) in SVG terms, not the canvas centre. The ramp's start
    // (0, 0) is 50 to the left and 25 above it, giving (-50, 25); its end (100, 0) gives (50, 25).
    EXPECT_EQ(linear->fillGradientStartCenter(), qm::Point(-50, 25));
    EXPECT_EQ(linear->fillGradientEndCenter(), qm::Point(50, 25));
}

// Only gradients this import made take the id as name, once, document-wide and undoably: an
// equivalent gradient the library had keeps its name.
TEST_F(QMSVGImporterTest, GradientNamesRenameOnlyNewGradients)
{
    // The library's gradient of red and blue, as an import made it.
    auto earlier = std::make_shared<ScriptedImporter>(*document, [](ScriptedImporter &i) {
        i.libraryGradientForNSGradient(qm::Gradient{{qm::Color::rgb(1, 0, 0), qm::Color::rgb(0, 0, 1)}, {0, 1}});
        return true;
    });
    earlier->wants = false;
    ASSERT_TRUE(QMImporter::runImporters({earlier}, nullptr, {}, recorder()));
    finishImports();
    ASSERT_EQ(document->library()->gradients().size(), 1u);
    const QString existing = document->library()->gradients()[0]->name();
    // Closes the group of the preparing import, so that the undo at the end takes back only the
    // SVG import and the earlier gradient stays.
    closeEventGroup();
    const QByteArray before = document->archivedData();

    const auto graphics = import(svgtest::document(
        "<linearGradient id='a'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
        "<linearGradient id='b'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='lime'/></linearGradient>"
        "<linearGradient id='c'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='lime'/></linearGradient>"
        "<rect width='10' height='10' fill='url(#a)'/><rect width='10' height='10' fill='url(#b)'/>"
        "<rect width='10' height='10' fill='url(#c)'/>"));
    ASSERT_EQ(graphics.size(), 3u);
    const auto &gradients = document->library()->gradients();
    // Three gradient elements add just one entry: "a" matches the red and blue gradient already
    // there, and "c" has the same stops as "b" and shares its entry.
    ASSERT_EQ(gradients.size(), 2u);
    EXPECT_EQ(gradients[0]->name(), existing);
    EXPECT_EQ(gradients[1]->name(), "b");
    const QStringList fills = {as<QMRectangle>(graphics[0])->fill()->name(), as<QMRectangle>(graphics[1])->fill()->name(),
                               as<QMRectangle>(graphics[2])->fill()->name()};
    // The shared gradient keeps the name "b", as the later id "c" does not rename it.
    EXPECT_EQ(fills, QStringList({existing, "b", "b"}));
    closeEventGroup();
    document->undoManager()->undo();
    EXPECT_EQ(document->archivedData(), before);
}

TEST_F(QMSVGImporterTest, EmptyAndUnreadableDocuments)
{
    // Neither an empty document nor a broken one may leave a canvas on the desk, though only the
    // broken one counts as a failure.
    const size_t canvases = desk->canvases().size();
    EXPECT_TRUE(import(svgtest::document(QString())).empty());
    EXPECT_FALSE(delegate->failure);
    EXPECT_EQ(desk->canvases().size(), canvases);

    import("<svg><g></svg>");
    ASSERT_TRUE(delegate->failure);
    EXPECT_TRUE(delegate->failure->message().startsWith("Could not parse SVG file: ")) << qPrintable(delegate->failure->message());
    EXPECT_EQ(desk->canvases().size(), canvases);
}

TEST_F(QMSVGImporterTest, UseExpansionPastItsBudgetFailsTheImport)
{
    const size_t canvases = desk->canvases().size();
    const QByteArray before = document->archivedData();
    EXPECT_TRUE(import(svgtest::fannedOut(QStringLiteral("<rect width='5' height='5'/>"), 10)).empty());
    ASSERT_TRUE(delegate->failure);
    EXPECT_EQ(delegate->failure->message(), "The SVG file's use elements repeat more content than can be imported.");
    EXPECT_EQ(desk->canvases().size(), canvases);
    // No undo is called here: the failed import itself has to leave the document as it was.
    EXPECT_EQ(document->archivedData(), before);
}

// Hostile files fail whole or import what is sound in them.
TEST_F(QMSVGImporterTest, HostileFilesFailOrImportClamped)
{
    // In each row, `graphics` is the expected number of top-level graphics and is compared only
    // when the import is meant to succeed.
    const struct {
        QByteArray svg;
        bool fails;
        size_t graphics;
    } cases[] = {
        {svgtest::document(QStringLiteral("<g>").repeated(100'000) + QStringLiteral("</g>").repeated(100'000)), true, 0},
        {"<!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
         "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
         "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'><!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>"
         "<!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>]><svg xmlns='http://www.w3.org/2000/svg'><text>&g;</text></svg>",
         true, 0},
        {svgtest::document("<rect width='1e400' height='5'/><rect x='nan' width='5' height='5'/>"
                           "<path d='M0 0 L1e400 5'/><circle r='5' cx='5' cy='5'/>"),
         false, 2}, // "nan" is no number: the second rect's x is 0
        {svgtest::document("<linearGradient id='l' href='#l'/><clipPath id='k' clip-path='url(#k)'><rect width='9' height='9'/>"
                           "</clipPath><g id='u'><use href='#u'/></g><rect width='5' height='5' fill='url(#l)' clip-path='url(#k)'/>"),
         false, 2},
        {svgtest::document("<path d='M 10 10 L 20 Q , 5 # 8' stroke='red'/><path d='garbage'/><polygon points='1 2 3'/>"),
         false, 0},
    };
    for (const auto &c : cases) {
        const size_t count = import(c.svg).size();
        // The message is cut to 200 characters because the nested document runs to about 700,000.
        EXPECT_EQ(bool(delegate->failure), c.fails) << c.svg.left(200).constData();
        if (!c.fails) {
            EXPECT_EQ(count, c.graphics) << c.svg.left(200).constData();
        }
    }
}

// Records of a class the importer does not know give one warning, however many there are.
class UnknownRecordImporter : public QMSVGImporter {
public:
    using QMSVGImporter::QMSVGImporter;
    void setup() override
    {
        // The base class has to run first, as it fills the record list that is extended here.
        QMSVGImporter::setup();
        // This is a copy, so the added records take effect only through setObjects() below.
        SVGRecordList records = *objects();
        SVGRecord unknown;
        unknown.recordClass = SVGRecordClass(99);
        // Two unknown records are needed to show that the warning is not given once per record.
        records.insert(records.end(), 2, unknown);
        setObjects(records);
    }
};

TEST_F(QMSVGImporterTest, UnknownRecordsWarnOnce)
{
    auto importer = std::make_shared<UnknownRecordImporter>(svgtest::document("<rect width='5' height='5'/>"),
                                                            QMSVGImporter::mainUTI(), *document);
    auto recording = recorder();
    ASSERT_TRUE(QMImporter::runImporters({importer}, nullptr, {}, recording));
    finishImports();
    EXPECT_FALSE(recording->failure);
    // The unknown records are a matter for one issue, not a failure: the canvas with the known
    // rectangle is still finished.
    ASSERT_EQ(recording->lastIssues.size(), 1u);
    EXPECT_EQ(recording->lastIssues[0].message(), "Some SVG features are not supported.");
    EXPECT_EQ(recording->lastIssues[0].type(), "Unsupported Feature");
    EXPECT_EQ(recording->finishedCanvases.size(), 1u);
}

TEST_F(QMSVGImporterTest, FilesAndPasteboardsFindTheImporter)
{
    EXPECT_EQ(QMImporter::importerSubclassForUTI("public.svg-image")->name, "QMSVGImporter");
    write("drawing.svg", svgtest::document("<rect width='5' height='5'/>"));
    auto recording = recorder();
    ASSERT_TRUE(QMImporter::importURL(url("drawing.svg"), *document, nullptr, {}, recording));
    finishImports();
    ASSERT_EQ(recording->finishedCanvases.size(), 1u);
    // With no title in the document, the canvas takes its name from the file, without the
    // extension.
    EXPECT_EQ(recording->finishedCanvases[0]->name(), "drawing Canvas");

    // Pasted on a canvas, the drawing lands in it, centred on the point.
    qm::MemoryPasteboard board;
    board.declareTypes({"public.svg-image"});
    board.setData(svgtest::document("<rect x='50' width='10' height='20' fill='red'/>"), "public.svg-image");
    auto pasted = recorder();
    ASSERT_TRUE(QMImporter::importPasteboard(board, *document, canvas, {100, 60}, pasted));
    finishImports();
    EXPECT_FALSE(pasted->failure);
    const auto graphics = canvas->rootGroup()->shapesAndGroups();
    ASSERT_EQ(graphics.size(), 1u);
    // A drawing of 10 by 20 centred on (100, 60) starts at 100 - 5 = 95 and 60 - 10 = 50. The
    // rectangle's own x of 50 in the SVG plays no part.
    EXPECT_EQ(graphics[0]->rectInCanvasSpace(), qm::Rect(95, 50, 10, 20));
}

// Cancelling between records takes the whole import back.
TEST_F(QMSVGImporterTest, CancelUndoesTheImport)
{
    const QByteArray before = document->archivedData();
    auto recording = recorder();
    // The answers given each time the import asks whether to stop: it goes on three times and is
    // cancelled at the fourth, when work has already been done that must be taken back.
    recording->cancelAnswers = {false, false, false, true};
    ASSERT_TRUE(QMImporter::importData(svgtest::document("<rect width='5' height='5'/><rect width='6' height='6'/>"
                                                         "<rect width='7' height='7'/>"),
                                       QMSVGImporter::mainUTI(), *document, nullptr, {}, recording));
    finishImports();
    EXPECT_NE(std::find(recording->messages.begin(), recording->messages.end(), "didCancel"), recording->messages.end());
    // As the test calls no undo, the cancelled import must have restored the document by itself.
    EXPECT_EQ(document->archivedData(), before);
}

} // namespace
