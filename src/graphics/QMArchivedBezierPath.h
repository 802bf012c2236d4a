#pragma once

#include <QByteArray>

#include "platform/Archivable.h"
#include "platform/BezierPath.h"

// A platform bezier path inside a keyed archive, as old documents stored a path's outline
// (class name "NSBezierPath"). Keys: "NSWindingRule" (integer) and "NSSegments" (data): one
// record per element, a type byte (0 move, 1 line, 2 curve, 3 close) followed by the
// element's points (none for a close, three for a curve: control 1, control 2, end) as
// little-endian IEEE doubles, x then y. Records that do not fit the data, unknown types and
// coordinates that are not finite make the archive damaged.
class QMArchivedBezierPath : public qm::Archivable {
public:
    QMArchivedBezierPath() = default;
    explicit QMArchivedBezierPath(qm::BezierPath path) : m_path(std::move(path)) {}

    const qm::BezierPath &bezierPath() const { return m_path; }

    static QByteArray segmentsFromBezierPath(const qm::BezierPath &path);
    // Throws ArchiveError for damaged segment data.
    static qm::BezierPath bezierPathFromSegments(const QByteArray &segments);

    QString archiveClassName() const override;
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    qm::BezierPath m_path;
};
