// The canvas's keyed archive. Documents come from outside: every number is checked before it
// reaches the model, and what cannot be a canvas is an ArchiveError.
#include <algorithm>
#include <cmath>

#include "document/QMCanvas.h"
#include "foundation/StringAdditions.h"
#include "graphics/handles/QMStaticMagnetLine.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "graphics/QMSymbol.h"
#include "library/ArchivedColor.h"
#include "library/QMLibrary.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchivedRecord.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {
// Upper end for the magnet column, row and gutter sizes: layoutValue turns a stored 5e7 into 1e6
// instead of refusing it.
constexpr double kMaximumLayoutValue = 1e6;

// Ends the decoding with an ArchiveError that names the key, so callers need no return path after
// it.
[[noreturn]] void damagedValue(const QString &key)
{
    throw qm::ArchiveError(QStringLiteral("The canvas value for \"%1\" is not a finite number.").arg(key));
}

// Must run before any std::clamp. Comparisons with NaN are false, so clamp would hand NaN through,
// and it would quietly turn an infinity into the limit. Here both end the load.
double finite(double value, const QString &key)
{
    if (!std::isfinite(value))
        damagedValue(key);
    return value;
}

// A missing key gives the fallback as it is, without clamping. A stored number that is finite but
// too large is moved to the nearer limit, while NaN or infinity throws.
double coordinate(qm::KeyedUnarchiver &coder, const QString &key, double fallback)
{
    if (!coder.containsValueForKey(key))
        return fallback;
    const double limit = QMCanvas::kMaximumCanvasPosition;
    return std::clamp(finite(coder.decodeDouble(key), key), -limit, limit);
}

// Works like coordinate, but with a lower end chosen by the caller: with a minimum of 1, a stored
// 0 or -5 becomes 1 and 2e6 becomes 1e6. The minimum must not exceed kMaximumLayoutValue, since
// std::clamp needs ordered limits.
double layoutValue(qm::KeyedUnarchiver &coder, const QString &key, double fallback, double minimum)
{
    if (!coder.containsValueForKey(key))
        return fallback;
    return std::clamp(finite(coder.decodeDouble(key), key), minimum, kMaximumLayoutValue);
}

// The presence test keeps a stored false apart from a missing key, which matters because several
// flags fall back to true.
bool boolean(qm::KeyedUnarchiver &coder, const QString &key, bool fallback)
{
    return coder.containsValueForKey(key) ? coder.decodeBool(key) : fallback;
}

// Same presence test for integers: usage falls back to 1, so a stored 0 must not be taken for a
// missing key.
int integer(qm::KeyedUnarchiver &coder, const QString &key, int fallback)
{
    return coder.containsValueForKey(key) ? coder.decodeInt(key) : fallback;
}

// All four numbers are checked before any is clamped. The key serves only the error text, because
// the same check covers both "bounds" and the older "size".
qm::Rect sanitizedBounds(const qm::Rect &r, const QString &key)
{
    for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height})
        finite(v, key);
    return qm::Rect(QMCanvas::clampedPosition(r.origin.x), QMCanvas::clampedPosition(r.origin.y),
                    QMCanvas::clampedSize(r.size.width), QMCanvas::clampedSize(r.size.height));
}

// Objects whose classes come with later subsystems (guides, exporters): kept as they are.
QMCanvas::Objects decodeObjects(qm::KeyedUnarchiver &coder, const QString &key)
{
    QMCanvas::Objects objects;
    const qm::ArchiveValue value = coder.decodeObject(key);
    // A nil value, as opposed to an array, means an empty list and not an error.
    if (value.isNil())
        return objects;
    // Entries for which toObject gives null are skipped, so the returned list holds no null
    // pointers.
    for (const auto &item : value.toArray())
        if (auto object = item.toObject())
            objects.push_back(std::move(object));
    return objects;
}

// The caller picks the container: line magnets go out as an array, exporters as a set.
// decodeObjects reads both through toArray.
qm::ArchiveValue encodeObjects(const QMCanvas::Objects &objects, bool asSet)
{
    qm::ArchiveValue::Array items;
    for (const auto &object : objects)
        items.emplace_back(object);
    return asSet ? qm::ArchiveValue::set(std::move(items)) : qm::ArchiveValue::array(std::move(items));
}
} // namespace

