/*
 * Follows a placed symbol through its life: it takes a provider, fills virtual properties from the
 * provider's parameters, archives them, and reacts when providers or parameters change. Virtual
 * properties are stored under keys such as "VIRTUAL__count", or "VIRTUAL__spot__x" for a part of a
 * value. SymbolFixture connects document, canvas, provider and symbol. Changing the provider
 * object does not touch the symbol, so the tests send the matching notice after each change.
 * Further tests cover library items, import into another canvas and the minimal size.
 */
#include <gtest/gtest.h>

#include "GraphicTestSupport.h"
#include "PathGraphicTestSupport.h"
#include "graphics/QMGroup.h"
#include "graphics/QMSymbol.h"
#include "library/QMLimit.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Migration widens the old prefix "VIRTUAL_" to two underscores and drops a final "__value". Keys
// that already have the new form come through unchanged, so running it on them does no harm.
TEST(QMSymbol, MigratedKeys)
{
    const std::pair<const char *, const char *> cases[] = {
        {"VIRTUAL_color__value", "VIRTUAL__color"},
        {"VIRTUAL_origin__x", "VIRTUAL__origin__x"},
        {"VIRTUAL__color", "VIRTUAL__color"},
        {"VIRTUAL__size__value", "VIRTUAL__size"},
        {"VIRTUAL_", "VIRTUAL__"},
    };
    for (const auto &[oldKey, newKey] : cases)
        EXPECT_EQ(QMSymbol::migratedVirtualPropertyKey(oldKey), newKey) << oldKey;
}

// A provider with everything settable from the test. The pointers in its list of used providers
// are not owned.
class Provider : public QMSymbolProvider {
public:
    QMSymbolProviderID::Ptr symbolProviderID() const override { return id; }
    std::vector<QMSymbolParameter::Ptr> symbolParameters() const override { return parameters; }
    std::vector<QMSymbolProvider *> directlyUsedSymbolProviders() const override { return uses; }
    QMSymbolProviderID::Ptr id;
    std::vector<QMSymbolParameter::Ptr> parameters;
    std::vector<QMSymbolProvider *> uses;
};

// Combines the fake document with a provider source, so a symbol can find its provider through the
// document.
class SymbolDocument : public FakeDocument, public QMSymbolProviderSource {
public:
    QMSymbolProvider *symbolProviderWithID(const QMSymbolProviderID &id) const override
    {
        // The ID of each listed provider is dereferenced, so a provider needs its ID before it is
        // added to the list.
        for (Provider *p : providers)
            if (p->id->isEqual(id))
                return p;
        return nullptr;
    }
    std::vector<QMSymbolProvider *> allSymbolProviders() const override
    {
        // Building from iterators converts each Provider pointer to its base class, which a plain
        // copy of the vector could not do.
        return {providers.begin(), providers.end()};
    }
    void beginInspectorRefresh() override { ++refreshes; }
    void endInspectorRefresh() override {}
    std::vector<Provider *> providers;
    int refreshes = 0;
};

// Makes a parameter with one key and limits from 0 to 10. For "count" the key is "VIRTUAL__count".
QMSymbolParameter::Ptr numberParameter(const QString &identifier, double defaultValue)
{
    const QString key = "VIRTUAL__" + identifier;
    return QMSymbolParameter::symbolParameterWithIdentifier(
        identifier, nullptr, {QMGraphicAttribute::graphicAttributeWithName(key, identifier, 2, {{key, "%@"}})},
        {{key, QMLimit::limitWithMinMax(0, 10)}}, qm::Value(defaultValue), {{key, qm::Value(defaultValue)}}, false);
}

// A point is stored as two numbers, so "spot" has the keys "VIRTUAL__spot__x" and
// "VIRTUAL__spot__y" with defaults 1 and 2. The parameter's own default stays null, and the point
// is put together from its parts when read.
QMSymbolParameter::Ptr pointParameter(const QString &identifier)
{
    const QString key = "VIRTUAL__" + identifier;
    return QMSymbolParameter::symbolParameterWithIdentifier(
        identifier, nullptr,
        {QMGraphicAttribute::graphicAttributeWithName(key, identifier, 9, {{key + "__x", "%@"}, {key + "__y", "%@"}})},
        {}, qm::Value(), {{key + "__x", qm::Value(1.0)}, {key + "__y", qm::Value(2.0)}}, false);
}

