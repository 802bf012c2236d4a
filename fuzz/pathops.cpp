// Boolean operations on paths from outside (SVG clip paths, PDF import): any coordinates,
// degenerate and self-crossing contours, either winding rule.
#include <QtGlobal>
#include <cstring>

#include "foundation/BezierPathBoolean.h"
#include "foundation/PolygonClipper.h"

namespace {

// Reads paths as a stream of records: one byte of kind, then the points it needs as pairs
// of 16-bit coordinates (one in 64 records takes raw doubles, to bring NaN and huge values).
class Reader {
public:
    Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_offset >= m_size; }
    uint8_t byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }

    double coordinate(bool raw)
    {
        if (raw) {
            double v = 0;
            if (m_offset + sizeof v <= m_size)
                std::memcpy(&v, m_data + m_offset, sizeof v);
            m_offset += sizeof v;
            return v;
        }
        const int v = int(byte()) << 8 | byte();
        return (v - 32768) / 64.0;
    }

    qm::Point point(bool raw) { return {coordinate(raw), coordinate(raw)}; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_offset = 0;
};

qm::BezierPath readPath(Reader &reader, int maxElements)
{
    qm::BezierPath path;
    path.setWindingRule(reader.byte() & 1 ? qm::WindingRule::EvenOdd : qm::WindingRule::NonZero);
    for (int i = 0; i < maxElements && !reader.atEnd(); ++i) {
        const uint8_t kind = reader.byte();
        const bool raw = (kind >> 2) == 63;
        switch (kind & 3) {
        case 0:
            path.moveTo(reader.point(raw));
            break;
        case 1:
            path.lineTo(reader.point(raw));
            break;
        case 2: {
            const qm::Point c1 = reader.point(raw), c2 = reader.point(raw);
            path.curveTo(reader.point(raw), c1, c2);
            break;
        }
        default:
            path.closePath();
            if (kind & 4)
                return path; // the next path begins
            break;
        }
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader reader(data, size);
    const int operation = reader.byte() % 4;
    const qm::BezierPath a = readPath(reader, 48);
    const qm::BezierPath b = readPath(reader, 48);
    if (operation == 3) {
        (void)qm::pathFromExclusiveOrWithPath(a, b);
        return 0;
    }
    if (const auto result = qm::bezierPathByApplyingOperation(a, operation, b))
        (void)result->bounds();
    return 0;
}