// Registers the classes a canvas archive can refer to, and the canvas itself last. Among the
// exporter records, a superclass is registered ahead of the classes that name it, so keep that
// order when adding one.
void QMCanvas::registerArchiveClasses()
{
    ArchivedColor::registerArchiveClass();
    QMLibrary::registerArchiveClasses();
    QMStandardLibraryItemMaker::registerArchiveClasses();
    QMGroup::registerArchiveClasses();
    QMFrame::registerArchiveClasses();
    QMSymbol::registerArchiveClasses();
    QMPathGraphic::registerArchiveClasses();
    QMRectangle::registerArchiveClasses();
    QMOval::registerArchiveClasses();
    QMRoundedRectangle::registerArchiveClasses();
    QMBezier::registerArchiveClasses();
    QMStar::registerArchiveClasses(); // and polygons
    QMStaticMagnetLine::registerArchiveClasses(); // guides
    // Exporters come with a later layer: until it registers their classes, their records are
    // kept and written back. Classes it registered stay registered.
    const auto keepRecords = [](const QString &className, const QString &superclassName) {
        if (!qm::ArchiveClassRegistry::isRegistered(className))
            qm::ArchivedRecord::registerClass(className, superclassName);
    };
    keepRecords(QStringLiteral("QMCanvasExporter"), QStringLiteral("NSObject"));
    keepRecords(QStringLiteral("QMCanvasExporterBitmap"), QStringLiteral("QMCanvasExporter"));
    for (const char *bitmap : {"QMCanvasExporterPNG", "QMCanvasExporterTIFF", "QMCanvasExporterGIF"})
        keepRecords(QString::fromLatin1(bitmap), QStringLiteral("QMCanvasExporterBitmap"));
    for (const char *other : {"QMCanvasExporterPDF", "QMCanvasExporterSVG"})
        keepRecords(QString::fromLatin1(other), QStringLiteral("QMCanvasExporter"));
    keepRecords(QStringLiteral("QMCanvasExporterSequence"), QStringLiteral("NSObject"));
    keepRecords(QStringLiteral("QMCanvasExporterSequenceGIF"), QStringLiteral("QMCanvasExporterSequence"));
    // The factory supplies the blank canvas that initWithCoder then fills; copyOfCanvas starts
    // from the same kind of blank.
    qm::ArchiveClassRegistry::registerClass(QStringLiteral("QMCanvas"), QString(),
                                            [] { return QMCanvas::makeForDecoding(); });
}

