// A 4,000 × 3,000 Photoshop document of 20 PackBits layers, made by ImageMagick, read by the
// Photoshop reader with every channel decoded, beside ImageMagick reading the same file
// (`convert in.psd null:`), and imported into a document (a canvas of 20 pictures, each
// layer's image assembled) beside ImageMagick flattening it (`convert in.psd -flatten out.png`).
// Compare the wall-clock time per iteration of BM_ReadPhotoshop and
// BM_ImageMagickReadsPhotoshop, and of BM_ImportPhotoshop and BM_ImageMagickFlattensPhotoshop. The file is made once into the temporary folder (a few
// minutes); ImageMagick runs under a resource policy large enough to hold the layers.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "import/QMData.h"
#include "import/QMImportSequence.h"
#include "import/QMImporter.h"
#include "import/psd/QMPSDImporter.h"
#include "import/psd/QMPhotoshopDocument.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"

namespace {

constexpr int kLayers = 20;

QProcessEnvironment magickEnvironment()
{
    static QTemporaryDir dir;
    QFile policy(dir.filePath(QStringLiteral("policy.xml")));
    if (policy.open(QIODevice::WriteOnly))
        policy.write("<policymap>\n"
                     "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
                     "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                     "</policymap>\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), dir.path());
    return environment;
}

bool runConvert(const QStringList &arguments)
{
    QProcess convert;
    convert.setProcessEnvironment(magickEnvironment());
    convert.start(QStringLiteral("convert"), arguments);
    return convert.waitForFinished(-1) && convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0;
}

// Layers of gradients crossed by shapes, so PackBits meets runs and literals alike.
const QString &documentPath()
{
    static const QString path = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("quillmark-bench-20-layers.psd"));
        if (QFile::exists(file))
            return file;
        QStringList arguments{QStringLiteral("-size"), QStringLiteral("4000x3000"), QStringLiteral("xc:#8090a0")};
        for (int i = 0; i < kLayers; ++i) {
            arguments << QStringLiteral("(") << QStringLiteral("-size") << QStringLiteral("4000x3000")
                      << QStringLiteral("gradient:rgb(%1,40,200)-rgb(250,%2,20)").arg(i * 12).arg(i * 10)
                      << QStringLiteral("-fill") << QStringLiteral("rgb(%1,%2,30)").arg(255 - i * 9).arg(i * 11)
                      << QStringLiteral("-draw")
                      << QStringLiteral("circle %1,%2 %3,%2").arg(200 * i).arg(150 * i).arg(200 * i + 700)
                      << QStringLiteral("-depth") << QStringLiteral("8") << QStringLiteral("-alpha")
                      << QStringLiteral("set") << QStringLiteral(")");
        }
        arguments << QStringLiteral("-depth") << QStringLiteral("8") << QStringLiteral("-compress")
                  << QStringLiteral("RLE") << file;
        if (!runConvert(arguments))
            QFile::remove(file);
        return file;
    }();
    return path;
}

void BM_ReadPhotoshop(benchmark::State &state)
{
    QFile file(documentPath());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("ImageMagick could not make the document");
        return;
    }
    const QByteArray bytes = file.readAll();
    qm::Logger::setEchoEnabled(false);
    std::uint64_t decoded = 0;
    for (auto _ : state) {
        const QMPhotoshopDocument document(bytes);
        if (!document.isValid() || document.getLayers().size() != kLayers) {
            state.SkipWithError("the document did not read");
            return;
        }
        for (const auto &layer : document.getLayers())
            for (const auto &channel : layer->channels())
                decoded += std::uint64_t(channel->rawData().size());
    }
    state.counters["decoded MB/iteration"] =
        benchmark::Counter(double(decoded) / 1e6 / double(state.iterations()));
}
BENCHMARK(BM_ReadPhotoshop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickReadsPhotoshop(benchmark::State &state)
{
    if (!QFile::exists(documentPath())) {
        state.SkipWithError("ImageMagick could not make the document");
        return;
    }
    for (auto _ : state) {
        if (!runConvert({documentPath(), QStringLiteral("null:")})) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}
BENCHMARK(BM_ImageMagickReadsPhotoshop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportPhotoshop(benchmark::State &state)
{
    QFile file(documentPath());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("ImageMagick could not make the document");
        return;
    }
    const QByteArray bytes = file.readAll();
    qm::Logger::setEchoEnabled(false);
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
    QMImporter::registerStandardImporters();
    QMPSDImporter::registerImporterClass();
    for (auto _ : state) {
        state.PauseTiming();
        auto document = QMDocument::makeDocument();
        document->undoManager()->closeEventGroup();
        state.ResumeTiming();
        QMImporter::importData(bytes, QMPSDImporter::mainUTI(), *document, nullptr, {}, nullptr);
        QMImportSequence::processEventsUntilIdle(600'000);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportPhotoshop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImageMagickFlattensPhotoshop(benchmark::State &state)
{
    if (!QFile::exists(documentPath())) {
        state.SkipWithError("ImageMagick could not make the document");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        if (!runConvert({documentPath(), QStringLiteral("-flatten"), dir.filePath(QStringLiteral("out.png"))})) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}
BENCHMARK(BM_ImageMagickFlattensPhotoshop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

// The import runs on the event loop's queue.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
