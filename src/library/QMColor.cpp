/*
 * Holds a library colour and keeps its shown value, m_nsColor, in step with what it depends on.
 * The setters of its inputs register undo, change their field between change notices and call
 * update(), which takes the basic colour or applies the operation to the parent's shown colour.
 * setNsColor() stores the result, empties the thumbnail cache and has derived items updated, so a
 * change travels down a chain of derivations. Chains must stay free of cycles, which
 * setParentColor() checks before it links. Archives hold the inputs but not m_nsColor, which is
 * computed again on reading.
 */
#include "library/QMColor.h"

#include <cmath>
#include <typeinfo>

#include "foundation/ColorAdditions.h"
#include "foundation/ImageAdditions.h"
#include "foundation/Precondition.h"
#include "foundation/StringAdditions.h"
#include "library/ArchivedColor.h"
#include "library/QMLibrary.h"
#include "library/QMLibraryObserver.h"
#include "library/QMNullItem.h"
#include "library/QMUndoCoalescing.h"
#include "platform/DrawingContext.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

namespace {

qm::Color calibrated(const qm::Color &c)
{
    // setBasicNSColor() passes each new value through here, so basic colours that came in
    // different spaces can be compared component by component.
    return c.convertedTo(qm::ColorSpace::CalibratedRGB);
}

// Fixed values for the named OS X colours.
struct NamedColor {
    const char *name;
    double r, g, b, a;
};
const NamedColor kOSXNamedColors[] = {
    {"blackColor", 0, 0, 0, 1},
    {"darkGrayColor", 1.0 / 3, 1.0 / 3, 1.0 / 3, 1},
    {"lightGrayColor", 2.0 / 3, 2.0 / 3, 2.0 / 3, 1},
    {"whiteColor", 1, 1, 1, 1},
    {"grayColor", 0.5, 0.5, 0.5, 1},
    {"redColor", 1, 0, 0, 1},
    {"greenColor", 0, 1, 0, 1},
    {"blueColor", 0, 0, 1, 1},
    {"cyanColor", 0, 1, 1, 1},
    {"yellowColor", 1, 1, 0, 1},
    {"magentaColor", 1, 0, 1, 1},
    {"orangeColor", 1, 0.5, 0, 1},
    {"purpleColor", 0.5, 0, 0.5, 1},
    {"brownColor", 0.6, 0.4, 0.2, 1},
    {"clearColor", 0, 0, 0, 0},
    {"textColor", 0, 0, 0, 1},
    {"textBackgroundColor", 1, 1, 1, 1},
    {"selectedTextColor", 0, 0, 0, 1},
    {"selectedTextBackgroundColor", 0.643, 0.804, 1, 1},
    {"gridColor", 0.8, 0.8, 0.8, 1},
    {"keyboardFocusIndicatorColor", 0.231, 0.6, 0.988, 0.5},
    {"scrollBarColor", 0.667, 0.667, 0.667, 1},
    {"knobColor", 0.427, 0.604, 0.851, 1},
    {"selectedKnobColor", 0.314, 0.478, 0.702, 1},
    {"windowFrameColor", 0.667, 0.667, 0.667, 1},
    {"windowFrameTextColor", 0, 0, 0, 1},
    {"selectedMenuItemTextColor", 1, 1, 1, 1},
    {"highlightColor", 1, 1, 1, 1},
    {"shadowColor", 0, 0, 0, 1},
    {"headerColor", 1, 1, 1, 1},
    {"headerTextColor", 0, 0, 0, 1},
};

} // namespace

const qm::KVClass &QMColor::staticKVClass()
{
    // Built once, on the first call. The keys "operation", "operationAmount", "basicNSColor" and
    // "isDerived" must stay spelled as in the change notices the setters send.
    static const qm::KVClass cls("QMColor", &QMLibraryItem::staticKVClass(), {
        qm::kvProperty("operation", &QMColor::operation, &QMColor::setOperation),
        qm::kvProperty("operationAmount", &QMColor::operationAmount, &QMColor::setOperationAmount),
        qm::kvProperty("basicNSColor", &QMColor::basicNSColor, &QMColor::setBasicNSColor),
        qm::kvReadOnly("nsColor", &QMColor::nsColor),
        qm::kvReadOnly("isDerived", &QMColor::isDerived),
        qm::kvReadOnly("isSystem", &QMColor::isSystem),
    });
    return cls;
}

