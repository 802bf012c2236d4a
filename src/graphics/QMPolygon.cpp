/*
 * Implements a polygon graphic whose outline is computed on demand from its rectangle, a side
 * count and two flip flags. Edits, style transfer, copying and unarchiving pass through the same
 * setters, which register the old value for undo and announce the change around the assignment.
 * Drawing and the frame calculation take their path from the same outline, so they agree on the
 * corners. The frame margins come in pairs, one pair for each axis, and the alignments are derived
 * from those pairs.
 */
#include "graphics/QMPolygon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicCopier.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KVClass.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using namespace qm;

const KVClass &QMPolygon::staticKVClass()
{
    using P = QMPolygon;
    // Built once, on the first call. The read-only alignments name the flexible keys they are
    // derived from, as they have no setter of their own that could announce a change.
    static const KVClass cls(
        "QMPolygon", &QMPathGraphic::staticKVClass(),
        {
            kvProperty("isFlippedByHorizontalAxis", &P::isFlippedByHorizontalAxis, &P::setIsFlippedByHorizontalAxis),
            kvProperty("isFlippedByVerticalAxis", &P::isFlippedByVerticalAxis, &P::setIsFlippedByVerticalAxis),
            kvProperty("numberOfSides", &P::numberOfSides, &P::setNumberOfSides),
            kvReadOnly("xAlignment", &P::xAlignment, {"flexibleMinX", "flexibleMaxX"}),
            kvReadOnly("yAlignment", &P::yAlignment, {"flexibleMinY", "flexibleMaxY"}),
            kvProperty("flexibleControlPointMinX", &P::flexibleControlPointMinX, &P::setFlexibleControlPointMinX),
            kvProperty("flexibleControlPointMaxX", &P::flexibleControlPointMaxX, &P::setFlexibleControlPointMaxX),
            kvProperty("flexibleControlPointMinY", &P::flexibleControlPointMinY, &P::setFlexibleControlPointMinY),
            kvProperty("flexibleControlPointMaxY", &P::flexibleControlPointMaxY, &P::setFlexibleControlPointMaxY),
        });
    return cls;
}

const KVClass &QMPolygon::kvClass() const
{
    return staticKVClass();
}

void QMPolygon::registerArchiveClasses()
{
    QMPathGraphic::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMPolygon>("QMPolygon", "QMPathGraphic");
}

QMPolygon::QMPolygon() = default;

QString QMPolygon::defaultName() const
{
    return QStringLiteral("Polygon");
}

void QMPolygon::initWithCanvas(QMGraphicCanvas *canvas)
{
    // The base runs first; the members are then assigned directly, so these starting values leave
    // no undo step of their own.
    QMPathGraphic::initWithCanvas(canvas);
    m_isFlippedByHorizontalAxis = false;
    m_isFlippedByVerticalAxis = false;
    m_numberOfSides = 5;
}

int QMPolygon::clampedNumberOfSides(long long sides)
{
    // Clamps in the wide type and narrows afterwards. Narrowing first would turn 4294967301 into 5
    // and hide that it was out of range.
    return int(std::clamp<long long>(sides, kMinimumNumberOfSides, kMaximumNumberOfSides));
}

// Setters ------------------------------------------------------------------------------------

void QMPolygon::setNumberOfSides(int sides)
{
    // Read before the assignment, because the undo action has to restore it. That action calls
    // this setter again, which in turn registers the value being undone.
    const int old = m_numberOfSides;
    registerUndo<QMPolygon>(QStringLiteral("Change Number of Polygon Sides"), QString(),
                            [old](QMPolygon &g) { g.setNumberOfSides(old); });
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("numberOfSides"));
        // The clamp sits inside the setter, so a value outside the limits ends at the nearer limit
        // whoever the caller is.
        m_numberOfSides = clampedNumberOfSides(sides);
    }
    didChange();
}

void QMPolygon::setIsFlippedByHorizontalAxis(bool flipped)
{
    const bool old = m_isFlippedByHorizontalAxis;
    registerUndo<QMPolygon>(QStringLiteral("Flip"), QString(),
                            [old](QMPolygon &g) { g.setIsFlippedByHorizontalAxis(old); });
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("isFlippedByHorizontalAxis"));
        m_isFlippedByHorizontalAxis = flipped;
    }
    didChange();
}

void QMPolygon::setIsFlippedByVerticalAxis(bool flipped)
{
    const bool old = m_isFlippedByVerticalAxis;
    registerUndo<QMPolygon>(QStringLiteral("Flip"), QString(),
                            [old](QMPolygon &g) { g.setIsFlippedByVerticalAxis(old); });
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("isFlippedByVerticalAxis"));
        m_isFlippedByVerticalAxis = flipped;
    }
    didChange();
}

// Outline ------------------------------------------------------------------------------------

