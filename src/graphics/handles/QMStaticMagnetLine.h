#pragma once

#include <vector>

#include "graphics/handles/QMStaticMagnet.h"
#include "graphics/QMModelViewTransformer.h"
#include "platform/Archivable.h"
#include "platform/BezierPath.h"
#include "platform/Rect.h"

// A snap target along a segment or an infinite line, and the line geometry the other line
// kinds reuse: projection, crossings, the visible stretch of a guide and guide drawing.
// User guides (QMStaticMagnetLineCustom) are archived with their canvas; priority, parents,
// used flag and cache are not archived.
class QMStaticMagnetLine : public QMStaticMagnet, public qm::Archivable {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetLine>;

    static Ptr staticMagnetLineWithLine(const QMLine &line, bool infinite, QMRectangularGraphic *graphic,
                                        qm::Value userInfo = {});
    // Registers QMStaticMagnetLine and QMStaticMagnetLineCustom for archives (idempotent).
    static void registerArchiveClasses();

    QString className() const override { return QStringLiteral("QMStaticMagnetLine"); }
    QString archiveClassName() const override { return className(); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    // Points: the distance to the foot on the line (clamped to a finite line's segment);
    // other kinds by the base rules.
    double distanceFromDynamicMagnet(const QMDynamicMagnet &magnet) override;
    // Points: a plain point at the foot; other kinds by the base rules.
    QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet) override;
    // The crossing with another line magnet; false for (nearly) parallel lines and for a
    // crossing outside a finite line. *intersection is the zero point unless true.
    bool intersectionWithMagnetLine(const QMStaticMagnetLine &other, qm::Point *intersection) const;
    // Crossings of the segment line with the outline path (model coordinates); when there
    // are none, the projection onto the infinite line of the outline point nearest to it.
    static std::vector<qm::Point> intersectionsOfLine(const QMLine &line, const qm::BezierPath &path);
    // The guide in view coordinates, spanning from the target graphic to the moving one; the
    // zero line when nothing is to be drawn.
    virtual QMLine viewLineForDrawingWithTransformer(const QMModelViewTransformer &transformer) const;
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;
    // "QMStaticMagnetLine (graphic) isInfinite: 1 p1.000000 userInfo, ({x, y} {x, y})"
    QString description() const override;

    // A guide in view coordinates: a 1-unit magenta segment with dots at its ends (a circle
    // where the ends coincide), and for infinite lines a faint line across bounds.
    static void drawLine(qm::DrawingContext &context, const QMLine &line, bool infinite, const qm::Rect &bounds);

    bool isInfinite() const { return m_isInfinite; }
    void setIsInfinite(bool infinite) { m_isInfinite = infinite; }
    const QMLine &line() const { return m_line; }
    void setLine(const QMLine &line) { m_line = line; }

    // Geometry shared by the line kinds.
    // The foot of p on the line; a finite line clamps to its segment (and acts as its first
    // point when both points coincide), an infinite one with coinciding points gives NaN.
    static qm::Point projectionOfPoint(qm::Point p, const QMLine &line, bool infinite);
    // Where the infinite line through line.start and line.end crosses the rectangle's edges
    // (left, right, top, bottom): zero, one or two points; callers act on exactly two.
    static std::vector<qm::Point> intersectionsOfInfiniteLineWithRect(const QMLine &line, const qm::Rect &rect);
    // Both ends moved to pixel centres for a line width of 1.
    static QMLine sharpenedLine(const QMLine &line);

    QMStaticMagnetLine(); // for the archive registry; use the factory

protected:
    template <class T>
    static std::shared_ptr<T> makeLine(const QMLine &line, bool infinite, QMRectangularGraphic *graphic,
                                       qm::Value userInfo)
    {
        auto magnet = std::shared_ptr<T>(new T());
        magnet->initWithLine(line, infinite, graphic, std::move(userInfo));
        return magnet;
    }
    void initWithLine(const QMLine &line, bool infinite, QMRectangularGraphic *graphic, qm::Value userInfo);
    // The line's own visible-stretch rule, which the side lines fall back to.
    QMLine lineViewLineForDrawingWithTransformer(const QMModelViewTransformer &transformer) const;

private:
    bool m_isInfinite = false;
    QMLine m_line;
};