// The symbol starts without a provider, so each test decides when the defaults are filled in.
// Tests reach the provider's parameters by index: count is 0 and spot is 1.
struct SymbolFixture {
    SymbolFixture() : canvas(&document)
    {
        QMLibrary::registerArchiveClasses();
        QMSymbol::registerArchiveClasses();
        provider.id = QMSymbolProviderID::symbolProviderIDWithIdentifier("badge", "Badge", QString());
        provider.parameters = {numberParameter("count", 3), pointParameter("spot")};
        document.providers = {&provider};
        root = QMGraphic::makeWithCanvas<FakeGroup>(&canvas);
        // The canvas holds a plain pointer to the root, which the fixture keeps alive.
        canvas.m_root = root.get();
        symbol = QMSymbol::symbolWithCanvas(&canvas);
        root->addGraphic(symbol);
    }
    SymbolDocument document;
    FakeCanvas canvas;
    Provider provider;
    std::shared_ptr<FakeGroup> root;
    QMSymbol::Ptr symbol;
};

// Setting the provider adds the missing defaults, updating keeps values that are there, and a
// notice removes properties whose parameter is gone.
TEST(QMSymbol, ProviderFillsDefaultsAndDropsRemovedParameters)
{
    SymbolFixture f;
    EXPECT_TRUE(f.symbol->showSymbolInterface());
    EXPECT_EQ(f.symbol->symbolProvider(), nullptr);
    f.symbol->setSymbolProviderID(f.provider.id);
    EXPECT_EQ(f.symbol->symbolProvider(), &f.provider);
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__count").toDouble(), 3);
    EXPECT_EQ(f.symbol->currentValueOfParameter(*f.provider.parameters[1]).toPoint(), qm::Point(1, 2));
    // Two attributes stand for three stored properties, because the point has two parts.
    EXPECT_EQ(f.symbol->virtualAttributes().size(), 2u);

    // Numbers pass through the limits; existing values survive an update.
    f.symbol->setValueForKey(qm::Value(20.0), "VIRTUAL__count");
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__count").toDouble(), 10);
    f.symbol->updateVirtualProperties();
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__count").toDouble(), 10);

    // Closes the undo group, so that the undo below reverts the removal and not the edits made
    // before it.
    f.document.m_undo->closeEventGroup();
    f.provider.parameters = {pointParameter("spot")};
    // Replacing the parameter list alone changes nothing in the symbol. This notice makes it
    // compare its properties with the provider.
    f.symbol->symbolProvidersDidChange({&f.provider});
    EXPECT_EQ(f.symbol->virtualProperties().count("VIRTUAL__count"), 0u);
    // The two parts of spot are left.
    EXPECT_EQ(f.symbol->virtualProperties().size(), 2u);

    // Undo brings the value back.
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__count").toDouble(), 10);
}

TEST(QMSymbol, ArchiveKeepsProviderAndValues)
{
    SymbolFixture f;
    f.symbol->setSymbolProviderID(f.provider.id);
    f.symbol->setValueForKey(qm::Value(7.0), "VIRTUAL__count");
    f.symbol->setShowSymbolInterface(false);
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(f.symbol);
    const auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMSymbol>();
    ASSERT_TRUE(back && back->symbolProviderID());
    EXPECT_TRUE(back->symbolProviderID()->isEqual(*f.provider.id));
    EXPECT_EQ(back->symbolProviderID()->name(), "Badge");
    // Compares the whole maps, so the untouched defaults must survive as well as the edited count.
    EXPECT_EQ(back->virtualProperties(), f.symbol->virtualProperties());
    EXPECT_FALSE(back->showSymbolInterface());
}

