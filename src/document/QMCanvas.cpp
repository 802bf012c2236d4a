// The canvas's creation, identity and plain property setters.
#include "document/QMCanvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "document/QMCanvasGraphicDocument.h"
#include "foundation/QMValueBox.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMSymbolProviderID.h"
#include "platform/Logger.h"

double QMCanvas::clampedSize(double size)
{
    if (!std::isfinite(size))
        return 1;
    return std::min(kMaximumCanvasSize, std::max(1.0, std::ceil(size)));
}

double QMCanvas::clampedPosition(double position)
{
    if (!std::isfinite(position))
        return 0;
    return std::round(std::clamp(position, -kMaximumCanvasPosition, kMaximumCanvasPosition));
}

QMCanvas::QMCanvas()
{
    // The key identifies this canvas when setOrigin merges undo steps. A running number is used up
    // once per process, whereas the address of a deleted canvas could come back for a new one. The
    // atomic counter keeps keys distinct across threads.
    static std::atomic<std::uint64_t> serial{0};
    m_key = ++serial;
}

QMCanvas::~QMCanvas()
{
    // Graphics keep a plain pointer to their canvas; a tree that outlives it must not use it.
    // The desk may be going away too: detaching registers nothing with its document.
    m_desk = nullptr;
    // The root group may have been given to another canvas by now, and in that case its pointer
    // must stay as it is.
    if (m_rootGroup && m_rootGroup->canvas() == this)
        m_rootGroup->setCanvas(nullptr);
}

// Applies none of the defaults of initWithDesk, so whoever decodes into this canvas has to supply
// the root group, the desk and the properties.
std::shared_ptr<QMCanvas> QMCanvas::makeForDecoding()
{
    return std::shared_ptr<QMCanvas>(new QMCanvas());
}

// Records the inverse of a change. Setters call it before they assign, while the field still holds
// the old value to capture. The handler receives the canvas as an argument and so needs no
// captured pointer to it. It usually calls the same setter, which registers the opposite step in
// turn.
void QMCanvas::registerUndo(const QString &actionName, std::function<void(QMCanvas &)> handler)
{
    // A canvas with no desk, or whose desk has no document, has no undo manager, and its changes
    // go unrecorded.
    QMUndoManager *undo = undoManager();
    if (!undo)
        return;
    undo->registerUndoWithTarget(self(), std::move(handler));
    if (!actionName.isEmpty())
        undo->setActionName(actionName);
}

// Gives a new canvas its defaults in two stages. Until setDesk runs, fields are assigned directly,
// which announces nothing and records no undo; after it, the setters can reach the document. A
// missing desk or document is reported, yet the set-up continues with a display scale of 1.
void QMCanvas::initWithDesk(QMDesk *desk)
{
    if (!desk)
        qm::Logger::assertFailed(QStringLiteral("i need desk to get document to find out what the current display mode is"));
    else if (!desk->document())
        qm::Logger::assertFailed(QStringLiteral("i need the document to find out what the current display mode is"));
    m_isFlipped = false;
    m_isAvailableAsSymbol = true;
    m_displayScale = (desk && desk->document()) ? desk->document()->scaleAccordingToDisplayMode() : 1;
    m_gridColor = qm::Color::white(0.5);
    m_useBackgroundImage = false;
    m_backgroundColor = qm::Color::white(1);
    m_backgroundImage = qm::Image();
    m_backgroundOffsetX = m_backgroundOffsetY = 0;
    m_bounds = qm::Rect(0, 0, 240, 120);
    // The root group has to exist before the cap positions are set further down, and before
    // anything asks for the origin, which is stored as the group's anchor.
    setRootGroup(QMGroup::groupWithCanvas(this));
    m_selection = GraphicSet();
    m_templateGraphic = nullptr;

    // From here on the setters reach the desk's document.
    setDesk(desk);
    // Needs the desk set just above, because the search for a free name goes through its document.
    setName(nextAvailableName());
    setUsage(1);
    m_enabledMagnets = 0;
    m_layoutMagnetColumnWidth = 100;
    m_layoutMagnetRowHeight = 100;
    m_layoutMagnetGutterWidth = 20;
    m_layoutMagnetGutterHeight = 20;
    m_customLineMagnets.clear();
    // The cap lines start 10 units inside each edge. With the 240 by 120 bounds from above, the
    // top line is at 110 and the right one at 230, so the bounds must be assigned first.
    setCapTopPosition(height() - 10);
    setCapBottomPosition(10);
    setCapLeftPosition(10);
    setCapRightPosition(width() - 10);
    setResizingMode(0);
    setScissorsMode(0);
    setWantsOutletImageCustomization(true);
    setImageCustomizationSelector(0);
    setImageRenderingMode(0);
    setIsBackgroundExported(true);
    setIsExported(true);
    m_exporters = defaultExporters();
}

