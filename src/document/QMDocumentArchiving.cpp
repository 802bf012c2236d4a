// The document file's archive: the settings, the library and the desks as top-level keys of
// one keyed archive, read through the library-aware unarchiver.
#include <QHash>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMKeyedUnarchiver.h"
#include "document/QMUndoManager.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMPath.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMSymbol.h"
#include "graphics/QMSymbolProviderID.h"
#include "library/QMColor.h"
#include "library/QMNullItem.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/KeyedArchiver.h"

// Gathers the registrations for library items, graphics, desks and canvases in one call.
// QMDocument itself has no entry, because encodeWithCoder writes its fields as top-level keys and
// not as an archived object.
void QMDocument::registerArchiveClasses()
{
    QMStandardLibraryItemMaker::install(); // its item classes, and the items new libraries hold
    QMGroup::registerArchiveClasses();
    QMFrame::registerArchiveClasses();
    QMRectangle::registerArchiveClasses();
    QMRoundedRectangle::registerArchiveClasses();
    QMOval::registerArchiveClasses();
    QMPath::registerArchiveClasses();
    QMSymbol::registerArchiveClasses();
    QMSymbolProviderID::registerArchiveClasses();
    QMDesk::registerArchiveClasses();
    QMCanvas::registerArchiveClasses();
}

namespace {

QStringList toList(const QMDocument::StringSet &set)
{
    return QStringList(set.begin(), set.end());
}

} // namespace

// The key strings are the file format: decodeDocument looks values up by the same spelling, and
// for most settings a key it does not find silently becomes a default. A key renamed or added here
// therefore needs the same change there. Desks are written only under "desks", never under the
// older "canvas" or "canvases", so the output takes the last layout branch when read back.
void QMDocument::encodeWithCoder(qm::KeyedArchiver &coder) const
{
    coder.encodeInteger(kApplicationBuildNumber, QStringLiteral("appVersion"));
    // readFromData reads this number before anything else and refuses a file whose number is above
    // its own kDocumentVersion.
    coder.encodeInteger(kDocumentVersion, QStringLiteral("documentVersion"));
    coder.encodeObject(qm::ArchiveValue(m_stylebookName), QStringLiteral("stylebookName"));
    coder.encodeObject(qm::ArchiveValue(m_projectName), QStringLiteral("projectName"));
    coder.encodeObject(qm::ArchiveValue(m_authorName), QStringLiteral("authorName"));
    coder.encodeObject(qm::ArchiveValue(m_companyName), QStringLiteral("companyName"));
    coder.encodeObject(qm::ArchiveValue::arrayOf(m_desks), QStringLiteral("desks"));
    // The selected desk is also an element of "desks". On reading it must come back as one of
    // those same objects, otherwise decodeDocument falls back to the first desk.
    coder.encodeObject(qm::ArchiveValue(m_selectedDesk), QStringLiteral("selectedDesk"));
    coder.encodeObject(qm::ArchiveValue(m_library), QStringLiteral("library"));
    coder.encodeInteger(operatingSystem(), QStringLiteral("operatingSystem"));
    coder.encodeInteger(m_memoryManagement, QStringLiteral("memoryManagement"));
    coder.encodeInteger(m_iosVersion, QStringLiteral("iosVersion"));
    coder.encodeInteger(m_osxVersion, QStringLiteral("osxVersion"));
    coder.encodeInteger(m_colorPickerColorModel, QStringLiteral("colorPickerColorModel"));
    coder.encodeInteger(m_resolutionBehavior, QStringLiteral("resolutionBehavior"));
    coder.encodeInteger(m_displayMode, QStringLiteral("displayMode"));
    coder.encodeBool(m_drawGrid, QStringLiteral("drawGrid"));
    coder.encodeBool(m_drawOutlinesOnly, QStringLiteral("drawOutlinesOnly"));
    coder.encodeBool(m_usePixelGrid, QStringLiteral("usePixelGrid"));
    coder.encodeBool(m_useGuides, QStringLiteral("useGuides"));
    coder.encodeInteger(m_variableShowMode, QStringLiteral("variableShowMode"));
    coder.encodeBool(m_showCustomGuides, QStringLiteral("showCustomGuides"));
    coder.encodeBool(m_showContourOrientation, QStringLiteral("showContourOrientation"));
    coder.encodeObject(qm::ArchiveValue::stringSet(toList(m_ignoredWarnings)), QStringLiteral("ignoredWarnings"));
    coder.encodeObject(qm::ArchiveValue::stringSet(toList(m_visibleInspectorBoxes)),
                       QStringLiteral("visibleInspectorBoxes"));
}