// Builds old data by replacing a key inside the finished archive. The same bytes are then read for
// two versions, and just 22000 may rename the key.
TEST(QMSymbol, Version22000KeysMigrateOnRead)
{
    SymbolFixture f;
    QMSymbol::registerArchiveClasses();
    // A version-22000 symbol: old keys, written as that version wrote them.
    auto old = QMSymbol::symbolWithCanvas(nullptr);
    old->setValueForKey(qm::Value(4.0), "VIRTUAL__placeholder");
    QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(old);
    // Both strings are 20 bytes long, so the replacement leaves the layout of the archive intact.
    data.replace("VIRTUAL__placeholder", "VIRTUAL_count__value");
    for (int version : {22000, 22001}) {
        // Read anew for each version, because migration changes the symbol in place.
        auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMSymbol>();
        back->migrateFromVersion(version);
        const QString expected = version == 22000 ? "VIRTUAL__count" : "VIRTUAL_count__value";
        ASSERT_EQ(back->virtualProperties().count(expected), 1u) << version;
        EXPECT_EQ(back->virtualProperties().at(expected).toDouble(), 4);
        // The old key must be gone after migration, not kept beside the new one.
        EXPECT_EQ(back->virtualProperties().size(), 1u);
    }
}

// A new symbol has the flag on, but an archive without the key reads as off. The key is hidden by
// changing its last letter, which keeps its length.
TEST(QMSymbol, MissingShowSymbolInterfaceReadsOff)
{
    SymbolFixture f;
    auto s = QMSymbol::symbolWithCanvas(nullptr);
    QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(s);
    data.replace("showSymbolInterface", "showSymbolInterfacX");
    auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMSymbol>();
    EXPECT_FALSE(back->showSymbolInterface());
}

// Makes a parameter whose default is a library item. The item is shared and not copied, so the
// tests can compare pointers.
QMSymbolParameter::Ptr itemParameter(const QString &identifier, int type, const QMLibraryItemPtr &defaultItem)
{
    const QString key = "VIRTUAL__" + identifier;
    return QMSymbolParameter::symbolParameterWithIdentifier(
        identifier, nullptr, {QMGraphicAttribute::graphicAttributeWithName(key, identifier, type, {{key, "%@"}})}, {},
        qm::Value(defaultItem), {{key, qm::Value(defaultItem)}}, false);
}

// A canvas that other canvases can place as a symbol.
class ProviderCanvas : public FakeCanvas, public Provider {
public:
    using FakeCanvas::FakeCanvas;
};

// Item values take part in the library's bookkeeping. The symbol reports them as used, swaps them
// on request and looks for their counterparts when it is imported.
TEST(QMSymbolLibrary, ItemValuesAreUsedReplacedAndImported)
{
    SymbolFixture f;
    auto red = FakeItem::make("QMColor", "Red");
    auto blue = FakeItem::make("QMColor", "Blue");
    f.provider.parameters.push_back(itemParameter("tint", 5, red));
    f.symbol->setSymbolProviderID(f.provider.id);
    ASSERT_EQ(f.symbol->valueForKey("VIRTUAL__tint").toObject(), red);
    EXPECT_TRUE(f.symbol->usedLibraryItems().contains(red));

    f.document.m_undo->closeEventGroup();
    // Clears the history left by the setup, so canUndo answers for the replacement alone.
    f.document.m_undo->removeAllActions();
    // The arguments are the old item and then the new one. Blue is not in use yet, so no undo step
    // may be recorded.
    f.symbol->replaceLibraryItem(blue, red); // unused: nothing happens
    EXPECT_FALSE(f.document.m_undo->canUndo());
    f.symbol->replaceLibraryItem(red, blue);
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__tint").toObject(), blue);
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Change Symbol Attribute");
    EXPECT_FALSE(f.symbol->usedLibraryItems().contains(red));

    auto target = QMLibrary::library();
    // Another object with the same class name and name as the blue item. The import must switch to
    // this one, since it belongs to the target library.
    auto targetBlue = FakeItem::make("QMColor", "Blue");
    target->addLibraryItem(targetBlue);
    f.symbol->importToCanvas(&f.canvas, target.get(), nullptr, {});
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__tint").toObject(), targetBlue);
    // Values that are not library items pass through the import unchanged.
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__count").toDouble(), 3);

    // Replacing with null removes the property altogether and does not leave a null value behind.
    f.symbol->replaceLibraryItem(targetBlue, nullptr);
    EXPECT_EQ(f.symbol->virtualProperties().count("VIRTUAL__tint"), 0u);
    EXPECT_FALSE(f.symbol->usedLibraryItems().contains(targetBlue));
}

