// Decodes a canvas from arbitrary bytes and walks it as the document does after opening: every
// outcome must be a canvas of 1…20000 points with finite settings, or an ArchiveError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document/QMCanvas.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool registered = (QMCanvas::registerArchiveClasses(), true);
    (void)registered;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        qm::KeyedUnarchiver unarchiver(bytes);
        unarchiver.setMaximumDepth(200);
        auto canvas = unarchiver.decodeObject(QStringLiteral("root")).toObjectOfClass<QMCanvas>();
        unarchiver.finishDecoding();
        if (!canvas)
            return 0;
        canvas->migrateFromVersion(150);
        const qm::Rect bounds = canvas->bounds();
        if (!(bounds.size.width >= 1 && bounds.size.width <= 20000 && bounds.size.height >= 1
              && bounds.size.height <= 20000 && std::isfinite(bounds.origin.x) && std::isfinite(bounds.origin.y)))
            std::abort();
        for (double v : {canvas->backgroundOffsetX(), canvas->backgroundOffsetY(), canvas->capLeftPosition(),
                         canvas->capRightPosition(), canvas->capTopPosition(), canvas->capBottomPosition(),
                         canvas->layoutMagnetColumnWidth(), canvas->layoutMagnetGutterHeight(), canvas->origin().x,
                         canvas->origin().y})
            if (!std::isfinite(v))
                std::abort();
        for (const auto &graphic : canvas->selection())
            if (graphic->canvas() != canvas.get())
                std::abort();
        (void)canvas->allNonHiddenGroupsAndFrames();
        (void)canvas->topmostGraphicWithTextContent();
        (void)canvas->symbolParameters();
        (void)canvas->symbolSize();
        (void)canvas->usedSymbolProviders();
        (void)canvas->countedSetOfUsedLibraryItems();
        canvas->setScissorsMode(3);
        (void)canvas->hasZeroCaps();
        canvas->updateDirtyAnchors();
        canvas->documentFinishedAllModelChanges();
        canvas->setSize(qm::Size(canvas->width() / 2, canvas->height() * 3));
        canvas->setIsFlipped(!canvas->isFlipped());
    } catch (const qm::ArchiveError &) {
    }
    return 0;
}
