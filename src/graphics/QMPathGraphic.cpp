/*
 * Keeps the fill, stroke, shadows and text of a canvas graphic, edits them with undo and change
 * notices, and derives bounds, hit tests, conversions and archives from them. Eight library items
 * have members of their own; the rarer values sit in an optional extras block, read through
 * extras() and written through changedExtras(). Bulk loads change a copy of that block and hand it
 * to storeExtras() once. On a flipped canvas a fill image's stored offset depends on heights, so
 * changing the fill, tiling or height corrects it. Hit tests use a box first and outline the
 * stroke last.
 */
#include "graphics/QMPathGraphic.h"

#include <algorithm>
#include <cmath>

#include "foundation/BezierPathGeometry.h"
#include "foundation/QMValueBox.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicAttributeTable.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMGraphicDocument.h"
#include "library/QMColor.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMLibraryItemMaker.h"
#include "library/QMNullItem.h"
#include "library/QMValueProvider.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/BezierPathText.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TextLayout.h"
#include "platform/UndoManager.h"

using namespace qm;

namespace {

// Not owned. initWithCoder takes its null, black and alert items from this library, because the
// unarchiver is not asked for one; while it is null, the shared null item stands in.
QMLibrary *g_decoderLibrary = nullptr;

// The order must match itemMembers(): addUsedLibraryItems and importToCanvas pair the two lists by
// index, so an entry added or moved in one list has to change in the other as well.
const QStringList &itemKeys()
{
    static const QStringList keys = {"fill",          "strokeColor",     "fillOuterShadow", "fillInnerShadow",
                                     "strokeShadow", "fontColor",       "textOuterShadow", "textInnerShadow"};
    return keys;
}

bool isShadowKey(const QString &key)
{
    return key.endsWith(QLatin1String("Shadow"));
}

// Grows r by a shadow's offset and blur, or answers none without a shadow.
std::optional<Rect> shadowRect(const Rect &r, const QMLibraryItemPtr &shadow)
{
    if (!shadow || shadow->isNull())
        return std::nullopt;
    // The absolute value keeps a negative radius from shrinking the rectangle. A 100 by 50
    // rectangle at (0, 0) with offset (3, 4) and blur 5 moves to (3, 4) and then grows to 110 by
    // 60 at (-2, -1).
    double blur = std::abs(QMPathGraphic::numberOfItem(shadow, QStringLiteral("blurRadius")));
    return r.offsetBy(QMPathGraphic::numberOfItem(shadow, QStringLiteral("xOffset")),
                      QMPathGraphic::numberOfItem(shadow, QStringLiteral("yOffset")))
        .insetBy(-blur, -blur);
}

} // namespace

// The table is built on the first call and chained to the base's table. The read-only keys at its
// end are derived values without a setter, so each setter that affects them lists them in its
// change notice; a new derived key needs an entry here and in those lists.
const KVClass &QMPathGraphic::staticKVClass()
{
    using P = QMPathGraphic;
    static const KVClass cls(
        "QMPathGraphic", &QMRectangularGraphic::staticKVClass(),
        {
            kvProperty("fill", &P::fill, &P::setFill),
            kvProperty("strokeColor", &P::strokeColor, &P::setStrokeColor),
            kvProperty("strokeWidth", &P::strokeWidth, &P::setStrokeWidth),
            kvProperty("hasStrokePattern", &P::hasStrokePattern, &P::setHasStrokePattern),
            kvProperty("strokePatternPhase", &P::strokePatternPhase, &P::setStrokePatternPhase),
            kvProperty("strokePatternDash", &P::strokePatternDash, &P::setStrokePatternDash),
            kvProperty("strokePatternGap", &P::strokePatternGap, &P::setStrokePatternGap),
            kvProperty("fillGradientType", &P::fillGradientType, &P::setFillGradientType),
            kvProperty("fillGradientAngle", &P::fillGradientAngle, &P::setFillGradientAngle),
            kvProperty("fillPatternType", &P::fillPatternType, &P::setFillPatternType),
            kvProperty("fillPatternOffset", &P::fillPatternOffset, &P::setFillPatternOffset),
            kvProperty("fillPatternOffsetX", &P::fillPatternOffsetX, &P::setFillPatternOffsetX),
            kvProperty("fillPatternOffsetY", &P::fillPatternOffsetY, &P::setFillPatternOffsetY),
            kvProperty("displayFillPatternOffsetX", &P::displayFillPatternOffsetX, &P::setDisplayFillPatternOffsetX),
            kvProperty("displayFillPatternOffsetY", &P::displayFillPatternOffsetY, &P::setDisplayFillPatternOffsetY),
            kvProperty("fillGradientStartCenter", &P::fillGradientStartCenter, &P::setFillGradientStartCenter),
            kvProperty("fillGradientEndCenter", &P::fillGradientEndCenter, &P::setFillGradientEndCenter),
            kvProperty("fillGradientStartRadius", &P::fillGradientStartRadius, &P::setFillGradientStartRadius),
            kvProperty("fillGradientEndRadius", &P::fillGradientEndRadius, &P::setFillGradientEndRadius),
            kvProperty("fillOuterShadow", &P::fillOuterShadow, &P::setFillOuterShadow),
            kvProperty("fillInnerShadow", &P::fillInnerShadow, &P::setFillInnerShadow),
            kvProperty("strokeShadow", &P::strokeShadow, &P::setStrokeShadow),
            kvProperty("textOuterShadow", &P::textOuterShadow, &P::setTextOuterShadow),
            kvProperty("textInnerShadow", &P::textInnerShadow, &P::setTextInnerShadow),
            kvProperty("text", &P::text, &P::setText),
            // Fonts are no key-value objects: they travel boxed, so a binding gets the shared font back.
            kvCustom<P>(
                "font", Value::Type::Object, [](const P &g) { return QMValueBox<QMFont>::box(g.font()); },
                [](P &g, const Value &v) {
                    // A value that does not hold a font is ignored, and the current font stays.
                    if (auto font = QMValueBox<QMFont>::unbox(v))
                        g.setFont(font);
                }),
            kvProperty("fontSize", &P::fontSize, &P::setFontSize),
            kvProperty("fontColor", &P::fontColor, &P::setFontColor),
            kvProperty("horizontalAlignment", &P::horizontalAlignment, &P::setHorizontalAlignment),
            kvProperty("verticalAlignment", &P::verticalAlignment, &P::setVerticalAlignment),
            kvProperty("textInsetHorizontal", &P::textInsetHorizontal, &P::setTextInsetHorizontal),
            kvProperty("textInsetVertical", &P::textInsetVertical, &P::setTextInsetVertical),
            kvProperty("isTextBeingEdited", &P::isTextBeingEdited, &P::setIsTextBeingEdited),
            kvProperty("isAlignedToLeft", &P::isAlignedToLeft, &P::setIsAlignedToLeft),
            kvProperty("isAlignedToRight", &P::isAlignedToRight, &P::setIsAlignedToRight),
            kvProperty("isAlignedToCenter", &P::isAlignedToCenter, &P::setIsAlignedToCenter),
            kvReadOnly("hasFill", &P::hasFill),
            kvReadOnly("hasStroke", &P::hasStroke),
            kvReadOnly("hasFillOrStroke", &P::hasFillOrStroke),
            kvReadOnly("canHaveShadow", &P::canHaveShadow),
            kvReadOnly("isFillGradient", &P::isFillGradient),
            kvReadOnly("isFillPattern", &P::isFillPattern),
            kvReadOnly("hasRadialGradientAsFill", &P::hasRadialGradientAsFill),
            kvReadOnly("hasAngleGradientAsFill", &P::hasAngleGradientAsFill),
            kvReadOnly("hasTwoPointGradientAsFill", &P::hasTwoPointGradientAsFill),
            kvReadOnly("hasTextContent", &P::hasTextContent, {"text__USESVAR"}),
        });
    return cls;
}

const KVClass &QMPathGraphic::kvClass() const
{
    return staticKVClass();
}

// The base, library and font classes are registered along with this one, because the archive of a
// graphic nests objects of those classes.
void QMPathGraphic::registerArchiveClasses()
{
    QMRectangularGraphic::registerArchiveClasses();
    QMLibrary::registerArchiveClasses();
    QMFont::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMPathGraphic>("QMPathGraphic", "QMRectangularGraphic");
}

// Pointers to members let one loop visit all eight items of any instance. The order is that of
// itemKeys().
const std::array<QMLibraryItemPtr QMPathGraphic::*, 8> &QMPathGraphic::itemMembers()
{
    static const std::array<QMLibraryItemPtr QMPathGraphic::*, 8> members = {
        &QMPathGraphic::m_fill,         &QMPathGraphic::m_strokeColor, &QMPathGraphic::m_fillOuterShadow,
        &QMPathGraphic::m_fillInnerShadow, &QMPathGraphic::m_strokeShadow, &QMPathGraphic::m_fontColor,
        &QMPathGraphic::m_textOuterShadow, &QMPathGraphic::m_textInnerShadow};
    return members;
}

QMLibrary *QMPathGraphic::decoderLibrary()
{
    return g_decoderLibrary;
}

void QMPathGraphic::setDecoderLibrary(QMLibrary *library)
{
    g_decoderLibrary = library;
}

// Remembers the library set before it, so scopes can nest: with one for A and inside it one for B,
// leaving the inner scope brings A back, and leaving the outer one restores whatever was set
// before A. Scopes must therefore end in the reverse order of their creation, as local variables
// do.
QMPathGraphic::DecoderLibraryScope::DecoderLibraryScope(QMLibrary *library) : m_previous(g_decoderLibrary)
{
    g_decoderLibrary = library;
}

