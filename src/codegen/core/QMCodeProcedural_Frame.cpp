/*
 * Turns the springs of a graphic into source text that recomputes its rectangle from the frame's
 * rectangle variable. getAutoresizingExpressionsX measures graphic and frame, settles the springs
 * and packs each axis into an Axis; getExpressionsNewMinMargin then picks one formula per spring
 * combination and returns a margin and a size. The margin is relative to the frame, so the frame's
 * edge is joined on last. The numbers measured here end up as constants in the text, while the
 * frame's new width or height stays an expression. declarationOfFrame writes the variable those
 * expressions refer to.
 */
#include "codegen/core/QMCodeProcedural_Frame.h"

#include <cmath>

#include <QRegularExpression>

#include "codegen/core/QMCodeProcedural.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"

namespace {

// Uses floor rather than truncation, so a negative offset also gives a fraction counted upwards:
// -0.25 gives 0.75, which added to -1 restores it.
double fractionalPart(double value)
{
    return value - std::floor(value);
}

// A plain number ("12.5", "-3"), which joins the frame's edge as a constant offset.
bool isPlainNumber(const QString &text, double *value)
{
    // A float suffix ("2.5f") is part of a plain number.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?f?$"));
    // On a mismatch the output value is left as it was.
    if (!number.match(text).hasMatch())
        return false;
    *value = QString(text).remove(QLatin1Char('f')).toDouble();
    return true;
}

} // namespace

double QMCodeProcedural_Frame::ratio(double numerator, double denominator)
{
    // The divisor is compared by magnitude, so 0.0005 counts as vanished too.
    return std::abs(denominator) < 0.001 ? 0 : numerator / denominator;
}

QString QMCodeProcedural_Frame::offsetExpression(const QString &expression, double constant, QMCodeProcedural &code)
{
    // The sum comes back without parentheses, so a caller that multiplies it has to wrap it.
    if (std::abs(constant) < 0.001)
        return expression;
    if (constant > 0)
        return QStringLiteral("%1 + %2").arg(expression, code.formattedPrettyFloat2(constant));
    return QStringLiteral("%1 - %2").arg(expression, code.formattedPrettyFloat2(-constant));
}

void QMCodeProcedural_Frame::getExpressionsNewMinMargin(QString &newMinMargin, QString &newInnerDimension,
                                                        const Axis &axis, QMCodeProcedural &code) const
{
    const double m = axis.minMargin;
    const double M = axis.maxMargin;
    const double s = axis.innerSize;
    const double a = axis.minPointFraction;
    const double b = axis.maxPointFraction;
    const QString &O = axis.newOuterDimension;
    const auto P = [&code](double v) { return code.formattedPrettyFloat2(v); };
    const auto F = [&code](double v) { return code.formattedFloat5(v); };
    const auto R = [&code](const QString &x, double c) { return code.rounded(x, c); };
    // The parentheses keep the factor on the whole sum: without them "w - 20 * 0.25" would scale
    // only the 20.
    const auto scaled = [&](const QString &x, double factor) { return QStringLiteral("(%1) * %2").arg(x, F(factor)); };

    // With a fixed size only the margins can absorb the change. Margins 10 and 30 around a size of
    // 40 give the minimum margin a quarter of the free space: in a frame of 120 that is (120 - 40)
    // * 0.25 = 20.
    if (!axis.flexibleInner) {
        newInnerDimension = P(s);
        if (!axis.flexibleMin) {
            newMinMargin = P(m);
        } else if (!axis.flexibleMax) {
            newMinMargin = offsetExpression(O, -(M + s), code);
        } else {
            const QString free = offsetExpression(O, -s, code);
            // Both margins empty: centred.
            const QString x = std::abs(m + M) < 0.001 ? QStringLiteral("(%1) / %2").arg(free, P(2))
                                                      : scaled(free, m / (m + M));
            // The old fraction is handed to the rounding and then added back, so the edge keeps
            // its position within a point.
            newMinMargin = offsetExpression(R(x, a), a, code);
        }
        return;
    }
    if (!axis.flexibleMin && !axis.flexibleMax) {
        newMinMargin = P(m);
        newInnerDimension = offsetExpression(O, -(m + M), code);
    } else if (axis.flexibleMin && !axis.flexibleMax) {
        // The minimum margin and the size share what the fixed maximum margin leaves. For margins
        // 10 and 20 and a size of 30, a frame of 100 gives a margin of (100 - 20) * 0.25 = 20 and
        // a size of 100 - 20 - 20 = 60. The size subtracts the same rounded text, so margin and
        // size add up to exactly the frame less its maximum margin.
        const QString r = R(scaled(offsetExpression(O, -M, code), ratio(m, s + m)), a);
        newMinMargin = offsetExpression(r, a, code);
        newInnerDimension = QStringLiteral("%1 - %2").arg(offsetExpression(O, -(M + a), code), r);
    } else if (!axis.flexibleMin && axis.flexibleMax) {
        // The size is rounded so that the far edge, not the size itself, keeps its fraction: m
        // plus a whole number plus (b - m) ends on b. A whole difference needs no correction and
        // becomes 0, as with m = 10.25 and b = 0.25.
        const double d = b - m;
        const double c = std::abs(d - std::round(d)) < 0.001 ? 0 : d;
        newMinMargin = P(m);
        newInnerDimension = offsetExpression(R(scaled(offsetExpression(O, -m, code), ratio(s, M + s)), c), c, code);
    } else {
        // Everything scales: both edges are placed separately and the size is their difference, so
        // rounding cannot pull the far edge off its own position. Margins 10 and 20 with a size of
        // 30 in a frame of 120 put the edges at 20 and 80, a size of 60.
        const double T = m + M + s;
        const QString r1 = R(QStringLiteral("%1 * %2").arg(O, F(ratio(m, T))), a);
        const QString r2 = R(QStringLiteral("%1 * %2").arg(O, F(ratio(m + s, T))), b);
        newMinMargin = offsetExpression(r1, a, code);
        newInnerDimension = offsetExpression(QStringLiteral("%1 - %2").arg(r2, r1), b - a, code);
    }
}