// The keys must match those in initWithCoder, which uses a fallback for many missing ones, so a
// misspelt key could lose a value without an error. The identifier, display scale, template
// graphic, active group and pending-change lists are not written, because decoding derives or
// resets them.
void QMCanvas::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeObject(qm::ArchiveValue(m_name), QStringLiteral("name"));
    coder.encodeBool(m_isFlipped, QStringLiteral("isFlipped"));
    coder.encodeInt32(m_usage, QStringLiteral("usage"));
    coder.encodeBool(m_isAvailableAsSymbol, QStringLiteral("isAvailableAsSymbol"));
    coder.encodeBool(m_useBackgroundImage, QStringLiteral("useBackgroundImage"));
    // Colours are wrapped in an ArchivedColor object because the reading side asks for exactly
    // that class.
    coder.encodeObject(qm::ArchiveValue(std::make_shared<ArchivedColor>(m_backgroundColor)),
                       QStringLiteral("backgroundColor"));
    // The background image travels as PNG data; nil without one.
    const QByteArray png = m_backgroundImage.isNull() ? QByteArray() : m_backgroundImage.encode(qm::ImageFileType::PNG);
    // An encoding that yields no bytes is also written as nil, which reads back as no image; empty
    // data would instead go to the image decoder.
    coder.encodeObject(png.isEmpty() ? qm::ArchiveValue() : qm::ArchiveValue(png), QStringLiteral("backgroundImage"));
    coder.encodeDouble(m_backgroundOffsetX, QStringLiteral("backgroundOffsetX"));
    coder.encodeDouble(m_backgroundOffsetY, QStringLiteral("backgroundOffsetY"));
    coder.encodeObject(qm::ArchiveValue(std::make_shared<ArchivedColor>(m_gridColor)), QStringLiteral("gridColor"));
    coder.encodeObject(qm::ArchiveValue(m_rootGroup), QStringLiteral("rootGroup"));
    // The selected graphics are the same objects as those in the root group's tree. Decoding
    // compares pointers, so the selection survives only if both places lead to one decoded object.
    qm::ArchiveValue::Array selection;
    for (const auto &graphic : m_selection)
        selection.emplace_back(graphic);
    coder.encodeObject(qm::ArchiveValue::set(std::move(selection)), QStringLiteral("selection"));
    coder.encodeRect(m_bounds, QStringLiteral("bounds"));
    coder.encodeDouble(m_layoutMagnetColumnWidth, QStringLiteral("layoutMagnetColumnWidth"));
    coder.encodeDouble(m_layoutMagnetRowHeight, QStringLiteral("layoutMagnetRowHeight"));
    coder.encodeDouble(m_layoutMagnetGutterWidth, QStringLiteral("layoutMagnetGutterWidth"));
    coder.encodeDouble(m_layoutMagnetGutterHeight, QStringLiteral("layoutMagnetGutterHeight"));
    coder.encodeObject(encodeObjects(m_customLineMagnets, false), QStringLiteral("customLineMagnets"));
    coder.encodeInt32(m_enabledMagnets, QStringLiteral("enabledMagnets"));
    coder.encodeDouble(m_capLeftPosition, QStringLiteral("capLeftPosition"));
    coder.encodeDouble(m_capRightPosition, QStringLiteral("capRightPosition"));
    coder.encodeDouble(m_capTopPosition, QStringLiteral("capTopPosition"));
    coder.encodeDouble(m_capBottomPosition, QStringLiteral("capBottomPosition"));
    coder.encodeInt32(m_scissorsMode, QStringLiteral("scissorsMode"));
    coder.encodeInt32(m_resizingMode, QStringLiteral("resizingMode"));
    coder.encodeBool(m_wantsOutletImageCustomization, QStringLiteral("wantsOutletImageCustomization"));
    coder.encodeInt32(m_imageCustomizationSelector, QStringLiteral("imageCustomizationSelector"));
    coder.encodeInt32(m_imageRenderingMode, QStringLiteral("imageRenderingMode"));
    coder.encodeBool(m_isBackgroundExported, QStringLiteral("isBackgroundExported"));
    coder.encodeBool(m_isExported, QStringLiteral("isExported"));
    coder.encodeObject(encodeObjects(m_exporters, true), QStringLiteral("exporters"));
}