// Importing a symbol into a canvas that its provider is, or that its provider uses, would make the
// canvas contain itself. The symbol then drops its provider ID but still moves to the target
// canvas.
TEST(QMSymbolLibrary, ImportLetsGoOfProvidersThatWouldPlaceTheSymbolInItself)
{
    SymbolFixture f;
    ProviderCanvas target(&f.document);
    target.id = QMSymbolProviderID::symbolProviderIDWithIdentifier("screen", "Screen", QString());
    Provider wrapper;
    wrapper.id = QMSymbolProviderID::symbolProviderIDWithIdentifier("wrapper", "Wrapper", QString());
    // The wrapper leads to the target through one step, so comparing the provider with the target
    // directly would not be enough.
    wrapper.uses = {&target};
    f.document.providers = {&f.provider, &target, &wrapper};
    struct Case {
        Provider *placed;
        bool kept;
    } cases[] = {{&target, false}, {&wrapper, false}, {&f.provider, true}};
    // The target itself and the wrapper lose the provider. The badge, which has no link to the
    // target, keeps it.
    for (const Case &c : cases) {
        auto s = QMSymbol::symbolWithCanvas(&f.canvas);
        s->setSymbolProviderID(c.placed->id);
        s->importToCanvas(&target, f.document.m_library.get(), nullptr, {});
        EXPECT_EQ(s->canvas(), &target);
        EXPECT_EQ(s->symbolProviderID() != nullptr, c.kept) << c.placed->id->identifier().toStdString();
    }
}

// The symbol sits two groups deep and the notices go to the outer group, so each effect below
// shows that both groups passed the notice on.
TEST(QMSymbolLibrary, GroupsPassProviderNoticesToTheirSymbols)
{
    SymbolFixture f;
    auto outer = QMGroup::groupWithCanvas(&f.canvas);
    auto inner = QMGroup::groupWithCanvas(&f.canvas);
    outer->addGraphic(inner);
    auto s = QMSymbol::symbolWithCanvas(&f.canvas);
    inner->addGraphic(s);
    s->setSymbolProviderID(f.provider.id);
    s->setValueForKey(qm::Value(5.0), "VIRTUAL__count");

    Provider other;
    other.id = QMSymbolProviderID::symbolProviderIDWithIdentifier("other", "Other", QString());
    // The counter tells whether the symbol announced a change. A provider it does not use must
    // leave the counter alone, and the removal of its own provider must raise it.
    const int before = f.canvas.willChanges;
    outer->didAddSymbolProvider(&other);
    EXPECT_EQ(f.canvas.willChanges, before);
    outer->didRemoveSymbolProvider(&f.provider);
    EXPECT_GT(f.canvas.willChanges, before);

    // A renamed provider: the symbol follows it and keeps its values.
    const auto oldID = f.provider.id;
    f.provider.id = QMSymbolProviderID::symbolProviderIDWithIdentifier("medal", "Medal", QString());
    outer->didChangeSymbolProviderOldID(*oldID, f.provider.id);
    EXPECT_EQ(s->symbolProviderID(), f.provider.id);
    EXPECT_EQ(s->valueForKey("VIRTUAL__count").toDouble(), 5);

    // A renamed parameter moves its value.
    outer->didChangeSymbolProviderOldParameterIdentifier("count", "total");
    EXPECT_EQ(s->virtualProperties().count("VIRTUAL__count"), 0u);
    EXPECT_EQ(s->valueForKey("VIRTUAL__total").toDouble(), 5);

    // A changed provider fills in its new parameter's default.
    f.provider.parameters.push_back(numberParameter("size", 2));
    outer->symbolProvidersDidChange({&f.provider});
    EXPECT_EQ(s->valueForKey("VIRTUAL__size").toDouble(), 2);
}

} // namespace

