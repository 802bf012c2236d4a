// Control desks: the state canvases of each UIKit control kind, pre-drawn in the platform's
// default look with colours shared through the document's library, and named after the desk.
#include <QStringList>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "platform/BezierPath.h"
#include "platform/Logger.h"

namespace {

using Item = QMDesk::LibraryItemPtr;
using Insets = QMDesk::EdgeInsets;

// Compared with an item's type() in libraryItem, so that an item found under the wanted identifier
// is used only when it is also of the wanted kind.
constexpr int kColorType = 5;
constexpr int kGradientType = 6;
constexpr int kShadowType = 7;

// Passed to the drawing calls where a graphic has no fill, outline, text colour or shadow. The ios
// item methods return a null pointer instead when they cannot supply an item.
Item none()
{
    return QMNullItem::nullItem();
}

qm::Rect rect(double x, double y, double w, double h)
{
    return qm::Rect(x, y, w, h);
}

qm::Size size(double w, double h)
{
    return qm::Size(w, h);
}

qm::Point at(double x, double y)
{
    return qm::Point(x, y);
}

} // namespace

// ---- Library items --------------------------------------------------------------------------

QMDesk::LibraryItemPtr QMDesk::libraryItem(const QString &identifier, int type) const
{
    // Looks in the library first and then among the items added during this set-up. An item of
    // another type under the same identifier does not count: if "baseColor" belongs to a shadow, a
    // colour request goes on to the second search.
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    if (!library)
        return nullptr;
    Item item = library->itemWithIdentifier(identifier);
    if (item && item->type() == type)
        return item;
    // Matches the identifier that was asked for, not the one the item carries, since the two
    // differ for the items kept here.
    for (const auto &[taken, added] : m_itemsAddedDuringSetup)
        if (taken == identifier && added && added->type() == type)
            return added;
    return nullptr;
}

// The library's add calls take only a name, so the new item's identifier may differ from the
// wanted one. Only then is the pair recorded, because otherwise libraryItem finds the item in the
// library itself. Null is passed through unrecorded.
QMDesk::LibraryItemPtr QMDesk::rememberedItem(const QString &identifier, const LibraryItemPtr &item)
{
    if (item && item->identifier() != identifier)
        m_itemsAddedDuringSetup.emplace_back(identifier, item);
    return item;
}

// Finds the colour or adds it. The components count only when it is added: if the document already
// has a "baseColor" that was changed to red, new control desks are drawn in that red and the blue
// given by iosBaseColor is ignored.
QMDesk::LibraryItemPtr QMDesk::iosColor(const QString &identifier, const QString &name, double r, double g, double b,
                                        double a)
{
    if (Item item = libraryItem(identifier, kColorType))
        return item;
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    return library ? rememberedItem(identifier, library->addColorWithName(name, qm::Color::rgb(r, g, b, a))) : nullptr;
}

// Like iosColor, but a new colour is tied to its parent with a highlight operation of the given
// amount. Without a parent nothing is added and the result is null.
QMDesk::LibraryItemPtr QMDesk::iosHighlightOf(const QString &identifier, const QString &name, const Item &parent,
                                              double amount)
{
    if (Item item = libraryItem(identifier, kColorType))
        return item;
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    if (!library || !parent)
        return nullptr;
    // Red stands in until the parent's highlight takes over.
    Item item = library->addColorWithName(name, qm::Color::rgb(1, 0, 0, 1));
    if (auto color = std::dynamic_pointer_cast<QMColor>(item)) {
        color->setParentColor(parent);
        color->setOperation(QMColor::OperationHighlight);
        color->setOperationAmount(amount);
    }
    return rememberedItem(identifier, item);
}

// Finds the shadow or adds one in the library's black. The 0 and the 2.5 are common to all shadows
// made here, so callers vary only the vertical offset and the opacity. Without a black colour
// nothing is added.
QMDesk::LibraryItemPtr QMDesk::iosShadow(const QString &identifier, const QString &name, double yOffset,
                                         double opacity)
{
    if (Item item = libraryItem(identifier, kShadowType))
        return item;
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    if (!library || !library->blackColor())
        return nullptr;
    return rememberedItem(identifier, library->addShadowWithName(name, library->blackColor(), 0, yOffset, 2.5, opacity));
}

// The parent of both the highlighted and the selected colour, and the outline colour of most
// button-like states.
QMDesk::LibraryItemPtr QMDesk::iosBaseColor()
{
    return iosColor(QStringLiteral("baseColor"), QStringLiteral("Base Color"), 0.031, 0.478, 1.0, 1.0);
}

QMDesk::LibraryItemPtr QMDesk::iosHighlightedColor()
{
    // Checked here although iosHighlightOf checks again: its arguments are evaluated first, so
    // without this line iosBaseColor() could add a base colour that an existing highlighted colour
    // does not need.
    if (Item item = libraryItem(QStringLiteral("highlightedColor"), kColorType))
        return item;
    return iosHighlightOf(QStringLiteral("highlightedColor"), QStringLiteral("Highlighted Color"), iosBaseColor(), 0.6);
}

