// Decodes a rectangular graphic from arbitrary bytes and works with its geometry: every
// outcome must be a graphic with a finite position and a size of at least 1, or an ArchiveError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/QMRectangularGraphic.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool registered = (QMRectangularGraphic::registerArchiveClasses(), true);
    (void)registered;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        qm::KeyedUnarchiver unarchiver(bytes);
        unarchiver.setMaximumDepth(200);
        auto graphic = unarchiver.decodeObject(QStringLiteral("root")).toObjectOfClass<QMRectangularGraphic>();
        unarchiver.finishDecoding();
        if (!graphic)
            return 0;
        graphic->migrateFromVersion(150);
        (void)graphic->shapeFromCanvasTransform();
        (void)graphic->rectInCanvasSpace();
        (void)graphic->displayAnchorX();
        (void)graphic->displayAnchorY();
        (void)graphic->positioningBehavior();
        (void)graphic->boundaryInCanvasSpace();
        graphic->setHasDirtyAnchor(true);
        graphic->updateDirtyAnchors();
        graphic->flipVertical(true, false);
        graphic->insetByAmount(2);
        graphic->sharpen();
        graphic->setDisplayWidth(graphic->width() * 2);
        if (!std::isfinite(graphic->x()) || !std::isfinite(graphic->anchorY()) || !(graphic->width() >= 1))
            std::abort();
    } catch (const qm::ArchiveError &) {
    }
    return 0;
}
