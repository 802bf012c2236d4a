/*
 * Holds a graphic's geometry: a rectangle placed relative to an anchor, scaled and rotated about
 * that anchor and nested in groups. The geometry setters register undo and pass through
 * storeGeometry, which applies bindings and limits and reports to the group; transforms and
 * display values are computed from the stored numbers on demand. Interactive sizing and frame
 * resizing meet in setXYWidthHeight, which works from a context captured beforehand, so the
 * context must be locked before the first change. Springs, frame compatibility, anchor upkeep and
 * archiving build on the same fields.
 */
#include "graphics/QMRectangularGraphic.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeindex>
#include <unordered_map>

#include "graphics/QMGraphicAttributeTable.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMGroup.h"
#include "library/QMLimitReal.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/UndoManager.h"

using namespace qm;

double QMRectangularGraphic::degreesFromRadians(double radians)
{
    return radians * 180 / std::numbers::pi;
}

namespace {

// Scale X, scale Y and rotation (degrees) of a matrix; a shear it may hold is dropped.
struct Decomposition {
    double scaleX, scaleY, rotation;
};

// Scale X is the length of (a, b) and so not negative; a mirrored matrix shows as a negative scale
// Y, because that is the determinant divided by scale X. For a=0, b=2, c=-3, d=0 the result is 2,
// 3 and 90 degrees. When scale X is 0 the division is impossible and the caller's scale Y is kept.
Decomposition decompose(const AffineTransform &m, double fallbackScaleY)
{
    double sx = std::sqrt(m.a * m.a + m.b * m.b);
    double sy = sx > 0 ? (m.a * m.d - m.c * m.b) / sx : fallbackScaleY;
    return {sx, sy, QMRectangularGraphic::degreesFromRadians(std::atan2(m.b, m.a))};
}

const QStringList &transformDisplayKeys()
{
    static const QStringList keys = {"displayX", "displayY", "displayRotation", "displayScaleX", "displayScaleY"};
    return keys;
}

} // namespace

const KVClass &QMRectangularGraphic::staticKVClass()
{
    using R = QMRectangularGraphic;
    static const QStringList geometry = {"x", "y", "width", "height", "anchorX", "anchorY",
                                         "scaleX", "scaleY", "rotation"};
    // The key lists name what a value is computed from, so they have to follow the getters.
    // displayY lists height, for instance, because on a flipped canvas it is -height - y. hasFrame
    // and frameCompatibility are not const, hence the casts in their readers.
    static const KVClass cls(
        "QMRectangularGraphic", &QMGraphic::staticKVClass(),
        {
            kvProperty("x", &R::x, &R::setX),
            kvProperty("y", &R::y, &R::setY),
            kvProperty("width", &R::width, &R::setWidth),
            kvProperty("height", &R::height, &R::setHeight),
            kvProperty("anchorX", &R::anchorX, &R::setAnchorX, {"x", "rotation", "scaleX", "scaleY"}),
            kvProperty("anchorY", &R::anchorY, &R::setAnchorY, {"y", "rotation", "scaleX", "scaleY"}),
            kvProperty("rotation", &R::rotation, &R::setRotation),
            kvProperty("scaleX", &R::scaleX, &R::setScaleX),
            kvProperty("scaleY", &R::scaleY, &R::setScaleY),
            kvProperty("position", &R::position, &R::setPosition, {"x", "y"}),
            kvProperty("frame", &R::frame, &R::setFrame, {"x", "y", "width", "height"}),
            kvProperty("anchor", &R::anchor, &R::setAnchor, {"anchorX", "anchorY"}),
            kvProperty("displayX", &R::displayX, &R::setDisplayX, {"x", "width"}),
            kvProperty("displayY", &R::displayY, &R::setDisplayY, {"y", "height"}),
            kvProperty("displayWidth", &R::displayWidth, &R::setDisplayWidth, {"width"}),
            kvProperty("displayHeight", &R::displayHeight, &R::setDisplayHeight, {"height"}),
            kvProperty("displayAnchorX", &R::displayAnchorX, &R::setDisplayAnchorX, {"anchorX", "anchorY"}),
            kvProperty("displayAnchorY", &R::displayAnchorY, &R::setDisplayAnchorY, {"anchorY", "anchorX"}),
            kvProperty("displayRotation", &R::displayRotation, &R::setDisplayRotation, {"rotation"}),
            kvProperty("displayScaleX", &R::displayScaleX, &R::setDisplayScaleX, {"scaleX"}),
            kvProperty("displayScaleY", &R::displayScaleY, &R::setDisplayScaleY, {"scaleY"}),
            kvReadOnly("globalRotation", &R::globalRotation, {"rotation"}),
            kvReadOnly("globalRotationOfGroup", &R::globalRotationOfGroup),
            kvProperty("flexibleMinX", &R::flexibleMinX, &R::setFlexibleMinX),
            kvProperty("flexibleMaxX", &R::flexibleMaxX, &R::setFlexibleMaxX),
            kvProperty("flexibleMinY", &R::flexibleMinY, &R::setFlexibleMinY),
            kvProperty("flexibleMaxY", &R::flexibleMaxY, &R::setFlexibleMaxY),
            kvProperty("flexibleWidth", &R::flexibleWidth, &R::setFlexibleWidth),
            kvProperty("flexibleHeight", &R::flexibleHeight, &R::setFlexibleHeight),
            kvProperty("isKeepingAnchorAtDefaultPosition", &R::isKeepingAnchorAtDefaultPosition,
                       &R::setIsKeepingAnchorAtDefaultPosition),
            kvProperty("showTransformsInterface", &R::showTransformsInterface, &R::setShowTransformsInterface),
            kvCustom<QMGraphic>(
                "hasFrame", Value::Type::Bool,
                [](const QMGraphic &g) { return Value(const_cast<QMGraphic &>(g).hasFrame()); }, {}, geometry),
            kvCustom<QMGraphic>(
                "frameCompatibility", Value::Type::Int,
                [](const QMGraphic &g) { return Value(const_cast<QMGraphic &>(g).frameCompatibility()); }, {},
                {"propertyValueProviders", "displayX", "displayY", "width", "height", "anchorX", "anchorY",
                 "displayAnchorX", "displayAnchorY", "scaleX", "scaleY", "rotation"}),
        });
    return cls;
}

const KVClass &QMRectangularGraphic::kvClass() const
{
    return staticKVClass();
}

void QMRectangularGraphic::registerArchiveClasses()
{
    QMGraphic::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMRectangularGraphic>("QMRectangularGraphic", "QMGraphic");
}

QMRectangularGraphic::QMRectangularGraphic()
{
    // The initialiser of a function-local static runs once, so the first instance built registers
    // the class and later ones only pass the guard.
    static const bool registered = (registerArchiveClasses(), true);
    (void)registered;
}

QString QMRectangularGraphic::defaultName() const
{
    return QStringLiteral("Rectangular Graphic");
}

// The y and anchorY pairs, -100 with 100 or 0 with 0, both place the new 100 by 100 shape at 0 to
// 100 in its group, and both show a display offset of 0.
void QMRectangularGraphic::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMGraphic::initWithCanvas(canvas);
    bool flipped = isFlippedCanvas();
    setX(0);
    setY(flipped ? -100 : 0);
    setWidth(100);
    setHeight(100);
    setAnchorX(0);
    setAnchorY(flipped ? 100 : 0);
    setScaleX(1);
    setScaleY(1);
    setRotation(0);
    setIsKeepingAnchorAtDefaultPosition(true);
    // The springs are written straight to the fields, without undo steps or validation; one
    // flexible margin per axis already satisfies the rule that validateFlexibilityWithFixedMax
    // enforces.
    m_flexibleMinX = false;
    m_flexibleMaxX = true;
    m_flexibleMinY = true;
    m_flexibleMaxY = false;
    m_flexibleWidth = false;
    m_flexibleHeight = false;
}

bool QMRectangularGraphic::isFlippedCanvas() const
{
    // A graphic without a canvas counts as not flipped.
    return canvas() && canvas()->isFlipped();
}

bool QMRectangularGraphic::isRootGroup() const
{
    return canvas() && static_cast<const QMRectangularGraphic *>(canvas()->rootGroup()) == this;
}

QMRectangularGraphic *QMRectangularGraphic::enclosingGroup() const
{
    return group();
}

// Setters ------------------------------------------------------------------------------------

void QMRectangularGraphic::registerGeometryUndo(const QString &identifier)
{
    using R = QMRectangularGraphic;
    // Runs before the store, while the getters still give the old values. The undo blocks go back
    // through the setters, so undoing passes the same limits and reports and registers its own
    // inverse on the way. An identifier not listed here registers nothing.
    if (identifier == QLatin1String("QMPosition")) {
        Point old = position();
        registerUndo<R>(QStringLiteral("Change Origin"), identifier, [old](R &g) { g.setPosition(old); });
    } else if (identifier == QLatin1String("QMDimensions")) {
        // Width and height share one kind of step that restores the whole frame, origin included.
        Rect old = frame();
        registerUndo<R>(QStringLiteral("Change Dimensions"), identifier, [old](R &g) { g.setFrame(old); });
    } else if (identifier == QLatin1String("QMAnchorX") || identifier == QLatin1String("QMAnchorY")) {
        // Either anchor coordinate restores the whole point through setAnchor, which also brackets
        // the change of the canvas origin when the graphic is the root group.
        Point old = anchor();
        registerUndo<R>(QStringLiteral("Move Graphic"), identifier, [old](R &g) { g.setAnchor(old); });
    } else if (identifier == QLatin1String("QMRotation")) {
        double old = rotation();
        registerUndo<R>(QStringLiteral("Change Rotation"), identifier, [old](R &g) { g.setRotation(old); });
    } else if (identifier == QLatin1String("QMScaleX")) {
        double old = scaleX();
        registerUndo<R>(QStringLiteral("Change Scale"), identifier, [old](R &g) { g.setScaleX(old); });
    } else if (identifier == QLatin1String("QMScaleY")) {
        double old = scaleY();
        registerUndo<R>(QStringLiteral("Change Scale"), identifier, [old](R &g) { g.setScaleY(old); });
    }
}

