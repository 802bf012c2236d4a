/*
 * Drives the document's commands the way a menu item, toolbar button or picker would, by passing a
 * sender, and checks where the effect lands. Symbol, tool and delete commands end in the canvas
 * view, area commands in a controller the document is given, and on/off feedback goes back into
 * the sender's state. The two recording doubles keep what they receive instead of acting on a
 * screen, so a test can inspect it after the command returns. Document, desk and view are shared
 * through the fixture, so a test that attaches a local object detaches it again.
 */
#include <any>

#include "DocumentCommandTestSupport.h"
#include "document/QMAreaVisibilityController.h"
#include "document/QMCommandTable.h"
#include "document/QMToolbarButton.h"

namespace {

// Flips a flag per call and keeps the sender, so a test can tell which of the two areas a command
// reached and that the sender was passed through unchanged.
class RecordingAreas : public QMAreaVisibilityController {
public:
    bool isCodeVisible() const override { return code; }
    bool isLibraryVisible() const override { return library; }
    void toggleCodePart(qm::ActionSender *sender) override
    {
        code = !code;
        lastSender = sender;
    }
    void toggleLibraryPart(qm::ActionSender *sender) override
    {
        library = !library;
        lastSender = sender;
    }
    bool code = true;
    bool library = true;
    qm::ActionSender *lastSender = nullptr;
};

// Keeps the menu and its location instead of opening it. Holding the shared pointer lets the test
// walk the items and pick one after the command has returned.
class RecordingButton : public QMToolbarButton {
public:
    void popUpMenu(const qm::MenuItem::Ptr &menu, qm::Point location) override
    {
        shown = menu;
        at = location;
    }
    qm::MenuItem::Ptr shown;
    qm::Point at;
};

} // namespace

TEST_F(DocumentCommandTest, TheSymbolButtonPopsUpEverySymbolCanvasBelowItself)
{
    auto badge = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(badge);
    badge->setName("Badge");
    RecordingButton button;
    // The menu is expected at the bottom left corner of these bounds: x is 0 and y is 4 + 24 = 28.
    button.bounds = qm::Rect(0, 4, 32, 24);
    // Starts as on, so the 0 checked below proves that the command itself resets the state while
    // no symbol is armed.
    button.state = 1;

    document->addSymbol(&button);

    ASSERT_NE(button.shown, nullptr);
    EXPECT_EQ(button.at, qm::Point(0, 28));
    EXPECT_EQ(button.state, 0); // nothing armed yet
    EXPECT_EQ(button.appearanceName, "NSAppearanceNameAqua");
    std::vector<qm::MenuItem::Ptr> leaves;
    // A std::function rather than auto, because the lambda calls itself. Only items without a
    // submenu are gathered, so the badge is found at whatever depth the menu nests it.
    std::function<void(const qm::MenuItem::Ptr &)> collect = [&](const qm::MenuItem::Ptr &item) {
        if (item->submenu.empty())
            leaves.push_back(item);
        for (const auto &child : item->submenu)
            collect(child);
    };
    collect(button.shown);
    auto picked = std::find_if(leaves.begin(), leaves.end(), [](const auto &item) { return item->title == "Badge"; });
    ASSERT_NE(picked, leaves.end());
    EXPECT_EQ((*picked)->tag, 10);
    EXPECT_EQ((*picked)->action, "didSelectSymbol:");

    // Picking from it arms the symbol; the button then shows on.
    document->didSelectSymbol(picked->get());
    ASSERT_NE(view.symbolProviderIDForNewSymbol(), nullptr);
    document->addSymbol(&button);
    EXPECT_EQ(button.state, 1);

    // Any other sender is ignored.
    qm::ActionSender plain;
    // The symbol is still armed here, so a command that treated this sender like the button would
    // set its state to 1.
    document->addSymbol(&plain);
    EXPECT_EQ(plain.state, 0);
}

TEST_F(DocumentCommandTest, TheDisplayModeCyclesThroughOneTwoThreeTimesAndInfiniteDensity)
{
    // The starting mode is recorded too, so four toggles give five entries and the last shows the
    // cycle closing at 0.
    std::vector<int> modes{document->displayMode()};
    for (int i = 0; i < 4; ++i) {
        document->toggleDisplayMode(nullptr);
        modes.push_back(document->displayMode());
    }
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 3, 2, 0}));
    // 7 is outside the cycle; the next toggle has to lead back into it at 0.
    document->setDisplayMode(7);
    document->toggleDisplayMode(nullptr);
    EXPECT_EQ(document->displayMode(), 0);
}

TEST_F(DocumentCommandTest, ChangingTheToolTakesTheSendersTagAndTurnsItOn)
{
    const auto oval = QMCommandTable::toolbarButton(QStringLiteral("Oval"))->makeItem();
    document->changeTool(oval.get());
    EXPECT_EQ(view.tool(), 3);
    EXPECT_EQ(oval->state, 1);
    EXPECT_EQ(view.symbolProviderIDForNewSymbol(), nullptr);
}

TEST_F(DocumentCommandTest, PickingASymbolArmsTheSymbolToolWithThatCanvas)
{
    auto symbolCanvas = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(symbolCanvas);
    symbolCanvas->setName("Star Badge");
    // The picker's items carry the canvas's provider ID; a canvas itself serves as well.
    const std::any represented[] = {symbolCanvas->symbolProviderID(), symbolCanvas};
    for (const std::any &object : represented) {
        // Tool and symbol are cleared in each round, otherwise the second kind of represented
        // object could pass on what the first left behind.
        view.setTool(0);
        view.setSymbolProviderIDForNewSymbol(nullptr);
        auto item = qm::MenuItem::make("Star Badge", "didSelectSymbol:", 10);
        item->representedObject = object;

        document->didSelectSymbol(item.get());

        EXPECT_EQ(view.tool(), 10);
        EXPECT_EQ(item->state, 1);
        ASSERT_NE(view.symbolProviderIDForNewSymbol(), nullptr);
        // Looks the armed key up in the document, so both kinds of represented object must lead to
        // the very same canvas.
        EXPECT_EQ(document->symbolProviderWithIDKey(view.symbolProviderIDForNewSymbol()->key()), symbolCanvas);
    }

    // An item without a canvas disarms the tool's symbol.
    auto bare = qm::MenuItem::make("Nothing", "changeTool:", 10);
    document->changeTool(bare.get());
    EXPECT_EQ(view.symbolProviderIDForNewSymbol(), nullptr);
}

TEST_F(DocumentCommandTest, DeleteAsksTheCanvasView)
{
    document->delete_(nullptr);
    EXPECT_EQ(view.deletions, 1);
    document->setCanvasView(nullptr);
    document->delete_(nullptr); // no view: nothing to ask
    EXPECT_EQ(view.deletions, 1);
}

TEST_F(DocumentCommandTest, TheAreaCommandsGoToTheAreaVisibilityController)
{
    qm::ActionSender sender;
    document->toggleDocumentCodePart(&sender); // no controller yet
    RecordingAreas areas;
    document->setAreaVisibilityController(&areas);
    document->toggleDocumentCodePart(&sender);
    EXPECT_FALSE(areas.code);
    EXPECT_TRUE(areas.library);
    EXPECT_EQ(areas.lastSender, &sender);
    document->toggleDocumentLibraryPart(nullptr);
    EXPECT_FALSE(areas.library);
    // The controller is a local that dies before the fixture's document, so the document must let
    // go of it first.
    document->setAreaVisibilityController(nullptr);
}
