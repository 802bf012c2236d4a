/*
 * Draws a rectangle with individually rounded corners and keeps its radius and four corner flags
 * observable, undoable, archivable and copyable. Edits pass through setters that register an undo
 * and then change the field between willChange and didChange, while decoding and copying write the
 * fields directly. drawingPathInShape turns those fields into an outline, choosing the corner
 * style from the canvas's document. Initialisation, archiving, copying, flipping and insetting run
 * the QMPathGraphic step first and add the corner state after it.
 */
#include "graphics/QMRoundedRectangle.h"

#include <algorithm>
#include <cmath>

#include "foundation/ContinuousCorners.h"
#include "graphics/QMGraphicAttributeTable.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMGraphicDocument.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using namespace qm;

namespace {
} // namespace

const KVClass &QMRoundedRectangle::staticKVClass()
{
    using R = QMRoundedRectangle;
    // clampedCornerRadius has no setter, so it lists the keys it is computed from. If its formula
    // gains another input, that key belongs in the list too, or observers would miss the change.
    static const KVClass cls(
        "QMRoundedRectangle", &QMPathGraphic::staticKVClass(),
        {
            kvProperty("cornerRadius", &R::cornerRadius, &R::setCornerRadius),
            kvReadOnly("clampedCornerRadius", &R::clampedCornerRadius, {"cornerRadius", "width", "height"}),
            kvProperty("isTopLeftCornerRounded", &R::isTopLeftCornerRounded, &R::setIsTopLeftCornerRounded),
            kvProperty("isTopRightCornerRounded", &R::isTopRightCornerRounded, &R::setIsTopRightCornerRounded),
            kvProperty("isBottomLeftCornerRounded", &R::isBottomLeftCornerRounded, &R::setIsBottomLeftCornerRounded),
            kvProperty("isBottomRightCornerRounded", &R::isBottomRightCornerRounded,
                       &R::setIsBottomRightCornerRounded),
        });
    return cls;
}

const KVClass &QMRoundedRectangle::kvClass() const
{
    return staticKVClass();
}

void QMRoundedRectangle::registerArchiveClasses()
{
    QMPathGraphic::registerArchiveClasses();
    // The name registered here has to stay equal to archiveClassName().
    ArchiveClassRegistry::registerClass<QMRoundedRectangle>("QMRoundedRectangle", "QMPathGraphic");
}

bool QMRoundedRectangle::usesIosRoundedCorners() const
{
    const QMGraphicDocument *document = canvas() ? canvas()->document() : nullptr;
    if (!document)
        return false;
    return document->isIOS7();
}

QMRoundedRectangle::QMRoundedRectangle() = default;

QString QMRoundedRectangle::defaultName() const
{
    return QStringLiteral("Rounded Rectangle");
}

void QMRoundedRectangle::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMPathGraphic::initWithCanvas(canvas);
    // The setters repeat the member defaults, but going through them also runs the radius
    // adjustment and the change notices.
    setCornerRadius(4);
    setIsTopLeftCornerRounded(true);
    setIsTopRightCornerRounded(true);
    setIsBottomLeftCornerRounded(true);
    setIsBottomRightCornerRounded(true);
}

void QMRoundedRectangle::setCornerRadius(double radius)
{
    // The old value is read before anything changes, and the undo calls this same setter, so
    // running the undo registers its own inverse.
    double old = m_cornerRadius;
    registerUndo<QMRoundedRectangle>(QStringLiteral("Change Corner Radius"), QStringLiteral("QMCornerRadius"),
                                     [old](QMRoundedRectangle &g) { g.setCornerRadius(old); });
    willChange();
    {
        // The inner block ends the scope before didChange runs, so the key's change is nested
        // inside the whole graphic's change.
        ChangeScope scope(this, QStringLiteral("cornerRadius"));
        m_cornerRadius = adjustedValueOfVariableProperty(QStringLiteral("cornerRadius"), m_cornerRadius, radius);
    }
    didChange();
}

// Shared body of the four corner setters. The field and the setter must name the same corner: the
// field is written now, while the undo keeps only the old value and the setter, and applies them
// to the graphic it is handed.
void QMRoundedRectangle::setCorner(bool &field, bool value, const char *key, const char *actionName,
                                   void (QMRoundedRectangle::*setter)(bool))
{
    bool old = field;
    registerUndo<QMRoundedRectangle>(QString::fromLatin1(actionName), {},
                                     [old, setter](QMRoundedRectangle &g) { (g.*setter)(old); });
    willChange();
    {
        ChangeScope scope(this, QString::fromLatin1(key));
        field = value;
    }
    didChange();
}

void QMRoundedRectangle::setIsTopLeftCornerRounded(bool rounded)
{
    setCorner(m_isTopLeftCornerRounded, rounded, "isTopLeftCornerRounded", "Change Top Left Corner",
              &QMRoundedRectangle::setIsTopLeftCornerRounded);
}

void QMRoundedRectangle::setIsTopRightCornerRounded(bool rounded)
{
    setCorner(m_isTopRightCornerRounded, rounded, "isTopRightCornerRounded", "Change Top Right Corner",
              &QMRoundedRectangle::setIsTopRightCornerRounded);
}