// willChange, the group's dimension bracket, the store and the reports. Adjusted values go
// through the display property's binding or limit; display-corrected ones are stored first
// and then moved so that the display value is what the binding or limit admits.
QMRectangularGraphic::GeometryChangeScope::GeometryChangeScope(QMRectangularGraphic &graphic) : m_graphic(graphic)
{
    // Opening the scope announces nothing yet: the first store that really changes something sends
    // willChange. Scopes on one graphic must not nest, because the inner one would reset the
    // opened flag and end the outer one's bracket.
    m_graphic.m_isInGeometryChangeScope = true;
    m_graphic.m_hasOpenedGeometryChange = false;
}

QMRectangularGraphic::GeometryChangeScope::~GeometryChangeScope()
{
    // The flag is cleared before the reports, so a geometry setter called from one of them opens
    // and closes a bracket of its own.
    m_graphic.m_isInGeometryChangeScope = false;
    if (!m_graphic.m_hasOpenedGeometryChange)
        return;
    m_graphic.m_hasOpenedGeometryChange = false;
    // The container that received the announcement is the one told of the end, even if the graphic
    // has changed its group meanwhile.
    if (QMGraphicContainer *container = m_graphic.m_geometryChangeOpenedIn)
        container->didChangeDimensions();
    m_graphic.m_geometryChangeOpenedIn = nullptr;
    m_graphic.didChange();
}

namespace {
// Whether the class limits its y and anchor only to finite numbers, asked once per class: the
// last class is remembered, for runs of one class (an import) hash no type name.
bool classLimitsPositionsToFiniteNumbers(const QMRectangularGraphic &graphic)
{
    // Thread-local storage needs no lock. Keeping one answer per dynamic type relies on
    // propertyLimits giving the same kinds of limit for all instances of a class.
    thread_local std::unordered_map<std::type_index, bool> answers;
    thread_local const std::type_info *lastType = nullptr;
    thread_local bool lastAnswer = false;
    const std::type_info &type = typeid(graphic);
    // Equal addresses mean the same type. The same type seen under another address merely misses
    // this shortcut and is found in the map.
    if (&type == lastType)
        return lastAnswer;
    auto found = answers.find(std::type_index(type));
    if (found == answers.end()) {
        const QMGraphic::Limits limits = graphic.propertyLimits();
        bool real = true;
        // A missing limit, or one of another class than exactly QMLimitReal, makes the answer
        // false, and storeGeometry then takes the long way.
        for (const char *key : {"displayY", "displayAnchorX", "displayAnchorY"}) {
            const auto it = limits.find(QString::fromLatin1(key));
            const QMLimit *limit = it != limits.end() ? it->second.get() : nullptr;
            real = real && limit && typeid(*limit) == typeid(QMLimitReal);
        }
        found = answers.emplace(std::type_index(type), real).first;
    }
    lastType = &type;
    lastAnswer = found->second;
    return lastAnswer;
}
} // namespace

// Writes one geometry field between the announcements and the reports. With adjusted set, the
// value can go directly through the display key's binding or limit, since for those properties the
// display value is the stored one apart from rounding. Without it (y and the anchors) the display
// value also depends on the canvas flip or the groups, so the value is stored first, read back in
// display form and corrected if needed.
void QMRectangularGraphic::storeGeometry(double &field, double value, const QString &key, const QString &displayKey,
                                         bool adjusted)
{
    QMGraphicContainer *container = group();
    // Inside a GeometryChangeScope only the first store opens the bracket; further stores join it
    // and the scope's destructor closes it.
    if (!m_isInGeometryChangeScope || !m_hasOpenedGeometryChange) {
        willChange();
        if (container)
            container->willChangeDimensionsOfMember(*this);
        if (m_isInGeometryChangeScope) {
            m_hasOpenedGeometryChange = true;
            m_geometryChangeOpenedIn = container;
        }
    }
    {
        // The block ends the key's change before the container and didChange are told, so they
        // already find the final value.
        ChangeScope scope(this, key);
        if (adjusted) {
            field = adjustedValueOfVariableProperty(displayKey, field, value);
        } else {
            // This store has to come first, because displayValueForKey below computes from the
            // field.
            field = value;
            // A finite value of an unbound y or anchor displays as a finite number, which the
            // plain real limit keeps: there is nothing to correct. (Far beyond any drawing the
            // display value could overflow: that goes the long way.)
            const bool keptAsItIs = std::isfinite(value) && std::abs(value) < 1e300 && !hasOwnPropertyLimits()
                && classLimitsPositionsToFiniteNumbers(*this) && !hasVariableValueForProperty(displayKey);
            // While the canvas flips, the value is kept as given. endFlipnessChange writes the
            // bound displayY and displayAnchorY values again afterwards.
            if (!keptAsItIs && !(canvas() && canvas()->isFlippingInProgress())) {
                double d = displayValueForKey(displayKey);
                // Unbound, the display value is only limited: the bound value is not asked.
                double e = hasVariableValueForProperty(displayKey)
                               ? adjustedValueOfVariableProperty(displayKey, doubleValueForProperty(displayKey), d)
                               : limitValue(d, displayKey);
                // Example on a flipped canvas with height 100: storing y = -130 displays 30. If 20
                // is what is admitted, the probes at 0 and 1 display -100 and -101, so the slope
                // is -1 and the field becomes (20 + 100) / -1 = -120, which displays 20.
                if (!(d == e)) {
                    // The display value is affine in the stored one (slope +1 or -1): solve
                    // for the stored value that displays e.
                    field = 0;
                    double d0 = displayValueForKey(displayKey);
                    field = 1;
                    double slope = displayValueForKey(displayKey) - d0;
                    // With a slope of 0 or a non-finite one there is nothing to solve, and the
                    // requested value stays.
                    field = (slope != 0 && std::isfinite(slope)) ? (e - d0) / slope : value;
                }
                // Last guard: no infinity or NaN stays in the field on this path, as it would
                // spread into every transform computed from it.
                if (!std::isfinite(field))
                    field = 0;
            }
        }
    }
    if (m_isInGeometryChangeScope)
        return;
    if (container)
        container->didChangeDimensions();
    didChange();
}

void QMRectangularGraphic::setX(double v)
{
    // Setting an equal value ends here, without an undo step or reports. The undo step must
    // precede the store, which overwrites the value it captures.
    if (v == x())
        return;
    registerGeometryUndo(QStringLiteral("QMPosition"));
    storeGeometry(m_x, v, QStringLiteral("x"), QStringLiteral("displayX"), true);
}

void QMRectangularGraphic::setY(double v)
{
    if (v == y())
        return;
    registerGeometryUndo(QStringLiteral("QMPosition"));
    // y is not passed as adjusted: on a flipped canvas its display value is -height - y, so a
    // limit or binding on displayY cannot be applied to the stored number directly.
    storeGeometry(m_y, v, QStringLiteral("y"), QStringLiteral("displayY"), false);
}

void QMRectangularGraphic::setWidth(double v)
{
    if (v == width())
        return;
    registerGeometryUndo(QStringLiteral("QMDimensions"));
    storeGeometry(m_width, v, QStringLiteral("width"), QStringLiteral("displayWidth"), true);
}

void QMRectangularGraphic::setHeight(double v)
{
    if (v == height())
        return;
    registerGeometryUndo(QStringLiteral("QMDimensions"));
    storeGeometry(m_height, v, QStringLiteral("height"), QStringLiteral("displayHeight"), true);
}

void QMRectangularGraphic::setAnchorX(double v)
{
    if (v == anchorX())
        return;
    registerGeometryUndo(QStringLiteral("QMAnchorX"));
    // The shown anchor is converted through the group chain, so it is corrected after the store,
    // as y is.
    storeGeometry(m_anchorX, v, QStringLiteral("anchorX"), QStringLiteral("displayAnchorX"), false);
}

void QMRectangularGraphic::setAnchorY(double v)
{
    if (v == anchorY())
        return;
    registerGeometryUndo(QStringLiteral("QMAnchorY"));
    storeGeometry(m_anchorY, v, QStringLiteral("anchorY"), QStringLiteral("displayAnchorY"), false);
}

void QMRectangularGraphic::setRotation(double v)
{
    if (v == rotation())
        return;
    registerGeometryUndo(QStringLiteral("QMRotation"));
    storeGeometry(m_rotation, v, QStringLiteral("rotation"), QStringLiteral("displayRotation"), true);
}

void QMRectangularGraphic::setScaleX(double v)
{
    if (v == scaleX())
        return;
    registerGeometryUndo(QStringLiteral("QMScaleX"));
    storeGeometry(m_scaleX, v, QStringLiteral("scaleX"), QStringLiteral("displayScaleX"), true);
}

void QMRectangularGraphic::setScaleY(double v)
{
    if (v == scaleY())
        return;
    registerGeometryUndo(QStringLiteral("QMScaleY"));
    storeGeometry(m_scaleY, v, QStringLiteral("scaleY"), QStringLiteral("displayScaleY"), true);
}

void QMRectangularGraphic::setFrame(const Rect &r)
{
    // The position goes first, so the frame that a dimension undo step captures already has the
    // new origin; the old origin comes back through its own position step. Without a
    // GeometryChangeScope around it, each changed value is reported separately.
    setX(r.origin.x);
    setY(r.origin.y);
    setWidth(r.size.width);
    setHeight(r.size.height);
}

void QMRectangularGraphic::setPosition(Point p)
{
    setX(p.x);
    setY(p.y);
}

void QMRectangularGraphic::setAnchor(Point p)
{
    // Moving the root group's anchor moves the canvas origin, which the canvas is told before and
    // after. setAnchorX and setAnchorY alone do not send this pair.
    bool root = isRootGroup();
    if (root)
        canvas()->willChangeOriginType();
    setAnchorX(p.x);
    setAnchorY(p.y);
    if (root)
        canvas()->didChangeOriginType();
}

