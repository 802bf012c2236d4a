// Debian's nettle manual (111 pdfTeX pages, nettle-dev) opened from its file, every page's
// dictionary and resources bridged and the information strings read, beside `qpdf --json` on
// the same file (a program started each time; its CPU time is the counter child_cpu_s). Compare
// the real time per run of BM_OpenAndBridge and BM_QpdfJson; the goal is that ours is no slower.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFDocument.h"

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

void BM_OpenAndBridge(benchmark::State &state)
{
    const QString &path = nettleManual().path;
    if (path.isEmpty()) {
        state.SkipWithError("nettle-dev's manual is not installed");
        return;
    }
    size_t entries = 0;
    for (auto _ : state) {
        std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithFile(path);
        if (!document) {
            state.SkipWithError("the manual did not open");
            break;
        }
        entries += size_t(document->producer().size() + document->creator().size());
        for (const auto &page : document->pages()) {
            // Pages bridge their resources as they are read; the page dictionary besides.
            entries += page->resources().count();
            entries += QMPDFBridge().bridge(page->underlying()).count();
        }
    }
    benchmark::DoNotOptimize(entries);
}

void BM_QpdfJson(benchmark::State &state)
{
    const QString &path = nettleManual().path;
    if (path.isEmpty()) {
        state.SkipWithError("nettle-dev's manual is not installed");
        return;
    }
    const double before = childCpuSeconds();
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("qpdf"), {QStringLiteral("--json"), path});
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("qpdf failed");
            break;
        }
    }
    state.counters["child_cpu_s"] = benchmark::Counter((childCpuSeconds() - before) / double(state.iterations()));
}

} // namespace

BENCHMARK(BM_OpenAndBridge)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_QpdfJson)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
