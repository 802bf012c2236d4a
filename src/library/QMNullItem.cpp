/*
 * Supplies the shared placeholder item and its picture, a red diagonal. Decoding fills a temporary
 * object that reads nothing, and awakeAfterUsingCoder() then swaps in the shared instance, so
 * comparing pointers with nullItem() also works for decoded items. The thumbnail is drawn once and
 * then served from the inherited cache.
 */
#include "library/QMNullItem.h"

#include "foundation/ColorAdditions.h"
#include "foundation/ImageAdditions.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"

QMNullItem::QMNullItem() : QMLibraryItem(QStringLiteral("NULL")) {}

const qm::KVClass &QMNullItem::staticKVClass()
{
    static const qm::KVClass cls("QMNullItem", &QMLibraryItem::staticKVClass(), {});
    return cls;
}

const qm::KVClass &QMNullItem::kvClass() const
{
    return staticKVClass();
}

std::shared_ptr<QMNullItem> QMNullItem::nullItem()
{
    // Never destroyed: references to it may outlive every static.
    static auto *shared = new std::shared_ptr<QMNullItem>(std::make_shared<QMNullItem>());
    return *shared;
}

void QMNullItem::initWithCoder(qm::KeyedUnarchiver &)
{
    // The stored keys do not matter: the shared instance takes this object's place.
}

std::shared_ptr<qm::Archivable> QMNullItem::awakeAfterUsingCoder(qm::KeyedUnarchiver &)
{
    return nullItem();
}

void QMNullItem::drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect)
{
    qm::BezierPath line;
    line.moveTo({rect.origin.x, rect.origin.y});
    line.lineTo({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
    line.setLineWidth(1);
    context.setStrokeColor(qm::Color::rgb(1, 0, 0));
    context.strokePath(line);
}

qm::Image QMNullItem::thumbnail()
{
    if (!cachedThumbnail().isNull())
        return cachedThumbnail();
    const qm::Size size = thumbnailSize();
    qm::Image image = qm::bitmapImageWithSize(size, 2, [size](qm::DrawingContext &context) {
        const qm::Rect bounds{{0, 0}, size};
        // The inset leaves room for the half of the outline's stroke that falls outside the oval.
        const qm::BezierPath oval = qm::BezierPath::oval(bounds.insetBy(1.5, 1.5));
        // The clip confines the fill and the diagonal to the oval. It is lifted before the outline
        // is stroked, which would otherwise lose its outer half.
        context.saveGState();
        context.clipToPath(oval);
        context.setFillColor(qm::Color::white(1));
        context.fillRect(bounds);
        qm::BezierPath line;
        line.moveTo({0, 0});
        line.lineTo({size.width, size.height});
        context.setStrokeColor(qm::Color::rgb(1, 0, 0));
        context.strokePath(line);
        context.restoreGState();
        // Blended over white beforehand, the translucent black becomes an opaque grey, so the
        // diagonal does not show through the outline.
        context.setStrokeColor(qm::colorOverColor(qm::Color::white(0, 0.525), qm::Color::white(1)));
        context.strokePath(oval);
    });
    setCachedThumbnail(image);
    return image;
}
