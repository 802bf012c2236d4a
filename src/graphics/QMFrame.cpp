/*
 * Lays out the graphics that depend on a frame when it is resized, and decides which graphics a
 * frame may hold. The geometry sits in static functions that treat each axis separately:
 * getNewMinMargin divides a new length between margins and inner part, and rectForGraphicRect
 * applies it to both axes. A resize through setXYWidthHeight first collects the minimum size from
 * the dependent graphics, then limits the request, resizes the content and finally the frame
 * itself. The same layout rule is installed as a shared hook in QMRectangularGraphic.
 */
#include "graphics/QMFrame.h"

#include <cmath>

#include "graphics/QMGraphicAttributeTable.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMGroup.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KVClass.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Spans below this are treated as empty: dividing by them would scale without bound.
constexpr double kZeroSpan = qm::kGeometryTolerance;

// Uses floor and not truncation, so the result lies in [0, 1) for negative input too: -0.25 gives
// 0.75.
double fractionalPart(double x)
{
    return x - std::floor(x);
}

// v rounded to the nearest number whose fractional part is f, halves up.
double roundToFraction(double v, double f)
{
    // For v = 7.4 and f = 0.25 this is floor(7.65) + 0.25 = 7.25, so an edge keeps its place
    // within the unit grid.
    return std::floor(v - f + 0.5) + f;
}

// Margins are negative where a graphic sticks out of its frame, so a sum may cancel out or fall
// below zero; hence the absolute value.
bool isZeroSpan(double span)
{
    return std::fabs(span) < kZeroSpan;
}

} // namespace