const qm::KVClass &QMColor::kvClass() const
{
    return staticKVClass();
}

QMColor::QMColor()
{
    // The null item, not a null pointer, stands for "no parent"; importedToLibrary() calls through
    // m_parentColor without testing the pointer.
    m_parentColor = QMNullItem::nullItem();
}

QMColorPtr QMColor::make(const QString &name, const std::optional<qm::Color> &color, int operatingSystem,
                         QMLibrary *library)
{
    // systemColorWithName() relies on this: a name that nsColorWithName() does not know arrives
    // here without a value and gives no item.
    if (!color)
        return nullptr;
    auto c = std::make_shared<QMColor>();
    c->setName(name);
    c->m_parentColor = QMNullItem::nullItem();
    c->m_operation = 0;
    c->m_operationAmount = 0.5;
    c->m_operatingSystem = operatingSystem;
    // Going through the setter also runs update(), which fills m_nsColor. As the parent is the
    // null item, the shown colour is then the basic one.
    c->setBasicNSColor(*color);
    c->setLibrary(library);
    return c;
}

QMColorPtr QMColor::colorWithName(const QString &name, const qm::Color &color, QMLibrary *library)
{
    return make(name, color, 0, library);
}

QMColorPtr QMColor::systemColorWithName(const QString &name, int operatingSystem, QMLibrary *library)
{
    return make(name, nsColorWithName(name, operatingSystem), operatingSystem, library);
}

std::optional<qm::Color> QMColor::nsColorWithName(const QString &name, int operatingSystem)
{
    QM_ASSERT_MESSAGE(operatingSystem != 0, "Cannot create a named NSColor when no operating system is specified");
    // Tested again after the assertion, so that zero still ends in "no colour" where a failed
    // assertion lets execution go on.
    if (operatingSystem == 0)
        return std::nullopt;
    // The OS X bit is tested first and its branch always returns. With both bits set (1 | 2 = 3)
    // "redColor" is found in the table, while "lightTextColor", an iOS name, gives none.
    if (operatingSystem & OSX) {
        for (const NamedColor &c : kOSXNamedColors)
            if (name == QLatin1String(c.name))
                return qm::Color::rgb(c.r, c.g, c.b, c.a);
        return std::nullopt;
    }
    if (operatingSystem & IOS) {
        if (name == QLatin1String("lightTextColor"))
            return qm::Color::rgb(1, 1, 1, 0.6);
        if (name == QLatin1String("darkTextColor"))
            return qm::Color::rgb(0, 0, 0, 1);
        if (name == QLatin1String("groupTableViewBackgroundColor"))
            return qm::Color::rgb(0, 0, 0, 0);
        return std::nullopt;
    }
    // Reached when neither known bit is set, for example with the value 4.
    qm::Logger::log(QStringLiteral("UNKNOWN COLOR"));
    return std::nullopt;
}

const QStringList &QMColor::librarySystemColorNames()
{
    static const QStringList names{"blackColor", "darkGrayColor", "lightGrayColor", "whiteColor", "grayColor",
                                   "redColor",   "greenColor",    "blueColor",      "cyanColor",  "clearColor"};
    return names;
}

QMColorPtr QMColor::alertColorForReading()
{
    // Created on the first call, without a library, and then shared: each caller gets the same
    // object, so a change made through one pointer shows for all of them. With both bits set, the
    // value comes from the OS X table.
    static const QMColorPtr color = systemColorWithName(QStringLiteral("redColor"), OSX | IOS, nullptr);
    return color;
}

bool QMColor::isDerived() const
{
    // A parent that is the null item counts as no parent, as a null pointer does.
    return m_parentColor && !m_parentColor->isNull();
}

int QMColor::usage() const
{
    return isSystem() ? 0 : QMLibraryItem::usage();
}

