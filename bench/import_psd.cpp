// A 4,000 × 3,000 Photoshop document of 20 PackBits layers, made by ImageMagick, read by the
// Photoshop reader with every channel decoded, beside ImageMagick reading the same file
// (`convert in.psd null:`), and, with a colour overlay added to every layer, imported into a
// document (a canvas of 20 pictures, each layer's image assembled and its overlay drawn in)
// beside ImageMagick flattening it (`convert in.psd -flatten out.png`).
// Compare the wall-clock time per iteration of BM_ReadPhotoshop and
// BM_ImageMagickReadsPhotoshop, and of BM_ImportPhotoshop and BM_ImageMagickFlattensPhotoshop. The file is made once into the temporary folder (a few
// minutes); ImageMagick runs under a resource policy large enough to hold the layers.
#include <benchmark/benchmark.h>

#include <cstring>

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
#include "import/psd/QMPhotoshopLayer.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"

namespace {

// Both the generated file and the checks in the benchmarks use this count, so a file already
// cached with another number of layers fails those checks. The colour formulas below stay within 0
// to 255 up to 22 layers.
constexpr int kLayers = 20;

QProcessEnvironment magickEnvironment()
{
    // Static, so the folder lasts until the program ends and its path stays valid for each child
    // process. The policy file is rewritten on each call, and closed as the function returns,
    // before convert starts.
    static QTemporaryDir dir;
    QFile policy(dir.filePath(QStringLiteral("policy.xml")));
    if (policy.open(QIODevice::WriteOnly))
        policy.write("<policymap>\n"
                     "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                     "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
                     "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                     "</policymap>\n");
    // Starting from the system environment keeps PATH, which convert needs to be found; the added
    // variable makes ImageMagick search this folder for its policy.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_CONFIGURE_PATH"), dir.path());
    return environment;
}

bool runConvert(const QStringList &arguments)
{
    QProcess convert;
    convert.setProcessEnvironment(magickEnvironment());
    convert.start(QStringLiteral("convert"), arguments);
    // -1 waits without limit, where Qt's default of 30 seconds would cut off the making of the
    // file. A program that cannot be started makes the wait return false, and a crash shows in the
    // exit status.
    return convert.waitForFinished(-1) && convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0;
}

// Layers of gradients crossed by shapes, so PackBits meets runs and literals alike.
const QString &documentPath()
{
    static const QString path = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("quillmark-bench-20-layers.psd"));
        // Only existence is tested. After a change to the arguments below, delete the file by hand
        // or the old picture is measured again.
        if (QFile::exists(file))
            return file;
        // This plain canvas comes before the layers and is not counted as one: 21 images go in and
        // the reader is expected to find 20 layers.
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
        // A failed run may leave part of a file. Removing it makes the callers' open or exists
        // test fail, and lets the next run try again.
        if (!runConvert(arguments))
            QFile::remove(file);
        return file;
    }();
    return path;
}

