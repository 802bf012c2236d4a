#include "import/pdf/QMPDFImageLayer.h"

#include <cmath>

#include "import/pdf/QMPDFDescribe.h"
#include "import/shapes/ImportNumerics.h"
#include "platform/DrawingContext.h"

qm::Rect QMPDFImageLayer::bounds() const
{
    if (!m_image)
        return qm::Rect::zero();
    qm::Size size = m_image->size();
    return {0, 0, size.width, size.height};
}

qm::Rect QMPDFImageLayer::frame() const
{
    return QMTransformEnclosingRect(m_transform, bounds().unionWith(boundsForShadow(m_shadow)));
}

bool QMPDFImageLayer::detectVisibility() const
{
    return QMPDFLayer::detectVisibility() && m_image && !m_image->isNull() && m_opacity != 0;
}

std::shared_ptr<QMPDFLayer> QMPDFImageLayer::copy() const
{
    return std::make_shared<QMPDFImageLayer>(*this);
}

void QMPDFImageLayer::transform(const qm::AffineTransform &t)
{
    m_transform = qm::AffineTransform::concat(m_transform, t);
}

void QMPDFImageLayer::draw(qm::DrawingContext &context) const
{
    if (!m_image)
        return;
    context.saveGState();
    if (context.concatCTM(m_transform)) {
        if (m_shadow)
            context.setShadow(scaledShadow(*m_shadow, context));
        context.setAlpha(m_opacity);
        // Images drawn smaller than their pixels are smoothed whatever the flag says.
        qm::Size pixel = context.ctm().applyToSize({1, 1});
        context.setShouldInterpolate(m_interpolates || std::abs(pixel.width) < 1 || std::abs(pixel.height) < 1);
        context.drawImage(bounds(), *m_image);
    }
    context.restoreGState();
}

QString QMPDFImageLayer::description() const
{
    if (!m_image)
        return QStringLiteral("Image: empty");
    qm::Size size = m_image->size();
    QString text = QStringLiteral("Image: size %1").arg(QMPDFDescribeSize(size.width, size.height));
    if (m_opacity < 1)
        text += QStringLiteral(", %1%").arg(QMPDFDescribeNumber(m_opacity));
    text += QStringLiteral(", %1").arg(QMPDFDescribeTransform(m_transform));
    if (m_shadow)
        text += QStringLiteral(", shadow (%1)").arg(QMPDFDescribeShadow(*m_shadow));
    return text;
}