std::uint32_t QMColor::valueKey() const
{
    // Clamping comes before scaling, so a component outside 0…1 cannot spill into its neighbour's
    // byte. Red 1, green 0.5, blue 0 and alpha 1 give the bytes 255, 127 (127.5 truncated), 0 and
    // 255, which pack to 0xFF007FFF.
    auto byte = [](double c) {
        const double v = std::trunc(std::clamp(c, 0.0, 1.0) * 255);
        return std::uint32_t(v);
    };
    return byte(m_nsColor.red) + byte(m_nsColor.green) * 256u + byte(m_nsColor.blue) * 65536u
           + byte(m_nsColor.alpha) * 16777216u;
}

void QMColor::setOperation(int operation)
{
    const int old = m_operation;
    // The old value is captured before the field changes. Undoing runs this same setter, which
    // registers the step back in turn and recomputes the shown colour.
    registerUndo<QMColor>(QStringLiteral("Change Derived Color Operation"),
                          [old](QMColor &c) { c.setOperation(old); });
    willChangeValueForKey(QStringLiteral("operation"));
    m_operation = operation;
    didChangeValueForKey(QStringLiteral("operation"));
    update();
}

void QMColor::setOperationAmount(double amount)
{
    const double old = m_operationAmount;
    // The registration is passed as a closure under this item's key and a name for the property,
    // which leaves it to the coalescing helper when to run it. The inner closure copies the old
    // amount because it outlives this call.
    QMRegisterCoalescedUndo(undoManager(), key(), QStringLiteral("QMColorOperationAmount"), [&] {
        registerUndo<QMColor>(QStringLiteral("Change Derived Color Operation Amount"),
                              [old](QMColor &c) { c.setOperationAmount(old); });
    });
    willChangeValueForKey(QStringLiteral("operationAmount"));
    m_operationAmount = amount;
    didChangeValueForKey(QStringLiteral("operationAmount"));
    update();
}

void QMColor::setBasicNSColor(const qm::Color &color)
{
    const qm::Color old = m_basicNSColor;
    QMRegisterCoalescedUndo(undoManager(), key(), QStringLiteral("QMBasicNSColor"), [&] {
        registerUndo<QMColor>(QStringLiteral("Change Basic Color"), [old](QMColor &c) { c.setBasicNSColor(old); });
    });
    willChangeValueForKey(QStringLiteral("basicNSColor"));
    m_basicNSColor = calibrated(color);
    didChangeValueForKey(QStringLiteral("basicNSColor"));
    // On a derived colour the new basic value is stored but does not show, as update() then works
    // from the parent. It shows once the parent is removed.
    update();
}

void QMColor::setParentColor(const QMLibraryItemPtr &newParent)
{
    // A null pointer is turned into the null item first, so the comparison below works and
    // m_parentColor never becomes null here.
    const QMLibraryItemPtr parent = newParent ? newParent : QMNullItem::nullItem();
    if (parent == m_parentColor)
        return;
    // Refuses the colour itself, a colour derived from it, and an item that is not a colour. If A
    // derives from B, making A the parent of B is turned down and B keeps the parent it had.
    if (!isValidParentColor(parent)) {
        QM_ASSERT_MESSAGE(false, "Setting this color as a parent color would lead to a cycle in color derivations!");
        return;
    }
    if (!isValidParentLibraryItem(*parent))
        qm::Logger::assertFailed(QStringLiteral("This color is not a valid parent library item"));
    const QMLibraryItemPtr old = m_parentColor;
    registerUndo<QMColor>(QStringLiteral("Change Parent Color"), [old](QMColor &c) { c.setParentColor(old); });
    QMLibrary *lib = library();
    QMLibraryObserver *observer = lib ? lib->observer() : nullptr;
    // Must come before m_parentColor changes: until then usedLibraryItems() still answers with the
    // old parent, and after the change with the new one.
    if (lib)
        lib->libraryItemWillChangeUsedItems(*this);
    if (observer)
        observer->libraryWillChangeColorsHierarchy(lib);
    willChangeValueForKey(QStringLiteral("isDerived"));
    m_parentColor = parent;
    didChangeValueForKey(QStringLiteral("isDerived"));
    // The shown colour is recomputed before the observer and the library hear that the change is
    // done, so they find the new value when they look.
    update();
    if (observer)
        observer->libraryDidChangeColorsHierarchy(lib);
    if (lib)
        lib->libraryItemDidChangeUsedItems(*this);
    validateUsage();
}

