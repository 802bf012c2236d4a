/*
 * Keeps the theme's colours, gradients and shadows in function-local statics, each filled at its
 * first request and then handed out by reference. A derived entry calls the functions of its bases
 * inside its own initialiser, so one request builds the whole chain beneath it. Entries must
 * therefore not depend on each other in a circle, since re-entering the initialisation of a static
 * is undefined. Colour slots also register under the address of their function, which is how
 * setColor finds the slot to replace. One mutex guards that registry and is not held while an
 * entry's value is evaluated.
 */
#include "theme/QMStyle.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/GradientAdditions.h"
#include "foundation/ShadowAdditions.h"

using namespace qm;

namespace {

// The platform's named colours that the theme uses.
Color whiteColor() { return Color::white(1); }
Color grayColor() { return Color::white(0.5); }
Color blueColor() { return Color::rgb(0, 0, 1); }
Color magentaColor() { return Color::rgb(1, 0, 1); }
// Alpha 0 makes this fully transparent; the cross gradients use it as their end colour to fade
// out.
Color clearColor() { return Color::white(0, 0); }
Color keyboardFocusIndicatorColor() { return Color::rgb(0.231, 0.6, 0.988, 0.5); }
Color selectedTextBackgroundColor() { return Color::rgb(0.643, 0.804, 1); }

// Components are fractions from 0 to 1. Byte values are written as 14 / 255.0, about 0.055;
// without the decimal point the integer division would give 0.
Color rgb(double r, double g, double b, double a = 1) { return Color::rgb(r, g, b, a); }
// Names the colour space explicitly instead of taking the default of Color::white, which the grey
// helpers above use.
Color deviceWhite(double w, double a = 1) { return Color::white(w, a, ColorSpace::DeviceWhite); }
// Levels compound when entries build on each other: pointOffColor is strokeOnColor highlighted by
// 0.5 and the result highlighted again by 0.8.
Color highlighted(const Color &c, double level) { return c.highlightWithLevel(level); }
// The same chaining applies here: buttonBottomColorHighlited is the control base colour shadowed
// by 0.2, then by 0.7.
Color shadowed(const Color &c, double level) { return c.shadowWithLevel(level); }
// Replaces the brightness alone and carries hue, saturation and alpha over, so pngStrokeColor is
// pngBColor at brightness 0.6.
Color hueOf(const Color &c, double brightness) { return Color::hsb(c.hue(), c.saturation(), brightness, c.alpha); }
// Gives two colours without explicit stops; entries that need their own positions, such as
// segmentIconOffGradient with 0 and 0.99, call gradientWithColors instead.
Gradient gradient(const Color &a, const Color &b) { return gradientWithColor1(a, b); }
// The numbers are horizontal offset, vertical offset and blur, in that order: dropInnerShadow
// passes 0.1, -2.1 and 4.7, an offset of (0.1, -2.1) with a blur of 4.7.
Shadow shadow(const Color &c, double dx, double dy, double blur) { return shadowWithColor(c, Size{dx, dy}, blur); }

// One process-wide slot of an entry. Its object lives until the process ends; a colour
// slot can be given another colour, and the replaced one is kept so that references and
// entries built from it stay valid.
template <class T>
class Slot {
public:
    // Adopts an existing object instead of copying it, so two slots can hand out the same address,
    // as tableViewRowA does with underlayColor. The pointer must not be null, because get()
    // dereferences it unchecked.
    explicit Slot(std::shared_ptr<const T> object) : m_object(std::move(object)) {}
    explicit Slot(const T &value) : m_object(std::make_shared<const T>(value)) {}
    // The reference is to the held object, not to the slot, so one obtained before a replace goes
    // on showing the old value.
    const T &get() const { return *m_object; }
    std::shared_ptr<const T> shared() const { return m_object; }
    void replace(const T &value)
    {
        // The old object must be stored before m_object is reassigned, since the slot may be its
        // only owner. This also allows value to refer to the slot's own current object: it stays
        // alive while it is copied.
        retired().push_back(m_object);
        m_object = std::make_shared<const T>(value);
    }

private:
    // One list for each type T, shared by all slots of that type. It only grows, by one object per
    // replacement.
    static std::vector<std::shared_ptr<const T>> &retired()
    {
        static std::vector<std::shared_ptr<const T>> objects;
        return objects;
    }
    std::shared_ptr<const T> m_object;
};

// A function-local static exists from its first use, so entries can be requested while other
// static objects are still being initialised, whatever the order of the source files.
std::mutex &colorSlotsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Maps an entry's function address to its slot. The plain pointers stay usable because the slots
// are statics inside the entry functions and are not moved or freed while the program runs.
std::map<QMStyle::ColorEntry, Slot<Color> *> &colorSlots()
{
    static std::map<QMStyle::ColorEntry, Slot<Color> *> entrySlots;
    return entrySlots;
}

// A colour slot that the setter can find by its entry.
struct ColorSlot : Slot<Color> {
    // V is either a Color, which the base copies into a new object, or a shared pointer to one,
    // which the base adopts. The template lets QM_COLOR accept both forms.
    template <class V>
    ColorSlot(QMStyle::ColorEntry entry, const V &value) : Slot<Color>(value)
    {
        // The value has been evaluated by now, so any base entries requested in it have already
        // registered and released the mutex. Locking earlier would deadlock: building
        // buttonTopColor first builds inspectorControlBaseColor, which takes this same
        // non-recursive mutex.
        std::lock_guard<std::mutex> lock(colorSlotsMutex());
        colorSlots()[entry] = this;
    }
};

// Finds the slot behind a colour entry, building the entry first if need be. The call to the entry
// has to come before the lock, because a first call runs the ColorSlot constructor, which locks
// the same mutex. The result is null for a function that has the right signature but registered no
// slot.
Slot<Color> *slotOf(QMStyle::ColorEntry entry)
{
    entry(); // fills the slot on first use
    std::lock_guard<std::mutex> lock(colorSlotsMutex());
    auto it = colorSlots().find(entry);
    return it == colorSlots().end() ? nullptr : it->second;
}

} // namespace

