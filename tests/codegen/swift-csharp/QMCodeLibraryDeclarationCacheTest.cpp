// The live code keeps its colour, gradient and shadow declarations from one update to the next:
// after an edit that reaches a kept declaration, and after its undo, the pane shows what a fresh
// generation writes.
#include <gtest/gtest.h>

#include <functional>

#include "SwiftCSharpTestSupport.h"
#include "codegen/core/QMCodeFragmentCache.h"
#include "document/QMUndoManager.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMGradientStep.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"

namespace {

// One canvas whose library items refer to one another, so that a single edit may have to reach
// declarations several references away. SetUp attaches the pane to the live code; a test then
// edits through edit() and calls expectFresh(), which compares the pane with a generation made
// from scratch.
class LibraryDeclarationCacheTest : public SwiftCSharpTest {
protected:
    void SetUp() override
    {
        SwiftCSharpTest::SetUp();
        // The edits index these up to 3, so at least four are needed. Together with Dark and Faded
        // they make the six colours counted in the reuse test.
        tones = setUpLiveCodeTones(4);
        QMLibrary &lib = *library();
        // A chain of derived colours: each declaration reads its parent's name and components.
        const qm::Color black = qm::Color::rgb(0, 0, 0, 1);
        dark = std::dynamic_pointer_cast<QMColor>(lib.addColorWithName(QStringLiteral("Dark"), black));
        dark->setParentColor(tones[0]);
        dark->setOperation(1);
        dark->setOperationAmount(0.3);
        faded = std::dynamic_pointer_cast<QMColor>(lib.addColorWithName(QStringLiteral("Faded"), black));
        // The references run from Faded to Dark to tones[0], so a new value for tones[0] has to
        // pass two links before Faded's declaration is right again.
        faded->setParentColor(dark);
        faded->setOperation(3);
        faded->setOperationAmount(0.4);
        std::vector<QMLibraryItemPtr> fills = tones;
        // The order fixes which box shows which colour: boxes 0 to 3 take the tones, box 4 takes
        // Dark and box 5 takes Faded, at x = 10, 40, 70 and so on up to 160.
        fills.insert(fills.end(), {dark, faded});
        for (std::size_t i = 0; i < fills.size(); ++i) {
            boxes.push_back(rectangleAt(QStringLiteral("Box %1").arg(i), qm::Rect(10 + 30.0 * double(i), 10, 20, 20)));
            boxes.back()->setFill(fills[i]);
        }
        boxes[1]->setStrokeColor(faded);
        // A gradient and a shadow whose declarations name colours, one of them derived.
        sky = std::dynamic_pointer_cast<QMGradient>(lib.addGradientWithName(QStringLiteral("Sky"), tones[1], faded));
        sky->linearitySteps().front()->setLocation(0.3);
        boxes.push_back(rectangleAt(QStringLiteral("Box Sky"), qm::Rect(10, 50, 20, 20)));
        boxes.back()->setFill(sky);
        drop = std::dynamic_pointer_cast<QMShadow>(lib.addShadowWithName(QStringLiteral("Drop"), tones[2], 2, -3, 4, 0.5));
        boxes[0]->setFillOuterShadow(drop);
        showLiveCodeIn(pane);
    }

    // Compares the identifiers as well as the text, since a reused declaration could bring back
    // the right lines and still leave out the names it takes. The ASSERT leaves only this helper,
    // so the calling test goes on after a failure here.
    void expectFresh(const std::string &when)
    {
        QMCodeDocumentGenerator generator;
        const auto code = generator.codeForCanvas(*document, canvas, wholeCanvas());
        ASSERT_TRUE(code);
        EXPECT_EQ(pane.text, std::get<QString>(code->resources().at(code->mainResource()))) << when;
        EXPECT_TRUE(pane.identifiers == code->allIdentifiers()) << when;
    }
    // One undo step.
    void edit(const std::function<void()> &change)
    {
        QMUndoManager &undo = *document->undoManager();
        // The group gathers whatever the change registers, so that one undo() in the parameterised
        // test takes back the whole edit.
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    }
    int reusedDeclarations() const
    {
        // A missing cache or one of another type counts as 0 reused declarations, which fails the
        // expectations instead of crashing.
        const auto cache = std::dynamic_pointer_cast<QMCodeFragmentCache>(document->codeCache());
        return cache ? cache->libraryDeclarations().reusedInLastRun() : 0;
    }

public:
    // The edits are lambdas outside the class and get a reference to the fixture, so what they
    // touch has to be public.
    QMDocument &edited() { return *document; }

