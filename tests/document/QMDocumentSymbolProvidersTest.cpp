// The document's canvases as symbol providers: lookup through the cache, the providers a canvas
// may use without a cycle, the refresh order of the batch end with real symbols, and the index
// of canvases holding symbols.
#include "DocumentTestSupport.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "graphics/QMGroup.h"
#include "graphics/QMSymbol.h"
#include "document/QMUndoManager.h"
#include "platform/Logger.h"

namespace {

// The fixture makes one desk with canvases A, B and C, and show links them: a canvas that holds a
// symbol of another depends on it. On these small graphs the tests check lookup by key, the
// permitted providers, the refresh order and the index of canvases holding symbols. Expected
// results are worked out by hand or, for the index, by walking every canvas. Undo and change
// batches are driven as well, since the answers must stay right after them.
class QMDocumentSymbolProvidersTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = QMDocument::makeDocument();
        desk = document->desks().front();
        // The new document's desk already has a canvas, which becomes A; adding B and C then gives
        // the document order A, B, C that the tests rely on.
        a = desk->canvases().front();
        a->setName("A");
        b = QMCanvas::canvasWithDesk(desk.get());
        b->setName("B");
        c = QMCanvas::canvasWithDesk(desk.get());
        c->setName("C");
        desk->addCanvas(b);
        desk->addCanvas(c);
    }
    // The canvas places the provider through a symbol.
    static void show(const std::shared_ptr<QMCanvas> &canvas, const std::shared_ptr<QMCanvas> &provider)
    {
        auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
        // Set before the symbol joins the canvas, so the canvas already sees the finished link
        // when the graphic is added.
        symbol->setSymbolProviderID(provider->symbolProviderID());
        canvas->rootGroup()->addGraphic(symbol);
    }
    static std::ptrdiff_t indexOf(const QMDocument::CanvasList &list, const std::shared_ptr<QMCanvas> &canvas)
    {
        // A missing canvas gives list.size(), which would pass as a position after all the others,
        // so callers check the length of the list first.
        return std::find(list.begin(), list.end(), canvas) - list.begin();
    }

    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMDesk> desk;
    std::shared_ptr<QMCanvas> a, b, c;
};

TEST_F(QMDocumentSymbolProvidersTest, LookupFollowsAvailabilityAndNames)
{
    EXPECT_EQ(document->symbolProviderCanvases(), (QMDocument::CanvasList{a, b, c}));
    // A copy of the key as it is now. The key follows the canvas name, so after the rename to
    // Badge this one must find nothing while a newly fetched key works.
    const QString key = b->symbolProviderID()->key();
    // Looked up once before anything changes, so an answer wrongly kept in the cache would show in
    // the checks below.
    EXPECT_EQ(document->symbolProviderWithIDKey(key), b);
    EXPECT_EQ(document->symbolProviderWithID(*b->symbolProviderID()), b.get());
    b->setIsAvailableAsSymbol(false);
    EXPECT_EQ(document->symbolProviderWithIDKey(key), nullptr);
    EXPECT_EQ(document->allSymbolProviders(), (std::vector<QMSymbolProvider *>{a.get(), c.get()}));
    b->setIsAvailableAsSymbol(true);
    EXPECT_EQ(document->symbolProviderWithIDKey(key), b);
    b->setName("Badge");
    EXPECT_EQ(document->symbolProviderWithIDKey(key), nullptr);
    EXPECT_EQ(document->symbolProviderWithIDKey(b->symbolProviderID()->key()), b);
    // Canvases of a removed desk are no providers any more.
    auto other = document->addNewDesk();
    // This pointer keeps the canvas alive after its desk is removed, so the null answer below
    // comes from the document and not from a destroyed canvas.
    auto d = other->canvases().front();
    EXPECT_EQ(document->symbolProviderWithIDKey(d->symbolProviderID()->key()), d);
    document->removeDesk(other);
    EXPECT_EQ(document->symbolProviderWithIDKey(d->symbolProviderID()->key()), nullptr);
    EXPECT_EQ(document->symbolProviderWithIDKey("no such key"), nullptr);
}

TEST_F(QMDocumentSymbolProvidersTest, ValidProvidersExcludeTheCanvasAndItsUsers)
{
    show(b, a);         // B shows A
    show(c, b);         // C shows B, so A through B
    // A has no choices, since B shows it directly and C through B. B may use A but not C, which
    // shows B. C is shown by nobody, so both others are open to it.
    EXPECT_TRUE(document->validSymbolProvidersForCanvas(a.get()).empty());
    EXPECT_TRUE(document->validSymbolProvidersForCanvas(b.get()).hasSameElements({a}));
    EXPECT_TRUE(document->validSymbolProvidersForCanvas(c.get()).hasSameElements({a, b}));
}

TEST_F(QMDocumentSymbolProvidersTest, ProvidersAreRefreshedBeforeTheirUsers)
{
    // A depends on B and B on C, so the order must be C, B, A. That is the reverse of document
    // order, which therefore cannot pass by chance.
    show(a, b);
    show(b, c);
    show(c, c); // showing itself is no cycle
    qm::Logger::clear();
    const auto order = document->canvasesInDependencyOrder();
    EXPECT_FALSE(qm::Logger::messages().contains("circular dependency"));
    ASSERT_EQ(order.size(), 3u);
    EXPECT_LT(indexOf(order, c), indexOf(order, b));
    EXPECT_LT(indexOf(order, b), indexOf(order, a));

    ChangeRecorder recorder(document.get());
    c->setName("C2"); // B and A follow the renamed provider
    // The outer pair holds the batch open around the canvas change, so last() is the record
    // announced by endChanges and not the one from the rename.
    document->beginChanges();
    document->canvasWillChange(c.get());
    document->canvasDidChange(c.get());
    document->endChanges();
    EXPECT_TRUE(recorder.last().canvasesWithChangedContent.contains(c));
}