QMDesk::LibraryItemPtr QMDesk::iosSelectedColor()
{
    // The same early check as in iosHighlightedColor, for the same reason. The amount below is 0.2
    // against 0.6 there, so the two colours differ although they share a parent.
    if (Item item = libraryItem(QStringLiteral("selectedColor"), kColorType))
        return item;
    return iosHighlightOf(QStringLiteral("selectedColor"), QStringLiteral("Selected Color"), iosBaseColor(), 0.2);
}

QMDesk::LibraryItemPtr QMDesk::iosTrackColor()
{
    return iosColor(QStringLiteral("trackColor"), QStringLiteral("Track Color"), 0.718, 0.718, 0.718, 1.0);
}

QMDesk::LibraryItemPtr QMDesk::iosKnobShadow()
{
    return iosShadow(QStringLiteral("knobShadow"), QStringLiteral("Knob Shadow"), -1, 0.3);
}

QMDesk::LibraryItemPtr QMDesk::iosSwitchColor()
{
    return iosColor(QStringLiteral("switchColor"), QStringLiteral("Switch Color"), 0.251, 0.816, 0.31, 1.0);
}

QMDesk::LibraryItemPtr QMDesk::iosSwitchStrokeColor()
{
    return iosColor(QStringLiteral("switchStrokeColor"), QStringLiteral("Switch Stroke Color"), 0.866, 0.866, 0.866,
                    1.0);
}

QMDesk::LibraryItemPtr QMDesk::iosSwitchKnobShadow()
{
    return iosShadow(QStringLiteral("switchKnobShadow"), QStringLiteral("Switch Knob Shadow"), -4, 0.25);
}

QMDesk::LibraryItemPtr QMDesk::iosTextFieldBorderColor()
{
    return iosColor(QStringLiteral("textfieldStrokeColor"), QStringLiteral("Textfield Stroke Color"), 0.75, 0.75,
                    0.75, 1.0);
}

QMDesk::LibraryItemPtr QMDesk::iosTextFieldDisabledFillColor()
{
    return iosColor(QStringLiteral("textfieldDisabledFillColor"), QStringLiteral("Textfield Disabled Fill Color"), 0.98,
                    0.98, 0.98, 1.0);
}

// Shared by the toolbar, tab bar, navigation bar and search bar, so changing this one library
// colour affects the desks of all four kinds.
QMDesk::LibraryItemPtr QMDesk::iosToolbarFillColor()
{
    return iosColor(QStringLiteral("toolbarFillColor"), QStringLiteral("Toolbar Fill Color"), 0.502, 0.749, 0.992,
                    1.0);
}

QMDesk::LibraryItemPtr QMDesk::iosSearchFieldDisabledFillColor()
{
    return iosColor(QStringLiteral("searchFieldDisabledColor"), QStringLiteral("Search Field Disabled Color"), 0.825,
                    0.913, 1.0, 1.0);
}

// Black with alpha 0. Together with the bottom colour, black with alpha 0.6, it makes a gradient
// that runs from clear to a dark shade.
QMDesk::LibraryItemPtr QMDesk::iosToolbarShadowGradientTopColor()
{
    return iosColor(QStringLiteral("toolbarShadowGradientTopColor"), QStringLiteral("Toolbar Shadow Gradient Top Color"),
                    0, 0, 0, 0);
}

QMDesk::LibraryItemPtr QMDesk::iosToolbarShadowGradientBottomColor()
{
    return iosColor(QStringLiteral("toolbarShadowGradientBottomColor"),
                    QStringLiteral("Toolbar Shadow Gradient Bottom Color"), 0, 0, 0, 0.6);
}

// Also strokes the back indicator of navigation bar desks, so a change to it is not confined to
// tab bars.
QMDesk::LibraryItemPtr QMDesk::iosTabBarSelectionColor()
{
    return iosColor(QStringLiteral("tabBarSelectionColor"), QStringLiteral("TabBar Selection Color"), 0.256, 0.663, 1.0,
                    1.0);
}

QMDesk::LibraryItemPtr QMDesk::iosMaskColor()
{
    return iosColor(QStringLiteral("maskColor"), QStringLiteral("Mask Color"), 0.5, 0.5, 0.5, 0.5);
}

QMDesk::LibraryItemPtr QMDesk::iosToolbarShadowGradient()
{
    // Comes before the two colours are fetched, so that a document which already has the gradient
    // does not gain stops it has no use for.
    if (Item item = libraryItem(QStringLiteral("toolbarShadowGradient"), kGradientType))
        return item;
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    if (!library)
        return nullptr;
    Item top = iosToolbarShadowGradientTopColor();
    Item bottom = iosToolbarShadowGradientBottomColor();
    // A gradient needs both stops. If either is missing, none is added and the caller receives
    // null.
    if (!top || !bottom)
        return nullptr;
    return rememberedItem(QStringLiteral("toolbarShadowGradient"),
                          library->addGradientWithName(QStringLiteral("Toolbar Shadow Gradient"), top, bottom));
}

