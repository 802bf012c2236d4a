#pragma once

#include "platform/BezierPath.h"
#include "platform/Rect.h"

// A line: a start and an end point.
struct QMLine {
    qm::Point start;
    qm::Point end;
};

// Maps between model coordinates and a view's coordinates. The model draws its editing
// interface and answers hit tests through it; the view answers at the moment of each call.
class QMModelViewTransformer {
public:
    virtual ~QMModelViewTransformer() = default;

    virtual qm::Point modelPointForViewPoint(qm::Point point) const = 0;
    virtual qm::Point viewPointForModelPoint(qm::Point point) const = 0;
    virtual qm::Rect modelRectForViewRect(const qm::Rect &rect) const = 0;
    virtual qm::Rect viewRectForModelRect(const qm::Rect &rect) const = 0;
    virtual QMLine modelLineForViewLine(const QMLine &line) const = 0;
    virtual QMLine viewLineForModelLine(const QMLine &line) const = 0;
    virtual qm::BezierPath viewBezierPathForModelBezierPath(const qm::BezierPath &path) const = 0;
    virtual qm::BezierPath modelBezierPathForViewBezierPath(const qm::BezierPath &path) const = 0;
    virtual qm::Point viewPointForMouse() const = 0;
    virtual double modelLengthForViewLength(double length) const = 0;
    virtual double viewLengthForModelLength(double length) const = 0;
    virtual qm::Rect viewBounds() const = 0;
    // The zero rectangle without a view.
    virtual qm::Rect visibleViewRect() const = 0;
};