// Whatever group was active belonged to the previous tree, so the new root becomes the active one.
// The group also gets its pointer back to this canvas, which the destructor clears again.
void QMCanvas::setRootGroup(const QMGroup::Ptr &group)
{
    m_rootGroup = group;
    forgetSymbols();
    m_activeGroup = group.get();
    if (group)
        group->setCanvas(this);
}

void QMCanvas::setDesk(QMDesk *desk)
{
    // The value of originType depends on the target system of the desk's document, so a change of
    // desk can change it even though the origin and orientation stay put.
    willChangeValueForKey(QStringLiteral("originType"));
    m_desk = desk;
    didChangeValueForKey(QStringLiteral("originType"));
    forgetSymbols();
}

QMDocument *QMCanvas::owningDocument() const
{
    return m_desk ? m_desk->document() : nullptr;
}

// A document that is itself a graphic document is returned directly. For any other kind, an
// adapter is created on first use and kept by the canvas, so callers must not delete the pointer
// or hold it longer than the canvas. Without a document the result is null, even if an adapter was
// made earlier.
QMGraphicDocument *QMCanvas::document() const
{
    QMDocument *document = owningDocument();
    if (!document)
        return nullptr;
    if (auto *graphicDocument = dynamic_cast<QMGraphicDocument *>(document))
        return graphicDocument;
    if (!m_graphicDocument)
        m_graphicDocument = std::make_unique<QMCanvasGraphicDocument>(this);
    return m_graphicDocument.get();
}

QMUndoManager *QMCanvas::undoManager() const
{
    QMDocument *document = owningDocument();
    return document ? document->undoManager() : nullptr;
}

// Without a document there is nothing to compare names with, so the plain default name is returned
// and may be the same for several canvases.
QString QMCanvas::nextAvailableName() const
{
    QMDocument *document = owningDocument();
    return document ? document->firstAvailableNameForProposedName(defaultName(), defaultName(), nullptr)
                    : defaultName();
}

bool QMCanvas::isControlStateCanvas() const
{
    return m_desk && m_desk->control() != 0;
}

bool QMCanvas::isUniquelySelected() const
{
    return m_desk && m_desk->singleSelectedCanvas().get() == this;
}

bool QMCanvas::isInSelection() const
{
    if (!m_desk)
        return false;
    for (const auto &canvas : m_desk->selectedCanvases())
        if (canvas.get() == this)
            return true;
    return false;
}

// Holds when this is the only selected canvas and no graphic inside it is selected, so the canvas
// itself is the subject of editing.
bool QMCanvas::isBeingEdited() const
{
    return isUniquelySelected() && m_selection.empty();
}

bool QMCanvas::isRetina() const
{
    // Only a scale of 2 counts, within a small tolerance; 1 and 3 both give false.
    return std::fabs(m_displayScale - 2) < 0.001;
}

// A 240 by 120 canvas at a display scale of 2 measures 480 by 240 pixels. The result is not
// rounded, so a fractional scale can give fractional pixels.
qm::Size QMCanvas::pixelSize() const
{
    return {width() * m_displayScale, height() * m_displayScale};
}

// ---- Name --------------------------------------------------------------------------------------

namespace {

// The magnets are bit flags, here 4 for columns and 2 for rows. Switching on goes through
// enableMagnet because that call deals with the other sets. Switching off clears one bit: from 6,
// turning the columns off leaves 2.
void setLayoutSet(QMCanvas &canvas, int bit, bool on)
{
    if (on)
        canvas.enableMagnet(bit);
    else
        canvas.setEnabledMagnets(canvas.enabledMagnets() & ~bit);
}

} // namespace