void QMColor::setGuessedOperationOrNsColorWhileSettingParentColor(const QMLibraryItemPtr &newParent)
{
    const QMLibraryItemPtr parent = newParent ? newParent : QMNullItem::nullItem();
    // Losing the parent: the shown colour is first saved as the basic one. After setParentColor()
    // it would be too late, because update() would already have put the old basic colour in
    // m_nsColor.
    if (isDerived() && parent->isNull()) {
        setBasicNSColor(m_nsColor);
    } else if (!isDerived() && !parent->isNull()) {
        // Gaining a parent: the operation that comes closest to the present look is chosen while
        // the colour is still plain, so the two setters leave m_nsColor as it is. Moving from one
        // parent to another takes neither branch and keeps the operation and amount.
        if (QMColor *p = QMColor::asColor(parent)) {
            int op = 5;
            double amount = 0;
            getBestOperation(&op, &amount, p->nsColor(), m_nsColor);
            setOperationAmount(amount);
            setOperation(op);
        }
    }
    setParentColor(parent);
}

qm::Color QMColor::nsColorWithHighlight(double amount) const
{
    return qm::highlightWithLevel(m_nsColor, amount);
}

qm::Color QMColor::nsColorWithShadow(double amount) const
{
    return qm::shadowWithLevel(m_nsColor, amount);
}

qm::Color QMColor::nsColorWithAlphaComponent(double amount) const
{
    return m_nsColor.withAlpha(amount);
}

qm::Color QMColor::nsColorWithSaturation(double amount) const
{
    return qm::colorWithSaturationComponent(m_nsColor, amount);
}

qm::Color QMColor::nsColorWithHue(double amount) const
{
    return qm::colorWithHueComponent(m_nsColor, amount);
}

qm::Color QMColor::nsColorWithBrightness(double amount) const
{
    return qm::colorWithBrightnessComponent(m_nsColor, amount);
}

void QMColor::set(qm::DrawingContext &context) const
{
    context.setFillColor(m_nsColor);
    context.setStrokeColor(m_nsColor);
}

bool QMColor::isTransitivelyDerivedFromColor(const QMLibraryItem &color) const
{
    // Bounded walk: a damaged chain cannot loop forever.
    const QMColor *c = this;
    for (int depth = 0; c && depth < 100000; ++depth) {
        // The walk starts at this colour, so a colour counts as derived from itself;
        // isValidParentColor() needs that to refuse a colour as its own parent.
        if (c == &color)
            return true;
        if (!c->isDerived())
            return false;
        c = QMColor::asColor(c->m_parentColor);
    }
    return false;
}

bool QMColor::isValidParentColor(const QMLibraryItemPtr &candidate) const
{
    // Taking the parent away cannot close a cycle, so it is valid whatever the chain looks like.
    if (!candidate || candidate->isNull())
        return true;
    const QMColor *c = QMColor::asColor(candidate);
    return c && !c->isTransitivelyDerivedFromColor(*this);
}

void QMColor::update()
{
    qm::Color computed = m_nsColor;
    if (isDerived()) {
        const QMColor *parent = QMColor::asColor(m_parentColor);
        // A parent that is not a colour leaves the shown colour as it was, and sends no notices.
        if (!parent)
            return;
        // The operation works on the parent's shown colour, not its basic one, so the effects of a
        // chain add up. OperationAlpha with 0.5 takes the parent's colour and sets its alpha to
        // 0.5. A number outside the enum, which setOperation() would store, leaves the shown
        // colour untouched.
        switch (m_operation) {
        case OperationHighlight: computed = parent->nsColorWithHighlight(m_operationAmount); break;
        case OperationShadow: computed = parent->nsColorWithShadow(m_operationAmount); break;
        case OperationAlpha: computed = parent->nsColorWithAlphaComponent(m_operationAmount); break;
        case OperationSaturation: computed = parent->nsColorWithSaturation(m_operationAmount); break;
        case OperationHue: computed = parent->nsColorWithHue(m_operationAmount); break;
        case OperationBrightness: computed = parent->nsColorWithBrightness(m_operationAmount); break;
        case OperationNone: computed = parent->nsColor(); break;
        default: return;
        }
    } else {
        computed = m_basicNSColor;
    }
    setNsColor(computed);
}

