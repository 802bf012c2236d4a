/*
 * Runs document commands against a canvas view that logs calls and draws nothing, and checks what
 * they leave behind. The document is given a plain pointer to the view in SetUp and loses it in
 * TearDown; beeps are counted by a handler installed for the same span. The helpers that add or
 * select graphics end with empty undo stacks, so the next command's step stands alone for
 * expectOneUndoStepRestoring.
 */
#pragma once

#include <functional>

#include "CanvasTestSupport.h"
#include "document/QMCanvasViewInterface.h"
#include "graphics/QMBezier.h"
#include "graphics/QMSymbolProviderID.h"
#include "library/QMNullItem.h"
#include "platform/MenuItem.h"

// A canvas view that only remembers what the document asked of it.
class RecordingCanvasView : public QMCanvasViewInterface {
public:
    int tool() const override { return m_tool; }
    void setTool(int tool) override { m_tool = tool; }
    std::shared_ptr<QMSymbolProviderID> symbolProviderIDForNewSymbol() const override { return m_symbol; }
    void setSymbolProviderIDForNewSymbol(std::shared_ptr<QMSymbolProviderID> identifier) override
    {
        m_symbol = std::move(identifier);
    }
    // Only counts. The graphics stay on the canvas, so a test can check the request but not its
    // effect.
    void deleteSelection() override { ++deletions; }
    void adaptToNewCanvases() override { calls.push_back("adaptToNewCanvases"); }
    void adaptToNewDeskDisplaySize() override { calls.push_back("adaptToNewDeskDisplaySize"); }
    void adaptToCanvasResize() override { calls.push_back("adaptToCanvasResize"); }
    void documentDidChange(const QMDocumentChanges &) override { calls.push_back("documentDidChange"); }
    void refresh() override { calls.push_back("refresh"); }

    // Grows in call order and is not emptied here, not even by resetUndo, so calls caused by a
    // test's own preparation stay in it until the test clears it.
    std::vector<std::string> calls;
    int m_tool = 0;
    std::shared_ptr<QMSymbolProviderID> m_symbol;
    int deletions = 0;
};

// A document shown in a recording view, with red, blue and green colours and counted beeps.
class DocumentCommandTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        red = document->library()->addColorWithName("Red", qm::Color{1, 0, 0, 1});
        blue = document->library()->addColorWithName("Blue", qm::Color{0, 0, 1, 1});
        green = document->library()->addColorWithName("Green", qm::Color{0, 1, 0, 1});
        document->setCanvasView(&view);
        // The handler captures this fixture and is set on the class, not on one document, so
        // TearDown must put the previous one back before the fixture is gone.
        m_previousBeep = QMDocument::setBeepHandler([this] { ++beeps; });
        resetUndo(*document);
    }
    void TearDown() override
    {
        QMDocument::setBeepHandler(m_previousBeep);
        document->setCanvasView(nullptr);
        CanvasTest::TearDown();
    }
    // An open two-point line without fill.
    QMBezier::Ptr addLine(qm::Point from, qm::Point to)
    {
        qm::BezierPath path;
        path.moveTo(from);
        path.lineTo(to);
        auto line = QMBezier::bezierWithBezierPath(path, canvas.get());
        line->setFill(document->library()->nullItem());
        line->setStrokeColor(red);
        canvas->rootGroup()->addGraphic(line);
        resetUndo(*document);
        return line;
    }
    void select(std::initializer_list<QMGraphic::Ptr> graphics)
    {
        canvas->setSelection(setOf(graphics));
        resetUndo(*document);
    }
    // One undo step with the given name that brings back exactly the document before it.
    void expectOneUndoStepRestoring(const QByteArray &before, const QString &actionName)
    {
        QMUndoManager &undo = *document->undoManager();
        // Registrations made outside explicit groups may still sit in an open event group; closing
        // it turns them into a finished step.
        undo.closeEventGroup();
        EXPECT_EQ(undo.undoActionName(), actionName);
        undo.undo();
        // Had the command left two steps, one would remain after the undo and this would fail. It
        // also means the stacks must have been empty before the command ran.
        EXPECT_FALSE(undo.canUndo());
        EXPECT_EQ(document->archivedData(), before);
    }
    QMBezier::Ptr onlyBezier() const
    {
        const auto shapes = canvas->rootGroup()->shapesAndGroups();
        // Null for no shape, for two or more, and for a single one of another kind, so callers
        // should test the pointer first.
        return shapes.size() == 1 ? std::dynamic_pointer_cast<QMBezier>(shapes.front()) : nullptr;
    }
    qm::ActionSender tagged(int tag) const
    {
        qm::ActionSender sender;
        sender.tag = tag;
        return sender;
    }

    RecordingCanvasView view;
    QMLibraryItemPtr red, blue, green;
    int beeps = 0;

private:
    std::function<void()> m_previousBeep;
};