QMDesk::LibraryItemPtr QMDesk::iosIconDisabledColor()
{
    return iosColor(QStringLiteral("iconDisabledColor"), QStringLiteral("Icon Disabled Color"), 0.7, 0.7, 0.7, 1.0);
}

// ---- State canvases -------------------------------------------------------------------------

std::shared_ptr<QMCanvas> QMDesk::addCanvasWithSize(qm::Size canvasSize, qm::Point position)
{
    // The canvas gets its flipping, size, position, origin and caps before addCanvas puts it on
    // the desk, so whatever is told of the new canvas finds it set up.
    auto canvas = QMCanvas::canvasWithDesk(this);
    canvas->setIsFlipped(true);
    canvas->setSize(canvasSize);
    canvas->setPosition(position);
    canvas->setUsage(2);
    // The origin lies on the 15-point margin. A canvas of 136 by 60 has it at (15, 45), which
    // leaves 106 by 30 for the control. The rectangles of the set-up methods are measured in that
    // inner area, so a canvas size is the control's size plus 30 each way.
    canvas->setOrigin(qm::Point(15, canvasSize.height - 15));
    canvas->setScissorsMode(3);
    // Only a starting point: addCanvasWithSizeAtPositionWithScissorsInsets replaces all four caps
    // afterwards.
    canvas->setDefaultCapPositions();
    addCanvas(canvas);
    return canvas;
}

std::shared_ptr<QMCanvas> QMDesk::addCanvasWithSizeAtPositionWithScissorsInsets(qm::Size canvasSize,
                                                                                qm::Point position,
                                                                                const EdgeInsets &insets)
{
    // The caps are set one by one once the canvas is on the desk. The set-up methods hand over
    // their bounded sets after the last canvas, so on a new desk these values are not copied to
    // other states. Insets given as {} put all four at zero.
    auto canvas = addCanvasWithSize(canvasSize, position);
    canvas->setCapTopEffectivePosition(insets.top);
    canvas->setCapLeftEffectivePosition(insets.left);
    canvas->setCapBottomEffectivePosition(insets.bottom);
    canvas->setCapRightEffectivePosition(insets.right);
    return canvas;
}

void QMDesk::setupCanvases()
{
    // Kind 0 shares the button's set-up. Each branch creates its canvases, draws in them and fills
    // in the special canvases, which the naming step after the switch relies on.
    switch (m_control) {
    case 0:
    case 1: setupCanvasesForUIButton(); break;
    case 2: setupCanvasesForUIStepper(); break;
    case 3: setupCanvasesForUIProgressView(); break;
    case 4: setupCanvasesForUISwitch(); break;
    case 5: setupCanvasesForUISlider(); break;
    case 6: setupCanvasesForUISegmentedControl(); break;
    case 7: setupCanvasesForUITextField(); break;
    case 8: setupCanvasesForUIToolbar(); break;
    case 9: setupCanvasesForUITabBar(); break;
    case 10: setupCanvasesForUINavigationBar(); break;
    case 11: setupCanvasesForUISearchBar(); break;
    case 12: setupCanvasesForUIBarButtonItem(); break;
    case 13: setupCanvasesForUIBarButtonItemBack(); break;
    default:
        qm::Logger::assertFailed(QStringLiteral("Unknown Control - cannot setup canvases in desk."));
        break;
    }
    // The list serves a single set-up. Kept longer, it would hold on to its items and could hand
    // out one that has since left the library.
    m_itemsAddedDuringSetup.clear();
    // Must follow the switch, because the names are built from the state keys that the set-up
    // methods store.
    syncNamesOfSpecialCanvasesWithDeskName();
}

void QMDesk::setupCanvasesForUIButton()
{
    // The order is top, left, bottom, right, as in EdgeInsets. All three states start with the
    // same insets, as fits canvases that are bound together below.
    const Insets insets{14, 19, 14, 19};
    // Leaves room for a 1-point outline centred on the edge: 0.5 + 105 + 0.5 is 106 and 0.5 + 29 +
    // 0.5 is 30, the inner area of a 136 by 60 canvas. The half-point offset also puts the outline
    // on whole points.
    const qm::Rect bounds = rect(0.5, 0.5, 105, 29);
    auto selected = addCanvasWithSizeAtPositionWithScissorsInsets(size(136, 60), at(0, 0), insets);
    selected->addRectangleWithBounds(bounds, 14, iosSelectedColor(), iosSelectedColor(), 1,
                                     m_document ? m_document->library()->whiteColor() : nullptr, 18);
    auto highlighted = addCanvasWithSizeAtPositionWithScissorsInsets(size(136, 60), at(0, 100), insets);
    highlighted->addRectangleWithBounds(bounds, 14, iosHighlightedColor(), iosBaseColor(), 1, iosBaseColor(), 18);
    auto normal = addCanvasWithSizeAtPositionWithScissorsInsets(size(136, 60), at(0, 200), insets);
    normal->addRectangleWithBounds(bounds, 14, none(), iosBaseColor(), 1, iosBaseColor(), 18);

    setSpecialCanvases({{QStringLiteral("Selected"), selected},
                        {QStringLiteral("Highlighted"), highlighted},
                        {QStringLiteral("Normal"), normal}});
    // Moving a cap line in one state moves it in the other two, so the button stretches alike in
    // each.
    setSetsOfBoundedCanvases({CanvasSet{normal, highlighted, selected}});
}

