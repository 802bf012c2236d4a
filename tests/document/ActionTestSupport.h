#pragma once

#include <memory>
#include <vector>

#include "CanvasTestSupport.h"
#include "document/QMAreaVisibilityController.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMCodeViewInterface.h"
#include "graphics/QMSymbolProviderID.h"
#include "platform/KeyedArchiver.h"

// Stand-ins for the document window's parts that the edit actions ask.
class FakeCanvasView : public QMCanvasViewInterface {
public:
    struct Focus {
        qm::Point point;
        QMCanvas *canvas;
        double duration;
    };
    int tool() const override { return currentTool; }
    void setTool(int tool) override { currentTool = tool; }
    std::shared_ptr<QMSymbolProviderID> symbolProviderIDForNewSymbol() const override { return symbolID; }
    void setSymbolProviderIDForNewSymbol(std::shared_ptr<QMSymbolProviderID> id) override { symbolID = std::move(id); }
    void deleteSelection() override {}
    // Appends instead of overwriting, so a test can check how often and in which order the calls
    // came. The canvas is a raw pointer and is not kept alive.
    void focusOnNormalizedPoint(qm::Point point, QMCanvas *canvas, double duration) override
    {
        focuses.push_back({point, canvas, duration});
    }

    int currentTool = 0;
    std::shared_ptr<QMSymbolProviderID> symbolID;
    std::vector<Focus> focuses;
};

class FakeAreaVisibility : public QMAreaVisibilityController {
public:
    bool isCodeVisible() const override { return codeVisible; }
    bool isLibraryVisible() const override { return libraryVisible; }
    void toggleCodePart(qm::ActionSender *) override { codeVisible = !codeVisible; }
    void toggleLibraryPart(qm::ActionSender *) override { libraryVisible = !libraryVisible; }
    bool codeVisible = false;
    bool libraryVisible = false;
};

class FakeCodeView : public QMCodeViewInterface {
public:
    bool isFirstResponder() const override { return firstResponder; }
    bool firstResponder = false;
};

// A canvas test whose document has a fake window around it.
class ActionTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        document->setCanvasView(&view);
        document->setAreaVisibilityController(&areas);
        document->setCodeViewController(&codeView);
    }
    // The fakes are members of this class while the document belongs to the base, so they are
    // destroyed first. Clearing the pointers keeps the document from reaching dead objects.
    void TearDown() override
    {
        document->setCanvasView(nullptr);
        document->setAreaVisibilityController(nullptr);
        document->setCodeViewController(nullptr);
        CanvasTest::TearDown();
    }
    // Empties the undo stacks after selecting, so the first step a test finds comes from its
    // action and not from this selection.
    void select(std::initializer_list<QMGraphic::Ptr> graphics)
    {
        canvas->setSelection(setOf(graphics));
        resetUndo(*document);
    }
    // The canvas as its archive: equal archives mean an equal canvas, selection included.
    QByteArray archive() const { return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(canvas)); }

    FakeCanvasView view;
    FakeAreaVisibility areas;
    FakeCodeView codeView;
};
