// Reads arbitrary bytes as an archived path and edits it the way the bezier's editing does:
// every outcome must be a path or an ArchiveError, never a crash, hang or NaN from nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/QMPath.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

namespace {

// Decodes a path, puts it through queries and edits, then archives the edited path and reads it
// back. The steps in exercise share one path, so each works on what the earlier ones left, and
// deletion comes after the other edits. A failed assertion aborts through the installed handler,
// while an ArchiveError is an accepted outcome.
void exercise(QMPath &path)
{
    (void)path.bezierPath();
    (void)path.bounds();
    (void)path.description();
    (void)path.isStraightTwoPointLine();
    qm::BezierPath closed, open;
    path.closedContoursForBoolean(&closed, &open, true);
    // Only the first eight contours are tried, which bounds the work for an archive with many of
    // them.
    for (std::int64_t c = 0; c < path.numberOfContours() && c < 8; ++c) {
        (void)path.contourHasArea(c);
        // An empty contour has no point 0 to read, and n - 1 below would be -1.
        const std::int64_t n = path.numberOfPointsInContour(c);
        if (n == 0)
            continue;
        const QMControlPoint first{0, c, QMControlPointTypeCentral, path.positionOfPathPointAtIndex(0, c)};
        (void)path.canBeMadeRound(first);
        (void)path.canBeRemovedWithOpeningPath(first);
        (void)path.isSetValidForMerging({first});
        path.selectPathPointAtIndex(n - 1, c, QMControlPointTypeExiting);
        (void)path.controlPoints();
        (void)path.proposedBezierPathExtensionForPoint(qm::Point(1, 1), nullptr);
        (void)path.proposedBezierPathExtensionForPoint(qm::Point(1, 1), &first);
        // Reversal comes last in the loop body because it can change which point index 0 names,
        // while first still holds the position read earlier.
        if (path.contourIsClosed(c))
            path.reverseOrderOfPointsInContour(c);
    }
    // A path without points has no extent to take a centre from, so the probe falls back to a
    // default point.
    const qm::Point probe = path.numberOfPathPointsInAllContours() > 0 ? path.bounds().center() : qm::Point();
    (void)path.canBeOpenedAtPoint(probe, 1e6, 0);
    path.insertNewPathPointAtPoint(probe, 1e6, 0);
    // Collected after the insertion, which can shift indices. Both loops test the cap of 64, so
    // collection can stop in the middle of a contour.
    std::vector<QMControlPoint> all;
    for (std::int64_t c = 0; c < path.numberOfContours() && all.size() < 64; ++c)
        for (std::int64_t i = 0; i < path.numberOfPointsInContour(c) && all.size() < 64; ++i)
            all.push_back({i, c, QMControlPointTypeCentral, path.positionOfPathPointAtIndex(i, c)});
    if (all.size() >= 2) {
        // The pair may span contours: if contour 0 has one point, it is point 0 of contour 0 and
        // the first point of the next contour that has any. Hence the validity test before
        // merging.
        const std::vector<QMControlPoint> pair(all.begin(), all.begin() + 2);
        if (path.isSetValidForMerging(pair))
            path.mergePoints(pair);
    }
    path.sharpenWithLineWidth(1);
    // The move and the deletion act on the selection, so it has to be set first.
    path.setSelectedControlPoints(all);
    path.moveSelectionByOffset(qm::Point(1, 0), false);
    path.deleteSelection();
    (void)path.nextAvailablePathPointIdentifier();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A broken precondition reached from an archive is a finding.
    static const bool registered = (QMPath::registerArchiveClasses(), qm::Logger::setEchoEnabled(false),
                                    qm::Logger::setAssertionHandler([](const qm::AssertionFailure &) { abort(); }),
                                    true);
    (void)registered;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        qm::KeyedUnarchiver unarchiver(bytes);
        unarchiver.setMaximumDepth(200);
        auto path = unarchiver.decodeObjectOfClass<QMPath>(QStringLiteral("root"));
        // Paths of more than 5000 points leave before the edits, to keep the time for one input
        // bounded.
        if (!path || path->numberOfPathPointsInAllContours() > 5000)
            return 0;
        exercise(*path);
        auto again = qm::KeyedUnarchiver::unarchiveObjectWithData(
                         qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(path)))
                         .toObjectOfClass<QMPath>();
        (void)again;
    } catch (const qm::ArchiveError &) {
    }
    return 0;
}
