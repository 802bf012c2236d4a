// Decodes a bezier from arbitrary bytes and works with its path and point data: every outcome
// must be a bezier whose anchor, rectangle and points are finite numbers, or an ArchiveError.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/QMBezier.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// True when no coordinate is infinite or NaN. Control points are tested besides the positions,
// since a curve can have sound end points and a broken handle.
bool isFinite(const QMBezier &b)
{
    qm::Rect r = b.frame();
    if (!std::isfinite(b.anchorX()) || !std::isfinite(b.anchorY()) || !std::isfinite(r.origin.x) ||
        !std::isfinite(r.origin.y) || !std::isfinite(r.size.width) || !std::isfinite(r.size.height))
        return false;
    for (const auto &contour : b.path()->contours()) {
        for (const auto &p : contour) {
            for (double v : {p->position().x, p->position().y, p->enteringControlPoint().x,
                             p->enteringControlPoint().y, p->exitingControlPoint().x, p->exitingControlPoint().y}) {
                if (!std::isfinite(v))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The comma expression registers the classes and then yields true, and the static makes it
    // happen once per process, not once per input.
    static const bool registered = (QMBezier::registerArchiveClasses(), true);
    (void)registered;
    // The bytes are not copied, so this array must not outlive the call that lent the data.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        qm::KeyedUnarchiver unarchiver(bytes);
        // Set before the first object is decoded, so that nested input cannot recurse past 200
        // levels.
        unarchiver.setMaximumDepth(200);
        auto bezier = unarchiver.decodeObject(QStringLiteral("root")).toObjectOfClass<QMBezier>();
        unarchiver.finishDecoding();
        if (!bezier)
            return 0;
        // Point data only ever names points the path holds.
        for (const auto &[identifier, entry] : bezier->pathPointData()) {
            // Each identifier is searched for in all contours. An entry must belong to a point on
            // the path, be present, and differ from the default; failing any one of these aborts.
            bool found = false;
            for (const auto &contour : bezier->path()->contours()) {
                for (const auto &p : contour)
                    found = found || p->identifier() == identifier;
            }
            if (!found || !entry || entry->isDefault())
                std::abort();
        }
        // Noted before the edits below, so the second test can tell whether one of them turned
        // finite numbers into infinite ones or NaN.
        bool finite = isFinite(*bezier);
        (void)bezier->drawingPathInShape();
        (void)bezier->calculateDrawingRectForStrokeInCanvasSpace();
        (void)bezier->frameToControlPointDictionary();
        (void)bezier->checkConsistency();
        // From here on the calls change the same bezier in turn, so each one works on what the one
        // before it left.
        bezier->updatePathForCurrentPathPointData();
        bezier->updatePathPointDataForCurrentPath();
        // Marks the anchor dirty by hand so that updateDirtyAnchors() has something to update.
        bezier->setHasDirtyAnchor(true);
        bezier->updateDirtyAnchors();
        bezier->flipVertical(true, true);
        bezier->sharpen();
        bezier->setWidth(bezier->width() * 2);
        bezier->setDisplayHeight(bezier->height() + 3);
        // The list must be tested first, since front() on an empty one is undefined; the path is
        // then asked before it is opened at that point.
        if (!bezier->controlPointGizmos().empty() &&
            bezier->path()->canBeDuplicatedWithOpeningPath(bezier->controlPointGizmos().front()))
            bezier->duplicatePointAndOpenPath(bezier->controlPointGizmos().front());
        // What was finite stays finite; and the result archives again.
        if (finite && !isFinite(*bezier))
            std::abort();
        (void)qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(bezier));
    } catch (const qm::ArchiveError &) {
    }
    // A refused archive is an ordinary outcome and ends here too. Findings are reported by
    // aborting, not by the return value.
    return 0;
}
