// The document file's archive: a document with every kind of graphic, library item and
// variable reads back as the same document (the archive of what was read equals the archive
// written), Python's plistlib reads the file, and damaged files are refused.
#include "DocumentTestSupport.h"

#include "document/QMDeskViewSettings.h"
#include "common/ExternalTool.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "graphics/QMSymbol.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "platform/KeyedArchiver.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

namespace {

// Registers the archive classes once for the suite, since each test decodes a document.
// richDocument() builds the sample whose items refer to one another, so links are put to the test
// along with plain values.
class QMDocumentArchiveTest : public DocumentTest {
protected:
    static void SetUpTestSuite() { QMDocument::registerArchiveClasses(); }

    // Two desks; the second holds a provider canvas placed by a symbol on the first.
    static std::shared_ptr<QMDocument> richDocument()
    {
        // Builds the library first, then the desks, then the graphics, because each later part
        // refers to earlier ones.
        auto document = QMDocument::makeDocument();
        QMLibrary &lib = *document->library();
        auto brand = lib.addColorWithName("Brand", qm::Color::rgb(0.2, 0.4, 0.8));
        auto light = std::static_pointer_cast<QMColor>(lib.addColorWithName("Light", qm::Color::rgb(0, 0, 0)));
        // Light hangs on Brand as its parent, and the gradient and the shadow below use Light.
        // Reading must restore these links between library items, not just their own values.
        light->setParentColor(std::static_pointer_cast<QMColor>(brand));
        light->setOperation(QMColor::OperationHighlight);
        auto ramp = lib.addGradientWithName("Ramp", brand, light);
        auto drop = lib.addShadowWithName("Drop", light, 2, -3, 4, 0.5);
        auto logo = std::static_pointer_cast<QMImage>(lib.addImageWithName("Logo"));
        QImage pixels(2, 2, QImage::Format_ARGB32_Premultiplied);
        // Real pixels give the image item a resource to carry through the archive.
        pixels.fill(0xff336699);
        logo->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), 1));
        // Eleven kinds, one variable each; the reading test counts 11 again.
        for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14})
            lib.addVariableWithName(QStringLiteral("v%1").arg(kind), kind);

        auto desk = document->desks().front();
        auto canvas = desk->canvases().front();
        canvas->setName("Main");
        auto provider = document->addNewDesk()->canvases().front();
        provider->setName("Badge");
        // Puts the selection back on the first desk whatever adding the second did to it. The
        // selected desk is compared after reading.
        document->setSelectedDesk(desk);

        QMGroup *root = canvas->rootGroup();
        auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
        rectangle->setFill(ramp);
        rectangle->setStrokeColor(brand);
        auto rounded = QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get());
        rounded->setFill(logo);
        auto oval = QMOval::ovalWithCanvas(canvas.get());
        oval->setFill(light);
        auto group = QMGroup::groupWithCanvas(canvas.get());
        auto frame = QMFrame::frameWithCanvas(canvas.get());
        auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
        // The symbol holds the provider's ID and not the canvas, so after reading the provider has
        // to be found again through the document.
        symbol->setSymbolProviderID(provider->symbolProviderID());
        auto bezier = QMBezier::bezierWithBezierPath(qm::BezierPath::oval({10, 10, 40, 30}), canvas.get());
        bezier->setStrokeColor(brand);
        auto polygon = QMPolygon::polygonWithCanvas(canvas.get());
        polygon->setNumberOfSides(7);
        auto star = QMStar::starWithCanvas(canvas.get());
        star->setInnerRadiusPercentage(35);
        // Nine graphics go straight into the root group; the same number is expected after
        // reading.
        for (const auto &g : std::vector<QMGraphic::Ptr>{rectangle, rounded, oval, group, frame, symbol, bezier,
                                                         polygon, star})
            root->addGraphic(g);
        (void)drop;

        // The settings from here on get distinctive values, so that a field lost in the archive
        // shows up as a difference. A zoom of 2.5 is exact in single precision and can be compared
        // for equality.
        document->viewSettingsForDesk(desk.get())->setZoom(2.5);
        document->setAuthorName("Ann");
        document->setOperatingSystem(128);
        document->setDisplayMode(1);
        document->setUseGuides(false);
        document->setIgnoredWarnings(QMDocument::StringSet{"Too many colours"});
        return document;
    }
};

TEST_F(QMDocumentArchiveTest, EveryKindReadsBackAsTheSameDocument)
{
    auto document = richDocument();
    const QByteArray data = document->archivedData();
    auto read = QMDocument::makeDocument();
    QMDocument::ReadError error;
    ASSERT_TRUE(read->readFromData(data, &error)) << error.message.toStdString();
    // Archiving what was read must give the same bytes. This covers fields not checked one by one
    // below, and it also needs the archiver to write equal documents in an equal order.
    EXPECT_EQ(read->archivedData(), data);

    ASSERT_EQ(read->desks().size(), 2u);
    // The selected desk must be the very object in the desk list, not an equal second copy.
    EXPECT_EQ(read->selectedDesk(), read->desks().front());
    EXPECT_EQ(read->authorName(), "Ann");
    EXPECT_EQ(read->operatingSystem(), 128);
    EXPECT_FALSE(read->useGuides());
    EXPECT_FALSE(read->isNewDocument());
    EXPECT_EQ(read->viewSettingsForDesk(read->desks().front().get())->zoom(), 2.5);
    EXPECT_EQ(read->library()->variables().size(), 11u);
    auto main = read->desks().front()->canvases().front();
    // The canvas points back to its desk, a link that has to be set again while reading.
    EXPECT_EQ(main->desk(), read->desks().front().get());
    EXPECT_EQ(main->rootGroup()->shapesAndGroupsAndFrames().size(), 9u);
    // The symbol finds its provider in the read document.
    auto badge = read->symbolProviderWithIDKey(read->desks().back()->canvases().front()->symbolProviderID()->key());
    EXPECT_EQ(badge, read->desks().back()->canvases().front());
    // Filling the document must not leave steps that Undo could take back to a half-read state.
    EXPECT_FALSE(read->undoManager()->canUndo());
}

