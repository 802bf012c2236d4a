#pragma once

#include <vector>

#include "graphics/QMModelViewTransformer.h"
#include "graphics/QMPathGraphic.h"

// A regular polygon inscribed in the ellipse of the graphic's rectangle (a non-square
// rectangle stretches it). The first corner sits at the middle of the maximum-y edge and the
// corners follow clockwise in y-up space; the two flags mirror the outline about the
// rectangle's centre lines.
//
// In a resizing frame a polygon follows its margins like a bezier's points follow their
// alignment codes: the springs of its rectangle are edited under the control-point keys, and
// its width and height are flexible exactly when both margins of that axis are.
class QMPolygon : public QMPathGraphic {
public:
    bool hasDirectCopy() const override { return typeid(*this) == typeid(QMPolygon); }
    QMGraphic::Ptr directCopy(QMGraphicCopier &copier) const override;
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMPolygon>;

    // Side counts outside this range never reach the outline: a count is clamped where it is
    // set, archives included (a damaged file must not ask for billions of corners).
    static constexpr int kMinimumNumberOfSides = 0;
    static constexpr int kMaximumNumberOfSides = 10000;

    static Ptr polygonWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMPolygon>(canvas); }
    static void registerArchiveClasses();

    QString defaultName() const override;
    bool isGradientBasedOnPathBounds() const override { return true; }
    bool supportsText() const override { return false; }

    bool isFlippedByHorizontalAxis() const { return m_isFlippedByHorizontalAxis; }
    void setIsFlippedByHorizontalAxis(bool flipped);
    bool isFlippedByVerticalAxis() const { return m_isFlippedByVerticalAxis; }
    void setIsFlippedByVerticalAxis(bool flipped);
    int numberOfSides() const { return m_numberOfSides; }
    void setNumberOfSides(int sides);

    std::optional<qm::BezierPath> drawingPathInShape() const override;
    void takeStyleFromGraphic(const QMGraphic &other) override;
    void flipVertical(bool vertical, bool horizontal) override;
    // Frames see the corners' bounds, not the whole rectangle.
    qm::Rect rectForFrameInGroupSpace() const override;
    bool needsTransformation() const override;

    // Snapping. The magnet classes come with the canvas view; until then the polygon answers
    // what its magnets are made of: its canvas-space centre lines (infinite side lines, the
    // vertical one of line type 8, the horizontal one of type 4), none when it is not
    // visible, and the point a moved polygon snaps with (the centre of the moved rectangle).
    struct SideMagnetLine {
        QMLine line;
        int type;
    };
    std::vector<SideMagnetLine> staticMagnetLines() const;
    static qm::Point dynamicMagnetPositionForModificationWithRect(const qm::Rect &rect);

    // Frame springs under the control-point keys the inspector shares with beziers.
    bool flexibleWidth() const override { return flexibleMinX() && flexibleMaxX(); }
    bool flexibleHeight() const override { return flexibleMinY() && flexibleMaxY(); }
    void setFlexibleMinX(bool flexible) override;
    void setFlexibleMaxX(bool flexible) override;
    void setFlexibleMinY(bool flexible) override;
    void setFlexibleMaxY(bool flexible) override;
    bool flexibleControlPointMinX() const { return flexibleMinX(); }
    bool flexibleControlPointMaxX() const { return flexibleMaxX(); }
    bool flexibleControlPointMinY() const { return flexibleMinY(); }
    bool flexibleControlPointMaxY() const { return flexibleMaxY(); }
    // Turning a margin off first turns the opposite one on, so one margin of an axis stays
    // flexible.
    void setFlexibleControlPointMinX(bool flexible);
    void setFlexibleControlPointMaxX(bool flexible);
    void setFlexibleControlPointMinY(bool flexible);
    void setFlexibleControlPointMaxY(bool flexible);

    // Alignment codes of the corners: 1 keeps the distance to the frame's minimum edge, 0 to
    // its maximum edge, 2 scales with the frame.
    int xAlignment() const;
    int yAlignment() const;
    // 2 inside a plain group (which scales everything), else the polygon's own code.
    static int effectiveXAlignmentOfPolygon(const QMPolygon &polygon, const QMGraphic *frame);
    static int effectiveYAlignmentOfPolygon(const QMPolygon &polygon, const QMGraphic *frame);

    QString archiveClassName() const override { return QStringLiteral("QMPolygon"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    QMPolygon();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

    // The outline shared with the star: n corners on the ellipse of rect, the first at 90
    // degrees, then clockwise in y-up space, closed (also when empty). With an inner radius
    // percentage each corner is followed by one at the half step on the ellipse scaled by it.
    static qm::BezierPath outline(const qm::Rect &rect, int numberOfSides, bool flippedByVerticalAxis,
                                  bool flippedByHorizontalAxis, std::optional<double> innerRadiusPercentage);

protected:
    void copyStateFrom(const QMPolygon &other, QMGraphicCopier &copier);
    static int clampedNumberOfSides(long long sides);

private:
    bool m_isFlippedByHorizontalAxis = false;
    bool m_isFlippedByVerticalAxis = false;
    int m_numberOfSides = 5;
};