// The table that lets properties be read, set and observed by name. It is built once, on first
// use. The keys must match the strings that the setters pass to willChangeValueForKey and
// didChangeValueForKey, or observers miss the change. The identifier is declared as depending on
// the name, which is why setName announces only the name.
const qm::KVClass &QMCanvas::staticKVClass()
{
    static const qm::KVClass cls("QMCanvas", &qm::KVObject::staticKVClass(),
                                 {
                                     qm::kvProperty("name", &QMCanvas::name, &QMCanvas::setName),
                                     qm::kvReadOnly("identifier", &QMCanvas::identifier, {"name"}),
                                     qm::kvProperty("width", &QMCanvas::width, &QMCanvas::setWidth),
                                     qm::kvProperty("height", &QMCanvas::height, &QMCanvas::setHeight),
                                     qm::kvProperty("originType", &QMCanvas::originType, &QMCanvas::setOriginType),
                                     qm::kvCustom<QMCanvas>("isRetina", qm::Value::Type::Bool,
                                                            [](const QMCanvas &c) { return qm::Value(c.isRetina()); }),
                                     qm::kvProperty("isAvailableAsSymbol", &QMCanvas::isAvailableAsSymbol,
                                                    &QMCanvas::setIsAvailableAsSymbol),
                                     qm::kvProperty("usage", &QMCanvas::usage, &QMCanvas::setUsage),
                                     // Announced by setUsage itself.
                                     qm::kvReadOnly("supportsCustomCapInsets", &QMCanvas::supportsCustomCapInsets),
                                     qm::kvProperty("scissorsMode", &QMCanvas::scissorsMode, &QMCanvas::setScissorsMode),
                                     qm::kvProperty("gridColor", &QMCanvas::gridColor, &QMCanvas::setGridColor),
                                     qm::kvProperty("backgroundColor", &QMCanvas::backgroundColor, &QMCanvas::setBackgroundColor),
                                     qm::kvProperty("useBackgroundImage", &QMCanvas::useBackgroundImage,
                                                    &QMCanvas::setUseBackgroundImage),
                                     // The image travels boxed: it is no key-value object.
                                     qm::kvCustom<QMCanvas>(
                                         "backgroundImage", qm::Value::Type::Object,
                                         [](const QMCanvas &c) {
                                             // A null image travels as an empty value, so
                                             // observers can tell "no image" without unboxing
                                             // anything.
                                             return c.backgroundImage().isNull()
                                                        ? qm::Value()
                                                        : QMValueBox<qm::Image>::box(std::make_shared<qm::Image>(c.backgroundImage()));
                                         },
                                         [](QMCanvas &c, const qm::Value &v) {
                                             // An empty value, or one that holds no image, clears
                                             // the background image, which mirrors the getter.
                                             const auto image = QMValueBox<qm::Image>::unbox(v);
                                             c.setBackgroundImage(image ? *image : qm::Image());
                                         }),
                                     qm::kvProperty("backgroundOffsetX", &QMCanvas::backgroundOffsetX,
                                                    &QMCanvas::setBackgroundOffsetX),
                                     qm::kvProperty("backgroundOffsetY", &QMCanvas::backgroundOffsetY,
                                                    &QMCanvas::setBackgroundOffsetY),
                                     qm::kvProperty("layoutMagnetColumnWidth", &QMCanvas::layoutMagnetColumnWidth,
                                                    &QMCanvas::setLayoutMagnetColumnWidth),
                                     qm::kvProperty("layoutMagnetGutterWidth", &QMCanvas::layoutMagnetGutterWidth,
                                                    &QMCanvas::setLayoutMagnetGutterWidth),
                                     qm::kvProperty("layoutMagnetRowHeight", &QMCanvas::layoutMagnetRowHeight,
                                                    &QMCanvas::setLayoutMagnetRowHeight),
                                     qm::kvProperty("layoutMagnetGutterHeight", &QMCanvas::layoutMagnetGutterHeight,
                                                    &QMCanvas::setLayoutMagnetGutterHeight),
                                     // Switching a set of the layout grid on turns the icon figures
                                     // off, as the guides menu does; switching it off leaves the rest.
                                     qm::kvCustom<QMCanvas>(
                                         "isColumnsLayoutMagnetEnabled", qm::Value::Type::Bool,
                                         [](const QMCanvas &c) { return qm::Value(c.isColumnsLayoutMagnetEnabled()); },
                                         [](QMCanvas &c, const qm::Value &on) { setLayoutSet(c, 4, on.toBool()); }),
                                     qm::kvCustom<QMCanvas>(
                                         "isRowsLayoutMagnetEnabled", qm::Value::Type::Bool,
                                         [](const QMCanvas &c) { return qm::Value(c.isRowsLayoutMagnetEnabled()); },
                                         [](QMCanvas &c, const qm::Value &on) { setLayoutSet(c, 2, on.toBool()); }),
                                 });
    return cls;
}

const qm::KVClass &QMCanvas::kvClass() const
{
    return staticKVClass();
}

