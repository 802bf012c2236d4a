/*
 * Measures, draws and clips with a single piece of attributed text. Each of these lays the text
 * out afresh, so no layout is cached and a changed text needs no invalidation. bounds() works in
 * the text's own space with the first baseline at y = 0, and frame(), draw() and clip() then bring
 * in the transform. Drawing and clipping share one baseline offset, which keeps a clip aligned
 * with the same text drawn.
 */
#include "import/pdf/QMPDFTextLayer.h"

#include "import/pdf/QMPDFDescribe.h"
#include "import/shapes/ImportNumerics.h"
#include "platform/DrawingContext.h"
#include "platform/TextLayout.h"

namespace {
// The first line's baseline below the layout's top: where the layer's origin lies.
double pdfTextBaseline(const qm::TextLayout &layout)
{
    return layout.lineFragments().empty() ? 0 : layout.lineFragments().front().baseline;
}
} // namespace

qm::Rect QMPDFTextLayer::bounds() const
{
    if (m_text.length() == 0)
        return qm::Rect::zero();
    qm::TextLayout layout(m_text.toAttributedString());
    if (layout.lineFragments().empty())
        return qm::Rect::zero();
    const qm::LineFragment &line = layout.lineFragments().front();
    // y up from the baseline: the line reaches its descent below and the rest above.
    double descent = line.rect.height() - line.baseline;
    // Only the first line counts. With a line height of 12 and a baseline 9 below its top, the
    // descent is 3 and the box runs from y = -3 to 9.
    return {line.usedRect.minX(), -descent, line.usedRect.width(), line.rect.height()};
}

qm::Rect QMPDFTextLayer::frame() const
{
    return QMTransformEnclosingRect(m_transform, bounds());
}

bool QMPDFTextLayer::detectVisibility() const
{
    return m_text.length() > 0 && QMPDFLayer::detectVisibility();
}

std::shared_ptr<QMPDFLayer> QMPDFTextLayer::copy() const
{
    return std::make_shared<QMPDFTextLayer>(*this);
}

void QMPDFTextLayer::transform(const qm::AffineTransform &t)
{
    m_transform = qm::AffineTransform::concat(m_transform, t);
}

void QMPDFTextLayer::draw(qm::DrawingContext &context) const
{
    context.saveGState();
    if (context.concatCTM(m_transform)) {
        // Shadows are scaled on a copy, so repeated draws start from the layer's unscaled values.
        QMPDFAttributedText copy = m_text;
        copy.mapShadows([&context](const qm::Shadow &shadow) { return scaledShadow(shadow, context); });
        // The text layer draws one shadow for the whole text: the first run's.
        if (!copy.runs().empty() && copy.runs().front().attributes.shadow)
            context.setShadow(*copy.runs().front().attributes.shadow);
        qm::TextLayout layout(copy.toAttributedString());
        layout.draw(context, {0, pdfTextBaseline(layout)});
    }
    context.restoreGState();
}

void QMPDFTextLayer::clip(qm::DrawingContext &context) const
{
    qm::TextLayout layout(m_text.toAttributedString());
    qm::BezierPath outline = layout.outlinePath({0, pdfTextBaseline(layout)});
    // The outline is transformed instead of the context, whose matrix stays as it was; nothing is
    // saved here, so the clip outlasts this call.
    outline.transform(m_transform);
    context.clipToPath(outline, qm::WindingRule::NonZero);
}

QString QMPDFTextLayer::description() const
{
    if (m_text.length() == 0)
        return QStringLiteral("Text: empty");
    return QStringLiteral("Text: %1, %2")
        .arg(QMPDFDescribeTransform(m_transform), QMPDFDescribeQuoted(m_text.string().left(100)));
}