BezierPath QMPolygon::outline(const Rect &r, int n, bool flippedByVerticalAxis, bool flippedByHorizontalAxis,
                              std::optional<double> innerRadiusPercentage)
{
    // Corners sit on the ellipse inscribed in r, evenly spaced in angle, starting at the largest y
    // with the angle falling. Without flips, n = 4 in a 100 by 100 square at the origin gives
    // (50,100), (100,50), (50,0), (0,50). With n = 0 the loop is skipped, so nothing is divided by
    // n.
    constexpr double pi = std::numbers::pi;
    const double cx = r.origin.x + r.size.width * 0.5;
    const double cy = r.origin.y + r.size.height * 0.5;
    const double rx = r.size.width * 0.5;
    const double ry = r.size.height * 0.5;
    // A flip about the vertical axis mirrors x around the centre, one about the horizontal axis
    // mirrors y. The order of the corners is kept, so a single flip reverses the direction in
    // which the outline runs.
    const double sx = flippedByVerticalAxis ? -1 : 1;
    const double sy = flippedByHorizontalAxis ? -1 : 1;
    BezierPath path;
    for (int i = 0; i < n; ++i) {
        const double theta = -2 * pi / n * i + pi / 2;
        const Point corner(cx + sx * std::cos(theta) * rx, cy + sy * std::sin(theta) * ry);
        if (i == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
        if (innerRadiusPercentage) {
            const double p = *innerRadiusPercentage;
            // Half a step on from the corner, so inner points alternate with corners and make a
            // star. With n = 4 and 50 percent in a 100 by 100 square, the first lies 25 units from
            // the centre at 45 degrees.
            const double inner = -2 * pi / n * (i + 0.5) + pi / 2;
            path.lineTo({cx + sx * std::cos(inner) * rx * p / 100, cy + sy * std::sin(inner) * ry * p / 100});
        }
    }
    path.closePath();
    return path;
}

std::optional<BezierPath> QMPolygon::drawingPathInShape() const
{
    return outline(rectInShapeSpace(), m_numberOfSides, m_isFlippedByVerticalAxis, m_isFlippedByHorizontalAxis,
                   std::nullopt);
}

Rect QMPolygon::rectForFrameInGroupSpace() const
{
    // The corners' bounds can be smaller than the rectangle: a triangle in a 100 by 100 square is
    // only 75 units high, since two of its corners sit half a radius from the centre in y.
    const BezierPath path = drawingPathInShape().value_or(BezierPath());
    // Without corners the outline has no bounds; frames then see the centre.
    const Rect bounds = path.isEmpty() ? Rect(rectInShapeSpace().center(), Size()) : path.bounds();
    return bounds.offsetBy(anchorX(), anchorY());
}

// Style, flips and transformation ------------------------------------------------------------

void QMPolygon::takeStyleFromGraphic(const QMGraphic &other)
{
    QMPathGraphic::takeStyleFromGraphic(other);
    // Only another polygon has a side count to give; the flips are not taken over.
    if (auto *source = dynamic_cast<const QMPolygon *>(&other))
        setNumberOfSides(source->m_numberOfSides);
}

void QMPolygon::flipVertical(bool vertical, bool horizontal)
{
    QMPathGraphic::flipVertical(vertical, horizontal);
    // Toggles rather than sets, so flipping twice restores the outline.
    if (vertical)
        setIsFlippedByVerticalAxis(!m_isFlippedByVerticalAxis);
    if (horizontal)
        setIsFlippedByHorizontalAxis(!m_isFlippedByHorizontalAxis);
}

bool QMPolygon::needsTransformation() const
{
    if (isLocallyTransformed())
        return true;
    // A display property with a variable value is enough, even while isLocallyTransformed is
    // false.
    for (const char *key : {"displayRotation", "displayScaleX", "displayScaleY", "displayAnchorX", "displayAnchorY"})
        if (hasVariableValueForProperty(QString::fromLatin1(key)))
            return true;
    return false;
}

// Magnets ------------------------------------------------------------------------------------

std::vector<QMPolygon::SideMagnetLine> QMPolygon::staticMagnetLines() const
{
    if (!isTransitivelyVisible())
        return {};
    const Rect rc = rectInCanvasSpace();
    // Both lines cross at the centre of the canvas rectangle, one over its full height and one
    // over its full width.
    return {
        {{{rc.midX(), rc.minY()}, {rc.midX(), rc.maxY()}}, 8},
        {{{rc.maxX(), rc.midY()}, {rc.minX(), rc.midY()}}, 4},
    };
}

Point QMPolygon::dynamicMagnetPositionForModificationWithRect(const Rect &rect)
{
    return rect.center();
}

// Frame springs and alignment ----------------------------------------------------------------

// The base setters, announced under the control-point keys as well.
void QMPolygon::setFlexibleMinX(bool flexible)
{
    ChangeScope scope(this, QStringLiteral("flexibleControlPointMinX"));
    QMPathGraphic::setFlexibleMinX(flexible);
}

void QMPolygon::setFlexibleMaxX(bool flexible)
{
    ChangeScope scope(this, QStringLiteral("flexibleControlPointMaxX"));
    QMPathGraphic::setFlexibleMaxX(flexible);
}

void QMPolygon::setFlexibleMinY(bool flexible)
{
    ChangeScope scope(this, QStringLiteral("flexibleControlPointMinY"));
    QMPathGraphic::setFlexibleMinY(flexible);
}

void QMPolygon::setFlexibleMaxY(bool flexible)
{
    ChangeScope scope(this, QStringLiteral("flexibleControlPointMaxY"));
    QMPathGraphic::setFlexibleMaxY(flexible);
}

// Fixing one margin frees the opposite one first, so this call does not leave both fixed, not even
// between its two steps. Making a margin flexible leaves the other as it is.
void QMPolygon::setFlexibleControlPointMinX(bool flexible)
{
    if (!flexible)
        setFlexibleMaxX(true);
    setFlexibleMinX(flexible);
}

void QMPolygon::setFlexibleControlPointMaxX(bool flexible)
{
    if (!flexible)
        setFlexibleMinX(true);
    setFlexibleMaxX(flexible);
}

// The vertical pair follows the same rule and order as the horizontal one.
void QMPolygon::setFlexibleControlPointMinY(bool flexible)
{
    if (!flexible)
        setFlexibleMaxY(true);
    setFlexibleMinY(flexible);
}

void QMPolygon::setFlexibleControlPointMaxY(bool flexible)
{
    if (!flexible)
        setFlexibleMinY(true);
    setFlexibleMaxY(flexible);
}

namespace {

// A fixed minimum margin decides alone and gives 1. Otherwise a flexible maximum gives 2 and a
// fixed one 0.
int alignmentOfMargins(bool flexibleMin, bool flexibleMax)
{
    if (!flexibleMin)
        return 1;
    return flexibleMax ? 2 : 0;
}

} // namespace

int QMPolygon::xAlignment() const
{
    return alignmentOfMargins(flexibleMinX(), flexibleMaxX());
}

int QMPolygon::yAlignment() const
{
    return alignmentOfMargins(flexibleMinY(), flexibleMaxY());
}

int QMPolygon::effectiveXAlignmentOfPolygon(const QMPolygon &polygon, const QMGraphic *frame)
{
    // With a plain group as frame the polygon's own margins are ignored and 2 is used, the value
    // for two flexible margins. Without a frame the polygon's own alignment counts.
    return frame && frame->isPlainGroup() ? 2 : polygon.xAlignment();
}

int QMPolygon::effectiveYAlignmentOfPolygon(const QMPolygon &polygon, const QMGraphic *frame)
{
    return frame && frame->isPlainGroup() ? 2 : polygon.yAlignment();
}

// Archive ------------------------------------------------------------------------------------

void QMPolygon::encodeWithCoder(KeyedArchiver &coder)
{
    QMPathGraphic::encodeWithCoder(coder);
    coder.encodeInteger(m_numberOfSides, QStringLiteral("numberOfSides"));
    coder.encodeBool(m_isFlippedByVerticalAxis, QStringLiteral("isFlippedByVerticalAxis"));
    coder.encodeBool(m_isFlippedByHorizontalAxis, QStringLiteral("isFlippedByHorizontalAxis"));
}

QMGraphic::Ptr QMPolygon::directCopy(QMGraphicCopier &copier) const
{
    auto copy = std::make_shared<QMPolygon>();
    copy->copyStateFrom(*this, copier);
    return copy;
}

void QMPolygon::copyStateFrom(const QMPolygon &other, QMGraphicCopier &copier)
{
    // The base state comes first, then the three values of this class. A stored member added to
    // the class has to be added here, in encodeWithCoder and in initWithCoder, or copies and
    // archives lose it.
    QMPathGraphic::copyStateFrom(other, copier);
    setNumberOfSides(other.m_numberOfSides);
    setIsFlippedByVerticalAxis(other.m_isFlippedByVerticalAxis);
    setIsFlippedByHorizontalAxis(other.m_isFlippedByHorizontalAxis);
}

void QMPolygon::initWithCoder(KeyedUnarchiver &coder)
{
    QMPathGraphic::initWithCoder(coder);
    // Missing keys read as 0 and NO: an archive without a count has no sides.
    setNumberOfSides(clampedNumberOfSides(coder.decodeInteger(QStringLiteral("numberOfSides"))));
    setIsFlippedByVerticalAxis(coder.decodeBool(QStringLiteral("isFlippedByVerticalAxis")));
    setIsFlippedByHorizontalAxis(coder.decodeBool(QStringLiteral("isFlippedByHorizontalAxis")));
}
