// The code pane after one changed line of a 5,000-line listing against the whole listing,
// side by side: the colouring alone (the pool thread's half of a job), and whole jobs of a
// code view, from the new source to the text in place; a changed line of a listing the size
// of a 10,000-path drawing's code (150,000 lines, a path name per shape); and that listing
// with most of it gone and back, as deleting everything and undoing it does, where counter
// `interface_ms` is the interface thread's own time per job.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QStringList>

#include "ThreadTime.h"
#include "codegen/core/QMHighlighter.h"
#include "ui/QMCodeView.h"

namespace {

constexpr int kLines = 5000;

// Drawing code as the Objective-C generator writes it, seven lines per shape.
QString listing(int changedShape = -1, int lineCount = kLines)
{
    QStringList lines;
    for (int i = 0; lines.size() < lineCount; ++i) {
        const QString path = QStringLiteral("rectangle%1Path").arg(i);
        lines << QStringLiteral("    //// Rectangle %1 Drawing").arg(i)
              << QStringLiteral("    UIBezierPath* %1 = [UIBezierPath bezierPathWithRect: CGRectMake(%2, %3.5, 100, "
                                "%4)];")
                     .arg(path)
                     .arg(i % 97)
                     .arg(i / 3)
                     .arg(i == changedShape ? 51.25 : 50.25)
              << QStringLiteral("    [fillColor setFill];") << QStringLiteral("    [%1 fill];").arg(path)
              << QStringLiteral("    [strokeColor setStroke];") << QStringLiteral("    %1.lineWidth = 1;").arg(path)
              << QStringLiteral("    [%1 stroke];").arg(path);
    }
    lines.resize(lineCount);
    return lines.join(u'\n');
}

// The listing's identifiers: the two colours and each shape's path.
QMCodeIdentifiers identifiersOfListing(int lineCount)
{
    QMCodeIdentifiers identifiers{QStringLiteral("fillColor"), QStringLiteral("strokeColor")};
    for (int i = 0; i < lineCount / 7 + 1; ++i)
        identifiers.insert(QStringLiteral("rectangle%1Path").arg(i));
    return identifiers;
}

const QMCodeIdentifiers kIdentifiers{QStringLiteral("fillColor"), QStringLiteral("strokeColor")};

void BM_ColourWholeListing(benchmark::State &state)
{
    const QString text = listing();
    for (auto _ : state)
        benchmark::DoNotOptimize(QMHighlighter::highlightedStringForString(text, QStringLiteral("m"), kIdentifiers));
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_ColourWholeListing)->Unit(benchmark::kMillisecond);

void BM_RecolourOneChangedLine(benchmark::State &state)
{
    const QString before = listing(), after = listing(357);
    for (auto _ : state) {
        const auto change =
            QMHighlighter::highlightedChangeForOldSource(before, after, QStringLiteral("m"), kIdentifiers);
        benchmark::DoNotOptimize(change);
        state.counters["replaced"] = double(change->rangeToReplace.length);
    }
}
BENCHMARK(BM_RecolourOneChangedLine)->Unit(benchmark::kMillisecond);

void waitUntilIdle(QMCodeView &view)
{
    if (!view.isHighlighting())
        return;
    QEventLoop loop;
    QObject::connect(&view, &QMCodeView::highlightingFinished, &loop, [&] {
        if (!view.isHighlighting())
            loop.quit();
    });
    loop.exec();
}

// A job of an empty view: the whole listing is coloured and put in place.
void BM_ViewShowsWholeListing(benchmark::State &state)
{
    const QString text = listing();
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<QMCodeView>();
        view->resize(600, 400);
        view->show();
        state.ResumeTiming();
        view->setSource(text, QStringLiteral("m"), kIdentifiers);
        waitUntilIdle(*view);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewShowsWholeListing)->Unit(benchmark::kMillisecond);

// Jobs of a view showing the first text, for the second and the first alternately; counter
// `interface_ms` is the interface thread's own time per job.
void showAlternately(benchmark::State &state, const QString (&texts)[2], const QMCodeIdentifiers &identifiers)
{
    QMCodeView view;
    view.resize(600, 400);
    view.show();
    view.setSource(texts[0], QStringLiteral("m"), identifiers);
    waitUntilIdle(view);
    int next = 1;
    double interface = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        view.setSource(texts[next], QStringLiteral("m"), identifiers);
        waitUntilIdle(view);
        interface += threadSeconds() - start;
        next = 1 - next;
    }
    state.counters["interface_ms"] = interface / double(state.iterations()) * 1e3;
}

// A listing with one line changed; argument: the listing's lines.
void BM_ViewShowsOneChangedLine(benchmark::State &state)
{
    const int lineCount = int(state.range(0));
    const QString texts[] = {listing(-1, lineCount), listing(lineCount / 14, lineCount)};
    showAlternately(state, texts, identifiersOfListing(lineCount));
    state.counters["characters"] = double(texts[0].size());
}
BENCHMARK(BM_ViewShowsOneChangedLine)->Arg(kLines)->Arg(150000)->Unit(benchmark::kMillisecond);

// The largest listing with all but its first and last 7,000 lines gone.
void BM_ViewShowsMostOfAListingGoneAndBack(benchmark::State &state)
{
    constexpr int lineCount = 150000, kept = 7000;
    const QString full = listing(-1, lineCount);
    qsizetype head = 0, tail = full.size();
    for (int i = 0; i < kept; ++i) {
        head = full.indexOf(u'\n', head) + 1;
        tail = full.lastIndexOf(u'\n', tail - 1);
    }
    const QString texts[] = {full, full.left(head) + full.mid(tail + 1)};
    showAlternately(state, texts, identifiersOfListing(lineCount));
    state.counters["characters_gone"] = double(texts[0].size() - texts[1].size());
}
BENCHMARK(BM_ViewShowsMostOfAListingGoneAndBack)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