// m0, I0 and M0 are the old min margin, inner length and max margin, and N is the new total. The
// new max margin is not returned, being whatever N leaves over. fmin and fmax are the fractions
// that the min and max edges keep when rounded. Either output may be null.
void QMFrame::getNewMinMargin(double *newMinMargin, double *newInnerDimension, double m0, double M0,
                              double I0, double N, bool flexibleMin, bool flexibleMax, bool flexibleInner,
                              double fmin, double fmax)
{
    double margin = m0;
    double inner = I0;
    if (!flexibleInner) {
        // The free space is shared in the old ratio of the margins: with m0 = 10, I0 = 20, M0 = 30
        // and N = 100, 80 is free and the min margin becomes 20. Margins that add up to zero have
        // no ratio, so the inner part is centred.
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
        // Only the min margin is rounded; the inner part takes the rest, so the max margin stays
        // exact. With m0 = 10, I0 = 30, M0 = 20 and N = 100 the margin becomes 20 and the inner
        // part 60.
        const double span = I0 + m0;
        margin = isZeroSpan(span) ? m0 : roundToFraction((N - M0) / span * m0, fmin);
        inner = (N - M0) - margin;
    } else if (!flexibleMin && flexibleMax) {
        const double span = M0 + I0;
        // It is the max edge that is rounded, not the length, since fmax describes an edge
        // position. That is why m0 is added before rounding and subtracted after.
        inner = isZeroSpan(span) ? I0 : roundToFraction((N - m0) / span * I0 + m0, fmax) - m0;
    } else {
        const double span = m0 + M0 + I0;
        // Both edges scale by N / span and are rounded separately, the length being their
        // difference. With an empty span the old values stay.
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

// The origin of the result is an offset from the min corner of newFrame, whose own origin is not
// added: a graphic at 110 in a frame starting at 100, with a fixed min margin, yields 10.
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
        // Both fractions are measured from the old frame's origin, to match the offsets that
        // getNewMinMargin rounds.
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

// Alignment 0 keeps the distance to the max edge, 1 the distance to the min edge, and other values
// scale. For 30 in a frame growing from 0..100 to 0..200 this gives 130, 30 and 60.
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

// Answers the reverse of getNewMinMargin, rounding aside: the smallest frame length at which the
// inner part still reaches innerMinimum. Fixed margins count in full and flexible ones shrink with
// the inner part. With a fixed m0 = 10, I0 = 40, a flexible M0 = 20 and a minimum of 20 the result
// is 20 + 10 + 10 = 40.
double QMFrame::minimalDimensionForInnerMinimum(double innerMinimum, double m0, double I0, double M0,
                                                bool flexibleMin, bool flexibleInner, bool flexibleMax)
{
    // An inner part of fixed size sets no limit, so only a tiny positive length is asked for.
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

// Compatibility 1 looks at the anchor alone and 2 at the rectangles; other values fit no frame. An
// empty frame, or one still being drawn, holds nothing.
bool QMFrame::isValidForGraphicRect(const qm::Rect &fr, bool frameIsStrict, bool frameIsBeingCreated,
                                    const qm::Rect &gr, qm::Point anchor, int compatibility, bool graphicIsFrame)
{
    if (fr.isEmpty() || frameIsBeingCreated)
        return false;
    const auto area = [](const qm::Rect &r) { return r.width() * r.height(); };
    constexpr double tolerance = qm::kGeometryTolerance;
    switch (compatibility) {
    case 1:
        // The strict comparison of areas means that, of two frames, at most one can pass this test
        // for the other.
        if (graphicIsFrame && !(area(gr) < area(fr)))
            return false;
        return fr.minX() - tolerance < anchor.x && anchor.x < fr.maxX() + tolerance
            && fr.minY() - tolerance < anchor.y && anchor.y < fr.maxY() + tolerance;
    case 2:
        if (graphicIsFrame) {
            if (fr.containsRect(gr) && fr != gr)
                return true;
            // A frame that is not strict accepts an overlap, but for another frame it must also be
            // the larger one.
            if (frameIsStrict || !(area(fr) > area(gr)) || !fr.intersects(gr))
                return false;
            return !gr.containsRect(fr);
        }
        if (fr.containsRect(gr))
            return true;
        if (frameIsStrict || !fr.intersects(gr))
            return false;
        // The frame is enlarged by 0.25 on each side before the test, so a graphic that barely
        // covers it is still accepted, while one reaching 1 beyond every edge is not.
        return !gr.containsRect(fr.insetBy(-0.25, -0.25));
    default:
        return false;
    }
}

// The graphic ----------------------------------------------------------------------------------

const qm::KVClass &QMFrame::staticKVClass()
{
    static const qm::KVClass cls("QMFrame", &QMRectangularGraphic::staticKVClass(),
                                 {qm::kvProperty("isStrict", &QMFrame::isStrict, &QMFrame::setIsStrict)});
    return cls;
}

const qm::KVClass &QMFrame::kvClass() const
{
    return staticKVClass();
}

void QMFrame::registerArchiveClasses()
{
    QMRectangularGraphic::registerArchiveClasses();
    qm::ArchiveClassRegistry::registerClass<QMFrame>("QMFrame", "QMRectangularGraphic");
    installAutoresizingRule();
}

// The static local makes the assignment happen once, however often this is called. The constructor
// calls it too, so the rule is in place even if registerArchiveClasses has not run.
void QMFrame::installAutoresizingRule()
{
    static const bool installed = [] {
        QMRectangularGraphic::frameLayout() = [](const qm::Rect &g, const qm::Rect &o, const qm::Rect &n,
                                                 const Springs &s) {
            return rectForGraphicRect(g, o, n, s.minX, s.maxX, s.minY, s.maxY, s.width, s.height);
        };
        return true;
    }();
    (void)installed;
}

// Returns a reference so that a real keyboard query can be assigned; until then the answer is
// false.
std::function<bool()> &QMFrame::commandKeyIsDown()
{
    static std::function<bool()> answer = [] { return false; };
    return answer;
}

QMFrame::QMFrame()
{
    installAutoresizingRule();
}

void QMFrame::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMRectangularGraphic::initWithCanvas(canvas);
    m_isStrict = false;
    m_isBeingCreated = false;
}

// An equal value returns before any undo step is registered. The undo step goes through this same
// setter, which registers the opposite step in turn.
void QMFrame::setIsStrict(bool strict)
{
    if (strict == m_isStrict)
        return;
    const bool old = m_isStrict;
    registerUndo<QMFrame>(QStringLiteral("Change Frame Strictness"), QString(),
                          [old](QMFrame &f) { f.setIsStrict(old); });
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("isStrict"));
        m_isStrict = strict;
    }
    didChange();
}

