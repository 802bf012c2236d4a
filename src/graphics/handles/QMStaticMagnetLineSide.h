#pragma once

#include <array>
#include <cstdint>

#include "graphics/handles/QMStaticMagnetLine.h"

// An edge or centre line of a graphic, tagged with a line type so that only the matching
// points of a moving shape snap to it: corners and facing side midpoints to edges, the
// centre and crossing side midpoints to centre lines.
class QMStaticMagnetLineSide : public QMStaticMagnetLine {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetLineSide>;

    // Values of lineType.
    enum LineType : std::int32_t {
        HorizontalSide = 1,   // constant y: a bottom or top edge
        VerticalSide = 2,     // constant x: a left or right edge
        HorizontalCenter = 4, // constant y through the centre
        VerticalCenter = 8,   // constant x through the centre
    };

    static Ptr staticMagnetLineWithLine(const QMLine &line, bool infinite, std::int32_t type,
                                        QMRectangularGraphic *graphic, qm::Value userInfo = {});

    struct SideLine {
        QMLine line;
        std::int32_t type;
    };
    // The edges and centre lines a graphic with this rectangle in canvas space offers, in the
    // order its targets are listed: top, right, bottom, left edge, vertical and horizontal centre.
    static std::array<SideLine, 6> sideLinesOfRect(const qm::Rect &r);

    QString className() const override { return QStringLiteral("QMStaticMagnetLineSide"); }
    // Infinity when not compatible, else the line's distance.
    double distanceFromDynamicMagnet(const QMDynamicMagnet &magnet) override;
    bool isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet) override;
    // Centre lines run from the target's centre to the point abreast of the moving graphic's
    // centre; otherwise the line's rule.
    QMLine viewLineForDrawingWithTransformer(const QMModelViewTransformer &transformer) const override;

    std::int32_t lineType() const { return m_lineType; }
    void setLineType(std::int32_t type) { m_lineType = type; }

    QMStaticMagnetLineSide() = default;

protected:
    template <class T>
    static std::shared_ptr<T> makeSideLine(const QMLine &line, bool infinite, std::int32_t type,
                                           QMRectangularGraphic *graphic, qm::Value userInfo)
    {
        auto magnet = makeLine<T>(line, infinite, graphic, std::move(userInfo));
        magnet->setLineType(type);
        return magnet;
    }

private:
    std::int32_t m_lineType = 0;
};