namespace {

// Makes the parameter that describes the symbol's frame. It has no attributes and no defaults,
// just lower limits for width and height, and its last argument marks it as the frame.
QMSymbolParameter::Ptr frameParameter(double minWidth, double minHeight)
{
    return QMSymbolParameter::symbolParameterWithIdentifier(
        "frame", nullptr, {},
        {{"VIRTUAL__frame__width", QMLimit::limitWithMinMax(minWidth, 1000)},
         {"VIRTUAL__frame__height", QMLimit::limitWithMinMax(minHeight, 1000)}},
        qm::Value(), {}, true);
}

// The provider's frame limits replace the graphic's own minimum of 0.001 as soon as the symbol has
// the provider.
TEST(QMSymbol, FrameLimitsSetTheMinimalSize)
{
    SymbolFixture f;
    f.provider.parameters.push_back(frameParameter(20, 30));
    // Without a provider: the graphic's own minimum.
    EXPECT_EQ(f.symbol->minimalValidSizeByInvalidatingForProposedRect({0, 0, 5, 5}), qm::Size(0.001, 0.001));
    f.symbol->setSymbolProviderID(f.provider.id);
    // The limits are inclusive: 20 x 30 is valid, while a width of 19 or a height of 29 is enough
    // to make the symbol invalid. The returned minimum is 20 x 30 each time, whatever size is
    // proposed.
    struct Case {
        qm::Rect proposed;
        bool invalid;
    } cases[] = {{{0, 0, 50, 50}, false}, {{0, 0, 19, 50}, true}, {{0, 0, 50, 29}, true}, {{0, 0, 20, 30}, false}};
    for (const Case &c : cases) {
        // Empties the canvas's record, so a mark from the case before cannot influence this one.
        f.canvas.invalid.clear();
        EXPECT_EQ(f.symbol->minimalValidSizeByInvalidatingForProposedRect(c.proposed), qm::Size(20, 30));
        EXPECT_EQ(f.symbol->isInvalid(), c.invalid) << c.proposed.size.width << " x " << c.proposed.size.height;
    }
    // The frame is the symbol's own rectangle, not a virtual property.
    f.symbol->setFrame({0, 0, 40, 60});
    EXPECT_EQ(f.symbol->currentValueOfParameter(*f.provider.parameters.back()).toRect(), qm::Rect(0, 0, 40, 60));
    // Still the attributes of count and spot, since the frame parameter brings none.
    EXPECT_EQ(f.symbol->virtualAttributes().size(), 2u);
}

// Renames are followed by exact identifier or ID. A parameter with several parts moves all its
// keys, and values of other parameters stay where they are.
TEST(QMSymbol, RenamedParameterAndProviderAreFollowed)
{
    SymbolFixture f;
    f.symbol->setSymbolProviderID(f.provider.id);
    f.symbol->setValueForKey(qm::Value(4.0), "VIRTUAL__count");
    f.symbol->setValueForKey(qm::Value(8.0), "VIRTUAL__spot__x");
    // "spo" is a prefix of "spot" but not the parameter: its keys stay.
    f.symbol->didChangeSymbolProviderOldParameterIdentifier("spo", "place");
    EXPECT_EQ(f.symbol->virtualProperties().count("VIRTUAL__spot__x"), 1u);
    f.symbol->didChangeSymbolProviderOldParameterIdentifier("spot", "place");
    EXPECT_EQ(f.symbol->virtualProperties().count("VIRTUAL__spot__x"), 0u);
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__place__x").toDouble(), 8);
    // The y part was never set by hand, so its default of 2 has to move along with the edited x.
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__place__y").toDouble(), 2);
    EXPECT_EQ(f.symbol->valueForKey("VIRTUAL__count").toDouble(), 4);

    const auto renamed = QMSymbolProviderID::symbolProviderIDWithIdentifier("badge2", "Badge 2", QString());
    const auto other = QMSymbolProviderID::symbolProviderIDWithIdentifier("other", "Other", QString());
    // The old ID is not the one this symbol uses, so the notice must leave its provider alone.
    f.symbol->didChangeSymbolProviderOldID(*other, renamed);
    EXPECT_TRUE(f.symbol->symbolProviderID()->isEqual(*f.provider.id));
    f.symbol->didChangeSymbolProviderOldID(*f.provider.id, renamed);
    EXPECT_TRUE(f.symbol->symbolProviderID()->isEqual(*renamed));
}

} // namespace
