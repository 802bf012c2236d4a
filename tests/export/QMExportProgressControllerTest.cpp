/*
 * Drives a QMExportProgressController by hand through the calls an export makes, and checks the
 * fraction, the status text and the cancel state it reports. Table tests list ProgressRows, each
 * pairing a ProgressStep with the fraction expected after it, and run() applies them in order to a
 * single controller. The small factories and constants above the fixture build those steps. The
 * calls nest: generating holds canvases, a canvas holds exporters, an exporter holds frames, and
 * saving follows as a phase of its own.
 */
#include <functional>

#include <gtest/gtest.h>

#include "document/DocumentTestSupport.h"
#include "ExportUserInterfaceTestSupport.h"
#include "export/QMExportProgressController.h"
#include "foundation/QMProgress.h"

namespace {

using ProgressStep = std::function<void(QMExportProgressController &)>;

struct ProgressRow {
    const char *what;
    ProgressStep step;
    double fraction; // of the whole export after the step
};

// The step keeps the pointer to the name, not a copy of the text, so the name must outlive the
// step. The string literals used in the tables do.
ProgressStep canvas(const char *name, int exporters)
{
    return [name, exporters](QMExportProgressController &c) { c.willExportCanvasOfName(QString::fromUtf8(name), exporters); };
}
ProgressStep exporter(int frames)
{
    return [frames](QMExportProgressController &c) { c.willUseExporterWithFrames(frames); };
}
// Steps without arguments capture nothing, so one constant can serve many rows.
const ProgressStep frame = [](QMExportProgressController &c) { c.didGenerateFrameWithinExporter(); };
const ProgressStep endExporter = [](QMExportProgressController &c) { c.didEndUsingExporter(); };
const ProgressStep endCanvas = [](QMExportProgressController &c) { c.didEndExportingCanvas(); };

class ExportProgressTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = QMDocument::makeDocument();
    }
    // The rows build on one another: a fraction is right only after all the rows before it, so
    // inserting or moving a row changes what the later ones must expect. The tolerance absorbs the
    // rounding of shares such as 0.125 / 10.
    void run(QMExportProgressController &controller, const std::vector<ProgressRow> &rows)
    {
        for (const ProgressRow &row : rows) {
            row.step(controller);
            EXPECT_NEAR(controller.fractionCompleted(), row.fraction, 1e-12) << row.what;
        }
    }
    // The controllers are built from a reference to this document, and the fixture keeps it alive
    // throughout the test.
    std::shared_ptr<QMDocument> document;
};

} // namespace

TEST_F(ExportProgressTest, FractionsFollowCanvasesExportersFramesAndFiles)
{
    ScopedExportUserInterface ui;
    QMExportProgressController controller(*document);
    // Generating fills the bar to 0.5 and saving fills the rest. Two canvases get 0.25 each, the
    // two exporters of B get 0.125 each, and one of ten frames adds 0.0125. Ending a level early
    // grants its whole share: after 2 of 10 frames the end of the sequence jumps from 0.275 to
    // 0.375, and after 2 of 4 files the end of saving jumps from 0.75 to 1.
    run(controller,
        {
            {"start", [](auto &c) { c.willGenerateResourcesWithCanvases(2); }, 0},
            {"canvas A", canvas("A", 1), 0},
            {"PNG of A", exporter(1), 0},
            {"its frame", frame, 0.25},
            {"end PNG", endExporter, 0.25},
            {"end A", endCanvas, 0.25},
            {"canvas B", canvas("B", 2), 0.25},
            {"sequence of B", exporter(10), 0.25},
            {"frame 1", frame, 0.25 + 0.125 / 10},
            {"frame 2", frame, 0.25 + 0.125 * 2 / 10},
            {"sequence ends early", endExporter, 0.375},
            {"PNG of B", exporter(1), 0.375},
            {"its frame", frame, 0.5},
            {"end PNG", endExporter, 0.5},
            {"end B", endCanvas, 0.5},
            {"end generating", [](auto &c) { c.didEndGeneratingResources(); }, 0.5},
            {"save 4", [](auto &c) { c.willSaveResources(4); }, 0.5},
            {"file 1", [](auto &c) { c.didSaveResource(); }, 0.625},
            {"file 2", [](auto &c) { c.didSaveResource(); }, 0.75},
            {"end saving early", [](auto &c) { c.didEndSavingResources(); }, 1},
        });
    EXPECT_EQ(ui.log->sheetsShown, 1);
    EXPECT_EQ(ui.log->sheetsHidden, 1);
    // The sheet heard every change of the bar, with the text of the moment.
    ASSERT_FALSE(ui.log->progressUpdates.empty());
    // The first update is the first frame's 0.25; the steps before it leave the bar at 0 and send
    // nothing.
    EXPECT_EQ(ui.log->progressUpdates.front(), std::make_pair(0.25, QStringLiteral("Exporting A")));
    EXPECT_EQ(ui.log->progressUpdates.back().first, 1.0);
    EXPECT_EQ(ui.log->progressUpdates.back().second, QStringLiteral("Saving files"));
}