void QMCodeProcedural_Frame::getAutoresizingExpressionsX(QString &x, QString &y, QString &width, QString &height,
                                                         QMGraphic &graphic, QMCodeProcedural &code) const
{
    QMGraphic *frame = code.frameOfGraphic(graphic);
    auto *rect = graphic.asRectangularGraphic();
    auto *frameRect = frame ? frame->asRectangularGraphic() : nullptr;
    // Without a rectangular graphic and a rectangular frame the four outputs keep what the caller
    // put in them.
    if (!rect || !frameRect)
        return;
    // The first pair of rectangles supplies margins and sizes; the second pair, in the outermost
    // untransformed space, supplies only the edges' fractions.
    const qm::Rect g = rect->originAwareRectForFrameInFirstTransformedGroup_ShapeSpace();
    const qm::Rect f = frameRect->originAwareRectForFrameInFirstTransformedGroup_ShapeSpace();
    const qm::Rect gu = rect->rectInOutermostUntransformedGraphic_ShapeSpace();
    const qm::Rect fu = frameRect->rectInOutermostUntransformedGraphic_ShapeSpace();

    // Frames the generator folded into this one resize as one: the springs are those of the
    // outermost element inside it.
    QMRectangularGraphic *element = rect;
    // Climbs until the next frame is the generator's own, is missing or is not rectangular; the
    // counter bounds the climb should the chain loop.
    for (int guard = 0; guard < 1000 && element; ++guard) {
        QMGraphic *next = element->autoresizingFrameIgnoringAutoresizingInProgress();
        if (!next || next == frame || !next->asRectangularGraphic())
            break;
        element = next->asRectangularGraphic();
    }
    QMRectangularGraphic::Springs springs =
        QMRectangularGraphic::effectiveFlexible(*element, element->frameCompatibility(), frame);
    // A group that does not stretch on an axis leaves its content's size and minimum margin fixed
    // there. In flipped code the Y springs are set the other way round because the swap further
    // down exchanges them again, so the minimum margin ends up fixed in both cases.
    if (frame->archiveClassName() == QLatin1String("QMGroup")) {
        if (!frameRect->flexibleWidth()) {
            springs.minX = springs.width = false;
            springs.maxX = true;
        }
        if (!frameRect->flexibleHeight()) {
            springs.minY = code.isFlipped();
            springs.height = false;
            springs.maxY = !code.isFlipped();
        }
    }
    const QString frameIdentifier = frame->identifier();
    // One axis from the rectangles' minimum and size on it.
    const auto axis = [](double gMin, double gSize, double fMin, double fSize, double guMin, double guSize,
                         double fuMin, const QString &outer, bool flexibleMin, bool flexibleInner, bool flexibleMax) {
        Axis result;
        result.minMargin = gMin - fMin;
        result.maxMargin = (fMin + fSize) - (gMin + gSize);
        result.innerSize = gSize;
        result.newOuterDimension = outer;
        result.flexibleMin = flexibleMin;
        result.flexibleInner = flexibleInner;
        result.flexibleMax = flexibleMax;
        result.minPointFraction = fractionalPart(guMin - fuMin);
        result.maxPointFraction = fractionalPart(guMin + guSize - fuMin);
        return result;
    };
    QString newX;
    getExpressionsNewMinMargin(newX, width,
                               axis(g.origin.x, g.size.width, f.origin.x, f.size.width, gu.origin.x, gu.size.width,
                                    fu.origin.x, code.widthFromExpression(frameIdentifier), springs.minX,
                                    springs.width, springs.maxX),
                               code);
    // Must stay after the group's adjustment above, which counts on this exchange.
    if (code.isFlipped())
        std::swap(springs.minY, springs.maxY);
    QString newY;
    getExpressionsNewMinMargin(newY, height,
                               axis(g.origin.y, g.size.height, f.origin.y, f.size.height, gu.origin.y, gu.size.height,
                                    fu.origin.y, code.heightFromExpression(frameIdentifier), springs.minY,
                                    springs.height, springs.maxY),
                               code);

    // A numeric margin goes through offsetExpression so that its sign becomes the operator and a
    // zero disappears: "-3" gives "edge - 3", not "edge + -3".
    const auto join = [&code](const QString &edge, const QString &margin) {
        double number = 0;
        return isPlainNumber(margin, &number) ? offsetExpression(edge, number, code)
                                              : QStringLiteral("%1 + %2").arg(edge, margin);
    };
    x = join(code.minXFromExpression(frameIdentifier), newX);
    y = join(code.minYFromExpression(frameIdentifier), newY);
}

// The name has to be the frame's identifier, since getAutoresizingExpressionsX builds its edge,
// width and height expressions from it.
QString QMCodeProcedural_Frame::declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const
{
    return code.line(code.declarationOfVariableWithIdentifier(
        frame.identifier(), code.rectType(), classOfGraphic(frame, code).frameRectOfGraphic(frame, code)));
}
