/*
 * Measures, transforms, copies and paints one path together with its fill and stroke paints and
 * optional shadow. Line width, cap and winding rule are read from the path itself. A paint that
 * yields a solid colour goes straight to the context, another goes to QMPDFPaintDrawing, and one
 * that this refuses is logged and left undrawn. Paints are held by shared pointer and transformed
 * in place, so a layer that is to move on its own must come from copy().
 */
#include "import/pdf/QMPDFBezierLayer.h"

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFDescribe.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFPaintDrawing.h"
#include "platform/DrawingContext.h"

qm::Rect QMPDFBezierLayer::bounds() const
{
    return m_path.isEmpty() ? qm::Rect::zero() : m_path.bounds();
}

// Grows from bounds() to the stroke outline, then to the shadow. Before the shadow, a line of no
// length at (10, 10) with width 4 and round caps gets the rectangle at (8, 8), 4 by 4.
qm::Rect QMPDFBezierLayer::frame() const
{
    qm::Rect r = bounds();
    // Without a stroke paint the line width draws nothing, so it must not widen the frame.
    if (m_path.lineWidth() > 0 && m_stroke) {
        qm::BezierPath outline = m_path.strokeOutline();
        if (!outline.isEmpty())
            r = r.unionWith(outline.bounds());
        // Lines of no length outline nothing, but round caps draw a dot (readers draw no
        // square, whose direction such a line does not give).
        if (r.size.width == 0 && r.size.height == 0 && m_path.lineCap() == qm::LineCap::Round)
            r = r.insetBy(-m_path.lineWidth() / 2, -m_path.lineWidth() / 2);
    }
    return r.unionWith(boundsForShadow(m_shadow));
}

bool QMPDFBezierLayer::detectVisibility() const
{
    if (!QMPDFLayer::detectVisibility())
        return false;
    // A missing paint counts as opacity 0, and a stroke also needs a line width above 0. The
    // shadow does not make a layer visible by itself.
    double fill = m_fill ? m_fill->opacity() : 0, stroke = m_stroke ? m_stroke->opacity() : 0;
    return fill > 0 || (m_path.lineWidth() > 0 && stroke > 0);
}

std::shared_ptr<QMPDFLayer> QMPDFBezierLayer::copy() const
{
    // The copy constructor leaves both layers pointing at the same paints; own() then gives the
    // new layer separate ones.
    auto copy = std::make_shared<QMPDFBezierLayer>(*this);
    // Paint copies share their gradient's end points, which transform moves.
    auto own = [](const std::shared_ptr<QMPDFPaint> &paint) -> std::shared_ptr<QMPDFPaint> {
        if (!paint)
            return nullptr;
        std::shared_ptr<QMPDFPaint> copy = paint->copy();
        copy->setGradientStart(paint->gradientStart()->copy());
        copy->setGradientEnd(paint->gradientEnd()->copy());
        return copy;
    };
    copy->m_fill = own(m_fill);
    copy->m_stroke = own(m_stroke);
    return copy;
}

// The paints move with the path so that gradients keep their place on it. Fill and stroke must be
// separate objects, since a paint set as both would be transformed twice. The shadow is not
// touched.
void QMPDFBezierLayer::transform(const qm::AffineTransform &t)
{
    m_path.transform(t);
    if (m_fill)
        m_fill->transform(t);
    if (m_stroke)
        m_stroke->transform(t);
}

void QMPDFBezierLayer::draw(qm::DrawingContext &context) const
{
    // Saving the state keeps the shadow and colours set below from reaching whatever is drawn
    // next.
    context.saveGState();
    if (m_shadow)
        context.setShadow(scaledShadow(*m_shadow, context));
    if (m_fill) {
        // Empty both for a paint that is not solid and for a solid colour that cannot be
        // converted; either goes on to the next branch.
        if (std::optional<qm::Color> color = m_fill->solidColor() ? m_fill->solidColor()->color() : std::nullopt) {
            context.setFillColor(*color);
            context.fillPath(m_path, m_path.windingRule());
        } else if (QMPDFPaintDrawing::fillPath(context, *m_fill, m_path, m_path.windingRule())) {
            // Gradients and patterns.
        } else {
            QMPDFLogImportError(QStringLiteral("Special paint types are not supported while drawing"));
        }
    }
    if (m_stroke) {
        if (std::optional<qm::Color> color = m_stroke->solidColor() ? m_stroke->solidColor()->color() : std::nullopt) {
            context.setStrokeColor(*color);
            // A solid stroke is drawn as a line with the path's own attributes. Other paints can
            // only fill, so the next branch fills the stroke's outline, by the non-zero rule
            // whatever rule the path has.
            context.strokeWithPathAttributes(m_path);
        } else if (QMPDFPaintDrawing::fillPath(context, *m_stroke, m_path.strokeOutline(), qm::WindingRule::NonZero)) {
            // Gradients and patterns.
        } else {
            QMPDFLogImportError(QStringLiteral("Special paint types are not supported while drawing"));
        }
    }
    context.restoreGState();
}

// Only the path's interior clips; a stroke does not widen the area.
void QMPDFBezierLayer::clip(qm::DrawingContext &context) const
{
    context.clipToPath(m_path, m_path.windingRule());
}

QString QMPDFBezierLayer::description() const
{
    QString text = QStringLiteral("Bézier: %1 elements, %2").arg(m_path.elementCount()).arg(QMPDFDescribeRect(bounds()));
    if (m_fill)
        text += QStringLiteral(", %1 fill").arg(m_fill->description());
    if (m_stroke)
        text += QStringLiteral(", %1 stroke").arg(m_stroke->description());
    if (m_shadow)
        text += QStringLiteral(", shadow (%1)").arg(QMPDFDescribeShadow(*m_shadow));
    return text;
}