// Each entry's value is evaluated once, at its first request, inside the initialiser of its
// slot; entries named in the value are requested left to right as they stand there.
#define QM_COLOR(name, value)                                                                                    \
    const Color &QMStyle::name()                                                                                 \
    {                                                                                                            \
        static ColorSlot slot(&QMStyle::name, value);                                                           \
        return slot.get();                                                                                       \
    }
// Gradient slots are constant and not registered, so setColor can't reach them. A gradient takes
// its colours as they are at its first request: replacing buttonTopColor before buttonGradient is
// first requested changes the gradient, replacing it afterwards does not.
#define QM_GRADIENT(name, value)                                                                                 \
    const Gradient &QMStyle::name()                                                                              \
    {                                                                                                            \
        static const Slot<Gradient> slot(value);                                                                 \
        return slot.get();                                                                                       \
    }
// Shadows follow the same rule as gradients: a shadow keeps the colour its base entry had at the
// shadow's first request.
#define QM_SHADOW(name, value)                                                                                   \
    const Shadow &QMStyle::name()                                                                                \
    {                                                                                                            \
        static const Slot<Shadow> slot(value);                                                                   \
        return slot.get();                                                                                       \
    }

// The order of calls matters for dependent entries. If underlayColor is replaced before
// tableViewRowA is first requested, the row adopts the new object; if it is replaced later, the
// row keeps the old one and the two entries no longer share an object. A null entry is ignored.
void QMStyle::setColor(ColorEntry entry, const Color &color)
{
    if (!entry)
        return;
    // slotOf builds the entry with its default value first, so even a colour set before any
    // request goes through replace, and the default joins the retired objects.
    if (Slot<Color> *slot = slotOf(entry))
        slot->replace(color);
}