    LiveCodePane pane;
    std::vector<QMLibraryItemPtr> tones;
    std::shared_ptr<QMColor> dark, faded;
    std::shared_ptr<QMGradient> sky;
    std::shared_ptr<QMShadow> drop;
    std::vector<std::shared_ptr<QMRectangle>> boxes;
};

using Test = LibraryDeclarationCacheTest;
// One case of the parameterised test: the edit to run, and the words that name it in failure
// messages.
struct LibraryEdit {
    const char *what;
    std::function<void(Test &)> edit;
};

// GoogleTest prints a parameter through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream &operator<<(std::ostream &os, const LibraryEdit &edit)
{
    return os << edit.what;
}

class LibraryDeclarationEditTest : public LibraryDeclarationCacheTest, public ::testing::WithParamInterface<LibraryEdit> {};

TEST_F(LibraryDeclarationCacheTest, AnEditOfAGraphicTakesEveryDeclarationAsItWas)
{
    // A first run fills the cache, so that the run after the edit has declarations to take over.
    document->updateCode();
    // A box's width enters no library declaration, so all are expected back: 4 tones + Dark +
    // Faded + Sky + Drop = 8.
    edit([&] { boxes[2]->setWidth(33); });
    expectFresh("after the edit");
    // Six colours, the gradient and the shadow.
    EXPECT_EQ(reusedDeclarations(), 8);
}

TEST_P(LibraryDeclarationEditTest, TheEditAndItsUndoShowWhatAFreshGenerationWrites)
{
    document->updateCode();
    // Declarations kept by a run that reused them, too.
    edit([&] { boxes[2]->setWidth(33); });
    // Without this guard the test could pass with nothing kept, and the comparisons below would
    // say nothing about reuse.
    ASSERT_GT(reusedDeclarations(), 0);
    edit([&] { GetParam().edit(*this); });
    expectFresh(std::string("after ") + GetParam().what);
    QMUndoManager &undo = *document->undoManager();
    // Takes back the parameter's edit alone. The width of 33 was a step of its own and stays.
    undo.undo();
    expectFresh(std::string("after undoing ") + GetParam().what);
    undo.redo();
    expectFresh(std::string("after redoing ") + GetParam().what);
}

// Some cases change a value directly, some through a reference, some make two names collide, and
// the last ones change the settings of the whole document. The cases are named by index because
// GoogleTest allows no spaces or apostrophes in test names.
INSTANTIATE_TEST_SUITE_P(
    KeptDeclarations, LibraryDeclarationEditTest,
    ::testing::Values(
        LibraryEdit{"a parent's value",
                  [](Test &t) { QMColor::asColor(t.tones[0])->setBasicNSColor(qm::Color::rgb(0.9, 0.1, 0.1, 1)); }},
        LibraryEdit{"a derived colour's amount", [](Test &t) { t.dark->setOperationAmount(0.7); }},
        LibraryEdit{"a derived colour's parent", [](Test &t) { t.faded->setParentColor(t.tones[3]); }},
        LibraryEdit{"a parent's name", [](Test &t) { t.tones[0]->setName(QStringLiteral("Deep Sea")); }},
        LibraryEdit{"a graphic named as a colour", [](Test &t) { t.boxes[3]->setName(QStringLiteral("Tone 1")); }},
        LibraryEdit{"a colour named as a graphic", [](Test &t) { t.tones[2]->setName(QStringLiteral("Box 0")); }},
        LibraryEdit{"a colour made a parameter", [](Test &t) { t.tones[1]->setUsage(QMLibraryItemUsageParameter); }},
        LibraryEdit{"a gradient's colour", [](Test &t) { t.sky->mainColors().front()->setColor(t.tones[3]); }},
        LibraryEdit{"a gradient's midpoint", [](Test &t) { t.sky->linearitySteps().front()->setLocation(0.6); }},
        LibraryEdit{"a colour a gradient derives from", [](Test &t) { t.dark->setOperationAmount(0.6); }},
        LibraryEdit{"a gradient's name", [](Test &t) { t.sky->setName(QStringLiteral("Dusk")); }},
        LibraryEdit{"a shadow's blur", [](Test &t) { t.drop->setBlurRadius(9); }},
        LibraryEdit{"a shadow's colour", [](Test &t) { t.drop->setColor(t.faded); }},
        LibraryEdit{"a shadow's colour's value",
                  [](Test &t) { QMColor::asColor(t.tones[2])->setBasicNSColor(qm::Color::rgb(0.9, 0.1, 0.2, 0.5)); }},
        LibraryEdit{"OS X Objective-C", [](Test &t) { t.edited().setOperatingSystem(1); }},
        LibraryEdit{"C#", [](Test &t) { t.edited().setOperatingSystem(kCSharp); }},
        LibraryEdit{"OS X Swift", [](Test &t) { t.edited().setOperatingSystem(kOSXSwift); }},
        LibraryEdit{"iOS Swift", [](Test &t) { t.edited().setOperatingSystem(kIOSSwift); }},
        LibraryEdit{"memory management", [](Test &t) { t.edited().setMemoryManagement(1); }}),
    [](const ::testing::TestParamInfo<LibraryEdit> &info) { return std::to_string(info.index); });

} // namespace