QMPathGraphic::DecoderLibraryScope::~DecoderLibraryScope()
{
    g_decoderLibrary = m_previous;
}

QMPathGraphic::QMPathGraphic() = default;

QString QMPathGraphic::defaultName() const
{
    return QStringLiteral("Path Graphic");
}

// Prefers the library's own null item to the shared one. The setters store this in place of a null
// pointer, so "no fill" or "no shadow" is an item whose isNull() holds, and code that tests for
// absence has to check both the pointer and isNull().
QMLibraryItemPtr QMPathGraphic::nullItem() const
{
    if (QMLibrary *lib = library(); lib && lib->nullItem())
        return lib->nullItem();
    return QMNullItem::nullItem();
}

// One constant block serves as the measure for graphics without extras; storeExtras compares with
// it to decide whether a block is worth keeping.
const QMPathGraphic::Extras &QMPathGraphic::defaultExtras()
{
    static const Extras defaults;
    return defaults;
}

// Makes the private block on the first write, starting from the defaults, so fields that were not
// written read the same as before. Use it only for writing: calling it to read would allocate a
// block for nothing.
QMPathGraphic::Extras &QMPathGraphic::changedExtras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>(defaultExtras());
    return *m_extras;
}

// Extras equal to the defaults release the block instead of storing it. A reference obtained
// earlier from changedExtras() may dangle after this call, so callers work on their own copy and
// pass it in at the end.
void QMPathGraphic::storeExtras(Extras &&extras)
{
    if (extras == defaultExtras())
        m_extras.reset();
    else if (m_extras)
        *m_extras = std::move(extras);
    else
        m_extras = std::make_unique<Extras>(std::move(extras));
}

// The members are written directly and not through the setters, so a new graphic registers no undo
// steps and sends no notices here. The base goes first, and only then is the library asked for
// items. Without a library, or without its gray and black, fill and font colour become the null
// item.
void QMPathGraphic::initWithCanvas(QMGraphicCanvas *canvas)
{
    QMRectangularGraphic::initWithCanvas(canvas);
    Extras e = extras();
    QMLibrary *lib = library();
    QMLibraryItemPtr none = nullItem();
    m_textOuterShadow = m_textInnerShadow = m_strokeShadow = m_fillOuterShadow = m_fillInnerShadow = none;
    m_strokeColor = none;
    m_fill = lib && lib->grayColor() ? lib->grayColor() : none;
    e.text.clear();
    e.font = QMFont::defaultFont();
    m_fontColor = lib && lib->blackColor() ? lib->blackColor() : none;
    storeExtras(std::move(e));
}

// Setters ------------------------------------------------------------------------------------

double QMPathGraphic::limited(const QString &key, double oldValue, double newValue)
{
    return adjustedValueOfVariableProperty(key, oldValue, newValue);
}

// The manager is looked up once, so that the same one is disabled and enabled again even if the
// body changes something about this graphic. Without a manager the body simply runs.
void QMPathGraphic::withoutUndo(const std::function<void()> &body)
{
    UndoManager *manager = undoManager();
    if (manager)
        manager->disableUndoRegistration();
    body();
    if (manager)
        manager->enableUndoRegistration();
}

double QMPathGraphic::imageHeight() const
{
    // The common case, answered from the image itself without going through keys.
    if (auto image = std::dynamic_pointer_cast<QMImage>(m_fill))
        return image->size().height;
    // Other items filed as images answer through their "size" key.
    Value size;
    if (m_fill && isFillImage()) {
        // The class chain is searched for the key first, so valueForKey is asked only for a key
        // that some class in the chain declares. An item without a size, or with one of another
        // type, counts as height 0.
        for (const KVClass *c = &m_fill->kvClass(); c; c = c->superclass()) {
            if (c->key(QStringLiteral("size"))) {
                size = m_fill->valueForKey(QStringLiteral("size"));
                break;
            }
        }
    }
    return size.type() == Value::Type::Size ? size.toSize().height : 0;
}

// The old fill is captured before anything changes, and undo passes it back to this same setter,
// which registers the opposite step in turn. A null argument becomes the null item. On a flipped
// canvas a new image also rewrites the pattern offset, and a fill that is no image clears it; on
// an unflipped one a new image leaves it alone.
void QMPathGraphic::setFill(const QMLibraryItemPtr &newFill)
{
    QMLibraryItemPtr fill = newFill ? newFill : nullItem();
    QMLibraryItemPtr old = m_fill;
    registerUndo<QMPathGraphic>(QStringLiteral("Change Fill"), {}, [old](QMPathGraphic &g) { g.setFill(old); });
    willChange();
    {
        // A graphic being built has no observers to tell.
        std::optional<ChangeScope> scope;
        if (!isBeingBuilt())
            scope.emplace(this, QStringList{"fill", "hasFill", "hasFillOrStroke", "canHaveShadow", "isFillGradient",
                                            "isFillPattern", "hasRadialGradientAsFill", "hasAngleGradientAsFill",
                                            "hasTwoPointGradientAsFill", "displayFillPatternOffsetX",
                                            "displayFillPatternOffsetY", "fillPatternOffsetY"});
        // Keeps an image's visible place on a flipped canvas; undo runs this setter again.
        withoutUndo([&] {
            if (isItemOfClass(fill, "QMImage")) {
                if (isFlippedCanvas()) {
                    bool wasImage = isFillImage();
                    double oldHeight = imageHeight();
                    // Set early on purpose: imageHeight() reads m_fill, so the old height must be
                    // taken before this line and the new one after it.
                    m_fill = fill;
                    double newHeight = imageHeight();
                    Point o = extras().fillPatternOffset;
                    // The sum of image height and offset is kept when one image replaces another.
                    // In a graphic 200 high, an image of 50 at offset 30 is displayed at 200 - 50
                    // - 30 = 120; its successor of 80 gets 50 + 30 - 80 = 0 and is displayed at
                    // 200 - 80 - 0 = 120 again. If no image came before, the offset is chosen so
                    // that the display offset starts at 0 for types other than 2.
                    if (wasImage)
                        changedExtras().fillPatternOffset = {o.x, oldHeight + o.y - newHeight};
                    else
                        changedExtras().fillPatternOffset.y = (extras().fillPatternType == 2 ? canvasHeight() : height()) - newHeight;
                }
            } else if (m_extras) {
                // Without extras the offset is already the default.
                m_extras->fillPatternOffset = {};
            }
        });
        // Needed for the cases that did not assign it above: fills that are no image, and canvases
        // that are not flipped.
        m_fill = fill;
    }
    invalidateUsedLibraryItemsCache();
    didChange();
}

double QMPathGraphic::canvasHeight() const
{
    // The canvas's height is the root group's height.
    if (canvas() && canvas()->rootGroup())
        return canvas()->rootGroup()->height();
    // A graphic without a canvas, or whose canvas has no root group yet, has nothing to measure
    // against.
    return 0;
}

// Shows the form shared by the setters below: changeProperty is given the undo title, the key and
// the derived keys to announce, the setter and old value that undo needs, and a lambda that makes
// the change. The lambda captures local variables by reference, so it must not be kept beyond the
// call. Setters that exchange a library item also drop the cache of used items afterwards.
void QMPathGraphic::setStrokeColor(const QMLibraryItemPtr &color)
{
    QMLibraryItemPtr value = color ? color : nullItem();
    changeProperty<const QMLibraryItemPtr &>(QStringLiteral("Change Stroke Color"), {}, "strokeColor",
                                             {"hasStroke", "hasFillOrStroke", "canHaveShadow"},
                                             &QMPathGraphic::setStrokeColor, m_strokeColor,
                                             [&] { m_strokeColor = value; });
    invalidateUsedLibraryItemsCache();
}

// The stored width can differ from the one passed in, because limited() adjusts it first;
// propertyLimits() gives this key the positive limit.
void QMPathGraphic::setStrokeWidth(double width)
{
    changeProperty<double>(QStringLiteral("Change Stroke Width"), QStringLiteral("QMStrokeWidth"), "strokeWidth", {},
                           &QMPathGraphic::setStrokeWidth, m_strokeWidth,
                           [&] { m_strokeWidth = limited("strokeWidth", m_strokeWidth, width); });
}

void QMPathGraphic::setHasStrokePattern(bool has)
{
    changeProperty<bool>(QStringLiteral("Change Stroke Has Pattern"), QStringLiteral("QMStrokeHasPattern"),
                         "hasStrokePattern", {}, &QMPathGraphic::setHasStrokePattern, extras().hasStrokePattern,
                         [&] { changedExtras().hasStrokePattern = has; });
}

// Unlike dash and gap, the phase has no positive limit in propertyLimits(), only the one for real
// numbers.
void QMPathGraphic::setStrokePatternPhase(double phase)
{
    changeProperty<double>(QStringLiteral("Change Stroke Pattern Phase"), QStringLiteral("QMStrokePatternPhase"),
                           "strokePatternPhase", {}, &QMPathGraphic::setStrokePatternPhase, extras().strokePatternPhase,
                           [&] { changedExtras().strokePatternPhase = limited("strokePatternPhase", extras().strokePatternPhase, phase); });
}

void QMPathGraphic::setStrokePatternDash(double dash)
{
    changeProperty<double>(QStringLiteral("Change Stroke Pattern Dash"), QStringLiteral("QMStrokePatternDash"),
                           "strokePatternDash", {}, &QMPathGraphic::setStrokePatternDash, extras().strokePatternDash,
                           [&] { changedExtras().strokePatternDash = limited("strokePatternDash", extras().strokePatternDash, dash); });
}