// Overwrites four existing bytes, most significant first, as Photoshop files store numbers: 258
// becomes 00 00 01 02. The array does not grow.
void putU32(QByteArray &bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

std::uint32_t u32At(const QByteArray &bytes, qsizetype at)
{
    std::uint32_t value = 0;
    // The cast to an unsigned byte matters: where char is signed, 0xFF would widen to 0xFFFFFFFF
    // and overwrite the bytes already gathered.
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

std::uint16_t u16At(const QByteArray &bytes, qsizetype at)
{
    return std::uint16_t((std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1]));
}

// An "lfx2" block with one enabled colour overlay: the layers take turns between a normal one
// at 60 % and a multiplying one at full strength.
QByteArray colourOverlayBlock(int index)
{
    QByteArray d;
    const auto u32 = [&d](std::uint32_t v) { d.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v)); };
    // A key of exactly four characters is written after a zero length, any other after its real
    // length: "null" follows 0, "masterFXSwitch" follows 14. Short keys are therefore padded with
    // spaces to four.
    const auto id = [&](const char *key) {
        const auto length = std::strlen(key);
        u32(length == 4 ? 0 : std::uint32_t(length));
        d.append(key);
    };
    // Copies the bit pattern of the double and writes the high half first, which gives big-endian
    // order on any host.
    const auto dbl = [&](double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u32(std::uint32_t(bits >> 32));
        u32(std::uint32_t(bits));
    };
    // A name of one 16-bit unit, the terminating zero, so the count is 1 and not 0.
    const auto emptyName = [&] { u32(1); d.append('\0').append('\0'); };
    u32(0);
    u32(16);
    emptyName();
    id("null");
    // The number of entries that follow at this level: the master switch and the overlay. The 4
    // and the 3 further down count the overlay's and the colour's entries in the same way, and
    // must change along with them.
    u32(2);
    id("masterFXSwitch");
    d.append("bool").append(char(1));
    id("SoFi");
    d.append("Objc");
    emptyName();
    id("SoFi");
    u32(4);
    id("enab");
    d.append("bool").append(char(1));
    id("Md  ");
    d.append("enum");
    id("BlnM");
    id(index % 2 ? "Mltp" : "Nrml");
    id("Clr ");
    d.append("Objc");
    emptyName();
    id("RGBC");
    u32(3);
    id("Rd  ");
    d.append("doub");
    // Layer 3 gets red 53, green 179 and blue 90. At layer 19 red has reached 229 and green has
    // fallen to 67, still inside the range of a colour channel.
    dbl(20 + 11 * index);
    id("Grn ");
    d.append("doub");
    dbl(200 - 7 * index);
    id("Bl  ");
    d.append("doub");
    dbl(90);
    id("Opct");
    d.append("UntF").append("#Prc");
    dbl(index % 2 ? 100 : 60);
    // Padding comes before the length is taken, so the stored length includes it and the whole
    // block stays even.
    if (d.size() % 2)
        d.append('\0');
    QByteArray block("8BIMlfx2");
    block.append(4, '\0');
    // The length sits at offset 8, behind the two four-letter codes, and leaves out these 12
    // header bytes. The caller adds the full block size, header included, to the layer record.
    putU32(block, 8, std::uint32_t(d.size()));
    return block + d;
}

// The document with a colour overlay block appended to every layer record; the record, layer
// and layer section lengths grow by what was added.
QByteArray withColourOverlays(const QByteArray &psd)
{
    QByteArray out = psd;
    // The file header has a fixed 26 bytes. The two sections after it are skipped by their own
    // length fields, 4 bytes each, plus their contents.
    qsizetype at = 26;
    at += 4 + u32At(out, at);        // colour mode data
    at += 4 + u32At(out, at);        // image resources
    // These are the positions of two length fields, not lengths. They lie before every insertion,
    // so they remain valid while the array grows.
    const qsizetype sectionLength = at, infoLength = at + 4;
    at += 8;
    // The format allows a negative count, which marks the merged image's first alpha channel as
    // transparency: 0xFFEC is -20 and means 20 layers.
    const int count = std::abs(std::int16_t(u16At(out, at)));
    at += 2;
    std::uint32_t added = 0;
    for (int layer = 0; layer < count; ++layer) {
        // Skips the layer's rectangle, four 32-bit numbers.
        at += 16;
        const int channels = u16At(out, at);
        // Passes the channel count, 6 bytes for each channel (id and data length) and 12 bytes of
        // blending fields. With four channels that is 2 + 24 + 12 = 38 bytes, ending at the length
        // of the extra data.
        at += 2 + 6 * channels + 12;
        const std::uint32_t extra = u32At(out, at);
        const QByteArray block = colourOverlayBlock(layer);
        // The block goes behind the existing extra data. The length field at this position lies
        // before the insertion and can still be patched, and the step to the next record must
        // count the old data and the block.
        out.insert(at + 4 + extra, block);
        putU32(out, at, extra + std::uint32_t(block.size()));
        at += 4 + extra + block.size();
        added += std::uint32_t(block.size());
    }
    // The layer info lies inside the layer section, so both lengths grow by the same sum.
    putU32(out, infoLength, u32At(out, infoLength) + added);
    putU32(out, sectionLength, u32At(out, sectionLength) + added);
    return out;
}