void QMDesk::setupCanvasesForUIStepper()
{
    setSpecialCanvases({});
}

void QMDesk::setupCanvasesForUIProgressView()
{
    // The bar of 150 by 2 plus the margins gives 180 by 32. The track canvas starts at 62, which
    // leaves 30 points between the two.
    auto progress = addCanvasWithSizeAtPositionWithScissorsInsets(size(180, 32), at(0, 0), {});
    progress->addRectangleWithBounds(rect(0, 0, 150, 2), 0, iosBaseColor(), none(), 1, none(), 0);
    auto track = addCanvasWithSizeAtPositionWithScissorsInsets(size(180, 32), at(0, 62), {});
    track->addRectangleWithBounds(rect(0, 0, 150, 2), 0, iosTrackColor(), none(), 1, none(), 0);

    setSpecialCanvases({{QStringLiteral("Progress"), progress}, {QStringLiteral("Track"), track}});
    // Clears the bounded sets, so the cap lines of progress and track move independently.
    setSetsOfBoundedCanvases({});
}

void QMDesk::setupCanvasesForUISwitch()
{
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    const Item white = library ? library->whiteColor() : nullptr;
    auto on = addCanvasWithSizeAtPositionWithScissorsInsets(size(81, 61), at(0, 0), {});
    on->addRectangleWithBounds(rect(0, 0, 51, 31), 20, iosSwitchColor(), none(), 1, none(), 0);
    // The knob mirrors the one in the Off state. Here its outline ends at 22.5 + 26 + 0.5 = 49, 2
    // points short of the 51-point width; there it starts at 2.5 - 0.5 = 2.
    on->addOvalWithBounds(rect(22.5, 2.5, 26, 26), white, iosSwitchStrokeColor(), 1, iosSwitchKnobShadow());
    auto off = addCanvasWithSizeAtPositionWithScissorsInsets(size(81, 61), at(0, 91), {});
    // Inset by 1 because the outline is 2 points wide: half of it falls outside the rectangle, so
    // the drawn shape covers 51 by 31, the same as the On state, which has no outline.
    off->addRectangleWithBounds(rect(1, 1, 49, 29), 20, white, iosSwitchStrokeColor(), 2, none(), 0);
    off->addOvalWithBounds(rect(2.5, 2.5, 26, 26), white, iosSwitchStrokeColor(), 1, iosSwitchKnobShadow());

    setSpecialCanvases({{QStringLiteral("On"), on}, {QStringLiteral("Off"), off}});
    setSetsOfBoundedCanvases({});
}

void QMDesk::setupCanvasesForUISlider()
{
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    // The two thumbs form a row centred over the tracks: it runs from 11 to 105 + 64 = 169, which
    // leaves 11 points free at either end of the 180-point track canvases.
    auto thumbNormal = addCanvasWithSizeAtPositionWithScissorsInsets(size(64, 64), at(11, 0), {});
    thumbNormal->addOvalWithBounds(rect(3, 3, 28, 28), library ? library->whiteColor() : nullptr, none(), 1,
                                   iosKnobShadow());
    auto thumbHighlighted = addCanvasWithSizeAtPositionWithScissorsInsets(size(64, 64), at(105, 0), {});
    thumbHighlighted->addOvalWithBounds(rect(3, 3, 28, 28), library ? library->grayColor() : nullptr, none(), 1,
                                        iosKnobShadow());
    auto trackMinimum = addCanvasWithSizeAtPositionWithScissorsInsets(size(180, 32), at(0, 94), {});
    // The part before the thumb takes the selected colour, while the rest uses the same track
    // colour as a progress view.
    trackMinimum->addRectangleWithBounds(rect(0, 0, 150, 2), 0, iosSelectedColor(), none(), 1, none(), 0);
    auto trackMaximum = addCanvasWithSizeAtPositionWithScissorsInsets(size(180, 32), at(0, 156), {});
    trackMaximum->addRectangleWithBounds(rect(0, 0, 150, 2), 0, iosTrackColor(), none(), 1, none(), 0);

    setSpecialCanvases({{QStringLiteral("Thumb Normal"), thumbNormal},
                        {QStringLiteral("Thumb Highlighted"), thumbHighlighted},
                        {QStringLiteral("Track Minimum"), trackMinimum},
                        {QStringLiteral("Track Maximum"), trackMaximum}});
}

