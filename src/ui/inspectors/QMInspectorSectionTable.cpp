/*
 * Decides which inspector sections a selection gets, from one fixed table and the protocols its
 * objects want. A section is shown when each selected object wants its protocol. wantedProtocols()
 * answers that with bit masks: the answers that hold for a whole class are cached per type, and
 * only the protocols that depend on an object's state are asked of each object. Other methods
 * gather the objects to inspect from the document, derive box names from section names and find
 * the parameters that the selected graphics share.
 */
#include "ui/inspectors/QMInspectorSectionTable.h"

#include <cstring>
#include <set>
#include <typeindex>
#include <unordered_map>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "graphics/QMSymbol.h"

// The order counts: shownSections() lists sections in it, rows of one box must stand together
// since the layout joins only neighbours, and the first use of a protocol fixes its bit.
const std::vector<QMInspectorSectionTable::Row> &QMInspectorSectionTable::rows()
{
    static const std::vector<Row> table = {
        {"QMIdentityInspector", "Identity", false, "QMIdentityProtocol"},
        {"QMVisibilityInspector", "Identity", false, "QMVisibilityProtocol"},
        {"QMCornersInspector", "Identity", false, "QMCornersProtocol"},
        {"QMOvalInspector", "Identity", false, "QMOvalProtocol"},
        {"QMPolygonInspector", "Identity", false, "QMPolygonProtocol"},
        {"QMStarInspector", "Identity", false, "QMStarProtocol"},
        {"QMGroupInspector", "Identity", false, "QMGroupProtocol"},
        {"QMCanvasInspector", "Identity", false, "QMCanvasProtocol"},
        {"QMCanvasSymbolInspector", "SymbolSettings", false, "QMCanvasProtocol"},
        {"QMCodeExportToggleInspector", "CodeExport", true, "QMCanvasProtocol"},
        {"QMCodeExportInspector", "CodeExport", false, "QMCanvasProtocol"},
        {"QMCanvasScissorsInspector", "CodeExport", false, "QMCanvasProtocol"},
        {"QMImageExportToggleInspector", "ImageExport", true, "QMCanvasProtocol"},
        {"QMCanvasBackgroundToggleInspector", "Background", true, "QMCanvasProtocol"},
        {"QMCanvasBackgroundInspector", "Background", false, "QMCanvasProtocol"},
        {"QMCanvasGridInspector", "Grid", false, "QMCanvasProtocol"},
        {"QMCanvasGuidesToggleInspector", "Guides", true, "QMCanvasProtocol"},
        {"QMCanvasColumnGuidesInspector", "Guides", false, "QMCanvasProtocol"},
        {"QMCanvasRowGuidesInspector", "Guides", false, "QMCanvasProtocol"},
        {"QMStylebookInspector", "Stylebook", false, "QMStylebookProtocol"},
        {"QMPositionInspector", "Position & Dimensions", false, "QMPositionProtocol"},
        {"QMBezierPositionInspector", "Position & Dimensions", false, "QMBezierPositionProtocol"},
        {"QMTransformsToggleInspector", "Transformation", true, "QMTransformationProtocol"},
        {"QMTransformationInspector", "Transformation", false, "QMTransformationProtocol"},
        {"QMFrameInspector", "Frame", false, "QMFrameProtocol"},
        {"QMSymbolInspector", "Symbol", false, "QMSymbolProtocol"},
        {"QMControlPointInspector", "ControlPoint", false, "QMControlPointProtocol"},
        {"QMTextToggleInspector", "Text", true, "QMTextProtocol"},
        {"QMTextContentInspector", "Text", false, "QMTextProtocol"},
        {"QMTextSettingsInspector", "Text", false, "QMTextProtocol"},
        {"QMFillToggleInspector", "Fill", true, "QMStyleProtocol"},
        {"QMFillSettingsInspector", "Fill", false, "QMStyleProtocol"},
        {"QMFillGradientInspector", "Fill", false, "QMStyleProtocol"},
        {"QMFillPatternInspector", "Fill", false, "QMStyleProtocol"},
        {"QMStrokeToggleInspector", "Stroke", true, "QMStyleProtocol"},
        {"QMStrokePopUpInspector", "Stroke", false, "QMStyleProtocol"},
        {"QMBezierInspector", "Stroke", false, "QMBezierProtocol"},
        {"QMStrokeSettingsInspector", "Stroke", false, "QMStyleProtocol"},
        {"QMDashPatternInspector", "Stroke", false, "QMStyleProtocol"},
        {"QMShadowsToggleInspector", "Shadows", true, "QMShadowProtocol"},
        {"QMFillShadowInspector", "Shadows", false, "QMStyleProtocol"},
        {"QMStrokeShadowInspector", "Shadows", false, "QMStyleProtocol"},
        {"QMTextShadowInspector", "Shadows", false, "QMStyleProtocol"},
        {"QMGroupShadowInspector", "Shadows", false, "QMGroupProtocol"},
    };
    return table;
}