void QMPathGraphic::setStrokePatternGap(double gap)
{
    changeProperty<double>(QStringLiteral("Change Stroke Pattern Gap"), QStringLiteral("QMStrokePatternGap"),
                           "strokePatternGap", {}, &QMPathGraphic::setStrokePatternGap, extras().strokePatternGap,
                           [&] { changedExtras().strokePatternGap = limited("strokePatternGap", extras().strokePatternGap, gap); });
}

// One change of type can switch one derived flag off and another on, so all three are announced
// together. Type 1 is the one encodeWithCoder also writes as radial, and type 2 is the one that
// resizing scales by width and height separately.
void QMPathGraphic::setFillGradientType(int type)
{
    changeProperty<int>(QStringLiteral("Change Fill Gradient Type"), {}, "fillGradientType",
                        {"hasRadialGradientAsFill", "hasAngleGradientAsFill", "hasTwoPointGradientAsFill"},
                        &QMPathGraphic::setFillGradientType, extras().fillGradientType, [&] { changedExtras().fillGradientType = type; });
}

// The angle is in degrees and is stored as given; flipVertical brings its result into range before
// it calls this.
void QMPathGraphic::setFillGradientAngle(double angle)
{
    changeProperty<double>(QStringLiteral("Change Fill Gradient Angle"), {}, "fillGradientAngle", {},
                           &QMPathGraphic::setFillGradientAngle, extras().fillGradientAngle,
                           [&] { changedExtras().fillGradientAngle = angle; });
}

// On a flipped canvas type 2 measures the offset against the canvas height and the other types
// against the graphic's own, so crossing between them shifts the stored value by the difference.
// With a canvas 500 high and a graphic 200 high, going from type 1 to 2 turns an offset of 30 into
// 330, and going back gives 30 again.
void QMPathGraphic::setFillPatternType(int type)
{
    changeProperty<int>(QStringLiteral("Change Pattern Tiling"), {}, "fillPatternType", {"displayFillPatternOffsetY"},
                        &QMPathGraphic::setFillPatternType, extras().fillPatternType, [&] {
                            if (isFlippedCanvas()) {
                                double d = canvasHeight() - height();
                                // These tests need the old type, so the new one is stored only
                                // after them. A change between two types other than 2, or from 2
                                // to 2, leaves the offset alone.
                                if (extras().fillPatternType == 2 && type != 2)
                                    changedExtras().fillPatternOffset.y -= d;
                                else if (extras().fillPatternType != 2 && type == 2)
                                    changedExtras().fillPatternOffset.y += d;
                            }
                            changedExtras().fillPatternType = type;
                        });
}

void QMPathGraphic::setFillPatternOffset(Point offset)
{
    changeProperty<Point>(QStringLiteral("Move Fill Pattern Offset"), QStringLiteral("QMPatternOffset"),
                          "fillPatternOffset",
                          {"fillPatternOffsetX", "fillPatternOffsetY", "displayFillPatternOffsetX", "displayFillPatternOffsetY"},
                          &QMPathGraphic::setFillPatternOffset, extras().fillPatternOffset,
                          [&] { changedExtras().fillPatternOffset = offset; });
}

// Only x changes, but undo goes through the setter for the whole point, so the old value handed
// over is the complete offset and undoing restores both coordinates.
void QMPathGraphic::setFillPatternOffsetX(double x)
{
    changeProperty<Point>(QStringLiteral("Move Fill Pattern Offset"), {}, "fillPatternOffsetX",
                          {"displayFillPatternOffsetX"}, &QMPathGraphic::setFillPatternOffset, extras().fillPatternOffset,
                          [&] { changedExtras().fillPatternOffset.x = x; });
}

void QMPathGraphic::setFillPatternOffsetY(double y)
{
    changeProperty<Point>(QStringLiteral("Move Fill Pattern Offset"), {}, "fillPatternOffsetY",
                          {"displayFillPatternOffsetY"}, &QMPathGraphic::setFillPatternOffset, extras().fillPatternOffset,
                          [&] { changedExtras().fillPatternOffset.y = y; });
}

// Turns the stored offset into the one shown to the user. On a flipped canvas type 2 only changes
// sign, while the other types measure from the opposite edge: height 100, image 40 and stored
// offset 10 display as 100 - 40 - 10 = 50.
double QMPathGraphic::displayFillPatternOffsetY() const
{
    if (!isFillImage())
        return 0;
    double y = extras().fillPatternOffset.y;
    if (!isFlippedCanvas())
        return y;
    return extras().fillPatternType == 2 ? -y : height() - imageHeight() - y;
}

// The inverse of displayFillPatternOffsetY(). Both flipped formulas undo themselves, so they
// appear here unchanged: a display offset of 50 with height 100 and image 40 stores 100 - 40 - 50
// = 10. A fill that is no image ignores the call, just as the getter answers 0 for it.
void QMPathGraphic::setDisplayFillPatternOffsetY(double y)
{
    if (!isFillImage())
        return;
    if (!isFlippedCanvas())
        setFillPatternOffsetY(y);
    else if (extras().fillPatternType == 2)
        setFillPatternOffsetY(-y);
    else
        setFillPatternOffsetY(height() - imageHeight() - y);
}

void QMPathGraphic::setHeight(double newHeight)
{
    // The display offset is computed from the height, so its observers are told about a resize
    // even though they watch another key.
    ChangeScope scope(this, QStringLiteral("displayFillPatternOffsetY"));
    if (isFlippedCanvas() && extras().fillPatternType != 2) {
        // The difference has to be taken before the base stores the new height. Growing from 100
        // to 130 moves a stored offset of 10 to 40, and with an image 40 high the display offset
        // stays at 50. The correction registers no undo step of its own; when the old height is
        // set through this method again, the opposite difference takes it back.
        double delta = newHeight - height();
        // The image keeps its place at the top.
        withoutUndo([&] { setFillPatternOffsetY(extras().fillPatternOffset.y + delta); });
    }
    QMRectangularGraphic::setHeight(newHeight);
}

// Both gradient centres are stored as offsets from the middle of the rectangle in shape space, not
// as points. They stay valid when the graphic moves; a resize scales them in
// resizeRadialGradientWithOldRect.
void QMPathGraphic::setFillGradientStartCenter(Point center)
{
    changeProperty<Point>(QStringLiteral("Move Gradient Start Center"), QStringLiteral("QMGradientStartCenter"),
                          "fillGradientStartCenter", {}, &QMPathGraphic::setFillGradientStartCenter,
                          extras().fillGradientStartCenter, [&] { changedExtras().fillGradientStartCenter = center; });
}

void QMPathGraphic::setFillGradientEndCenter(Point center)
{
    changeProperty<Point>(QStringLiteral("Move Gradient End Center"), QStringLiteral("QMGradientEndCenter"),
                          "fillGradientEndCenter", {}, &QMPathGraphic::setFillGradientEndCenter,
                          extras().fillGradientEndCenter, [&] { changedExtras().fillGradientEndCenter = center; });
}

void QMPathGraphic::setFillGradientStartRadius(double radius)
{
    changeProperty<double>(QStringLiteral("Move Gradient Start Radius"), QStringLiteral("QMGradientStartRadius"),
                           "fillGradientStartRadius", {}, &QMPathGraphic::setFillGradientStartRadius,
                           extras().fillGradientStartRadius, [&] {
                               changedExtras().fillGradientStartRadius =
                                   limited("fillGradientStartRadius", extras().fillGradientStartRadius, radius);
                           });
}

void QMPathGraphic::setFillGradientEndRadius(double radius)
{
    changeProperty<double>(QStringLiteral("Move Gradient End Radius"), QStringLiteral("QMGradientEndRadius"),
                           "fillGradientEndRadius", {}, &QMPathGraphic::setFillGradientEndRadius,
                           extras().fillGradientEndRadius, [&] {
                               changedExtras().fillGradientEndRadius =
                                   limited("fillGradientEndRadius", extras().fillGradientEndRadius, radius);
                           });
}

// With a rectangle centred on (50, 40), a stored offset of (5, 5) lies at (55, 45).
// moveGradientHandle does the reverse and subtracts the middle.
Point QMPathGraphic::fillGradientStartCenterInShape() const
{
    Point c = rectInShapeSpace().center();
    return {c.x + extras().fillGradientStartCenter.x, c.y + extras().fillGradientStartCenter.y};
}

Point QMPathGraphic::fillGradientEndCenterInShape() const
{
    Point c = rectInShapeSpace().center();
    return {c.x + extras().fillGradientEndCenter.x, c.y + extras().fillGradientEndCenter.y};
}

