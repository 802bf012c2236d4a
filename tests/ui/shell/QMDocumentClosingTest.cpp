// Closing a document window: the question about unsaved changes and its three answers, quitting,
// and the window's state kept for the next time the same file opens.
#include "ui/shell/ShellTestSupport.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "canvas/tiles/QMCanvasViewGeometry.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMUndoManager.h"
#include "ui/shell/QMDocumentEditedState.h"

namespace {

// Fixture whose helpers save a new document to a scratch path, open it through the shared
// controller and read a file back from disk, so a test can compare what the window holds with what
// was really written.
class DocumentClosingTest : public ShellTest {
protected:
    QString savedDocument(const QString &name)
    {
        // A failed save is recorded but does not stop the test, and the path is returned either
        // way.
        const QString path = scratchPath(name);
        EXPECT_TRUE(QMDocument::makeDocument()->saveToPath(path, QMDocument::flatType()));
        return path;
    }

    QMDocumentWindow *open(const QString &path)
    {
        QMDocumentWindow *window = QMDocumentController::shared().openDocumentAtPath(path);
        settle();
        return window;
    }

    // One undoable change: the first canvas's size. The event's undo group closes on the next pass.
    static void resizeFirstCanvas(QMDocument &document, double width)
    {
        document.beginChanges();
        document.desks().front()->canvases().front()->setSize(qm::Size(width, 100));
        document.endChanges();
        // Callers undo or close straight after this call, so the group has to be closed by the
        // time it returns.
        settle();
    }