// validation: 0 after a minimum-side spring, 1 after a maximum-side one, 2 after width or height.
void QMRectangularGraphic::setSpring(bool &field, bool value, const QString &key, int validation)
{
    if (field == value)
        return;
    bool old = field;
    // Going back by key lets one block serve all six springs and runs the property's setter, so
    // undoing a spring is validated and reported like any other change.
    registerUndo<QMRectangularGraphic>(QStringLiteral("Change Autoresizing Behavior"), {},
                                       [old, key](QMRectangularGraphic &g) { g.setValueForKey(old, key); });
    willChange();
    {
        ChangeScope scope(this, key);
        field = value;
    }
    // Repairs the axis if this change left it without a flexible part. With a fixed width and only
    // maxX flexible, turning maxX off turns minX on; turning off a lone minX turns maxX on.
    // Calling it before didChange means the final report sees the repaired springs.
    if (validation == 2)
        validateFlexibility();
    else
        validateFlexibilityWithFixedMax(validation == 1);
    didChange();
}

void QMRectangularGraphic::setFlexibleMinX(bool v)
{
    setSpring(m_flexibleMinX, v, QStringLiteral("flexibleMinX"), 0);
}

void QMRectangularGraphic::setFlexibleMaxX(bool v)
{
    setSpring(m_flexibleMaxX, v, QStringLiteral("flexibleMaxX"), 1);
}

void QMRectangularGraphic::setFlexibleMinY(bool v)
{
    setSpring(m_flexibleMinY, v, QStringLiteral("flexibleMinY"), 0);
}

void QMRectangularGraphic::setFlexibleMaxY(bool v)
{
    setSpring(m_flexibleMaxY, v, QStringLiteral("flexibleMaxY"), 1);
}

void QMRectangularGraphic::setFlexibleWidth(bool v)
{
    setSpring(m_flexibleWidth, v, QStringLiteral("flexibleWidth"), 2);
}

void QMRectangularGraphic::setFlexibleHeight(bool v)
{
    setSpring(m_flexibleHeight, v, QStringLiteral("flexibleHeight"), 2);
}

void QMRectangularGraphic::setIsKeepingAnchorAtDefaultPosition(bool keeping)
{
    bool old = m_isKeepingAnchorAtDefaultPosition;
    registerUndo<QMRectangularGraphic>(QStringLiteral("Change Origin"), {}, [old](QMRectangularGraphic &g) {
        g.setIsKeepingAnchorAtDefaultPosition(old);
    });
    // Only the key's own change is reported, without willChange and didChange: the flag moves
    // nothing by itself and takes effect when updateDirtyAnchors next looks at it.
    ChangeScope scope(this, QStringLiteral("isKeepingAnchorAtDefaultPosition"));
    m_isKeepingAnchorAtDefaultPosition = keeping;
}

void QMRectangularGraphic::setShowTransformsInterface(bool show)
{
    bool old = m_showTransformsInterface;
    registerUndo<QMRectangularGraphic>(QStringLiteral("Change Show Transforms Interface"), {},
                                       [old](QMRectangularGraphic &g) { g.setShowTransformsInterface(old); });
    // Uses the interface pair instead of willChange and didChange, so the cached drawing
    // rectangles stay valid.
    willChangeInterface();
    {
        ChangeScope scope(this, QStringLiteral("showTransformsInterface"));
        m_showTransformsInterface = show;
    }
    didChangeInterface();
}

void QMRectangularGraphic::didChange()
{
    QMGraphic::didChange();
    // A group paints what its members paint: every enclosing group measures again, told what
    // the member inside it drew before.
    QMRectangularGraphic *member = this;
    // Read before the dirty flag is set, since a dirty rectangle is reported as unknown.
    std::optional<Rect> before = drawingRectAsKnown();
    m_hasDirtyDrawingRectInCanvasSpace = true;
    // Each step hands the group the graphic directly inside it together with that graphic's former
    // rectangle. For a member in group A in the root, A hears of the member and the root hears of
    // A. The group's own rectangle must be read before its flag is set, for use one level up.
    for (QMRectangularGraphic *g = group(); g; g = g->group()) {
        std::optional<Rect> groupBefore = g->drawingRectAsKnown();
        g->m_hasDirtyDrawingRectInCanvasSpace = true;
        if (QMGroup *around = g->asGroup())
            around->memberDrawingRectWillChange(*member, before);
        member = g;
        before = std::move(groupBefore);
    }
}

std::optional<Rect> QMRectangularGraphic::drawingRectAsKnown() const
{
    // No value means the former rectangle is not known, which differs from a known empty one.
    return m_hasDirtyDrawingRectInCanvasSpace ? std::nullopt : std::optional<Rect>(m_drawingRectInCanvasSpace);
}

void QMRectangularGraphic::takeStyleFromGraphic(const QMGraphic &other)
{
    QMGraphic::takeStyleFromGraphic(other);
    // Of this class's state only the springs count as style; size, place, scale and rotation stay.
    // They pass through the setters, so each change can be undone and is validated.
    if (auto *source = dynamic_cast<const QMRectangularGraphic *>(&other)) {
        setFlexibleMinX(source->flexibleMinX());
        setFlexibleMaxX(source->flexibleMaxX());
        setFlexibleMinY(source->flexibleMinY());
        setFlexibleMaxY(source->flexibleMaxY());
        setFlexibleWidth(source->flexibleWidth());
        setFlexibleHeight(source->flexibleHeight());
    }
}

void QMRectangularGraphic::importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                                          const std::map<QString, QString> &libraryItemNameChanges)
{
    QMGraphic::importToCanvas(canvas, library, group, libraryItemNameChanges);
    // The anchor was kept for the place the graphic came from. Marking it dirty makes the next
    // updateDirtyAnchors do its full work instead of only validating the springs.
    setHasDirtyAnchor(true);
}

// Coordinate spaces --------------------------------------------------------------------------

AffineTransform QMRectangularGraphic::groupFromShapeTransform() const
{
    // A point is scaled first, then rotated, then moved to the anchor. With scale 2, rotation 90
    // and anchor (10, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2). In the short
    // form adding 0.0 turns a -0.0 into 0.0, and non-finite values are left to the full product.
    const double ax = anchorX(), ay = anchorY(), sx = scaleX(), sy = scaleY();
    // Unrotated (nearly every graphic, and groups measure every member at each change): the
    // matrix the products below give, zeros' signs included.
    if (rotation() == 0 && std::isfinite(ax) && std::isfinite(ay) && std::isfinite(sx) && std::isfinite(sy))
        return AffineTransform(sx + 0.0, 0.0, 0.0, sy + 0.0, ax + 0.0, ay + 0.0);
    return AffineTransform().translated(ax, ay).rotatedByDegrees(rotation()).scaled(sx, sy);
}

AffineTransform QMRectangularGraphic::shapeFromGroupTransform() const
{
    // Built from the inverse steps in reverse order instead of inverting a matrix. It divides by
    // the scales, so they must not be 0; the minimum absolute value that propertyLimits sets for
    // the display scales serves this.
    return AffineTransform()
        .scaled(1.0 / scaleX(), 1.0 / scaleY())
        .rotatedByDegrees(-rotation())
        .translated(-anchorX(), -anchorY());
}

AffineTransform QMRectangularGraphic::canvasFromShapeTransform() const
{
    // Walks outward from the graphic and appends, so the graphic's own transform applies first and
    // the outermost group's last.
    AffineTransform t;
    for (const QMRectangularGraphic *g = this; g; g = g->enclosingGroup())
        t = t.appended(g->groupFromShapeTransform());
    return t;
}

AffineTransform QMRectangularGraphic::shapeFromCanvasTransform() const
{
    // The same walk with prepending: the outermost group's inverse must apply first and the
    // graphic's own last.
    AffineTransform t;
    for (const QMRectangularGraphic *g = this; g; g = g->enclosingGroup())
        t = t.prepended(g->shapeFromGroupTransform());
    return t;
}

AffineTransform QMRectangularGraphic::canvasFromGroupTransform() const
{
    // Group space is the shape space of the enclosing group. Without a group it is canvas space,
    // hence the identity.
    const QMRectangularGraphic *g = enclosingGroup();
    return g ? g->canvasFromShapeTransform() : AffineTransform();
}

AffineTransform QMRectangularGraphic::groupFromCanvasTransform() const
{
    const QMRectangularGraphic *g = enclosingGroup();
    return g ? g->shapeFromCanvasTransform() : AffineTransform();
}

void QMRectangularGraphic::addTransformationsToContext(QMGraphicContext &context) const
{
    context.canvasFromShapeTransform = canvasFromShapeTransform();
    context.shapeFromCanvasTransform = shapeFromCanvasTransform();
    // Without a group the two group transforms stay unset; setXYWidthHeight takes an unset
    // canvasFromGroupTransform as a group that has not moved.
    if (enclosingGroup()) {
        context.canvasFromGroupTransform = canvasFromGroupTransform();
        context.groupFromCanvasTransform = groupFromCanvasTransform();
    }
}

Rect QMRectangularGraphic::rectInGroupSpace() const
{
    // Only the anchor is added. Scale and rotation are left out, so for a transformed graphic this
    // is not the area it covers in its group.
    return {x() + anchorX(), y() + anchorY(), width(), height()};
}

Rect QMRectangularGraphic::rectInCanvasSpace() const
{
    return canvasFromShapeTransform().applyToRect(rectInShapeSpace());
}

Rect QMRectangularGraphic::calculateDrawingRectInCanvasSpace() const
{
    return canvasFromShapeTransform().applyToRect(drawingRectInShapeSpace());
}

Rect QMRectangularGraphic::drawingRectInCanvasSpace()
{
    // Measured on demand, so a run of changes between two reads costs one calculation. didChange
    // sets the flag again for the graphic and its enclosing groups.
    if (m_hasDirtyDrawingRectInCanvasSpace) {
        m_drawingRectInCanvasSpace = calculateDrawingRectInCanvasSpace();
        m_hasDirtyDrawingRectInCanvasSpace = false;
    }
    return m_drawingRectInCanvasSpace;
}

std::optional<BezierPath> QMRectangularGraphic::drawingPathInShape() const
{
    return BezierPath::rect(rectInShapeSpace());
}

void QMRectangularGraphic::calculateBoundaries()
{
    auto path = drawingPathInShape();
    // A graphic without a path gets an empty boundary, which replaces the former one.
    setBoundaryInCanvasSpace(path ? path->transformed(canvasFromShapeTransform()) : BezierPath());
}

