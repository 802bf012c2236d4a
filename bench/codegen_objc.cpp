// The live code of the editor: one property change on a canvas of 5,000 mixed graphics (paths
// with gradients and shadows, ovals, text, groups), from the setter through the document's
// change batch until the code pane has the new iOS Objective-C text (in pieces where a change of
// length was spliced in: the pane's view joins them on a worker), beside drawing the same
// canvas once into a bitmap with its render snapshot (in the first three passes of the loop,
// as each takes hundreds of times an update). Both are timed in the thread's CPU time, which a
// loaded machine disturbs least (both run on this thread); the counter "ratio" is the mean update
// time over the mean drawing time, and the update should take at most a tenth of the drawing. The corner radius alternates between 1 and 2, or (argument 1)
// goes round 1, 2.5 and 3.25, so that each update's text differs in length from those of the
// two updates before it and everything after the edited graphic moves. The second argument 1
// puts all 5,000 graphics straight into the canvas, as an import of a file without groups does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "ThreadTime.h"
#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMRenderers.h"
#include "codegen/core/QMCodeDocumentGenerator.h"
#include "codegen/core/QMCodeFragmentCache.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "document/QMCanvas.h"
#include "document/QMCodeViewInterface.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/DrawingContext.h"
#include "platform/UserDefaults.h"