// Renames the canvas and derives its identifier from the name. The two are assigned between the
// same pair of announcements, so observers of either one see a matching pair.
void QMCanvas::setName(const QString &name)
{
    registerUndo(QStringLiteral("Change Canvas Name"), [old = m_name](QMCanvas &canvas) { canvas.setName(old); });
    // Must be read before the name is assigned, since the document is later given the old ID and
    // the new one together to update what refers to this canvas as a symbol.
    const QMSymbolProviderID::Ptr oldID = symbolProviderID();
    canvasWillChangeInterface();
    canvasWillChangeName();
    willChangeValueForKey(QStringLiteral("name"));
    m_name = name;
    m_identifier = qm::identifierString(name);
    didChangeValueForKey(QStringLiteral("name"));
    canvasDidChangeName();
    if (QMDocument *document = reportingDocument()) {
        document->symbolProviderDidChangeOldID(oldID, symbolProviderID());
    }
    canvasDidChangeInterface();
}

// ---- Bounds, origin, orientation ------------------------------------------------------------

void QMCanvas::setBounds(const qm::Rect &requested)
{
    // Taken before anything changes: the caps are later validated against the rectangle they were
    // placed in.
    const qm::Rect originalControlRect = controlRectInRootGroupSpace();
    const qm::Rect bounds(clampedPosition(requested.origin.x), clampedPosition(requested.origin.y),
                          clampedSize(requested.size.width), clampedSize(requested.size.height));
    const qm::Rect old = m_bounds;
    // One step holds the whole old rectangle. Undoing runs setBounds again, which also moves the
    // origin and the graphics back when the canvas is flipped.
    registerUndo(QStringLiteral("Change Canvas Bounds"), [old](QMCanvas &canvas) { canvas.setBounds(old); });
    canvasWillChangeInterface();
    // A pure move skips the size announcements and the cap validation at the end. Clamped sizes
    // are whole numbers, so the tolerance only absorbs floating-point noise.
    const bool sizeChanged = std::fabs(bounds.size.width - old.size.width) >= 0.001
                             || std::fabs(bounds.size.height - old.size.height) >= 0.001;
    if (sizeChanged) {
        canvasWillChangeSize();
        willChangeValueForKey(QStringLiteral("width"));
        willChangeValueForKey(QStringLiteral("height"));
    }
    m_bounds = bounds;
    if (m_isFlipped) {
        // Graphics keep their distance from the top edge.
        const double dh = bounds.size.height - old.size.height;
        // Going from height 120 to 150 gives dh = 30: an origin at the top edge moves from y 120
        // to 150, and the graphics are shifted by 30 as well. Recording stops meanwhile, because
        // the step registered above already restores all of this.
        QMUndoManager *undo = undoManager();
        if (undo)
            undo->disableUndoRegistration();
        // The setOrigin call below validates the caps too, but at this point the resize is only
        // half done. The flag's earlier value is put back afterwards, so an outer caller that had
        // set it is not overridden.
        const bool disabled = m_disableValidationOfCapLines;
        m_disableValidationOfCapLines = true;
        const qm::Point o = origin();
        setOrigin(qm::Point(o.x, o.y + dh));
        m_disableValidationOfCapLines = disabled;
        moveGraphics(qm::Point(0, dh));
        if (undo)
            undo->enableUndoRegistration();
    }
    if (sizeChanged) {
        didChangeValueForKey(QStringLiteral("height"));
        didChangeValueForKey(QStringLiteral("width"));
        canvasDidChangeSize();
        validateCapPositionsUsingOriginalControlRect(originalControlRect);
    }
    canvasDidChangeInterface();
}

// Goes through setBounds so that clamping, undo and announcements stay in one place, then replaces
// the general action name with a more specific one.
void QMCanvas::setSize(qm::Size size)
{
    setBounds(qm::Rect(position(), size));
    if (QMUndoManager *undo = undoManager())
        undo->setActionName(QStringLiteral("Change Canvas Size"));
}

void QMCanvas::setPosition(qm::Point position)
{
    setBounds(qm::Rect(position, size()));
    if (QMUndoManager *undo = undoManager())
        undo->setActionName(QStringLiteral("Change Canvas Position"));
}

// std::max with 1.0 as its first argument also turns NaN into 1. Further rounding and the upper
// limit come from setBounds.
void QMCanvas::setWidth(double width)
{
    setSize(qm::Size(std::max(1.0, width), height()));
}

void QMCanvas::setHeight(double height)
{
    setSize(qm::Size(width(), std::max(1.0, height)));
}

// The origin has no field of its own: it is the anchor of the root group, or (0, 0) while there is
// no root group.
qm::Point QMCanvas::origin() const
{
    return m_rootGroup ? qm::Point(m_rootGroup->anchorX(), m_rootGroup->anchorY()) : qm::Point();
}

