#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "document/QMDocumentChanges.h"
#include "document/QMGeneratedCode.h"
#include "document/QMIdentifierRules.h"
#include "document/QMReservedIdentifiers.h"
#include "document/QMUndoManager.h"
#include "foundation/QMClock.h"
#include "graphics/QMGraphicDocument.h"
#include "graphics/QMSymbolProvider.h"
#include "platform/Color.h"
#include "library/QMLibrary.h"
#include "library/QMLibraryObserver.h"
#include "platform/BezierPath.h"
#include "platform/FileWrapper.h"
#include "platform/KVObject.h"
#include "platform/MenuItem.h"
#include "platform/NotificationCenter.h"
#include "platform/OrderedSet.h"

class QMAreaVisibilityController;
class QMCanvas;
class QMCanvasExporterDelegate;
class QMCanvasViewInterface;
class QMDesk;
class QMDeskViewSettings;
class QMKeyedUnarchiver;
class QMCodeViewInterface;
class QMGeneratedCode;

namespace qm {
class ActionSender;
class KeyedArchiver;
class MenuItem;
struct Rect;
}

namespace qm {
class UserDefaults;
}

namespace qm {
class ActionSender;
class Pasteboard;
}

// Posted once per outermost change batch; user info: {"changes": the QMDocumentChanges}.
inline constexpr const char *QMDocumentDidChangeNotification = "QMDocumentDidChangeNotification";
// Posted with the document as sender when it sets whether it honours calibrated colours.
inline constexpr const char *QMDocumentDidChangeColorSpaceNotification = "QMDocumentDidChangeColorSpaceNotification";