// One body for the five shadow setters. Null becomes the null item, and canHaveShadow is announced
// along with the shadow's own key. A further shadow would also need its place in itemKeys(),
// itemMembers(), the key table, the copying and the archive methods.
#define QM_SHADOW_SETTER(Name, member, key, action)                                                                \
    void QMPathGraphic::set##Name(const QMLibraryItemPtr &shadow)                                                   \
    {                                                                                                               \
        QMLibraryItemPtr value = shadow ? shadow : nullItem();                                                      \
        changeProperty<const QMLibraryItemPtr &>(QStringLiteral(action), {}, key, {"canHaveShadow"},                \
                                                 &QMPathGraphic::set##Name, member, [&] { member = value; });       \
        invalidateUsedLibraryItemsCache();                                                                          \
    }

QM_SHADOW_SETTER(FillOuterShadow, m_fillOuterShadow, "fillOuterShadow", "Change Fill Outer Shadow")
QM_SHADOW_SETTER(FillInnerShadow, m_fillInnerShadow, "fillInnerShadow", "Change Fill Inner Shadow")
QM_SHADOW_SETTER(StrokeShadow, m_strokeShadow, "strokeShadow", "Change Stroke Shadow")
QM_SHADOW_SETTER(TextOuterShadow, m_textOuterShadow, "textOuterShadow", "Change Text Outer Shadow")
QM_SHADOW_SETTER(TextInnerShadow, m_textInnerShadow, "textInnerShadow", "Change Text Inner Shadow")
#undef QM_SHADOW_SETTER

void QMPathGraphic::setText(const QString &text)
{
    // Text alone is enough to allow a shadow, so canHaveShadow can change here as well, even for a
    // graphic with neither fill nor stroke.
    changeProperty<const QString &>(QStringLiteral("Change Text"), {}, "text", {"hasTextContent", "canHaveShadow"},
                                    &QMPathGraphic::setText, extras().text, [&] { changedExtras().text = QString(text); });
}

// Null selects the default font, so that encoding and the text layout find a font in the extras.
void QMPathGraphic::setFont(const FontPtr &font)
{
    FontPtr value = font ? font : QMFont::defaultFont();
    changeProperty<const FontPtr &>(QStringLiteral("Change Font"), {}, "font", {}, &QMPathGraphic::setFont, extras().font,
                                    [&] { changedExtras().font = value; });
}

// The limit for this key starts at 3. attributedString() clamps the size once more, since it also
// sets an upper bound and catches values that are not finite.
void QMPathGraphic::setFontSize(double size)
{
    changeProperty<double>(QStringLiteral("Change Font Size"), QStringLiteral("QMFontSize"), "fontSize", {},
                           &QMPathGraphic::setFontSize, extras().fontSize,
                           [&] { changedExtras().fontSize = limited("fontSize", extras().fontSize, size); });
}

void QMPathGraphic::setFontColor(const QMLibraryItemPtr &color)
{
    QMLibraryItemPtr value = color ? color : nullItem();
    changeProperty<const QMLibraryItemPtr &>(QStringLiteral("Change Font Color"), {}, "fontColor", {},
                                             &QMPathGraphic::setFontColor, m_fontColor, [&] { m_fontColor = value; });
    invalidateUsedLibraryItemsCache();
}

// Values 0 and 1 are each other's mirror image and 2 is its own, as flipVertical shows. The three
// flags are announced together, because leaving one alignment means entering another.
void QMPathGraphic::setHorizontalAlignment(int alignment)
{
    changeProperty<int>(QStringLiteral("Change Text Alignment"), {}, "horizontalAlignment",
                        {"isAlignedToRight", "isAlignedToCenter", "isAlignedToLeft"},
                        &QMPathGraphic::setHorizontalAlignment, extras().horizontalAlignment,
                        [&] { changedExtras().horizontalAlignment = alignment; });
}

// 0 leaves the text without an offset, 1 halves the free height, and other values use all of it;
// see verticalAlignmentOffset().
void QMPathGraphic::setVerticalAlignment(int alignment)
{
    changeProperty<int>(QStringLiteral("Change Text Alignment"), {}, "verticalAlignment", {},
                        &QMPathGraphic::setVerticalAlignment, extras().verticalAlignment,
                        [&] { changedExtras().verticalAlignment = alignment; });
}

void QMPathGraphic::setTextInsetHorizontal(double inset)
{
    changeProperty<double>(QStringLiteral("Change Horizontal Text Inset"), QStringLiteral("QMTextInsetHorizontal"),
                           "textInsetHorizontal", {}, &QMPathGraphic::setTextInsetHorizontal, extras().textInsetHorizontal,
                           [&] { changedExtras().textInsetHorizontal = inset; });
}

void QMPathGraphic::setTextInsetVertical(double inset)
{
    changeProperty<double>(QStringLiteral("Change Vertical Text Inset"), QStringLiteral("QMTextInsetVertical"),
                           "textInsetVertical", {}, &QMPathGraphic::setTextInsetVertical, extras().textInsetVertical,
                           [&] { changedExtras().textInsetVertical = inset; });
}

// Editing is a passing state: no undo step is registered, and encodeWithCoder does not write it.
void QMPathGraphic::setIsTextBeingEdited(bool editing)
{
    willChange();
    {
        ChangeScope scope(this, QStringLiteral("isTextBeingEdited"));
        // Switching the state off on a graphic without extras would only store the default, so no
        // block is allocated for it.
        if (editing || m_extras)
            changedExtras().isTextBeingEdited = editing;
    }
    didChange();
}

// Derived values -----------------------------------------------------------------------------

bool QMPathGraphic::isItemOfClass(const QMLibraryItemPtr &item, const char *className)
{
    // Compares the name the item reports and not its C++ type, so items of different types can
    // pass as the same kind. The null item is of no kind at all.
    return item && !item->isNull() && item->libraryClassName() == QLatin1String(className);
}

// Reads a number by key, so shadows of any class can be measured as long as they declare it. A
// missing item, an undeclared key and a value that is not finite all answer 0, which lets callers
// calculate with the result without further checks.
double QMPathGraphic::numberOfItem(const QMLibraryItemPtr &item, const QString &key)
{
    if (!item)
        return 0;
    for (const KVClass *c = &item->kvClass(); c; c = c->superclass()) {
        if (c->key(key)) {
            double v = item->valueForKey(key).toDouble();
            return std::isfinite(v) ? v : 0;
        }
    }
    return 0;
}

bool QMPathGraphic::isFillColor() const
{
    return isItemOfClass(m_fill, "QMColor");
}

bool QMPathGraphic::isFillGradient() const
{
    return isItemOfClass(m_fill, "QMGradient");
}

bool QMPathGraphic::isFillImage() const
{
    return isItemOfClass(m_fill, "QMImage");
}

// Two kinds of absence count here: a null pointer, and the null item that the setters store.
bool QMPathGraphic::hasFill() const
{
    return m_fill && !m_fill->isNull();
}

bool QMPathGraphic::hasStroke() const
{
    return m_strokeColor && !m_strokeColor->isNull();
}

// Compared by identity: a graphic is a clip only while its own group names it as such. Being a
// clip takes away its shadows, its alignment border and its style and text inspectors.
bool QMPathGraphic::isClip() const
{
    return group() && group()->clip() == this;
}

bool QMPathGraphic::canHaveShadow() const
{
    return (hasFill() || hasStroke() || hasTextContent()) && !isClip();
}

double QMPathGraphic::alignmentBorderWidth() const
{
    return !isClip() && hasStroke() ? m_strokeWidth : 0;
}

// Text bound to a variable counts as content even while the plain string is empty.
bool QMPathGraphic::hasTextContent() const
{
    return !extras().text.isEmpty() || hasVariableValueForProperty(QStringLiteral("text"));
}

// The gradient handles take part in hit testing only while the inspector's fill box is open;
// without a document they do not.
bool QMPathGraphic::includeGradientGizmosInHitTesting() const
{
    QMGraphicDocument *doc = document();
    return doc && doc->visibleInspectorBoxes().contains(QStringLiteral("fill"));
}

// A clip keeps the visibility and shadow inspectors, which are offered without a condition, but
// loses the ones for style and text.
bool QMPathGraphic::wantsInspectorForProtocol(const QString &protocol) const
{
    if (protocol == QLatin1String("QMStyleProtocol"))
        return !isClip();
    if (protocol == QLatin1String("QMTextProtocol"))
        return supportsText() && !isClip();
    return protocol == QLatin1String("QMVisibilityProtocol") || protocol == QLatin1String("QMShadowProtocol");
}

// Text ---------------------------------------------------------------------------------------

Rect QMPathGraphic::textRect() const
{
    return rectInShapeSpace().insetBy(extras().textInsetHorizontal, extras().textInsetVertical);
}

QString QMPathGraphic::textFontName() const
{
    if (!extras().font)
        return QStringLiteral("Helvetica");
    // The name of the resolved platform font goes before the stored one, which is used when no
    // platform font could be had.
    QString name = extras().font->nsFont() ? extras().font->nsFont()->fontName() : extras().font->fontName();
    // Only system fonts with operating system 2 on a retina canvas are exchanged by name, in their
    // plain, bold and italic forms. A system name outside those three keeps the name found above.
    if (extras().font->isSystemFont() && extras().font->operatingSystem() == 2 && canvas() && canvas()->isRetina()) {
        const QString system = extras().font->systemName();
        if (system == QLatin1String("systemFont"))
            return QStringLiteral("HelveticaNeue");
        if (system == QLatin1String("boldSystemFont"))
            return QStringLiteral("HelveticaNeue-Bold");
        if (system == QLatin1String("italicSystemFont"))
            return QStringLiteral("HelveticaNeue-Italic");
    }
    return name;
}

AttributedString QMPathGraphic::attributedString() const
{
    TextAttributes attributes;
    // A size of 1 becomes 3, one above the maximum becomes the maximum, and NaN or infinity
    // becomes 12. The finite test has to come first, since clamp would pass NaN on.
    double size = std::isfinite(extras().fontSize) ? std::clamp(extras().fontSize, 3.0, Font::kMaxSize) : 12;
    const QString name = textFontName();
    std::optional<Font> font = Font::withName(name, size);
    // An unknown font name falls back to Helvetica at the same size; if that fails too, the
    // attributes keep the font they were built with.
    if (!font)
        font = Font::withName(QStringLiteral("Helvetica"), size);
    if (font)
        attributes.font = *font;
    // A plain colour answers directly. Other items are turned into a colour by the shared maker,
    // if there is one; the null item leaves the attribute's own default.
    if (auto color = std::dynamic_pointer_cast<QMColor>(m_fontColor))
        attributes.color = color->nsColor();
    else if (QMLibraryItemMaker *maker = QMLibraryItemMaker::shared(); maker && m_fontColor && !m_fontColor->isNull())
        attributes.color = maker->colorOfItem(*m_fontColor);
    AttributedString string(extras().text, attributes);
    int alignment = extras().horizontalAlignment;
    // Alignments are not range-checked when they are set or loaded, so a number outside 0 to 4 is
    // caught here before the cast and laid out as left-aligned.
    string.setAlignment(alignment >= 0 && alignment <= 4 ? TextAlignment(alignment) : TextAlignment::Left);
    return string;
}

double QMPathGraphic::verticalAlignmentOffset() const
{
    // Returns before the layout, which is the costly part and is not needed for this alignment.
    if (extras().verticalAlignment == 0)
        return 0;
    Rect r = textRect();
    // Insets wider than the rectangle could leave a negative width; the layout gets 0 instead.
    TextLayout layout(attributedString(), std::max(0.0, r.size.width));
    double used = layout.usedRect().size.height;
    // In a rectangle 100 high, text 33 high gets floor(33.5) = 33 when centred and 67 otherwise.
    // Only the centred case is rounded down to a whole number. Text taller than its rectangle
    // gives a negative offset: 20 and 33 give floor(-6.5) = -7.
    if (extras().verticalAlignment == 1)
        return std::floor((r.size.height - used) * 0.5);
    return r.size.height - used;
}

std::optional<BezierPath> QMPathGraphic::textBezierPathForConversion() const
{
    // The text rectangle is shifted by the alignment offset before the glyph outlines are made, so
    // the path lies where the aligned text does. The result is then taken from shape space to the
    // group's space, and no value is returned when there are no outlines.
    Rect r = textRect().offsetBy(0, -verticalAlignmentOffset());
    auto path = bezierPathWithAttributedString(attributedString(), r, 4);
    if (path)
        path->transform(groupFromShapeTransform());
    return path;
}

// Geometry -----------------------------------------------------------------------------------

void QMPathGraphic::flipVertical(bool vertical, bool horizontal)
{
    QMRectangularGraphic::flipVertical(vertical, horizontal);
    // The flag called vertical mirrors left and right, and horizontal mirrors top and bottom. An
    // angle of 30 thus becomes 150 with the first flag, -30 with the second, and with both 180 -
    // 30 = 150 and then -150.
    double a = extras().fillGradientAngle;
    if (vertical)
        a = 180 - a;
    if (horizontal)
        a = -a;
    // These steps bring the angle into the range above -180 up to and including 180. From -90 the
    // left-right mirror makes 270, which returns to -90. From 0 it makes 180, which the second
    // step turns into -180 and the last one back into 180, so both names for that direction end as
    // one. The tolerance lets values a rounding error away from a limit count as the limit.
    if (a > 360 || std::abs(a - 360) < qm::kGeometryTolerance)
        a -= 360;
    if (a > 180 || std::abs(a - 180) < qm::kGeometryTolerance)
        a -= 360;
    if (std::abs(a + 180) < qm::kGeometryTolerance)
        a = 180;
    setFillGradientAngle(a);
    // The centres are offsets from the middle, so mirroring them takes only a change of sign; the
    // radii need nothing.
    double sx = vertical ? -1 : 1;
    double sy = horizontal ? -1 : 1;
    setFillGradientStartCenter({extras().fillGradientStartCenter.x * sx, extras().fillGradientStartCenter.y * sy});
    setFillGradientEndCenter({extras().fillGradientEndCenter.x * sx, extras().fillGradientEndCenter.y * sy});
    // Sides swap with the mirror: horizontal alignment exchanges 0 and 1, vertical alignment
    // exchanges 0 and 2. Centred text and other values stay as they are.
    if (vertical && extras().horizontalAlignment != 2)
        setHorizontalAlignment(extras().horizontalAlignment == 0 ? 1 : extras().horizontalAlignment == 1 ? 0 : extras().horizontalAlignment);
    if (horizontal && extras().verticalAlignment != 1)
        setVerticalAlignment(extras().verticalAlignment == 0 ? 2 : extras().verticalAlignment == 2 ? 0 : extras().verticalAlignment);
}

QMPathGraphic::RadialGradientInfo QMPathGraphic::radialGradientInfo() const
{
    return {extras().fillGradientStartCenter, extras().fillGradientEndCenter, extras().fillGradientStartRadius, extras().fillGradientEndRadius};
}

// Captured once at the start of a resize: setXYWidthHeight later scales the gradient from the
// rectangle and geometry stored here. Both belong together, because the scale factors relate to
// exactly this rectangle.
QMGraphicContext QMPathGraphic::autoresizingContext()
{
    QMGraphicContext context = QMRectangularGraphic::autoresizingContext();
    addTransformationsToContext(context);
    context.rectInShapeSpace = rectInShapeSpace();
    context.radialGradientInfo = radialGradientInfo();
    return context;
}

void QMPathGraphic::setXYWidthHeight(double x, double y, double w, double h, int anchorHandling,
                                     const QMGraphicContext &context)
{
    // Scaled from the geometry the context captured, never from the current one, so that the
    // steps of a drag do not compound.
    RadialGradientInfo info = context.radialGradientInfo.value_or(radialGradientInfo());
    // The base has to resize first, since rectInShapeSpace() must answer with the new size below.
    // A context without a captured rectangle leaves the gradient alone.
    QMRectangularGraphic::setXYWidthHeight(x, y, w, h, anchorHandling, context);
    if (context.rectInShapeSpace)
        resizeRadialGradientWithOldRect(*context.rectInShapeSpace, rectInShapeSpace(), info);
}

void QMPathGraphic::resizeRadialGradientWithOldRect(const Rect &oldRect, const Rect &newRect,
                                                    const RadialGradientInfo &info)
{
    // The gradient follows the resize as part of it: its setters must not rename the step
    // ("Change Dimensions" became "Move Gradient End Radius").
    UndoManager *manager = isRegisteringUndo() ? undoManager() : nullptr;
    const QString actionName = manager ? manager->undoActionName() : QString();
    // Its destructor puts the title back on every way out, including the early return for type 2.
    // It holds a reference to actionName, so it has to be declared after that string. The title is
    // only set while an undo group is open and no undo or redo is running.
    struct KeepActionName {
        UndoManager *manager;
        const QString &name;
        ~KeepActionName()
        {
            if (manager && !name.isEmpty() && manager->groupingLevel() > 0 && !manager->isUndoing()
                && !manager->isRedoing())
                manager->setActionName(name);
        }
    } keepActionName{manager, actionName};
    // Scale factors from a degenerate old rectangle would not be finite: keep the geometry.
    auto finite = [](double s) { return std::isfinite(s) ? s : 1.0; };
    // Type 2 stretches with each side and leaves the radii alone: from 100 by 50 to 200 by 50 the
    // factors are 2 and 1, and a centre at (5, 5) goes to (10, 5).
    if (extras().fillGradientType == 2) {
        double sx = finite(newRect.size.width / oldRect.size.width);
        double sy = finite(newRect.size.height / oldRect.size.height);
        setFillGradientStartCenter({info.startCenter.x * sx, info.startCenter.y * sy});
        setFillGradientEndCenter({info.endCenter.x * sx, info.endCenter.y * sy});
        return;
    }
    // The other types scale evenly, by the ratio of the diagonals, so circles stay circles. From
    // 30 by 40 to 60 by 80 the diagonals are 50 and 100, the factor is 2, and a radius of 10
    // becomes 20.
    double s = finite(std::hypot(newRect.size.width, newRect.size.height) /
                      std::hypot(oldRect.size.width, oldRect.size.height));
    setFillGradientStartCenter({info.startCenter.x * s, info.startCenter.y * s});
    setFillGradientEndCenter({info.endCenter.x * s, info.endCenter.y * s});
    setFillGradientStartRadius(info.startRadius * s);
    setFillGradientEndRadius(info.endRadius * s);
}

// The point is expected in shape space. Centre handles store its distance from the middle of the
// rectangle on each axis: with the middle at (50, 50), dragging to (60, 45) stores (10, -5).
// Radius handles store the straight distance from their own centre, so a drag to (63, 49) around a
// centre at (60, 45) gives 5.
void QMPathGraphic::moveGradientHandle(GradientHandle handle, Point p)
{
    Point c = rectInShapeSpace().center();
    switch (handle) {
    case GradientHandle::StartCenter:
        setFillGradientStartCenter({p.x - c.x, p.y - c.y});
        break;
    case GradientHandle::EndCenter:
        setFillGradientEndCenter({p.x - c.x, p.y - c.y});
        break;
    case GradientHandle::StartRadius: {
        Point s = fillGradientStartCenterInShape();
        setFillGradientStartRadius(std::hypot(p.x - s.x, p.y - s.y));
        break;
    }
    case GradientHandle::EndRadius: {
        Point e = fillGradientEndCenterInShape();
        setFillGradientEndRadius(std::hypot(p.x - e.x, p.y - e.y));
        break;
    }
    }
}

// Bounds and hit testing ---------------------------------------------------------------------

std::optional<BezierPath> QMPathGraphic::hitPathInShape() const
{
    auto path = drawingPathInShape();
    // One unit is added to the stroke, so that a thin line is easier to hit. Width 0 stands for
    // "no stroke", and calculateBoundaries tests it to skip the outline.
    if (path)
        path->setLineWidth(hasStroke() ? m_strokeWidth + 1 : 0);
    return path;
}

// Refills the cached boundary, the hit box and the flag for the stroke's outline. All older values
// are cleared first, so that a graphic which has lost its path does not answer with its former
// shape.
void QMPathGraphic::calculateBoundaries()
{
    auto path = hitPathInShape();
    m_hitBounds = Rect::null();
    m_boundaryOfStrokeInCanvasSpace.reset();
    m_hasDirtyBoundaryOfStroke = false;
    if (!path) {
        // Without a path an empty boundary is stored, so there is still a valid result. The hit
        // box stays null, which boundaryContainsPoint takes as "no box to test".
        setBoundaryInCanvasSpace(BezierPath());
        return;
    }
    AffineTransform t = canvasFromShapeTransform();
    BezierPath boundary = path->transformed(t);
    // Both boundaries fill with every subpath closed, so nothing outside their points is inside.
    m_hitBounds = boundary.controlPointBounds();
    if (path->lineWidth() > 0) {
        // Outlining the stroke costs far more than the rest: a hit test among many graphics
        // that changed (a group's members after it moved) waits for it only where the point
        // may lie on the stroke. No join reaches farther from the path than its miter limit
        // in widths, no cap farther than a width; the margin holds the outline's curves too.
        const double reach = path->lineWidth() * std::max(1.0, path->miterLimit()) + 1;
        // With a width of 3 and a miter limit of 10 the reach is 31 on each side. The box is grown
        // in shape space and transformed afterwards, so a scaled or turned graphic scales and
        // turns its margin too.
        if (const Rect points = path->controlPointBounds(); !points.isNull())
            m_hitBounds = m_hitBounds.unionWith(t.applyToRect(points.insetBy(-reach, -reach)));
        // Only a note that an outline is due; boundaryOfStrokeInCanvasSpace() makes it when it is
        // first asked for.
        m_hasDirtyBoundaryOfStroke = true;
    }
    setBoundaryInCanvasSpace(std::move(boundary));
}

const BezierPath &QMPathGraphic::boundaryOfStrokeInCanvasSpace()
{
    // Called for its effect: if the boundary is out of date it is calculated again, and that
    // decides whether the flag tested next is set. Without it an old outline could be returned.
    boundaryInCanvasSpace();
    if (m_hasDirtyBoundaryOfStroke) {
        m_hasDirtyBoundaryOfStroke = false;
        // Unchanged since the boundary was calculated: a change marks that dirty first.
        if (auto path = hitPathInShape(); path && path->lineWidth() > 0) {
            // The stroke is outlined in shape space and the outline transformed, so uneven scaling
            // distorts it together with the path.
            m_boundaryOfStrokeInCanvasSpace =
                std::make_unique<BezierPath>(bezierPathOfStroke(*path).transformed(canvasFromShapeTransform()));
            // The exact outline is known now, so the generous estimate from calculateBoundaries
            // gives way to a tighter box and later points are turned away sooner.
            m_hitBounds = boundaryInCanvasSpace().controlPointBounds().unionWith(
                m_boundaryOfStrokeInCanvasSpace->controlPointBounds());
        }
    }
    // A lasting empty path makes it possible to return a reference even when there is no stroke. A
    // reference to the real outline holds only until the boundaries are calculated again.
    static const BezierPath none;
    return m_boundaryOfStrokeInCanvasSpace ? *m_boundaryOfStrokeInCanvasSpace : none;
}

Rect QMPathGraphic::calculateDrawingRectForStrokeInCanvasSpace() const
{
    // The stroke lies half inside and half outside the path: with width 4, a 100 by 50 rectangle
    // at (0, 0) grows to 104 by 54 at (-2, -2). Taking the bounds after the transform gives a box
    // around the turned corners.
    double half = m_strokeWidth / 2;
    Rect r = drawingRectInShapeSpace().insetBy(-half, -half);
    return BezierPath::rect(r).transformed(canvasFromShapeTransform()).bounds();
}

Rect QMPathGraphic::calculateDrawingRectInCanvasSpace() const
{
    Rect r = QMRectangularGraphic::calculateDrawingRectInCanvasSpace();
    Rect s = calculateDrawingRectForStrokeInCanvasSpace();
    Rect result = r.unionWith(s);
    // The shadows of fill and text are thrown by the base rectangle and that of the stroke by the
    // larger stroke rectangle. Inner shadows fall inside the shape and add nothing. The result
    // must cover all that is drawn, or a redraw would leave traces behind.
    for (const auto &grown : {shadowRect(r, m_fillOuterShadow), shadowRect(r, m_textOuterShadow),
                              shadowRect(s, m_strokeShadow)}) {
        if (grown)
            result = result.unionWith(*grown);
    }
    return result;
}

bool QMPathGraphic::boundaryContainsPoint(Point viewPoint, const QMCanvasTransformer &transformer)
{
    Point p = transformer.modelPointForViewPoint(viewPoint);
    // A click among many graphics tests most of them by their box alone.
    const BezierPath &boundary = boundaryInCanvasSpace();
    // The box is only up to date once boundaryInCanvasSpace() has been called, so the order of
    // these steps matters. A null box is no refusal: the exact tests below then decide.
    if (!m_hitBounds.isNull()
        && (p.x < m_hitBounds.minX() || p.x > m_hitBounds.maxX() || p.y < m_hitBounds.minY()
            || p.y > m_hitBounds.maxY()))
        return false;
    if (boundary.contains(p))
        return true;
    QMGraphicDocument *doc = document();
    // With outlines only, no stroke is asked for, and the costly outline is not made.
    if (doc && doc->drawOutlinesOnly())
        return false;
    return boundaryOfStrokeInCanvasSpace().contains(p);
}

// The handles of a selected graphic can lie outside its boundary, so they are tried before the
// shape itself.
bool QMPathGraphic::containsPoint(Point viewPoint, const QMCanvasTransformer &transformer)
{
    // Only a selected graphic shows handles: the others need not make theirs to be asked.
    if (isSelected() && gizmoAtPoint(viewPoint, transformer))
        return true;
    return boundaryContainsPoint(viewPoint, transformer);
}

// Conversion ---------------------------------------------------------------------------------

BezierPath QMPathGraphic::bezierPathForConversion() const
{
    // No drawing path gives an empty path rather than a failure. The line width is set after the
    // transform and is the plain stroke width, without the extra unit of the hit path.
    BezierPath path = drawingPathInShape().value_or(BezierPath()).transformed(groupFromShapeTransform());
    path.setLineWidth(m_strokeWidth);
    return path;
}

BezierPath QMPathGraphic::strokeBezierPathForConversion() const
{
    // The outline is made from the path already in group space, so the result needs no further
    // transform.
    return bezierPathOfStroke(bezierPathForConversion());
}

// Attributes, limits, style, library items ---------------------------------------------------

const QMGraphicAttributeTable &QMPathGraphic::classAttributes() const
{
    using A = QMGraphicAttribute;
    // Built once, on top of the base's table. Entries of the same nature share a number: 2 for the
    // plain numbers, 5 for the two colours and 7 for the shadows. The fill lists three, since it
    // can hold more than one kind of item.
    static const QMGraphicAttributeTable table(
        QMRectangularGraphic::classAttributes(), {},
        {A::graphicAttributeWithName("strokeWidth", "Stroke Width", 2),
         A::graphicAttributeWithName("strokePatternDash", "Stroke Pattern Dash", 2),
         A::graphicAttributeWithName("strokePatternGap", "Stroke Pattern Gap", 2),
         A::graphicAttributeWithName("strokePatternPhase", "Stroke Pattern Phase", 2),
         A::graphicAttributeWithName("text", "Text", 3),
         A::graphicAttributeWithName("fontSize", "Text Size", 2),
         A::graphicAttributeWithName("fill", "Fill", std::vector<int>{5, 6, 8}),
         A::graphicAttributeWithName("strokeColor", "Stroke", 5),
         A::graphicAttributeWithName("fontColor", "Text Color", 5),
         A::graphicAttributeWithName("fillInnerShadow", "Fill Inner Shadow", 7),
         A::graphicAttributeWithName("fillOuterShadow", "Fill Outer Shadow", 7),
         A::graphicAttributeWithName("strokeShadow", "Stroke Shadow", 7),
         A::graphicAttributeWithName("textOuterShadow", "Text Outer Shadow", 7),
         A::graphicAttributeWithName("textInnerShadow", "Text Inner Shadow", 7)});
    return table;
}

// The keys must be spelled like the properties, since limited() and initWithCoder look limits up
// by name. Font size has a lower limit of 3 and no upper one here.
QMGraphic::Limits QMPathGraphic::propertyLimits() const
{
    Limits limits = QMRectangularGraphic::propertyLimits();
    auto positive = QMLimit::positiveLimit();
    for (const char *key :
         {"fillGradientStartRadius", "fillGradientEndRadius", "strokeWidth", "strokePatternDash", "strokePatternGap"})
        limits[QString::fromLatin1(key)] = positive;
    limits[QStringLiteral("fontSize")] = QMLimit::limitWithMinMax(3, INFINITY);
    limits[QStringLiteral("strokePatternPhase")] = QMLimit::limitReal();
    return limits;
}

std::set<QString> QMPathGraphic::styleProperties() const
{
    std::set<QString> style = QMRectangularGraphic::styleProperties();
    for (const char *key : {"strokeWidth", "strokePatternDash", "strokePatternPhase", "fontSize", "fill",
                            "strokeColor", "fontColor", "fillInnerShadow", "fillOuterShadow", "strokeShadow",
                            "textOuterShadow", "textInnerShadow"})
        style.insert(QString::fromLatin1(key));
    return style;
}

void QMPathGraphic::takeStyleFromGraphic(const QMGraphic &other)
{
    QMRectangularGraphic::takeStyleFromGraphic(other);
    // From a graphic of another class only the base's share of the style is taken.
    auto *source = dynamic_cast<const QMPathGraphic *>(&other);
    if (!source)
        return;
    // True when both graphics have text or neither has. If only the source has text, its fill and
    // stroke are taken only where they are present, so a plain label does not strip a shape of its
    // looks. If only the target has text, none of the three groups below is taken.
    bool sameText = source->hasTextContent() == hasTextContent();
    if (sameText || (source->hasTextContent() && source->hasFill())) {
        setFill(source->m_fill);
        setFillGradientAngle(source->extras().fillGradientAngle);
        setFillGradientType(source->extras().fillGradientType);
        setFillOuterShadow(source->m_fillOuterShadow);
        setFillInnerShadow(source->m_fillInnerShadow);
        setFillGradientStartCenter(source->extras().fillGradientStartCenter);
        setFillGradientStartRadius(source->extras().fillGradientStartRadius);
        setFillGradientEndCenter(source->extras().fillGradientEndCenter);
        setFillGradientEndRadius(source->extras().fillGradientEndRadius);
        // Must follow setFill, which can rewrite or clear the offset.
        setFillPatternOffset(source->extras().fillPatternOffset);
        setFillPatternType(source->extras().fillPatternType);
    }
    if (sameText || (source->hasTextContent() && source->hasStroke())) {
        setStrokeColor(source->m_strokeColor);
        setStrokeWidth(source->m_strokeWidth);
        setHasStrokePattern(source->extras().hasStrokePattern);
        setStrokePatternPhase(source->extras().strokePatternPhase);
        setStrokePatternDash(source->extras().strokePatternDash);
        setStrokePatternGap(source->extras().strokePatternGap);
        setStrokeShadow(source->m_strokeShadow);
    }
    // The text itself is taken along with its looks; the text insets are not and stay the target's
    // own.
    if (sameText) {
        setText(source->extras().text);
        setFont(source->extras().font);
        setFontSize(source->extras().fontSize);
        setFontColor(source->m_fontColor);
        setHorizontalAlignment(source->extras().horizontalAlignment);
        setVerticalAlignment(source->extras().verticalAlignment);
        setTextOuterShadow(source->m_textOuterShadow);
        setTextInnerShadow(source->m_textInnerShadow);
    }
}

QMLibraryItemSet QMPathGraphic::usedLibraryItems()
{
    // The base caches the bound items; the plain ones are read fresh, since the base's cache
    // is cleared where this class cannot hear it.
    QMLibraryItemSet items;
    // The qualified name calls this class's version even if a subclass has its own.
    QMPathGraphic::addUsedLibraryItems(items);
    return items;
}

void QMPathGraphic::addUsedLibraryItems(QMLibraryItemSet &items)
{
    items.insertAll(QMRectangularGraphic::usedLibraryItems());
    const QStringList &keys = itemKeys();
    for (std::size_t i = 0; i < itemMembers().size(); ++i) {
        const QMLibraryItemPtr &item = this->*itemMembers()[i];
        // While a variable supplies the property, the plain member is not in use and is left out;
        // the bound item comes with the base's set.
        if (item && !hasVariableValueForProperty(keys[qsizetype(i)]))
            items.insert(item);
    }
}

void QMPathGraphic::replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem)
{
    QMLibrary *lib = library();
    for (const QString &key : itemKeys()) {
        // The old item may be the plain value or the one a variable supplies under the key with
        // "__VAR", and either match is enough. A null old item matches nothing, so empty places
        // are not filled by accident.
        auto plain = std::dynamic_pointer_cast<QMLibraryItem>(valueForKey(key).toObject());
        auto bound = std::dynamic_pointer_cast<QMLibraryItem>(valueForKey(key + "__VAR").toObject());
        if (!oldItem || (plain != oldItem && bound != oldItem))
            continue;
        QMLibraryItemPtr replacement = newItem;
        // Without a replacement a shadow disappears, while the fill and the colours turn to the
        // library's alert colour, or to the null item if there is none.
        if (!replacement)
            replacement = isShadowKey(key) ? nullItem() : (lib && lib->alertColor() ? lib->alertColor() : nullItem());
        // Set by key, so the normal setter runs with its undo step, notices and cache handling.
        setValueForKey(Value(replacement), key);
    }
    QMRectangularGraphic::replaceLibraryItem(oldItem, newItem);
}