    static double firstCanvasWidthOnDisk(const QString &path)
    {
        // Loads the file into a separate document instead of asking the open one, so the width is
        // the saved one. A file that can't be loaded gives -1, which is no width that a test here
        // sets.
        auto document = QMDocument::makeDocumentWithContentsOfPath(path, QMDocument::flatType());
        return document ? document->desks().front()->canvases().front()->size().width : -1;
    }
};

TEST_F(DocumentClosingTest, EditedStateFollowsChangesUndoRedoAndSaving)
{
    QMDocumentWindow *window = open(savedDocument(QStringLiteral("edited.qmvd")));
    QMDocument &document = *window->document();
    EXPECT_FALSE(window->isDocumentEdited()) << "opening changes nothing";

    resizeFirstCanvas(document, 300);
    EXPECT_TRUE(window->isDocumentEdited());
    document.undoManager()->undo();
    EXPECT_FALSE(window->isDocumentEdited()) << "undone back to the saved state";
    document.undoManager()->redo();
    EXPECT_TRUE(window->isDocumentEdited());

    // An empty undo group is no change.
    document.undoManager()->beginUndoGrouping();
    document.undoManager()->endUndoGrouping();
    // Only the redone resize counts. The empty group just closed would make this 2 if it were
    // taken for a change.
    EXPECT_EQ(window->editedState().changeCount(), 1);

    ASSERT_TRUE(QMDocumentController::shared().saveDocument(window, false));
    EXPECT_FALSE(window->isDocumentEdited());
    // Saving made width 300 the saved state, so the same undo that led back to the saved state
    // above now leads away from it.
    document.undoManager()->undo();
    EXPECT_TRUE(window->isDocumentEdited()) << "undone past the saved state";
}

TEST_F(DocumentClosingTest, ClosingAModifiedDocumentAsksAndFollowsTheAnswer)
{
    struct Row {
        const char *button;
        bool closes;
        double widthOnDisk;
    };
    // The width of a new document, read from a file saved the same way, is what the rows expect on
    // disk when the resize is not written.
    const double original = firstCanvasWidthOnDisk(savedDocument(QStringLiteral("probe.qmvd")));
    // Each row names the button to press and its file after it. "save" closes and leaves 300 on
    // disk, "dontSave" closes and leaves the original width, and "cancel" keeps both the window
    // and the old file.
    for (const Row &row : {Row{"save", true, 300}, Row{"dontSave", true, original}, Row{"cancel", false, original}}) {
        SCOPED_TRACE(row.button);
        const QString path = savedDocument(QStringLiteral("%1.qmvd").arg(QLatin1String(row.button)));
        QMDocumentWindow *window = open(path);
        resizeFirstCanvas(*window->document(), 300);
        // The guard turns null when the window is destroyed, so it can still be asked after
        // close(), when the raw pointer may dangle.
        QPointer<QMDocumentWindow> guard(window);
        // Must exist before close(), because the result of that call already depends on the
        // answer.
        AlertAnswerer answerer(row.button);
        EXPECT_EQ(window->close(), row.closes);
        settle();
        EXPECT_EQ(answerer.alerts, 1);
        EXPECT_TRUE(answerer.text.contains(QStringLiteral("%1.qmvd").arg(QLatin1String(row.button))))
            << answerer.text.toStdString();
        EXPECT_EQ(guard.isNull(), row.closes) << "a closed window goes";
        EXPECT_EQ(firstCanvasWidthOnDisk(path), row.widthOnDisk);
        if (guard) {
            EXPECT_TRUE(guard->isDocumentEdited());
        }
    }

    // Nothing changed: no question.
    QMDocumentWindow *unchanged = open(savedDocument(QStringLiteral("unchanged.qmvd")));
    // With "cancel" as the answer a question would make close() return false, so the true result
    // and the count of 0 both show that none was asked.
    AlertAnswerer answerer("cancel");
    EXPECT_TRUE(unchanged->close());
    EXPECT_EQ(answerer.alerts, 0);
}

TEST_F(DocumentClosingTest, QuittingAsksForEachModifiedDocumentAndCancelStopsIt)
{
    QMDocumentController &controller = QMDocumentController::shared();
    QMDocumentWindow *clean = open(savedDocument(QStringLiteral("clean.qmvd")));
    QMDocumentWindow *modified = open(savedDocument(QStringLiteral("modified.qmvd")));
    resizeFirstCanvas(*modified->document(), 250);
    QPointer<QMDocumentWindow> cleanGuard(clean), modifiedGuard(modified);
    {
        // Each answerer lives in its own block, so the one that cancels is gone before the one
        // that discards is created.
        AlertAnswerer answerer("cancel");
        EXPECT_FALSE(controller.terminate());
        settle();
        // Two windows are open but only the resized one brings up a question.
        EXPECT_EQ(answerer.alerts, 1);
        EXPECT_TRUE(modifiedGuard && cleanGuard) << "Cancel stops the quit before any window closes";
    }
    {
        // The cancelled quit left the change unsaved, so the second attempt asks about it again,
        // and this time both windows go.
        AlertAnswerer answerer("dontSave");
        EXPECT_TRUE(controller.terminate());
        settle();
        EXPECT_EQ(answerer.alerts, 1);
        EXPECT_FALSE(cleanGuard);
        EXPECT_FALSE(modifiedGuard);
    }
}

// The visible part of the desk, in desk coordinates.
qm::Rect visibleDeskRect(const QMCanvasView &view)
{
    // Maps two opposite corners of the visible area to the desk and spans the rectangle between
    // them, so origin and size both come out in desk units whatever the zoom.
    const QMCanvasViewGeometry &geometry = *view.geometry();
    const qm::Rect visible = geometry.visibleViewRect();
    const qm::Point from = geometry.modelPointForViewPoint(visible.origin);
    const qm::Point to = geometry.modelPointForViewPoint(qm::Point(visible.maxX(), visible.maxY()));
    return qm::Rect(from.x, from.y, to.x - from.x, to.y - from.y);
}

TEST_F(DocumentClosingTest, ReopeningADocumentRestoresItsZoomAndVisibleRectangle)
{
    const QString path = savedDocument(QStringLiteral("restored.qmvd"));
    {
        // A desk large enough to scroll at zoom 2.
        auto document = QMDocument::makeDocumentWithContentsOfPath(path, QMDocument::flatType());
        document->desks().front()->canvases().front()->setSize(qm::Size(1600, 1200));
        ASSERT_TRUE(document->saveToPath(path, QMDocument::flatType()));
    }
    QMDocumentWindow *window = open(path);
    QMCanvasView *view = window->canvasView();
    window->resize(1100, 760);
    settle();
    // The zoom is set before the offset, so the scrolling happens at zoom 2, the scale for which
    // the desk was made large enough.
    view->setTargetZoom(2);
    view->setZoom(2);
    view->setOffset({600, 450});
    view->scrollToOffset();
    settle();
    // Taken while the window still exists, as the values the reopened window must match. The check
    // for exactly 2 makes sure the zoom was really applied.
    const double zoom = view->zoom();
    const qm::Rect shown = visibleDeskRect(*view);
    const QSize size = window->size();
    ASSERT_EQ(zoom, 2);
    {
        // An unexpected question would still be answered and the window closed, so it would show
        // up in the count.
        AlertAnswerer answerer("dontSave");
        EXPECT_TRUE(window->close());
        EXPECT_EQ(answerer.alerts, 0) << "zoom and scrolling are no changes to save";
    }
    settle();

    QMDocumentWindow *other = open(savedDocument(QStringLiteral("other.qmvd")));
    EXPECT_NE(other->canvasView()->zoom(), zoom) << "another file keeps its own state";

    QMDocumentWindow *reopened = open(path);
    EXPECT_EQ(reopened->size(), size);
    EXPECT_DOUBLE_EQ(reopened->canvasView()->zoom(), zoom);
    const qm::Rect again = visibleDeskRect(*reopened->canvasView());
    // Half a desk unit of difference is accepted for the rectangle, while the zoom has to agree to
    // within floating-point rounding.
    EXPECT_NEAR(again.origin.x, shown.origin.x, 0.5);
    EXPECT_NEAR(again.origin.y, shown.origin.y, 0.5);
    EXPECT_NEAR(again.size.width, shown.size.width, 0.5);
    EXPECT_NEAR(again.size.height, shown.size.height, 0.5);
    // Once this window is gone it can store nothing over the damaged record written next.
    delete reopened;

    // A damaged record is outside input: the window opens as without one.
    QSettings().setValue(QMDocumentWindow::restorableStateSettingsKey(path), QByteArrayLiteral("bplist00 damaged"));
    QMDocumentWindow *damaged = open(path);
    ASSERT_TRUE(damaged);
    // Whatever the record holds, the view must end up with a zoom above zero.
    EXPECT_GT(damaged->canvasView()->zoom(), 0);
}

} // namespace
