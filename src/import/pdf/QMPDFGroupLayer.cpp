/*
 * Holds layers as a tree and treats them as one: sublayers are drawn together in a transparency
 * layer, under the group's clip, mask, opacity, blend mode and shadow. Extents come from the clip
 * when there is one, otherwise from the sublayers. Transforming, copying, counting and describing
 * walk down the tree through nested groups. Sublayers must not be null, since most of these walks
 * dereference them unchecked.
 */
#include "import/pdf/QMPDFGroupLayer.h"

#include <cmath>

#include <QStringList>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFDescribe.h"
#include "import/pdf/QMPDFPaintDrawing.h"
#include "platform/DrawingContext.h"

void QMPDFGroupLayer::setClip(std::shared_ptr<QMPDFLayer> clip)
{
    // A layer that cannot clip is dropped, which also removes the previous clip; the extents then
    // come from the sublayers.
    if (clip && !dynamic_cast<QMPDFClipping *>(clip.get()))
        clip = nullptr;
    m_clip = std::move(clip);
}

qm::Rect QMPDFGroupLayer::bounds() const
{
    if (m_clip)
        return m_clip->bounds();
    // Without clip and sublayers the bounds are the zero rectangle, while frame() gives the null
    // one.
    qm::Rect r = qm::Rect::zero();
    for (const auto &layer : m_sublayers)
        r = r.unionWith(layer->bounds());
    return r;
}

qm::Rect QMPDFGroupLayer::frame() const
{
    if (m_clip)
        return m_clip->frame();
    qm::Rect r = qm::Rect::null();
    for (const auto &layer : m_sublayers)
        r = r.unionWith(layer->frame());
    return r;
}

bool QMPDFGroupLayer::detectVisibility() const
{
    // Looks at this group alone; sublayers that are themselves invisible still count.
    return !m_sublayers.empty() && m_opacity != 0;
}

void QMPDFGroupLayer::transform(const qm::AffineTransform &t)
{
    // Clip and mask move along with the content so that they stay aligned; the shadow is left as
    // it is. Layers change in place, so one that another group also holds moves there too unless
    // copy() was taken first.
    for (const auto &layer : m_sublayers)
        layer->transform(t);
    if (m_clip)
        m_clip->transform(t);
    if (m_mask)
        m_mask->transform(t);
}

std::size_t QMPDFGroupLayer::countLayers(const QMPDFLayer *layer)
{
    if (!layer)
        return 0;
    // The layer itself, its sublayers and its clip count, the mask does not: a group of two plain
    // layers with a plain clip gives 4.
    std::size_t count = 1;
    if (const auto *group = dynamic_cast<const QMPDFGroupLayer *>(layer)) {
        for (const auto &sublayer : group->sublayers())
            count += countLayers(sublayer.get());
        count += countLayers(group->clip().get());
    }
    return count;
}

std::shared_ptr<QMPDFLayer> QMPDFGroupLayer::copy() const
{
    // The copy constructor duplicates only the pointers; the steps below replace them with copies,
    // so that transforming one tree leaves the other alone.
    auto copy = std::make_shared<QMPDFGroupLayer>(*this);
    for (auto &layer : copy->m_sublayers)
        layer = layer->copy();
    if (m_clip)
        copy->m_clip = m_clip->copy();
    if (m_mask)
        copy->m_mask = std::static_pointer_cast<QMPDFGroupLayer>(m_mask->copy());
    return copy;
}

void QMPDFGroupLayer::draw(qm::DrawingContext &context) const
{
    context.saveGState();
    if (auto clipping = dynamic_cast<const QMPDFClipping *>(m_clip.get()))
        clipping->clip(context);
    if (m_mask)
        QMPDFPaintDrawing::clipToMask(context, *m_mask);
    // Set before the transparency layer begins, so they apply to the finished group and not to
    // each sublayer: at opacity 0.5, overlapping sublayers fade as one picture.
    context.setAlpha(m_opacity);
    context.setBlendMode(m_blendMode);
    if (m_shadow)
        context.setShadow(scaledShadow(*m_shadow, context));
    context.beginTransparencyLayer();
    for (const auto &layer : m_sublayers)
        layer->draw(context);
    context.endTransparencyLayer();
    context.restoreGState();
}

