/*
 * Changes a document's desks, their names, canvases and selection, and checks that undo and redo
 * restore each state under the right action name. Each change is wrapped in an undo group of its
 * own, so one undo call takes back one change. The rule running through the tests is that the
 * selected desk belongs to the document's list, also in the states undo and redo pass through.
 * View settings are made on first request for a desk and kept by it from then on.
 */
#include "DocumentTestSupport.h"

#include <algorithm>

#include "document/QMDeskViewSettings.h"

namespace {

class QMDocumentDesksTest : public DocumentTest {
protected:
    // Compares shared pointers, so an equal copy of a desk would not count as a member.
    static bool selectionIsAMember(const QMDocument &document)
    {
        const auto &desks = document.desks();
        return std::find(desks.begin(), desks.end(), document.selectedDesk()) != desks.end();
    }
};

TEST_F(QMDocumentDesksTest, DeskOperationsUndoWithTheirActionNames)
{
    auto document = QMDocument::makeDocument();
    QMUndoManager &undo = *document->undoManager();
    auto first = document->desks().front();
    auto second = QMDesk::deskWithDocument(document.get());
    second->addCanvas(QMCanvas::canvasWithDesk(second.get()));
    second->setSingleSelectedCanvas(second->canvases().front()); // else selecting the tab names the canvas selection
    resetUndo(*document);

    // The order matters: the second desk has to be in the document before it can be selected, and
    // the last step selects the canvas that the step before it added.
    struct Step {
        const char *actionName;
        std::function<void()> change;
    } steps[] = {
        {"Change Tabs", [&] { document->setDesks({first, second}); }},
        {"Change Selected Tab", [&] { document->setSelectedDesk(second); }},
        {"Change Desk Name", [&] { second->setName("Icons"); }},
        {"Change Canvases", [&] { second->addCanvas(QMCanvas::canvasWithDesk(second.get())); }},
        {"Change Canvas Selection", [&] { second->setSingleSelectedCanvas(second->canvases().back()); }},
    };
    std::vector<QMDocument::DeskList> desks;
    std::vector<std::shared_ptr<QMDesk>> selected;
    for (auto &step : steps) {
        // Stored before the change runs, so entry i is the state expected again once step i has
        // been undone.
        desks.push_back(document->desks());
        selected.push_back(document->selectedDesk());
        undo.beginUndoGrouping();
        step.change();
        undo.endUndoGrouping();
        EXPECT_EQ(undo.undoActionName(), step.actionName);
    }
    EXPECT_EQ(second->name(), "Icons");
    EXPECT_EQ(second->canvases().size(), 2u);
    for (int i = int(std::size(steps)) - 1; i >= 0; --i) {
        EXPECT_EQ(undo.undoActionName(), steps[i].actionName);
        undo.undo();
        EXPECT_EQ(document->desks(), desks[i]) << steps[i].actionName;
        EXPECT_EQ(document->selectedDesk(), selected[i]) << steps[i].actionName;
        EXPECT_EQ(undo.redoActionName(), steps[i].actionName);
    }
    // The name the desk had before the third step. Its first canvas was added before the undo
    // stack was reset, so one canvas remains after everything is undone.
    EXPECT_EQ(second->name(), "Tab 2");
    EXPECT_EQ(second->canvases().size(), 1u);
    while (undo.canRedo())
        undo.redo();
    EXPECT_EQ(document->desks(), (QMDocument::DeskList{first, second}));
    EXPECT_EQ(document->selectedDesk(), second);
    EXPECT_EQ(second->name(), "Icons");
}

// Whatever is added, removed, selected, undone and redone, the selected desk is one of the desks.
TEST_F(QMDocumentDesksTest, SelectedDeskStaysAMemberThroughUndoAndRedo)
{
    auto document = QMDocument::makeDocument();
    resetUndo(*document);
    QMUndoManager &undo = *document->undoManager();
    // Makes one undo step of each change, however many actions it registers, and checks the
    // membership rule right after it.
    auto group = [&](const std::function<void()> &change) {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
        EXPECT_TRUE(selectionIsAMember(*document));
    };
    auto a = document->desks().front();
    std::shared_ptr<QMDesk> b, c;
    group([&] { b = document->addNewDesk(); });
    group([&] { c = document->addNewDesk(); });
    group([&] { document->setSelectedDesk(b); });
    // Removes the desk that is selected at this moment, so the selection has to move to a
    // remaining one.
    group([&] { document->removeDesk(b); });
    EXPECT_EQ(document->selectedDesk(), a);
    // The new list leaves out the selected desk a, so the selection must follow to c, the only
    // desk left.
    group([&] { document->setDesks({c}); });
    EXPECT_EQ(document->selectedDesk(), c);
    group([&] { document->removeDesk(c); }); // the last desk stays
    EXPECT_EQ(document->desks(), QMDocument::DeskList{c});
    int undone = 0;
    while (undo.canUndo()) {
        undo.undo();
        ++undone;
        EXPECT_TRUE(selectionIsAMember(*document)) << "after undo " << undone;
    }
    // With everything undone, the two desks added above are gone as well, and the original desk is
    // both the only one and the selected one.
    EXPECT_EQ(document->desks(), QMDocument::DeskList{a});
    EXPECT_EQ(document->selectedDesk(), a);
    while (undo.canRedo()) {
        undo.redo();
        EXPECT_TRUE(selectionIsAMember(*document));
    }
    EXPECT_EQ(document->desks(), QMDocument::DeskList{c});
}

TEST_F(QMDocumentDesksTest, FirstViewSettingsCentreOnTheDesk)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    desk->canvases().front()->setBounds(qm::Rect(0, 0, 800, 600));
    auto settings = document->viewSettingsForDesk(desk.get());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->zoom(), 1.0);
    // The middle of the only canvas: 800 / 2 = 400 and 600 / 2 = 300.
    EXPECT_EQ(settings->offset(), qm::Point(400, 300));
    EXPECT_EQ(desk->viewSettings(), settings);
    settings->setZoom(2);
    // Settings made afresh would start at zoom 1 again; reading 2 after the canvas has shrunk
    // shows that the earlier ones are reused.
    desk->canvases().front()->setBounds(qm::Rect(0, 0, 100, 100));
    EXPECT_EQ(document->viewSettingsForDesk(desk.get())->zoom(), 2.0); // kept once made
}

} // namespace