namespace {

// The markers each class adopts; a subclass conforms to its bases' markers too.
bool adoptsInspectorProtocol(const qm::KVObject &object, const QString &p)
{
    const auto is = [&p](const char *name) { return p == QLatin1String(name); };
    // The document itself adopts just the stylebook marker, which makes it the inspected object
    // when no canvas is shown.
    if (dynamic_cast<const QMDocument *>(&object))
        return is("QMStylebookProtocol");
    if (dynamic_cast<const QMDesk *>(&object))
        return is("QMIdentityProtocol") || is("QMDeskProtocol");
    if (dynamic_cast<const QMCanvas *>(&object))
        return is("QMIdentityProtocol") || is("QMCanvasProtocol");
    if (!dynamic_cast<const QMGraphic *>(&object))
        return false;
    if (is("QMIdentityProtocol"))
        return true;
    // Other protocols fall through to the class tests below, so an oval that is a path graphic
    // gets the text, visibility and shadow markers besides its own.
    if (dynamic_cast<const QMPathGraphic *>(&object) && (is("QMTextProtocol") || is("QMVisibilityProtocol") || is("QMShadowProtocol")))
        return true;
    if (dynamic_cast<const QMOval *>(&object))
        return is("QMPositionProtocol") || is("QMStyleProtocol") || is("QMOvalProtocol") || is("QMTransformationProtocol");
    if (dynamic_cast<const QMRoundedRectangle *>(&object))
        return is("QMCornersProtocol") || is("QMPositionProtocol") || is("QMTransformationProtocol") || is("QMStyleProtocol");
    if (dynamic_cast<const QMBezier *>(&object))
        return is("QMTransformationProtocol") || is("QMStyleProtocol") || is("QMBezierProtocol") || is("QMBezierPositionProtocol");
    if (dynamic_cast<const QMPolygon *>(&object)) {
        // A star that passes the polygon test adopts both the star and the polygon marker, so both
        // sections show for it.
        if (is("QMStarProtocol"))
            return dynamic_cast<const QMStar *>(&object) != nullptr;
        return is("QMStyleProtocol") || is("QMPolygonProtocol") || is("QMBezierPositionProtocol") || is("QMTransformationProtocol");
    }
    if (dynamic_cast<const QMFrame *>(&object))
        return is("QMPositionProtocol") || is("QMFrameProtocol");
    if (dynamic_cast<const QMGroup *>(&object))
        return is("QMTransformationProtocol") || is("QMGroupProtocol") || is("QMPositionProtocol") || is("QMVisibilityProtocol") || is("QMShadowProtocol");
    if (dynamic_cast<const QMSymbol *>(&object))
        return is("QMTransformationProtocol") || is("QMPositionProtocol") || is("QMVisibilityProtocol") || is("QMSymbolProtocol");
    return false;
}

} // namespace

// Adoption by class comes first, then the object may still decline. Paths are asked about style
// and text, beziers about their position, and other adopted protocols are accepted without asking.
bool QMInspectorSectionTable::wantsInspectorForProtocol(const qm::KVObject &object, const QString &protocol)
{
    if (!adoptsInspectorProtocol(object, protocol)) {
        // Point editing wants a section that no class adopts.
        const auto *bezier = dynamic_cast<const QMBezier *>(&object);
        // The usual order is reversed here: the bezier's own answer brings the section in,
        // although adoptsInspectorProtocol() says no.
        return bezier && protocol == QLatin1String("QMControlPointProtocol") && bezier->wantsInspectorForProtocol(protocol);
    }
    if (const auto *bezier = dynamic_cast<const QMBezier *>(&object)) {
        if (protocol == QLatin1String("QMBezierPositionProtocol"))
            return bezier->wantsInspectorForProtocol(protocol);
    }
    if (const auto *path = dynamic_cast<const QMPathGraphic *>(&object)) {
        if (protocol == QLatin1String("QMStyleProtocol") || protocol == QLatin1String("QMTextProtocol"))
            return path->wantsInspectorForProtocol(protocol);
    }
    return true;
}

