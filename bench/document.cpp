// One property change of one graphic on a canvas of 5,000 graphics, from the setter through the
// change batch to the document's change notification. Naming under the generated languages'
// rules: the names of an import of 10,000 and 30,000 graphics handed out in one batch (with the
// heap the batch holds per name), and one name on a canvas of 5,000 graphics.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "codegen/core/QMIdentifiers.h"

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {

void setUpDocuments()
{
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
}

void propertyChangeToNotification(benchmark::State &state, bool selected)
{
    setUpDocuments();
    auto document = QMDocument::makeDocument();
    auto canvas = document->allCanvases().front();
    std::vector<QMRectangle::Ptr> rectangles;
    std::vector<QMGraphic::Ptr> graphics;
    // Built in one step without undo: adding 5,000 graphics one by one is not what is measured.
    document->undoManager()->disableUndoRegistration();
    document->beginChanges();
    document->beginMultipleNamesAdditionToNamespace(canvas.get());
    for (int i = 0; i < 5000; ++i) {
        auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
        rectangle->setX((i % 100) * 12);
        rectangle->setY((i / 100) * 12);
        rectangles.push_back(rectangle);
        graphics.push_back(rectangle);
    }
    canvas->rootGroup()->setShapesAndGroups(graphics);
    document->endMultipleNamesAddition();
    if (selected)
        canvas->setSelection({rectangles[2500]});
    document->endChanges();
    document->undoManager()->enableUndoRegistration();
    // Undo groups close by hand, one per change, as one per pass of the event loop.
    QMUndoManager &undo = *document->undoManager();
    undo.closeEventGroup();
    undo.setGroupsByEvent(false);

    long notifications = 0;
    qm::NotificationCenter::ScopedObserver observer(qm::NotificationCenter::defaultCenter(),
                                                    QMDocumentDidChangeNotification, document.get(),
                                                    [&notifications](const qm::Notification &) { ++notifications; });
    double radius = 1;
    for (auto _ : state) {
        undo.beginUndoGrouping();
        rectangles[2500]->setCornerRadius(radius);
        undo.endUndoGrouping();
        radius = radius == 1 ? 2 : 1;
        state.PauseTiming();
        undo.removeAllActions();
        state.ResumeTiming();
    }
    if (notifications != state.iterations())
        state.SkipWithError("expected one notification per change");
}

void BM_PropertyChangeOnCanvasOf5000(benchmark::State &state)
{
    propertyChangeToNotification(state, false);
}
void BM_PropertyChangeOfSelectedGraphicOnCanvasOf5000(benchmark::State &state)
{
    propertyChangeToNotification(state, true);
}

// The ids of a drawing as an editor leaves them: unique ones, the default names again and
// again, and names that meet only through their forms ("shape" and "shape Text").
QString proposalOfGraphic(int i)
{
    switch (i % 4) {
    case 0: return QStringLiteral("Path");
    case 1: return QStringLiteral("path %1").arg(i);
    case 2: return i % 8 == 2 ? QStringLiteral("shape %1").arg(i / 8) : QStringLiteral("shape %1 Text").arg(i / 8);
    default: return QStringLiteral("Layer %1 Copy").arg(i % 997);
    }
}

void BM_NamingABatchOfGraphics(benchmark::State &state)
{
    setUpDocuments();
    QMIdentifiers::installRules();
    const int count = int(state.range(0));
    QStringList proposals;
    for (int i = 0; i < count; ++i)
        proposals << proposalOfGraphic(i);
    double heapPerName = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = QMDocument::makeDocument();
        auto canvas = document->allCanvases().front();
        const size_t heapBefore = mallinfo2().uordblks;
        state.ResumeTiming();
        document->beginMultipleNamesAdditionToNamespace(canvas.get());
        for (const QString &proposal : std::as_const(proposals))
            benchmark::DoNotOptimize(document->firstAvailableNameForProposedName(proposal, QStringLiteral("Shape"), canvas.get()));
        state.PauseTiming();
        heapPerName = (double(mallinfo2().uordblks) - double(heapBefore)) / count;
        state.ResumeTiming();
        document->endMultipleNamesAddition();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["heap bytes per name"] = heapPerName;
}

void BM_NamingOneGraphicOnCanvasOf5000(benchmark::State &state)
{
    setUpDocuments();
    QMIdentifiers::installRules();
    auto document = QMDocument::makeDocument();
    auto canvas = document->allCanvases().front();
    document->undoManager()->disableUndoRegistration();
    std::vector<QMGraphic::Ptr> graphics;
    document->beginMultipleNamesAdditionToNamespace(canvas.get());
    for (int i = 0; i < 5000; ++i) {
        auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
        rectangle->setName(document->firstAvailableNameForProposedName(proposalOfGraphic(i), QStringLiteral("Shape"), canvas.get()));
        graphics.push_back(rectangle);
    }
    canvas->rootGroup()->setShapesAndGroups(graphics);
    document->endMultipleNamesAddition();
    for (auto _ : state)
        benchmark::DoNotOptimize(document->firstAvailableNameForProposedName(QStringLiteral("Path"), QStringLiteral("Shape"), canvas.get()));
}

} // namespace

BENCHMARK(BM_NamingABatchOfGraphics)->Arg(10'000)->Arg(30'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamingOneGraphicOnCanvasOf5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertyChangeOnCanvasOf5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertyChangeOfSelectedGraphicOnCanvasOf5000)->Unit(benchmark::kMicrosecond);