void QMRoundedRectangle::setIsBottomLeftCornerRounded(bool rounded)
{
    setCorner(m_isBottomLeftCornerRounded, rounded, "isBottomLeftCornerRounded", "Change Bottom Left Corner",
              &QMRoundedRectangle::setIsBottomLeftCornerRounded);
}

void QMRoundedRectangle::setIsBottomRightCornerRounded(bool rounded)
{
    setCorner(m_isBottomRightCornerRounded, rounded, "isBottomRightCornerRounded", "Change Bottom Right Corner",
              &QMRoundedRectangle::setIsBottomRightCornerRounded);
}

// Limits the radius to half the shorter side, so that two arcs on one side can't overlap. A 100 by
// 20 rectangle with radius 30 gives min(30, 20 / 2) = 10. The stored radius is untouched and takes
// effect again when the rectangle grows.
double QMRoundedRectangle::clampedCornerRadius() const
{
    Rect r = rectInShapeSpace();
    return std::min(m_cornerRadius, std::min(r.size.width, r.size.height) / 2);
}

void QMRoundedRectangle::insetByAmount(double amount)
{
    QMPathGraphic::insetByAmount(amount);
    // Shrinking the radius by the same amount keeps the arc centres in place: radius 10 inset by 3
    // becomes 7. A radius no larger than the amount is left alone, so this never sets zero or a
    // negative value.
    if (m_cornerRadius > amount)
        setCornerRadius(m_cornerRadius - amount);
}

std::optional<BezierPath> QMRoundedRectangle::drawingPathInShape() const
{
    const Rect r = rectInShapeSpace();
    const double c = clampedCornerRadius();
    // Written as a negated comparison so that NaN also takes the plain rectangle, along with zero
    // and negative radii. A graphic that neither paints nor clips gets the plain rectangle too.
    if (!(c > 0) || (!hasFillOrStroke() && !isClip()))
        return BezierPath::rect(r);
    // This branch receives the stored radius, not the clamped one. The flags go clockwise from the
    // top right, an order the compiler can't check because all four are bool.
    if (usesIosRoundedCorners())
        return bezierPathWithIosRoundedRect(r, m_cornerRadius, m_isTopRightCornerRounded,
                                            m_isBottomRightCornerRounded, m_isBottomLeftCornerRounded,
                                            m_isTopLeftCornerRounded);
    // The corners of the inset rectangle are the arc centres. For a 100 by 40 rectangle at the
    // origin with c = 10, they lie at x 10 and 90, y 10 and 30.
    const Rect i = r.insetBy(c, c);
    BezierPath path;
    // The outline runs bottom left, bottom right, top right, top left, with minY as the bottom.
    // Each arc covers 90 degrees and starts on the side the path arrives along. This corner comes
    // first, so its square form is a moveTo where the others use lineTo.
    if (m_isBottomLeftCornerRounded)
        path.appendBezierPathWithArcWithCenter({i.minX(), i.minY()}, c, 180, 270);
    else
        path.moveTo({r.minX(), r.minY()});
    if (m_isBottomRightCornerRounded)
        path.appendBezierPathWithArcWithCenter({i.maxX(), i.minY()}, c, 270, 360);
    else
        path.lineTo({r.maxX(), r.minY()});
    if (m_isTopRightCornerRounded)
        path.appendBezierPathWithArcWithCenter({i.maxX(), i.maxY()}, c, 0, 90);
    else
        path.lineTo({r.maxX(), r.maxY()});
    if (m_isTopLeftCornerRounded)
        path.appendBezierPathWithArcWithCenter({i.minX(), i.maxY()}, c, 90, 180);
    else
        path.lineTo({r.minX(), r.maxY()});
    // Closing supplies the left side, from the top left corner back to the start.
    path.closePath();
    return path;
}

std::set<QString> QMRoundedRectangle::styleProperties() const
{
    std::set<QString> style = QMPathGraphic::styleProperties();
    // The radius counts as style only while the graphic paints something; takeStyleFromGraphic
    // applies the same condition to both graphics.
    if (hasFillOrStroke())
        style.insert(QStringLiteral("cornerRadius"));
    return style;
}

void QMRoundedRectangle::takeStyleFromGraphic(const QMGraphic &other)
{
    QMPathGraphic::takeStyleFromGraphic(other);
    auto *source = dynamic_cast<const QMRoundedRectangle *>(&other);
    // The types must match exactly, so a subclass on either side does not exchange its radius with
    // a plain rounded rectangle. This graphic's own fill or stroke is tested after the base has
    // taken the style.
    if (source && typeid(*source) == typeid(*this) && hasFillOrStroke() && source->hasFillOrStroke())
        setCornerRadius(source->m_cornerRadius);
}

