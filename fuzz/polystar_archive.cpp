// Decodes a polygon or star from arbitrary bytes and works with its outline: every outcome
// must be a graphic whose side count lies within the limits and whose outline has one
// element per corner plus the close, or an ArchiveError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/QMStar.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool registered = (QMStar::registerArchiveClasses(), qm::Logger::setEchoEnabled(false), true);
    (void)registered;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        qm::KeyedUnarchiver unarchiver(bytes);
        unarchiver.setMaximumDepth(200);
        auto polygon = unarchiver.decodeObject(QStringLiteral("root")).toObjectOfClass<QMPolygon>();
        unarchiver.finishDecoding();
        if (!polygon)
            return 0;
        const int n = polygon->numberOfSides();
        if (n < QMPolygon::kMinimumNumberOfSides || n > QMPolygon::kMaximumNumberOfSides)
            std::abort();
        const int corners = dynamic_cast<QMStar *>(polygon.get()) ? 2 * n : n;
        polygon->flipVertical(true, true);
        const auto path = polygon->drawingPathInShape();
        if (!path || path->elementCount() != (corners ? corners + 1 : 0))
            std::abort();
        (void)polygon->rectForFrameInGroupSpace();
        (void)polygon->staticMagnetLines();
        polygon->setFlexibleControlPointMinX(false);
        polygon->setFlexibleControlPointMaxY(false);
        if (!polygon->flexibleMaxX() || !polygon->flexibleMinY())
            std::abort();
    } catch (const qm::ArchiveError &) {
    }
    return 0;
}