// Lowers the first letter only: "ImageExport" gives "imageExport", the ending of the key
// isBoxVisible_imageExport that the export header sets on a canvas. "Position & Dimensions" gives
// "position & Dimensions".
QString QMInspectorSectionTable::boxOfSection(const QString &sectionName)
{
    QString box = sectionName;
    if (!box.isEmpty())
        box[0] = box[0].toLower();
    return box;
}

QString QMInspectorSectionTable::collapsibleBoxOfSection(const QString &sectionName)
{
    // One collapsible row is enough for the whole box: "Fill" gives "fill", while "Grid" has no
    // such row and gives an empty string.
    for (const Row &row : rows())
        if (row.collapsibleHeader && sectionName == QLatin1String(row.sectionName))
            return boxOfSection(sectionName);
    return {};
}

bool QMInspectorSectionTable::selectionSupports(const Objects &selection, const char *protocol)
{
    if (selection.empty())
        return false;
    // A null protocol asks for nothing in particular, so any selection that is not empty will do.
    if (!protocol)
        return true;
    if (ProtocolSet::isInTable(protocol))
        return wantedProtocols(selection).contains(protocol);
    // Protocols that no row names, such as QMDeskProtocol, have no bit and are asked of each
    // object directly. A null object makes the answer false.
    const QString name = QString::fromLatin1(protocol);
    return std::all_of(selection.begin(), selection.end(),
                       [&name](const auto &object) { return object && wantsInspectorForProtocol(*object, name); });
}

namespace {

// The distinct marker protocols of the table, in first-use order; a protocol's bit is its place.
const std::vector<const char *> &tableProtocols()
{
    // Built once from the rows, which currently name 19 protocols. QMIdentityProtocol has place 0
    // and QMShadowProtocol place 18; a repeated name keeps its first place.
    static const std::vector<const char *> protocols = [] {
        std::vector<const char *> names;
        for (const QMInspectorSectionTable::Row &row : QMInspectorSectionTable::rows())
            if (row.protocol && std::none_of(names.begin(), names.end(),
                                             [&row](const char *n) { return std::strcmp(n, row.protocol) == 0; }))
                names.push_back(row.protocol);
        return names;
    }();
    return protocols;
}

// What one class answers, a bit for each table protocol. A protocol is in one of the two masks or
// in neither, not in both.
struct ProtocolMasks {
    std::uint64_t adopted = 0; // wanted by every object of the class
    std::uint64_t narrowed = 0; // the model answers per object
};

// The first object of a type fills the entry and later ones reuse it, so only answers that cannot
// differ between objects of the type may go into adopted. The map is filled without a lock, so
// calls belong on one thread.
const ProtocolMasks &protocolMasksOfClass(const qm::KVObject &object)
{
    static std::unordered_map<std::type_index, ProtocolMasks> byClass;
    // typeid of a reference gives the object's actual class, so a subclass gets an entry of its
    // own.
    const auto found = byClass.find(typeid(object));
    if (found != byClass.end())
        return found->second;
    ProtocolMasks masks;
    const auto &protocols = tableProtocols();
    const bool bezier = dynamic_cast<const QMBezier *>(&object) != nullptr;
    const bool path = dynamic_cast<const QMPathGraphic *>(&object) != nullptr;
    for (size_t i = 0; i < protocols.size(); ++i) {
        const QLatin1String name(protocols[i]);
        // Has to name each protocol for which wantsInspectorForProtocol() asks the object. If one
        // were missing, the first object's answer would be cached for its whole class.
        const bool perObject = (bezier && (name == QLatin1String("QMBezierPositionProtocol")
                                           || name == QLatin1String("QMControlPointProtocol")))
                               || (path && (name == QLatin1String("QMStyleProtocol") || name == QLatin1String("QMTextProtocol")));
        // Set even where the class may not adopt the protocol; wantedProtocols() then asks the
        // full question for each object and drops the bit.
        if (perObject)
            masks.narrowed |= std::uint64_t(1) << i;
        else if (QMInspectorSectionTable::wantsInspectorForProtocol(object, QString(name)))
            masks.adopted |= std::uint64_t(1) << i;
    }
    // References to elements of an unordered_map survive later insertions, so the result can be
    // returned by reference.
    return byClass.emplace(typeid(object), masks).first->second;
}

} // namespace

