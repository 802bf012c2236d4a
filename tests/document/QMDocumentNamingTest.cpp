/*
 * Checks how a document turns a proposed name into a free one, and which identifiers it holds
 * back. The fixture puts a canvas with a settable list of graphic identifiers on the document's
 * first desk, so a test can make names taken without building graphics. Tests then ask for names,
 * with that canvas as the namespace or with null for the whole document, singly or between the
 * begin and end calls of a batch. Clashes are judged by identifier, so a change of case or spacing
 * alone doesn't make a name free. Extra identifier rules are registered on a class, not on a
 * document, so the test that adds some also removes them.
 */
#include "DocumentTestSupport.h"

#include "document/QMIdentifierRules.h"
#include "foundation/StringAdditions.h"
#include "library/QMVariable.h"

namespace {

// A canvas whose graphics bear the given names.
class NamedGraphicsCanvas : public QMCanvas {
public:
    QStringList graphicIdentifiers;
    // Ignores its argument and returns the list as it stands, so a test changes the taken names
    // between two queries just by assigning the field.
    QStringList identifiersOfGraphics(const std::vector<const void *> &) const override { return graphicIdentifiers; }
};

class NamingTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = QMDocument::makeDocument();
        // The document comes with a desk and a canvas of its own, so this canvas is named while
        // "Canvas 1" is already taken.
        canvas = QMCanvas::canvasWithDesk<NamedGraphicsCanvas>(document->desks().front().get());
        document->desks().front()->addCanvas(canvas);
    }
    std::shared_ptr<QMDocument> document;
    // Held by its derived type so that tests can reach graphicIdentifiers, while the document sees
    // a plain QMCanvas.
    std::shared_ptr<NamedGraphicsCanvas> canvas;
};

TEST_F(NamingTest, NumbersTakenNamesInACanvas)
{
    struct Case {
        QStringList taken;
        const char *proposed;
        bool space;
        const char *expected;
    };
    // A number at the end of the proposal is dropped before counting: with oval7 taken, "Oval 7"
    // becomes "Oval". With oval and oval2 taken, counting goes on to 3. A leading digit brings in
    // the fallback "Shape" as a prefix, and words such as "Yes" get a number although nothing is
    // taken.
    const Case cases[] = {
        {{}, "Oval", true, "Oval"},
        {{"oval"}, "Oval", true, "Oval 2"},
        {{"oval"}, "Oval", false, "Oval2"},
        {{"oval", "oval2"}, "Oval", true, "Oval 3"},
        {{"oval7"}, "Oval 7", true, "Oval"},
        {{"myColor"}, "my color", true, "my color 2"},
        {{}, "3D", true, "Shape 3D"},
        {{}, "Yes", true, "Yes 2"},
        {{}, "true", true, "true 2"},
        {{}, "No", false, "No2"},
        {{}, "New Oval", true, "New Oval"}, // prefixes are free in a canvas
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.proposed);
        canvas->graphicIdentifiers = c.taken;
        EXPECT_EQ(document->firstAvailableNameForProposedName(c.proposed, "Shape", c.space, canvas.get()), c.expected);
    }
}

TEST_F(NamingTest, APercentSignInANameIsNoPlaceholder)
{
    // "%2" is a place marker to QString::arg, so joining name and number by chained arg calls
    // would swallow part of the name.
    canvas->graphicIdentifiers = {qm::identifierString("A%2x")};
    EXPECT_EQ(document->firstAvailableNameForProposedName("A%2x", "Shape", true, canvas.get()), "A%2x 2");
    EXPECT_EQ(document->firstAvailableNameForProposedName("A%2x", "Shape", false, canvas.get()), "A%2x2");
}

TEST_F(NamingTest, DocumentWideNamesAvoidDesksCanvasesAndReservedPrefixes)
{
    // With a null namespace the prefix "New" is reserved, so the fallback "Color" goes in front
    // instead of a number at the end.
    EXPECT_EQ(document->firstAvailableNameForProposedName("New Color", "Color", nullptr), "Color New Color");
    EXPECT_EQ(document->firstAvailableNameForProposedName("Tab", "Tab", nullptr), "Tab 2");
    ASSERT_EQ(canvas->name(), "Canvas"); // "Canvas 1" was taken
    EXPECT_EQ(document->firstAvailableNameForProposedName("Canvas 1", "Canvas 1", nullptr), "Canvas 2");
    EXPECT_EQ(document->firstAvailableNameForProposedName("false", "Color", nullptr), "false 2");
    // Graphics of a canvas are document-wide names as well.
    canvas->graphicIdentifiers = {"badge"};
    EXPECT_EQ(document->firstAvailableNameForProposedName("Badge", "Color", nullptr), "Badge 2");
}

TEST_F(NamingTest, ABatchNeverHandsOutOneNameTwice)
{
    // Inside a batch each name handed out counts as taken, though no object bears it yet. Ending
    // the batch forgets them, so "Rectangle" is free again afterwards.
    document->beginMultipleNamesAdditionToNamespace(canvas.get());
    EXPECT_EQ(document->firstAvailableNameForProposedName("Rectangle", "Shape", canvas.get()), "Rectangle");
    EXPECT_EQ(document->firstAvailableNameForProposedName("Rectangle", "Shape", canvas.get()), "Rectangle 2");
    EXPECT_EQ(document->firstAvailableNameForProposedName("Rectangle", "Shape", canvas.get()), "Rectangle 3");
    EXPECT_EQ(document->firstAvailableNameForProposedName("Oval", "Shape", canvas.get()), "Oval");
    document->endMultipleNamesAddition();
    EXPECT_EQ(document->firstAvailableNameForProposedName("Rectangle", "Shape", canvas.get()), "Rectangle");
}