void QMCanvas::moveRootAnchorWithoutMovingShapesTo(qm::Point anchor)
{
    if (!m_rootGroup)
        return;
    // Canvas space is the root group's: its members move against the anchor, so they keep
    // their place on the desk.
    const qm::Point old = origin();
    // With the anchor going from (0, 0) to (0, 120), members move by (0, -120) relative to it,
    // which cancels the shift. The old anchor has to be read before these two calls.
    m_rootGroup->setAnchorX(anchor.x);
    m_rootGroup->setAnchorY(anchor.y);
    m_rootGroup->moveRelativeToAnchorByOffset(qm::Point(old.x - anchor.x, old.y - anchor.y));
}

// Moves the origin without visibly moving the graphics. Requests that are not finite, or that lie
// within 0.001 of the current origin, end before any undo step or announcement is made.
void QMCanvas::setOrigin(qm::Point requested)
{
    const qm::Point old = origin();
    if (!std::isfinite(requested.x) || !std::isfinite(requested.y))
        return;
    if (std::fabs(requested.x - old.x) < 0.001 && std::fabs(requested.y - old.y) < 0.001)
        return;
    // The caps are validated against this rectangle at the end, so it must be taken before the
    // anchor moves.
    const qm::Rect originalControlRect = controlRectInRootGroupSpace();
    // One batch, so the move and the caps that follow it are announced together.
    beginChanges();
    if (QMUndoManager *undo = undoManager()) {
        // The first move of a series registers the origin it started from and marks the series
        // with this canvas's key. Later moves find the mark and register nothing, so a single undo
        // returns to the starting point rather than to the previous small move.
        if (!undo->isCoalescingObject(m_key, QStringLiteral("QMOrigin"))) {
            undo->registerUndoWithTarget(self(), [old](QMCanvas &canvas) { canvas.setOrigin(old); });
            undo->setActionName(QStringLiteral("Move Graphic"));
            undo->coalesceObject(m_key, QStringLiteral("QMOrigin"));
        }
    }
    canvasWillChange();
    willChangeValueForKey(QStringLiteral("originType"));
    // The step registered above restores the origin by itself. Steps recorded by the anchor and
    // its members would apply the same move a second time on undo.
    QMUndoManager *undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    // Half units, so an origin can sit on the centre of an odd-sized canvas; the dragged origin
    // keeps the half unit it snapped to.
    const auto toNearestHalf = [](double c) {
        // Doubling, rounding and halving gives steps of 0.5: 12.3 becomes 24.6, then 25, then
        // 12.5. The limit is applied before the rounding.
        return std::round(2 * std::clamp(c, -kMaximumCanvasPosition, kMaximumCanvasPosition)) / 2;
    };
    moveRootAnchorWithoutMovingShapesTo(qm::Point(toNearestHalf(requested.x), toNearestHalf(requested.y)));
    if (undo)
        undo->enableUndoRegistration();
    didChangeValueForKey(QStringLiteral("originType"));
    canvasDidChange();
    validateCapPositionsUsingOriginalControlRect(originalControlRect);
    // The cap lines follow the move; the step keeps the move's name.
    if (undo && !undo->isUndoing() && !undo->isRedoing())
        undo->setActionName(QStringLiteral("Move Graphic"));
    endChanges();
}

// Turns the y axis over. The undo step is registered first and recording is then switched off, so
// the changes made to the graphics are covered by the one call that flips back.
void QMCanvas::setIsFlipped(bool flipped)
{
    if (flipped == m_isFlipped)
        return;
    registerUndo(QStringLiteral("Change Y Axis Orientation"),
                 [old = m_isFlipped](QMCanvas &canvas) { canvas.setIsFlipped(old); });
    QMUndoManager *undo = undoManager();
    if (undo)
        undo->disableUndoRegistration();
    beginChanges();
    canvasWillChange();
    willChangeValueForKey(QStringLiteral("originType"));
    if (m_rootGroup)
        m_rootGroup->beginFlipnessChange();
    // The default anchors are flipped while m_isFlipped still has its old value, and the flag
    // marks that in-between state. The new orientation is assigned afterwards, before
    // endFlipnessChange runs, so the begin and end calls see different orientations.
    m_isFlippingInProgress = true;
    if (m_rootGroup)
        m_rootGroup->recursiveFlipDefaultAnchors();
    m_isFlipped = flipped;
    m_isFlippingInProgress = false;
    if (m_rootGroup)
        m_rootGroup->endFlipnessChange();
    didChangeValueForKey(QStringLiteral("originType"));
    canvasDidChange();
    endChanges();
    if (undo)
        undo->enableUndoRegistration();
}

