#include "graphics/QMFrame.h"

#include <cmath>

namespace {

// Spans below this are treated as empty: dividing by them would scale without bound.
constexpr double kZeroSpan = qm::kGeometryTolerance;

double fractionalPart(double x)
{
    return x - std::floor(x);
}

// v rounded to the nearest number whose fractional part is f, halves up.
double roundToFraction(double v, double f)
{
    return std::floor(v - f + 0.5) + f;
}

bool isZeroSpan(double span)
{
    return std::fabs(span) < kZeroSpan;
}

} // namespace

void QMFrame::getNewMinMargin(double *newMinMargin, double *newInnerDimension, double m0, double M0,
                              double I0, double N, bool flexibleMin, bool flexibleMax, bool flexibleInner,
                              double fmin, double fmax)
{
    double margin = m0;
    double inner = I0;
    if (!flexibleInner) {
        if (flexibleMin && flexibleMax) {
            const double free = N - I0;
            margin = isZeroSpan(m0 + M0) ? roundToFraction(free * 0.5, fmin)
                                         : roundToFraction(free / (m0 + M0) * m0, fmin);
        } else if (flexibleMin) {
            margin = N - M0 - I0;
        }
        // Neither margin, or only the max margin, flexible: the max margin absorbs the change.
    } else if (!flexibleMin && !flexibleMax) {
        inner = N - m0 - M0;
    } else if (flexibleMin && !flexibleMax) {
        const double span = I0 + m0;
        margin = isZeroSpan(span) ? m0 : roundToFraction((N - M0) / span * m0, fmin);
        inner = (N - M0) - margin;
    } else if (!flexibleMin && flexibleMax) {
        const double span = M0 + I0;
        inner = isZeroSpan(span) ? I0 : roundToFraction((N - m0) / span * I0 + m0, fmax) - m0;
    } else {
        const double span = m0 + M0 + I0;
        if (!isZeroSpan(span)) {
            margin = roundToFraction(m0 * N / span, fmin);
            inner = roundToFraction((m0 + I0) * N / span, fmax) - margin;
        }
    }
    if (newMinMargin)
        *newMinMargin = margin;
    if (newInnerDimension)
        *newInnerDimension = inner;
}

qm::Rect QMFrame::rectForGraphicRect(const qm::Rect &g, const qm::Rect &oldFrame, const qm::Rect &newFrame,
                                     bool flexibleMinX, bool flexibleMaxX, bool flexibleMinY,
                                     bool flexibleMaxY, bool flexibleWidth, bool flexibleHeight)
{
    // Raw fields, not the standardised accessors: the rule is linear per axis and callers pass
    // rectangles as they stand.
    const auto axis = [](double gMin, double gSize, double oMin, double oSize, double nSize, bool fMin,
                         bool fMax, bool fInner, double *margin, double *inner) {
        const double m0 = gMin - oMin;
        const double M0 = oMin + oSize - (gMin + gSize);
        getNewMinMargin(margin, inner, m0, M0, gSize, nSize, fMin, fMax, fInner, fractionalPart(m0),
                        fractionalPart(gMin + gSize - oMin));
    };
    double x = 0, w = 0, y = 0, h = 0;
    axis(g.origin.x, g.size.width, oldFrame.origin.x, oldFrame.size.width, newFrame.size.width, flexibleMinX,
         flexibleMaxX, flexibleWidth, &x, &w);
    axis(g.origin.y, g.size.height, oldFrame.origin.y, oldFrame.size.height, newFrame.size.height,
         flexibleMinY, flexibleMaxY, flexibleHeight, &y, &h);
    return {x, y, w, h};
}

qm::Point QMFrame::newPointForOldPoint(qm::Point p, const qm::Rect &oldFrame, const qm::Rect &newFrame,
                                       int xAlignment, int yAlignment)
{
    const auto axis = [](double v, double o, double s, double no, double ns, int alignment) {
        switch (alignment) {
        case 0:
            return no + ns - (o + s - v);
        case 1:
            return no + (v - o);
        default:
            return isZeroSpan(s) ? no + (v - o) : no + (v - o) * ns / s;
        }
    };
    return {axis(p.x, oldFrame.origin.x, oldFrame.size.width, newFrame.origin.x, newFrame.size.width, xAlignment),
            axis(p.y, oldFrame.origin.y, oldFrame.size.height, newFrame.origin.y, newFrame.size.height,
                 yAlignment)};
}

double QMFrame::minimalDimensionForInnerMinimum(double innerMinimum, double m0, double I0, double M0,
                                                bool flexibleMin, bool flexibleInner, bool flexibleMax)
{
    if (!flexibleInner)
        return 0.001;
    const double fixedMargins = (flexibleMin ? 0 : m0) + (flexibleMax ? 0 : M0);
    if (!flexibleMin && !flexibleMax)
        return innerMinimum + fixedMargins;
    // Beside a flexible margin an inner part of zero size stays zero: it never shrinks.
    if (isZeroSpan(I0))
        return 0.001;
    const double flexibleMargins = (flexibleMin ? m0 : 0) + (flexibleMax ? M0 : 0);
    return innerMinimum + fixedMargins + flexibleMargins * innerMinimum / I0;
}

bool QMFrame::isValidForGraphicRect(const qm::Rect &fr, bool frameIsStrict, bool frameIsBeingCreated,
                                    const qm::Rect &gr, qm::Point anchor, int compatibility, bool graphicIsFrame)
{
    if (fr.isEmpty() || frameIsBeingCreated)
        return false;
    const auto area = [](const qm::Rect &r) { return r.width() * r.height(); };
    constexpr double tolerance = qm::kGeometryTolerance;
    switch (compatibility) {
    case 1:
        if (graphicIsFrame && !(area(gr) < area(fr)))
            return false;
        return fr.minX() - tolerance < anchor.x && anchor.x < fr.maxX() + tolerance
            && fr.minY() - tolerance < anchor.y && anchor.y < fr.maxY() + tolerance;
    case 2:
        if (graphicIsFrame) {
            if (fr.containsRect(gr) && fr != gr)
                return true;
            if (frameIsStrict || !(area(fr) > area(gr)) || !fr.intersects(gr))
                return false;
            return !gr.containsRect(fr);
        }
        if (fr.containsRect(gr))
            return true;
        if (frameIsStrict || !fr.intersects(gr))
            return false;
        return !gr.containsRect(fr.insetBy(-0.25, -0.25));
    default:
        return false;
    }
}