TEST_F(ExportProgressTest, ASequenceAdvancesItsCanvasByAFramesShare)
{
    QMExportProgressController controller(*document); // no user interface: nothing shown
    controller.willGenerateResourcesWithCanvases(1);
    controller.willExportCanvasOfName(QStringLiteral("Canvas"), 1);
    controller.willUseExporterWithFrames(10);
    // While an exporter is in use, the current progress is the exporter's own level and its parent
    // is the canvas. With a single exporter the canvas counts one unit of work, so three frames of
    // ten bring it to 0.3.
    const auto canvasLevel = controller.currentProgress()->parent();
    for (int k = 1; k <= 10; ++k) {
        controller.didGenerateFrameWithinExporter();
        EXPECT_NEAR(canvasLevel->completedWork(), k / 10.0, 1e-12);
    }
    EXPECT_EQ(controller.progressSheet(), nullptr);
}

TEST_F(ExportProgressTest, EmptyLevelsAndStrayEndsKeepTheBarInRange)
{
    QMExportProgressController controller(*document);
    // A level with no canvases or a negative number of files has nothing to divide, so the bar
    // moves only when the phase ends. The surplus file must not push it past 0.5, nor the stray
    // canvas end past 1.
    run(controller, {
                        {"no canvases", [](auto &c) { c.willGenerateResourcesWithCanvases(0); }, 0},
                        {"end generating", [](auto &c) { c.didEndGeneratingResources(); }, 0.5},
                        {"a negative count", [](auto &c) { c.willSaveResources(-3); }, 0.5},
                        {"a file too many", [](auto &c) { c.didSaveResource(); }, 0.5},
                        {"end saving", [](auto &c) { c.didEndSavingResources(); }, 1},
                        {"a stray end", endCanvas, 1},
                    });
}

TEST_F(ExportProgressTest, CancelIsStickyAndTheStatusTextsNameTheCanvas)
{
    ScopedExportUserInterface ui;
    ui.log->cancelAtQuestion = 2; // the user presses Cancel during the first canvas
    QMExportProgressController controller(*document);
    EXPECT_FALSE(controller.exportShouldCancel()); // before the sheet shows, nobody can press it
    controller.willGenerateResourcesWithCanvases(2);
    controller.willExportCanvasOfName(QStringLiteral("Blue Icon"), 1);
    EXPECT_EQ(controller.message(), "Exporting Blue Icon");
    EXPECT_FALSE(controller.exportShouldCancel());
    // The query made before the sheet was shown did not count as a question, so this is the second
    // one and the cancel takes effect here.
    EXPECT_TRUE(controller.exportShouldCancel());
    ui.log->cancelAtQuestion = 0; // the sheet's own state resets; the controller's does not
    EXPECT_TRUE(controller.exportShouldCancel());
    // Passing false cannot take a cancel back.
    controller.setExportShouldCancel(false);
    EXPECT_TRUE(controller.exportShouldCancel());
    // The canvas is still open when generating ends. The saving phase must nevertheless start with
    // its own text and hide the sheet exactly once.
    controller.didEndGeneratingResources();
    controller.willSaveResources(3);
    EXPECT_EQ(controller.message(), "Saving files");
    controller.didEndSavingResources();
    EXPECT_EQ(ui.log->sheetsHidden, 1);
    EXPECT_TRUE(controller.exportShouldCancel());
    EXPECT_EQ(QMExportProgressController::exportingMessageForCanvasName("x"), "Exporting x");
}