// Classifies the origin: 1 is the target system's own corner, 2 the opposite one and 0 anything
// else. On OS X targets 1 means bottom-left with y up, elsewhere it means top-left with y down. A
// corner counts only with its matching orientation, so an origin at (0, 0) on a flipped canvas
// gives 0. Without a document the non-OS X numbering applies.
int QMCanvas::originType() const
{
    QMDocument *document = owningDocument();
    const bool osx = document && QMDocument::isOSXTarget(document->operatingSystem());
    const qm::Point o = origin();
    const bool atZero = std::fabs(o.x) < 0.001 && std::fabs(o.y) < 0.001;
    const bool atTop = std::fabs(o.x) < 0.001 && std::fabs(o.y - height()) < 0.001;
    if (atZero && !m_isFlipped)
        return osx ? 1 : 2;
    if (atTop && m_isFlipped)
        return osx ? 2 : 1;
    return 0;
}

// Translates the type back into an origin and an orientation, using the same numbering as
// originType. Type 2 on an OS X target, for example, puts the origin at (0, height) and flips the
// canvas. Type 0 names no particular corner, so it moves nothing.
void QMCanvas::setOriginType(int originType)
{
    if (originType == this->originType())
        return;
    QMDocument *document = owningDocument();
    const bool osx = document && QMDocument::isOSXTarget(document->operatingSystem());
    beginChanges();
    const bool flip = osx ? originType == 2 : originType == 1;
    const bool unflip = osx ? originType == 1 : originType == 2;
    if (flip || unflip) {
        // setIsFlipped clears this flag itself, except when the orientation is already right and
        // it returns early; the assignment after it covers that case.
        m_isFlippingInProgress = true;
        setOrigin(flip ? qm::Point(0, height()) : qm::Point(0, 0));
        setIsFlipped(flip);
        m_isFlippingInProgress = false;
    }
    // Set last, because the setters called above have given the step names of their own.
    if (QMUndoManager *undo = undoManager())
        undo->setActionName(QStringLiteral("Change Origin"));
    endChanges();
}

// Registers no undo step. Zero, negative and non-finite scales become 1, since pixelSize
// multiplies by this value.
void QMCanvas::setDisplayScale(double scale)
{
    beginChanges();
    canvasWillChangeDisplaySize();
    canvasWillChange();
    willChangeValueForKey(QStringLiteral("isRetina"));
    m_displayScale = std::isfinite(scale) && scale > 0 ? scale : 1;
    didChangeValueForKey(QStringLiteral("isRetina"));
    canvasDidChange();
    canvasDidChangeDisplaySize();
    endChanges();
}

// ---- Background ---------------------------------------------------------------------------------

void QMCanvas::reportEntireContent(bool will)
{
    // Lets the background setters announce both halves with one function. A call with true must be
    // followed by one with false after the field is assigned.
    if (will)
        canvasWillChangeEntireContent();
    else
        canvasDidChangeEntireContent();
}

// Changes the background and also picks a grid colour to go with it, replacing any grid colour set
// before.
void QMCanvas::setBackgroundColor(const qm::Color &color)
{
    registerUndo(QStringLiteral("Change Background Color"),
                 [old = m_backgroundColor](QMCanvas &canvas) { canvas.setBackgroundColor(old); });
    canvasWillChange();
    canvasWillChangeEntireContent();
    willChangeValueForKey(QStringLiteral("backgroundColor"));
    m_backgroundColor = color;
    didChangeValueForKey(QStringLiteral("backgroundColor"));
    const double white = color.convertedTo(qm::ColorSpace::CalibratedWhite).red;
    willChangeValueForKey(QStringLiteral("gridColor"));
    // Dark backgrounds get a light grid and light ones a dark grid, with the result kept between
    // 0.25 and 0.75: white (1) gives 0.25 and black (0) gives 0.75.
    m_gridColor = qm::Color::white((1 - white) * 0.5 + 0.25, 1);
    didChangeValueForKey(QStringLiteral("gridColor"));
    canvasDidChangeEntireContent();
    canvasDidChange();
}

// Besides storing the image, this can enlarge the canvas and switch the image on. Both go through
// their own setters, which register their own undo steps. A null image only clears the field.
void QMCanvas::setBackgroundImage(const qm::Image &image)
{
    registerUndo(QStringLiteral("Change Background Image"),
                 [old = m_backgroundImage](QMCanvas &canvas) { canvas.setBackgroundImage(old); });
    reportEntireContent(true);
    willChangeValueForKey(QStringLiteral("backgroundImage"));
    m_backgroundImage = image;
    didChangeValueForKey(QStringLiteral("backgroundImage"));
    reportEntireContent(false);
    if (!image.isNull()) {
        const qm::Size imageSize = image.size();
        // The canvas grows to fit and never shrinks here, each side on its own: a 300 by 80 image
        // on a 240 by 120 canvas gives 300 by 120.
        if (imageSize.width > width() || imageSize.height > height())
            setSize(qm::Size(std::max(width(), imageSize.width), std::max(height(), imageSize.height)));
        QMUndoManager *undo = undoManager();
        // While undoing or redoing, the image is not switched on automatically, because the toggle
        // has a step of its own that restores its recorded value.
        if (!undo || !(undo->isUndoing() || undo->isRedoing()))
            setUseBackgroundImage(true);
    }
}