bool QMRectangularGraphic::isLocallyTransformed() const
{
    // On a flipped canvas the neutral y is -height: a shape of height 100 at y = -100 is not
    // offset. The anchor does not count here, since it only moves the graphic.
    double c = isFlippedCanvas() ? height() : 0;
    return std::abs(scaleX() - 1) >= qm::kGeometryTolerance || std::abs(scaleY() - 1) >= qm::kGeometryTolerance ||
           std::abs(rotation()) >= qm::kGeometryTolerance || std::abs(x()) >= qm::kGeometryTolerance || std::abs(y() + c) >= qm::kGeometryTolerance;
}

bool QMRectangularGraphic::needsTransformation() const
{
    if (isLocallyTransformed())
        return true;
    // A bound key counts even while its value is neutral, because the expression may give another
    // value later.
    for (const QString &key : transformDisplayKeys()) {
        if (hasVariableValueForProperty(key))
            return true;
    }
    return false;
}

bool QMRectangularGraphic::isTransformed() const
{
    AffineTransform t = canvasFromShapeTransform();
    // Looks at the whole chain up to the canvas, and unlike isLocallyTransformed it counts a plain
    // move by an anchor. Written as a negated test, it also reports a matrix containing NaN as
    // transformed.
    return !(std::abs(t.a - 1) <= qm::kGeometryTolerance && std::abs(t.d - 1) <= qm::kGeometryTolerance && std::abs(t.b) <= qm::kGeometryTolerance &&
             std::abs(t.c) <= qm::kGeometryTolerance && std::abs(t.tx) <= qm::kGeometryTolerance && std::abs(t.ty) <= qm::kGeometryTolerance);
}

QMRectangularGraphic *QMRectangularGraphic::firstTransformedGraphicInHierarchy()
{
    // The result is never null: the graphic itself, the nearest enclosing group that needs a
    // transformation, or else the last one reached, which is the root group or a graphic without a
    // group.
    if (needsTransformation())
        return this;
    QMRectangularGraphic *current = this;
    while (!current->isRootGroup()) {
        QMRectangularGraphic *next = current->enclosingGroup();
        if (!next)
            break;
        current = next;
        if (current->needsTransformation())
            return current;
    }
    return current;
}

// Origin-aware forms -------------------------------------------------------------------------

Point QMRectangularGraphic::originAwareOriginOfRect(const Rect &rect) const
{
    // The group decides how its origin is counted; without one the rectangle's own origin stands.
    // Remainders below the tolerance become exactly 0, so calculation noise and -0.0 are not shown
    // as an offset.
    Point p = group() ? group()->originAwareOriginOfRect(rect) : rect.origin;
    if (std::abs(p.x) < qm::kGeometryTolerance)
        p.x = 0;
    if (std::abs(p.y) < qm::kGeometryTolerance)
        p.y = 0;
    return p;
}

Rect QMRectangularGraphic::originAwareRectInShapeSpace() const
{
    Rect r = rectInShapeSpace();
    r.origin = originAwareOriginOfRect(r);
    return r;
}

Rect QMRectangularGraphic::originAwareRectForFrameInGroupSpace() const
{
    Rect r = rectForFrameInGroupSpace();
    r.origin = originAwareOriginOfRect(r);
    return r;
}

Rect QMRectangularGraphic::rectInOutermostUntransformedGraphic_ShapeSpace()
{
    // While a level needs no transformation, passing to the next space is just adding its anchor.
    // A shape at 0 with anchor 10, in an untransformed group with anchor 100 that is not the root,
    // ends at 110. The walk stops before the root group's anchor is added.
    Rect r = rectInShapeSpace();
    for (QMRectangularGraphic *g = this; g && !g->needsTransformation() && !g->isRootGroup();
         g = g->enclosingGroup())
        r.origin = r.origin + g->anchor();
    return r;
}

Rect QMRectangularGraphic::rectForFrameInFirstTransformedGroup_ShapeSpace()
{
    // Starts from the frame rectangle one level further out. Unlike the neighbouring walks it adds
    // the root group's anchor too before it stops.
    Rect r = rectForFrameInGroupSpace();
    QMRectangularGraphic *g = enclosingGroup();
    while (g && !g->needsTransformation()) {
        r.origin = r.origin + g->anchor();
        if (g->isRootGroup())
            break;
        g = g->enclosingGroup();
    }
    return r;
}

Point QMRectangularGraphic::anchorInOutermostUntransformedGroup_ShapeSpace() const
{
    // Stops before the first group that needs a transformation, so the result is in that group's
    // shape space; with none on the way it is in the root group's.
    Point a = anchor();
    for (QMRectangularGraphic *g = enclosingGroup(); g && !g->needsTransformation() && !g->isRootGroup();
         g = g->enclosingGroup())
        a = a + g->anchor();
    return a;
}

Rect QMRectangularGraphic::originAwareRectInOutermostUntransformedShapeSpace()
{
    Rect r = rectInOutermostUntransformedGraphic_ShapeSpace();
    // The rectangle has been carried outward, so its origin must be converted by the graphic at
    // which such a walk ends, not by this one's immediate group.
    r.origin = firstTransformedGraphicInHierarchy()->originAwareOriginOfRect(r);
    return r;
}

Rect QMRectangularGraphic::originAwareRectForFrameInFirstTransformedGroup_ShapeSpace()
{
    Rect r = rectForFrameInFirstTransformedGroup_ShapeSpace();
    r.origin = firstTransformedGraphicInHierarchy()->originAwareOriginOfRect(r);
    return r;
}

Point QMRectangularGraphic::originAwareAnchorInOutermostUntransformedGroup_ShapeSpace() const
{
    Point a = anchorInOutermostUntransformedGroup_ShapeSpace();
    QMRectangularGraphic *g = enclosingGroup();
    // Without a group there is no container whose origin could apply, and the anchor is returned
    // as stored.
    if (!g)
        return a;
    if (auto *container = dynamic_cast<QMGraphicContainer *>(g->firstTransformedGraphicInHierarchy()))
        return container->originAwarePointForPoint(a);
    return a;
}

// Rotation of the chain ----------------------------------------------------------------------

double QMRectangularGraphic::globalRotation() const
{
    // A plain sum of the angles, not wrapped: 350 inside a group turned by 20 gives 370.
    double sum = 0;
    for (const QMRectangularGraphic *g = this; g; g = g->enclosingGroup())
        sum += g->rotation();
    return sum;
}

double QMRectangularGraphic::globalRotationOfGroup() const
{
    return globalRotation() - rotation();
}

int QMRectangularGraphic::positioningBehavior() const
{
    double g = globalRotation();
    // Brings the angle into 0 to 90, also for negative ones, since floor rounds downward: -90
    // gives 0. The second comparison is needed because 89.9999999999 lies next to a right angle
    // without being near 0. So right angles give 0 and an angle such as 45 gives 1.
    double r = g - std::floor(g / 90) * 90;
    return (std::abs(r) < qm::kGeometryTolerance || std::abs(r - 90) < qm::kGeometryTolerance) ? 0 : 1;
}

// Re-parenting and mirroring -----------------------------------------------------------------

void QMRectangularGraphic::changeTransformationUsingCanvasFromOldGroupTransform(const AffineTransform &oldCanvasFromGroup,
                                                                                QMRectangularGraphic *toGroup)
{
    AffineTransform newShapeFromCanvas = toGroup ? toGroup->shapeFromCanvasTransform() : AffineTransform();
    // Leads from the shape through the old group to the canvas and from there into the new group,
    // or stays in canvas space when there is none. The matrix and the old anchor are read before
    // the first setter, since the group transform is computed from the fields being set.
    AffineTransform m = groupFromShapeTransform().appended(oldCanvasFromGroup).appended(newShapeFromCanvas);
    Point oldAnchor = anchor();
    // A shear, as a rotated shape in an unevenly scaled group can have, is dropped here, so the
    // outline may not be kept exactly in that case.
    Decomposition d = decompose(m, scaleY());
    setScaleX(d.scaleX);
    setScaleY(d.scaleY);
    setRotation(d.rotation);
    // The anchor is mapped as a point of its own, because the decomposition carries no
    // translation.
    Point a = newShapeFromCanvas.apply(oldCanvasFromGroup.apply(oldAnchor));
    setAnchorX(a.x);
    setAnchorY(a.y);
}

void QMRectangularGraphic::flipVertical(bool vertical, bool horizontal)
{
    QMGraphic::flipVertical(vertical, horizontal);
    Point center = rectInShapeSpace().center();
    // Where the shape's centre lies in the group before the flip; the anchor correction below
    // brings it back there.
    Point c0 = groupFromShapeTransform().apply(center);
    // The flags name the mirror axis: a flip about the vertical axis negates x, one about the
    // horizontal axis negates y.
    AffineTransform q = AffineTransform::scaling(vertical ? -1 : 1, horizontal ? -1 : 1);
    // Mirroring on both sides turns the orientation round without mirroring the shape's own
    // coordinates. A rotation of 30 with scale 1 becomes -30 and both scales stay 1.
    AffineTransform m = q.appended(groupFromShapeTransform()).appended(q);
    Decomposition d = decompose(m, scaleY());
    setScaleX(d.scaleX);
    setScaleY(d.scaleY);
    setRotation(d.rotation);
    // Measured again with the new scale and rotation; the difference from the first centre is how
    // far the shape slipped.
    Point c1 = groupFromShapeTransform().apply(center);
    Point a = anchor();
    setAnchorX(anchorX() + c0.x - c1.x);
    setAnchorY(anchorY() + c0.y - c1.y);
    // The anchor was moved only to bring the centre back. It now returns to its former place while
    // x and y take up the difference.
    setAnchorWithoutMovingCanvasShapeTo(a);
}

// Displayed values ---------------------------------------------------------------------------

double QMRectangularGraphic::displayX() const
{
    return x();
}

double QMRectangularGraphic::displayY() const
{
    // On a flipped canvas the offset is counted from the maximum-y edge downward: height 100 and y
    // = -130 display 30, and the default y = -100 displays 0.
    return isFlippedCanvas() ? -height() - y() : y();
}

