// The live code keeps its colour declarations from one update to the next: after an edit that
// reaches a kept declaration, and after its undo, the pane shows what a fresh generation writes.
#include <gtest/gtest.h>

#include <functional>

#include "SwiftCSharpTestSupport.h"
#include "codegen/core/QMCodeFragmentCache.h"
#include "document/QMUndoManager.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"

namespace {

// Builds six colours, two of them derived in a chain, fills one box with each, and checks that the
// pane's text and identifiers equal those of a new generator run over the same canvas. Each change
// goes through edit(), which makes it one undo step, and the pane is compared straight after it,
// with no further call to update the code. The tests call updateCode() first, then make a plain
// graphic edit so that declarations have been reused before the edit under test reaches them.
class ColorDeclarationCacheTest : public SwiftCSharpTest {
protected:
    void SetUp() override
    {
        SwiftCSharpTest::SetUp();
        tones = setUpLiveCodeTones(4);
        QMLibrary &lib = *library();
        // A chain of derived colours: each declaration reads its parent's name and components.
        const qm::Color black = qm::Color::rgb(0, 0, 0, 1);
        dark = std::dynamic_pointer_cast<QMColor>(lib.addColorWithName(QStringLiteral("Dark"), black));
        dark->setParentColor(tones[0]);
        dark->setOperation(1);
        dark->setOperationAmount(0.3);
        faded = std::dynamic_pointer_cast<QMColor>(lib.addColorWithName(QStringLiteral("Faded"), black));
        faded->setParentColor(dark);
        faded->setOperation(3);
        faded->setOperationAmount(0.4);
        std::vector<QMLibraryItemPtr> fills = tones;
        fills.insert(fills.end(), {dark, faded});
        for (std::size_t i = 0; i < fills.size(); ++i) {
            boxes.push_back(rectangleAt(QStringLiteral("Box %1").arg(i), qm::Rect(10 + 30.0 * double(i), 10, 20, 20)));
            boxes.back()->setFill(fills[i]);
        }
        // Faded now has two uses, as this stroke and as the fill of box 5, yet it still counts as
        // one declaration.
        boxes[1]->setStrokeColor(faded);
        showLiveCodeIn(pane);
    }

    void expectFresh(const std::string &when)
    {
        QMCodeDocumentGenerator generator;
        const auto code = generator.codeForCanvas(*document, canvas, wholeCanvas());
        // A failed assertion here leaves only this helper, so the calling test goes on with its
        // next statement.
        ASSERT_TRUE(code);
        EXPECT_EQ(pane.text, std::get<QString>(code->resources().at(code->mainResource()))) << when;
        EXPECT_TRUE(pane.identifiers == code->allIdentifiers()) << when;
    }
    // One undo step.
    void edit(const std::function<void()> &change)
    {
        QMUndoManager &undo = *document->undoManager();
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    }
    int reusedDeclarations() const
    {
        // With no cache, or one of another type, the cast gives null and the count is 0, so the
        // tests' expectations fail instead of dereferencing null.
        const auto cache = std::dynamic_pointer_cast<QMCodeFragmentCache>(document->codeCache());
        return cache ? cache->colorDeclarations().reusedInLastRun() : 0;
    }

public:
    // The edits in the table are lambdas outside the class and reach only public members, hence
    // this accessor and the public fields.
    QMDocument &edited() { return *document; }

    LiveCodePane pane;
    std::vector<QMLibraryItemPtr> tones;
    std::shared_ptr<QMColor> dark, faded;
    std::vector<std::shared_ptr<QMRectangle>> boxes;
};

using Test = ColorDeclarationCacheTest;
struct ColorEdit {
    const char *what;
    std::function<void(Test &)> edit;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream &operator<<(std::ostream &os, const ColorEdit &edit)
{
    return os << edit.what;
}

class ColorDeclarationEditTest : public ColorDeclarationCacheTest, public ::testing::WithParamInterface<ColorEdit> {};

TEST_F(ColorDeclarationCacheTest, AnEditOfAGraphicTakesEveryDeclarationAsItWas)
{
    document->updateCode();
    edit([&] { boxes[2]->setWidth(33); });
    expectFresh("after the edit");
    // Four tones plus Dark and Faded make 6: a new width for box 2 changes no colour, so no
    // declaration is written again.
    EXPECT_EQ(reusedDeclarations(), 6);
}

TEST_P(ColorDeclarationEditTest, TheEditAndItsUndoShowWhatAFreshGenerationWrites)
{
    document->updateCode();
    // Declarations kept by a run that reused them, too.
    edit([&] { boxes[2]->setWidth(33); });
    // Without reused declarations the comparisons below would say nothing about the cache, so the
    // test stops here.
    ASSERT_GT(reusedDeclarations(), 0);
    edit([&] { GetParam().edit(*this); });
    expectFresh(std::string("after ") + GetParam().what);
    QMUndoManager &undo = *document->undoManager();
    // Takes back only the parameter's edit; the width of 33 was a step of its own and stays.
    undo.undo();
    expectFresh(std::string("after undoing ") + GetParam().what);
    undo.redo();
    expectFresh(std::string("after redoing ") + GetParam().what);
}

// The first edit reaches furthest: a new value for tone 0 changes Dark, derived from it, and
// through Dark also Faded. Cases are named by index, such as 8 for "C#", because test names may
// hold only letters, digits and underscores, which the descriptions break with spaces and signs.
INSTANTIATE_TEST_SUITE_P(
    KeptDeclarations, ColorDeclarationEditTest,
    ::testing::Values(
        ColorEdit{"a parent's value",
                  [](Test &t) { QMColor::asColor(t.tones[0])->setBasicNSColor(qm::Color::rgb(0.9, 0.1, 0.1, 1)); }},
        ColorEdit{"a derived colour's amount", [](Test &t) { t.dark->setOperationAmount(0.7); }},
        ColorEdit{"a derived colour's parent", [](Test &t) { t.faded->setParentColor(t.tones[3]); }},
        ColorEdit{"a parent's name", [](Test &t) { t.tones[0]->setName(QStringLiteral("Deep Sea")); }},
        ColorEdit{"a graphic named as a colour", [](Test &t) { t.boxes[3]->setName(QStringLiteral("Tone 1")); }},
        ColorEdit{"a colour named as a graphic", [](Test &t) { t.tones[2]->setName(QStringLiteral("Box 0")); }},
        ColorEdit{"a colour made a parameter", [](Test &t) { t.tones[1]->setUsage(QMLibraryItemUsageParameter); }},
        ColorEdit{"OS X Objective-C", [](Test &t) { t.edited().setOperatingSystem(1); }},
        ColorEdit{"C#", [](Test &t) { t.edited().setOperatingSystem(kCSharp); }},
        ColorEdit{"OS X Swift", [](Test &t) { t.edited().setOperatingSystem(kOSXSwift); }},
        ColorEdit{"iOS Swift", [](Test &t) { t.edited().setOperatingSystem(kIOSSwift); }},
        ColorEdit{"memory management", [](Test &t) { t.edited().setMemoryManagement(1); }}),
    [](const ::testing::TestParamInfo<ColorEdit> &info) { return std::to_string(info.index); });

} // namespace