// Moves the flags along with the mirrored shape: vertical swaps left with right, horizontal swaps
// top with bottom.
void QMRoundedRectangle::flipVertical(bool vertical, bool horizontal)
{
    QMPathGraphic::flipVertical(vertical, horizontal);
    ChangeBatch batch(this);
    if (vertical) {
        // All four flags are read before the first setter runs, since each setter overwrites a
        // value that its partner still needs.
        bool bl = m_isBottomLeftCornerRounded, br = m_isBottomRightCornerRounded;
        bool tl = m_isTopLeftCornerRounded, tr = m_isTopRightCornerRounded;
        setIsBottomLeftCornerRounded(br);
        setIsBottomRightCornerRounded(bl);
        setIsTopLeftCornerRounded(tr);
        setIsTopRightCornerRounded(tl);
    }
    if (horizontal) {
        // Read afresh so that the second flip builds on the first. With only the top left rounded,
        // both flips move it to the top right and then to the bottom right.
        bool bl = m_isBottomLeftCornerRounded, br = m_isBottomRightCornerRounded;
        bool tl = m_isTopLeftCornerRounded, tr = m_isTopRightCornerRounded;
        setIsBottomLeftCornerRounded(tl);
        setIsTopLeftCornerRounded(bl);
        setIsBottomRightCornerRounded(tr);
        setIsTopRightCornerRounded(br);
    }
}

const QMGraphicAttributeTable &QMRoundedRectangle::classAttributes() const
{
    // The table is built once and shared by all instances, so nothing in it may depend on one
    // graphic's state.
    static const QMGraphicAttributeTable table(
        QMPathGraphic::classAttributes(), {},
        {QMGraphicAttribute::graphicAttributeWithName("cornerRadius", "Corner Radius", 2)});
    return table;
}

QMGraphic::Limits QMRoundedRectangle::propertyLimits() const
{
    Limits limits = QMPathGraphic::propertyLimits();
    limits[QStringLiteral("cornerRadius")] = QMLimit::positiveLimit();
    return limits;
}

void QMRoundedRectangle::documentDidChangeCodeGenSetting()
{
    // The outline depends on the target: a change report marks the boundary dirty.
    willChange();
    didChange();
}

void QMRoundedRectangle::encodeWithCoder(KeyedArchiver &coder)
{
    QMPathGraphic::encodeWithCoder(coder);
    // These keys are the archive format and must match the ones initWithCoder reads.
    coder.encodeDouble(m_cornerRadius, QStringLiteral("cornerRadius"));
    coder.encodeBool(m_isTopLeftCornerRounded, QStringLiteral("isTopLeftCornerRounded"));
    coder.encodeBool(m_isTopRightCornerRounded, QStringLiteral("isTopRightCornerRounded"));
    coder.encodeBool(m_isBottomLeftCornerRounded, QStringLiteral("isBottomLeftCornerRounded"));
    coder.encodeBool(m_isBottomRightCornerRounded, QStringLiteral("isBottomRightCornerRounded"));
}

QMGraphic::Ptr QMRoundedRectangle::directCopy(QMGraphicCopier &copier) const
{
    auto copy = std::make_shared<QMRoundedRectangle>();
    copy->copyStateFrom(*this, copier);
    return copy;
}

void QMRoundedRectangle::copyStateFrom(const QMRoundedRectangle &other, QMGraphicCopier &copier)
{
    // The fields are assigned directly, so copying the corner state registers no undo and sends no
    // change notice.
    QMPathGraphic::copyStateFrom(other, copier);
    m_cornerRadius = other.m_cornerRadius;
    m_isTopLeftCornerRounded = other.m_isTopLeftCornerRounded;
    m_isTopRightCornerRounded = other.m_isTopRightCornerRounded;
    m_isBottomLeftCornerRounded = other.m_isBottomLeftCornerRounded;
    m_isBottomRightCornerRounded = other.m_isBottomRightCornerRounded;
}

void QMRoundedRectangle::initWithCoder(KeyedUnarchiver &coder)
{
    QMPathGraphic::initWithCoder(coder);
    // The radius key stands for the whole group: when it is present, all four flags are read as
    // well. The decoded radius is limited here because the setter is bypassed.
    if (coder.containsValueForKey(QStringLiteral("cornerRadius"))) {
        m_cornerRadius = limitValue(coder.decodeDouble(QStringLiteral("cornerRadius")), QStringLiteral("cornerRadius"));
        m_isTopLeftCornerRounded = coder.decodeBool(QStringLiteral("isTopLeftCornerRounded"));
        m_isTopRightCornerRounded = coder.decodeBool(QStringLiteral("isTopRightCornerRounded"));
        m_isBottomLeftCornerRounded = coder.decodeBool(QStringLiteral("isBottomLeftCornerRounded"));
        m_isBottomRightCornerRounded = coder.decodeBool(QStringLiteral("isBottomRightCornerRounded"));
    } else {
        // Without the key the radius becomes 0, not the usual 4, so the shape draws as a plain
        // rectangle. The flags are still set, so raising the radius later rounds all corners.
        m_cornerRadius = 0;
        m_isTopLeftCornerRounded = m_isTopRightCornerRounded = true;
        m_isBottomLeftCornerRounded = m_isBottomRightCornerRounded = true;
    }
}