static double roundTo5Decimals(double v)
{
    // Keeps calculation noise out of the shown size: 100.1234567 becomes 100.12346. The stored
    // size is not rounded.
    return std::round(v * 100000.0) / 100000.0;
}

double QMRectangularGraphic::displayWidth() const
{
    return roundTo5Decimals(width());
}

double QMRectangularGraphic::displayHeight() const
{
    return roundTo5Decimals(height());
}

double QMRectangularGraphic::displayAnchorX() const
{
    Point a = originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    // By this class's needsTransformation an untransformed graphic has an offset within the
    // tolerance of 0, so adding it only carries that remainder into the shown position.
    return needsTransformation() ? a.x : a.x + x();
}

double QMRectangularGraphic::displayAnchorY() const
{
    Point a = originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    return needsTransformation() ? a.y : a.y + displayY();
}

double QMRectangularGraphic::displayValueForKey(const QString &key) const
{
    // Lets storeGeometry read a display value by name while it corrects a field. An unknown key
    // gives 0.
    if (key == QLatin1String("displayX"))
        return displayX();
    if (key == QLatin1String("displayY"))
        return displayY();
    if (key == QLatin1String("displayWidth"))
        return displayWidth();
    if (key == QLatin1String("displayHeight"))
        return displayHeight();
    if (key == QLatin1String("displayAnchorX"))
        return displayAnchorX();
    if (key == QLatin1String("displayAnchorY"))
        return displayAnchorY();
    if (key == QLatin1String("displayRotation"))
        return displayRotation();
    if (key == QLatin1String("displayScaleX"))
        return displayScaleX();
    if (key == QLatin1String("displayScaleY"))
        return displayScaleY();
    return 0;
}

void QMRectangularGraphic::setDisplayX(double v)
{
    ChangeBatch batch(this);
    // The flag goes off before a move to a non-zero offset, since otherwise an anchor update could
    // take the offset away again. It is judged once more after the move, because a binding or
    // limit may have admitted another value than v.
    setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin() && std::abs(v) < qm::kGeometryTolerance);
    setX(v);
    setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin());
}

void QMRectangularGraphic::setDisplayY(double v)
{
    ChangeBatch batch(this);
    setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin() && std::abs(v) < qm::kGeometryTolerance);
    // The inverse of displayY: on a flipped canvas with height 100 a shown offset of 30 is stored
    // as -130.
    setY(isFlippedCanvas() ? -height() - v : v);
    setIsKeepingAnchorAtDefaultPosition(hasDefaultOrigin());
}

namespace {
// Autoresizing locked on the canvas (or on the graphic alone when it has none) for one placement.
template <class F>
void withLockedAutoresizing(QMRectangularGraphic &g, F f)
{
    if (QMGraphicCanvas *canvas = g.canvas()) {
        canvas->lockAutoresizing();
        // The callers dereference the graphic's own context inside f, so it must exist even when
        // locking the canvas gave this graphic none.
        if (!g.lockedAutoresizingContext())
            g.lockAutoresizing();
        f();
        canvas->unlockAutoresizing();
    } else {
        g.lockAutoresizing();
        f();
        g.unlockAutoresizing();
    }
}

// A new size moves the anchor and the shape inside it as well: the step is named after the size,
// not after the last of its setters.
void nameStepAfterDimensions(const QMRectangularGraphic &graphic, std::uint64_t registeredBefore)
{
    if (UndoManager *manager = graphic.undoManager(); manager && manager->isUndoRegistrationEnabled())
        manager->setActionNameIfRegisteredSince(registeredBefore, QStringLiteral("Change Dimensions"));
}
} // namespace

void QMRectangularGraphic::setDisplayWidth(double w)
{
    // The count is taken before any change, so the step is renamed only if this call registered
    // something. Without an undo manager nothing is named.
    const std::uint64_t registered = undoManager() ? undoManager()->registeredActionCount() : 0;
    ChangeBatch batch(this);
    withLockedAutoresizing(*this, [&] {
        // The anchor normally keeps its relative place in the shape. When an expression drives
        // size, offset, scale or rotation it is left where it is, and the offset takes the change
        // instead.
        int handling = shouldIgnoreAnchorBecauseOfConnectedVariables() ? QMAnchorHandlingKeep
                                                                        : QMAnchorHandlingProportional;
        setXYWidthHeight(x(), y(), w, height(), handling, *lockedAutoresizingContext());
    });
    nameStepAfterDimensions(*this, registered);
}

void QMRectangularGraphic::setDisplayHeight(double h)
{
    const std::uint64_t registered = undoManager() ? undoManager()->registeredActionCount() : 0;
    ChangeBatch batch(this);
    withLockedAutoresizing(*this, [&] {
        int handling = shouldIgnoreAnchorBecauseOfConnectedVariables() ? QMAnchorHandlingKeep
                                                                        : QMAnchorHandlingProportional;
        // On a flipped canvas the maximum-y edge is the fixed one: y = -100 with height 100
        // growing to 150 gives y = -150, and the edge stays at 0.
        double py = isFlippedCanvas() ? y() - h + height() : y();
        setXYWidthHeight(x(), py, width(), h, handling, *lockedAutoresizingContext());
    });
    nameStepAfterDimensions(*this, registered);
}

void QMRectangularGraphic::setDisplayAnchor(Point p)
{
    // Undoes the group's origin convention and maps the point into shape space, where
    // setXYWidthHeight expects positions.
    auto toShape = [this](Point q) {
        if (auto *container = group())
            q = container->pointForOriginAwarePoint(q);
        return shapeFromGroupTransform().apply(q);
    };
    // The new point and the currently shown one take the same way, so constant offsets in the
    // shown value cancel and only the distance between them moves the shape.
    Point d = toShape(p);
    Point c = toShape({displayAnchorX(), displayAnchorY()});
    ChangeBatch batch(this);
    withLockedAutoresizing(*this, [&] {
        setXYWidthHeight(x() + d.x - c.x, y() + d.y - c.y, width(), height(), QMAnchorHandlingMoveWithShape,
                         *lockedAutoresizingContext());
    });
}

void QMRectangularGraphic::setDisplayAnchorX(double v)
{
    setDisplayAnchor({v, displayAnchorY()});
}

void QMRectangularGraphic::setDisplayAnchorY(double v)
{
    setDisplayAnchor({displayAnchorX(), v});
}

// Anchor rules -------------------------------------------------------------------------------

bool QMRectangularGraphic::hasDefaultOrigin() const
{
    double c = isFlippedCanvas() ? -height() : 0;
    return std::abs(x()) < qm::kGeometryTolerance && std::abs(y() - c) < qm::kGeometryTolerance;
}

bool QMRectangularGraphic::shouldMoveAnchorToDefaultPosition() const
{
    // The anchor is the centre of scaling and rotation, so it may follow the shape only while both
    // are neutral and not bound. The user's flag must allow it, and a canvas flip must not be
    // under way.
    return std::abs(scaleX() - 1) < qm::kGeometryTolerance && std::abs(scaleY() - 1) < qm::kGeometryTolerance &&
           std::abs(rotation()) < qm::kGeometryTolerance && !hasVariableValueForProperty(QStringLiteral("displayScaleX")) &&
           !hasVariableValueForProperty(QStringLiteral("displayScaleY")) &&
           !hasVariableValueForProperty(QStringLiteral("displayRotation")) && isKeepingAnchorAtDefaultPosition() &&
           !(canvas() && canvas()->isFlippingInProgress());
}

bool QMRectangularGraphic::shouldIgnoreAnchorBecauseOfConnectedVariables() const
{
    for (const char *key : {"displayWidth", "displayHeight", "displayX", "displayY", "displayScaleX", "displayScaleY",
                            "displayRotation"}) {
        if (hasVariableValueForProperty(QString::fromLatin1(key)))
            return true;
    }
    return false;
}

void QMRectangularGraphic::updateDirtyAnchors()
{
    takeAnchorWalkMarks();
    if (!hasDirtyAnchor()) {
        // Even with a clean anchor the springs are checked, since a binding or transformation may
        // have changed the frame compatibility they depend on.
        validateFlexibility();
        return;
    }
    // The distance from the default place, which is y = -height on a flipped canvas; adding the
    // height makes it 0 there.
    Point o = position();
    if (isFlippedCanvas())
        o.y += height();
    // An anchor already at its default place (every copied graphic's) stays.
    if ((o.x != 0 || o.y != 0) && shouldMoveAnchorToDefaultPosition()) {
        // The offset is in shape units while the anchor moves in group units, so it is mapped
        // without the translation. The value must be taken before the moves below.
        Size d = groupFromShapeTransform().applyToSize({o.x, o.y});
        // One change for the shape and the anchor that moves the other way: every graphic a
        // paste brings goes through here.
        GeometryChangeScope scope(*this);
        // The shape gives up its offset and the anchor takes it over: x = 10 with anchor 50
        // becomes x = 0 with anchor 60, and the left edge stays at 60.
        moveRelativeToAnchorByOffset({-o.x, -o.y});
        setAnchorX(anchorX() + d.width);
        setAnchorY(anchorY() + d.height);
    }
    updateAnchorVariableOffsets();
    validateFlexibility();
    setHasDirtyAnchor(false);
}

void QMRectangularGraphic::updateAnchorVariableOffsets()
{
    // Only an anchor bound to an expression has an offset to follow.
    if (!hasVariableValueForProperty(QStringLiteral("displayAnchorX"))
        && !hasVariableValueForProperty(QStringLiteral("displayAnchorY")))
        return;
    // Passes the distance between the shown anchor and the one its expression holds, so the
    // binding keeps up with a move: shown 60 against 50 passes 10.
    adjustValueOfVariableProperty(QStringLiteral("displayAnchorX"),
                                  displayAnchorX() - doubleValueForProperty(QStringLiteral("displayAnchorX")));
    adjustValueOfVariableProperty(QStringLiteral("displayAnchorY"),
                                  displayAnchorY() - doubleValueForProperty(QStringLiteral("displayAnchorY")));
}