// One open drawing: desks of canvases, the undo manager, the change batching that announces
// every model change once per batch, the naming of identifiers and the code-generation and
// view settings. Settings that seed new documents are written back to the user defaults as
// the last values used.
class QMDocument : public qm::KVObject,
                   public QMLibraryObserver,
                   public QMGraphicDocument,
                   public QMSymbolProviderSource {
public:
    // The Stylebook's names answer by key, for the inspector.
    QM_KV_OBJECT
    using DeskList = std::vector<std::shared_ptr<QMDesk>>;
    using CanvasList = std::vector<std::shared_ptr<QMCanvas>>;
    using StringSet = qm::OrderedSet<QString>;

    // A new document: one desk with one canvas, settings from the user defaults. Its
    // notifications go to the default notification centre.
    static std::shared_ptr<QMDocument> makeDocument();
    ~QMDocument() override;
    QMDocument(const QMDocument &) = delete;
    QMDocument &operator=(const QMDocument &) = delete;

    // ---- User defaults ----------------------------------------------------------------
    // The application registers these once, before any document exists.
    static void registerDefaults(qm::UserDefaults &defaults);
    static int defaultOperatingSystem();     // "target"; 2 when missing or 0
    static int defaultMemoryManagement();    // "memoryManagement"; 1
    static int defaultIOSVersion();          // "iosVersion"; 70
    static int defaultOSXVersion();          // "osxVersion"; 70
    static int defaultColorPickerColorModel(); // "colorPickerColorModel"; 2
    static int defaultResolutionBehavior();  // "resolutionBehavior"; 0
    static StringSet defaultVisibleInspectorBoxes(); // "visibleInspectorBoxes"; empty
    static QString defaultAuthorName();      // "authorName"; "AuthorName"
    static QString defaultCompanyName();     // "companyName"; "CompanyName"
    static StringSet inspectorBoxesVisibleOnOpen(); // {"codeExport", "imageExport"}

    static const std::vector<int> &supportedTargets(); // 1, 2, 4, 64, 128, 32
    static const std::vector<int> &supportedTargetsThatAlsoSupportStylebooks(); // 1, 2, 4, 64, 128
    static bool isOSXTarget(int target) { return target == 1 || target == 64; }

    // ---- Code-generation settings (undoable, announced as a code-generation change) ----
    // The stored target, or 1 when it is not a supported target.
    int operatingSystem() const override;
    // An unsupported target becomes 1 (and every canvas gets origin type 1); switching between
    // the OS X family and the others keeps what each canvas's origin type means.
    void setOperatingSystem(int target);
    int memoryManagement() const { return m_memoryManagement; }
    void setMemoryManagement(int memoryManagement);
    int iosVersion() const override { return m_iosVersion; }
    void setIosVersion(int version);
    int osxVersion() const { return m_osxVersion; }
    void setOsxVersion(int version);
    int resolutionBehavior() const override { return m_resolutionBehavior; }
    void setResolutionBehavior(int behavior) override;
    int colorPickerColorModel() const { return m_colorPickerColorModel; }
    void setColorPickerColorModel(int model);
    QString stylebookName() const { return m_stylebookName; }
    void setStylebookName(const QString &name);
    QString projectName() const { return m_projectName; }
    void setProjectName(const QString &name);
    QString authorName() const { return m_authorName; }
    void setAuthorName(const QString &name);
    QString companyName() const { return m_companyName; }
    void setCompanyName(const QString &name);
    // The Stylebook name as an identifier with a capital first letter.
    QString stylebookIdentifier() const;
    bool honorsCalibratedColors() const { return m_honorsCalibratedColors; }
    // Redraws every canvas and tells the controls that show colours, even when unchanged.
    void setHonorsCalibratedColors(bool honors);
    // A library colour for a view in the given colour space: unchanged when calibrated colours
    // are honoured, else its red, green, blue and alpha taken as they are into that space.
    qm::Color color(const qm::Color &color, qm::ColorSpace space) const;

    // ---- View settings ------------------------------------------------------------------
    int displayMode() const { return m_displayMode; }
    void setDisplayMode(int mode);
    // 1, 2, 3 and 3 for display modes 0 to 3; 1 for any other mode.
    double scaleAccordingToDisplayMode() const;
    bool drawOutlinesOnly() const override { return m_drawOutlinesOnly; }
    void setDrawOutlinesOnly(bool outlinesOnly);
    bool showCanvas() const { return m_showCanvas; }
    void setShowCanvas(bool show);
    bool drawGrid() const { return m_drawGrid; }
    void setDrawGrid(bool draw) { m_drawGrid = draw; }
    int variableShowMode() const { return m_variableShowMode; }
    void setVariableShowMode(int mode) { m_variableShowMode = mode; }
    bool showCustomGuides() const { return m_showCustomGuides; }
    void setShowCustomGuides(bool show) { m_showCustomGuides = show; }
    bool usePixelGrid() const override { return m_usePixelGrid; }
    void setUsePixelGrid(bool use) { m_usePixelGrid = use; }
    bool useGuides() const override { return m_useGuides; }
    void setUseGuides(bool use) { m_useGuides = use; }
    bool showContourOrientation() const override { return m_showContourOrientation; }
    void setShowContourOrientation(bool show) { m_showContourOrientation = show; }
    bool shouldGenerateCode() const { return m_shouldGenerateCode; }
    // Live code generation on or off; announced as a code-generation change even when unchanged,
    // so the code is brought up to date through the change batch.
    void setShouldGenerateCode(bool generate);
    // 1 while nothing else was set.
    int exportResolutionType() const { return m_exportResolutionType == 0 ? 1 : m_exportResolutionType; }
    void setExportResolutionType(int type) { m_exportResolutionType = type; }
    // In the order they were added (the archive keeps it).
    const StringSet &orderedVisibleInspectorBoxes() const { return m_visibleInspectorBoxes; }
    QSet<QString> visibleInspectorBoxes() const override;
    // Remembered in the user defaults; reported as an interface change of the single selected canvas.
    void setVisibleInspectorBoxes(const StringSet &boxes);
    // Boxes from an unordered set are kept sorted, so archives do not depend on hashing.
    void setVisibleInspectorBoxes(const QSet<QString> &boxes) override;
    const StringSet &ignoredWarnings() const { return m_ignoredWarnings; }
    void setIgnoredWarnings(const StringSet &warnings) { m_ignoredWarnings = warnings; }
    bool isNewDocument() const { return m_isNewDocument; }
    bool isForbiddenToReadModifiedModelProperties() const { return m_isForbiddenToReadModifiedModelProperties; }

    QMUndoManager *undoManager() const override { return m_undoManager.get(); }

    // ---- Desks --------------------------------------------------------------------------
    const DeskList &desks() const { return m_desks; }
    // Undoable ("Change Tabs"); a selected desk that leaves gives way to the first desk.
    void setDesks(const DeskList &desks);
    const std::shared_ptr<QMDesk> &selectedDesk() const { return m_selectedDesk; }
    // Undoable ("Change Selected Tab"); a desk without selection selects its last canvas.
    void setSelectedDesk(const std::shared_ptr<QMDesk> &desk);
    std::shared_ptr<QMDesk> addNewDesk();
    // Refused when it is the only desk.
    void removeDesk(const std::shared_ptr<QMDesk> &desk);
    CanvasList allCanvases() const;
    // The selected desk's selected canvases; none in Stylebook mode.
    QMDocumentChanges::Set<QMCanvas> selectedCanvases() const;
    std::shared_ptr<QMCanvas> singleSelectedCanvas() const;
    bool hasSingleSelectedCanvas() const;
    // The desk's view settings; a desk without them first gets zoom 1 and the offset at the
    // centre of its bounds.
    std::shared_ptr<QMDeskViewSettings> viewSettingsForDesk(QMDesk *desk);

    // ---- Symbol providers -------------------------------------------------------------------
    // The canvases available as symbols, in document order.
    CanvasList symbolProviderCanvases() const;
    std::vector<QMSymbolProvider *> allSymbolProviders() const override;
    // Through a cache of provider ID keys, rebuilt after desks, canvases, names or the
    // availability as symbol changed; a later provider with the same key wins. Null when none.
    std::shared_ptr<QMCanvas> symbolProviderWithIDKey(const QString &key) const;
    QMSymbolProvider *symbolProviderWithID(const QMSymbolProviderID &providerID) const override;
    // Providers the canvas may place without any canvas drawing itself through symbols.
    QMDocumentChanges::Set<QMCanvas> validSymbolProvidersForCanvas(const QMCanvas *canvas) const;
    void didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier, const QString &newIdentifier);
    void symbolProviderDidChangeOldID(const QMSymbolProviderID::Ptr &oldID, const QMSymbolProviderID::Ptr &newID);
    bool hasSymbolProviderCache() const { return m_symbolProviderCache.has_value(); }

    // ---- Renderer ---------------------------------------------------------------------------
    // The snapshot of the library and the compiled symbols that symbol drawing asks by name
    // (made by the registered QMRendererFactory); built when none is cached, none without a
    // factory. The outermost endChanges brings it up to date before the canvases' renderers:
    // from scratch when the batch may have changed the library, else keeping the library part.
    const std::shared_ptr<qm::Object> &renderer();
    void updateRenderer(const QMDocumentChanges &changes);

    // ---- Archive ----------------------------------------------------------------------------
    static constexpr std::int64_t kDocumentVersion = 23000;
    static constexpr std::int64_t kApplicationBuildNumber = 1;
    // Every class a document archive may hold.
    static void registerArchiveClasses();
    // The top-level keys of the document file, in their order.
    void encodeWithCoder(qm::KeyedArchiver &coder) const;
    QByteArray archivedData() const;
    // Why an archive could not be read: code 2 a damaged archive, 3 a newer document version.
    struct ReadError {
        int code = 0;
        QString message;
    };
    // Replaces everything the document holds by the archive's content, as one change batch that
    // registers no undo. A refused archive leaves the document as it was.
    bool readFromData(const QByteArray &data, ReadError *error = nullptr);
    // Passes the version to every desk.
    void migrateFromVersion(std::int64_t version);

    // ---- Change batching ----------------------------------------------------------------
    void beginChanges();
    void endChanges();
    bool isBeingChanged() const { return m_changeDepth != 0; }
    std::uint64_t changeDepth() const { return m_changeDepth; }
    // The record of the open batch; null outside a batch.
    const std::shared_ptr<QMDocumentChanges> &changes() const { return m_changes; }

    // Will/did callbacks: each will opens a nested batch, each did records and closes it.
    void codeGenerationAttributeWillChange();
    void codeGenerationAttributeDidChange();
    void stylebookModeWillChange();
    void stylebookModeDidChange();
    void beginInspectorRefresh() override;
    void endInspectorRefresh() override;
    void desksWillChange();
    void desksDidChange();
    void selectedDeskWillChange();
    void selectedDeskDidChange();
    void deskWillChangeSelectedCanvas(QMDesk *desk);
    void deskDidChangeSelectedCanvas(QMDesk *desk);
    void deskWillChangeStructure(QMDesk *desk);
    void deskDidChangeStructure(QMDesk *desk);
    void deskWillChangeName(QMDesk *desk);
    void deskDidChangeName(QMDesk *desk);

    void canvasWillChange(QMCanvas *canvas);
    // throughGraphic: reported by one of its graphics, which the record names as well.
    void canvasDidChange(QMCanvas *canvas, bool throughGraphic = false);
    void canvasWillChangeSize(QMCanvas *canvas);
    void canvasDidChangeSize(QMCanvas *canvas);
    void canvasWillChangeDisplaySize(QMCanvas *canvas);
    void canvasDidChangeDisplaySize(QMCanvas *canvas);
    void canvasWillChangeEntireContent(QMCanvas *canvas);
    void canvasDidChangeEntireContent(QMCanvas *canvas);
    void canvasWillChangeInterface(QMCanvas *canvas);
    void canvasDidChangeInterface(QMCanvas *canvas);
    void canvasWillChangeSelectionTo(QMCanvas *canvas, const QMDocumentChanges::Set<QMGraphic> &selection);
    void canvasDidChangeSelectionTo(QMCanvas *canvas, const QMDocumentChanges::Set<QMGraphic> &selection);
    void canvasWillChangeStructure(QMCanvas *canvas);
    void canvasDidChangeStructure(QMCanvas *canvas);
    void canvasWillChangeOtherSymbolProviderAttribute(QMCanvas *canvas);
    void canvasDidChangeOtherSymbolProviderAttribute(QMCanvas *canvas);
    void canvasWillChangeGraphic(QMCanvas *canvas, const std::shared_ptr<QMGraphic> &graphic);
    // inPlace: a move that left the graphic's drawing on the canvas where it was.
    void canvasDidChangeGraphic(QMCanvas *canvas, const std::shared_ptr<QMGraphic> &graphic, bool inPlace = false);
    void canvasWillChangeNameOfGraphic(QMCanvas *canvas, const std::shared_ptr<QMGraphic> &graphic);
    void canvasDidChangeNameOfGraphic(QMCanvas *canvas, const std::shared_ptr<QMGraphic> &graphic);
    void canvasWillChangeName(QMCanvas *canvas);
    void canvasDidChangeName(QMCanvas *canvas);
    void canvasWillChangeUsage(QMCanvas *canvas);
    void canvasDidChangeUsage(QMCanvas *canvas);
    void canvasWillChangeVariableUsage(QMCanvas *canvas);
    void canvasDidChangeVariableUsage(QMCanvas *canvas);
    void canvasWillChangeAvailabilityAsSymbol(QMCanvas *canvas);
    void canvasDidChangeAvailabilityAsSymbol(QMCanvas *canvas);
    void canvasWillInvalidateSymbolCache(QMCanvas *canvas);
    void canvasDidInvalidateSymbolCache(QMCanvas *canvas);

    // ---- The library and its observer ---------------------------------------------------------
    QMLibrary *library() const override { return m_library.get(); }
    const std::shared_ptr<QMLibrary> &sharedLibrary() const { return m_library; }
    void libraryWillChangeStructureOfClass(QMLibrary *library, const QString &className) override;
    void libraryDidChangeStructureOfClass(QMLibrary *library, const QString &className) override;
    void libraryWillChangeUsageStructure(QMLibrary *library) override;
    void libraryDidChangeUsageStructure(QMLibrary *library) override;
    void libraryWillChangeColorsHierarchy(QMLibrary *library) override;
    void libraryDidChangeColorsHierarchy(QMLibrary *library) override;
    void libraryWillChangeNameOfItem(QMLibrary *library, QMLibraryItem &item) override;
    void libraryDidChangeNameOfItem(QMLibrary *library, QMLibraryItem &item) override;
    void libraryWillChangeValueOfItem(QMLibrary *library, QMLibraryItem &item) override;
    void libraryDidChangeValueOfItem(QMLibrary *library, QMLibraryItem &item) override;
    void libraryWillChangeUsageOfItem(QMLibrary *library, QMLibraryItem &item) override;
    void libraryDidChangeUsageOfItem(QMLibrary *library, QMLibraryItem &item) override;
    void libraryWillChangeKindOfVariable(QMLibrary *library, QMVariable &variable) override;
    void libraryDidChangeKindOfVariable(QMLibrary *library, QMVariable &variable) override;
    // Pass-through notices to every canvas; no batch, no record.
    void libraryDidChangeItemOldIdentifier(QMLibrary *library, const QString &oldIdentifier,
                                           const QString &newIdentifier) override;
    void libraryWillReplaceItem(QMLibrary *library, const QMLibraryItemPtr &item,
                                const QMLibraryItemPtr &replacement) override;
    std::vector<QMLibraryItemPtr> libraryCountedSetOfUsedLibraryItems(QMLibrary *library) override;
    QString libraryFirstAvailableNameForProposedName(QMLibrary *library, const QString &proposedName,
                                                     const QString &defaultName, bool useSpaceBeforeNumber) override;
    qm::UndoManager *libraryUndoManager(QMLibrary *library) override;
    void libraryBeginChanges(QMLibrary *) override { beginChanges(); }
    void libraryEndChanges(QMLibrary *) override { endChanges(); }

    void didAddSymbolProvider(const std::shared_ptr<QMCanvas> &provider);
    void didRemoveSymbolProvider(const std::shared_ptr<QMCanvas> &provider);

    // The canvases in an order where every symbol provider precedes the canvases that show it;
    // document order (with "circular dependency" logged) when the providers form a cycle.
    CanvasList canvasesInDependencyOrder() const;
    // The same order among the given canvases, which order only each other.
    static CanvasList inDependencyOrder(const CanvasList &canvases);

    // The canvases of the document's desks that hold symbols, oldest first: provider events go to
    // these alone. Kept as canvases join and leave the desks and as their trees change, so that a
    // document of many canvases and few symbols does not visit every canvas for each event.
    CanvasList canvasesHoldingSymbols() const;
    void deskDidAddCanvas(const QMDesk &desk, const std::shared_ptr<QMCanvas> &canvas);
    void deskDidRemoveCanvas(const QMDesk &desk, const QMCanvas &canvas);
    // The canvas's tree changed in a way that may have added or removed symbols.
    void canvasMayHaveChangedSymbols(const QMCanvas &canvas);

    // ---- Undo and redo hooks --------------------------------------------------------------
    // Each undo or redo runs in its own undo group and change batch and keeps its action name.
    void willUndoChange();
    void didUndoChange();
    void willRedoChange();
    void didRedoChange();

    // ---- Naming ---------------------------------------------------------------------------
    // The first name whose identifier is free in the namespace (a canvas, or null for the
    // document-wide names of desks, canvases and library items).
    QString firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                              bool useSpaceBeforeNumber, const QMCanvas *nameSpace);
    QString firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                              const QMCanvas *nameSpace)
    {
        return firstAvailableNameForProposedName(proposedName, defaultName, true, nameSpace);
    }
    QString firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                              std::nullptr_t)
    {
        return firstAvailableNameForProposedName(proposedName, defaultName, true, static_cast<const QMCanvas *>(nullptr));
    }
    // Graphics name themselves in their canvas's namespace.
    QString firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                              QMGraphicCanvas *inNamespace) override;
    bool isNamingInBatch(QMGraphicCanvas *inNamespace) const override;
    // A batch of names handed out together: no name is given twice, and the reserved set is
    // computed once, without the excepted objects (compared by identity).
    void beginMultipleNamesAdditionToNamespace(const QMCanvas *nameSpace,
                                               const std::vector<const void *> &exceptForObjects = {});
    void endMultipleNamesAddition();
    // Several batches in a row into one canvas namespace (pastes replacing graphics one by one)
    // share one reserved set and keep their numbering: every batch in between names exactly
    // what a batch of its own would. Only additions through batches, library items and the
    // removals reported below may happen in between.
    void beginCarriedNamesAdditionToNamespace(const QMCanvas *nameSpace);
    void endCarriedNamesAddition();
    // Graphics of the carried namespace that left it, by identifier; their names are free again.
    void graphicsDidLeaveCarriedNamespace(const QStringList &identifiers);
    bool isReservedIdentifier(const QString &identifier, const void *namedObject, const QMCanvas *nameSpace) const;
    // Every identifier reserved in the namespace, less those of the excepted objects.
    QSet<QString> reservedIdentifiers(const QMCanvas *nameSpace,
                                      const std::vector<const void *> &exceptForObjects = {}) const;

    // ---- Code update ------------------------------------------------------------------
    // From now on the document is told of its own change notifications (documentDidChange).
    // The window set-up calls it before any other observer registers; idempotent.
    void startObservingChanges();
    bool isObservingChanges() const { return m_changeObserver != nullptr; }
    // Hands the change record of each of the document's change notifications to the handler.
    static qm::NotificationCenter::ScopedObserver observeChanges(const QMDocument *document,
                                                                 std::function<void(const QMDocumentChanges &)> handler);
    // What a finished change batch requires of the document: drives the canvas view, then
    // regenerates the code when the record touches what the code shows.
    void documentDidChange(const QMDocumentChanges &changes);
    // The canvas view's part of it (QMCanvasViewInterface gives the calls and their order).
    void driveCanvasView(const QMDocumentChanges &changes);
    // Whether a change record touches the generated code.
    bool changesRequireCodeUpdate(const QMDocumentChanges &changes) const;
    // Regenerates the code of the selected canvas (or of the canvas view's preview canvas) or,
    // in Stylebook mode, the Stylebook, and hands code and warnings to the code pane.
    void updateCode();
    // A batch that touches the code asks for an update here. It runs at once, unless updates
    // are deferred (a gesture, an import) or, once paced, edits come faster than the code is
    // written (the last update took over two frames and ended less than its own duration ago);
    // then a timer brings the code up to date once the edits pause, at most once a frame.
    void requestCodeUpdate();
    // The window paces its document's updates by the time they take; off by default, so that
    // a document without a window shows every batch's code at once.
    void setPacesCodeUpdates(bool paces) { m_pacesCodeUpdates = paces; }
    // Runs the update a request left pending, now.
    void updateCodeIfNeeded();
    bool isCodeUpdatePending() const { return m_codeUpdatePending; }
    // Nested. While a gesture defers, each change restarts a pause timer; the outermost end
    // brings the code up to date once the canvas view has painted what the end changed (on
    // the next turn of the event loop when it has nothing to paint), so that frame shows first.
    void beginDeferringCodeUpdates(bool gesture = false);
    void endDeferringCodeUpdates(bool gesture = false);
    // The clock of those timers and of the updates' durations (tests set a manual one).
    void setCodeUpdateClock(std::shared_ptr<QMClock> clock);
    static constexpr double kCodeUpdateFrame = 1.0 / 60;
    static constexpr double kCodeUpdateSlow = 2 * kCodeUpdateFrame;
    static constexpr double kCodeUpdateGesturePause = 0.2;
    // How long a deferral's end waits at most for the canvas view's paint (a view that went
    // away or out of sight meanwhile never paints).
    static constexpr double kCodeUpdatePaintWait = 0.25;
    // The document's own warnings: custom image rendering before iOS 7, retired visibility modes.
    QMCodeWarningList documentWarnings() const;
    // What the code generator keeps between code updates to rewrite only what changed; told of
    // every change batch while the document observes its changes, dropped otherwise.
    const std::shared_ptr<qm::Object> &codeCache() const { return m_codeCache; }
    // The generator of the last canvas code generation; null in Stylebook mode or before any.
    const std::shared_ptr<QMGeneratedCode> &code() const { return m_code; }

    // ---- Canvas view -----------------------------------------------------------------
    // The view showing this document, if any (not owned; the view clears it when it goes).
    QMCanvasViewInterface *canvasView() const { return m_canvasView; }
    void setCanvasView(QMCanvasViewInterface *view) { m_canvasView = view; }
    // The view's tool, 0 (select) without a view.
    int canvasViewTool() const;

    // ---- Selection queries and menu validation ---------------------------------------
    // Every question works on the single selected canvas while the canvas area is shown;
    // without it the sets are empty and the rules that need it answer NO. Sets keep the
    // canvas's order.
    QMDocumentChanges::Set<QMGraphic> selectedShapes() const;
    // Selected shapes and groups; frames are left out.
    QMDocumentChanges::Set<QMGraphic> selectedShapesAndGroups() const;
    bool hasShapeSelection() const;
    bool hasSelection() const;
    bool canCopySelection() const;
    bool canCutSelection() const;
    bool canDuplicateSelection() const;
    bool canDeleteSelection() const;
    bool canEditSelection() const;
    bool canSharpenSelection() const;
    bool canChangeSelectionOrder() const;
    bool canBringToFrontSelection() const;
    bool canSendToBackSelection() const;
    bool canInsetOrExpandSelection() const;
    bool canFlipSelection() const;
    bool canGroupSelection() const;
    bool canUngroupSelection() const;
    bool canConvertSelectionToBezier() const;
    bool canConvertSelectionStrokeToBezier() const;
    bool canConvertSelectionTextToBezier() const;
    bool canPerformBooleanOperationOnSelection() const;
    bool canAddSymbol() const;
    // Whether the item is enabled, dispatching on its action; also sets the check state or
    // the title of some items, and the size of the "same size" canvas preset.
    bool validateMenuItem(qm::MenuItem &item);
    // The window's code and library areas and its code pane (not owned; cleared by their owner).
    QMAreaVisibilityController *areaVisibilityController() const { return m_areaVisibilityController; }
    void setAreaVisibilityController(QMAreaVisibilityController *controller) { m_areaVisibilityController = controller; }
    QMCodeViewInterface *codeViewController() const { return m_codeViewController; }
    void setCodeViewController(QMCodeViewInterface *controller) { m_codeViewController = controller; }

    // ---- Arranging, aligning and distributing ----------------------------------------
    // Actions of the edit menus, toolbar and context menu. Each changes the current canvas in
    // one change batch, so it is one notification and one undo step. The sender may be null
    // where the action reads nothing from it.
    // A canvas of the preset's size on the item's desk (or the selected desk), placed on free
    // space, selected alone and brought into view; refused on desks that do not let the user
    // add canvases. Any other sender adds a canvas of the default size.
    void addNewCanvas(qm::ActionSender *sender);
    static constexpr double kDefaultNewCanvasSize = 200;
    void group(qm::ActionSender *sender);
    void ungroup(qm::ActionSender *sender);
    void bringToFront(qm::ActionSender *sender);
    void sendToBack(qm::ActionSender *sender);
    void bringForward(qm::ActionSender *sender);
    void sendBackward(qm::ActionSender *sender);
    // Segments 0 to front, 1 forward, 2 to back, 3 backward; others do nothing.
    void changeOrder(qm::ActionSender *sender);
    // Tag 0 insets by a point, any other tag expands.
    void insetOrExpand(qm::ActionSender *sender);
    // Tag 0 mirrors left to right, any other tag top to bottom, about the selection's centre
    // rounded to half points.
    void flip(qm::ActionSender *sender);
    void sharpen(qm::ActionSender *sender);
    void selectAll(qm::ActionSender *sender);
    void distributeHorizontally(qm::ActionSender *sender);
    void distributeVertically(qm::ActionSender *sender);
    void alignToTop(qm::ActionSender *sender);
    void alignToCenterVertically(qm::ActionSender *sender);
    void alignToBottom(qm::ActionSender *sender);
    void alignToLeft(qm::ActionSender *sender);
    void alignToCenterHorizontally(qm::ActionSender *sender);
    void alignToRight(qm::ActionSender *sender);
    // The canvas rectangle around the selected shapes and groups (lines of zero width count).
    qm::Rect boundingRectOfSelection() const;
    // The flip centre's rounding: to the nearest half point, with a 0.001 tolerance at the
    // quarter points.
    static double roundedToHalf(double value);

    // ---- Conversions, boolean operations and commands --------------------------------
    // Each conversion replaces every selected shape of the current canvas (selected path
    // graphics; a shape whose source path is empty stays as it is) by a bezier of its outline,
    // of the area its stroke covers (filled with the stroke colour, no stroke) or of its text's
    // glyphs (filled with the text colour, no stroke), keeping its name and anchor and
    // selecting the bezier. One change batch and one undo step.
    void convertSelectionToBezier(qm::ActionSender *sender);
    void convertSelectionStrokeToBezier(qm::ActionSender *sender);
    void convertSelectionTextToBezier(qm::ActionSender *sender);
    // Combines the selected path graphics of the active group by the sender's tag (0 union,
    // keeping open contours; 1 intersection; 2 difference, the backmost minus the others) into
    // one bezier styled like the backmost; the operands go unless Option is held. An empty
    // result beeps and changes nothing. Undo name "Boolean Operation".
    void booleanOperation(qm::ActionSender *sender);
    // Balanced pairwise reduction, left half first; an empty path when nothing is left. The
    // list must not be empty.
    static qm::BezierPath binaryApplyBooleanOperation(int operation, const std::vector<qm::BezierPath> &shapes);
    // The "delete:" action (a keyword in C++): the canvas view deletes what is selected.
    void delete_(qm::ActionSender *sender);
    // The toolbar's symbol button: pops up the menu of every symbol canvas under the button,
    // its state on while a symbol is armed. Other senders are ignored.
    void addSymbol(qm::ActionSender *sender);
    // The symbol picker's item action: changeTool with the item (tag 10, a symbol canvas).
    void didSelectSymbol(qm::ActionSender *sender);
    // Sets the canvas view's tool to the sender's tag; tag 10 first arms the symbol of the
    // sender's represented object (a symbol canvas or its provider ID).
    void changeTool(qm::ActionSender *sender);
    // 1×, 2×, 3×, infinite density, back to 1× (modes 0, 1, 3, 2).
    void toggleDisplayMode(qm::ActionSender *sender);
    static int nextDisplayMode(int mode);
    void toggleDocumentCodePart(qm::ActionSender *sender);
    void toggleDocumentLibraryPart(qm::ActionSender *sender);
    // What sounds the system beep (a refused boolean operation); the previous one is returned.
    static std::function<void()> setBeepHandler(std::function<void()> handler);
    static void beep();

    // ---- Moving graphics between canvases --------------------------------------------

    // ---- Symbol picker ---------------------------------------------------------------
    // The menu a symbol's provider is picked from: one item per desk with a submenu of its
    // canvases that are in the set (every canvas without a set); a desk with none gets no item.
    // Canvas items carry the canvas's symbol provider ID (QMSymbolProviderID::Ptr) as their
    // represented object, tag kSymbolPickerItemTag and the action "didSelectSymbol:". With a
    // single desk item, its submenu is the answer.
    static constexpr int kSymbolPickerItemTag = 10;
    qm::MenuItem::Ptr menuWithSymbolProviders(const QMDocumentChanges::Set<QMCanvas> *providers) const;


    // ---- File format -----------------------------------------------------------------
    // A document is stored as a package (a folder holding "content.qmdoc", the archive, and an
    // empty "QuickLook" folder) or as the archive alone, a flat file.
    static QString packageType(); // "com.halvorin.quillmark"
    static QString flatType();    // "com.halvorin.qmvd"
    static QString errorDomain();
    static constexpr const char *kPackageContentName = "content.qmdoc";
    static constexpr const char *kPackageQuickLookName = "QuickLook";
    // Codes of FileError: the file is damaged or no document (2), it was written by a newer
    // version (3), the file system refused to read or write it (4).
    static constexpr int kDamagedFileError = 2;
    static constexpr int kNewerVersionError = 3;
    static constexpr int kFileSystemError = 4;
    struct FileError {
        QString domain;
        int code = 0;
        QString localizedDescription;
        QString localizedFailureReason;
        QString localizedRecoverySuggestion;
        QString detail; // what went wrong underneath, as logged
    };
    // Raised for a type that is neither of the document's own types.
    class UnimplementedMethod : public std::logic_error {
    public:
        using std::logic_error::logic_error;
    };
    // Files of other kinds (PDF, SVG, …) open through the importers, which install themselves
    // here; the import runs on its own, so opening answers at once.
    struct ForeignFileImporter {
        std::function<bool(const QString &type)> isTypeSupported;
        std::function<void(const QByteArray &data, const QString &type, QMDocument &document)> importData;
    };
    static void setForeignFileImporter(ForeignFileImporter importer);
    static bool autosavesInPlace() { return false; }
    // The package type for a folder, the flat type otherwise.
    static QString typeOfFileAtPath(const QString &path);

    // The archive, for either type; UnimplementedMethod for any other.
    QByteArray dataOfType(const QString &type) const;
    // A folder wrapper for the package type, a regular file for the flat type.
    qm::FileWrapper::Ptr fileWrapperOfType(const QString &type) const;
    // A package, a flat archive or a foreign file. Errors name the document's file path.
    bool readFromFileWrapper(const qm::FileWrapper &wrapper, const QString &type, FileError *error = nullptr);
    bool readFromPath(const QString &path, const QString &type, FileError *error = nullptr);
    // Writes the file, replacing an existing one only once the new one is complete; the
    // document itself does not change.
    bool writeToPath(const QString &path, const QString &type, FileError *error = nullptr) const;
    // writeToPath, after which the document belongs to that file.
    bool saveToPath(const QString &path, const QString &type, FileError *error = nullptr);
    // Reads the file again, dropping the undo steps; a file that cannot be read leaves the
    // document as it was.
    bool revertToContentsOfPath(const QString &path, const QString &type, FileError *error = nullptr);
    // A document opened from a file, or null with the error.
    static std::shared_ptr<QMDocument> makeDocumentWithContentsOfPath(const QString &path, const QString &type,
                                                                      FileError *error = nullptr);
    // The file the document was opened from or last saved to; empty for a new document.
    const QString &filePath() const { return m_filePath; }
    const QString &fileType() const { return m_fileType; }
    void setFilePath(const QString &path) { m_filePath = path; }
    void setFileType(const QString &type) { m_fileType = type; }

    // ---- Pasteboard ------------------------------------------------------------------
    // The pasteboard types of our own: keyed archives of graphics, canvases and library items,
    // each with the library items they use.
    static QString graphicsPasteboardType() { return QStringLiteral("Halvorin Quillmark 2 Pasteboard Type"); }
    static QString canvasesPasteboardType() { return QStringLiteral("Halvorin Quillmark 2 Canvases Pasteboard Type"); }
    static QString libraryPasteboardType() { return QStringLiteral("Halvorin Quillmark 2 Library Pasteboard Type"); }
    using GraphicList = std::vector<std::shared_ptr<QMGraphic>>;
    // The library arguments of the graphics and canvases writers are not stored: the items
    // come from what is copied. The library archive names its source library by a random
    // token (QMLibrary::pasteboardToken), never by an address.
    static QByteArray pasteboardDataWithGraphics(const GraphicList &graphics, QMLibrary *library);
    static QByteArray pasteboardDataWithCanvases(const CanvasList &canvases, QMLibrary *library);
    static QByteArray pasteboardDataWithLibraryItems(const QMLibraryItemSet &items, QMLibrary *library);
    // The readers check what they decode as document files are checked: a damaged or hostile
    // archive is refused as a whole (logged, an empty answer, the document untouched).
    // Imports the items into the library; the decoded items, variables first. Every item
    // whose identifier changed on the way in renames its uses in the imported variables.
    QMLibraryItemList addLibraryItemsWithPasteboardData(const QByteArray &data);
    // The class names of the items the data holds, read as checked as above and added nowhere;
    // none for damaged data.
    static QStringList libraryItemClassesOfPasteboardData(const QByteArray &data);
    // Into the active group of the single selected canvas (none without one); the added
    // graphics in archive order, selected. Placement: with moveToBestPosition the copies
    // move by (offset, -offset) until none lies exactly on a graphic of its kind already in
    // the canvas, else by the offset once; a frame entirely outside the canvas is centred on
    // it when centerIfOutsideOfCanvas. NO, 0, NO keeps the archived canvas coordinates.
    GraphicList addGraphicsWithPasteboardData(const QByteArray &data, bool moveToBestPosition, double offset,
                                              bool centerIfOutsideOfCanvas);
    // Onto the selected desk (none when it does not let the user add canvases); the added
    // canvases in archive order, selected.
    CanvasList addCanvasesWithPasteboardData(const QByteArray &data, bool placeOnFreeSpace);
    // The union of the graphics' canvas rectangles outset by 1; the zero rect for none.
    static qm::Rect frameOfGraphics(const GraphicList &graphics);

    // The pasteboard of the edit commands: the general pasteboard unless one is set.
    qm::Pasteboard &pasteboard() const;
    void setPasteboard(std::shared_ptr<qm::Pasteboard> pasteboard) { m_pasteboard = std::move(pasteboard); }

    // Edit commands on the selected canvases, or on the graphics selected in the single
    // selected canvas (see copy).
    void copy(qm::ActionSender *sender = nullptr);
    void cut(qm::ActionSender *sender = nullptr);
    void duplicate(qm::ActionSender *sender = nullptr);
    // Answers whether something was pasted or handed to the importer.
    bool paste(qm::ActionSender *sender = nullptr);
    // Menu validation of paste: graphics need a single selected canvas, canvases a desk that
    // takes them; foreign contents need the importer.
    bool canPaste() const;
    void copyLibraryItems(const QMLibraryItemSet &items, qm::ActionSender *sender = nullptr);
    // Library items cannot be cut: a beep.
    void cutLibraryItems(const QMLibraryItemSet &items, qm::ActionSender *sender = nullptr);
    QMLibraryItemList duplicateLibraryItems(const QMLibraryItemSet &items, qm::ActionSender *sender = nullptr);

    // Registered by the higher layers at start-up. The code of the copied graphics (the
    // generator's resource for copying); without a generator, or when it answers nothing, no
    // text goes on the pasteboard.
    using CodeForCopyGenerator = std::function<std::optional<QString>(QMDocument &document, QMCanvas &canvas)>;
    static void setCodeForCopyGenerator(CodeForCopyGenerator generator);
    // Foreign pasteboard contents (PDF, images, SVG text): whether the importers take any of
    // it (Paste is offered only then), and the import, which answers whether it started.
    struct PasteboardImporter {
        std::function<bool(const qm::Pasteboard &pasteboard)> isPasteboardSupported;
        std::function<bool(qm::Pasteboard &pasteboard, QMDocument &document, QMCanvas *preferredCanvas,
                           qm::Point preferredPosition)>
            importPasteboard;
    };
    static void setPasteboardImporter(PasteboardImporter importer);
    // Where a command cannot act it beeps (setBeepHandler, with the conversions above).

    // ---- Removing library items ------------------------------------------------------
    // Asks before library items that something uses are removed. The interface layer installs
    // the controller (the delete sheet); the document makes one on first use and keeps it.
    class LibraryItemDeleteController {
    public:
        virtual ~LibraryItemDeleteController();
        // Removes the items at once when nothing else is affected, else asks the user first.
        virtual void beginSheetOrRemoveRightAway(QMDocument &document, const QMLibraryItemSet &items) = 0;
    };
    using LibraryItemDeleteControllerFactory =
        std::function<std::shared_ptr<LibraryItemDeleteController>(QMDocument &document)>;
    static void setLibraryItemDeleteControllerFactory(LibraryItemDeleteControllerFactory factory);
    // Through the delete controller; without one (no interface) the items go at once.
    void tryRemoveItems(const QMLibraryItemSet &items, QMLibrary *library);
    // Removes each item from the document's library in one change batch.
    void removeItems(const QMLibraryItemSet &items, QMLibrary *library);


    // ---- Import ----------------------------------------------------------------------
    // The document's import delegate (the import progress controller), made on first use by
    // the factory the import layer registers; none without one. It lives as long as the
    // document.
    class ImportDelegate {
    public:
        virtual ~ImportDelegate();
        // Marks the first canvas of the first desk for deletion after the next import when it
        // is empty: for a document opened only to receive an import.
        virtual void deleteInitialCanvasAfterImport() = 0;
    };
    using ImportDelegateFactory = std::function<std::shared_ptr<ImportDelegate>(QMDocument &document)>;
    static void setImportDelegateFactory(ImportDelegateFactory factory);
    ImportDelegate *importProgressController() { return sharedImportProgressController().get(); }
    const std::shared_ptr<ImportDelegate> &sharedImportProgressController();
    // Undoes the last undo group, when there is one, and empties the redo stack: what a
    // failed step leaves is gone and cannot come back.
    void performUndoAndPurgeRedo();

    // ---- Export ----------------------------------------------------------------------
    // Files of an export: a name relative to the export folder ("/" places a file in a
    // subfolder) to the file's data.
    using ExportResources = std::map<QString, QByteArray>;
    using ExportResourcesBlock = std::function<ExportResources()>;
    // How writing an export's files ended: an abort's alert texts, empty when none.
    struct ExportWriteResult {
        bool completed = false;
        QString messageText;
        QString informativeText;
    };
    // What the export module registers at start-up; without it there is nothing to export.
    struct ExportServices {
        // A fresh delegate for one export (the progress controller).
        std::function<std::shared_ptr<QMCanvasExporterDelegate>(QMDocument &document)> makeProgressController;
        // The document renderer with the exported canvases' compiled drawings included.
        std::function<std::shared_ptr<qm::Object>(QMDocument &document, const CanvasList &canvases)> makeRenderer;
        std::function<ExportResources(QMDocument &document, bool exportSources, bool exportImages)> stylebookResources;
        std::function<ExportResources(QMDocument &document, QMCanvas *canvas, bool exportSources, bool exportImages)>
            svgResources;
        // Types 1 PNG, 2 PDF, 3 TIFF and 5 EPS; nothing when the canvas cannot be drawn.
        std::function<std::optional<QByteArray>(QMDocument &document, QMCanvas &canvas, int type, double scale)>
            dataOfCanvas;
        // Writes the files into the folder (subfolders made, nothing outside it), reporting to
        // the delegate, which may be null.
        std::function<ExportWriteResult(const ExportResources &files, const QString &folder,
                                        QMCanvasExporterDelegate *delegate)>
            writeResources;
    };
    static void setExportServices(ExportServices services);
    static const ExportServices &exportServices();

    // The images of every exported canvas into the folder; without one the user picks it (and
    // is asked before files are replaced). Needs the registered user interface to ask.
    void exportImagesWithDestination(const std::optional<QString> &folder);
    // The Stylebook's source and image files, likewise.
    void exportStylebookWithDestination(const std::optional<QString> &folder);
    // The last export once more into its folder, without asking; nothing before a first export.
    void exportAgain();
    // Asks for the folder and whether existing files may be replaced, then saves.
    void saveDialogWithNames(const QStringList &names, const ExportResourcesBlock &block);
    // Generates the files and writes them into the folder. The first folder or file that cannot
    // be made ends the writing with an alert; a cancel ends it quietly. Files written before stay.
    void saveMultipleFiles(const ExportResourcesBlock &block, const QString &folder);

    ExportResources stylebookResources(bool exportSources, bool exportImages);
    // One canvas's SVG files, or every canvas's for null.
    ExportResources svgResourcesForCanvas(QMCanvas *canvas, bool exportSources, bool exportImages);
    // Types 1 PNG, 2 PDF, 3 TIFF, 5 EPS; any other is logged ("export type not implemented").
    std::optional<QByteArray> dataOfCanvas(QMCanvas &canvas, int type, double scale);
    void openExportSheet();
    void showProgressBarWithLabel(const QString &label);
    void hideProgressBar();

    // The folder the last export wrote into; empty until writing began.
    const QString &lastExportURL() const { return m_lastExportURL; }
    bool lastExportWasStylebook() const { return m_lastExportWasStylebook; }
    // The delegate of the running or last export; null before the first.
    QMCanvasExporterDelegate *exportProgressController() const { return m_exportProgressController.get(); }
    // What the last export's alert said (also without a user interface to show it); cleared
    // when an export begins.
    struct ExportFailure {
        QString messageText;
        QString informativeText;
    };
    const std::optional<ExportFailure> &lastExportFailure() const { return m_lastExportFailure; }

    // ---- Control desks ---------------------------------------------------------------
    // In one change batch: a new desk simulating the control kind (with its state canvases) is
    // appended and selected.
    std::shared_ptr<QMDesk> addNewDeskForControl(int control);