// Canvas interaction.
QM_COLOR(selectedGraphicOutlineColor, rgb(14 / 255.0, 174 / 255.0, 240 / 255.0))
QM_COLOR(controlPointFillColor, whiteColor())
QM_COLOR(controlPointStrokeColor, grayColor())
QM_COLOR(selectedControlPointStrokeColor, rgb(14 / 255.0, 174 / 255.0, 240 / 255.0))
QM_COLOR(ghostControlPointStrokeColor, magentaColor())
QM_COLOR(originFillColor, whiteColor())
QM_COLOR(originStrokeColor, rgb(14 / 255.0, 174 / 255.0, 240 / 255.0))
QM_COLOR(rotationStrokeColor, rgb(35 / 255.0, 205 / 255.0, 45 / 255.0))
QM_COLOR(selectionRectangleFillColor, blueColor().withAlpha(0.2))
QM_COLOR(selectionRectangleStrokeColor, blueColor().withAlpha(0.8))

// Buttons and light controls.
QM_COLOR(inspectorControlBaseColor, rgb(0.73, 0.73, 0.75))
QM_COLOR(buttonTopColor, highlighted(inspectorControlBaseColor(), 0.2))
QM_COLOR(buttonBottomColor, shadowed(inspectorControlBaseColor(), 0.2))
QM_COLOR(buttonTopColorHighlited, shadowed(buttonTopColor(), 0.65))
QM_COLOR(buttonBottomColorHighlited, shadowed(buttonBottomColor(), 0.7))
QM_GRADIENT(buttonGradient, gradient(buttonTopColor(), buttonBottomColor()))
QM_GRADIENT(buttonGradientHighlighted, gradient(buttonTopColorHighlited(), buttonBottomColorHighlited()))
QM_COLOR(headerButtonTop, rgb(0.85, 0.85, 0.85))
QM_COLOR(headerButtonBottom, rgb(0.63, 0.63, 0.63))
QM_GRADIENT(headerGradient, gradient(headerButtonTop(), headerButtonBottom()))
QM_COLOR(headerText, rgb(0.28, 0.28, 0.28))
QM_COLOR(innerShadowColorLight, rgb(1, 1, 1))
QM_SHADOW(highlightInnerShadow, shadow(innerShadowColorLight(), 0, -1, 2))
QM_COLOR(controlTextShadowColor, rgb(0.26, 0.27, 0.31))
QM_SHADOW(controlButtonShadow, shadow(controlTextShadowColor(), 0, -1, 1))
QM_SHADOW(sliderKnobShadow, shadow(controlTextShadowColor(), 0, -1, 0))
QM_COLOR(textFieldInnerShadowColor, rgb(0.1, 0.1, 0.1, 0.5))
QM_SHADOW(buttonInnerShadow, shadow(textFieldInnerShadowColor(), 0, 0, 4))
QM_COLOR(textFieldBkgColor, rgb(0.62, 0.63, 0.63, 0.46))
QM_COLOR(controlBorder, rgb(0.15, 0.15, 0.15, 0.75))
QM_COLOR(symbolColor, rgb(0, 0, 0, 0.7))
QM_COLOR(popUpTextColor, rgb(0, 0, 0, 0.8))
QM_COLOR(controlWhiteColor, deviceWhite(220 / 255.0))
QM_COLOR(controlHighliteOutlineColor, deviceWhite(68 / 255.0))
QM_COLOR(separatorColor, rgb(1, 1, 1, 0.15))
QM_COLOR(verticalSeparator, rgb(0, 0, 0, 0.3))
QM_SHADOW(verticalSeparatorShadow, shadow(whiteColor(), 0, -1, 0))