void QMRectangularGraphic::endFlipnessChange()
{
    QMGraphic::endFlipnessChange();
    setIsSettingVariableProperty(true);
    // The two vertical display values depend on the flip and were not corrected by storeGeometry
    // while it lasted, so bound ones are written again from their expressions. Unbound ones keep
    // what the flip left.
    for (const char *key : {"displayY", "displayAnchorY"}) {
        QString k = QString::fromLatin1(key);
        if (hasVariableValueForProperty(k))
            setValueForKey(objectValueForProperty(k), k);
    }
    setIsSettingVariableProperty(false);
}

void QMRectangularGraphic::setAnchorWithoutMovingCanvasShapeTo(Point p)
{
    // The new and the old anchor in shape coordinates, both read before the setters because the
    // transforms depend on the anchor. With scale 2 and the anchor going from 0 to 10, the
    // distance is 5, x goes from 0 to -5, and the left edge stays at 10 - 2 * 5 = 0.
    Point d = shapeFromCanvasTransform().apply(canvasFromGroupTransform().apply(p));
    Point g = shapeFromGroupTransform().apply(anchor());
    ChangeBatch batch(this);
    setAnchorX(p.x);
    setAnchorY(p.y);
    moveRelativeToAnchorByOffset({-(d.x - g.x), -(d.y - g.y)});
}

void QMRectangularGraphic::setAnchorWithoutMovingCanvasShapeTo(Point q, const QMGraphicContext &context)
{
    // Here q is given in the shape space of the context. The captured anchor is taken into that
    // space and q into group space, both by the captured transforms, so earlier moves under the
    // same context do not distort them.
    Point c = QMGraphicContext::map(context.shapeFromCanvasTransform,
                                    QMGraphicContext::map(context.canvasFromGroupTransform, context.anchorPoint()));
    Point e = QMGraphicContext::map(context.groupFromCanvasTransform,
                                    QMGraphicContext::map(context.canvasFromShapeTransform, q));
    Rect sr = context.shapeRect();
    ChangeBatch batch(this);
    setAnchorX(e.x);
    setAnchorY(e.y);
    // The target position is computed from the captured rectangle and then reached from the
    // current one, so repeated calls with one context do not add up.
    Point target(sr.origin.x - (q.x - c.x), sr.origin.y - (q.y - c.y));
    moveRelativeToAnchorByOffset(target - position());
}

void QMRectangularGraphic::centerAnchor()
{
    Point c = rectInShapeSpace().center();
    // The centre is known in shape space but the anchor lives in group space, so it goes there by
    // way of the canvas.
    setAnchorWithoutMovingCanvasShapeTo(groupFromCanvasTransform().apply(canvasFromShapeTransform().apply(c)));
}

// Moves --------------------------------------------------------------------------------------

void QMRectangularGraphic::moveByOffset(Point offset)
{
    ChangeBatch batch(this);
    // One change for both coordinates: a group moves every member this way.
    GeometryChangeScope scope(*this);
    // The offset is in group units and goes to the anchor alone; x and y, which are relative to
    // it, stay and the shape moves along.
    setAnchorX(anchorX() + offset.x);
    setAnchorY(anchorY() + offset.y);
}

void QMRectangularGraphic::moveRelativeToAnchorByOffset(Point offset)
{
    ChangeBatch batch(this);
    // The offset is in shape units, before scale and rotation. The anchor stays, so the shape
    // moves away from the centre it turns about.
    setX(x() + offset.x);
    setY(y() + offset.y);
}

void QMRectangularGraphic::fineMoveByOffset(Point offset)
{
    // With a locked context the offset counts from where the graphic stood when it was locked, not
    // from its current place. The offset is in canvas units and is mapped into the shape first, so
    // a rotated graphic moves in the expected direction.
    QMGraphicContext context = lockedAutoresizingContext() ? *lockedAutoresizingContext() : autoresizingContext();
    Size s = QMGraphicContext::mapSize(context.shapeFromCanvasTransform, {offset.x, offset.y});
    Rect sr = context.shapeRect();
    setXYWidthHeight(sr.origin.x + s.width, sr.origin.y + s.height, width(), height(), QMAnchorHandlingMoveWithShape,
                     context);
}

Point QMRectangularGraphic::newProportionalAnchorFromOldAnchor(Point a, const Rect &o, const Rect &n)
{
    // A coordinate of an empty old rectangle has no relative place: it stays.
    Point p = a;
    // An anchor at 25 in an old width of 100 goes to 50 in a new width of 200. One outside the
    // rectangle is scaled as well: 150 goes to 300.
    if (o.size.width != 0)
        p.x = (a.x - o.origin.x) / o.size.width * n.size.width + n.origin.x;
    if (o.size.height != 0)
        p.y = (a.y - o.origin.y) / o.size.height * n.size.height + n.origin.y;
    return p;
}

void QMRectangularGraphic::insetByAmount(double d)
{
    QMGraphic::insetByAmount(d);
    // Both sides must stay longer than 0, or the geometry is left alone: a side of 20 with an
    // inset of 10 is refused. A negative amount enlarges the shape.
    if (!(std::min(width(), height()) - 2 * d > 0))
        return;
    // The anchor and the old rectangle are read before the size changes, as the proportional place
    // below is relative to them.
    Point a = shapeFromGroupTransform().apply(anchor());
    Rect o = rectInShapeSpace();
    ChangeBatch batch(this);
    setX(x() + d);
    setY(y() + d);
    setWidth(width() - 2 * d);
    setHeight(height() - 2 * d);
    Rect n = rectInShapeSpace();
    Point p = newProportionalAnchorFromOldAnchor(a, o, n);
    // Puts the anchor at the same relative place in the smaller rectangle and lets x and y
    // compensate, so the inset shape itself stays where it is.
    setAnchorWithoutMovingCanvasShapeTo(groupFromShapeTransform().apply(p));
}

double QMRectangularGraphic::borderWidthSnap(double v, double b)
{
    double r = std::round(b);
    // A fractional border snaps to the nearest half: 3.3 becomes 3.5.
    if (std::abs(r - b) >= qm::kGeometryTolerance)
        return std::round(2 * v) / 2;
    // A line of odd width fills whole pixels when its centre lies on a half: width 1 at 3.5 covers
    // 3 to 4. Rounding to five decimals before the floor makes 3.999999 count as 4 and give 4.5,
    // not 3.5.
    if (std::fmod(std::abs(r), 2.0) == 1.0)
        return std::floor(std::floor(v * 100000 + 0.5) / 100000) + 0.5;
    // An even border, 0 included, goes to whole numbers.
    return std::round(v);
}

void QMRectangularGraphic::sharpen()
{
    Rect r = rectInShapeSpace();
    AffineTransform toCanvas = canvasFromShapeTransform();
    // Two opposite corners are snapped in canvas space, where pixels lie, and mapped back. They
    // define the new place and size, so both may change.
    Point p1 = toCanvas.apply({r.minX(), r.minY()});
    Point p2 = toCanvas.apply({r.maxX(), r.maxY()});
    double b = alignmentBorderWidth();
    for (Point *p : {&p1, &p2}) {
        p->x = borderWidthSnap(p->x, b);
        p->y = borderWidthSnap(p->y, b);
    }
    AffineTransform toShape = shapeFromCanvasTransform();
    p1 = toShape.apply(p1);
    p2 = toShape.apply(p2);
    // A sharp graphic stays as it is, without an undo step of equal values.
    if (p1.x == r.minX() && p1.y == r.minY() && p2.x == r.maxX() && p2.y == r.maxY())
        return;
    ChangeBatch batch(this);
    withLockedAutoresizing(*this, [&] {
        // In a rotated or mirrored graphic the snapped corners may have changed sides;
        // setXYWidthHeight turns a negative size round.
        setXYWidthHeight(p1.x, p1.y, p2.x - p1.x, p2.y - p1.y, QMAnchorHandlingMoveWithShape,
                         *lockedAutoresizingContext());
    });
}

// Placing and autoresizing -------------------------------------------------------------------