TEST_F(NamingTest, ABatchLeavesTheExceptedObjectsNamesFree)
{
    auto desk = document->desks().front();
    // Leaving out the desk frees its name "Tab" for the first request; the batch then remembers
    // it, so the second gets "Tab 2".
    document->beginMultipleNamesAdditionToNamespace(nullptr, {desk.get()});
    EXPECT_EQ(document->firstAvailableNameForProposedName("Tab", "Tab", nullptr), "Tab");
    EXPECT_EQ(document->firstAvailableNameForProposedName("Tab", "Tab", nullptr), "Tab 2");
    document->endMultipleNamesAddition();
}

TEST_F(NamingTest, ReservedIdentifiers)
{
    auto desk = document->desks().front();
    EXPECT_FALSE(document->isReservedIdentifier("tab", desk.get(), nullptr)); // its own name
    EXPECT_TRUE(document->isReservedIdentifier("tab", canvas.get(), nullptr));
    // The "new" prefix is reserved only without a canvas as namespace, whereas "yes" is reserved
    // even within one.
    EXPECT_TRUE(document->isReservedIdentifier("newThing", nullptr, nullptr));
    EXPECT_FALSE(document->isReservedIdentifier("newThing", nullptr, canvas.get()));
    EXPECT_TRUE(document->isReservedIdentifier("yes", nullptr, canvas.get()));
}

// Names in a canvas keep clear of every desk and canvas, as they are after each change.
TEST_F(NamingTest, NamesInACanvasFollowEveryChangeOfDesksAndCanvases)
{
    auto desk = document->desks().front();
    // Neither object is part of the document until its step adds it.
    auto other = QMCanvas::canvasWithDesk(desk.get());
    auto secondDesk = QMDesk::deskWithDocument(document.get());
    struct Step {
        const char *change;
        std::function<void()> apply;
        const char *proposed;
        const char *expected;
    };
    // The steps build on each other, so their order matters: each expected name depends on the
    // changes made before it.
    const Step steps[] = {
        {"none", [] {}, "Canvas", "Canvas 2"},
        {"a canvas renamed", [&] { canvas->setName("Sky"); }, "Sky", "Sky 2"},
        {"its old name free", [] {}, "Canvas", "Canvas"},
        {"a canvas added", [&] { other->setName("Sea"); desk->addCanvas(other); }, "Sea", "Sea 2"},
        {"a canvas deleted", [&] { desk->deleteCanvas(other); }, "Sea", "Sea"},
        {"a desk renamed", [&] { desk->setName("Ocean"); }, "Ocean", "Ocean 2"},
        {"the desk renamed back", [&] { desk->setName("Tab"); }, "Ocean", "Ocean"},
        {"a desk added",
         [&] {
             secondDesk->setName("Harbour");
             document->setDesks({desk, secondDesk});
         },
         "Harbour", "Harbour 2"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        EXPECT_EQ(document->firstAvailableNameForProposedName(step.proposed, "Shape", canvas.get()), step.expected);
        // The same question goes through a batch, which has to start from the current names and
        // not from a set gathered before the change.
        document->beginMultipleNamesAdditionToNamespace(canvas.get());
        EXPECT_EQ(document->firstAvailableNameForProposedName(step.proposed, "Shape", canvas.get()), step.expected);
        document->endMultipleNamesAddition();
    }
}

class KeywordRules : public QMIdentifierRules {
public:
    // Names in use also reserve themselves with this suffix: the desk "Tab" takes tabImage, which
    // makes "Tab Image" clash.
    QStringList identifierSuffixes() const override { return {"Image"}; }
    QStringList keywordIdentifiers() const override { return {"class", "return"}; }
};

TEST_F(NamingTest, RegisteredRulesAddKeywordsAndDerivedIdentifiers)
{
    // Asked once before, under the rules as they were.
    EXPECT_EQ(document->firstAvailableNameForProposedName("Tab Image", "Shape", canvas.get()), "Tab Image");
    QMIdentifierRules::registerRules(std::make_unique<KeywordRules>());
    EXPECT_EQ(document->firstAvailableNameForProposedName("Class", "Shape", canvas.get()), "Class 2");
    EXPECT_EQ(document->firstAvailableNameForProposedName("Tab Image", "Shape", canvas.get()), "Tab Image 2");
    // Null takes the rules away again; otherwise later tests in the same process would find
    // "Class" reserved.
    QMIdentifierRules::registerRules(nullptr);
    EXPECT_EQ(document->firstAvailableNameForProposedName("Class", "Shape", canvas.get()), "Class");
}

} // namespace

namespace {

TEST_F(NamingTest, LibraryNamesComeFromTheDocument)
{
    auto library = document->library();
    ASSERT_EQ(library->observer(), document.get());
    auto yes = library->addVariableWithName("yes", 0);
    EXPECT_NE(yes->identifier(), "yes");
    auto tab = library->addVariableWithName("Tab", 0);
    // The desk holds "Tab", and the library adds the number without a space.
    EXPECT_EQ(tab->name(), "Tab2");
    // Library identifiers are reserved for desks, canvases and graphics alike.
    EXPECT_EQ(document->firstAvailableNameForProposedName("tab2", "Shape", canvas.get()), "tab 3");
    EXPECT_TRUE(document->isReservedIdentifier("tab2", canvas.get(), canvas.get()));
    EXPECT_FALSE(document->isReservedIdentifier("tab2", tab.get(), nullptr));
}

} // namespace
