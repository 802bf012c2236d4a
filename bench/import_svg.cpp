// A generated SVG file of 10,000 path elements (lines, curves, arcs; fills and strokes)
// imported into a new canvas to the end of its import sequence (parse, graphics, library
// colours, canvas placement), beside rsvg-convert rendering the same file to PNG.
// Compare the wall-clock time per iteration of BM_ImportSVG and BM_RsvgConvert.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <random>

#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "import/QMImportSequence.h"
#include "import/QMImporter.h"
#include "import/svg/QMSVGImporter.h"
#include "platform/UserDefaults.h"

namespace {

// Also the factor for items per second in both benchmarks, so their rates read as paths per
// second.
constexpr int kPaths = 10'000;
constexpr double kSide = 2000;

QByteArray generatedFile()
{
    // The fixed seed repeats the same file on every run of one build. Another standard library or
    // compiler may give other numbers, because the distributions and the order in which call
    // arguments draw are not fixed by the language.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, kSide), step(-60, 60), unit(0, 1);
    // Fixed notation with two decimals, with a point as separator whatever the locale.
    auto n = [](double v) { return QString::number(v, 'f', 2); };
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\">\n").arg(kSide);
    for (int i = 0; i < kPaths; ++i) {
        const double x = pos(rng), y = pos(rng);
        QString d = QStringLiteral("M%1 %2").arg(n(x), n(y));
        // The shape follows i % 4 and the paint i % 3, so all twelve pairs occur. Path 7 is a
        // closed outline of horizontal and vertical lines (case 3) with a fill and no stroke
        // (remainder 1).
        switch (i % 4) {
        case 0: d += QStringLiteral(" l%1 %2 l%3 %4 z").arg(n(step(rng)), n(step(rng)), n(step(rng)), n(step(rng))); break;
        // This form of arg() takes at most nine strings, so the tenth number needs a second call.
        // Qt reads %10 as one marker, not as %1 followed by a zero.
        case 1:
            d += QStringLiteral(" c%1 %2 %3 %4 %5 %6 s%7 %8 %9 %10")
                     .arg(n(step(rng)), n(step(rng)), n(step(rng)), n(step(rng)), n(step(rng)), n(step(rng)),
                          n(step(rng)), n(step(rng)), n(step(rng)))
                     .arg(n(step(rng)));
            break;
        // The end point is random while the radii stay 30 and 20; where they are too small to
        // reach it, SVG scales them up. The final t mirrors the control point of the q before it.
        case 2: d += QStringLiteral(" a30 20 15 1 1 %1 %2 q20 -30 40 0 t40 0").arg(n(step(rng)), n(step(rng))); break;
        default: d += QStringLiteral(" h%1 v%2 h%3 z").arg(n(step(rng)), n(step(rng)), n(step(rng))); break;
        }
        // Padded to six hex digits, since a shorter number would not be the same colour: 0.5 gives
        // 7fffff, and 255 gives 0000ff.
        const QString colour = QStringLiteral("#%1").arg(int(unit(rng) * 0xffffff), 6, 16, QLatin1Char('0'));
        const QString paint = i % 3 == 0 ? QStringLiteral("fill=\"none\" stroke=\"%1\" stroke-width=\"2\"").arg(colour)
                              : i % 3 == 1 ? QStringLiteral("fill=\"%1\"").arg(colour)
                                           : QStringLiteral("fill=\"%1\" stroke=\"#000\"").arg(colour);
        svg += QStringLiteral("<path d=\"%1\" %2/>\n").arg(d, paint);
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

const QByteArray &file()
{
    // Generated on the first call and kept, so both benchmarks work on identical bytes.
    static const QByteArray bytes = generatedFile();
    return bytes;
}

void BM_ImportSVG(benchmark::State &state)
{
    // Installed first, because the next line registers the defaults in the current store.
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
    QMImporter::registerStandardImporters();
    QMSVGImporter::registerImporterClass();
    for (auto _ : state) {
        state.PauseTiming();
        auto document = QMDocument::makeDocument();
        document->undoManager()->closeEventGroup();
        state.ResumeTiming();
        QMImporter::importData(file(), QMSVGImporter::mainUTI(), *document, nullptr, {}, nullptr);
        // Runs the queued import steps to their end while the clock is still going.
        QMImportSequence::processEventsUntilIdle(600'000);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_ImportSVG)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RsvgConvert(benchmark::State &state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (program.isEmpty()) {
        state.SkipWithError("rsvg-convert is missing");
        return;
    }
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.svg")));
    in.open(QIODevice::WriteOnly);
    in.write(file());
    // Closing flushes the data to disk, where the child process reads it.
    in.close();
    for (auto _ : state) {
        QProcess process;
        // Process start, reading and PNG encoding all count towards the time.
        process.start(program, {QStringLiteral("-o"), dir.filePath(QStringLiteral("out.png")), in.fileName()});
        process.waitForFinished(600'000);
    }
    state.SetItemsProcessed(state.iterations() * kPaths);
}
BENCHMARK(BM_RsvgConvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Created before the benchmarks, which need it for queued import work.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