void QMColor::setNsColor(const qm::Color &color)
{
    willChangeValueForKey(QStringLiteral("thumbnail"));
    willChangeValue();
    m_nsColor = color;
    // A null image marks the cache as empty; thumbnail() draws again on its next call.
    setCachedThumbnail(qm::Image());
    // Has to follow the assignment to m_nsColor, since a derived colour's update() reads that
    // value from its parent.
    updateDerivedItems();
    didChangeValue();
    didChangeValueForKey(QStringLiteral("thumbnail"));
}

QMLibraryItemSet QMColor::usedLibraryItems() const
{
    QMLibraryItemSet items = QMLibraryItem::usedLibraryItems();
    if (isDerived())
        items.insert(m_parentColor);
    return items;
}

void QMColor::replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement)
{
    if (!item || item != m_parentColor)
        return;
    if (replacement) {
        setParentColor(replacement);
    } else {
        // The shown colour becomes the basic one before the parent goes, so the colour looks the
        // same after its parent has been removed.
        setBasicNSColor(m_nsColor);
        setParentColor(QMNullItem::nullItem());
    }
}

QMLibraryItemPtr QMColor::importedToLibrary(QMLibrary *target, bool forceAdd)
{
    QMLibraryItemPtr result = QMLibraryItem::importedToLibrary(target, forceAdd);
    QMColor *color = QMColor::asColor(result);
    if (color && !color->m_parentColor->isNull()) {
        // The parent's own importedToLibrary() does the same for its parent, so the whole chain is
        // brought over. forceAdd applies to the colour asked for and is not passed up.
        QMLibraryItemPtr parent = color->m_parentColor->importedToLibrary(target, false);
        color->setParentColor(parent);
    }
    return result;
}

bool QMColor::isEquivalentTo(const QMLibraryItem &other) const
{
    // The values first: comparing names strips their suffixes, which costs far more.
    const QMColor *o = dynamic_cast<const QMColor *>(&other);
    if (!o)
        return false;
    // Amounts less than 0.001 apart count as equal: 0.5 matches 0.5005 but not 0.502. This also
    // absorbs the small rounding of an amount read from an archive in single precision.
    if (isDerived() != o->isDerived() || m_operatingSystem != o->m_operatingSystem
        || !(m_basicNSColor == o->m_basicNSColor) || m_operation != o->m_operation
        || std::fabs(m_operationAmount - o->m_operationAmount) >= 0.001)
        return false;
    if (!QMLibraryItem::isEquivalentTo(other))
        return false;
    // Parents may be different objects, as they are in two libraries; they are then compared by
    // the same rules, up the chain.
    return m_parentColor == o->m_parentColor
           || (m_parentColor && o->m_parentColor && m_parentColor->isEquivalentTo(*o->m_parentColor));
}

std::size_t QMColor::equivalenceHash() const
{
    // Equivalent items must hash alike, so the amount is left out: 0.5 and 0.5005 can be
    // equivalent but would hash differently.
    std::size_t hash = QMLibraryItem::equivalenceHash();
    const auto mix = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2); };
    mix(std::size_t(isDerived()));
    mix(std::size_t(m_operatingSystem));
    mix(std::size_t(m_operation));
    // Derived colours compare their parents too: they share one hash per operation.
    if (isDerived())
        return hash;
    // + 0.0 makes -0 hash as 0, which compares equal to it.
    for (double component : {m_basicNSColor.red, m_basicNSColor.green, m_basicNSColor.blue, m_basicNSColor.alpha})
        mix(std::hash<double>()(component + 0.0));
    mix(std::size_t(m_basicNSColor.space));
    return hash;
}