// Plain values are assigned directly and graphics go through the copier. Line magnets and
// exporters are taken from the arguments, not from the other canvas, so the caller must supply
// them. Returns null if no root group can be made. A new canvas field that should survive copying
// has to be added here as well as in the coder methods.
std::shared_ptr<QMCanvas> QMCanvas::copyOfCanvas(const QMCanvas &other, QMGraphicCopier &copier,
                                                Objects customLineMagnets, Objects exporters)
{
    // As initWithCoder reads what encodeWithCoder writes.
    std::shared_ptr<QMCanvas> copy = makeForDecoding();
    QMCanvas &c = *copy;
    c.m_name = other.m_name;
    c.m_identifier = other.m_identifier;
    c.m_usage = other.m_usage;
    c.m_isAvailableAsSymbol = other.m_isAvailableAsSymbol;
    c.m_bounds = other.m_bounds;
    c.m_isFlipped = other.m_isFlipped;
    c.m_backgroundColor = other.m_backgroundColor;
    c.m_gridColor = other.m_gridColor;
    c.m_useBackgroundImage = other.m_useBackgroundImage;
    c.m_backgroundImage = other.m_backgroundImage;
    c.m_backgroundOffsetX = other.m_backgroundOffsetX;
    c.m_backgroundOffsetY = other.m_backgroundOffsetY;
    // The result is null if the source has no root group, the copier returns nothing, or the copy
    // is not a QMGroup; all three end in the same early return.
    auto root = std::dynamic_pointer_cast<QMGroup>(other.m_rootGroup ? copier.copyOf(*other.m_rootGroup) : nullptr);
    if (!root)
        return nullptr;
    c.setRootGroup(root);
    c.m_displayScale = 1;
    c.m_selection = GraphicSet();
    // Relies on copyOf having gone through the tree above, so that the copier can give the
    // counterpart of each selected graphic. One without a counterpart is left unselected.
    for (const auto &graphic : other.m_selection)
        if (auto selected = copier.copied(graphic.get()))
            c.m_selection.insert(selected);
    // A bare pointer into the new selection, so it is worked out after the loop; taking the other
    // canvas's pointer would tie this copy to a foreign graphic. With none or two selected it is
    // null.
    c.m_templateGraphic = c.m_selection.size() == 1 ? c.m_selection.begin()->get() : nullptr;
    c.m_activeGroup = c.m_rootGroup.get();
    // Cleared after setRootGroup, so the copy starts with no pending work, whatever the earlier
    // steps may have queued.
    c.m_invalidGraphics.clear();
    c.m_groupsWaitingForContraction.clear();
    c.m_graphicsWithPendingKeyChanges.clear();
    c.m_enabledMagnets = other.m_enabledMagnets;
    c.m_layoutMagnetColumnWidth = other.m_layoutMagnetColumnWidth;
    c.m_layoutMagnetRowHeight = other.m_layoutMagnetRowHeight;
    c.m_layoutMagnetGutterWidth = other.m_layoutMagnetGutterWidth;
    c.m_layoutMagnetGutterHeight = other.m_layoutMagnetGutterHeight;
    c.m_customLineMagnets = std::move(customLineMagnets);
    c.m_capLeftPosition = other.m_capLeftPosition;
    c.m_capRightPosition = other.m_capRightPosition;
    c.m_capTopPosition = other.m_capTopPosition;
    c.m_capBottomPosition = other.m_capBottomPosition;
    c.m_resizingMode = other.m_resizingMode;
    c.m_scissorsMode = other.m_scissorsMode;
    c.m_wantsOutletImageCustomization = other.m_wantsOutletImageCustomization;
    c.m_imageCustomizationSelector = other.m_imageCustomizationSelector;
    c.m_exporters = std::move(exporters);
    c.m_imageRenderingMode = other.m_imageRenderingMode;
    c.m_isBackgroundExported = other.m_isBackgroundExported;
    c.m_isExported = other.m_isExported;
    return copy;
}