TEST_F(QMDocumentArchiveTest, PythonReadsTheTopLevelKeysInOrder)
{
    // The check needs an outside interpreter, so a machine without one skips it and does not fail.
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 missing";
    const QByteArray data = richDocument()->archivedData();
    // In a keyed archive an entry of $top that refers to an object is a UID, whose data is an
    // index into $objects. The script prints the top-level keys in file order, then follows the
    // desks array to its first desk and that desk's class name. Comparing the indexes of
    // selectedDesk and the first desk shows that both refer to one stored object.
    const QByteArray script = R"(
import plistlib, sys
p = plistlib.loads(sys.stdin.buffer.read())
objs = p['$objects']
top = p['$top']
print(' '.join(top.keys()))
desks = objs[top['desks'].data]['NS.objects']
print(objs[objs[desks[0].data]['$class'].data]['$classname'], top['selectedDesk'].data == desks[0].data, top['documentVersion'])
)";
    const QByteArray out = qmtest::runTool("python3", {"-c", QString::fromUtf8(script)}, data);
    const QStringList lines = QString::fromUtf8(out).trimmed().split('\n');
    // One line per print call; the ASSERT stops the test before the indexing below if the script
    // failed and printed less.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "appVersion documentVersion stylebookName projectName authorName companyName desks "
                        "selectedDesk library operatingSystem memoryManagement iosVersion osxVersion "
                        "colorPickerColorModel resolutionBehavior displayMode drawGrid drawOutlinesOnly usePixelGrid "
                        "useGuides variableShowMode showCustomGuides showContourOrientation ignoredWarnings "
                        "visibleInspectorBoxes");
    // True stands for the shared index: the selected desk is stored as a reference to the first
    // desk.
    EXPECT_EQ(lines[1], "QMDesk True 23000");
}
// Items reach graphics only through the document's library; a file whose graphics use items of
// no library (or of another) is damaged.
TEST_F(QMDocumentArchiveTest, GraphicsUsingItemsOutsideTheLibraryAreRefused)
{
    auto document = QMDocument::makeDocument();
    auto canvas = document->allCanvases().front();
    // The colour belongs to a separate library that the document does not know; the shared pointer
    // keeps the colour itself alive.
    auto foreign = QMLibrary::library()->addColorWithName("Elsewhere", qm::Color::rgb(1, 0, 0));
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
    rectangle->setFill(foreign);
    canvas->rootGroup()->addGraphic(rectangle);
    auto read = QMDocument::makeDocument();
    QMDocument::ReadError error;
    // Writing such a document still yields data; the refusal comes on reading, with its own error
    // code.
    EXPECT_FALSE(read->readFromData(document->archivedData(), &error));
    EXPECT_EQ(error.code, 2);
}

// Graphics bound to variables resolve the names once they belong to the read document: a
// sound file logs nothing while it is read.
TEST_F(QMDocumentArchiveTest, BoundGraphicsReadWithoutComplaints)
{
    auto document = QMDocument::makeDocument();
    auto width = document->library()->addVariableWithName(QStringLiteral("width"), 0);
    auto canvas = document->allCanvases().front();
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
    // The rectangle joins the canvas before it is bound, so the variable is looked up in the
    // document it belongs to.
    canvas->rootGroup()->addGraphic(rectangle);
    rectangle->useLibraryItem(width, QStringLiteral("displayWidth"));
    auto oval = QMOval::ovalWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(oval);
    oval->useLibraryItem(width, QStringLiteral("displayHeight"));
    const QByteArray data = document->archivedData();
    // Cleared after the document is built, so that messages from the setup cannot count against
    // reading.
    qm::Logger::clear();
    auto read = QMDocument::makeDocument();
    QMDocument::ReadError error;
    ASSERT_TRUE(read->readFromData(data, &error)) << error.message.toStdString();
    // Comparing the joined text with an empty string prints the unexpected messages when the check
    // fails.
    EXPECT_EQ(qm::Logger::messages().join("\n").toStdString(), "");
    auto readWidth = read->library()->variables().front();
    auto graphics = read->allCanvases().front()->rootGroup()->shapesAndGroupsAndFrames();
    ASSERT_EQ(graphics.size(), 2u);
    // The binding must lead to the variable object in the read library, not to a variable that
    // merely has the same name.
    EXPECT_EQ(graphics[0]->variableForProperty(QStringLiteral("displayWidth")), readWidth);
    EXPECT_TRUE(graphics[0]->usesLibraryItem(readWidth));
}

} // namespace