void QMColor::drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect)
{
    context.setFillColor(qm::Color::white(1));
    context.fillRect(rect);
    // Black below one diagonal and white above it, so a translucent colour shows over both. An
    // opaque colour hides the two, and a fully clear one leaves them as they are.
    qm::BezierPath triangle;
    triangle.moveTo({rect.origin.x, rect.origin.y});
    triangle.lineTo({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height});
    triangle.lineTo({rect.origin.x, rect.origin.y + rect.size.height});
    triangle.closePath();
    context.setFillColor(qm::Color::white(0));
    context.fillPath(triangle);
    context.setFillColor(m_nsColor);
    context.fillRect(rect);
}

qm::Image QMColor::thumbnail()
{
    if (!cachedThumbnail().isNull())
        return cachedThumbnail();
    const qm::Size size = thumbnailSize();
    const qm::Color frame = qm::colorOverColor(thumbnailFrameColor(), m_nsColor);
    qm::Image image = qm::bitmapImageWithSize(size, 2, [this, size, frame](qm::DrawingContext &context) {
        const qm::Rect bounds{{0, 0}, size};
        // The stroke is 1 wide and centred on the oval, so with an inset of 1.5 it covers the band
        // from 1 to 2 inside the bounds and is not cut at the edge.
        const qm::BezierPath oval = qm::BezierPath::oval(bounds.insetBy(1.5, 1.5));
        context.saveGState();
        context.clipToPath(oval);
        drawPreviewInRect(context, bounds);
        // The clip must be gone before the outline is drawn, or the outer half of the stroke would
        // be cut away.
        context.restoreGState();
        context.setLineWidth(1);
        context.setStrokeColor(frame);
        context.strokePath(oval);
    });
    setCachedThumbnail(image);
    return image;
}

double QMColor::matchFitnessBetweenColor1(const qm::Color &color1, const qm::Color &color2)
{
    const qm::Color white = qm::Color::rgb(1, 1, 1, 1), black = qm::Color::rgb(0, 0, 0, 1);
    double sum = 0;
    // Lower means closer, and 0 means no difference. Both colours are laid over white and over
    // black so that a difference in alpha shows in the other components. Hue differences count
    // double before squaring. Opaque white against opaque mid-grey differs by 0.5 in brightness on
    // each ground, which gives sqrt(0.25 + 0.25), about 0.71.
    for (const qm::Color &ground : {white, black}) {
        const qm::Color a = qm::colorOverColor(color1, ground), b = qm::colorOverColor(color2, ground);
        const double dh = a.hue() - b.hue(), ds = a.saturation() - b.saturation();
        const double db = a.brightness() - b.brightness(), da = a.alpha - b.alpha;
        sum += 4 * dh * dh + ds * ds + db * db + da * da;
    }
    return std::sqrt(sum);
}

double QMColor::matchFitnessWithHueBetweenColor1(const qm::Color &color1, const qm::Color &color2)
{
    // Compares the colours as they are, without a ground, and lets hue dominate: a hue difference
    // of 0.1 alone already gives a distance of 1.
    const double dh = 10 * (color1.hue() - color2.hue()), ds = color1.saturation() - color2.saturation();
    const double db = color1.brightness() - color2.brightness(), da = color1.alpha - color2.alpha;
    return std::sqrt(dh * dh + ds * ds + db * db + da * da);
}

void QMColor::getBestOperation(int *operation, double *amount, const qm::Color &base, const qm::Color &derived)
{
    int bestOperation = OperationBrightness;
    double bestAmount = 0;
    double bestDistance = 0;
    bool haveBest = false;
    auto consider = [&](int op, double a, const qm::Color &candidate) {
        const double distance = matchFitnessBetweenColor1(derived, candidate);
        // The first distance that is a number is taken, and later ones must be strictly smaller,
        // so on a tie the earlier candidate wins. For two equal opaque colours that is
        // OperationAlpha with 1, not OperationNone. NaN never wins; if every distance is NaN,
        // brightness with 0 remains.
        if (!haveBest ? !std::isnan(distance) : distance < bestDistance) {
            bestOperation = op;
            bestAmount = a;
            bestDistance = distance;
            haveBest = true;
        }
    };
    // For these four operations the derived colour's own component serves as the amount, as each
    // operation sets that component. OperationShadow is not among the candidates.
    consider(OperationAlpha, derived.alpha, base.withAlpha(derived.alpha));
    consider(OperationHue, derived.hue(), qm::colorWithHueComponent(base, derived.hue()));
    consider(OperationBrightness, derived.brightness(), qm::colorWithBrightnessComponent(base, derived.brightness()));
    consider(OperationSaturation, derived.saturation(), qm::colorWithSaturationComponent(base, derived.saturation()));
    const qm::Color grayBase = qm::colorWithSaturationComponent(base, 0);
    const qm::Color grayDerived = qm::colorWithSaturationComponent(derived, 0);
    // Solves base + (1 - base) * level = derived on the desaturated colours. A grey base of 0.4
    // and a derived 0.7 give 0.3 / 0.6 = 0.5. A base within 0.001 of white would divide by nearly
    // zero, so its level is 0.
    const double highlight = std::fabs(grayBase.red - 1) < 0.001
                                 ? 0
                                 : (grayDerived.red - grayBase.red) / (1 - grayBase.red);
    consider(OperationHighlight, highlight, qm::highlightWithLevel(base, highlight));
    consider(OperationNone, 0, base);
    if (operation)
        *operation = bestOperation;
    if (amount)
        *amount = bestAmount;
}