QByteArray QMDocument::archivedData() const
{
    qm::KeyedArchiver archiver;
    encodeWithCoder(archiver);
    return archiver.encodedData();
}

namespace {

// Everything a document archive holds, decoded and checked before the document is touched.
struct DecodedDocument {
    QString stylebookName, projectName, authorName, companyName;
    // The initial numbers and flags repeat the fallbacks in decodeDocument, except
    // operatingSystem, which falls back to defaultOperatingSystem() there. A successful decode
    // overwrites them all, so a changed default has to be changed in decodeDocument to have an
    // effect.
    int operatingSystem = 0, memoryManagement = 1, iosVersion = 70, osxVersion = 70;
    int colorPickerColorModel = 2, resolutionBehavior = 0, displayMode = 0, variableShowMode = 1;
    bool drawGrid = true, drawOutlinesOnly = false, usePixelGrid = true, useGuides = true;
    bool showCustomGuides = true, showContourOrientation = false;
    std::shared_ptr<QMLibrary> library;
    QMDocument::DeskList desks;
    std::shared_ptr<QMDesk> selectedDesk;
    QMDocument::StringSet ignoredWarnings, visibleInspectorBoxes;
};

// Being noreturn, it lets the checks below carry on without an else branch. The exception ends in
// readFromData, which turns it into error code 2.
[[noreturn]] void damaged(const QString &message)
{
    throw qm::ArchiveError(message);
}

// An older document without desks: one desk holding the canvases, one of them selected.
std::shared_ptr<QMDesk> deskWithCanvases(const QMDesk::CanvasList &canvases, const std::shared_ptr<QMCanvas> &selected)
{
    // No document is passed, because decoding runs before the target document is touched.
    auto desk = QMDesk::deskWithDocument(nullptr);
    QMDesk::CanvasList list;
    // The set detects repeats while the list keeps the order of first appearance: canvases A, B, A
    // become A, B.
    QMDesk::CanvasSet members;
    for (const auto &canvas : canvases)
        if (members.insert(canvas))
            list.push_back(canvas);
    desk->setCanvases(list);
    for (const auto &canvas : list)
        canvas->setDesk(desk.get());
    // A selection that is null or not among the canvases leaves the desk with none selected, so
    // canvases A, B with C selected give nullptr.
    desk->setSingleSelectedCanvas(selected && members.contains(selected) ? selected : nullptr);
    return desk;
}

// Either returns a complete result or throws, and never touches a QMDocument. The order matters:
// the library has to be decoded and handed to the coder before any canvas or desk, and the
// ownership checks need both the desks and the library.
DecodedDocument decodeDocument(QMKeyedUnarchiver &coder)
{
    DecodedDocument d;
    // The test is for null and not for empty, so a name that decodes as an empty, non-null string
    // is kept instead of being replaced by the default.
    auto string = [&coder](const char *key, const char *missing) {
        const QString value = coder.decodeString(QString::fromLatin1(key));
        return value.isNull() ? QString::fromLatin1(missing) : value;
    };
    // Asking for the key first keeps a stored 0 apart from a missing value; a stored displayMode
    // of 0 and a stored memoryManagement of 0 both survive, although the latter defaults to 1.
    auto integer = [&coder](const char *key, int missing) {
        const QString k = QString::fromLatin1(key);
        return coder.containsValueForKey(k) ? coder.decodeInt(k) : missing;
    };
    // The same presence test keeps a stored false from turning into a default of true.
    auto boolean = [&coder](const char *key, bool missing) {
        const QString k = QString::fromLatin1(key);
        return coder.containsValueForKey(k) ? coder.decodeBool(k) : missing;
    };
    d.stylebookName = string("stylebookName", "StylebookName");
    d.projectName = string("projectName", "ProjectName");
    d.authorName = string("authorName", "AuthorName");
    d.companyName = string("companyName", "CompanyName");
    d.operatingSystem = integer("operatingSystem", QMDocument::defaultOperatingSystem());
    d.memoryManagement = integer("memoryManagement", 1);
    d.iosVersion = integer("iosVersion", 70);
    // A stored 50 is raised to 60; other values, such as 60 or 70, pass unchanged.
    if (d.iosVersion == 50)
        d.iosVersion = 60;
    d.osxVersion = integer("osxVersion", 70);
    d.colorPickerColorModel = integer("colorPickerColorModel", 2);
    d.resolutionBehavior = integer("resolutionBehavior", 0);

    // The library comes first, so that every graphic decoded later resolves its items in it.
    // An archive without one gets an empty library rather than none.
    d.library = coder.decodeObjectOfClass<QMLibrary>(QStringLiteral("library"));
    if (!d.library)
        d.library = QMLibrary::library();
    coder.setLibrary(d.library);

    // Three layouts are told apart by their keys: a single "canvas", a "canvases" list without
    // "desks", and "desks". The single canvas wins even if the other keys are present, and an
    // archive with none of them ends in the last branch.
    if (coder.containsValueForKey(QStringLiteral("canvas"))) {
        auto canvas = coder.decodeObjectOfClass<QMCanvas>(QStringLiteral("canvas"));
        if (!canvas)
            damaged(QStringLiteral("The document has no canvas."));
        d.desks = {deskWithCanvases({canvas}, canvas)};
        d.selectedDesk = d.desks.front();
    } else if (!coder.containsValueForKey(QStringLiteral("desks"))
               && coder.containsValueForKey(QStringLiteral("canvases"))) {
        const auto canvases = coder.decodeArrayOfObjectsOfClass<QMCanvas>(QStringLiteral("canvases"));
        // An empty canvas list still yields one desk, so the check for missing desks further down
        // does not reject it.
        d.desks = {deskWithCanvases(canvases, coder.decodeObjectOfClass<QMCanvas>(QStringLiteral("selectedCanvas")))};
        d.selectedDesk = d.desks.front();
    } else {
        d.desks = coder.decodeArrayOfObjectsOfClass<QMDesk>(QStringLiteral("desks"));
        d.selectedDesk = coder.decodeObjectOfClass<QMDesk>(QStringLiteral("selectedDesk"));
    }

    // A document always has a desk; a desk or a canvas belongs to one owner only.
    if (d.desks.empty())
        damaged(QStringLiteral("The document has no desks."));
    // Both sets compare object identity across the whole document. The canvas set is used again
    // below to check the library items.
    QMDocumentChanges::Set<QMDesk> desks;
    QMDocumentChanges::Set<QMCanvas> canvases;
    for (const auto &desk : d.desks) {
        if (!desks.insert(desk))
            damaged(QStringLiteral("A desk is listed twice."));
        // One set serves all desks, so a canvas repeated within a single desk is refused as well.
        // For the older layouts deskWithCanvases has already dropped such repeats.
        for (const auto &canvas : desk->canvases())
            if (!canvases.insert(canvas))
                damaged(QStringLiteral("A canvas belongs to two desks."));
    }
    if (!desks.contains(d.selectedDesk))
        d.selectedDesk = d.desks.front();

    // Graphics may use only the items of this library, the system colours or none.
    auto belongs = [&d](const QMLibraryItemPtr &item) {
        // Membership is decided by the library pointer and not by name or value, so an equal item
        // owned by another library does not pass.
        if (!item || item->library() == d.library.get() || std::dynamic_pointer_cast<QMNullItem>(item))
            return true;
        // A system colour passes only while no library owns it; one owned by a different library
        // is refused.
        auto color = std::dynamic_pointer_cast<QMColor>(item);
        return color && color->isSystem() && !color->library();
    };
    for (const auto &canvas : canvases)
        for (const auto &item : canvas->countedSetOfUsedLibraryItems())
            if (!belongs(item))
                damaged(QStringLiteral("A graphic uses a library item that is not in the document's library."));

    d.drawGrid = boolean("drawGrid", true);
    d.drawOutlinesOnly = boolean("drawOutlinesOnly", false);
    d.usePixelGrid = boolean("usePixelGrid", true);
    d.variableShowMode = integer("variableShowMode", 1);
    d.showCustomGuides = boolean("showCustomGuides", true);
    d.showContourOrientation = boolean("showContourOrientation", false);
    d.useGuides = boolean("useGuides", true);
    const QStringList warnings = coder.decodeStringArray(QStringLiteral("ignoredWarnings"));
    d.ignoredWarnings = QMDocument::StringSet(warnings.begin(), warnings.end());
    d.displayMode = integer("displayMode", 0);
    // A saved empty set differs from a missing key: the first is kept as empty, the second gives
    // the default boxes. Both then receive the boxes that are visible on open.
    if (coder.containsValueForKey(QStringLiteral("visibleInspectorBoxes"))) {
        const QStringList boxes = coder.decodeStringArray(QStringLiteral("visibleInspectorBoxes"));
        d.visibleInspectorBoxes = QMDocument::StringSet(boxes.begin(), boxes.end());
    } else {
        d.visibleInspectorBoxes = QMDocument::defaultVisibleInspectorBoxes();
    }
    d.visibleInspectorBoxes.insertAll(QMDocument::inspectorBoxesVisibleOnOpen());
    coder.finishDecoding();
    return d;
}

} // namespace