// The order matters: the name comes before the identifier, the root group before the origin and
// selection, and bounds and origin before the cap lines. An ArchiveError can leave the canvas
// partly filled, so a canvas whose decoding threw must not be used.
void QMCanvas::initWithCoder(qm::KeyedUnarchiver &coder)
{
    // A decoded canvas has no desk yet: the setters below register no undo and report nothing.
    m_name = coder.containsValueForKey(QStringLiteral("name")) ? coder.decodeString(QStringLiteral("name"))
                                                               : defaultName();
    // Covers a key that is present but holds no string. An empty string that is not null is kept
    // as the name.
    if (m_name.isNull())
        m_name = defaultName();
    // Derived from the settled name, since the archive does not carry an identifier.
    m_identifier = qm::identifierString(m_name);
    m_usage = integer(coder, QStringLiteral("usage"), 1);
    m_isAvailableAsSymbol = boolean(coder, QStringLiteral("isAvailableAsSymbol"), true);

    // Archives without "bounds" give only a size, and the canvas then starts at zero: a size of
    // 300 by 200 becomes the rectangle (0, 0, 300, 200).
    if (coder.containsValueForKey(QStringLiteral("bounds"))) {
        m_bounds = sanitizedBounds(coder.decodeRect(QStringLiteral("bounds")), QStringLiteral("bounds"));
    } else {
        const qm::Size size = coder.decodeSize(QStringLiteral("size"));
        m_bounds = sanitizedBounds(qm::Rect(0, 0, size.width, size.height), QStringLiteral("size"));
    }
    m_isFlipped = coder.decodeBool(QStringLiteral("isFlipped"));

    // A missing colour gives the fallback. For a stored one, a single non-finite component rejects
    // the whole archive, and finite components are kept unclamped.
    auto color = [&](const QString &key, const qm::Color &fallback) {
        auto archived = coder.decodeObjectOfClass<ArchivedColor>(key);
        if (!archived)
            return fallback;
        const qm::Color c = archived->color();
        for (double v : {c.red, c.green, c.blue, c.alpha})
            finite(v, key);
        return c;
    };
    m_backgroundColor = color(QStringLiteral("backgroundColor"), qm::Color::white(1));
    m_gridColor = color(QStringLiteral("gridColor"), qm::Color::white(0.5));
    m_useBackgroundImage = coder.decodeBool(QStringLiteral("useBackgroundImage"));
    const qm::ArchiveValue image = coder.decodeObject(QStringLiteral("backgroundImage"));
    m_backgroundImage = qm::Image();
    // Data is decoded, nil leaves the empty image set above, and any other kind is an error.
    // Unreadable image data fails the whole canvas instead of dropping the picture.
    if (image.kind() == qm::ArchiveValue::Kind::Data) {
        qm::ImageError error;
        m_backgroundImage = qm::Image::decode(image.toData(), 1, &error);
        if (error)
            throw qm::ArchiveError(QStringLiteral("The canvas background image cannot be read: %1").arg(error.message));
    } else if (!image.isNil()) {
        throw qm::ArchiveError(QStringLiteral("The canvas background image is not image data."));
    }
    m_backgroundOffsetX = coordinate(coder, QStringLiteral("backgroundOffsetX"), 0);
    m_backgroundOffsetY = coordinate(coder, QStringLiteral("backgroundOffsetY"), 0);

    QMGroup::Ptr root = coder.decodeObjectOfClass<QMGroup>(QStringLiteral("rootGroup"));
    if (!root) {
        // Documents before the root group: the canvas held its frames and graphics itself.
        root = QMGroup::groupWithCanvas(nullptr);
        // The frames are gathered into a list of the general graphic type, which is what setFrames
        // is given.
        Graphics frames;
        for (auto &frame : coder.decodeArrayOfObjectsOfClass<QMFrame>(QStringLiteral("frames")))
            frames.push_back(std::move(frame));
        root->setFrames(frames);
        root->setShapesAndGroups(coder.decodeArrayOfObjectsOfClass<QMGraphic>(QStringLiteral("graphics")));
    }
    // The finite test is needed beside the limit test, because fabs of NaN compared with the limit
    // is false and would pass. An anchor out of range is refused here, not clamped, and before
    // setRootGroup puts it into the model.
    if (!std::isfinite(root->anchorX()) || !std::isfinite(root->anchorY())
        || std::fabs(root->anchorX()) > kMaximumCanvasPosition || std::fabs(root->anchorY()) > kMaximumCanvasPosition)
        throw qm::ArchiveError(QStringLiteral("The canvas origin is not a place on the canvas."));
    setRootGroup(root);
    // encodeWithCoder does not write this key. Where an archive has it, it is applied after
    // setRootGroup, because it adjusts the anchor of the group installed there. Unlike the group's
    // own anchor, a finite value out of range is clamped.
    if (coder.containsValueForKey(QStringLiteral("origin"))) {
        const qm::Point o = coder.decodePoint(QStringLiteral("origin"));
        if (!std::isfinite(o.x) || !std::isfinite(o.y))
            damagedValue(QStringLiteral("origin"));
        moveRootAnchorWithoutMovingShapesTo(qm::Point(std::clamp(o.x, -kMaximumCanvasPosition, kMaximumCanvasPosition),
                                                      std::clamp(o.y, -kMaximumCanvasPosition, kMaximumCanvasPosition)));
    }

    // The display scale is not archived, so each decoded canvas starts at 1.
    m_displayScale = 1;
    m_selection = GraphicSet();
    const qm::ArchiveValue selection = coder.decodeObject(QStringLiteral("selection"));
    if (!selection.isNil()) {
        // Only graphics of this canvas's tree can be selected.
        const Graphics all = allGraphics();
        for (const auto &item : selection.toArray()) {
            auto graphic = item.toObjectOfClass<QMGraphic>();
            // Entries of another class come back null and are skipped, and the search compares
            // pointers, so an equal-looking graphic from elsewhere does not count.
            if (graphic && std::find(all.begin(), all.end(), graphic) != all.end())
                m_selection.insert(graphic);
        }
    }
    // Set only when exactly one graphic passed the filter above: three stored entries of which one
    // belongs to the tree still give a template graphic.
    m_templateGraphic = m_selection.size() == 1 ? m_selection.begin()->get() : nullptr;
    m_activeGroup = m_rootGroup.get();
    m_invalidGraphics.clear();
    m_groupsWaitingForContraction.clear();
    m_graphicsWithPendingKeyChanges.clear();

    m_enabledMagnets = integer(coder, QStringLiteral("enabledMagnets"), 0);
    // Columns and rows have a minimum of 1, so their size cannot reach zero, while gutters may be
    // 0.
    m_layoutMagnetColumnWidth = layoutValue(coder, QStringLiteral("layoutMagnetColumnWidth"), 100, 1);
    m_layoutMagnetRowHeight = layoutValue(coder, QStringLiteral("layoutMagnetRowHeight"), 100, 1);
    m_layoutMagnetGutterWidth = layoutValue(coder, QStringLiteral("layoutMagnetGutterWidth"), 20, 0);
    m_layoutMagnetGutterHeight = layoutValue(coder, QStringLiteral("layoutMagnetGutterHeight"), 20, 0);
    m_customLineMagnets = decodeObjects(coder, QStringLiteral("customLineMagnets"));

    // Missing cap lines sit on the canvas edges (all insets 0), so bottom stays below top.
    const qm::Rect r = controlRectInRootGroupSpace();
    // With a control rectangle at (-50, -20) sized 300 by 200, missing keys give left -50, right
    // 250, top 180 and bottom -20. Top is the larger y value.
    m_capLeftPosition = coordinate(coder, QStringLiteral("capLeftPosition"), r.origin.x);
    m_capRightPosition = coordinate(coder, QStringLiteral("capRightPosition"), r.origin.x + r.size.width);
    m_capTopPosition = coordinate(coder, QStringLiteral("capTopPosition"), r.origin.y + r.size.height);
    m_capBottomPosition = coordinate(coder, QStringLiteral("capBottomPosition"), r.origin.y);
    m_resizingMode = integer(coder, QStringLiteral("resizingMode"), 0);
    m_scissorsMode = integer(coder, QStringLiteral("scissorsMode"), 0);
    m_wantsOutletImageCustomization = boolean(coder, QStringLiteral("wantsOutletImageCustomization"), true);
    m_imageCustomizationSelector = integer(coder, QStringLiteral("imageCustomizationSelector"), 0);
    // The defaults apply only when the key is missing. A key with an empty set or nil goes through
    // uniqueExporters instead, so a canvas saved without exporters is not given the default ones.
    m_exporters = coder.containsValueForKey(QStringLiteral("exporters"))
                      ? uniqueExporters(decodeObjects(coder, QStringLiteral("exporters")))
                      : defaultExporters();
    m_imageRenderingMode = integer(coder, QStringLiteral("imageRenderingMode"), 0);
    m_isBackgroundExported = boolean(coder, QStringLiteral("isBackgroundExported"), true);
    m_isExported = boolean(coder, QStringLiteral("isExported"), true);
}

// Hands the version on to the root group, which does the converting. beginChanges and endChanges
// must stay paired around it; without a root group the pair still runs, with nothing in between.
void QMCanvas::migrateFromVersion(int version)
{
    beginChanges();
    if (m_rootGroup)
        m_rootGroup->migrateFromVersion(version);
    endChanges();
}
