// One property change of one graphic on a canvas of 5,000 graphics, from the setter through the
// change batch to the document's change notification.
#include <benchmark/benchmark.h>


#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {

void propertyChangeToNotification(benchmark::State &state, bool selected)
{
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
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

} // namespace

BENCHMARK(BM_PropertyChangeOnCanvasOf5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertyChangeOfSelectedGraphicOnCanvasOf5000)->Unit(benchmark::kMicrosecond);