// Works in two phases: everything is decoded and checked into a local value, then applied through
// the setters. An archive error or a version that is too new returns false with the current
// content and undo history untouched. The error pointer may be null.
bool QMDocument::readFromData(const QByteArray &data, ReadError *error)
{
    auto fail = [error](int code, const QString &message) {
        if (error)
            *error = ReadError{code, message};
        return false;
    };
    DecodedDocument decoded;
    std::int64_t version = 0;
    try {
        QMKeyedUnarchiver coder(data);
        // A file without a version counts as 0, which passes the check below and reaches
        // migrateFromVersion as the oldest version.
        version = coder.containsValueForKey(QStringLiteral("documentVersion"))
                      ? coder.decodeInteger(QStringLiteral("documentVersion"))
                      : 0;
        // Checked before the content is decoded, so a newer file gets code 3 and is not reported
        // as damaged because of contents this reader does not know.
        if (version > kDocumentVersion)
            return fail(3, QStringLiteral("This document was created by a newer version."));
        decoded = decodeDocument(coder);
    } catch (const qm::ArchiveError &e) {
        return fail(2, e.message());
    }

    // The setters below are the ordinary ones, so undo registration stays off and the changes stay
    // grouped until the matching calls at the end. An early return added in between would leave
    // both open.
    m_undoManager->disableUndoRegistration();
    beginChanges();
    setStylebookName(decoded.stylebookName);
    setProjectName(decoded.projectName);
    setAuthorName(decoded.authorName);
    setCompanyName(decoded.companyName);
    setOperatingSystem(decoded.operatingSystem);
    setMemoryManagement(decoded.memoryManagement);
    setIosVersion(decoded.iosVersion);
    setOsxVersion(decoded.osxVersion);
    setColorPickerColorModel(decoded.colorPickerColorModel);
    setResolutionBehavior(decoded.resolutionBehavior);

    // The old library may outlive this document's reference to it, so it must stop pointing here
    // before it is replaced.
    if (m_library)
        m_library->setObserver(nullptr);
    m_library = decoded.library;
    m_library->setObserver(this);

    // The desks follow the library, so that anything reacting to them already finds the library
    // their graphics refer to. The selection comes after the desks because it is one of them.
    setDesks(decoded.desks);
    setSelectedDesk(decoded.selectedDesk);

    setDrawGrid(decoded.drawGrid);
    setDrawOutlinesOnly(decoded.drawOutlinesOnly);
    setUsePixelGrid(decoded.usePixelGrid);
    setVariableShowMode(decoded.variableShowMode);
    setShowCustomGuides(decoded.showCustomGuides);
    setShowContourOrientation(decoded.showContourOrientation);
    setUseGuides(decoded.useGuides);
    setIgnoredWarnings(decoded.ignoredWarnings);
    setDisplayMode(decoded.displayMode);
    setVisibleInspectorBoxes(decoded.visibleInspectorBoxes);
    m_isNewDocument = false;
    // Needs the new desks in m_desks, and runs before endChanges and while undo is off, so
    // migration counts as part of loading.
    migrateFromVersion(version);
    endChanges();
    m_undoManager->enableUndoRegistration();
    // What could be undone belonged to the content just replaced.
    m_undoManager->removeAllActions();
    return true;
}

// Each desk receives the stored version as it is, even when it equals the current one; no
// comparison is made at this level.
void QMDocument::migrateFromVersion(std::int64_t version)
{
    for (const auto &desk : m_desks)
        desk->migrateFromVersion(version);
}