// The document with overlays, made once beside the plain one.
const QString &overlaysDocumentPath()
{
    static const QString path = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("quillmark-bench-20-layers-overlays.psd"));
        // Asking for the plain path first creates that document if needed. If it cannot be opened
        // nothing is written, and callers find no file. A newly made plain document does not
        // replace an existing overlay file, so delete both together.
        QFile plain(documentPath());
        if (!QFile::exists(file) && plain.open(QIODevice::ReadOnly)) {
            QFile out(file);
            if (out.open(QIODevice::WriteOnly))
                out.write(withColourOverlays(plain.readAll()));
        }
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
    // The bytes are loaded before timing starts, so the loop measures the reader without the disk.
    const QByteArray bytes = file.readAll();
    qm::Logger::setEchoEnabled(false);
    std::uint64_t decoded = 0;
    for (auto _ : state) {
        const QMPhotoshopDocument document(bytes);
        if (!document.isValid() || document.getLayers().size() != kLayers) {
            state.SkipWithError("the document did not read");
            return;
        }
        // Asks for the data of each channel inside the timed loop; a full 8-bit channel of this
        // canvas would add 12 million bytes. The total is averaged over the iterations afterwards.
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
        // Each iteration also pays for starting a process and reading the file from disk, which
        // the in-process benchmark does not.
        if (!runConvert({documentPath(), QStringLiteral("null:")})) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}
// The work happens in a child process, so this process's CPU time would say little; real time
// covers it.
BENCHMARK(BM_ImageMagickReadsPhotoshop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportPhotoshop(benchmark::State &state)
{
    QFile file(overlaysDocumentPath());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("ImageMagick could not make the document");
        return;
    }
    const QByteArray bytes = file.readAll();
    qm::Logger::setEchoEnabled(false);
    // The fresh store must be in place before the next line, which registers the document defaults
    // in whatever store is current.
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
    QMImporter::registerStandardImporters();
    QMPSDImporter::registerImporterClass();
    // Every layer must arrive with its overlay, or the figure measures less than it claims.
    {
        const QMPhotoshopDocument document(bytes);
        int overlays = 0;
        // Each enabled overlay adds one, so the sum must equal the layer count. The block scope
        // frees this document before the timed loop.
        for (const auto &layer : document.getLayers())
            overlays += layer->isColorOverlayEnabled();
        if (!document.isValid() || overlays != kLayers) {
            state.SkipWithError("the overlays did not read");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration imports into a new document. Making and destroying it happen while the
        // clock is stopped.
        auto document = QMDocument::makeDocument();
        document->undoManager()->closeEventGroup();
        state.ResumeTiming();
        QMImporter::importData(bytes, QMPSDImporter::mainUTI(), *document, nullptr, {}, nullptr);
        // importData leaves work on the event queue; without running it to the end here, the clock
        // would stop before the import was complete.
        QMImportSequence::processEventsUntilIdle(600'000);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
// The count is fixed at three, so the library does not choose its own number of these long
// iterations.
BENCHMARK(BM_ImportPhotoshop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ImageMagickFlattensPhotoshop(benchmark::State &state)
{
    if (!QFile::exists(overlaysDocumentPath())) {
        state.SkipWithError("ImageMagick could not make the document");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        // The output is overwritten each time, and encoding the PNG is part of the figure. The
        // temporary folder removes it at the end.
        if (!runConvert({overlaysDocumentPath(), QStringLiteral("-flatten"), dir.filePath(QStringLiteral("out.png"))})) {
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
    // Must exist before the benchmarks run and outlive them, since they rely on its event
    // handling.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