void QMDesk::setupCanvasesForUISegmentedControl()
{
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    const Item white = library ? library->whiteColor() : nullptr;
    const Insets segmentInsets{5, 5, 5, 5};
    auto selected = addCanvasWithSizeAtPositionWithScissorsInsets(size(225, 59), at(0, 0), segmentInsets);
    // Filled without an outline, so it takes the full 195 by 29. The other two states are outlined
    // and therefore half a point smaller on each side: 0.5 + 194 + 0.5 is again 195.
    selected->addRectangleWithBounds(rect(0, 0, 195, 29), 3, iosBaseColor(), none(), 1, white, 14);
    auto highlighted = addCanvasWithSizeAtPositionWithScissorsInsets(size(225, 59), at(0, 99), segmentInsets);
    highlighted->addRectangleWithBounds(rect(0.5, 0.5, 194, 28), 3, iosHighlightedColor(), iosBaseColor(), 1,
                                        iosBaseColor(), 14);
    auto normal = addCanvasWithSizeAtPositionWithScissorsInsets(size(225, 59), at(0, 198), segmentInsets);
    normal->addRectangleWithBounds(rect(0.5, 0.5, 194, 28), 3, none(), iosBaseColor(), 1, iosBaseColor(), 14);

    // Starts with the whole segments. The loop below adds the dividers to the same map, so they
    // are named after the desk as well.
    CanvasMap states{{QStringLiteral("Selected"), selected},
                     {QStringLiteral("Highlighted"), highlighted},
                     {QStringLiteral("Normal"), normal}};

    // The divider between two segments, keyed by the left segment's state, then the right's.
    const auto fillOf = [&](const QString &state) -> Item {
        if (state == QLatin1String("Selected"))
            return iosBaseColor();
        if (state == QLatin1String("Highlighted"))
            return iosHighlightedColor();
        // Normal gets solid white here, whereas the Normal segment itself is drawn with no fill.
        return white;
    };
    struct Divider {
        const char *left;
        const char *right;
        double x;
        double y;
    };
    // Seven of the nine pairs: two selected or two highlighted neighbours have no entry. The
    // canvases stand in columns at 265, 364 and 463 and in rows at 0, 99 and 198, both 99 apart,
    // which is a 59-point canvas and a gap of 40. The first column begins 40 points after the
    // 225-point segments.
    static const Divider dividers[] = {
        {"Selected", "Normal", 265, 198},      {"Normal", "Normal", 364, 198},
        {"Normal", "Selected", 463, 198},      {"Selected", "Highlighted", 265, 99},
        {"Highlighted", "Selected", 463, 99},  {"Normal", "Highlighted", 265, 0},
        {"Highlighted", "Normal", 463, 0},
    };
    for (const Divider &divider : dividers) {
        const QString left = QString::fromLatin1(divider.left);
        const QString right = QString::fromLatin1(divider.right);
        // The side insets of 14 and 13 leave a stretch of 2 points in the middle of the 29-point
        // inner width, around the dividing line.
        auto canvas = addCanvasWithSizeAtPositionWithScissorsInsets(size(59, 59), at(divider.x, divider.y),
                                                                    Insets{0, 14, 0, 13});
        // Replaces the mode that addCanvasWithSize has just set, so the dividers differ in this
        // from the whole segments.
        canvas->setScissorsMode(0);
        // The two halves meet at 14.5, the middle of the inner area, so their common outline
        // covers 14 to 15. Their outer edges, at -15.5 and 44.5, lie half a point beyond the
        // canvas, which spans -15 to 44. A 1-point outline there stays out of the picture and only
        // the divider shows.
        canvas->addRectangleWithBounds(rect(-15.5, 0.5, 30, 28), 0, fillOf(left), iosBaseColor(), 1, none(), 14);
        canvas->addRectangleWithBounds(rect(14.5, 0.5, 30, 28), 0, fillOf(right), iosBaseColor(), 1, none(), 14);
        // Gives keys such as "Selected / Normal", left segment first. On a desk named "Tab" that
        // canvas is then called "Tab - Selected / Normal".
        states.insertOrAssign(left + QStringLiteral(" / ") + right, canvas);
    }

    setSpecialCanvases(states);
    // Only the whole segments are bound together. The dividers have other insets and would lose
    // them if they joined this set.
    setSetsOfBoundedCanvases({CanvasSet{normal, selected, highlighted}});
}

