// The document's canvases as symbol providers: lookup through the cache, the providers a canvas
// may use without a cycle, and the refresh order of the batch end with real symbols.
#include "DocumentTestSupport.h"

#include <algorithm>

#include "graphics/QMGroup.h"
#include "graphics/QMSymbol.h"
#include "platform/Logger.h"

namespace {

class QMDocumentSymbolProvidersTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = QMDocument::makeDocument();
        desk = document->desks().front();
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
        symbol->setSymbolProviderID(provider->symbolProviderID());
        canvas->rootGroup()->addGraphic(symbol);
    }
    static std::ptrdiff_t indexOf(const QMDocument::CanvasList &list, const std::shared_ptr<QMCanvas> &canvas)
    {
        return std::find(list.begin(), list.end(), canvas) - list.begin();
    }

    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMDesk> desk;
    std::shared_ptr<QMCanvas> a, b, c;
};

TEST_F(QMDocumentSymbolProvidersTest, LookupFollowsAvailabilityAndNames)
{
    EXPECT_EQ(document->symbolProviderCanvases(), (QMDocument::CanvasList{a, b, c}));
    const QString key = b->symbolProviderID()->key();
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
    EXPECT_TRUE(document->validSymbolProvidersForCanvas(a.get()).empty());
    EXPECT_TRUE(document->validSymbolProvidersForCanvas(b.get()).hasSameElements({a}));
    EXPECT_TRUE(document->validSymbolProvidersForCanvas(c.get()).hasSameElements({a, b}));
}

TEST_F(QMDocumentSymbolProvidersTest, ProvidersAreRefreshedBeforeTheirUsers)
{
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
    EXPECT_EQ(document->canvasesInDependencyOrder(), document->allCanvases());
    EXPECT_TRUE(qm::Logger::messages().contains("circular dependency"));
    // The batch end survives it and announces the change once.
    ChangeRecorder recorder(document.get());
    qm::Logger::clear();
    document->canvasWillChange(a.get());
    document->canvasDidChange(a.get());
    EXPECT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(qm::Logger::messages().count("circular dependency"), 1);
}

} // namespace
