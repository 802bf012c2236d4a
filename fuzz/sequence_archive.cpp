// Decodes a frame sequence exporter from arbitrary bytes and asks it what an export asks: every
// outcome must be a sequence that names at most its bounded number of frames, or an ArchiveError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DocumentFuzzSetup.h"
#include "document/QMCanvas.h"
#include "export/QMCanvasExporterSequenceGIF.h"
#include "export/QMExporters.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

// Each input passes through two stages: decoding into a sequence, then the questions an export
// would ask. Only ArchiveError is caught, so an exception of another type escapes and ends the
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qmfuzz::prepareDocuments();
    // Made on the first input and shared by the later ones; prepareDocuments has to come before
    // it.
    static const auto document = QMDocument::makeDocument();
    // fromRawData copies nothing, so the bytes are valid only until this call returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        qm::KeyedUnarchiver unarchiver(bytes);
        unarchiver.setMaximumDepth(200);
        auto sequence = unarchiver.decodeObject(QStringLiteral("root")).toObjectOfClass<QMCanvasExporterSequence>();
        unarchiver.finishDecoding();
        // A root that is absent or of another class gives null, which is an accepted outcome.
        if (!sequence)
            return 0;
        const std::int64_t frames = sequence->numberOfFrames();
        if (frames < 0 || frames > QMCanvasExporterSequence::kMaximumNumberOfFrames)
            std::abort();
        // Samples every 97th frame to keep long sequences cheap: 1000 frames check 0, 97 and so on
        // to 970, eleven values.
        for (std::int64_t k = 0; k < frames; k += 97)
            if (!std::isfinite(sequence->valueOfFrame(k)))
                std::abort();
        auto &canvas = *document->allCanvases().front();
        if (sequence->urlsForCanvas(canvas).size() > QMCanvasExporterSequence::kMaximumNumberOfFrames)
            std::abort();
        (void)sequence->isValid();
        (void)sequence->filenameForCanvasName(canvas.identifier());
        (void)sequence->usedLibraryItems();
        (void)sequence->exporterByChangingSuffix(QStringLiteral("@2x"));
        (void)qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(sequence->copy()));
    } catch (const qm::ArchiveError &) {
    }
    return 0;
}