void QMCanvas::setBackgroundOffsetX(double offset)
{
    registerUndo(QStringLiteral("Change Background Image Offset"),
                 [old = m_backgroundOffsetX](QMCanvas &canvas) { canvas.setBackgroundOffsetX(old); });
    reportEntireContent(true);
    willChangeValueForKey(QStringLiteral("backgroundOffsetX"));
    m_backgroundOffsetX = offset;
    didChangeValueForKey(QStringLiteral("backgroundOffsetX"));
    reportEntireContent(false);
}

void QMCanvas::setBackgroundOffsetY(double offset)
{
    registerUndo(QStringLiteral("Change Background Image Offset"),
                 [old = m_backgroundOffsetY](QMCanvas &canvas) { canvas.setBackgroundOffsetY(old); });
    reportEntireContent(true);
    willChangeValueForKey(QStringLiteral("backgroundOffsetY"));
    m_backgroundOffsetY = offset;
    didChangeValueForKey(QStringLiteral("backgroundOffsetY"));
    reportEntireContent(false);
}

void QMCanvas::setUseBackgroundImage(bool use)
{
    registerUndo(QStringLiteral("Toggle Background Image"),
                 [old = m_useBackgroundImage](QMCanvas &canvas) { canvas.setUseBackgroundImage(old); });
    reportEntireContent(true);
    willChangeValueForKey(QStringLiteral("useBackgroundImage"));
    m_useBackgroundImage = use;
    didChangeValueForKey(QStringLiteral("useBackgroundImage"));
    reportEntireContent(false);
}

// Unlike the background colour, the grid colour registers no undo step and is announced as an
// interface change rather than a content change.
void QMCanvas::setGridColor(const qm::Color &color)
{
    canvasWillChangeInterface();
    willChangeValueForKey(QStringLiteral("gridColor"));
    m_gridColor = color;
    didChangeValueForKey(QStringLiteral("gridColor"));
    canvasDidChangeInterface();
}

// ---- Usage, symbol availability, layout grid -------------------------------------------------

void QMCanvas::codeGenerationAttributeWillChange()
{
    if (QMDocument *document = reportingDocument())
        document->codeGenerationAttributeWillChange();
}

void QMCanvas::codeGenerationAttributeDidChange()
{
    if (QMDocument *document = reportingDocument())
        document->codeGenerationAttributeDidChange();
}

// Whether custom cap insets are supported follows from the usage, so both keys are announced
// around the one assignment, closing in the reverse order of opening. The document hears of the
// change twice over, as a code generation attribute and as a change of usage.
void QMCanvas::setUsage(int usage)
{
    registerUndo(QStringLiteral("Change Canvas Usage"), [old = m_usage](QMCanvas &canvas) { canvas.setUsage(old); });
    QMDocument *document = reportingDocument();
    codeGenerationAttributeWillChange();
    if (document)
        document->canvasWillChangeUsage(this);
    willChangeValueForKey(QStringLiteral("usage"));
    willChangeValueForKey(QStringLiteral("supportsCustomCapInsets"));
    m_usage = usage;
    didChangeValueForKey(QStringLiteral("supportsCustomCapInsets"));
    didChangeValueForKey(QStringLiteral("usage"));
    if (document)
        document->canvasDidChangeUsage(this);
    codeGenerationAttributeDidChange();
}

void QMCanvas::setIsAvailableAsSymbol(bool available)
{
    registerUndo(QStringLiteral("Change Canvas Symbol Support"),
                 [old = m_isAvailableAsSymbol](QMCanvas &canvas) { canvas.setIsAvailableAsSymbol(old); });
    // Fetched once, so the same document receives both the before and the after call. The property
    // changes even when there is no document to tell.
    QMDocument *document = reportingDocument();
    if (document)
        document->canvasWillChangeAvailabilityAsSymbol(this);
    willChangeValueForKey(QStringLiteral("isAvailableAsSymbol"));
    m_isAvailableAsSymbol = available;
    didChangeValueForKey(QStringLiteral("isAvailableAsSymbol"));
    if (document) {
        // The field already has its new value here, so a document that asks the canvas while
        // updating its symbols gets the current answer.
        if (available)
            document->didAddSymbolProvider(self());
        else
            document->didRemoveSymbolProvider(self());
        document->canvasDidChangeAvailabilityAsSymbol(this);
    }
}

