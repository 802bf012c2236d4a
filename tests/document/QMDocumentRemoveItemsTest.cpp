// Removing library items: through the delete controller the interface installs, or at once
// without one, always as one change batch that one undo brings back.
#include "CanvasTestSupport.h"
#include "library/QMLibrary.h"

namespace {

// Two entry points are exercised: tryRemoveItems, which hands the request to a delete controller
// when a factory is installed, and removeItems, called directly. The recording controller only
// notes what it is asked, so a library that stays unchanged shows that the removal is left to the
// controller. The factory is static on QMDocument and outlives a test unless it is cleared.
class RecordingDeleteController : public QMDocument::LibraryItemDeleteController {
public:
    void beginSheetOrRemoveRightAway(QMDocument &document, const QMLibraryItemSet &items) override
    {
        // Only the address of the document is kept, so the entries are meaningful just as long as
        // that document lives.
        asked.push_back({&document, items});
    }
    std::vector<std::pair<QMDocument *, QMLibraryItemSet>> asked;
};

class DocumentRemoveItemsTest : public CanvasTest {
protected:
    void TearDown() override
    {
        // The installed lambda refers to locals of the test body, which are gone by now; a later
        // call through it would use dead variables.
        QMDocument::setLibraryItemDeleteControllerFactory(nullptr);
        CanvasTest::TearDown();
    }
    QMLibrary &library() { return *document->library(); }
};

TEST_F(DocumentRemoveItemsTest, WithoutAControllerItemsGoAtOnceInOneBatchThatOneUndoRestores)
{
    auto red = library().addColorWithName("Red", qm::Color{1, 0, 0, 1});
    auto blue = library().addColorWithName("Blue", qm::Color{0, 0, 1, 1});
    auto keep = library().addColorWithName("Keep", qm::Color{0, 1, 0, 1});
    // The additions come before the reset, so the undo below has only the removal to take back.
    resetUndo(*document);
    ChangeRecorder changes(document.get());
    document->tryRemoveItems({red, blue}, document->library());
    EXPECT_EQ(library().colors(), (QMLibraryItemList{keep}));
    EXPECT_EQ(changes.records.size(), 1u);
    // Closes the group that collects this event's changes, so that undo takes back the removal as
    // one finished step.
    document->undoManager()->closeEventGroup();
    document->undoManager()->undo();
    // The items return to their old places before Keep and are not appended after it.
    EXPECT_EQ(library().colors(), (QMLibraryItemList{red, blue, keep}));
}

TEST_F(DocumentRemoveItemsTest, TheControllerIsMadeOnceAndAskedForEachRemoval)
{
    int made = 0;
    auto controller = std::make_shared<RecordingDeleteController>();
    QMDocument::setLibraryItemDeleteControllerFactory([&](QMDocument &) {
        ++made;
        return controller;
    });
    auto red = library().addColorWithName("Red", qm::Color{1, 0, 0, 1});
    // An empty set never reaches the controller: three calls are made, but only two requests are
    // recorded.
    document->tryRemoveItems({}, document->library());
    document->tryRemoveItems({red}, document->library());
    document->tryRemoveItems({red}, document->library());
    EXPECT_EQ(made, 1);
    ASSERT_EQ(controller->asked.size(), 2u);
    EXPECT_EQ(controller->asked[0].first, document.get());
    EXPECT_TRUE(controller->asked[0].second.contains(red));
    // Asking removes nothing by itself.
    EXPECT_EQ(library().colors(), (QMLibraryItemList{red}));
}

TEST_F(DocumentRemoveItemsTest, ItemsOfAnotherLibraryAreLeftAlone)
{
    auto other = QMDocument::makeDocument();
    auto foreign = other->library()->addColorWithName("Red", qm::Color{1, 0, 0, 1});
    // Same name and colour as the foreign item, so only the item's identity can tell the two
    // apart.
    auto own = library().addColorWithName("Red", qm::Color{1, 0, 0, 1});
    document->removeItems({foreign}, document->library());
    EXPECT_EQ(library().colors(), (QMLibraryItemList{own}));
    EXPECT_EQ(other->library()->colors(), (QMLibraryItemList{foreign}));
}

} // namespace