void QMPathGraphic::importToCanvas(QMGraphicCanvas *canvas, QMLibrary *library, QMGraphicContainer *group,
                                   const std::map<QString, QString> &libraryItemNameChanges)
{
    QMRectangularGraphic::importToCanvas(canvas, library, group, libraryItemNameChanges);
    const QStringList &keys = itemKeys();
    for (std::size_t i = 0; i < itemMembers().size(); ++i) {
        const QString &key = keys[qsizetype(i)];
        // A bound property is brought up to date by its provider; importing the plain item under
        // it would overwrite nothing of use.
        if (auto provider = valueProviderForProperty(key)) {
            provider->update();
            continue;
        }
        // A copy of the pointer and not a reference, because setting the key below replaces the
        // very member it was read from.
        const QMLibraryItemPtr item = this->*itemMembers()[i];
        if (!item || !library)
            continue;
        // Items already in the library serve themselves: storing them again changes nothing.
        QMLibraryItemPtr imported = item->importedToLibrary(library);
        if (imported != item)
            setValueForKey(Value(imported), key);
    }
}

// Archive ------------------------------------------------------------------------------------

void QMPathGraphic::encodeWithCoder(KeyedArchiver &coder)
{
    // Each key is written even when the graphic has no extras, since extras() then answers with
    // the defaults. The reader depends on that: it takes the presence of "text" and "fill" as a
    // sign that the whole group belonging to them is there.
    QMRectangularGraphic::encodeWithCoder(coder);
    coder.encodeObject(m_fill.get(), QStringLiteral("fill"));
    coder.encodeDouble(extras().fillGradientAngle, QStringLiteral("fillGradientAngle"));
    // Written beside the full type for readers that know only this flag. Type 2 cannot be
    // expressed by it and is written as false; initWithCoder uses the flag only when
    // "fillGradientType" is missing.
    coder.encodeBool(extras().fillGradientType == 1, QStringLiteral("isFillGradientRadial"));
    coder.encodeInt(extras().fillGradientType, QStringLiteral("fillGradientType"));
    coder.encodeObject(m_strokeColor.get(), QStringLiteral("strokeColor"));
    coder.encodeDouble(m_strokeWidth, QStringLiteral("strokeWidth"));
    coder.encodeBool(extras().hasStrokePattern, QStringLiteral("hasStrokePattern"));
    coder.encodeDouble(extras().strokePatternPhase, QStringLiteral("strokePatternPhase"));
    coder.encodeDouble(extras().strokePatternDash, QStringLiteral("strokePatternDash"));
    coder.encodeDouble(extras().strokePatternGap, QStringLiteral("strokePatternGap"));
    coder.encodeObject(m_fillOuterShadow.get(), QStringLiteral("fillOuterShadow"));
    coder.encodeObject(m_fillInnerShadow.get(), QStringLiteral("fillInnerShadow"));
    coder.encodeObject(m_strokeShadow.get(), QStringLiteral("strokeShadow"));
    coder.encodePoint(extras().fillGradientStartCenter, QStringLiteral("fillGradientStartCenter"));
    coder.encodeDouble(extras().fillGradientStartRadius, QStringLiteral("fillGradientStartRadius"));
    coder.encodePoint(extras().fillGradientEndCenter, QStringLiteral("fillGradientEndCenter"));
    coder.encodeDouble(extras().fillGradientEndRadius, QStringLiteral("fillGradientEndRadius"));
    coder.encodePoint(extras().fillPatternOffset, QStringLiteral("fillPatternOffset"));
    coder.encodeInt(extras().fillPatternType, QStringLiteral("fillPatternType"));
    coder.encodeObject(ArchiveValue(extras().text), QStringLiteral("text"));
    coder.encodeObject(extras().font.get(), QStringLiteral("font"));
    coder.encodeDouble(extras().fontSize, QStringLiteral("fontSize"));
    coder.encodeObject(m_fontColor.get(), QStringLiteral("fontColor"));
    coder.encodeObject(m_textOuterShadow.get(), QStringLiteral("textOuterShadow"));
    coder.encodeObject(m_textInnerShadow.get(), QStringLiteral("textInnerShadow"));
    coder.encodeInteger(extras().horizontalAlignment, QStringLiteral("horizontalAlignment"));
    coder.encodeInt(extras().verticalAlignment, QStringLiteral("verticalAlignment"));
    coder.encodeDouble(extras().textInsetHorizontal, QStringLiteral("textInsetHorizontal"));
    coder.encodeDouble(extras().textInsetVertical, QStringLiteral("textInsetVertical"));
}