std::optional<qm::Image> QMPDFGroupLayer::drawImage() const
{
    constexpr double kPixelsPerPoint = 8;
    if (!m_clip)
        return std::nullopt;
    qm::Rect area = m_clip->bounds();
    // Partial pixels are cut off: 10.2 by 5 points give 81 by 40 pixels. The sizes stay doubles
    // until the limits below are checked, so the casts to int cannot overflow.
    double width = std::trunc(area.width() * kPixelsPerPoint), height = std::trunc(area.height() * kPixelsPerPoint);
    if (!(width >= 1 && height >= 1))
        return std::nullopt;
    if (width > qm::Image::kMaxSide || height > qm::Image::kMaxSide ||
        width * height > double(qm::Image::kMaxPixelCount)) {
        QMPDFLogImportError(QStringLiteral("Group image of %1 × %2 pixels is too large.")
                                .arg(QMPDFDescribeNumber(width), QMPDFDescribeNumber(height)));
        return std::nullopt;
    }
    std::unique_ptr<qm::DrawingContext> context = qm::DrawingContext::makeBitmap(int(width), int(height));
    if (!context)
        return std::nullopt;
    context->scaleCTM(kPixelsPerPoint, kPixelsPerPoint);
    // The clip's corner at the bitmap's, so a clip away from the origin is not drawn off the image.
    context->translateCTM(-area.minX(), -area.minY());
    context->saveGState();
    draw(*context);
    context->restoreGState();
    return context->takeImage();
}

QString QMPDFGroupLayer::nameOfBlendMode(int mode)
{
    static const char *const names[] = {"Normal", "Multiply", "Screen", "Overlay", "Darken", "Lighten",
                                        "ColorDodge", "ColorBurn", "SoftLight", "HardLight", "Difference",
                                        "Exclusion", "Hue", "Saturation", "Color", "Luminosity"};
    // The range check keeps an unknown mode from reading past the table.
    if (mode < 0 || mode >= int(std::size(names)))
        return QStringLiteral("?");
    return QString::fromLatin1(names[mode]);
}

QString QMPDFGroupLayer::description() const
{
    QString text;
    // The null prefixes mark the root, whose own lines start without indentation.
    describeInto(text, nullptr, nullptr);
    return text;
}

// Each line is written once with the prefixes of all the groups above it, so a deep tree
// costs its output and no more.
void QMPDFGroupLayer::describeInto(QString &text, const QString *first, const QString *rest) const
{
    QStringList attributes;
    if (m_blendMode != 0)
        attributes << nameOfBlendMode(m_blendMode);
    if (m_opacity < 1)
        attributes << QMPDFDescribeNumber(m_opacity) + QStringLiteral("%");
    if (m_mask)
        attributes << QStringLiteral("masked");
    if (m_shadow)
        attributes << QStringLiteral("Shadow: ") + QMPDFDescribeShadow(*m_shadow);
    QString own = QStringLiteral("┮╸") + attributes.join(QStringLiteral(", ")) + QLatin1Char('\n');
    // The clip line closes the branch only when no sublayer follows it.
    if (m_clip)
        own += (m_sublayers.empty() ? QStringLiteral("└") : QStringLiteral("├")) + QStringLiteral("Clip: ") +
               m_clip->description() + QLatin1Char('\n');
    auto appendLines = [&text](const QString &lines, const QString &firstPrefix, const QString &restPrefix) {
        // A layer's description may span several lines: the first gets the branch, the others the
        // continuation, and empty ones are dropped.
        const QStringList split = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (qsizetype k = 0; k < split.size(); ++k)
            text += (k == 0 ? firstPrefix : restPrefix) + split[k] + QLatin1Char('\n');
    };
    // Both prefixes are null or both are set, so testing first also covers rest.
    if (first)
        appendLines(own, *first, *rest);
    else
        text += own;
    const QString none;
    for (size_t i = 0; i < m_sublayers.size(); ++i) {
        bool last = i + 1 == m_sublayers.size();
        const QString &base = rest ? *rest : none;
        // Both prefixes add two characters, which keeps the columns aligned. Under a last child
        // the continuation is blank, so that child's own last sublayer starts with two spaces and
        // then its branch; under an earlier child the vertical line runs on.
        QString childFirst = base + (last ? QStringLiteral("└─") : QStringLiteral("├─"));
        QString childRest = base + (last ? QStringLiteral("  ") : QStringLiteral("│ "));
        if (auto group = dynamic_cast<const QMPDFGroupLayer *>(m_sublayers[i].get()))
            group->describeInto(text, &childFirst, &childRest);
        else
            appendLines(m_sublayers[i]->description(), childFirst, childRest);
    }
}