TEST_F(QMDocumentSymbolProvidersTest, CycleLogsAndRefreshesInDocumentOrder)
{
    show(a, b);
    show(b, a);
    qm::Logger::clear();
    // With A and B each needing the other first, no valid order exists; the answer falls back to
    // all canvases, including C, which is not in the cycle.
    EXPECT_EQ(document->canvasesInDependencyOrder(), document->allCanvases());
    EXPECT_TRUE(qm::Logger::messages().contains("circular dependency"));
    // The batch end survives it and announces the change once.
    ChangeRecorder recorder(document.get());
    // The direct call above has logged the cycle already. Clearing again makes the single message
    // counted below belong to the batch end.
    qm::Logger::clear();
    document->canvasWillChange(a.get());
    document->canvasDidChange(a.get());
    EXPECT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(qm::Logger::messages().count("circular dependency"), 1);
}

// The index of canvases holding symbols against a walk of every canvas, after each kind of
// change that adds, removes or moves a symbol or a canvas, and after their undo.
TEST_F(QMDocumentSymbolProvidersTest, CanvasesHoldingSymbolsFollowEveryChange)
{
    // Keeps the fixture's own setup off the undo stack, so each undo below meets only a step of
    // this test.
    resetUndo(*document);
    QMUndoManager &undo = *document->undoManager();
    auto walked = [this] {
        QMDocument::CanvasList holding;
        for (const auto &d : document->desks())
            for (const auto &canvas : d->canvases())
                if (!canvas->symbols().empty())
                    holding.push_back(canvas);
        return holding;
    };
    // One undo group for each change, so a single undo reverts all of it, for example both a new
    // canvas and the symbol placed on it.
    auto step = [&](const std::function<void()> &change) {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    };
    // Declared outside the steps because later ones need what earlier ones create: the group is
    // moved and the desk removed after the lambdas that made them have returned.
    QMGroup::Ptr nested;
    std::shared_ptr<QMDesk> other;
    // The steps build on one another and cannot be reordered, since an undo reverts whatever came
    // just before it. The holders go from none to B, then B and C; removing B's symbol leaves C,
    // and the undo brings B back. Moving the group gives A and B until that too is undone.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"nothing yet", [] {}},
        {"a symbol placed", [&] { step([&] { show(b, a); }); }},
        {"a symbol in a nested group", [&] {
             step([&] {
                 nested = QMGroup::groupWithCanvas(c.get());
                 // The empty group joins the canvas first and the symbol enters it afterwards, so
                 // the index has to notice a symbol arriving below the root group.
                 c->rootGroup()->addGraphic(nested);
                 auto symbol = QMSymbol::symbolWithCanvas(c.get());
                 symbol->setSymbolProviderID(a->symbolProviderID());
                 nested->addGraphic(symbol);
             });
         }},
        {"a symbol removed", [&] {
             // B holds exactly one symbol at this point, the one placed in the second step, so
             // front() is valid.
             step([&] { b->rootGroup()->removeGraphics({b->symbols().front().get()}); });
         }},
        {"its removal undone", [&] { undo.undo(); }},
        {"a group of symbols moved to another canvas", [&] {
             step([&] { desk->moveGraphics({nested}, c.get(), a.get()); });
         }},
        {"the move undone", [&] { undo.undo(); }},
        {"a canvas holding symbols deleted", [&] { step([&] { desk->deleteCanvas(b); }); }},
        {"the deletion undone", [&] { undo.undo(); }},
        {"a canvas showing a symbol added", [&] {
             step([&] {
                 auto added = QMCanvas::canvasWithDesk(desk.get());
                 desk->addCanvas(added);
                 show(added, a);
             });
         }},
        {"its addition undone", [&] { undo.undo(); }},
        {"and redone", [&] { undo.redo(); }},
        {"a new desk's canvas shows a symbol", [&] {
             step([&] {
                 other = document->addNewDesk();
                 show(other->canvases().front(), a);
             });
         }},
        {"that desk removed", [&] { step([&] { document->removeDesk(other); }); }},
        {"its removal undone", [&] { undo.undo(); }},
    };
    for (const auto &[name, change] : steps) {
        change();
        // Asked after each step and not just at the end, so a missed update is reported under the
        // name of the step that caused it.
        auto indexed = document->canvasesHoldingSymbols();
        auto expected = walked();
        // The index answers in key order while the walk follows desks and canvases, so the walk is
        // sorted by key before the lists are compared.
        std::sort(expected.begin(), expected.end(), [](const auto &l, const auto &r) { return l->key() < r->key(); });
        EXPECT_EQ(indexed, expected) << name;
    }
    // The walk saw symbols on every kind of canvas the steps made.
    EXPECT_EQ(document->canvasesHoldingSymbols().size(), 4u);
}

} // namespace