bool QMFrame::isValidForGraphic(const QMGraphic &graphic) const
{
    auto &g = const_cast<QMGraphic &>(graphic);
    const auto *rect = dynamic_cast<const QMRectangularGraphic *>(&graphic);
    // Graphics that are not rectangular have no anchor to ask for, so the origin of their
    // rectangle stands in.
    const qm::Point anchor = rect ? rect->anchor() : graphic.rectInGroupSpace().origin;
    return isValidForGraphicRect(rectInGroupSpace(), m_isStrict, m_isBeingCreated, graphic.rectInGroupSpace(), anchor,
                                 g.frameCompatibility(), dynamic_cast<const QMFrame *>(&graphic) != nullptr);
}

// The candidates are the graphics in the frame's own group. Without a group the list is empty and
// the result is the tiny default size.
qm::Size QMFrame::minimalValidSizeByInvalidatingForProposedRect(const qm::Rect &rect)
{
    std::vector<QMGraphic *> content;
    if (auto *g = dynamic_cast<QMGroup *>(group()))
        for (const auto &c : g->shapesAndGroupsAndFrames())
            content.push_back(c.get());
    return minimalValidSizeOfFrame(this, autoresizingRectInGroup(), rect, content);
}

// Finds the largest minimum that dependent graphics demand of frame R when P is proposed. It also
// has a side effect: if P is too small, the limiting graphic and the frame are marked invalid.
// Nested frames answer through this same function.
qm::Size QMFrame::minimalValidSizeOfFrame(QMGraphic *frame, const qm::Rect &R, const qm::Rect &P,
                                          const std::vector<QMGraphic *> &content)
{
    double bestW = 0.001, bestH = 0.001;
    QMGraphic *limitingW = nullptr;
    QMGraphic *limitingH = nullptr;
    for (QMGraphic *g : content) {
        auto *rg = dynamic_cast<QMRectangularGraphic *>(g);
        // Beziers are left out by their archive class name and so never limit the size.
        if (!rg || !g->dependsOnFrame(frame) || g->archiveClassName() == QLatin1String("QMBezier"))
            continue;
        const qm::Rect r = g->autoresizingRectInGroup();
        if (r.isEmpty())
            continue;
        const Springs s = effectiveFlexible(*rg, g->lockedFrameCompatibility(), frame);
        // The proposed rectangle of the graphic is passed on, so a nested frame can mark its own
        // content as well.
        const qm::Rect n = rectForGraphicRect(r, R, P, s.minX, s.maxX, s.minY, s.maxY, s.width, s.height);
        const qm::Size m = g->minimalValidSizeByInvalidatingForProposedRect(n);
        const double w = minimalDimensionForInnerMinimum(m.width, r.origin.x - R.origin.x, r.size.width,
                                                         R.origin.x + R.size.width - (r.origin.x + r.size.width),
                                                         s.minX, s.width, s.maxX);
        const double h = minimalDimensionForInnerMinimum(m.height, r.origin.y - R.origin.y, r.size.height,
                                                         R.origin.y + R.size.height - (r.origin.y + r.size.height),
                                                         s.minY, s.height, s.maxY);
        if (w > bestW) {
            bestW = w;
            limitingW = g;
        }
        if (h > bestH) {
            bestH = h;
            limitingH = g;
        }
    }
    // No graphic may be limiting even here: a proposed width of 0 is below the 0.001 starting
    // value, hence the null test.
    if (bestW > P.size.width && limitingW)
        limitingW->setIsInvalid(true);
    if (bestH > P.size.height) {
        if (limitingH)
            limitingH->setIsInvalid(true);
        if (frame)
            frame->setIsInvalid(true);
    } else if (bestW > P.size.width && frame) {
        frame->setIsInvalid(true);
    }
    return {bestW, bestH};
}