// Backgrounds, disclosure triangles and symbols.
QM_COLOR(underlayColor, rgb(0.39, 0.42, 0.47))
QM_COLOR(tableViewRowA, slotOf(&QMStyle::underlayColor)->shared())
QM_COLOR(tableViewRowB, shadowed(tableViewRowA(), 0.06))
QM_COLOR(tableViewSelectionColor1, highlighted(keyboardFocusIndicatorColor(), 0.1))
QM_GRADIENT(tableViewSelectionGradient, gradient(tableViewSelectionColor1(), shadowed(keyboardFocusIndicatorColor(), 0.1)))
QM_COLOR(disclosureColor1, rgb(0.87, 0.87, 0.87))
QM_COLOR(disclosureColor2, rgb(0.84, 0.84, 0.84))
QM_GRADIENT(outlineIconGradient, gradient(disclosureColor1(), disclosureColor2()))
QM_GRADIENT(toolbarIconGradient, gradient(rgb(0.95, 0.95, 0.95), rgb(0.74, 0.74, 0.74)))
QM_SHADOW(iconInnerShadow, shadow(whiteColor(), 0, -1, 1))

// Inspector editors.
QM_COLOR(colorGradientButton, rgb(0.814, 0.814, 0.814))
QM_COLOR(tickersColor, deviceWhite(180 / 255.0))
QM_COLOR(gradientFrameColor, deviceWhite(141 / 255.0))
QM_COLOR(crossColor, deviceWhite(0.5, 0.1))
QM_GRADIENT(crossGradient, gradientWithColors({crossColor(), clearColor()}, {0, 1}))
QM_GRADIENT(crossGradientDarker, gradientWithColors({shadowed(crossColor(), 0.1), clearColor()}, {0, 1}))
QM_GRADIENT(crossGradientMoreDarker, gradientWithColors({shadowed(crossColor(), 0.4), clearColor()}, {0, 1}))
QM_COLOR(shadowRingColor, rgb(0.496, 0.107, 0.341))
QM_COLOR(strokeOnColor, rgb(0.17, 0.17, 0.17))
QM_COLOR(strokeOffColor, highlighted(strokeOnColor(), 0.5))
QM_COLOR(pointOffColor, highlighted(strokeOffColor(), 0.8))
QM_COLOR(offUp, rgb(0.3, 0.3, 0.3))
QM_COLOR(offDown, shadowed(offUp(), 0.4))
QM_GRADIENT(segmentIconOffGradient, gradientWithColors({offUp(), offDown()}, {0, 0.99}))
QM_COLOR(segmentedShadowColorBasic, rgb(0, 0, 0, 0.2))
QM_SHADOW(segmentedIconShadow, shadow(segmentedShadowColorBasic(), 0, -1, 0))
QM_COLOR(segmentedIconShadowInnerOffColor, rgb(0.25, 0.25, 0.25))
QM_SHADOW(segmentedIconShadowInnerOff, shadow(segmentedIconShadowInnerOffColor(), 0, -1, 1))
QM_COLOR(pickerRingColor, rgb(0.4, 0.4, 0.4))
QM_SHADOW(pickerRingShadow, shadow(pickerRingColor(), 0, 0, 2))
QM_COLOR(numberViewBackgroundColor, selectedTextBackgroundColor())
QM_COLOR(numberViewStrokeColor, rgb(0.638, 0.638, 0.638))
QM_COLOR(numberViewShadowColor, rgb(0.716, 0.716, 0.716))
QM_SHADOW(numberViewInnerShadow, shadow(numberViewShadowColor(), 0, -1, 3))

// Library items and the catalog.
QM_COLOR(thumbnailFrame, rgb(0, 0, 0, 0.525))
QM_COLOR(dropBaseColor, rgb(0.5, 0.5, 0.5))
QM_SHADOW(dropInnerShadow, shadow(highlighted(dropBaseColor(), 0.3).withAlpha(0.65), 0.1, -2.1, 4.7))
QM_SHADOW(symbolEdgeShadow, shadow(whiteColor(), 0.1, -1.1, 0))
QM_COLOR(symbolHighlightColor, rgb(0.26, 0.52, 0.92))