void QMDesk::setupCanvasesForUITextField()
{
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    const Item black = library ? library->blackColor() : nullptr;
    // Again half a point in from the inner area: 0.5 + 96 + 0.5 is 97, and 127 less the margins is
    // 97 too. Both states use it, so they differ only in their fill.
    const qm::Rect bounds = rect(0.5, 0.5, 96, 29);
    auto normal = addCanvasWithSizeAtPositionWithScissorsInsets(size(127, 60), at(0, 90), {});
    normal->addRectangleWithBounds(bounds, 8, library ? library->whiteColor() : nullptr, iosTextFieldBorderColor(), 1,
                                   black, 14);
    auto disabled = addCanvasWithSizeAtPositionWithScissorsInsets(size(127, 60), at(0, 0), {});
    disabled->addRectangleWithBounds(bounds, 8, iosTextFieldDisabledFillColor(), iosTextFieldBorderColor(), 1, black,
                                     14);

    setSpecialCanvases({{QStringLiteral("Normal"), normal}, {QStringLiteral("Disabled"), disabled}});
    // Normal and Disabled share their cap lines, so an edit in one is carried over to the other.
    setSetsOfBoundedCanvases({CanvasSet{normal, disabled}});
}

void QMDesk::setupCanvasesForUIToolbar()
{
    auto background = addCanvasWithSizeAtPositionWithScissorsInsets(size(350, 74), at(0, 120), {});
    background->addRectangleWithBounds(rect(0, 0, 320, 44), 0, iosToolbarFillColor(), none(), 0, none(), 0);
    auto shadow = addCanvasWithSizeAtPositionWithScissorsInsets(size(350, 74), at(0, 0), {});
    // Has the size of the background, with the gradient in place of the plain fill.
    shadow->addRectangleWithBounds(rect(0, 0, 320, 44), 0, iosToolbarShadowGradient(), none(), 0, none(), 0);

    setSpecialCanvases({{QStringLiteral("Background"), background}, {QStringLiteral("Background Shadow"), shadow}});
    setSetsOfBoundedCanvases({CanvasSet{background, shadow}});
}

void QMDesk::setupCanvasesForUITabBar()
{
    auto background = addCanvasWithSizeAtPositionWithScissorsInsets(size(350, 79), at(0, 120), {});
    background->addRectangleWithBounds(rect(0, 0, 320, 49), 0, iosToolbarFillColor(), none(), 0, none(), 0);
    // The canvas is as tall as the background's, but the gradient fills only the strip from 39 to
    // 49. The top inset of 39 ends where that strip begins.
    auto shadow = addCanvasWithSizeAtPositionWithScissorsInsets(size(350, 79), at(0, 0), Insets{39, 0, 0, 0});
    shadow->addRectangleWithBounds(rect(0, 39, 320, 10), 0, iosToolbarShadowGradient(), none(), 0, none(), 0);
    // Centred over the 350-point canvases: 80 plus half of 190 is 175. The negative position is an
    // ordinary place on the desk's plane.
    auto indicator = addCanvasWithSizeAtPositionWithScissorsInsets(size(190, 69), at(80, -120), Insets{5, 5, 5, 5});
    indicator->addRectangleWithBounds(rect(0, 0, 160, 39), 4, iosTabBarSelectionColor(), none(), 0, none(), 0);

    // No bounded set is made here. The three canvases have different top insets, 0, 39 and 5, and
    // a common set would level them as soon as one was moved.
    setSpecialCanvases({{QStringLiteral("Background"), background},
                        {QStringLiteral("Background Shadow"), shadow},
                        {QStringLiteral("Selection Indicator"), indicator}});
}

void QMDesk::setupCanvasesForUINavigationBar()
{
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    const Item white = library ? library->whiteColor() : nullptr;
    // A chevron with its tip at (40.5, 39.5), half the height of the 79-point canvas, and two arms
    // that each run 15 points across and 15 up or down. The indicator and its mask use this one
    // path, so their shapes coincide.
    qm::BezierPath backIndicator;
    backIndicator.moveTo(at(55.5, 54.5));
    backIndicator.lineTo(at(40.5, 39.5));
    backIndicator.lineTo(at(55.5, 24.5));
    backIndicator.setLineCap(qm::LineCap::Round);

    auto background = addCanvasWithSizeAtPositionWithScissorsInsets(size(350, 79), at(0, 120), {});
    background->addRectangleWithBounds(rect(0, 0, 320, 49), 0, iosToolbarFillColor(), none(), 0, none(), 0);
    auto shadow = addCanvasWithSizeAtPositionWithScissorsInsets(size(350, 79), at(0, 0), {});
    shadow->addRectangleWithBounds(rect(0, 0, 320, 49), 0, iosToolbarShadowGradient(), none(), 0, none(), 0);
    auto indicator = addCanvasWithSizeAtPositionWithScissorsInsets(size(110, 79), at(360, 120), {});
    // The wide white stroke goes in before the narrower coloured one, so that (7 - 5) / 2 = 1
    // point of white shows on each side. In the opposite order the white would cover the colour.
    indicator->addBezierPath(backIndicator, none(), white, 7, none());
    indicator->addBezierPath(backIndicator, none(), iosTabBarSelectionColor(), 5, none());
    auto mask = addCanvasWithSizeAtPositionWithScissorsInsets(size(110, 79), at(360, 0), {});
    // As wide as the white stroke of the indicator, so the mask covers the indicator together with
    // its rim.
    mask->addBezierPath(backIndicator, none(), white, 7, none());

    setSpecialCanvases({{QStringLiteral("Background"), background},
                        {QStringLiteral("Background Shadow"), shadow},
                        {QStringLiteral("Back Indicator"), indicator},
                        {QStringLiteral("Back Indicator Mask"), mask}});
    setSetsOfBoundedCanvases({CanvasSet{background, shadow, indicator, mask}});
}

