/*
 * Runs one document through its settings, undo steps, target switches, display modes, colour
 * conversion and desks, without menus or windows. A test gets its document from makeDocument,
 * changes it through setters and then reads back the getters, the undo manager or the records of a
 * ChangeRecorder. Several settings are also written to the store behind defaults(), from which the
 * next makeDocument starts, so the expected starting values hold only while that store has no
 * earlier values in it. Tests that look at undo call resetUndo first and wrap a change in its own
 * group, so that one undo() matches one change.
 */
#include "DocumentTestSupport.h"

#include "graphics/QMRectangle.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMLibrary.h"

namespace {

// Adds nothing to the shared fixture; the name gives these tests a suite of their own in the test
// output.
class QMDocumentTest : public DocumentTest {};

TEST_F(QMDocumentTest, NewDocumentHasOneDeskWithOneSelectedCanvasAndTheRegisteredDefaults)
{
    auto document = QMDocument::makeDocument();
    // An assertion that stops the test, because front() on an empty list below would be undefined.
    // The canvas count is guarded in the same way.
    ASSERT_EQ(document->desks().size(), 1u);
    auto desk = document->desks().front();
    EXPECT_EQ(document->selectedDesk(), desk);
    EXPECT_EQ(desk->name(), "Tab");
    ASSERT_EQ(desk->canvases().size(), 1u);
    auto canvas = desk->canvases().front();
    EXPECT_EQ(canvas->name(), "Canvas 1");
    EXPECT_EQ(canvas->originType(), 1);
    EXPECT_EQ(desk->singleSelectedCanvas(), canvas);
    EXPECT_EQ(document->singleSelectedCanvas(), canvas);

    EXPECT_EQ(document->operatingSystem(), 2);
    EXPECT_EQ(document->memoryManagement(), 1);
    EXPECT_EQ(document->iosVersion(), 70);
    EXPECT_EQ(document->osxVersion(), 70);
    EXPECT_EQ(document->colorPickerColorModel(), 2);
    EXPECT_EQ(document->resolutionBehavior(), 0);
    EXPECT_EQ(document->authorName(), "AuthorName");
    EXPECT_EQ(document->companyName(), "CompanyName");
    EXPECT_EQ(document->stylebookName(), "StylebookName");
    EXPECT_EQ(document->stylebookIdentifier(), "StylebookName");
    EXPECT_EQ(document->projectName(), "ProjectName");
    EXPECT_TRUE(document->shouldGenerateCode());
    EXPECT_FALSE(document->drawGrid());
    EXPECT_TRUE(document->usePixelGrid());
    EXPECT_TRUE(document->useGuides());
    EXPECT_TRUE(document->showCustomGuides());
    EXPECT_EQ(document->variableShowMode(), 1);
    EXPECT_TRUE(document->isNewDocument());
    EXPECT_EQ(document->exportResolutionType(), 1);
    EXPECT_TRUE(document->orderedVisibleInspectorBoxes().hasSameElements(QMDocument::inspectorBoxesVisibleOnOpen()));
    // Building the document sets up a desk and a canvas, but that must not leave a change batch
    // open or give the user a step to undo.
    EXPECT_FALSE(document->isBeingChanged());
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(QMDocumentTest, NewDocumentStartsFromTheLastValuesUsed)
{
    {
        // This document goes out of scope at the closing brace, before the second one is made, so
        // whatever the second shows must have come through the stored values and not from a shared
        // object.
        auto first = QMDocument::makeDocument();
        first->setOperatingSystem(128);
        first->setMemoryManagement(0);
        first->setIosVersion(80);
        first->setOsxVersion(109);
        first->setResolutionBehavior(1);
        first->setColorPickerColorModel(3);
        first->setAuthorName("Ada");
        first->setCompanyName("Engines");
        // Set like the other names but expected back as "StylebookName" below: author and company
        // carry over to the next document, the stylebook name does not.
        first->setStylebookName("Not Remembered");
        first->setVisibleInspectorBoxes(QMDocument::StringSet{"fill"});
    }
    auto document = QMDocument::makeDocument();
    EXPECT_EQ(document->operatingSystem(), 128);
    EXPECT_EQ(document->memoryManagement(), 0);
    EXPECT_EQ(document->iosVersion(), 80);
    EXPECT_EQ(document->osxVersion(), 109);
    EXPECT_EQ(document->resolutionBehavior(), 1);
    EXPECT_EQ(document->colorPickerColorModel(), 3);
    EXPECT_EQ(document->authorName(), "Ada");
    EXPECT_EQ(document->companyName(), "Engines");
    EXPECT_EQ(document->stylebookName(), "StylebookName");
    // Only "fill" was set, yet the new document shows three boxes: "codeExport" and "imageExport"
    // are added on the way in. The store itself still holds just "fill", as the next check shows.
    EXPECT_TRUE(document->orderedVisibleInspectorBoxes().hasSameElements({"fill", "codeExport", "imageExport"}));
    EXPECT_EQ(defaults().stringArrayForKey("visibleInspectorBoxes"), QStringList{"fill"});
}

TEST_F(QMDocumentTest, MissingOrZeroTargetDefaultGivesTarget2AndUnsupportedStoredTargetReadsAs1)
{
    // A stored 0 counts as no choice and gives 2. A stored 16 is a choice that is not supported,
    // and it ends at 1 instead of falling back to 2.
    defaults().setInteger(0, "target");
    EXPECT_EQ(QMDocument::defaultOperatingSystem(), 2);
    defaults().setInteger(16, "target");
    auto document = QMDocument::makeDocument();
    EXPECT_EQ(document->operatingSystem(), 1);
}

TEST_F(QMDocumentTest, SettingsSettersRegisterUndoWithTheirActionNames)
{
    auto document = QMDocument::makeDocument();
    QMUndoManager &undo = *document->undoManager();
    // One setter under test: change calls it, actionName is the name expected on both the undo and
    // the redo side, and restored tells whether the starting value is back. The value set must
    // differ from the new document's default, since an equal one registers nothing. The lambdas
    // refer to the local document, so they are valid only inside this test.
    struct Case {
        std::function<void()> change;
        const char *actionName;
        std::function<bool()> restored;
    };
    const std::vector<Case> cases = {
        {[&] { document->setOperatingSystem(1); }, "Change Operating System",
         [&] { return document->operatingSystem() == 2; }},
        {[&] { document->setMemoryManagement(0); }, "Change Memory Management",
         [&] { return document->memoryManagement() == 1; }},
        {[&] { document->setIosVersion(60); }, "Change Minimal Supported iOS Version",
         [&] { return document->iosVersion() == 70; }},
        {[&] { document->setResolutionBehavior(2); }, "Change Retina Resolution Setting",
         [&] { return document->resolutionBehavior() == 0; }},
        {[&] { document->setStylebookName("S"); }, "Change Stylebook Name",
         [&] { return document->stylebookName() == "StylebookName"; }},
        {[&] { document->setProjectName("P"); }, "Change Project Name",
         [&] { return document->projectName() == "ProjectName"; }},
        {[&] { document->setAuthorName("A"); }, "Change Author Name",
         [&] { return document->authorName() == "AuthorName"; }},
        {[&] { document->setCompanyName("C"); }, "Change Company Name",
         [&] { return document->companyName() == "CompanyName"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.actionName);
        // The case before ended with an undo and so left a redo step; without the reset it would
        // still be there when this case starts.
        resetUndo(*document);
        // The group is closed before undo() is called, so that the call takes back this one setter
        // and nothing else.
        undo.beginUndoGrouping();
        c.change();
        undo.endUndoGrouping();
        EXPECT_EQ(undo.undoActionName(), c.actionName);
        undo.undo();
        EXPECT_TRUE(c.restored());
        // Undoing has to register the way back under the same name, or the redo menu item would
        // lose its label.
        EXPECT_EQ(undo.redoActionName(), c.actionName);
    }
}

TEST_F(QMDocumentTest, EqualValuesOpenNoBatchAndRegisterNothing)
{
    auto document = QMDocument::makeDocument();
    resetUndo(*document);
    // Attached after the document is built, so that its records hold only what the setters below
    // cause. It is declared after the document and therefore destroyed before it.
    ChangeRecorder recorder(document.get());
    // 1, 70 and 0 are the values a new document already has, so these three calls change nothing
    // and must not even open a batch.
    document->setMemoryManagement(1);
    document->setIosVersion(70);
    document->setResolutionBehavior(0);
    EXPECT_TRUE(recorder.records.empty());
    // The current target registers nothing but still announces a code-generation change.
    document->setOperatingSystem(2);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.last().codeGenerationAttributeDidChange);
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(QMDocumentTest, TargetFamilySwitchKeepsEveryCanvasOriginType)
{
    auto document = QMDocument::makeDocument(); // target 2
    auto canvas = document->allCanvases().front();
    // A second canvas with origin type 2 stands beside the first with type 1, so a switch that
    // reset the types to the default would show up on this one.
    auto flipped = document->addNewDesk()->canvases().front();
    flipped->setOriginType(2);
    ASSERT_EQ(canvas->originType(), 1);
    ASSERT_EQ(flipped->originType(), 2);
    EXPECT_TRUE(canvas->isFlipped()); // iOS default: origin at the top left, y down

    document->setOperatingSystem(128); // same family: nothing moves
    EXPECT_TRUE(canvas->isFlipped());
    // The stored type stays 1, but what it means depends on the target: isFlipped() was true under
    // targets 2 and 128 and is false under 1.
    document->setOperatingSystem(1);
    EXPECT_EQ(canvas->originType(), 1);
    EXPECT_EQ(flipped->originType(), 2);
    EXPECT_FALSE(canvas->isFlipped());
    // This setting follows the target both ways: true after the switch to 1, false again after the
    // switch back to 2.
    EXPECT_TRUE(document->honorsCalibratedColors());
    document->setOperatingSystem(2);
    EXPECT_FALSE(document->honorsCalibratedColors());
    EXPECT_EQ(canvas->originType(), 1);
}

// Rounded corners follow the document's target: continuous on iOS 7 and later, circular
// elsewhere.
TEST_F(QMDocumentTest, RoundedCornersFollowTheTarget)
{
    auto document = QMDocument::makeDocument(); // iOS Objective-C, iOS 7
    auto canvas = document->allCanvases().front();
    auto rounded = QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(rounded);
    rounded->setFrame({0, 0, 100, 100});
    rounded->setCornerRadius(30);
    EXPECT_TRUE(rounded->usesIosRoundedCorners());
    // Kept from before the switch. Comparing element counts later shows that the corners are
    // really drawn in another way, and that the path is not a stale copy, which the flag alone
    // would not prove.
    const auto iosPath = rounded->drawingPathInShape();

    document->setOperatingSystem(1);
    EXPECT_FALSE(rounded->usesIosRoundedCorners());
    EXPECT_NE(rounded->drawingPathInShape()->elementCount(), iosPath->elementCount());
    document->setOperatingSystem(2);
    // The target alone is not enough: with target 2 the corners are circular at version 60 and
    // continuous again at 80.
    document->setIosVersion(60);
    EXPECT_FALSE(rounded->usesIosRoundedCorners());
    document->setIosVersion(80);
    EXPECT_TRUE(rounded->usesIosRoundedCorners());
}

TEST_F(QMDocumentTest, UnsupportedTargetBecomes1WithDefaultOrigins)
{
    auto document = QMDocument::makeDocument();
    auto canvas = document->allCanvases().front();
    // Moved away from the default so that the reset to 1 can be seen. A switch between supported
    // targets keeps type 2; an unsupported one does not.
    canvas->setOriginType(2);
    document->setOperatingSystem(8);
    EXPECT_EQ(document->operatingSystem(), 1);
    EXPECT_EQ(canvas->originType(), 1);
    // The corrected value is what gets stored, not the 8 that was passed in, so the next new
    // document starts from 1.
    EXPECT_EQ(defaults().integerForKey("target"), 1);
}

TEST_F(QMDocumentTest, WebTargetFlipsCustomOrigins)
{
    auto document = QMDocument::makeDocument();
    // Target 1 comes first because its canvases are not flipped by default, which leaves the flip
    // to be caused by the later switch to 32.
    document->setOperatingSystem(1);
    auto canvas = document->allCanvases().front();
    canvas->setOrigin({15, 15});
    canvas->setIsFlipped(false);
    // An explicit origin with flipping off must end in type 0. Unlike types 1 and 2 in the tests
    // above, such a canvas is checked here for having its flip changed by the target.
    ASSERT_EQ(canvas->originType(), 0);
    document->setOperatingSystem(32);
    EXPECT_TRUE(canvas->isFlipped());
}

TEST_F(QMDocumentTest, DerivedQueries)
{
    auto document = QMDocument::makeDocument();
    // The limit is 70 and includes it: 60 is false, 70 and 90 are true. Targets 128 and 4 are held
    // to the version as well.
    document->setIosVersion(60);
    EXPECT_FALSE(document->isIOS7());
    document->setIosVersion(70);
    EXPECT_TRUE(document->isIOS7());
    document->setIosVersion(90);
    EXPECT_TRUE(document->isIOS7());
    document->setOperatingSystem(128);
    document->setIosVersion(60);
    EXPECT_FALSE(document->isIOS7());
    document->setOperatingSystem(4);
    document->setIosVersion(80);
    EXPECT_TRUE(document->isIOS7());
    // The version was set to 80 just before, which was enough under target 4, but target 1 answers
    // false whatever the version.
    document->setOperatingSystem(1);
    EXPECT_FALSE(document->isIOS7());
    // Pairs of display mode and expected scale. Modes 2 and 3 share the scale 3.0, and IS_RETINA
    // is 1 for every mode here except 0. The scales are whole numbers, so comparing doubles
    // exactly is fine.
    const std::pair<int, double> scales[] = {{0, 1.0}, {1, 2.0}, {2, 3.0}, {3, 3.0}};
    for (auto [mode, scale] : scales) {
        document->setDisplayMode(mode);
        EXPECT_EQ(document->scaleAccordingToDisplayMode(), scale);
        EXPECT_EQ(document->library()->constants().at("IS_RETINA").toInt(), mode != 0 ? 1 : 0);
    }
    document->setExportResolutionType(3);
    EXPECT_EQ(document->exportResolutionType(), 3);
}

// The display mode is how the canvases show: every canvas, those read from a file included,
// takes its scale, and graphics shown only on Retina displays appear with it.
TEST_F(QMDocumentTest, TheDisplayModeReachesEveryCanvas)
{
    auto document = QMDocument::makeDocument();
    // A second desk, so that allCanvases() reaches past the selected desk and the loop below
    // covers a canvas that is not on show.
    document->addNewDesk();
    auto canvas = document->allCanvases().front();
    auto retinaOnly = QMRectangle::rectangleWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(retinaOnly);
    retinaOnly->setVisibilityMode(2);
    ASSERT_FALSE(retinaOnly->isVisible());
    // The order matters: the scale goes up, down and up again, so the graphic has to disappear and
    // come back. It ends at mode 1 because the checks after the loop expect 2.0. At mode 3 the
    // graphic is hidden although the scale is higher.
    const std::pair<int, double> scales[] = {{1, 2.0}, {3, 3.0}, {0, 1.0}, {1, 2.0}};
    for (auto [mode, scale] : scales) {
        document->setDisplayMode(mode);
        for (const auto &each : document->allCanvases())
            EXPECT_EQ(each->displayScale(), scale) << mode;
        EXPECT_EQ(retinaOnly->isVisible(), mode == 1);
    }
    // A canvas added later, and the document read back, show at the mode's scale too.
    EXPECT_EQ(document->addNewDesk()->canvases().front()->displayScale(), 2.0);
    QMDocument::registerArchiveClasses();
    auto reopened = QMDocument::makeDocument();
    QMDocument::ReadError error;
    ASSERT_TRUE(reopened->readFromData(document->archivedData(), &error)) << error.message.toStdString();
    // The mode has to survive the round trip first; the scale 2.0 expected of the canvases below
    // follows from mode 1.
    ASSERT_EQ(reopened->displayMode(), 1);
    for (const auto &each : reopened->allCanvases())
        EXPECT_EQ(each->displayScale(), 2.0);
}

// Without calibrated colours the components stay and only their space changes.
TEST_F(QMDocumentTest, AColourForAColourSpaceKeepsItsComponents)
{
    auto document = QMDocument::makeDocument();
    const qm::Color grey = qm::Color::white(0.25, 0.5);
    const qm::Color red = qm::Color::rgb(0.8, 0.1, 0.2, 1, qm::ColorSpace::GenericRGB);
    for (const qm::Color &c : {grey, red}) {
        // Set explicitly in both directions, so the result does not depend on the target. With
        // calibrated colours honoured, asking for DeviceRGB hands back the same colour, its own
        // space included.
        document->setHonorsCalibratedColors(true);
        EXPECT_EQ(document->color(c, qm::ColorSpace::DeviceRGB), c);
        document->setHonorsCalibratedColors(false);
        // The expected colour is built from the components of c, so the grey, too, must come back
        // as an RGB colour with its red, green, blue and alpha untouched.
        EXPECT_EQ(document->color(c, qm::ColorSpace::DeviceRGB),
                  qm::Color::rgb(c.red, c.green, c.blue, c.alpha, qm::ColorSpace::DeviceRGB));
    }
}

TEST_F(QMDocumentTest, StylebookModeEmptiesTheCanvasSelection)
{
    auto document = QMDocument::makeDocument();
    ChangeRecorder recorder(document.get());
    document->setShowCanvas(false);
    // Exactly one record: hiding the canvas and emptying the selection reach observers as a single
    // change.
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.last().stylebookModeDidChange);
    EXPECT_TRUE(document->selectedCanvases().empty());
    EXPECT_EQ(document->singleSelectedCanvas(), nullptr);
    EXPECT_FALSE(document->hasSingleSelectedCanvas());
}

TEST_F(QMDocumentTest, DesksAreAddedRemovedAndRestoredWithUndo)
{
    auto document = QMDocument::makeDocument();
    resetUndo(*document);
    QMUndoManager &undo = *document->undoManager();
    auto first = document->desks().front();
    document->removeDesk(first); // the only desk stays
    EXPECT_EQ(document->desks().size(), 1u);
    EXPECT_FALSE(undo.canUndo());

    undo.beginUndoGrouping();
    auto second = document->addNewDesk();
    undo.endUndoGrouping();
    EXPECT_EQ(second->name(), "Tab 2");
    EXPECT_EQ(second->canvases().front()->name(), "Canvas"); // "Canvas 1" is taken, "Canvas" free
    // Adding a desk also selects it, which the removal below relies on to show the selection
    // moving.
    EXPECT_EQ(document->selectedDesk(), second);

    // A group apart from the one that added the desk, so that the single undo() brings the desk
    // back without also taking back its creation.
    undo.beginUndoGrouping();
    document->removeDesk(second);
    undo.endUndoGrouping();
    EXPECT_EQ(document->selectedDesk(), first);
    EXPECT_EQ(document->desks().size(), 1u);
    undo.undo();
    ASSERT_EQ(document->desks().size(), 2u);
    // Compares pointers: undo returns the same desk object, not a copy, and selects it again.
    EXPECT_EQ(document->selectedDesk(), second);
}

// A rolled-back import undoes its own group and leaves no redo behind; with nothing to undo
// it must not take away what the user could still redo.
TEST_F(QMDocumentTest, UndoAndPurgeRedoTouchesNothingWhenThereIsNothingToUndo)
{
    auto document = QMDocument::makeDocument();
    resetUndo(*document);
    QMUndoManager &undo = *document->undoManager();
    const QString before = document->projectName();
    undo.beginUndoGrouping();
    document->setProjectName(QStringLiteral("Changed"));
    undo.endUndoGrouping();

    // Leaves the undo side empty and one step to redo, the state in which the purge must do
    // nothing.
    undo.undo();
    ASSERT_FALSE(undo.canUndo());
    ASSERT_TRUE(undo.canRedo());
    document->performUndoAndPurgeRedo();
    EXPECT_TRUE(undo.canRedo());
    EXPECT_EQ(document->projectName(), before);

    undo.redo();
    EXPECT_EQ(document->projectName(), QStringLiteral("Changed"));
    // After the redo there is a step to undo again, so this time the call takes back "Changed" and
    // also drops the redo step that its own undo created.
    document->performUndoAndPurgeRedo();
    EXPECT_EQ(document->projectName(), before);
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(QMDocumentTest, SelectingADeskWithoutSelectionSelectsItsLastCanvas)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->addNewDesk();
    auto extra = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(extra);
    desk->setSelectedCanvases({});
    // addNewDesk left this desk selected, so the test moves to the other desk first; only then is
    // the next call a real change of desk.
    document->setSelectedDesk(document->desks().front());
    document->setSelectedDesk(desk);
    // The desk holds two canvases and none was selected; the one added last is chosen, not the
    // first.
    EXPECT_EQ(desk->singleSelectedCanvas(), extra);
}

} // namespace