// Lists the plain items even where a variable overrides them, unlike addUsedLibraryItems, because
// copyStateFrom takes a copy of each of these members.
void QMPathGraphic::libraryItemsForDirectCopy(QMLibraryItemSet &items) const
{
    for (const QMLibraryItemPtr *item : {&m_fill, &m_strokeColor, &m_fillOuterShadow, &m_fillInnerShadow, &m_strokeShadow,
                                         &m_fontColor, &m_textOuterShadow, &m_textInnerShadow})
        if (*item)
            items.insert(*item);
}

void QMPathGraphic::copyStateFrom(const QMPathGraphic &other, QMGraphicCopier &copier)
{
    // As initWithCoder reads what encodeWithCoder writes: every key is there.
    QMRectangularGraphic::copyStateFrom(other, copier);
    // Starting from this graphic's own extras leaves the fields not copied below as they are,
    // among them the state of text editing.
    Extras e = extras();
    const Extras &o = other.extras();
    QMLibrary *lib = copier.library();
    const QMLibraryItemPtr none = lib && lib->nullItem() ? lib->nullItem() : QMNullItem::nullItem();
    const QMLibraryItemPtr black = lib ? lib->blackColor() : nullptr;
    const QMLibraryItemPtr alert = lib ? lib->alertColor() : nullptr;
    // An item for which the copier has no counterpart is replaced by the fallback: the alert
    // colour for text, the null item for everything else.
    auto itemOr = [&](const QMLibraryItemPtr &original, const QMLibraryItemPtr &fallback) {
        QMLibraryItemPtr copy = copier.item(original);
        return copy ? copy : fallback;
    };
    e.font = o.font ? o.font : QMFont::defaultFont();
    e.fontSize = o.fontSize;
    m_fontColor = itemOr(other.m_fontColor, alert ? alert : none);
    e.text = o.text;
    // Without text the font colour is reset to black whatever the original had, the same rule as
    // in initWithCoder, so a copy and a reloaded document agree.
    if (e.text.isEmpty())
        m_fontColor = black ? black : none;
    m_textOuterShadow = itemOr(other.m_textOuterShadow, none);
    m_textInnerShadow = itemOr(other.m_textInnerShadow, none);
    e.textInsetVertical = o.textInsetVertical;
    e.textInsetHorizontal = o.textInsetHorizontal;
    e.horizontalAlignment = o.horizontalAlignment;
    e.verticalAlignment = o.verticalAlignment;

    m_fill = itemOr(other.m_fill, none);
    e.fillGradientAngle = o.fillGradientAngle;
    e.fillGradientType = o.fillGradientType;
    m_strokeColor = itemOr(other.m_strokeColor, none);
    m_strokeWidth = other.m_strokeWidth;
    e.hasStrokePattern = o.hasStrokePattern;
    e.strokePatternPhase = o.strokePatternPhase;
    e.strokePatternDash = o.strokePatternDash;
    e.strokePatternGap = o.strokePatternGap;
    m_fillOuterShadow = itemOr(other.m_fillOuterShadow, none);
    m_fillInnerShadow = itemOr(other.m_fillInnerShadow, none);
    m_strokeShadow = itemOr(other.m_strokeShadow, none);
    e.fillGradientStartCenter = o.fillGradientStartCenter;
    e.fillGradientStartRadius = o.fillGradientStartRadius;
    e.fillGradientEndCenter = o.fillGradientEndCenter;
    e.fillGradientEndRadius = o.fillGradientEndRadius;
    e.fillPatternOffset = o.fillPatternOffset;
    e.fillPatternType = o.fillPatternType;
    storeExtras(std::move(e));
}