namespace {

// The clear button's icon: a cross inside a disc, as two closed contours.
qm::BezierPath clearIconPath()
{
    // curveTo takes the end point first and then the two control points. In the first curve the
    // second argument repeats the starting point (24.36, 18.93), which shows the order.
    qm::BezierPath p;
    p.moveTo(at(24.36, 18.93));
    p.curveTo(at(21.54, 21.76), at(24.36, 18.93), at(23, 20.29));
    p.curveTo(at(18.71, 18.93), at(20.07, 20.29), at(18.71, 18.93));
    p.lineTo(at(18, 19.64));
    p.curveTo(at(20.83, 22.46), at(18, 19.64), at(19.36, 21));
    p.curveTo(at(18, 25.29), at(19.36, 23.93), at(18, 25.29));
    p.lineTo(at(18.71, 26));
    p.curveTo(at(21.54, 23.17), at(18.71, 26), at(20.07, 24.64));
    p.curveTo(at(24.36, 26), at(23, 24.64), at(24.36, 26));
    p.lineTo(at(25.07, 25.29));
    p.curveTo(at(22.24, 22.46), at(25.07, 25.29), at(23.71, 23.93));
    p.curveTo(at(25.07, 19.64), at(23.71, 21), at(25.07, 19.64));
    p.lineTo(at(24.36, 18.93));
    p.closePath();
    // The disc is four quarter arcs around (21.5, 22.5) with a radius of about 7.5: the joints lie
    // 5.3 points off the centre in both directions. It runs the opposite way round from the cross,
    // so the cross stays open under the nonzero as well as the even-odd fill rule. Reversing one
    // contour alone would fill it under nonzero.
    p.moveTo(at(26.8, 17.2));
    p.curveTo(at(26.8, 27.8), at(29.73, 20.13), at(29.73, 24.87));
    p.curveTo(at(16.2, 27.8), at(23.87, 30.73), at(19.13, 30.73));
    p.curveTo(at(16.2, 17.2), at(13.27, 24.87), at(13.27, 20.13));
    p.curveTo(at(26.8, 17.2), at(19.13, 14.27), at(23.87, 14.27));
    p.closePath();
    return p;
}

} // namespace

void QMDesk::setupCanvasesForUISearchBar()
{
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    const Item white = library ? library->whiteColor() : nullptr;
    const Item gray = library ? library->grayColor() : nullptr;
    const Item toolbar = iosToolbarFillColor();
    CanvasMap states;
    CanvasSet all;
    // Creates a canvas with zero insets and enters it both in the map that names it and in the set
    // that binds the caps. A canvas made without this helper would miss both. It returns the
    // canvas so that the caller can draw in it at once.
    const auto add = [&](const char *key, double w, double h, double x, double y) {
        auto canvas = addCanvasWithSizeAtPositionWithScissorsInsets(size(w, h), at(x, y), {});
        states.insertOrAssign(QString::fromLatin1(key), canvas);
        all.insert(canvas);
        return canvas;
    };

    add("Background", 350, 74, 0, 120)->addRectangleWithBounds(rect(0, 0, 320, 44), 0, toolbar, none(), 0, none(), 0);
    // The main column goes up in steps of 104, from 120 over 16 and -88 to -504: a canvas height
    // of 74 and a gap of 30.
    add("Scope Bar Background", 350, 74, 0, 16)
        ->addRectangleWithBounds(rect(0, 0, 320, 44), 0, toolbar, none(), 0, none(), 0);
    // With its 1-point outline the field covers whole points, from 7 to 312 across and from 7 to
    // 36 down.
    const qm::Rect field = rect(7.5, 7.5, 304, 28);
    add("Search Field Background", 350, 74, 0, -88)->addRectangleWithBounds(field, 4, white, toolbar, 1, none(), 0);
    add("Search Field Background - Disabled", 350, 74, 0, -192)
        ->addRectangleWithBounds(field, 4, iosSearchFieldDisabledFillColor(), toolbar, 1, none(), 0);
    add("Scope Button - Normal", 350, 74, 0, -296)->addRectangleWithBounds(field, 4, white, toolbar, 1, toolbar, 18);
    add("Scope Button - Selected", 350, 74, 0, -400)->addRectangleWithBounds(field, 4, toolbar, toolbar, 1, white, 18);

    const auto scopeDivider = [&](const char *key, double x, bool leftSelected, bool rightSelected) {
        // The halves meet at 22.5, just past the middle of the 44-point inner width. Their outer
        // edges at -19.5 and 64.5 fall outside the canvas, which spans -15 to 59, so only the
        // dividing line and the horizontal edges are seen. A half that is not selected has no
        // fill.
        auto canvas = add(key, 74, 74, x, -504);
        canvas->addRectangleWithBounds(rect(-19.5, 7.5, 42, 29), 0, leftSelected ? iosBaseColor() : none(),
                                       iosBaseColor(), 1, none(), 14);
        // A filled bar from 22 to 23, exactly where the outlines of the two halves meet.
        canvas->addRectangleWithBounds(rect(22, 8, 1, 28), 0, iosBaseColor(), none(), 1, none(), 14);
        canvas->addRectangleWithBounds(rect(22.5, 7.5, 42, 29), 0, rightSelected ? iosBaseColor() : none(),
                                       iosBaseColor(), 1, none(), 14);
    };
    scopeDivider("Normal / Normal", 0, false, false);
    scopeDivider("Selected / Normal", 138, true, false);
    scopeDivider("Normal / Selected", 276, false, true);

    // The handle starts at the lower right of the ring drawn below, whose bounds run from 15 to 26
    // across and from 16 to 27 down, and goes 3 points outwards on the diagonal.
    qm::BezierPath handle;
    handle.moveTo(at(25, 26));
    handle.lineTo(at(28, 29));
    handle.setLineCap(qm::LineCap::Round);
    auto searchIcon = add("Search Icon - Normal", 74, 74, 380, 120);
    searchIcon->addBezierPath(handle, none(), gray, 3, none());
    searchIcon->addOvalWithBounds(rect(15, 16, 11, 11), none(), gray, 2, none());
    add("Clear Icon - Normal", 74, 74, 484, 120)->addBezierPath(clearIconPath(), gray, none(), 0, none());

    setSpecialCanvases(states);
    // One set holds every canvas of the search bar, dividers and icons included. They all start
    // with zero insets, and moving a cap line in one changes the rest.
    setSetsOfBoundedCanvases({all});
}