namespace {

constexpr double kCanvasSide = 1000;
constexpr int kGroupCount = 200;
constexpr int kMembersPerGroup = 24; // with the groups, 5,000 graphics

// What the code pane keeps of each update on this thread: the main text it shows, as the
// document hands it over.
class CodePaneModel : public QMCodeViewInterface {
public:
    bool isFirstResponder() const override { return false; }
    void setCode(const QMGeneratedCode &code) override
    {
        text = code.mainText().value_or(qm::SplicedText());
        ++updates;
    }
    qm::SplicedText text;
    long updates = 0;
};

struct LiveCanvas {
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> canvas;
    std::shared_ptr<QMRectangle> edited;
    QMGroup::Graphics everything;
};

QMPathGraphic::Ptr mixedGraphic(int i, QMCanvas &canvas, QMLibrary &library, const std::vector<QMLibraryItemPtr> &colors,
                                const std::vector<QMLibraryItemPtr> &gradients,
                                const std::vector<QMLibraryItemPtr> &shadows, const qm::Rect &frame)
{
    const auto color = [&](int n) { return colors[size_t(n) % colors.size()]; };
    QMPathGraphic::Ptr g;
    switch (i % 6) {
    case 0: // gradient, shadow and stroke
        g = QMRectangle::rectangleWithCanvas(&canvas);
        g->setFill(gradients[size_t(i) % gradients.size()]);
        g->setFillGradientAngle(-90);
        g->setFillOuterShadow(shadows[size_t(i) % shadows.size()]);
        g->setStrokeColor(color(i + 5));
        g->setStrokeWidth(2);
        break;
    case 1:
        g = QMOval::ovalWithCanvas(&canvas);
        g->setFill(color(i));
        break;
    case 2: // text
        g = QMRectangle::rectangleWithCanvas(&canvas);
        g->setFill(color(i));
        g->setText(QStringLiteral("Label %1").arg(i));
        g->setFontSize(12);
        g->setFontColor(color(i + 3));
        break;
    case 3:
        g = QMStar::starWithCanvas(&canvas);
        g->setFill(gradients[size_t(i) % gradients.size()]);
        g->setFillGradientType(1);
        g->setFillInnerShadow(shadows[size_t(i) % shadows.size()]);
        break;
    case 4: {
        qm::BezierPath zigzag;
        zigzag.moveTo(frame.origin);
        zigzag.lineTo(qm::Point(frame.midX(), frame.maxY()));
        zigzag.curveTo(qm::Point(frame.maxX(), frame.minY()), qm::Point(frame.maxX(), frame.maxY()),
                       qm::Point(frame.midX(), frame.minY()));
        g = QMBezier::bezierWithBezierPath(zigzag, &canvas);
        g->setFill(library.nullItem());
        g->setStrokeColor(color(i));
        g->setStrokeWidth(3);
        g->setStrokeShadow(shadows[size_t(i) % shadows.size()]);
        break;
    }
    default:
        g = QMOval::ovalWithCanvas(&canvas);
        g->setFill(gradients[size_t(i) % gradients.size()]);
        g->setFillGradientType(0);
        break;
    }
    if (i % 6 != 4)
        g->setFrame(frame);
    return g;
}

LiveCanvas makeLiveCanvas(bool flat)
{
    setUpDocumentsThatDraw();
    QMCodeDocumentGenerator::install();
    QMCodeIOSObjectiveC::install();

    LiveCanvas live;
    live.document = QMDocument::makeDocument();
    live.document->setOperatingSystem(2);
    live.canvas = live.document->allCanvases().front();
    QMCanvas &canvas = *live.canvas;
    QMLibrary &library = *live.document->library();
    live.document->undoManager()->disableUndoRegistration();
    live.document->beginChanges();
    canvas.setBounds(qm::Rect(0, 0, kCanvasSide, kCanvasSide));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(-20, kCanvasSide), size(10, 60), unit(0, 1);
    std::vector<QMLibraryItemPtr> colors, gradients, shadows;
    for (int i = 0; i < 16; ++i) {
        const double r = unit(rng), g = unit(rng), b = unit(rng), a = 0.5 + unit(rng) / 2;
        colors.push_back(library.addColorWithName(QStringLiteral("Color %1").arg(i), qm::Color::rgb(r, g, b, a)));
    }
    for (int i = 0; i < 8; ++i)
        gradients.push_back(library.addGradientWithName(QStringLiteral("Gradient %1").arg(i), colors[size_t(i)],
                                                        colors[size_t(i + 8)]));
    for (int i = 0; i < 4; ++i)
        shadows.push_back(library.addShadowWithName(QStringLiteral("Shadow %1").arg(i), colors[size_t(i)], 2, -2, 4, 0.6));

    static const char *const kinds[] = {"Panel", "Dot", "Label", "Star", "Curve", "Ball"};
    QMGroup::Graphics groups, everything;
    int number = 0;
    for (int g = 0; g < kGroupCount; ++g) {
        auto group = QMGroup::groupWithCanvas(&canvas);
        group->setName(QStringLiteral("Group %1").arg(g + 1));
        if (g % 4 == 0)
            group->setAlpha(0.8);
        if (g % 10 == 5)
            group->setShadow(shadows[size_t(g) % shadows.size()]);
        QMGroup::Graphics members;
        for (int m = 0; m < kMembersPerGroup; ++m, ++number) {
            const qm::Rect frame(pos(rng), pos(rng), size(rng), size(rng));
            auto graphic = mixedGraphic(number, canvas, library, colors, gradients, shadows, frame);
            // Named as a canvas names graphics drawn one after another.
            graphic->setName(QStringLiteral("%1 %2").arg(QLatin1String(kinds[number % 6])).arg(number + 1));
            members.push_back(graphic);
        }
        everything.insert(everything.end(), members.begin(), members.end());
        group->setShapesAndGroups(members);
        groups.push_back(group);
    }
    if (flat) {
        // As many graphics as with the groups: one more shape in place of each group.
        for (int g = 0; g < kGroupCount; ++g, ++number) {
            const qm::Rect frame(pos(rng), pos(rng), size(rng), size(rng));
            auto graphic = mixedGraphic(number, canvas, library, colors, gradients, shadows, frame);
            graphic->setName(QStringLiteral("%1 %2").arg(QLatin1String(kinds[number % 6])).arg(number + 1));
            everything.push_back(graphic);
        }
        for (const auto &group : groups)
            std::dynamic_pointer_cast<QMGroup>(group)->setShapesAndGroups({});
    }
    canvas.rootGroup()->setShapesAndGroups(flat ? everything : groups);
    // A new canvas is flipped, and there the frames above put the graphics below the canvas: the
    // drawing moves up as a whole, to begin where the frames begin.
    qm::Rect drawn = qm::Rect::null();
    for (const auto &graphic : everything)
        drawn = drawn.unionWith(graphic->asRectangularGraphic()->drawingRectInCanvasSpace());
    canvas.moveGraphics(qm::Point(0, -20 - drawn.minY()));
    live.everything = everything;
    live.document->endChanges();
    live.document->undoManager()->enableUndoRegistration();
    // A graphic in the middle of the drawing: in the grouped canvas its group is drawn with alpha.
    if (flat) {
        live.edited = std::dynamic_pointer_cast<QMRectangle>(everything[everything.size() / 2 / 6 * 6]);
    } else {
        auto middle = std::dynamic_pointer_cast<QMGroup>(groups[kGroupCount / 2]);
        live.edited = std::dynamic_pointer_cast<QMRectangle>(middle->shapesAndGroups()[0]);
    }
    return live;
}

void BM_LiveCodeUpdateAgainstDrawing(benchmark::State &state)
{
    LiveCanvas live = makeLiveCanvas(state.range(1) == 1);
    CodePaneModel pane;
    live.document->setCodeViewController(&pane);
    live.document->startObservingChanges();
    // Undo groups close by hand, one per change, as one per pass of the event loop.
    QMUndoManager &undo = *live.document->undoManager();
    undo.closeEventGroup();
    undo.setGroupsByEvent(false);

    double updateSeconds = 0, drawingSeconds = 0, keptInPlace = 0;
    constexpr int kDrawings = 3;
    int drawings = 0;
    const std::vector<double> radii = state.range(0) == 1 ? std::vector<double>{1, 2.5, 3.25} : std::vector<double>{1, 2};
    std::size_t step = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        undo.beginUndoGrouping();
        live.edited->setCornerRadius(radii[step++ % radii.size()]);
        undo.endUndoGrouping();
        // Edits closer than a slow update would join the next; each one is timed here.
        live.document->updateCodeIfNeeded();
        const double update = threadSeconds() - start;
        updateSeconds += update;
        if (const auto cache = std::dynamic_pointer_cast<QMCodeFragmentCache>(live.document->codeCache()))
            keptInPlace += double(cache->mainText().keptInPlaceInLastRun());

        // The drawing takes hundreds of times an update: a few of them give its time, so that
        // the default run ends within a minute.
        if (drawings < kDrawings) {
            start = threadSeconds();
            const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(live.canvas->renderer());
            auto bitmap = renderer->bitmapForRect(qm::Rect(0, 0, kCanvasSide, kCanvasSide), 1,
                                                  QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent);
            benchmark::DoNotOptimize(bitmap->pixels());
            drawingSeconds += threadSeconds() - start;
            ++drawings;
        }

        state.SetIterationTime(update);
        undo.removeAllActions();
    }
    live.document->setCodeViewController(nullptr);
    if (pane.updates != state.iterations() || pane.text.isEmpty())
        state.SkipWithError("expected one code update per change");
    // The drawing is only a measure when it draws the graphics (some hang over the edges).
    const qm::Rect bitmapRect(0, 0, kCanvasSide, kCanvasSide);
    const auto onCanvas = std::count_if(live.everything.begin(), live.everything.end(), [&](const QMGraphic::Ptr &g) {
        return g->asRectangularGraphic()->drawingRectInCanvasSpace().intersects(bitmapRect);
    });
    if (onCanvas < std::ptrdiff_t(live.everything.size()) * 3 / 4)
        state.SkipWithError("over a quarter of the graphics lie outside the drawn rectangle");
    const double n = double(state.iterations());
    state.counters["update_ms"] = updateSeconds / n * 1e3;
    const double drawing = drawings ? drawingSeconds / drawings : 0;
    state.counters["drawing_ms"] = drawing * 1e3;
    state.counters["ratio"] = updateSeconds / n / drawing;
    state.counters["characters"] = double(pane.text.size());
    // The share of the main text an update left where the update before last had put it.
    state.counters["kept_in_place"] = keptInPlace / n / double(std::max<qsizetype>(pane.text.size(), 1));
    state.counters["spliced"] = pane.text.isSpliced() ? 1 : 0;
}

} // namespace

// QM_BENCH_ITERATIONS=n runs exactly n changes (the first generates everything), for
// instruction counts under callgrind.
[[maybe_unused]] const bool kLiveCodeRegistered = [] {
    auto *bench = benchmark::RegisterBenchmark("BM_LiveCodeUpdateAgainstDrawing", BM_LiveCodeUpdateAgainstDrawing);
    bench->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->UseManualTime()->Unit(benchmark::kMillisecond);
    // One run of 300 changes a case: each run builds its canvas and draws it again.
    const char *iterations = std::getenv("QM_BENCH_ITERATIONS");
    bench->Iterations(iterations ? std::max(1, std::atoi(iterations)) : 300);
    return true;
}();
