/*
 * Extends the polygon with an inner radius percentage and passes it to the outline computation
 * together with the side count and flips. Apart from initWithCanvas, which assigns the starting
 * value directly, changes go through setInnerRadiusPercentage, including those from decoding,
 * copying and taking a style. That one setter therefore decides which values are stored.
 */
#include "graphics/QMStar.h"

#include <cmath>

#include "graphics/QMGraphicCopier.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KVClass.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using namespace qm;

const KVClass &QMStar::staticKVClass()
{
    static const KVClass cls("QMStar", &QMPolygon::staticKVClass(),
                             {
                                 kvProperty("innerRadiusPercentage", &QMStar::innerRadiusPercentage,
                                            &QMStar::setInnerRadiusPercentage),
                             });
    return cls;
}

const KVClass &QMStar::kvClass() const
{
    return staticKVClass();
}

void QMStar::registerArchiveClasses()
{
    QMPolygon::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMStar>("QMStar", "QMPolygon");
}

QMStar::QMStar() = default;

QString QMStar::defaultName() const
{
    return QStringLiteral("Star");
}

void QMStar::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMPolygon::initWithCanvas(canvas);
    // Assigned after the base set-up and without the setter, so the starting value adds no undo
    // step or change notice of its own.
    m_innerRadiusPercentage = 60;
}

void QMStar::setInnerRadiusPercentage(double percentage)
{
    const double old = m_innerRadiusPercentage;
    // The undo goes back through this setter, which makes it reversible in turn.
    registerUndo<QMStar>(QStringLiteral("Change Star Inner Radius"), QStringLiteral("QMStarInnerRadius"),
                         [old](QMStar &g) { g.setInnerRadiusPercentage(old); });
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("innerRadiusPercentage"));
        // NaN and infinities are stored as 0, so the outline never receives them from here. Finite
        // values are kept as they are, without a range limit: 150 stays 150.
        m_innerRadiusPercentage = std::isfinite(percentage) ? percentage : 0;
    }
    didChange();
}

std::optional<BezierPath> QMStar::drawingPathInShape() const
{
    return outline(rectInShapeSpace(), numberOfSides(), isFlippedByVerticalAxis(), isFlippedByHorizontalAxis(),
                   m_innerRadiusPercentage);
}

void QMStar::takeStyleFromGraphic(const QMGraphic &other)
{
    QMPolygon::takeStyleFromGraphic(other);
    // A source that isn't a star contributes only what the polygon takes; a subclass of QMStar
    // passes the cast as well.
    if (auto *source = dynamic_cast<const QMStar *>(&other))
        setInnerRadiusPercentage(source->m_innerRadiusPercentage);
}

void QMStar::encodeWithCoder(KeyedArchiver &coder)
{
    QMPolygon::encodeWithCoder(coder);
    coder.encodeDouble(m_innerRadiusPercentage, QStringLiteral("innerRadiusPercentage"));
}

QMGraphic::Ptr QMStar::directCopy(QMGraphicCopier &copier) const
{
    auto copy = std::make_shared<QMStar>();
    copy->copyStateFrom(*this, copier);
    return copy;
}

void QMStar::copyStateFrom(const QMStar &other, QMGraphicCopier &copier)
{
    QMPolygon::copyStateFrom(other, copier);
    // Uses the setter, so the copy also registers an undo and reports the change.
    setInnerRadiusPercentage(other.m_innerRadiusPercentage);
}

void QMStar::initWithCoder(KeyedUnarchiver &coder)
{
    QMPolygon::initWithCoder(coder);
    // Going through the setter turns a non-finite archived number into 0.
    setInnerRadiusPercentage(coder.decodeDouble(QStringLiteral("innerRadiusPercentage")));
}