void QMColor::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMLibraryItem::encodeWithCoder(coder);
    coder.encodeInt(m_operatingSystem, QStringLiteral("operatingSystem"));
    coder.encodeInt(m_operation, QStringLiteral("operation"));
    coder.encodeDouble(m_operationAmount, QStringLiteral("operationAmount"));
    // Written for the archive's sake; initWithCoder() does not read it and goes by the parent it
    // finds.
    coder.encodeBool(isDerived(), QStringLiteral("isDerived"));
    // Nil for a plain colour (its parent is the null item).
    coder.encodeObject(isDerived() ? qm::ArchiveValue(m_parentColor) : qm::ArchiveValue(), QStringLiteral("parentColor"));
    coder.encodeObject(std::make_shared<ArchivedColor>(m_basicNSColor), QStringLiteral("basicNSColor"));
}

QMLibraryItemPtr QMColor::directCopy() const
{
    // Null tells the caller that this shortcut does not apply. The exact type is required because
    // a subclass could have state that is not copied here.
    if (typeid(*this) != typeid(QMColor) || isDerived())
        return nullptr;
    const std::optional<qm::Color> basic = ArchivedColor::colorAsRead(m_basicNSColor);
    if (!basic)
        return nullptr;
    // As initWithCoder reads what encodeWithCoder writes: the amount in single precision,
    // no parent.
    std::shared_ptr<QMColor> copy(new QMColor());
    copy->copyItemStateFrom(*this);
    copy->m_operatingSystem = m_operatingSystem;
    copy->setOperation(m_operation);
    const float amount = float(m_operationAmount);
    copy->setOperationAmount(std::isfinite(amount) ? double(amount) : 0.5);
    copy->setParentColor(QMNullItem::nullItem());
    // Set last, so the closing update() takes the shown colour from the value as an archive would
    // return it.
    copy->setBasicNSColor(*basic);
    return copy;
}

void QMColor::initWithCoder(qm::KeyedUnarchiver &coder)
{
    QMLibraryItem::initWithCoder(coder);
    m_operatingSystem = coder.decodeInt(QStringLiteral("operatingSystem"));
    QMLibraryItemPtr parent = coder.decodeObjectOfClass<QMLibraryItem>(QStringLiteral("parentColor"));
    const QMColor *parentColor = QMColor::asColor(parent);
    // A system colour (or anything that is not a colour) as parent is dropped: the colour
    // loads plain, showing its stored basic colour.
    if (!parentColor || parentColor->isSystem())
        parent = QMNullItem::nullItem();
    // Operation and amount are set before the parent is linked, so setParentColor() computes the
    // derived colour from both in one go.
    setOperation(coder.decodeInt(QStringLiteral("operation")));
    const float amount = coder.decodeFloat(QStringLiteral("operationAmount"));
    setOperationAmount(std::isfinite(amount) ? double(amount) : 0.5);
    setParentColor(parent);
    if (auto basic = coder.decodeObjectOfClass<ArchivedColor>(QStringLiteral("basicNSColor")))
        setBasicNSColor(basic->color());
    else
        update();
}