void QMDesk::setupCanvasesForUIBarButtonItem()
{
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    const Insets insets{9, 5, 9, 5};
    // The outlined button covers 0 to 44 across and 4 to 40 down, which leaves 4 points free above
    // and below. The top and bottom insets of 9 are those 4 points plus the 5 used at the sides.
    const qm::Rect bounds = rect(0.5, 4.5, 43, 35);
    auto highlighted = addCanvasWithSizeAtPositionWithScissorsInsets(size(74, 74), at(0, 0), insets);
    highlighted->addRectangleWithBounds(bounds, 4, iosHighlightedColor(), iosBaseColor(), 1, iosBaseColor(), 18);
    auto normal = addCanvasWithSizeAtPositionWithScissorsInsets(size(74, 74), at(0, 100), insets);
    normal->addRectangleWithBounds(bounds, 4, iosBaseColor(), iosBaseColor(), 1,
                                   library ? library->whiteColor() : nullptr, 18);

    setSpecialCanvases({{QStringLiteral("Highlighted"), highlighted}, {QStringLiteral("Normal"), normal}});
    setSetsOfBoundedCanvases({CanvasSet{normal, highlighted}});
}

void QMDesk::setupCanvasesForUIBarButtonItemBack()
{
    // A back item has the same states, names and drawing as a plain bar button item, so a change
    // there affects both kinds.
    setupCanvasesForUIBarButtonItem();
}

void QMDesk::syncNamesOfSpecialCanvasesWithDeskName()
{
    // Copied: renaming reaches the document, which may look at the desk meanwhile.
    const CanvasMap special = m_specialCanvases;
    // The state keys supply the second half of each name: desk "Tab" and state "Normal" give "Tab
    // - Normal". An entry without a canvas is passed over.
    for (const auto &[state, canvas] : special) {
        if (!canvas)
            continue;
        const QString proposed = m_name + QStringLiteral(" - ") + qm::stringWithCapitalizedFirstChar(state);
        // Each name is set before the next one is sought, so the document can take it into
        // account. Without a document the proposed name is used unchecked, even if another canvas
        // has it.
        canvas->setName(m_document ? m_document->firstAvailableNameForProposedName(proposed, proposed, nullptr)
                                   : proposed);
    }
}

// ---- Document --------------------------------------------------------------------------------

std::shared_ptr<QMDesk> QMDocument::addNewDeskForControl(int control)
{
    // The bracket encloses the desk's creation as well as the two setters, so that the new desk,
    // the longer list and the new selection belong to one group of changes. Every beginChanges
    // needs its endChanges.
    beginChanges();
    auto desk = QMDesk::deskWithDocument(this, control);
    // Works on a copy and hands it to setDesks, so the document's list changes only through its
    // setter.
    DeskList desks = m_desks;
    desks.push_back(desk);
    setDesks(desks);
    // Comes after setDesks, so that the desk is already in the list when it becomes the selected
    // one.
    setSelectedDesk(desk);
    endChanges();
    return desk;
}