void QMRectangularGraphic::setXYWidthHeight(double px, double py, double pw, double ph, int anchorHandling,
                                            const QMGraphicContext &context)
{
    // The proposed rectangle is in the shape space of the context, and the start values come from
    // the context as well, so repeated calls during one drag do not add up. The steps are:
    // compensate for a moved group, make the size positive, apply the minimum size, store the
    // size, then let anchorHandling decide whether the anchor, the offset or both take the new
    // place.
    const Rect sr = context.shapeRect();
    const Point sa = context.anchorPoint();

    // How far the group moved on the canvas since the context was captured.
    Size ds;
    if (context.canvasFromGroupTransform) {
        // The same point is mapped by the captured and by the present group transform. The
        // difference, in shape units, cancels the group's own movement so that the shape stays
        // where it was asked to be on the canvas.
        Point then = context.canvasFromGroupTransform->apply(sr.origin);
        Point now = canvasFromGroupTransform().apply(sr.origin);
        ds = shapeFromCanvasTransform().applyToSize({then.x - now.x, then.y - now.y});
    }

    // Dragging an edge past the opposite one gives a negative size: x = 50 with width -20 becomes
    // x = 30 with width 20.
    if (pw < 0) {
        px += pw;
        pw = -pw;
    }
    if (ph < 0) {
        py += ph;
        ph = -ph;
    }
    const Rect p(px, py, pw, ph);

    Size mv = minimalValidSizeByInvalidatingForProposedRect(p.offsetBy(sa.x, sa.y));
    // The lower bound never exceeds the captured size, so a graphic already smaller than its
    // minimum does not jump larger when touched.
    double lowerW = std::min(mv.width, sr.size.width);
    double lowerH = std::min(mv.height, sr.size.height);

    Rect ar = autoresizingRectInShape();
    double nw = std::max(lowerW, pw);
    double nh = std::max(lowerH, ph);
    // If the maximum edge agrees with the autoresizing rectangle, the minimum edge is the one
    // being moved and must give way. For an old span of 0 to 100, a proposal of 95 to 100 and a
    // minimum of 20, x becomes 80 and the edge at 100 holds.
    double xs = std::abs(ar.maxX() - p.maxX()) < qm::kGeometryTolerance ? px - (nw - pw) : px;
    double ys = std::abs(ar.maxY() - p.maxY()) < qm::kGeometryTolerance ? py - (nh - ph) : py;

    double nx = px, ny = py;
    // During autoresizing px and py are taken as they are: resizeWithFrame has already expressed
    // them in the group's present coordinates, so the group's movement must not be counted again.
    if (!context.isAutoresizing) {
        nx = ds.width + xs;
        ny = ds.height + ys;
    }

    setWidth(nw);
    setHeight(nh);
    // Read back after the setters, because a limit or binding may have admitted another size, and
    // the anchor has to fit the real one.
    const double w = width();
    const double h = height();

    switch (anchorHandling) {
    case QMAnchorHandlingProportional: {
        Point a = QMGraphicContext::map(context.shapeFromCanvasTransform,
                                        QMGraphicContext::map(context.canvasFromGroupTransform, sa));
        // Gives the anchor's distance from the new minimum edge. Inside the old span it scales: 25
        // of 100 becomes 50 of 200. Beyond the maximum edge the distance to that edge is kept: 130
        // with an old size of 100 and a new one of 200 gives 230. Before the minimum edge, or with
        // an old size of about 0, the distance stays unchanged.
        auto place = [](double ac, double so, double ss, double newSize) {
            double smax = so + ss;
            double q = ac - so;
            if (ac > smax)
                q = newSize - (smax - ac);
            else if ((ac >= so || std::abs(so - ac) < qm::kGeometryTolerance) && (ac <= smax || std::abs(ac - smax) < qm::kGeometryTolerance) &&
                     std::abs(ss) >= qm::kGeometryTolerance)
                q = q * newSize / ss;
            return q;
        };
        double q = place(a.x, sr.origin.x, sr.size.width, w);
        double v = place(a.y, sr.origin.y, sr.size.height, h);
        Point na = QMGraphicContext::map(context.groupFromCanvasTransform,
                                         QMGraphicContext::map(context.canvasFromShapeTransform, {nx + q, ny + v}));
        setAnchorX(na.x);
        setAnchorY(na.y);
        // The anchor was set to nx + q, so an offset of -q puts the shape's minimum edge at nx;
        // the same holds for y.
        setX(-q);
        setY(-v);
        break;
    }
    case QMAnchorHandlingDefault: {
        bool flipped = isFlippedCanvas();
        // On a flipped canvas the default anchor lies on the maximum-y edge, and y = -h leads back
        // from there to the minimum edge.
        if (flipped)
            ny += h;
        Point na = QMGraphicContext::map(context.groupFromCanvasTransform,
                                         QMGraphicContext::map(context.canvasFromShapeTransform, {nx, ny}));
        setAnchorX(na.x);
        setAnchorY(na.y);
        setX(0);
        setY(flipped ? -h : 0);
        break;
    }
    case QMAnchorHandlingMoveWithShape: {
        // Only the anchor moves, by the shape's movement mapped through scale and rotation into
        // group units and added to the captured anchor. x and y are not written.
        Size d = QMGraphicContext::mapSize(
            context.groupFromCanvasTransform,
            QMGraphicContext::mapSize(context.canvasFromShapeTransform, {nx - sr.origin.x, ny - sr.origin.y}));
        setAnchorX(sa.x + d.width);
        setAnchorY(sa.y + d.height);
        break;
    }
    default:
        // The anchor is not touched, and the offset alone takes the new place.
        setX(nx);
        setY(ny);
        break;
    }
}

QMGraphicContext QMRectangularGraphic::autoresizingContext()
{
    QMGraphicContext context = QMGraphic::autoresizingContext();
    // These values describe the graphic at the moment of capture, so the context must be taken
    // before the change it serves. resizeWithFrame cannot work without rectInGroupSpace.
    addTransformationsToContext(context);
    context.anchor = anchor();
    context.rectInGroupSpace = rectInGroupSpace();
    return context;
}

namespace {
// Per axis: the old minimum margin, inner size and maximum margin; the flexible parts share
// the change equally (a frame class may install its own rule).
void layoutAxis(double gMin, double gSize, double oMin, double oSize, double nSize, bool fMin, bool fSize, bool fMax,
                double &outMin, double &outSize)
{
    // Example: a part of 20 with a minimum margin of 10 in a frame of 100 that grows to 160. With
    // both margins flexible each gets 30, so the result is margin 40 and size 20, which leaves 100
    // on the maximum side. That last margin is never computed; it is whatever remains. A shrinking
    // frame cannot make the size negative.
    double minMargin = gMin - oMin;
    double change = nSize - oSize;
    int parts = int(fMin) + int(fSize) + int(fMax);
    // Without any flexible part the maximum margin takes the change.
    double share = parts ? change / parts : 0;
    if (fMin)
        minMargin += share;
    double size = gSize + (fSize ? share : 0);
    outMin = minMargin;
    outSize = std::max(0.0, size);
}
} // namespace

QMRectangularGraphic::FrameLayout &QMRectangularGraphic::frameLayout()
{
    // One function object shared by all graphics and returned by reference, so assigning to it
    // changes the rule everywhere. The origin it returns is relative to the new frame's origin,
    // which resizeWithFrame adds; a replacement must keep to that.
    static FrameLayout layout = [](const Rect &g, const Rect &o, const Rect &n, const Springs &s) {
        Rect r;
        layoutAxis(g.origin.x, g.size.width, o.origin.x, o.size.width, n.size.width, s.minX, s.width, s.maxX,
                   r.origin.x, r.size.width);
        layoutAxis(g.origin.y, g.size.height, o.origin.y, o.size.height, n.size.height, s.minY, s.height, s.maxY,
                   r.origin.y, r.size.height);
        return r;
    };
    return layout;
}

void QMRectangularGraphic::resizeWithFrame(QMGraphic *frameGraphic, const Rect &oldFrameRect, const Rect &newFrameRect)
{
    const auto &locked = lockedAutoresizingContext();
    // The context has to be locked before a frame resizes its members; without the captured
    // rectangle there is nothing to lay out from, and the program stops.
    if (!locked || !locked->rectInGroupSpace)
        qFatal("rectInGroupSpace not defined in context");
    const QMGraphicContext context = *locked;
    int compatibility = lockedFrameCompatibility();
    Rect r = *context.rectInGroupSpace;
    // At compatibility 1 only the anchor is laid out, as a rectangle without size; the graphic's
    // own size, scale and rotation stay.
    if (compatibility == 1)
        r = Rect(context.anchorPoint(), Size());
    // The captured origin is taken to the canvas by the old group transform and back by the
    // present one, which accounts for a group that has moved since the capture.
    r.origin = groupFromCanvasTransform().apply(QMGraphicContext::map(context.canvasFromGroupTransform, r.origin));
    Point a = context.anchorPoint();
    Springs springs = effectiveFlexible(*this, compatibility, frameGraphic);
    Rect n = frameLayout()(r, oldFrameRect, newFrameRect, springs);
    if (compatibility == 1) {
        setAnchor({newFrameRect.origin.x + n.origin.x, newFrameRect.origin.y + n.origin.y});
    } else {
        // The layout is in group space, while setXYWidthHeight wants the position relative to the
        // captured anchor, hence the subtraction.
        setXYWidthHeight(newFrameRect.origin.x + n.origin.x - a.x, newFrameRect.origin.y + n.origin.y - a.y,
                         n.size.width, n.size.height, QMAnchorHandlingProportional, context);
    }
}

QMRectangularGraphic::Springs QMRectangularGraphic::effectiveFlexible(const QMRectangularGraphic &graphic,
                                                                      int frameCompatibility, const QMGraphic *inFrame)
{
    Springs s;
    // Members of a plain group ignore their own springs, and all parts become flexible.
    if (inFrame && inFrame->isPlainGroup()) {
        s = {true, true, true, true, true, true};
    } else {
        s = {graphic.flexibleMinX(), graphic.flexibleMaxX(), graphic.flexibleMinY(),
             graphic.flexibleMaxY(), graphic.flexibleWidth(), graphic.flexibleHeight()};
    }
    // Only full compatibility lets the frame change the size; otherwise just the margins can take
    // the change.
    if (frameCompatibility != 2)
        s.width = s.height = false;
    return s;
}

void QMRectangularGraphic::validateFlexibility()
{
    // The cached frame answers go first, since the validation asks frameCompatibility and must not
    // get one from before the change.
    clearFrameCaches();
    validateFlexibilityWithFixedMax(false);
}

void QMRectangularGraphic::validateFlexibilityWithFixedMax(bool fixedMax)
{
    // During an undo the recorded steps restore the springs themselves; a repair in between would
    // add changes of its own.
    if (UndoManager *manager = undoManager(); manager && manager->isUndoing())
        return;
    // At compatibility 1 the frame cannot change the size, so a flexible width or height does not
    // count and a margin must be flexible.
    bool fullOrNone = frameCompatibility() != 1;
    // Each axis needs at least one flexible part. fixedMax says that the maximum side was just set
    // by the user, so the minimum side is turned on instead of reverting that choice.
    if (!(fullOrNone && flexibleWidth()) && !flexibleMinX() && !flexibleMaxX()) {
        if (fixedMax)
            setFlexibleMinX(true);
        else
            setFlexibleMaxX(true);
    }
    if (!(fullOrNone && flexibleHeight()) && !flexibleMinY() && !flexibleMaxY()) {
        if (fixedMax)
            setFlexibleMinY(true);
        else
            setFlexibleMaxY(true);
    }
}

