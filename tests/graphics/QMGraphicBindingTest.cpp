/*
 * Exercises the binding of a graphic's properties to library variables. Attaching an item puts a
 * value provider with an expression such as "w + 0" on the property; the number then comes from
 * that expression, and edits of the number or its offset are written back into the text where its
 * form allows. Bindings are driven by direct calls and by suffixed keys such as displayWidth__VAR.
 * Each test builds its own fixture, but the logger is shared, so tests clear it before they look
 * for messages.
 */
#include <gtest/gtest.h>

#include "GraphicTestSupport.h"
#include "graphics/QMRectangularGraphic.h"
#include "library/QMNullItem.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/KVObserver.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

using namespace qm;

namespace {

class StyledRect : public QMRectangularGraphic {
public:
    // The style test relies on displayHeight being absent here.
    std::set<QString> styleProperties() const override { return {"displayWidth", "displayRotation"}; }
};

// The values differ so that a result shows its source: w is 10, m is 4 and v is 30, against a
// width of 100 for the unbound rectangle.
struct BindingFixture : GraphicFixture {
    BindingFixture()
    {
        QMLibrary *lib = document.library();
        w = QMVariable::variableWithName("w", QMVariableKindNumber, lib);
        m = QMVariable::variableWithName("m", QMVariableKindNumber, lib);
        v = QMVariable::variableWithName("v", QMVariableKindNumber, lib);
        b = QMVariable::variableWithName("b", QMVariableKindBoolean, lib);
        lib->setVariables({w, m, v, b});
        w->setDoubleValue(10);
        m->setDoubleValue(4);
        v->setDoubleValue(30);
        g = makeRect();
    }
    // Null when the key has no provider or one of another class, so a caller may dereference the
    // result only while an expression is bound to the key.
    std::shared_ptr<QMValueProviderExpression> provider(const QString &key)
    {
        return std::dynamic_pointer_cast<QMValueProviderExpression>(g->valueProviderForProperty(key));
    }
    void recompile(const QString &key, const QString &text)
    {
        // setExpression returns an error when it fails. ASSERT then leaves just this helper,
        // before the update, and the calling test runs on.
        ASSERT_FALSE(provider(key)->setExpression(text, QMFunctionArgumentPreferences()).has_value()) << qPrintable(text);
        provider(key)->update();
    }

