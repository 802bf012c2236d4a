/*
 * Turns a rectangle and two angles into an ellipse, a pie slice or an open arc. The setters record
 * an undo step, announce the change and store the value, and drawingPathInShape reads the stored
 * values to pick between the whole oval and an arc. Flipping goes through the angle setters, so it
 * can be undone too. Copying and decoding write the fields directly after the base class has
 * handled its own state, so they record no undo steps here.
 */
#include "graphics/QMOval.h"

#include <cmath>

#include "graphics/QMGraphicAttributeTable.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicCopier.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using namespace qm;

const KVClass &QMOval::staticKVClass()
{
    // Built on the first call and shared from then on. The property names are the same strings the
    // setters give to ChangeScope, so a rename has to be made in both places.
    static const KVClass cls("QMOval", &QMPathGraphic::staticKVClass(),
                             {
                                 kvProperty("startAngle", &QMOval::startAngle, &QMOval::setStartAngle),
                                 kvProperty("endAngle", &QMOval::endAngle, &QMOval::setEndAngle),
                                 kvProperty("isClosed", &QMOval::isClosed, &QMOval::setIsClosed),
                             });
    return cls;
}

const KVClass &QMOval::kvClass() const
{
    return staticKVClass();
}

void QMOval::registerArchiveClasses()
{
    QMPathGraphic::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMOval>("QMOval", "QMPathGraphic");
}

QMOval::QMOval() = default;

QString QMOval::defaultName() const
{
    return QStringLiteral("Oval");
}

void QMOval::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMPathGraphic::initWithCanvas(canvas);
    // The setters use the undo and change calls inherited from the base class, so the base is set
    // up first.
    setStartAngle(0);
    setEndAngle(0);
    setIsClosed(true);
}

// The undo action calls this same setter with the old value, so undoing registers the step that
// redoes it. The old value has to be captured before the field changes.
void QMOval::setStartAngle(double angle)
{
    double old = m_startAngle;
    registerUndo<QMOval>(QStringLiteral("Change Start Angle"), QStringLiteral("QMStartAngle"),
                         [old](QMOval &g) { g.setStartAngle(old); });
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("startAngle"));
        // The result of the adjustment is stored, which need not be the angle passed in.
        m_startAngle = adjustedValueOfVariableProperty(QStringLiteral("startAngle"), m_startAngle, angle);
    }
    didChange();
}

void QMOval::setEndAngle(double angle)
{
    double old = m_endAngle;
    registerUndo<QMOval>(QStringLiteral("Change End Angle"), QStringLiteral("QMEndAngle"),
                         [old](QMOval &g) { g.setEndAngle(old); });
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("endAngle"));
        m_endAngle = adjustedValueOfVariableProperty(QStringLiteral("endAngle"), m_endAngle, angle);
    }
    didChange();
}

void QMOval::setIsClosed(bool closed)
{
    bool old = m_isClosed;
    registerUndo<QMOval>(QStringLiteral("QMIsClosed"), {}, [old](QMOval &g) { g.setIsClosed(old); });
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("isClosed"));
        m_isClosed = closed;
    }
    didChange();
}

bool QMOval::isFullOval() const
{
    // Each angle reduced in single precision, keeping its sign: 0 and 360 match, 90 and -270
    // do not.
    float a = std::fmod(float(m_startAngle), 360.0f);
    // For example, 370 and 10 both reduce to 10 and count as a whole oval. Equal angles therefore
    // mean the full ellipse and not an empty arc.
    float b = std::fmod(float(m_endAngle), 360.0f);
    return std::abs(double(a) - double(b)) < 0.001 && !hasVariableValueForProperty(QStringLiteral("startAngle")) &&
           !hasVariableValueForProperty(QStringLiteral("endAngle"));
}

bool QMOval::isCircular() const
{
    Rect r = rectInShapeSpace();
    return std::abs(r.size.width - r.size.height) < 0.001;
}