int QMRectangularGraphic::calculatedFrameCompatibility()
{
    static const QString anchorKeys[] = {QStringLiteral("displayAnchorX"), QStringLiteral("displayAnchorY")};
    static const QString geometryKeys[] = {QStringLiteral("displayX"),      QStringLiteral("displayY"),
                                           QStringLiteral("displayWidth"),  QStringLiteral("displayHeight"),
                                           QStringLiteral("displayScaleX"), QStringLiteral("displayScaleY"),
                                           QStringLiteral("displayRotation")};
    // Most of the work is looking up keys, so a graphic without any binding skips both searches.
    const bool anyBinding = !propertyValueProviders().empty();
    // A bound anchor gives 0, because the expression and a frame would both decide the graphic's
    // place.
    if (anyBinding && std::any_of(std::begin(anchorKeys), std::end(anchorKeys),
                                  [this](const QString &key) { return hasVariableValueForProperty(key); }))
        return 0;
    int base = QMGraphic::calculatedFrameCompatibility();
    const bool bound = anyBinding && std::any_of(std::begin(geometryKeys), std::end(geometryKeys),
                                                 [this](const QString &key) { return hasVariableValueForProperty(key); });
    // 2 means that the frame may change both place and size. A scaled, rotated, offset or bound
    // graphic gets at most 1, where only its anchor follows. The base class's answer can lower the
    // result but not raise it.
    if (!isLocallyTransformed() && !bound)
        return std::min(base, 2);
    return std::min(base, 1);
}

// Attributes and limits ----------------------------------------------------------------------

const QMGraphicAttributeTable &QMRectangularGraphic::classAttributes() const
{
    using A = QMGraphicAttribute;
    // Built once on first use and then shared. The composite entries, such as displayFrame, list
    // the display keys of their parts; position is composed of displayX and displayY, not of the
    // stored x and y.
    static const QMGraphicAttributeTable table(
        QMGraphic::classAttributes(), {},
        {A::graphicAttributeWithName("displayAnchorX", "X", 2),
         A::graphicAttributeWithName("displayAnchorY", "Y", 2),
         A::graphicAttributeWithName("displayWidth", "Width", 2),
         A::graphicAttributeWithName("displayHeight", "Height", 2),
         A::graphicAttributeWithName("displayFrame", "Position & Size", 10,
                                     {{"displayAnchorX", "%@.x"},
                                      {"displayAnchorY", "%@.y"},
                                      {"displayWidth", "%@.width"},
                                      {"displayHeight", "%@.height"}}),
         A::graphicAttributeWithName("displayFrameSize", "Size", 11,
                                     {{"displayWidth", "%@.width"}, {"displayHeight", "%@.height"}}),
         A::graphicAttributeWithName("displayFrameOrigin", "Position", 9,
                                     {{"displayAnchorX", "%@.x"}, {"displayAnchorY", "%@.y"}}),
         A::graphicAttributeWithName("position", "Offset", 9, {{"displayX", "%@.x"}, {"displayY", "%@.y"}}),
         A::graphicAttributeWithName("displayRotation", "Rotation", 2),
         A::graphicAttributeWithName("displayScaleX", "Scale X", 2),
         A::graphicAttributeWithName("displayScaleY", "Scale Y", 2),
         A::graphicAttributeWithName("displayX", "Offset X", 2),
         A::graphicAttributeWithName("displayY", "Offset Y", 2)});
    return table;
}

QMGraphic::Limits QMRectangularGraphic::propertyLimits() const
{
    static const Limits own = [] {
        Limits limits;
        auto size = QMLimit::limitWithMinMax(1, INFINITY);
        auto real = QMLimit::limitReal();
        // Keeps scales away from 0 while still allowing negative ones, which mirror;
        // shapeFromGroupTransform divides by them.
        auto scale = QMLimit::limitWithMinimalAbsoluteValue(0.001);
        // The plain width and height are listed beside the display keys because initWithCoder
        // looks its limits up under those names.
        for (const char *key : {"displayWidth", "displayHeight", "width", "height"})
            limits[QString::fromLatin1(key)] = size;
        for (const char *key : {"displayRotation", "displayX", "displayY", "displayAnchorX", "displayAnchorY"})
            limits[QString::fromLatin1(key)] = real;
        for (const char *key : {"displayScaleX", "displayScaleY"})
            limits[QString::fromLatin1(key)] = scale;
        return limits;
    }();
    Limits limits = QMGraphic::propertyLimits();
    // insert leaves existing keys alone, so a limit the base class already gives for one of these
    // keys takes precedence.
    limits.insert(own.begin(), own.end());
    return limits;
}

// Archive ------------------------------------------------------------------------------------

void QMRectangularGraphic::encodeWithCoder(KeyedArchiver &coder)
{
    QMGraphic::encodeWithCoder(coder);
    // The stored numbers are written, not the display values, under the keys that initWithCoder
    // reads. The springs go through their getters, so a subclass that derives one, as QMPolygon
    // does for width and height, archives the derived value.
    coder.encodeDouble(x(), QStringLiteral("x"));
    coder.encodeDouble(y(), QStringLiteral("y"));
    coder.encodeDouble(width(), QStringLiteral("width"));
    coder.encodeDouble(height(), QStringLiteral("height"));
    coder.encodeDouble(anchorX(), QStringLiteral("anchorX"));
    coder.encodeDouble(anchorY(), QStringLiteral("anchorY"));
    coder.encodeDouble(scaleX(), QStringLiteral("scaleX"));
    coder.encodeDouble(scaleY(), QStringLiteral("scaleY"));
    coder.encodeDouble(rotation(), QStringLiteral("rotation"));
    coder.encodeBool(showTransformsInterface(), QStringLiteral("showTransformsInterface"));
    coder.encodeBool(isKeepingAnchorAtDefaultPosition(), QStringLiteral("isKeepingAnchorAtDefaultPosition"));
    coder.encodeBool(flexibleMinX(), QStringLiteral("flexibleMinX"));
    coder.encodeBool(flexibleMaxX(), QStringLiteral("flexibleMaxX"));
    coder.encodeBool(flexibleMinY(), QStringLiteral("flexibleMinY"));
    coder.encodeBool(flexibleMaxY(), QStringLiteral("flexibleMaxY"));
    coder.encodeBool(flexibleWidth(), QStringLiteral("flexibleWidth"));
    coder.encodeBool(flexibleHeight(), QStringLiteral("flexibleHeight"));
}

void QMRectangularGraphic::copyStateFrom(const QMRectangularGraphic &other, QMGraphicCopier &copier)
{
    QMGraphic::copyStateFrom(other, copier);
    // The fields are copied directly, without undo steps, reports or limits, since the source's
    // values have already passed its own setters or decoding. The whole geometry is taken over
    // raw, springs included, not the derived values of overridden getters.
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
    m_anchorX = other.m_anchorX;
    m_anchorY = other.m_anchorY;
    m_rotation = other.m_rotation;
    m_scaleX = other.m_scaleX;
    m_scaleY = other.m_scaleY;
    setShowTransformsInterface(other.m_showTransformsInterface);
    setIsKeepingAnchorAtDefaultPosition(other.m_isKeepingAnchorAtDefaultPosition);
    m_flexibleMinX = other.m_flexibleMinX;
    m_flexibleMaxX = other.m_flexibleMaxX;
    m_flexibleMinY = other.m_flexibleMinY;
    m_flexibleMaxY = other.m_flexibleMaxY;
    m_flexibleWidth = other.m_flexibleWidth;
    m_flexibleHeight = other.m_flexibleHeight;
}

void QMRectangularGraphic::initWithCoder(KeyedUnarchiver &coder)
{
    QMGraphic::initWithCoder(coder);
    // An absent key gives the stated default; for the scales that is 1, as 0 would not be a usable
    // transform.
    auto decode = [&coder](const char *key, double missing) {
        QString k = QString::fromLatin1(key);
        return coder.containsValueForKey(k) ? coder.decodeDouble(k) : missing;
    };
    auto flag = [&coder](const char *key, bool missing) {
        QString k = QString::fromLatin1(key);
        return coder.containsValueForKey(k) ? coder.decodeBool(k) : missing;
    };
    // Geometry from outside passes the property limits: no zero or NaN scale (singular
    // transforms), no size below 1, no non-finite position.
    const Limits limits = propertyLimits();
    // Written to the fields directly, so decoding registers no geometry undo. The table is fetched
    // once for all nine values. A missing width decodes as 0 and is raised to the minimum of 1.
    m_x = limitValue(limits, decode("x", 0), QStringLiteral("displayX"));
    m_y = limitValue(limits, decode("y", 0), QStringLiteral("displayY"));
    m_width = limitValue(limits, decode("width", 0), QStringLiteral("width"));
    m_height = limitValue(limits, decode("height", 0), QStringLiteral("height"));
    m_anchorX = limitValue(limits, decode("anchorX", 0), QStringLiteral("displayAnchorX"));
    m_anchorY = limitValue(limits, decode("anchorY", 0), QStringLiteral("displayAnchorY"));
    m_rotation = limitValue(limits, decode("rotation", 0), QStringLiteral("displayRotation"));
    m_scaleX = limitValue(limits, decode("scaleX", 1), QStringLiteral("displayScaleX"));
    m_scaleY = limitValue(limits, decode("scaleY", 1), QStringLiteral("displayScaleY"));
    setShowTransformsInterface(flag("showTransformsInterface", false));
    setIsKeepingAnchorAtDefaultPosition(flag("isKeepingAnchorAtDefaultPosition", true));
    m_flexibleMinX = flag("flexibleMinX", false);
    m_flexibleMaxX = flag("flexibleMaxX", true);
    // Without stored vertical springs the maximum margin is the flexible one, the reverse of what
    // initWithCanvas gives a new graphic.
    m_flexibleMinY = flag("flexibleMinY", false);
    m_flexibleMaxY = flag("flexibleMaxY", true);
    m_flexibleWidth = flag("flexibleWidth", false);
    m_flexibleHeight = flag("flexibleHeight", false);
}

void QMRectangularGraphic::migrateFromVersion(int version)
{
    QMGraphic::migrateFromVersion(version);
    // From version 200 on the stored offset has its present meaning and stays.
    if (version >= 200)
        return;
    // The anchor takes over the offset before the offset is cleared: x = 10 with anchor 50 becomes
    // x = 0 with anchor 60.
    setAnchorX(anchorX() + x());
    setX(0);
    if (isFlippedCanvas()) {
        // The flipped default is y = -height, so the height goes into the anchor too: y = -80,
        // height 100 and anchor 30 become y = -100 and anchor 50, and the minimum edge stays at
        // -50.
        setAnchorY(anchorY() + y() + height());
        setY(-height());
    } else {
        setAnchorY(anchorY() + y());
        setY(0);
    }
}