int QMInspectorSectionTable::ProtocolSet::indexOf(const char *protocol)
{
    // The second loop compares the text, for equal names stored at another address. The result is
    // -1 if the table lacks the name, and protocol must not be null.
    const auto &protocols = tableProtocols();
    // Sections keep the table's own strings, so the pointer is found first.
    for (size_t i = 0; i < protocols.size(); ++i)
        if (protocols[i] == protocol)
            return int(i);
    for (size_t i = 0; i < protocols.size(); ++i)
        if (std::strcmp(protocols[i], protocol) == 0)
            return int(i);
    return -1;
}

bool QMInspectorSectionTable::ProtocolSet::contains(const char *protocol) const
{
    return containsIndex(indexOf(protocol));
}

// Starts with a bit for each protocol and lets each object clear those it does not want, so what
// is left is wanted by the whole selection.
QMInspectorSectionTable::ProtocolSet QMInspectorSectionTable::wantedProtocols(const Objects &selection)
{
    ProtocolSet wanted;
    // Without this an empty selection would clear no bits and seem to want everything.
    if (selection.empty())
        return wanted;
    const auto &protocols = tableProtocols();
    static const std::vector<QString> names(protocols.begin(), protocols.end());
    // With 19 protocols this is 2^19 - 1, the lowest 19 bits. The test for 64 is needed because
    // shifting a 64-bit value by 64 is undefined.
    std::uint64_t candidates = protocols.size() >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << protocols.size()) - 1;
    for (const auto &object : selection) {
        // Returns the set before its bits are assigned: one null object means that nothing is
        // wanted.
        if (!object)
            return wanted;
        const ProtocolMasks &masks = protocolMasksOfClass(*object);
        candidates &= masks.adopted | masks.narrowed;
        // Visits the set bits from the lowest, as ask & (ask - 1) drops the one just handled. With
        // bits 15 and 16 set it asks about QMTextProtocol, then QMStyleProtocol. Protocols that an
        // earlier object ruled out are not asked again.
        for (std::uint64_t ask = candidates & masks.narrowed; ask; ask &= ask - 1) {
            const int i = __builtin_ctzll(ask);
            if (!wantsInspectorForProtocol(*object, names[size_t(i)]))
                candidates &= ~(std::uint64_t(1) << i);
        }
        // Bits are only ever cleared, so once none is left the remaining objects cannot change the
        // result.
        if (!candidates)
            break;
    }
    wanted.m_bits = candidates;
    return wanted;
}

// Goes from the narrowest choice to the widest: the selected graphics of a single selected canvas,
// else the selected canvases, else the selected desk. It can be empty if there is none of these.
QMInspectorSectionTable::Objects QMInspectorSectionTable::inspectorSelection(const std::shared_ptr<QMDocument> &document)
{
    if (!document)
        return {};
    if (!document->showCanvas())
        return {document};
    Objects selection;
    // With several canvases selected this is skipped, and the canvases are inspected even if they
    // have selected graphics.
    if (const auto canvas = document->singleSelectedCanvas()) {
        for (const auto &graphic : canvas->selection())
            selection.push_back(graphic);
        if (!selection.empty())
            return selection;
    }
    for (const auto &canvas : document->selectedCanvases())
        selection.push_back(canvas);
    if (selection.empty() && document->selectedDesk())
        selection.push_back(document->selectedDesk());
    return selection;
}

// Unlike inspectorSelection() this ignores which graphics are selected: it takes all graphics of
// each selected canvas, followed by the canvas itself.
QMInspectorSectionTable::Objects QMInspectorSectionTable::inspectorContent(const std::shared_ptr<QMDocument> &document)
{
    if (!document)
        return {};
    if (!document->showCanvas())
        return {document};
    Objects content;
    for (const auto &canvas : document->selectedCanvases()) {
        for (const auto &graphic : canvas->allGraphics())
            content.push_back(graphic);
        content.push_back(canvas);
    }
    if (content.empty() && document->selectedDesk())
        content.push_back(document->selectedDesk());
    return content;
}

