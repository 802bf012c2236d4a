#pragma once

#include "graphics/QMPathGraphic.h"

// The ellipse inscribed in the graphic's rectangle, or an arc of it from startAngle to
// endAngle (degrees, clockwise), open or closed through the centre (a pie slice).
class QMOval : public QMPathGraphic {
public:
    bool hasDirectCopy() const override { return typeid(*this) == typeid(QMOval); }
    QMGraphic::Ptr directCopy(QMGraphicCopier &copier) const override;
    QM_KV_OBJECT
    using Ptr = std::shared_ptr<QMOval>;

    static Ptr ovalWithCanvas(QMGraphicCanvas *canvas) { return makeWithCanvas<QMOval>(canvas); }
    static void registerArchiveClasses();

    QString defaultName() const override;

    double startAngle() const { return m_startAngle; }
    void setStartAngle(double angle);
    double endAngle() const { return m_endAngle; }
    void setEndAngle(double angle);
    bool isClosed() const { return m_isClosed; }
    void setIsClosed(bool closed);

    // Equal angles modulo 360, neither driven by a variable or an expression.
    bool isFullOval() const;
    bool isCircular() const;

    std::optional<qm::BezierPath> drawingPathInShape() const override;
    void flipVertical(bool vertical, bool horizontal) override;
    const QMGraphicAttributeTable &classAttributes() const override;
    Limits propertyLimits() const override;

    QString archiveClassName() const override { return QStringLiteral("QMOval"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    QMOval();
    void initWithCanvas(QMGraphicCanvas *canvas) override;

protected:
    void copyStateFrom(const QMOval &other, QMGraphicCopier &copier);

private:
    double m_startAngle = 0;
    double m_endAngle = 0;
    bool m_isClosed = true;
};
