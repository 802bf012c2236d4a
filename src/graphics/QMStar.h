#pragma once

#include "graphics/QMPolygon.h"

// A polygon whose outline alternates between the rectangle's ellipse (the points) and a
// smaller inner ellipse, innerRadiusPercentage percent of it on each axis. The side count is
// the number of points.
class QMStar : public QMPolygon {
public:
    bool hasDirectCopy() const override { return typeid(*this) == typeid(QMStar); }
    QMGraphic::Ptr directCopy(QMGraphicCopier &copier) const override;
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMStar>;

    static Ptr starWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMStar>(canvas); }
    static void registerArchiveClasses();

    QString defaultName() const override;

    double innerRadiusPercentage() const { return m_innerRadiusPercentage; }
    // One slider drag is one undo step; a value that is not finite is taken as 0.
    void setInnerRadiusPercentage(double percentage);

    std::optional<qm::BezierPath> drawingPathInShape() const override;
    void takeStyleFromGraphic(const QMGraphic &other) override;

    QString archiveClassName() const override { return QStringLiteral("QMStar"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    QMStar();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

protected:
    void copyStateFrom(const QMStar &other, QMGraphicCopier &copier);

private:
    double m_innerRadiusPercentage = 60;
};
