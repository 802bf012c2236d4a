// A 100-frame animated GIF of a canvas (drawing every frame and encoding it) beside ImageMagick
// making the same animation from the sequence's PNG frames (`convert -delay 5 -loop 0`). Both
// in wall-clock time, since convert runs as a child process; the counter `ratio` is ours over
// convert's, and the goal is at most 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMRenderers.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "export/QMCanvasExporterGIF.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSequenceGIF.h"
#include "export/QMExportCommands.h"
#include "export/QMExporters.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/UserDefaults.h"

namespace {

constexpr int kFrames = 100;

// A 240 × 120 canvas exported at 2×: a bar and a circle driven by one number parameter over a
// gradient-free flat background.
struct Animation {
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMCanvas> canvas;
    std::shared_ptr<QMVariable> variable;

    // The registrations come first, then the document with one number variable, to which a
    // property of each graphic is bound by an expression. No frame is drawn here; the sequence
    // exporters do that by stepping the variable.
    Animation()
    {
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        QMDocument::registerArchiveClasses();
        QMRenderers::install();
        QMBytecodeSymbolCompiler::install();
        QMExporters::install();
        QMExportCommands::install();
        document = QMDocument::makeDocument();
        canvas = document->allCanvases().front();
        variable = document->library()->addVariableWithName(QStringLiteral("phase"), QMVariableKindNumber);
        variable->setUsage(QMLibraryItemUsageParameter);
        const auto ink = document->library()->addColorWithName(QStringLiteral("Ink"), qm::Color{0.1, 0.3, 0.8, 1});
        // Takes the graphic's present providers, sets the entry for key and hands the whole map
        // back, so bindings to other properties are kept.
        const auto bind = [](const std::shared_ptr<QMGraphic> &graphic, const char *key, const char *expression) {
            std::optional<PLError> error;
            auto providers = graphic->propertyValueProviders();
            providers[QString::fromLatin1(key)] =
                QMValueProviderExpression::providerWithExpression(expression, graphic.get(), error);
            graphic->setPropertyValueProviders(providers);
        };
        auto bar = QMRectangle::rectangleWithCanvas(canvas.get());
        bar->setFrame(qm::Rect(0, 0, 10, 30));
        bar->setAnchor(qm::Point(10, 10));
        bar->setFill(ink);
        // The bar grows from a width of 10 at phase 0 to 210 at phase 100.
        bind(bar, "displayWidth", "10 + phase * 2");
        canvas->rootGroup()->addGraphic(bar);
        auto dot = QMOval::ovalWithCanvas(canvas.get());
        dot->setFrame(qm::Rect(0, 0, 40, 40));
        dot->setAnchor(qm::Point(10, 60));
        dot->setFill(ink);
        // The circle travels from x = 10 at phase 0 to x = 190 at phase 100.
        bind(dot, "displayX", "10 + phase * 1.8");
        canvas->rootGroup()->addGraphic(dot);
    }

    // Sequence decides how the frames are put together, Frame how a single one is exported. The
    // GIF and the PNG sequence both come from here with the same settings, so convert works from
    // the same animation as our exporter.
    template <class Sequence, class Frame>
    std::shared_ptr<Sequence> sequence() const
    {
        return QMCanvasExporterSequence::sequenceWithSuffix<Sequence, Frame>(QString(QLatin1String("")), 2, 0,
                                                                             variable, 0, 100, kFrames, 3);
    }
};

Animation &animation()
{
    // Built on first use and shared afterwards, so the GIF and the PNG frames come from one
    // canvas.
    static Animation shared;
    return shared;
}

// Returns the seconds of one GIF export and stores the size of its first file in bytes, or 0 if
// there is none.
double secondsOfOurGif(qint64 *bytes)
{
    Animation &a = animation();
    const auto gif = a.sequence<QMCanvasExporterSequenceGIF, QMCanvasExporterGIF>();
    const auto renderer = a.document->renderer();
    // The exporter and the renderer exist before the clock starts, so only the drawing and
    // encoding of the frames is timed. The result stays in memory; no file is written.
    QElapsedTimer timer;
    timer.start();
    const QMExportResources files = gif->resourcesForCanvas(*a.canvas, *renderer, nullptr);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    *bytes = files.empty() ? 0 : files.begin()->second.size();
    return seconds;
}

// Runs convert once over the folder's PNG frames and returns the seconds taken, with the size of
// the GIF in bytes.
double secondsOfConvert(const QString &framesFolder, qint64 *bytes)
{
    // These settings stand ahead of the input files because convert applies them to images read
    // after them. A delay of 5 hundredths of a second is 20 frames per second, and loop 0 repeats
    // without end.
    QStringList arguments = {QStringLiteral("-delay"), QStringLiteral("5"), QStringLiteral("-loop"), QStringLiteral("0")};
    // Sorting by name gives the order of the frames. The filter leaves out out.gif, which an
    // earlier iteration has left in the same folder.
    QStringList frames = QDir(framesFolder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QString &frame : frames)
        arguments << QDir(framesFolder).filePath(frame);
    const QString out = QDir(framesFolder).filePath(QStringLiteral("out.gif"));
    arguments << out;
    // Started before the process, so the program's start, the reading of the PNGs and the writing
    // of the GIF all count.
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("/usr/bin/convert"), arguments);
    // -1 waits without a time limit; the default would give up after 30 seconds.
    process.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    *bytes = QFileInfo(out).size();
    return seconds;
}

void BM_GifSequenceBesideConvert(benchmark::State &state)
{
    // The PNG frames convert starts from, written once by the PNG sequence of the same animation.
    QTemporaryDir folder;
    Animation &a = animation();
    const auto png = a.sequence<QMCanvasExporterSequence, QMCanvasExporterPNG>();
    for (const auto &[name, data] : png->resourcesForCanvas(*a.canvas, *a.document->renderer(), nullptr)) {
        // The file closes at the end of each pass, so its data is written out before convert reads
        // it.
        QFile file(QDir(folder.path()).filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
    }
    double ours = 0, theirs = 0;
    qint64 ourBytes = 0, theirBytes = 0;
    // Both sides run in turn within one iteration, so a change in the machine's load tends to
    // touch both.
    for (auto _ : state) {
        const double o = secondsOfOurGif(&ourBytes);
        const double t = secondsOfConvert(folder.path(), &theirBytes);
        ours += o;
        theirs += t;
        // Only our time becomes the benchmark's reported time; convert's appears in the counters.
        state.SetIterationTime(o);
    }
    const double n = double(state.iterations());
    state.counters["ours_s"] = ours / n;
    state.counters["convert_s"] = theirs / n;
    // Below 1 means ours is faster: 4 s against 5 s gives 0.8. The check avoids a division by
    // zero.
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["ours_bytes"] = double(ourBytes);
    state.counters["convert_bytes"] = double(theirBytes);
}
// UseManualTime makes the library take the time from SetIterationTime. The count is fixed at 5
// because one iteration makes two whole animations.
BENCHMARK(BM_GifSequenceBesideConvert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
