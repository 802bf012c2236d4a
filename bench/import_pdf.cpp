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
//
// Import beside what a reader takes to draw the same pages: the manual imported whole beside
// `pdftoppm -r 72` of every page (BM_PdftoppmNettle), and a generated Illustrator poster (a
// 2,000-point artboard of 40,000 CMYK paths and hairlines in twenty layers, two of them hidden,
// and 200 gradients whose functions are sampled into stops) imported as Illustrator
// (BM_ImportLargeIllustratorFile) beside `pdftoppm -r 72` of it (BM_PdftoppmLargeIllustratorFile).
// The ratios are in bench/README.md.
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
#include "import/QMUniformTypes.h"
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

void timeImport(benchmark::State &state, const QByteArray &bytes, const QString &type);

void BM_ImportNettleManual(benchmark::State &state)
{
    const QString path = nettlePathOrSkip(state);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return state.SkipWithError("cannot read the manual");
    timeImport(state, file.readAll(), QMPDFImporter::mainUTI());
}

void BM_PdftocairoSvgNettle(benchmark::State &state)
{
    const QString path = nettlePathOrSkip(state);
    if (!path.isEmpty())
        timeProgram(state, QStringLiteral("pdftocairo"),
                    {QStringLiteral("-svg"), path, nettleManual().folder.filePath(QStringLiteral("nettle.svg"))});
}

// A PDF of the objects (object 1 the catalog), written by hand: the writer of the tests is
// qpdf's, which the benchmarks do not link.
QByteArray pdfOfObjects(const QList<QByteArray> &objects)
{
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

QByteArray streamObject(const QByteArray &dictionaryEntries, const QByteArray &data)
{
    return "<< " + dictionaryEntries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// One page whose content repeats a 13-operator unit.
QByteArray pathOperatorPage(int operators)
{
    const QByteArray unit = "q 1 0 0 1 0.5 0.25 cm 0.2 0.4 0.6 rg 10 10 m 20 20 l 30 10 40 30 50 10 c f "
                            "5 5 20 20 re S 0 0 100 100 re W n Q\n";
    QByteArray content;
    for (int i = 0; i < operators / 13; ++i)
        content += unit;
    return pdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 4 0 R >>",
                         streamObject({}, content)});
}

// What an Illustrator file of a large poster holds: a 2,000-point artboard of 40,000 CMYK
// paths with hairlines in twenty layers (two hidden), under 200 clips filled with gradients
// whose functions have midpoints (exponents) and reversed segments.
QByteArray largeIllustratorPage()
{
    QByteArray content;
    for (int layer = 0; layer < 20; ++layer) {
        content += "/OC /L" + QByteArray::number(layer) + " BDC\n";
        for (int i = 0; i < 2000; ++i) {
            const int n = layer * 2000 + i;
            const double x = (n * 37) % 1960, y = (n * 53) % 1960;
            content += QByteArray::number((n % 10) / 10.0) + " " + QByteArray::number((n % 7) / 7.0) + " " +
                       QByteArray::number((n % 5) / 5.0) + " " + QByteArray::number((n % 3) / 6.0) + " k " +
                       QByteArray::number(x) + " " + QByteArray::number(y) + " m " + QByteArray::number(x + 30) +
                       " " + QByteArray::number(y + 5) + " " + QByteArray::number(x + 20) + " " +
                       QByteArray::number(y + 40) + " " + QByteArray::number(x + 5) + " " +
                       QByteArray::number(y + 30) + " c h f 0 G 0 w " + QByteArray::number(x) + " " +
                       QByteArray::number(y) + " m " + QByteArray::number(x + 40) + " " + QByteArray::number(y) +
                       " l S\n";
        }
        for (int i = 0; i < 10; ++i)
            content += "q " + QByteArray::number(100 * i + 50) + " " + QByteArray::number(90 * layer + 20) +
                       " 80 60 re W n /S" + QByteArray::number(i % 2) + " sh Q\n";
        content += "EMC\n";
    }
    QByteArray groups, properties;
    for (int layer = 0; layer < 20; ++layer) {
        groups += QByteArray::number(layer + 5) + " 0 R ";
        properties += "/L" + QByteArray::number(layer) + " " + QByteArray::number(layer + 5) + " 0 R ";
    }
    const QByteArray redBlue = "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 1 0] /C1 [1 0.5 0 0.2] /N 1 >>";
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [" + groups + "] /D << /OFF [7 0 R 11 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2000 2000] /Resources << /Properties << " + properties +
            ">> /Shading << /S0 << /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 2000 0] /Extend [true true] "
            "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 1 1 0] /C1 [1 0.5 0 0.2] /N 1.3 >> >> "
            "/S1 << /ShadingType 3 /ColorSpace /DeviceCMYK /Coords [1000 1000 0 1000 1000 900] /Extend [true true] "
            "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.4] /Encode [1 0 0 1] /Functions [" +
            redBlue + " " + redBlue + "] >> >> >> >> /Contents 4 0 R >>",
        streamObject({}, content)};
    for (int layer = 0; layer < 20; ++layer)
        objects << "<< /Type /OCG /Name (Layer " + QByteArray::number(layer) + ") >>";
    return pdfOfObjects(objects);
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

struct LargeIllustratorFile {
    QTemporaryDir folder;
    QString path;
    QByteArray pdf = largeIllustratorPage();
    LargeIllustratorFile()
    {
        QFile file(folder.filePath(QStringLiteral("poster.ai")));
        if (file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size())
            path = file.fileName();
    }
};

LargeIllustratorFile &largeIllustratorFile()
{
    static LargeIllustratorFile file;
    return file;
}

// The PDF importer's whole run over the bytes, as the Import command has it, into a fresh
// document each time (made and dropped outside the timing).
void timeImport(benchmark::State &state, const QByteArray &bytes, const QString &type)
{
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
    std::size_t canvases = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = QMDocument::makeDocument();
        document->undoManager()->closeEventGroup();
        state.ResumeTiming();
        QMPDFImporter importer(bytes, type, *document);
        if (!importer.run())
            return state.SkipWithError("the import failed");
        canvases = document->desks().front()->canvases().size();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["canvases"] = double(canvases);
}

void BM_ImportLargeIllustratorFile(benchmark::State &state)
{
    timeImport(state, largeIllustratorFile().pdf, QMUniformTypes::illustrator());
}

void BM_PdftoppmLargeIllustratorFile(benchmark::State &state)
{
    const LargeIllustratorFile &file = largeIllustratorFile();
    timeProgram(state, QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), file.path,
                 file.folder.filePath(QStringLiteral("poster"))});
}

void BM_PdftoppmNettle(benchmark::State &state)
{
    const QString path = nettlePathOrSkip(state);
    if (!path.isEmpty())
        timeProgram(state, QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path,
                     nettleManual().folder.filePath(QStringLiteral("page"))});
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
BENCHMARK(BM_PdftoppmNettle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ImportLargeIllustratorFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_PdftoppmLargeIllustratorFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
