// Also: a generated page of 100,000 path operators (m l c re f S W n q Q cm rg) scanned into layers
// (BM_ScanPathOperators) beside `pdftocairo -svg` of the same page (BM_PdftocairoSvg, a program
// started each time); the goal is that the scan is no slower.
//
// Debian's nettle manual (111 pdfTeX pages, nettle-dev) opened from its file, every page's
// dictionary and resources bridged and the information strings read, beside `qpdf --json` on
// the same file (a program started each time; its CPU time is the counter child_cpu_s). Compare
// the real time per run of BM_OpenAndBridge and BM_QpdfJson; the goal is that ours is no slower.
//
// The same manual imported whole (BM_ImportNettleManual: the PDF importer's run, from the file's
// bytes to 111 filled canvases in one undo step) beside `pdftocairo -svg` of the whole file; the
// goal is at most twice its time.
//
// The same manual with every page's content scanned into layers, text included
// (BM_ScanNettleManual), beside `pdftocairo -svg` of the whole file (BM_PdftocairoSvgNettle, a
// program started each time); the goal is that the scan is no slower.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QFile>
#include <QList>
#include <QStringList>
#include <QProcess>
#include <QTemporaryDir>

#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "import/QMImporter.h"
#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImporter.h"
#include "platform/UserDefaults.h"

namespace {

struct NettleManual {
    QTemporaryDir folder;
    QString path;
    NettleManual()
    {
        QProcess zcat;
        zcat.start(QStringLiteral("zcat"), {QStringLiteral("/usr/share/doc/nettle-dev/nettle.pdf.gz")});
        zcat.waitForFinished(60000);
        QByteArray pdf = zcat.readAllStandardOutput();
        QFile file(folder.filePath(QStringLiteral("nettle.pdf")));
        if (!pdf.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size())
            path = file.fileName();
    }
};

NettleManual &nettleManual()
{
    static NettleManual manual;
    return manual;
}

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The program run once per iteration, its output discarded; its CPU time is child_cpu_s.
void timeProgram(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    const double before = childCpuSeconds();
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError(qPrintable(program + QStringLiteral(" failed")));
            break;
        }
    }
    state.counters["child_cpu_s"] = benchmark::Counter((childCpuSeconds() - before) / double(state.iterations()));
}

// The manual's path; empty after the benchmark was marked skipped.
QString nettlePathOrSkip(benchmark::State &state)
{
    const QString &path = nettleManual().path;
    if (path.isEmpty())
        state.SkipWithError("nettle-dev's manual is not installed");
    return path;
}

// The manual opened afresh in each iteration and handed to use.
template <typename F>
void forEachOpenedManual(benchmark::State &state, F use)
{
    const QString path = nettlePathOrSkip(state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithFile(path);
        if (!document) {
            state.SkipWithError("the manual did not open");
            break;
        }
        use(*document);
    }
}

void BM_OpenAndBridge(benchmark::State &state)
{
    size_t entries = 0;
    forEachOpenedManual(state, [&entries](QMPDFDocument &document) {
        entries += size_t(document.producer().size() + document.creator().size());
        for (const auto &page : document.pages()) {
            // Pages bridge their resources as they are read; the page dictionary besides.
            entries += page->resources().count();
            entries += QMPDFBridge().bridge(page->underlying()).count();
        }
    });
    benchmark::DoNotOptimize(entries);
}

void BM_QpdfJson(benchmark::State &state)
{
    const QString path = nettlePathOrSkip(state);
    if (!path.isEmpty())
        timeProgram(state, QStringLiteral("qpdf"), {QStringLiteral("--json"), path});
}

void BM_ScanNettleManual(benchmark::State &state)
{
    size_t layers = 0;
    forEachOpenedManual(state, [&layers](QMPDFDocument &document) {
        for (const auto &page : document.pages())
            layers += page->scan()->sublayers().size();
    });
    benchmark::DoNotOptimize(layers);
}

void BM_ImportNettleManual(benchmark::State &state)
{
    const QString path = nettlePathOrSkip(state);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return state.SkipWithError("cannot read the manual");
    const QByteArray bytes = file.readAll();
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
    std::size_t canvases = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = QMDocument::makeDocument();
        document->undoManager()->closeEventGroup();
        state.ResumeTiming();
        QMPDFImporter importer(bytes, QMPDFImporter::mainUTI(), *document);
        if (!importer.run())
            return state.SkipWithError("the import failed");
        canvases = document->desks().front()->canvases().size();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["canvases"] = double(canvases);
}

void BM_PdftocairoSvgNettle(benchmark::State &state)
{
    const QString path = nettlePathOrSkip(state);
    if (!path.isEmpty())
        timeProgram(state, QStringLiteral("pdftocairo"),
                    {QStringLiteral("-svg"), path, nettleManual().folder.filePath(QStringLiteral("nettle.svg"))});
}

// One page whose content repeats a 13-operator unit; the file is written by hand (the writer of
// the tests is qpdf's, which the benchmarks do not link).
QByteArray pathOperatorPage(int operators)
{
    const QByteArray unit = "q 1 0 0 1 0.5 0.25 cm 0.2 0.4 0.6 rg 10 10 m 20 20 l 30 10 40 30 50 10 c f "
                            "5 5 20 20 re S 0 0 100 100 re W n Q\n";
    QByteArray content;
    for (int i = 0; i < operators / 13; ++i)
        content += unit;
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer << /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

struct PathOperatorPage {
    QTemporaryDir folder;
    QString path;
    QByteArray pdf = pathOperatorPage(100000);
    PathOperatorPage()
    {
        QFile file(folder.filePath(QStringLiteral("paths.pdf")));
        if (file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size())
            path = file.fileName();
    }
};

PathOperatorPage &pathPage()
{
    static PathOperatorPage page;
    return page;
}

void BM_ScanPathOperators(benchmark::State &state)
{
    size_t layers = 0;
    for (auto _ : state) {
        std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(pathPage().pdf);
        if (!document || document->pages().empty()) {
            state.SkipWithError("the page did not open");
            break;
        }
        layers += document->pages()[0]->scan()->sublayers().size();
    }
    benchmark::DoNotOptimize(layers);
}

void BM_PdftocairoSvg(benchmark::State &state)
{
    timeProgram(state, QStringLiteral("pdftocairo"),
                {QStringLiteral("-svg"), pathPage().path, pathPage().folder.filePath(QStringLiteral("paths.svg"))});
}

} // namespace

BENCHMARK(BM_ScanPathOperators)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PdftocairoSvg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_OpenAndBridge)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_QpdfJson)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ImportNettleManual)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ScanNettleManual)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PdftocairoSvgNettle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