// Reads into a copy of the extras and into the members directly, without undo or notices. "text"
// and "fill" each decide about a whole group of values: if the key is there, its companions are
// read one by one with fallbacks, otherwise the group gets fixed defaults.
void QMPathGraphic::initWithCoder(KeyedUnarchiver &coder)
{
    QMRectangularGraphic::initWithCoder(coder);
    Extras e = extras();
    QMLibrary *lib = decoderLibrary();
    const QMLibraryItemPtr none = lib && lib->nullItem() ? lib->nullItem() : QMNullItem::nullItem();
    auto has = [&coder](const char *key) { return coder.containsValueForKey(QString::fromLatin1(key)); };
    auto item = [&](const char *key) {
        return coder.decodeObjectOfClass<QMLibraryItem>(QString::fromLatin1(key));
    };
    auto itemOr = [&](const char *key, const QMLibraryItemPtr &fallback) {
        QMLibraryItemPtr value = item(key);
        return value ? value : fallback;
    };
    // A NaN or infinite number counts as missing, so it cannot get into the geometry. The point
    // reader below does the same if either coordinate is bad.
    auto number = [&](const char *key, double missing) {
        if (!has(key))
            return missing;
        double v = coder.decodeDouble(QString::fromLatin1(key));
        return std::isfinite(v) ? v : missing;
    };
    auto integer = [&](const char *key, int missing) { return has(key) ? coder.decodeInt(QString::fromLatin1(key)) : missing; };
    auto point = [&](const char *key, Point missing) {
        if (!has(key))
            return missing;
        Point p = coder.decodePoint(QString::fromLatin1(key));
        return std::isfinite(p.x) && std::isfinite(p.y) ? p : missing;
    };
    auto colorOr = [&](const QMLibraryItemPtr &preferred, const QMLibraryItemPtr &fallback) {
        return preferred ? preferred : fallback;
    };
    QMLibraryItemPtr black = lib ? lib->blackColor() : nullptr;
    QMLibraryItemPtr alert = lib ? lib->alertColor() : nullptr;

    // Values from outside pass the property limits like any other store.
    const Limits limits = propertyLimits();
    auto limit = [&limits](double v, const char *key) { return limitValue(limits, v, QString::fromLatin1(key)); };

    if (has("text")) {
        e.font = coder.decodeObjectOfClass<QMFont>(QStringLiteral("font"));
        if (!e.font)
            e.font = QMFont::defaultFont();
        e.fontSize = limit(number("fontSize", 0), "fontSize");
        m_fontColor = itemOr("fontColor", colorOr(alert, none));
        ArchiveValue text = coder.decodeObject(QStringLiteral("text"));
        // Something other than a string under this key is taken as empty text and does not fail
        // the document.
        e.text = text.kind() == ArchiveValue::Kind::String ? text.toString() : QString();
        if (e.text.isEmpty())
            m_fontColor = colorOr(black, none);
        // Without an entry of its own the text takes over the outer shadow of the fill, as it does
        // when the whole text group is missing. The inner shadow has no such source and becomes
        // the null item.
        m_textOuterShadow = has("textOuterShadow") ? itemOr("textOuterShadow", none) : itemOr("fillOuterShadow", none);
        m_textInnerShadow = has("textInnerShadow") ? itemOr("textInnerShadow", none) : none;
        e.textInsetVertical = number("textInsetVertical", 0);
        e.textInsetHorizontal = number("textInsetHorizontal", 0);
        e.horizontalAlignment = integer("horizontalAlignment", 0);
        e.verticalAlignment = integer("verticalAlignment", 0);
    } else {
        e.text.clear();
        e.font = QMFont::defaultFont();
        e.fontSize = 12;
        // Documents from before text took the stroke colour for the text; without one
        // (or with none) the text is black rather than a failed document.
        QMLibraryItemPtr stroke = item("strokeColor");
        if (stroke && stroke->isNull())
            stroke = alert;
        m_fontColor = stroke ? stroke : colorOr(black, none);
        m_textOuterShadow = itemOr("fillOuterShadow", none);
        m_textInnerShadow = none;
        // Differs from the fallback for a single missing key, which is 0: here the whole text
        // group is absent.
        e.horizontalAlignment = 2;
        e.verticalAlignment = 0;
        e.textInsetVertical = e.textInsetHorizontal = 0;
    }

    if (has("fill")) {
        m_fill = itemOr("fill", none);
        e.fillGradientAngle = number("fillGradientAngle", 0);
        // The full type is preferred. Without it the flag for radial gradients decides between 1
        // and 0, so type 2 can only come from the newer key.
        if (has("fillGradientType"))
            e.fillGradientType = integer("fillGradientType", 0);
        else
            e.fillGradientType = has("isFillGradientRadial") && coder.decodeBool(QStringLiteral("isFillGradientRadial")) ? 1 : 0;
        m_strokeColor = itemOr("strokeColor", none);
        m_strokeWidth = limit(number("strokeWidth", 0), "strokeWidth");
        // Without this key, a number under "strokePattern" stands in, and anything but 0 means
        // that there is a pattern.
        if (has("hasStrokePattern"))
            e.hasStrokePattern = coder.decodeBool(QStringLiteral("hasStrokePattern"));
        else
            e.hasStrokePattern = has("strokePattern") && coder.decodeInteger(QStringLiteral("strokePattern")) != 0;
        e.strokePatternPhase = limit(number("strokePatternPhase", 0), "strokePatternPhase");
        e.strokePatternDash = limit(number("strokePatternDash", 2), "strokePatternDash");
        e.strokePatternGap = limit(number("strokePatternGap", 2), "strokePatternGap");
        m_fillOuterShadow = itemOr("fillOuterShadow", none);
        m_fillInnerShadow = itemOr("fillInnerShadow", none);
        m_strokeShadow = itemOr("strokeShadow", none);
        e.fillGradientStartCenter = point("fillGradientStartCenter", {});
        e.fillGradientStartRadius = limit(number("fillGradientStartRadius", 0), "fillGradientStartRadius");
        e.fillGradientEndCenter = point("fillGradientEndCenter", {});
        e.fillGradientEndRadius = limit(number("fillGradientEndRadius", 30), "fillGradientEndRadius");
        e.fillPatternOffset = point("fillPatternOffset", {});
        e.fillPatternType = integer("fillPatternType", 1);
    } else {
        // These defaults are not the ones for single missing keys above: the angle is -90 and not
        // 0, the stroke width 1 and not 0, the start radius 10 and not 0, and the centres lie at
        // (5, 5) and (-5, -5) and not in the middle. Changing one set does not change the other.
        m_fill = none;
        e.fillGradientAngle = -90;
        e.fillGradientType = 0;
        m_strokeColor = none;
        m_strokeWidth = 1;
        e.hasStrokePattern = false;
        e.strokePatternPhase = 0;
        e.strokePatternGap = 2;
        e.strokePatternDash = 2;
        m_fillOuterShadow = m_fillInnerShadow = m_strokeShadow = none;
        e.fillGradientStartCenter = {5, 5};
        e.fillGradientStartRadius = 10;
        e.fillGradientEndCenter = {-5, -5};
        e.fillGradientEndRadius = 30;
        e.fillPatternOffset = {};
        e.fillPatternType = 1;
    }
    // Stored only now, when both groups are complete; if everything came out at its default, no
    // block is kept.
    storeExtras(std::move(e));
}
