// Decodes a canvas from arbitrary bytes and walks it as the document does after opening: every
// outcome must be a canvas of 1…20000 points with finite settings and exporters that keep
// their files inside the export folder, or an ArchiveError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document/QMCanvas.h"
#include "document/QMExportFileName.h"
#include "export/QMCanvasExporter.h"
#include "export/QMExporters.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The comma runs these in order, once per process: the exporters are installed first, then the
    // canvas's archive classes are registered.
    static const bool registered = (QMExporters::install(), QMCanvas::registerArchiveClasses(), true);
    (void)registered;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        qm::KeyedUnarchiver unarchiver(bytes);
        unarchiver.setMaximumDepth(200);
        auto canvas = unarchiver.decodeObject(QStringLiteral("root")).toObjectOfClass<QMCanvas>();
        // Decoding is finished before the canvas is touched, so an error raised here still counts
        // as a refusal.
        unarchiver.finishDecoding();
        if (!canvas)
            return 0;
        // Migration comes before the checks, so the limits below are asked of the migrated canvas,
        // not of the raw archive.
        canvas->migrateFromVersion(150);
        const qm::Rect bounds = canvas->bounds();
        // Written as the negation of what must hold, so that NaN fails as well: NaN >= 1 is false
        // and aborts, where a test for width < 1 would let it through. Sides of exactly 1 and
        // 20,000 pass.
        if (!(bounds.size.width >= 1 && bounds.size.width <= 20000 && bounds.size.height >= 1
              && bounds.size.height <= 20000 && std::isfinite(bounds.origin.x) && std::isfinite(bounds.origin.y)))
            std::abort();
        for (double v : {canvas->backgroundOffsetX(), canvas->backgroundOffsetY(), canvas->capLeftPosition(),
                         canvas->capRightPosition(), canvas->capTopPosition(), canvas->capBottomPosition(),
                         canvas->layoutMagnetColumnWidth(), canvas->layoutMagnetGutterHeight(), canvas->origin().x,
                         canvas->origin().y})
            if (!std::isfinite(v))
                std::abort();
        // Selected graphics must point back to this very canvas; one that belongs to another or to
        // none aborts.
        for (const auto &graphic : canvas->selection())
            if (graphic->canvas() != canvas.get())
                std::abort();
        (void)canvas->allNonHiddenGroupsAndFrames();
        (void)canvas->topmostGraphicWithTextContent();
        (void)canvas->symbolParameters();
        (void)canvas->symbolSize();
        // Exporters read from outside name files inside the folder and bitmaps within bounds.
        (void)canvas->hasValidExporters();
        // The list can hold objects of other classes, which the cast turns into null and the loop
        // skips.
        for (const auto &object : canvas->exporters()) {
            const auto *exporter = dynamic_cast<const QMCanvasExporter *>(object.get());
            if (!exporter)
                continue;
            // A null suffix means there is none and passes; an empty one that isn't null is still
            // tested.
            if (!exporter->suffix().isNull() && !QMExportFileName::isSafeSuffix(exporter->suffix()))
                std::abort();
            QMCanvasExporter::ExportSize size;
            // The size is looked at only when the call reports success. A side equal to kMaxSide
            // is allowed.
            if (exporter->exportSizeForCanvas(*canvas, &size, nullptr)
                && !(size.width >= 1 && size.height >= 1 && size.width <= QMCanvasExporter::kMaxSide
                     && size.height <= QMCanvasExporter::kMaxSide && std::isfinite(size.scale)))
                std::abort();
            (void)exporter->filenameForCanvasName(canvas->identifier());
        }
        (void)canvas->usedSymbolProviders();
        (void)canvas->countedSetOfUsedLibraryItems();
        canvas->setScissorsMode(3);
        (void)canvas->hasZeroCaps();
        canvas->updateDirtyAnchors();
        canvas->documentFinishedAllModelChanges();
        // Pushes the size past both ends of the range checked above: a canvas 1 point wide is
        // asked to become 0.5, one 20,000 high to become 60,000.
        canvas->setSize(qm::Size(canvas->width() / 2, canvas->height() * 3));
        canvas->setIsFlipped(!canvas->isFlipped());
    } catch (const qm::ArchiveError &) {
    }
    return 0;
}