std::optional<BezierPath> QMOval::drawingPathInShape() const
{
    const Rect r = rectInShapeSpace();
    const Point c = r.center();
    if (isFullOval()) {
        BezierPath path = BezierPath::oval(r);
        if (isCircular()) {
            // The curve's joints move from the axes to the diagonals.
            Point m = path.bounds().center();
            // A turn about the centre maps a circle onto itself but would tilt an ellipse, hence
            // the isCircular test.
            path.transform(AffineTransform().translated(m.x, m.y).rotatedByDegrees(45).translated(-m.x, -m.y));
        }
        return path;
    }
    const double w = r.size.width;
    BezierPath path;
    // The arc is built around the origin so that the later scaling squeezes it about its own
    // centre. In a rectangle 100 wide and 50 high the radius is 50 and the squeeze 0.5, which
    // gives a half height of 25.
    path.appendBezierPathWithArcWithCenter({0, 0}, w / 2, m_startAngle, m_endAngle, true);
    if (m_isClosed) {
        path.lineTo({0, 0});
        path.closePath();
    }
    // The circle is squeezed into the rectangle's ellipse; a zero width leaves the centre.
    const double squeeze = w != 0 && std::isfinite(r.size.height / w) ? r.size.height / w : 0;
    path.transform(AffineTransform().translated(c.x, c.y).scaled(1, squeeze));
    return path;
}

// A mirror reverses the direction of the sweep, so the start comes from the old end and the end
// from the old start. Both are read before either setter runs. An arc from 30 to 90 flipped
// horizontally runs from 270 to 330.
void QMOval::flipVertical(bool vertical, bool horizontal)
{
    QMPathGraphic::flipVertical(vertical, horizontal);
    if (horizontal) {
        double s = m_startAngle, e = m_endAngle;
        setEndAngle(360 - s);
        setStartAngle(360 - e);
    }
    if (vertical) {
        // The two branches keep angles from 0 to 360 within that range: 30 becomes 150 and 200
        // becomes 340. With both flips requested, this one works on the angles the first has
        // stored.
        auto f = [](double a) { return a < 180 ? 180 - a : 540 - a; };
        double s = m_startAngle, e = m_endAngle;
        setEndAngle(f(s));
        setStartAngle(f(e));
    }
}

const QMGraphicAttributeTable &QMOval::classAttributes() const
{
    static const QMGraphicAttributeTable table(
        QMPathGraphic::classAttributes(), {},
        {QMGraphicAttribute::graphicAttributeWithName("startAngle", "Arc Start Angle", 2),
         QMGraphicAttribute::graphicAttributeWithName("endAngle", "Arc End Angle", 2)});
    return table;
}

QMGraphic::Limits QMOval::propertyLimits() const
{
    Limits limits = QMPathGraphic::propertyLimits();
    limits[QStringLiteral("startAngle")] = QMLimit::limitReal();
    limits[QStringLiteral("endAngle")] = QMLimit::limitReal();
    return limits;
}

void QMOval::encodeWithCoder(KeyedArchiver &coder)
{
    QMPathGraphic::encodeWithCoder(coder);
    // These keys are the archive format: initWithCoder looks the values up under the same names.
    coder.encodeDouble(m_startAngle, QStringLiteral("startAngle"));
    coder.encodeDouble(m_endAngle, QStringLiteral("endAngle"));
    coder.encodeBool(m_isClosed, QStringLiteral("isClosed"));
}

QMGraphic::Ptr QMOval::directCopy(QMGraphicCopier &copier) const
{
    auto copy = std::make_shared<QMOval>();
    copy->copyStateFrom(*this, copier);
    return copy;
}

void QMOval::copyStateFrom(const QMOval &other, QMGraphicCopier &copier)
{
    QMPathGraphic::copyStateFrom(other, copier);
    m_startAngle = other.m_startAngle;
    m_endAngle = other.m_endAngle;
    m_isClosed = other.m_isClosed;
}

void QMOval::initWithCoder(KeyedUnarchiver &coder)
{
    QMPathGraphic::initWithCoder(coder);
    // A missing angle reads as 0 and a missing flag as true, so an archive with none of the three
    // keys gives a closed, full oval.
    auto angle = [&](const QString &key) {
        return coder.containsValueForKey(key) ? limitValue(coder.decodeDouble(key), key) : 0.0;
    };
    m_startAngle = angle(QStringLiteral("startAngle"));
    m_endAngle = angle(QStringLiteral("endAngle"));
    m_isClosed = coder.containsValueForKey(QStringLiteral("isClosed")) ? coder.decodeBool(QStringLiteral("isClosed"))
                                                                       : true;
}