// Resizes the frame together with its dependent content. x and y are relative to the context's
// anchor, which is added wherever group coordinates are needed.
void QMFrame::setXYWidthHeight(double x, double y, double w, double h, int anchorHandling,
                               const QMGraphicContext &context)
{
    const qm::Point a = context.anchorPoint();
    auto *container = dynamic_cast<QMGroup *>(group());
    // In these cases the frame changes alone and its content stays as it is. The first
    // commandKeyIsDown() checks that a function is set and the second calls it.
    if ((isSelected() && commandKeyIsDown() && commandKeyIsDown()()) || m_isBeingCreated || !container) {
        QMRectangularGraphic::setXYWidthHeight(x, y, w, h, anchorHandling, context);
        return;
    }
    const qm::Rect r0 = context.shapeRect();
    const qm::Size m = minimalValidSizeByInvalidatingForProposedRect({x + a.x, y + a.y, w, h});
    // The limit never exceeds the size in the context, so a frame already below its minimum is not
    // forced to grow: with a minimum of 50, a width of 40 and a request of 30, the result is 40.
    const double minW = std::min(m.width, r0.size.width);
    const double minH = std::min(m.height, r0.size.height);
    const qm::Rect ar = autoresizingRectInShape();
    const double W = std::max(minW, w);
    const double H = std::max(minH, h);
    // If the request kept the max edge in place, the length added by the limit is taken from the
    // min side. With a max edge at 100, a request of x = 80 and width 20 raised to 50 gives x =
    // 50.
    if (std::fabs(ar.maxX() - (x + w)) < kZeroSpan)
        x -= W - w;
    if (std::fabs(ar.maxY() - (y + h)) < kZeroSpan)
        y -= H - h;
    const qm::Rect newRect(x + a.x, y + a.y, W, H);
    // Must be read before the base call below changes the frame, since the content is laid out
    // from the old and new rectangles.
    const qm::Rect oldRect = autoresizingRectInGroup();

    container->willChangeDimensions();
    for (const auto &g : container->shapesAndGroupsAndFrames())
        if (g.get() != this && g->dependsOnFrame(this))
            g->resizeWithFrame(this, oldRect, newRect);
    QMRectangularGraphic::setXYWidthHeight(x, y, W, H, anchorHandling, context);
    container->didChangeDimensions();
}

// Keeps the frame's centre at the same canvas position when its group changes. The shift is found
// in canvas space and converted as a size into the new group: a centre that would land 20 too far
// right is moved back by 20 canvas units.
void QMFrame::changeTransformationUsingCanvasFromOldGroupTransform(const qm::AffineTransform &oldCanvasFromGroup,
                                                                   QMRectangularGraphic *toGroup)
{
    if (!toGroup)
        return;
    const qm::Point c = groupFromShapeTransform().apply(rectInShapeSpace().center());
    const qm::Point before = oldCanvasFromGroup.apply(c);
    const qm::Point after = toGroup->canvasFromShapeTransform().apply(c);
    const qm::Size d = toGroup->shapeFromCanvasTransform().applyToSize({before.x - after.x, before.y - after.y});
    moveByOffset({d.width, d.height});
}

void QMFrame::createFromPoint(qm::Point from, qm::Point to, bool square, const QMCanvasTransformer &transformer,
                              const QMGraphicContext &context)
{
    m_isBeingCreated = true;
    // Clears the flag on every way out, exceptions included. While it is set, the frame accepts no
    // graphics and setXYWidthHeight leaves the content alone.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_isBeingCreated};
    QMRectangularGraphic::createFromPoint(from, to, square, transformer, context);
}

const QMGraphicAttributeTable &QMFrame::classAttributes() const
{
    static const QMGraphicAttributeTable table(QMRectangularGraphic::classAttributes(),
                                               {"displayRotation", "displayX", "displayY", "displayScaleX",
                                                "displayScaleY", "position", "visibilityMode"},
                                               {});
    return table;
}

void QMFrame::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMRectangularGraphic::encodeWithCoder(coder);
    coder.encodeBool(m_isStrict, QStringLiteral("isStrict"));
}

QMGraphic::Ptr QMFrame::directCopy(QMGraphicCopier &copier) const
{
    auto copy = std::make_shared<QMFrame>();
    copy->copyStateFrom(*this, copier);
    return copy;
}

void QMFrame::copyStateFrom(const QMFrame &other, QMGraphicCopier &copier)
{
    QMRectangularGraphic::copyStateFrom(other, copier);
    // The creation flag is not copied, because it has meaning only during createFromPoint.
    m_isStrict = other.m_isStrict;
}

void QMFrame::initWithCoder(qm::KeyedUnarchiver &coder)
{
    QMRectangularGraphic::initWithCoder(coder);
    // The key must stay the same as in encodeWithCoder, or the strictness of saved frames is lost.
    m_isStrict = coder.decodeBool(QStringLiteral("isStrict"));
}