private:
    QMDocument();
    void init();
    // private: canvas view
    QMCanvasViewInterface *m_canvasView = nullptr;

    // private: selection and validation
    QMAreaVisibilityController *m_areaVisibilityController = nullptr;
    QMCodeViewInterface *m_codeViewController = nullptr;

    // private: arranging
    void distribute(bool horizontally);
    void align(int edge);

    // private: conversions
    enum class ConversionSource { Outline, Stroke, Text };
    void convertSelection(ConversionSource source, const char *oneShapeFormat, const char *pluralName);

    // private: symbol picker

    // private: file format
    QString m_filePath;
    QString m_fileType;
    bool readFromFileWrapperAtPath(const qm::FileWrapper &wrapper, const QString &type, const QString &path,
                                   FileError *error);

    // private: pasteboard
    std::shared_ptr<qm::Pasteboard> m_pasteboard;
    // Whether the copy, cut and duplicate commands work on canvases rather than graphics.
    bool editsCanvases() const;
    CanvasList selectedCanvasesInDeskOrder() const;
    GraphicList selectedGraphicsInTreeOrder() const;
    void placePastedGraphics(QMCanvas &canvas, const GraphicList &graphics, bool moveToBestPosition, double offset,
                             bool centerIfOutsideOfCanvas);

    // private: import
    std::shared_ptr<ImportDelegate> m_importDelegate;
    std::shared_ptr<LibraryItemDeleteController> m_libraryItemDeleteController;

    // private: export
    void reportExportFailure(const QString &messageText, const QString &informativeText);
    void beginExport(bool stylebook);
    QString m_lastExportURL;
    bool m_lastExportWasStylebook = false;
    std::shared_ptr<QMCanvasExporterDelegate> m_exportProgressController;
    std::optional<ExportFailure> m_lastExportFailure;

    // private: control desks

    template <class Member>
    void addToSet(Member QMDocumentChanges::*field, const typename Member::value_type &value);
    void runOutermostEnd();
    void finishBatch();
    std::shared_ptr<QMDesk> deskPointer(QMDesk *desk) const;
    std::shared_ptr<QMCanvas> canvasPointer(QMCanvas *canvas) const;
    void writeDefault(const QString &key, const qm::Value &value);
    void readFromCoder(QMKeyedUnarchiver &coder, std::int64_t version);
    void setCodeGenerationVersion(int *field, int version, const char *defaultsKey, const QString &actionName,
                                  bool tellCanvases);

    std::unique_ptr<QMUndoManager> m_undoManager;
    std::unique_ptr<qm::NotificationCenter::ScopedObserver> m_changeObserver;
    std::shared_ptr<QMGeneratedCode> m_code;
    // The code an update replaced, let go once the code pane shows the new code (or at the next
    // update); the box outlives the document only in the call that empties it.
    std::shared_ptr<std::shared_ptr<QMGeneratedCode>> m_retiredCode;
    std::shared_ptr<qm::Object> m_codeCache;
    void scheduleCodeUpdate(double delay);
    void scheduleCodeUpdateAfterCanvasPaint();
    // Held while an update waits for the canvas view's paint; a wait replaced or outlived by
    // the document finds it gone.
    std::shared_ptr<int> m_canvasPaintWait;
    void retireCode();
    void releaseRetiredCode();
    QMClock &codeUpdateClock();
    std::shared_ptr<QMClock> m_codeUpdateClock;
    std::unique_ptr<QMClockTimer> m_codeUpdateTimer;
    bool m_codeUpdatePending = false;
    bool m_pacesCodeUpdates = false;
    int m_codeUpdateDeferrals = 0;
    int m_gestureDeferrals = 0;
    double m_lastCodeUpdateEnd = 0;
    double m_lastCodeUpdateDuration = 0;
    std::vector<qm::NotificationCenter::ScopedObserver> m_undoObservers;

    int m_operatingSystem = 2;
    int m_memoryManagement = 1;
    int m_iosVersion = 70;
    int m_osxVersion = 70;
    int m_resolutionBehavior = 0;
    int m_colorPickerColorModel = 2;
    int m_displayMode = 0;
    int m_variableShowMode = 1;
    int m_exportResolutionType = 0;
    bool m_isForbiddenToReadModifiedModelProperties = false;
    bool m_drawGrid = false;
    bool m_drawOutlinesOnly = false;
    bool m_showCanvas = true;
    bool m_shouldGenerateCode = false;
    bool m_usePixelGrid = true;
    bool m_useGuides = true;
    bool m_showCustomGuides = true;
    bool m_showContourOrientation = false;
    bool m_honorsCalibratedColors = false;
    bool m_isNewDocument = false;
    QString m_stylebookName;
    QString m_projectName;
    QString m_authorName;
    QString m_companyName;
    StringSet m_visibleInspectorBoxes;
    StringSet m_ignoredWarnings;
    QString m_undoActionName;

    std::shared_ptr<QMLibrary> m_library;
    std::shared_ptr<qm::Object> m_renderer;
    const QMLibrary *m_rendererLibrary = nullptr; // the library m_renderer was made from
    // Every canvas of the desks (with the number of desks listing it), and those among them whose
    // symbols were not looked at since their tree changed or that hold some. Declared before the
    // desks, so that canvases freed with them still find these.
    struct DeskCanvas {
        int desks = 0;
        std::weak_ptr<QMCanvas> canvas;
    };
    std::unordered_map<const QMCanvas *, DeskCanvas> m_deskCanvases;
    mutable std::unordered_set<const QMCanvas *> m_possibleSymbolHolders;
    DeskList m_desks;
    std::shared_ptr<QMDesk> m_selectedDesk;
    // Provider ID key to canvas; empty when it must be rebuilt.
    mutable std::optional<QHash<QString, std::shared_ptr<QMCanvas>>> m_symbolProviderCache;

    std::uint64_t m_changeDepth = 0;
    std::shared_ptr<QMDocumentChanges> m_changes;
    // Changes that observers of the notification make are refused; without an abort they are
    // collected here and announced by a batch of their own once the delivery has ended.
    bool m_isPostingNotification = false;
    bool m_isEndingOutermostBatch = false;
    std::shared_ptr<QMDocumentChanges> m_deliveredChanges;

    std::unique_ptr<QMReservedIdentifiers> m_reservedIdentifiersInMultipleNameAddition;
    QHash<QString, qint64> m_lastReservedNumberForIdentifierInMultipleNameAddition;
    struct CarriedNames {
        const QMCanvas *nameSpace = nullptr;
        QMReservedIdentifiers reserved;      // what a batch of its own would reserve
        QHash<QString, int> graphicCounts;   // the namespace's graphics by identifier, counted
        // Per numbered base: every number up to this one is taken.
        QHash<QString, qint64> takenUpTo;
        // The numbers tried per reserved form, to take a freed number up again.
        QHash<QString, std::vector<std::pair<QString, qint64>>> triedNumbers;
        // Per numbered base, the identifier its numbers are joined to: a number taken by its
        // own identifier is not noted, the identifier names it.
        QHash<QString, QString> numberedStems;
        bool inBatch = false;
    };
    std::unique_ptr<CarriedNames> m_carriedNames;
    // The words and the names of desks and canvases as a canvas's namespace reserves them, with
    // the desks and canvases that give them: made when first asked after any of them changed,
    // so that naming in one canvas never walks every other canvas.
    struct NamesAroundCanvases {
        std::shared_ptr<const QMReservedIdentifiers> reserved;
        QSet<const void *> objects;
        int rulesGeneration = -1;
    };
    mutable std::optional<NamesAroundCanvases> m_namesAroundCanvases;
    const NamesAroundCanvases &namesAroundCanvases(const QMCanvas *someCanvas) const;
    using NamedObjectVisitor = std::function<void(const QString &identifier, QMIdentifierRules::ObjectKind kind)>;
    // The library items and variables that reserve identifiers, less the excepted.
    void forEachLibraryIdentifier(const std::vector<const void *> &exceptForObjects,
                                  const NamedObjectVisitor &visit) const;
    // Every object that reserves identifiers in the namespace, less the excepted and the
    // graphics of countedApart.
    void forEachNamedObject(const QMCanvas *nameSpace, const std::vector<const void *> &exceptForObjects,
                            const QMCanvas *countedApart, const NamedObjectVisitor &visit) const;
    // What reservedIdentifiers answers, by base identifier.
    QMReservedIdentifiers reservedIdentifierIndex(const QMCanvas *nameSpace,
                                                  const std::vector<const void *> &exceptForObjects,
                                                  const QMCanvas *countedApart) const;
};