// Generated artwork.
QM_COLOR(blueCursorColor, rgb(0.13, 0.25, 0.49))
QM_SHADOW(cursorButtonShadow, shadow(controlTextShadowColor(), 0, -1, 2))
QM_COLOR(penCursorColor, rgb(0.104, 0.104, 0.104))
QM_COLOR(penCursorHandleGradientMid, rgb(0.333, 0.333, 0.333))
QM_COLOR(penCursorTipGradientTop, rgb(0.849, 0.834, 0.834))
QM_GRADIENT(penCursorHandleGradient,
            gradientWithColors({penCursorColor(), penCursorHandleGradientMid(), penCursorColor()}, {0, 0.5, 1}))
// The fourth stop at 0.4 after one at 0.5 is what the artwork was drawn with; the stops go
// to the gradient as listed.
QM_GRADIENT(penCursorPinGradient,
            gradientWithColors({penCursorTipGradientTop(), rgb(0.925, 0.917, 0.917), whiteColor(),
                                rgb(0.925, 0.917, 0.917), penCursorTipGradientTop()},
                               {0, 0.4, 0.5, 0.4, 1}))
QM_COLOR(chipShadowBackgroundColor, rgb(0.4, 0.4, 0.4))
QM_COLOR(chipInnerColor, rgb(0.85, 0.85, 0.85))
QM_COLOR(chipInnerColor2, rgb(230 / 255.0, 230 / 255.0, 230 / 255.0))
QM_GRADIENT(chipVerticalInnerGradient,
            gradientWithColors({chipInnerColor(), chipInnerColor2(), whiteColor()}, {0, 0.38, 1}))
QM_SHADOW(chipShadow, shadow(chipShadowBackgroundColor(), 0, 0, 4))
QM_SHADOW(chipFrameShadow, shadow(chipShadowBackgroundColor(), 0, 0, 2))
QM_COLOR(textIconColor, rgb(0, 0, 0, 0.7))
QM_COLOR(innerShadowColor, rgb(1, 1, 1, 0.429))
QM_SHADOW(iconTextShadow, shadow(innerShadowColor(), 0, -1, 1))
QM_COLOR(iconShadowColor, rgb(0, 0, 0, 0.5))
QM_SHADOW(iconShadow, shadow(iconShadowColor(), 0, 0, 2))
QM_COLOR(pageTColor, rgb(0.62, 0.62, 0.62))
QM_COLOR(pageBColor, rgb(1, 1, 1))
QM_GRADIENT(pageGradient, gradient(pageTColor(), pageBColor()))
QM_COLOR(srcTColor, rgb(0.89, 0.89, 0.89))
QM_COLOR(srcBColor, rgb(0.547, 0.547, 0.547))
QM_GRADIENT(srcGradient, gradient(srcTColor(), srcBColor()))
QM_COLOR(srcStrokeColor, rgb(0.368, 0.368, 0.368))
QM_COLOR(svgTColor, rgb(1, 0.624, 0))
QM_COLOR(svgBColor, highlighted(svgTColor(), 0.3))
QM_GRADIENT(svgGradient, gradient(svgTColor(), svgBColor()))
QM_COLOR(pngTColor, rgb(0.292, 0.48, 0.682))
QM_COLOR(pngBColor, highlighted(pngTColor(), 0.3))
QM_GRADIENT(pngGradient, gradient(pngTColor(), pngBColor()))
QM_COLOR(pngStrokeColor, hueOf(pngBColor(), 0.6))
QM_COLOR(pdfTColor, rgb(0.954, 0.172, 0.172))
QM_COLOR(pdfBColor, highlighted(pdfTColor(), 0.3))
QM_GRADIENT(pdfGradient, gradient(pdfTColor(), pdfBColor()))
QM_COLOR(tiffTColor, rgb(0.392, 0.65, 0.006))
QM_COLOR(tiffBColor, highlighted(tiffTColor(), 0.3))
QM_GRADIENT(tiffGradient, gradient(tiffTColor(), tiffBColor()))