std::vector<QString> QMInspectorSectionTable::shownSections(const Objects &selection)
{
    std::vector<QString> shown;
    if (selection.empty())
        return shown;
    // The set is computed once for the selection, so each row costs one lookup. A single canvas
    // gets the rows of QMIdentityProtocol and QMCanvasProtocol, in table order.
    const ProtocolSet wanted = wantedProtocols(selection);
    for (const Row &row : rows()) {
        if (!row.protocol || wanted.contains(row.protocol))
            shown.push_back(QString::fromLatin1(row.identifier));
    }
    return shown;
}

std::vector<QMGraphicAttribute::Ptr> QMInspectorSectionTable::sharedParameters(const Objects &selection)
{
    std::vector<std::vector<QMGraphicAttribute::Ptr>> perObject;
    for (const auto &object : selection) {
        const auto *graphic = dynamic_cast<const QMGraphic *>(object.get());
        // An object that is no graphic adds an empty list rather than being left out, so a canvas
        // in the selection leaves no shared parameters.
        perObject.push_back(graphic ? graphic->virtualAttributes() : std::vector<QMGraphicAttribute::Ptr>());
    }
    return sharedParameters(perObject);
}

std::vector<QMGraphicAttribute::Ptr> QMInspectorSectionTable::sharedParameters(const std::vector<std::vector<QMGraphicAttribute::Ptr>> &perObject)
{
    if (perObject.empty())
        return {};
    // Parameters are the same when their identifiers are.
    std::set<QString> common;
    for (const auto &parameter : perObject.front())
        common.insert(parameter->uniqueAttributeIdentifier());
    // Narrows the set list by list: identifiers {a, b, c} followed by {b, c, d} leave {b, c}.
    for (size_t i = 1; i < perObject.size(); ++i) {
        std::set<QString> here;
        for (const auto &parameter : perObject[i]) {
            if (common.count(parameter->uniqueAttributeIdentifier()))
                here.insert(parameter->uniqueAttributeIdentifier());
        }
        common.swap(here);
    }
    // The set has lost the order, so the lists are walked again. What is common also stands in the
    // first list, so the result has that list's order and its parameter objects.
    std::vector<QMGraphicAttribute::Ptr> shared;
    for (const auto &parameters : perObject) {
        for (const auto &parameter : parameters) {
            // erase() answers 1 only the first time, so an identifier that occurs again, in this
            // list or a later one, is not added twice.
            if (common.erase(parameter->uniqueAttributeIdentifier()))
                shared.push_back(parameter);
        }
    }
    return shared;
}

// The first type decides and further ones are ignored. A parameter without types gets 0 and so,
// like an unlisted type, the number editor.
QString QMInspectorSectionTable::parameterEditorName(const QMGraphicAttribute &parameter)
{
    const int type = parameter.types().empty() ? 0 : parameter.types().front();
    switch (type) {
    case 2:
        // The kind matters for type 2 only: 3 gives the angle editor, 2 the ratio editor and other
        // kinds the number editor.
        return parameter.kind() == 3   ? QStringLiteral("QMAngleAttributeInspector")
               : parameter.kind() == 2 ? QStringLiteral("QMRatioAttributeInspector")
                                       : QStringLiteral("QMNumberAttributeInspector");
    case 3: return QStringLiteral("QMStringAttributeInspector");
    case 4: return QStringLiteral("QMBoolAttributeInspector");
    case 5: return QStringLiteral("QMColorAttributeInspector");
    case 6: return QStringLiteral("QMGradientAttributeInspector");
    case 7: return QStringLiteral("QMShadowAttributeInspector");
    case 8: return QStringLiteral("QMImageAttributeInspector");
    case 9: return QStringLiteral("QMPointAttributeInspector");
    case 10: return QStringLiteral("QMRectangleAttributeInspector");
    case 11: return QStringLiteral("QMSizeAttributeInspector");
    default: return QStringLiteral("QMNumberAttributeInspector");
    }
}
