/*
 * Turns a bezier path into a flat byte string and back, and stores it with the winding rule in a
 * keyed archive. Writer and reader share one record layout, so a change to one needs the same
 * change in the other. The reader checks as it goes and throws at the first record that does not
 * fit.
 */
#include "graphics/QMArchivedBezierPath.h"

#include <cmath>
#include <cstring>

#include <QtEndian>

#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using qm::BezierPath;
using qm::PathElementType;
using qm::Point;

namespace {

// Copies the bit pattern and fixes the byte order, so the bytes are the same on hosts of either
// endianness.
void appendDouble(QByteArray &data, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    data.append(bytes, 8);
}

[[noreturn]] void damaged(const QString &why)
{
    throw qm::ArchiveError(QStringLiteral("The archived bezier path is damaged: %1.").arg(why));
}

} // namespace

QByteArray QMArchivedBezierPath::segmentsFromBezierPath(const BezierPath &path)
{
    QByteArray data;
    for (const qm::PathElement &e : path.elements()) {
        const int type = int(e.type);
        // The enum's numeric value is the stored byte, and the reader switches on 0 to 3, so
        // renumbering PathElementType would change the format.
        data.append(char(type));
        // The reader takes no point after a close byte. A stray one would be read as the next
        // element's type.
        const int points = e.type == PathElementType::ClosePath ? 0 : e.pointCount();
        for (int i = 0; i < points; ++i) {
            appendDouble(data, e.points[i].x);
            appendDouble(data, e.points[i].y);
        }
    }
    return data;
}

BezierPath QMArchivedBezierPath::bezierPathFromSegments(const QByteArray &segments)
{
    BezierPath path;
    const char *p = segments.constData();
    const qsizetype size = segments.size();
    qsizetype at = 0;
    auto readPoint = [&]() {
        double xy[2];
        for (double &v : xy) {
            // Checked before each read, so the eight bytes taken below lie inside the data.
            if (size - at < 8)
                damaged(QStringLiteral("an element is cut short"));
            const std::uint64_t bits = qFromLittleEndian<std::uint64_t>(p + at);
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v))
                damaged(QStringLiteral("a coordinate is not finite"));
            at += 8;
        }
        return Point(xy[0], xy[1]);
    };
    while (at < size) {
        // Through unsigned char, byte 0xFF reads as 255 and not as -1 where char is signed.
        const int type = static_cast<unsigned char>(p[at++]);
        switch (type) {
        case 0:
            path.moveTo(readPoint());
            break;
        case 1:
            path.lineTo(readPoint());
            break;
        case 2: {
            // Read into named points because the order in which call arguments are evaluated is
            // unspecified, while the stored order is control 1, control 2, end.
            const Point c1 = readPoint();
            const Point c2 = readPoint();
            const Point end = readPoint();
            path.curveTo(end, c1, c2);
            break;
        }
        case 3:
            path.closePath();
            break;
        default:
            damaged(QStringLiteral("unknown element type %1").arg(type));
        }
    }
    return path;
}

QString QMArchivedBezierPath::archiveClassName() const
{
    return QStringLiteral("NSBezierPath");
}

void QMArchivedBezierPath::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeInteger(std::int64_t(m_path.windingRule()), QStringLiteral("NSWindingRule"));
    coder.encodeObject(qm::ArchiveValue(segmentsFromBezierPath(m_path)), QStringLiteral("NSSegments"));
}

void QMArchivedBezierPath::initWithCoder(qm::KeyedUnarchiver &coder)
{
    // The path comes first: assigning it replaces the whole object, including a winding rule set
    // earlier.
    m_path = bezierPathFromSegments(coder.decodeData(QStringLiteral("NSSegments")));
    const std::int64_t rule = coder.decodeInteger(QStringLiteral("NSWindingRule"));
    m_path.setWindingRule(rule == 1 ? qm::WindingRule::EvenOdd : qm::WindingRule::NonZero);
}