    std::shared_ptr<QMVariable> w, m, v, b;
    std::shared_ptr<QMRectangularGraphic> g;
};

TEST(QMGraphicBinding, AttachingANumberVariableAddsAZeroOffsetAndTheLimit)
{
    BindingFixture f;
    f.g->useLibraryItem(f.w, "displayWidth");
    auto p = f.provider("displayWidth");
    ASSERT_TRUE(p);
    // The added 0 gives later offset edits a constant to change.
    EXPECT_EQ(p->expression(), "w + 0");
    EXPECT_TRUE(p->limit());
    EXPECT_EQ(f.g->width(), 10);
    EXPECT_TRUE(f.g->usesVariable());
    EXPECT_TRUE(f.g->valueForKey("displayWidth__USESVAR").toBool());
    EXPECT_EQ(f.g->valueForKey("displayWidth__VAR").toObject(), f.w);
    EXPECT_EQ(f.g->valueForKey("displayWidth__VAROFFSET").toDouble(), 0);
    EXPECT_FALSE(f.g->valueForKey("displayWidth__ISBEINGLIMITED").toBool());
    EXPECT_EQ(f.g->usedLibraryItems().size(), 1u);
    EXPECT_TRUE(f.g->usesLibraryItem(f.w));
    EXPECT_EQ(f.g->variableForProperty("displayWidth"), f.w);

    // Non-numeric attributes take the identifier alone.
    f.g->useLibraryItem(f.b, "visibilityMode");
    EXPECT_EQ(f.provider("visibilityMode")->expression(), "b");

    // A rectangle attribute binds each of its properties.
    auto rect = QMVariable::variableWithName("r", QMVariableKindRectangle, f.document.library());
    f.document.library()->setVariables({f.w, f.m, f.v, f.b, rect});
    f.g->useVariable(rect, "displayFrame");
    EXPECT_EQ(f.provider("displayAnchorX")->expression(), "r.x + 0");
    EXPECT_EQ(f.provider("displayHeight")->expression(), "r.height + 0");
    // True although displayFrameSize was not attached by name: the frame binding covers the
    // properties it consists of.
    EXPECT_TRUE(f.g->hasVariableValueForAttribute("displayFrameSize"));
    EXPECT_EQ(f.g->frameCompatibility(), 0); // a bound displayed anchor follows no frame
}

TEST(QMGraphicBinding, AttachingIsOneUndoStep)
{
    BindingFixture f;
    UndoManager &undo = *f.document.m_undo;
    // The group spans the whole attachment, so a single undo has to remove the provider and also
    // bring the width back from 10 to 100.
    undo.beginUndoGrouping();
    f.g->setValueForKey(Value(std::static_pointer_cast<Object>(f.w)), "displayWidth__VAR");
    undo.endUndoGrouping();
    EXPECT_EQ(f.g->width(), 10);
    undo.undo();
    EXPECT_FALSE(f.g->usesVariable());
    EXPECT_EQ(f.g->width(), 100);
    undo.redo();
    EXPECT_TRUE(f.g->hasVariableValueForProperty("displayWidth"));
    EXPECT_EQ(f.g->width(), 10);
}

TEST(QMGraphicBinding, OffsetFieldRewritesTheExpressionText)
{
    BindingFixture f;
    // Reading the offset of an unbound property gives 0 and needs no provider.
    EXPECT_EQ(f.g->valueForKey("displayWidth__VAROFFSET").toDouble(), 0);
    f.g->useLibraryItem(f.w, "displayWidth");
    // The text uses three decimals and moves the sign into the operator: -1 becomes "w - 1.000"
    // and gives 10 - 1 = 9. A zero offset goes back to the plain "w + 0".
    struct Case {
        double offset;
        const char *text;
        double width;
    } cases[] = {{2.5, "w + 2.500", 12.5}, {-1, "w - 1.000", 9}, {0, "w + 0", 10}};
    for (const Case &c : cases) {
        f.g->setValueForKey(c.offset, "displayWidth__VAROFFSET");
        EXPECT_EQ(f.provider("displayWidth")->expression(), c.text);
        EXPECT_EQ(f.g->width(), c.width);
        EXPECT_EQ(f.g->offsetOfVariableProperty("displayWidth"), c.offset);
    }
}

TEST(QMGraphicBinding, DraggingABoundNumberMovesTheOffsetAndKeepsTextAndTreeTogether)
{
    BindingFixture f;
    f.g->useLibraryItem(f.w, "displayWidth");
    // The new offset is the wanted width less the variable: 15 - 10 = 5, and further down 7.5 - 10
    // = -2.5. Unlike the offset key, this path does not pad the number to three decimals.
    f.g->setWidth(15);
    EXPECT_EQ(f.g->width(), 15);
    EXPECT_EQ(f.provider("displayWidth")->expression(), "w + 5");
    f.g->setWidth(7.5);
    EXPECT_EQ(f.provider("displayWidth")->expression(), "w - 2.5");
    // A compile from the text keeps the graphic where it is.
    f.recompile("displayWidth", f.provider("displayWidth")->expression());
    EXPECT_EQ(f.provider("displayWidth")->doubleValue(), 7.5);
    // A change below 0.001 changes nothing.
    f.g->setWidth(7.5004);
    EXPECT_EQ(f.provider("displayWidth")->expression(), "w - 2.5");
}

TEST(QMGraphicBinding, OnlyANumberConstantSecondOperandIsAdjusted)
{
    // With w = 10 and m = 4 these give 20, 9, 16 and -6. None is a sum or difference ending in a
    // plain number: the 2 in "w * 2" is a factor, and the others end in a variable or a product.
    const char *texts[] = {"w * 2", "w / 2 + m", "w + 2 * 3", "m - w"};
    for (const char *text : texts) {
        BindingFixture f;
        f.g->useLibraryItem(f.w, "displayWidth");
        f.recompile("displayWidth", text);
        double bound = f.provider("displayWidth")->doubleValue();
        f.g->setWidth(bound + 10);
        EXPECT_EQ(f.provider("displayWidth")->expression(), text);
        // The edit does not stick and the width shows the bound value, held to at least 1: "m - w"
        // gives -6 and so a width of 1.
        EXPECT_EQ(f.g->width(), std::max(1.0, bound)) << text;
        // The difference must not be pushed into a variable either, even where m is the last term.
        EXPECT_EQ(f.m->doubleValue(), 4) << text;
        EXPECT_EQ(f.g->offsetOfVariableProperty("displayWidth"), 0) << text;
    }
}

TEST(QMGraphicBinding, VariableChangesReachTheBoundPropertyWithoutUndo)
{
    BindingFixture f;
    f.g->useLibraryItem(f.w, "displayWidth");
    f.g->setValueForKey(3.0, "displayWidth__VAROFFSET");
    // Clears what the attachment and the offset registered, so that canUndo below speaks of the
    // variable change alone.
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->removeAllActions();
    f.w->setDoubleValue(20);
    f.g->libraryDidChangeValuesOfItems({f.w});
    // 20 + 3, worked out from a text that stays as it was.
    EXPECT_EQ(f.g->width(), 23);
    EXPECT_EQ(f.provider("displayWidth")->expression(), "w + 3.000");
    f.document.m_undo->closeEventGroup();
    EXPECT_FALSE(f.document.m_undo->canUndo());
    Logger::clear();
    f.g->checkVariableConsistency();
    EXPECT_TRUE(Logger::messages().filter("Inconsistent").isEmpty());
}

TEST(QMGraphicBinding, NullItemRemovesANumericBindingAndKeepsTheNumber)
{
    BindingFixture f;
    f.g->useLibraryItem(f.w, "displayWidth");
    f.g->useLibraryItem(f.document.library()->nullItem(), "displayWidth");
    EXPECT_FALSE(f.g->usesVariable());
    // The last bound number stays; the width does not return to the 100 it had before the binding.
    EXPECT_EQ(f.g->width(), 10);

    // A null pointer is logged as an error, unlike the library's null item, which is the way to
    // unbind. The log is emptied first so that a match stems from the calls below.
    Logger::clear();
    f.g->useLibraryItem(nullptr, "displayWidth");
    EXPECT_FALSE(Logger::messages().filter("Cannot use nil library item for attribute").isEmpty());
    f.g->setValueForKey(Value(), "displayWidth__VAR");
    EXPECT_FALSE(Logger::messages().filter("Value of property with attached variable must not be nil").isEmpty());
}

TEST(QMGraphicBinding, UnbindingVisibilityModeResetsIt)
{
    BindingFixture f;
    f.g->useLibraryItem(f.b, "visibilityMode");
    f.g->setVisibilityMode(3);
    f.g->stopUsingVariableForAttribute("visibilityMode");
    // The mode falls back to 1, whereas the width in the test above keeps its number when it is
    // unbound.
    EXPECT_EQ(f.g->visibilityMode(), 1);
}

TEST(QMGraphicBinding, InspectorBoxKeysReadAndWriteTheDocumentsBoxes)
{
    BindingFixture f;
    // The part after isBoxVisible_ names the box, and the state is held by the document's set.
    EXPECT_FALSE(f.g->valueForKey("isBoxVisible_fill").toBool());
    f.g->setValueForKey(true, "isBoxVisible_fill");
    EXPECT_TRUE(f.document.m_boxes.contains("fill"));
    EXPECT_TRUE(f.g->valueForKey("isBoxVisible_fill").toBool());
    f.g->setValueForKey(false, "isBoxVisible_fill");
    EXPECT_FALSE(f.document.m_boxes.contains("fill"));
}

TEST(QMGraphicBinding, ANewProviderObjectAnnouncesItsSuffixedKeysAndResetsTheProperty)
{
    class Observer : public KVObserver {
    public:
        void observeValueForKeyPath(const QString &keyPath, KVObject *, const KVChange &, void *) override
        {
            keys.append(keyPath);
        }
        QStringList keys;
    } observer;
    BindingFixture f;
    f.g->useLibraryItem(f.w, "displayX");
    EXPECT_EQ(f.g->x(), 10);
    f.canvas.selection.insert(f.g.get());
    // displayY__VAR is the control: displayY gets no new provider, so its key must stay silent.
    for (const char *key : {"displayX__VAR", "displayX__USESVAR", "displayX__ISBEINGLIMITED", "displayY__VAR"})
        f.g->addObserver(&observer, key);
    f.w->setDoubleValue(12);
    // auto makes a copy of the map, so the graphic gets the new entry through the setter below.
    auto providers = f.g->propertyValueProviders();
    std::optional<PLError> error;
    // Same text as the provider it replaces, so a different object alone has to trigger the
    // announcements and a fresh evaluation, now with w at 12.
    providers["displayX"] = QMValueProviderExpression::providerWithExpression("w + 0", f.g.get(), error);
    f.g->setPropertyValueProviders(providers);
    observer.keys.sort();
    observer.keys.removeDuplicates(); // "__VAR" also hears of the property itself
    EXPECT_EQ(observer.keys, QStringList({"displayX__ISBEINGLIMITED", "displayX__USESVAR", "displayX__VAR"}));
    EXPECT_EQ(f.g->x(), 12);
    for (const char *key : {"displayX__VAR", "displayX__USESVAR", "displayX__ISBEINGLIMITED", "displayY__VAR"})
        f.g->removeObserver(&observer, key);
}

TEST(QMGraphicBinding, LibraryItemsAreReplacedRenamedAndRemoved)
{
    BindingFixture f;
    f.g->useLibraryItem(f.w, "displayWidth");
    f.g->replaceLibraryItem(f.w, f.v);
    EXPECT_EQ(f.provider("displayWidth")->expression(), "v + 0");
    f.g->libraryDidChangeValuesOfItems({f.v});
    EXPECT_EQ(f.g->width(), 30);
    // Replacing an item by null unbinds it, while attaching null is logged as an error.
    f.g->replaceLibraryItem(f.v, nullptr);
    EXPECT_FALSE(f.g->usesVariable());
    f.g->useLibraryItem(f.w, "displayWidth");
    // The variable object keeps its name w; what changes is the identifier in the text, from the
    // first argument to the second.
    f.g->libraryItemDidChangeOldIdentifier("w", "m");
    EXPECT_EQ(f.provider("displayWidth")->expression(), "m + 0");
}

TEST(QMGraphicBinding, StyleCopiesOnlyBoundStyleAttributes)
{
    BindingFixture f;
    auto source = QMGraphic::makeWithCanvas<StyledRect>(&f.canvas);
    auto target = QMGraphic::makeWithCanvas<StyledRect>(&f.canvas);
    source->useLibraryItem(f.w, "displayWidth");
    // Bound on the source but not a style property, so this binding must stay behind.
    source->useLibraryItem(f.m, "displayHeight");
    source->setFlexibleWidth(true);
    target->takeStyleFromGraphic(*source);
    EXPECT_TRUE(target->hasVariableValueForProperty("displayWidth"));
    EXPECT_FALSE(target->hasVariableValueForProperty("displayHeight"));
    // The target needs a provider of its own with itself as delegate; a shared one would still
    // answer to the source.
    EXPECT_NE(target->valueProviderForProperty("displayWidth"), source->valueProviderForProperty("displayWidth"));
    EXPECT_EQ(target->valueProviderForProperty("displayWidth")->delegate(), target.get());
    EXPECT_EQ(target->width(), 10);
    EXPECT_TRUE(target->flexibleWidth());
}

TEST(QMGraphicBinding, BindingsTravelThroughTheArchive)
{
    BindingFixture f;
    f.g->useLibraryItem(f.w, "displayWidth");
    f.g->setValueForKey(1.5, "displayWidth__VAROFFSET");
    QMRectangularGraphic::registerArchiveClasses();
    QByteArray data = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(f.g));
    auto back = KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMRectangularGraphic>();
    ASSERT_TRUE(back);
    auto provider = std::dynamic_pointer_cast<QMValueProviderExpression>(back->valueProviderForProperty("displayWidth"));
    ASSERT_TRUE(provider);
    // The text comes back with its three decimals, and the width follows as 10 + 1.5.
    EXPECT_EQ(provider->expression(), "w + 1.500");
    // The delegate has to be the decoded graphic, not the one that was archived.
    EXPECT_EQ(provider->delegate(), back.get());
    EXPECT_EQ(back->width(), 11.5);
}

TEST(QMGraphicBinding, ImportingRenamesVariablesAndJoinsTheGroup)
{
    BindingFixture f;
    f.g->useLibraryItem(f.w, "displayWidth");
    auto group = f.makeGroup();
    // The map leads from old to new identifier: w becomes v in the expression, although the
    // library holds both.
    f.g->importToCanvas(&f.canvas, f.document.library(), group.get(), {{"w", "v"}});
    EXPECT_EQ(f.provider("displayWidth")->expression(), "v + 0");
    EXPECT_EQ(f.g->group(), group.get());
    EXPECT_TRUE(f.g->hasDirtyAnchor());
}

} // namespace