// The grid's sizes stay within what the archive accepts: a column or row below 1 point, or a
// negative gutter, would stall the grid's drawing and its guide list.
#define QM_INTERFACE_SETTER(setter, field, key, actionName, minimum)                               \
    void QMCanvas::setter(double value)                                                           \
    {                                                                                              \
        if (!std::isfinite(value))                                                                 \
            return;                                                                                \
        value = std::clamp(value, double(minimum), 1e6);                                           \
        registerUndo(QStringLiteral(actionName), [old = field](QMCanvas &canvas) { canvas.setter(old); }); \
        canvasWillChangeInterface();                                                               \
        willChangeValueForKey(QStringLiteral(key));                                                \
        field = value;                                                                             \
        didChangeValueForKey(QStringLiteral(key));                                                 \
        canvasDidChangeInterface();                                                                \
    }

// Out-of-range values are adjusted rather than refused: a gutter of -5 becomes 0, a column width
// of 0.2 becomes 1, and the upper limit is 1e6. NaN and infinity are ignored without an undo step.
// The last argument is the minimum, and the key must match the one in staticKVClass.
QM_INTERFACE_SETTER(setLayoutMagnetGutterWidth, m_layoutMagnetGutterWidth, "layoutMagnetGutterWidth", "Change Gutter Width", 0)
QM_INTERFACE_SETTER(setLayoutMagnetGutterHeight, m_layoutMagnetGutterHeight, "layoutMagnetGutterHeight", "Change Gutter Height", 0)
QM_INTERFACE_SETTER(setLayoutMagnetColumnWidth, m_layoutMagnetColumnWidth, "layoutMagnetColumnWidth", "Change Column Width", 1)
QM_INTERFACE_SETTER(setLayoutMagnetRowHeight, m_layoutMagnetRowHeight, "layoutMagnetRowHeight", "Change Row Height", 1)
#undef QM_INTERFACE_SETTER

// ---- Export and code-generation settings -----------------------------------------------------

void QMCanvas::setExporters(const Objects &exporters)
{
    registerUndo(QStringLiteral("Change Canvas Export Settings"),
                 [old = m_exporters](QMCanvas &canvas) { canvas.setExporters(old); });
    QMDocument *document = reportingDocument();
    // The inspector refresh is bracketed around the assignment, so a begin must always be matched
    // by an end on the same document.
    if (document)
        document->beginInspectorRefresh();
    // The list is filtered before it is stored, so the getter may return something other than what
    // was passed in, while undo restores the stored list.
    m_exporters = uniqueExporters(exporters);
    if (document)
        document->endInspectorRefresh();
}

// Only records undo and assigns: neither observers nor the document are told. The same holds for
// setIsBackgroundExported.
void QMCanvas::setIsExported(bool exported)
{
    registerUndo(QStringLiteral("Change Canvas Export Settings"),
                 [old = m_isExported](QMCanvas &canvas) { canvas.setIsExported(old); });
    m_isExported = exported;
}

void QMCanvas::setIsBackgroundExported(bool exported)
{
    registerUndo(QStringLiteral("Change Canvas Export Settings"),
                 [old = m_isBackgroundExported](QMCanvas &canvas) { canvas.setIsBackgroundExported(old); });
    m_isBackgroundExported = exported;
}

#define QM_CODEGEN_SETTER(setter, type, field, actionName)                                        \
    void QMCanvas::setter(type value)                                                             \
    {                                                                                              \
        registerUndo(QStringLiteral(actionName), [old = field](QMCanvas &canvas) { canvas.setter(old); }); \
        codeGenerationAttributeWillChange();                                                       \
        field = value;                                                                             \
        codeGenerationAttributeDidChange();                                                        \
    }

// Each of these setters registers undo, then assigns the field between the two code generation
// notices to the document. No key is announced, as none of the three is in the table of
// staticKVClass.
QM_CODEGEN_SETTER(setWantsOutletImageCustomization, bool, m_wantsOutletImageCustomization,
                  "Change Outlet Customization Setting")
QM_CODEGEN_SETTER(setImageCustomizationSelector, int, m_imageCustomizationSelector,
                  "Change Image Customization Selector")
QM_CODEGEN_SETTER(setImageRenderingMode, int, m_imageRenderingMode, "Change Image Rendering Mode")
#undef QM_CODEGEN_SETTER
