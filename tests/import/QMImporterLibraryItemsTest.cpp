/*
 * Checks how an importer maps colours, gradients, shadows, images and fonts onto items of the
 * document's library. Each test makes its requests in one block that runs as a single import, then
 * looks at the returned items and at what the library contains. Equivalent requests have to share
 * an item, within an import and across imports, and one undo has to remove what an import added
 * while keeping what was there before.
 */
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMGradientStep.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMShadow.h"
#include "platform/Image.h"
#include "platform/qt/QtImage.h"

namespace {

using namespace importtest;

// The library lives as long as the fixture's document, so items made by one call of importing()
// are there for the next one in the same test.
class QMImporterLibraryItemsTest : public ImportTest {
protected:
    // Runs the block as the import of an importer without canvas; whether it succeeded.
    bool importing(std::function<void(ScriptedImporter &)> block)
    {
        // The block may write to locals of the test by reference, since finishImports() runs it
        // before importing() returns.
        auto importer = std::make_shared<ScriptedImporter>(*document, [block](ScriptedImporter &i) {
            block(i);
            return true;
        });
        importer->wants = false;
        auto delegate = recorder();
        QMImporter::runImporters({importer}, nullptr, {}, delegate);
        finishImports();
        // Success is judged by the absence of a recorded failure, because the return value of
        // runImporters() says nothing about the outcome.
        return !delegate->failure;
    }
    QMLibrary &library() { return *document->library(); }
    std::vector<QString> colorNames()
    {
        std::vector<QString> names;
        for (const auto &c : library().colors())
            names.push_back(c->name());
        return names;
    }
};

TEST_F(QMImporterLibraryItemsTest, ColorsByIntent)
{
    const qm::Color red = qm::Color::rgb(1, 0, 0);
    QMLibraryItemPtr fill, stroke, fillAgain, text, none, tinted;
    EXPECT_TRUE(importing([&](ScriptedImporter &i) {
        fill = i.libraryColorForNSColor(red, QMImporter::IntentFill);
        stroke = i.libraryColorForNSColor(red, QMImporter::IntentStroke);
        fillAgain = i.libraryColorForNSColor(red, QMImporter::IntentFill);
        text = i.libraryColorForNSColor(std::nullopt, QMImporter::IntentText);
        none = i.libraryColorForNSColor(std::nullopt, QMImporter::IntentFill);
        tinted = i.libraryColorForNSColor(qm::Color::white(0.5), QMImporter::IntentShadow);
    }));
    // Red appears twice because the intent is part of what identifies a colour. The two requests
    // without a colour add nothing: text falls back to the system black and a fill becomes the
    // null item.
    EXPECT_EQ(colorNames(), (std::vector<QString>{"Fill Color", "Stroke Color", "Shadow Tint"}));
    EXPECT_EQ(fillAgain, fill); // from the cache
    EXPECT_NE(stroke, fill);
    EXPECT_EQ(text, library().systemColorWithName("blackColor"));
    EXPECT_TRUE(none->isNull());
    // Grey is converted to RGB components.
    const qm::Color grey = std::dynamic_pointer_cast<QMColor>(tinted)->nsColor();
    EXPECT_FALSE(grey.isGrayscaleSpace());
    EXPECT_EQ(grey.green, 0.5);
    // The intent gives the name of a new colour; a number without a name of its own, such as 9,
    // gets the plain "Color".
    EXPECT_EQ(QMImporter::colorNameForIntent(3), "Text Foreground");
    EXPECT_EQ(QMImporter::colorNameForIntent(5), "Gradient Color");
    EXPECT_EQ(QMImporter::colorNameForIntent(9), "Color");

    // A later import finds the equivalent colour in the library; undo takes only what it added.
    QMLibraryItemPtr again, blue;
    EXPECT_TRUE(importing([&](ScriptedImporter &i) {
        again = i.libraryColorForNSColor(red, QMImporter::IntentFill);
        blue = i.libraryColorForNSColor(qm::Color::rgb(0, 0, 1), QMImporter::IntentFill);
        EXPECT_FALSE(i.didCreateLibraryItem(again));
        EXPECT_TRUE(i.didCreateLibraryItem(blue));
    }));
    EXPECT_EQ(again, fill);
    // Three colours from the first import and the blue make four; the red was found and not added
    // again.
    EXPECT_EQ(colorNames().size(), 4u);
    // The second import is one step, so a single undo takes the blue away and leaves the red it
    // had merely reused.
    document->undoManager()->undo();
    EXPECT_EQ(colorNames(), (std::vector<QString>{"Fill Color", "Stroke Color", "Shadow Tint"}));
}

TEST_F(QMImporterLibraryItemsTest, GradientsShadowsImagesAndFonts)
{
    const qm::Gradient ramp{{qm::Color::rgb(1, 0, 0), qm::Color::rgb(0, 0, 1)}, {0, 1}};
    qm::Shadow shadow;
    shadow.offset = {2, -3};
    shadow.blurRadius = 4;
    // The alpha of 0.5 is expected as the opacity of the library shadow, while its colour becomes
    // opaque. Keeping it in both would fade the shadow twice.
    shadow.color = qm::Color::rgb(0, 0, 0, 0.5);
    QMLibraryItemPtr gradient, gradientAgain, libraryShadow, noShadow, image, oneStop;
    std::shared_ptr<QMFont> unknown, known;
    EXPECT_TRUE(importing([&](ScriptedImporter &i) {
        gradient = i.libraryGradientForNSGradient(ramp);
        gradientAgain = i.libraryGradientForNSGradient(ramp);
        // One stop is not enough for a gradient, so the request gives the null item.
        oneStop = i.libraryGradientForNSGradient(qm::Gradient{{qm::Color::rgb(1, 0, 0)}, {0}});
        libraryShadow = i.libraryShadowForNSShadow(shadow);
        noShadow = i.libraryShadowForNSShadow(std::nullopt);
        image = i.libraryImageForNSImage(qm::imageFromQImage(testPicture(6, 4)));
        unknown = i.fontForNSFont(qm::Font::withFamily("No Such Family Anywhere", 400, false, 12)
                                      .value_or(qm::Font::withName("NoSuchFont-Regular", 12).value_or(qm::Font())));
        known = i.fontForNSFont(std::nullopt);
    }));
    EXPECT_EQ(gradientAgain, gradient);
    EXPECT_TRUE(oneStop->isNull());
    auto g = std::dynamic_pointer_cast<QMGradient>(gradient);
    ASSERT_TRUE(g);
    // "Gradient Color" has 14 characters. Comparing just these allows for a suffix that tells the
    // stops apart.
    for (const auto &stop : g->colors())
        EXPECT_EQ(stop->name().left(14), "Gradient Color");
    auto s = std::dynamic_pointer_cast<QMShadow>(libraryShadow);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->opacity(), 0.5);
    EXPECT_EQ(s->xOffset(), 2);
    EXPECT_EQ(s->yOffset(), -3);
    EXPECT_EQ(std::dynamic_pointer_cast<QMColor>(s->color())->nsColor().alpha, 1);
    EXPECT_TRUE(noShadow->isNull());
    ASSERT_EQ(library().images().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<QMImage>(image)->size(), qm::Size(6, 4));
    EXPECT_EQ(known, QMFont::defaultFont());
    // A font that cannot be matched gives the same default as no font at all, so callers get a
    // usable item in both cases.
    EXPECT_EQ(unknown, QMFont::defaultFont());
    // Undo removes all of it.
    document->undoManager()->undo();
    EXPECT_TRUE(library().gradients().empty());
    EXPECT_TRUE(library().shadows().empty());
    EXPECT_TRUE(library().images().empty());
    // The colours of the gradient stops and of the shadow were created along the way, and they
    // have to go with the items that needed them.
    EXPECT_TRUE(library().colors().empty());
}

} // namespace
