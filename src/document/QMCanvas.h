#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>

#include "document/QMCanvasExporterInterface.h"
#include "document/QMDocumentChanges.h"
#include "graphics/QMGraphicCanvas.h"
#include "graphics/QMGroup.h"
#include "graphics/QMSymbolProvider.h"
#include "library/QMLibraryItem.h"
#include "platform/Archivable.h"
#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/KVObject.h"
#include "platform/Point.h"
#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}
class QMCanvasExporterDelegate;
class QMCanvasGraphicDocument;
class QMGraphicCopier;
class QMCanvasTransformer;
class QMModelViewTransformer;
class QMStaticMagnet;
class QMStaticMagnetIndex;
class QMStaticMagnetLineCustom;
struct QMLine;
class QMDesk;
class QMDocument;
class QMFrame;
class QMUndoManager;
class QMVariable;

// One artboard of a desk: a rectangle on the desk with a name, an origin (the root group's
// anchor), a Y-axis orientation, a background, the graphic tree under its root group, the
// selection of the active group, cap insets for resizable images, guides, exporters and the
// caches that make it a symbol. Graphics report through it into the document's change batch;
// without a desk of a document (while decoding) nothing registers undo or reports.
class QMCanvas : public qm::KVObject, public qm::Archivable, public QMGraphicCanvas, public QMSymbolProvider {
public:
    using CanvasSet = QMDocumentChanges::Set<QMCanvas>;
    using GraphicSet = QMDocumentChanges::Set<QMGraphic>;
    using Graphics = std::vector<QMGraphic::Ptr>;
    using Objects = std::vector<std::shared_ptr<qm::Archivable>>;

    // A new canvas on the desk (which must belong to a document to report and undo).
    template <class T = QMCanvas>
    static std::shared_ptr<T> canvasWithDesk(QMDesk *desk)
    {
        auto canvas = std::shared_ptr<T>(new T());
        canvas->initWithDesk(desk);
        return canvas;
    }
    // For the archive factory: an empty canvas that initWithCoder fills.
    static std::shared_ptr<QMCanvas> makeForDecoding();
    ~QMCanvas() override;
    QMCanvas(const QMCanvas &) = delete;
    // The keys the inspector binds to: name, identifier, width, height, origin type, retina,
    // symbol availability, usage, custom cap inset support, scissors mode, grid colour, the
    // background and the layout grid.
    QM_KV_OBJECT
    QMCanvas &operator=(const QMCanvas &) = delete;

    // Registers the canvas and every graphic class its archive may hold (idempotent).
    static void registerArchiveClasses();

    // A serial number, unique for the life of the process.
    std::uint64_t key() const { return m_key; }

    QMDesk *desk() const { return m_desk; }
    void setDesk(QMDesk *desk);
    // The desk's document.
    QMDocument *owningDocument() const;
    QMUndoManager *undoManager() const;

    // Canvas sizes are whole points from 1 to kMaximumCanvasSize; positions are whole points
    // within ±kMaximumCanvasPosition, beyond which a coordinate is no place on a desk and
    // rounding and sums would stop being exact. The setters and the archive clamp alike.
    static constexpr double kMaximumCanvasSize = 20000;
    static constexpr double kMaximumCanvasPosition = 1e9;
    static double clampedSize(double size);
    static double clampedPosition(double position);

    static QString defaultName() { return QStringLiteral("Canvas 1"); }
    static QString defaultDisplayName() { return QStringLiteral("Canvas"); }
    QString nextAvailableName() const;

    // ---- Plain properties (setters register undo and report, see each) ----------------------
    QString name() const { return m_name; }
    void setName(const QString &name);                         // "Change Canvas Name"
    QString identifier() const { return m_identifier; }

    qm::Rect bounds() const { return m_bounds; }
    // "Change Canvas Bounds": positions rounded, sizes rounded up and kept within 1…20000; a
    // flipped canvas keeps its graphics at their distance from the top edge.
    void setBounds(const qm::Rect &bounds);
    qm::Size size() const override { return m_bounds.size; }
    void setSize(qm::Size size);                               // "Change Canvas Size"
    qm::Point position() const { return m_bounds.origin; }
    void setPosition(qm::Point position);                      // "Change Canvas Position"
    double width() const { return m_bounds.size.width; }
    double height() const { return m_bounds.size.height; }
    void setWidth(double width);
    void setHeight(double height);

    // The root group's anchor.
    qm::Point origin() const;
    void setOrigin(qm::Point origin);                          // "Move Graphic", coalesced
    bool isFlipped() const override { return m_isFlipped; }
    void setIsFlipped(bool flipped);                           // "Change Y Axis Orientation"
    bool isFlippingInProgress() const override { return m_isFlippingInProgress; }
    // 1: the target family's default corner and orientation, 2: the opposite one, 0: custom.
    int originType() const;
    void setOriginType(int originType);                        // "Change Origin"

    double displayScale() const { return m_displayScale; }
    void setDisplayScale(double scale);
    bool isRetina() const override;
    qm::Size pixelSize() const;

    const qm::Color &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const qm::Color &color);           // also sets the grid colour
    const qm::Image &backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const qm::Image &image);
    double backgroundOffsetX() const { return m_backgroundOffsetX; }
    void setBackgroundOffsetX(double offset);
    double backgroundOffsetY() const { return m_backgroundOffsetY; }
    void setBackgroundOffsetY(double offset);
    bool useBackgroundImage() const { return m_useBackgroundImage; }
    void setUseBackgroundImage(bool use);
    const qm::Color &gridColor() const { return m_gridColor; }
    void setGridColor(const qm::Color &color);

    int usage() const { return m_usage; }
    void setUsage(int usage);                                  // bit 1 drawing method, 2 image method
    bool isAvailableAsSymbol() const { return m_isAvailableAsSymbol; }
    void setIsAvailableAsSymbol(bool available);

    double layoutMagnetGutterWidth() const { return m_layoutMagnetGutterWidth; }
    void setLayoutMagnetGutterWidth(double value);
    double layoutMagnetGutterHeight() const { return m_layoutMagnetGutterHeight; }
    void setLayoutMagnetGutterHeight(double value);
    double layoutMagnetColumnWidth() const { return m_layoutMagnetColumnWidth; }
    void setLayoutMagnetColumnWidth(double value);
    double layoutMagnetRowHeight() const { return m_layoutMagnetRowHeight; }
    void setLayoutMagnetRowHeight(double value);
    int enabledMagnets() const { return m_enabledMagnets; }
    // Reported as an interface change, not undoable.
    void setEnabledMagnets(int magnets);
    // The user's guide lines (QMStaticMagnetLineCustom).
    const Objects &customLineMagnets() const override { return m_customLineMagnets; }
    void setCustomLineMagnets(Objects magnets);                // "Change Custom Line Guides"

    // Image export settings; their classes come with the exporters (QMCanvasExporterInterface).
    const Objects &exporters() const { return m_exporters; }
    void setExporters(const Objects &exporters);               // "Change Canvas Export Settings"
    // The set of a new canvas and of one decoded without exporters: what the maker the export
    // layer registers answers (one PNG exporter at scale 1), empty without one.
    static Objects defaultExporters();
    using DefaultExportersMaker = std::function<Objects()>;
    static void setDefaultExportersMaker(DefaultExportersMaker maker);
    // Whether some exporter can export.
    bool hasValidExporters() const;
    // Every exporter's file names for this canvas, in exporter order.
    QStringList exportedURLs();
    // Runs the exporters into one dictionary, reporting to the delegate (which may be null);
    // empty as soon as the delegate cancels. A name that two exporters write, or that would
    // leave the export folder, is reported and left out. `clashedNames` (optional) carries the
    // names already refused across canvases.
    QMExportResources exportedResourcesUsingRenderer(qm::Object &renderer, QMCanvasExporterDelegate *delegate,
                                                     std::set<QString> *clashedNames = nullptr);
    // Adds `files` to `into` under the same rules: a name already there, or already refused,
    // is reported and dropped from both; an unsafe name is reported and dropped.
    // What was not exported, to the log and to the delegate (which may be null).
    static void reportExportProblem(QMCanvasExporterDelegate *delegate, const QString &message);
    // The exporters with every one equal to an earlier one left out.
    static Objects uniqueExporters(const Objects &exporters);
    static void mergeExportedResources(QMExportResources &into, QMExportResources files, std::set<QString> &clashedNames,
                                       QMCanvasExporterDelegate *delegate);
    // A copy on no desk with the state an archived and unarchived copy has: the graphics come
    // from the copier, the guides and exporters (copied through the archive) from the caller.
    static std::shared_ptr<QMCanvas> copyOfCanvas(const QMCanvas &canvas, QMGraphicCopier &copier,
                                                  Objects customLineMagnets, Objects exporters);
    bool isExported() const { return m_isExported; }
    void setIsExported(bool exported);
    bool isBackgroundExported() const { return m_isBackgroundExported; }
    void setIsBackgroundExported(bool exported);
    bool showCanvasExportInterface() const { return m_showCanvasExportInterface; }
    void setShowCanvasExportInterface(bool show) { m_showCanvasExportInterface = show; }
    bool wantsOutletImageCustomization() const { return m_wantsOutletImageCustomization; }
    void setWantsOutletImageCustomization(bool wants);
    int imageCustomizationSelector() const { return m_imageCustomizationSelector; }
    void setImageCustomizationSelector(int selector);
    int imageRenderingMode() const { return m_imageRenderingMode; }
    void setImageRenderingMode(int mode);

    bool isControlStateCanvas() const;
    bool isOriginLocked() const { return isControlStateCanvas(); }
    bool isPositionLocked() const { return isControlStateCanvas(); }
    bool isSizeLocked() const { return isControlStateCanvas(); }
    bool isNameLocked() const { return isControlStateCanvas(); }
    bool isUniquelySelected() const override;
    bool isInSelection() const override;
    bool isBeingEdited() const;

    // ---- Graphic tree, selection, active group -----------------------------------------------
    QMGroup *rootGroup() const override { return m_rootGroup.get(); }
    const QMGroup::Ptr &sharedRootGroup() const { return m_rootGroup; }
    QMGroup *activeGroup() const override { return m_activeGroup; }
    // "Change Active Group": enters a non-empty group (or the root) and selects its first
    // visible member.
    void setActiveGroup(QMGroup *group);
    const GraphicSet &selection() const { return m_selection; }
    void setSelection(const GraphicSet &selection);            // "Change Selection"
    std::vector<QMGraphic *> selectedGraphics() const override;
    void setSelectedGraphics(const std::vector<QMGraphic *> &graphics) override;
    std::size_t selectionCount() const override { return m_selection.size(); }
    void selectGraphic(const QMGraphic::Ptr &graphic);
    QMGraphic *templateGraphic() const { return m_templateGraphic; }
    // Moves the members whose group is the root group.
    void moveGraphics(const GraphicSet &graphics, qm::Point offset);
    // Moves every member of the root group, and with them everything on the canvas.
    void moveGraphics(qm::Point offset);

    // Breadth first; frames of a group follow it directly.
    Graphics allGraphics() const;
    // The same walk without copying: the visitor must not change the tree.
    void forEachGraphic(const std::function<void(QMGraphic &)> &visit) const;
    Graphics allShapes() const override;
    Graphics allGroups() const;
    Graphics allFrames() const;
    Graphics allNonHiddenShapes() const;
    Graphics allNonHiddenGraphics() const;
    Graphics allNonHiddenGroupsAndFrames() const;
    QMGraphic::Ptr topmostGraphicWithTextContent() const;

    // ---- Cap insets -----------------------------------------------------------------------------
    double capLeftPosition() const { return m_capLeftPosition; }
    double capRightPosition() const { return m_capRightPosition; }
    double capTopPosition() const { return m_capTopPosition; }
    double capBottomPosition() const { return m_capBottomPosition; }
    void setCapLeftPosition(double position);
    void setCapRightPosition(double position);
    void setCapTopPosition(double position);
    void setCapBottomPosition(double position);
    double setVerticalCap1(double cap1, double cap2);
    double setHorizontalCap1(double cap1, double cap2);
    void setDefaultCapPositions();
    void validateCapPositionsUsingOriginalControlRect(const qm::Rect &original);
    qm::Rect controlRectInRootGroupSpace() const;
    double capLeftEffectivePosition() const;
    double capRightEffectivePosition() const;
    double capTopEffectivePosition() const;
    double capBottomEffectivePosition() const;
    void setCapLeftEffectivePosition(double inset);
    void setCapRightEffectivePosition(double inset);
    void setCapTopEffectivePosition(double inset);
    void setCapBottomEffectivePosition(double inset);
    bool hasZeroCaps() const;
    bool supportsCustomCapInsets() const;
    int scissorsMode() const { return m_scissorsMode; }
    void setScissorsMode(int mode);                            // "Change Scissors Mode"
    int resizingMode() const { return m_resizingMode; }
    void setResizingMode(int mode);                            // "Change Resizing Mode"
    bool disableValidationOfCapLines() const { return m_disableValidationOfCapLines; }
    void setDisableValidationOfCapLines(bool disable) { m_disableValidationOfCapLines = disable; }

    // ---- Control desk builders ---------------------------------------------------------
    // Styled graphics for the state canvases of control desks. Each is added to the active
    // group and answered; null when it cannot be made. A text colour other than the null item
    // gives the graphic the text "Title" in the iOS system font, centred vertically.
    using PathGraphicMaker = std::function<std::shared_ptr<class QMPathGraphic>(QMGraphicCanvas *)>;
    std::shared_ptr<QMPathGraphic> addGraphic(const PathGraphicMaker &make, const qm::Rect &bounds,
                                              const QMLibraryItemPtr &fill, const QMLibraryItemPtr &stroke,
                                              double strokeWidth, const QMLibraryItemPtr &textColor,
                                              double fontSize, const QMLibraryItemPtr &shadow);
    std::shared_ptr<class QMRoundedRectangle> addRectangleWithBounds(const qm::Rect &bounds, double radius,
                                                                     const QMLibraryItemPtr &fill,
                                                                     const QMLibraryItemPtr &stroke, double strokeWidth,
                                                                     const QMLibraryItemPtr &textColor, double fontSize);
    std::shared_ptr<class QMOval> addOvalWithBounds(const qm::Rect &bounds, const QMLibraryItemPtr &fill,
                                                    const QMLibraryItemPtr &stroke, double width,
                                                    const QMLibraryItemPtr &shadow);
    // The path is mirrored vertically (y negated) into the canvas's flipped space.
    std::shared_ptr<class QMBezier> addBezierPath(const qm::BezierPath &path, const QMLibraryItemPtr &fill,
                                                  const QMLibraryItemPtr &stroke, double strokeWidth,
                                                  const QMLibraryItemPtr &shadow);

    // ---- Change forwarding -------------------------------------------------------------------
    void beginChanges() override;
    void endChanges() override;
    bool isBeingChanged() const override;
    void canvasWillChange();
    void canvasDidChange() { contentDidChange(false); }
    void canvasWillChangeSize();
    void canvasDidChangeSize();
    void canvasWillChangeDisplaySize();
    void canvasDidChangeDisplaySize();
    void canvasWillChangeEntireContent();
    void canvasDidChangeEntireContent();
    void canvasWillChangeInterface();
    void canvasDidChangeInterface();
    void canvasSelectionWillChangeTo(const GraphicSet &selection);
    void canvasSelectionDidChangeTo(const GraphicSet &selection);
    void canvasWillChangeStructure();
    void canvasDidChangeStructure();
    void canvasWillChangeOtherSymbolProviderAttribute();
    void canvasDidChangeOtherSymbolProviderAttribute();
    void canvasWillChangeName();
    void canvasDidChangeName();
    void colorSpaceWillChange() { canvasWillChangeEntireContent(); }
    void colorSpaceDidChange() { canvasDidChangeEntireContent(); }
    void groupWillChangeContent(QMGraphic &) override
    {
        forgetSymbols();
        canvasWillChangeStructure();
    }
    void groupDidChangeContent(QMGraphic &) override
    {
        forgetSymbols();
        canvasDidChangeStructure();
    }
    // The symbols of the tree in the order of forEachGraphic, kept until a group's members change.
    const std::vector<QMGraphic::Ptr> &symbols() const;
    void forceSelectionChange() override;
    // Whether the thumbnail is still cached (every content change drops it).
    bool hasCachedThumbnail() const { return m_hasCachedThumbnail; }
    void setHasCachedThumbnail(bool cached) { m_hasCachedThumbnail = cached; }

    // QMGraphicCanvas
    QMGraphicDocument *document() const override;
    void graphicWillChange(QMGraphic &graphic) override;
    void graphicDidChange(QMGraphic &graphic) override;
    void beginMovesInPlace() override { ++m_movesInPlaceDepth; }
    void endMovesInPlace() override { --m_movesInPlaceDepth; }
    void graphicWillChangeName(QMGraphic &graphic, const QString &oldIdentifier, const QString &newIdentifier) override;
    void graphicDidChangeName(QMGraphic &graphic, const QString &oldIdentifier, const QString &newIdentifier) override;
    void graphicWillChangeInterface(QMGraphic &graphic) override;
    void graphicDidChangeInterface(QMGraphic &graphic) override;
    void willChangeVariableUsage() override;
    void didChangeVariableUsage() override;
    void willChangeOriginType() override { willChangeValueForKey(QStringLiteral("originType")); }
    void didChangeOriginType() override { didChangeValueForKey(QStringLiteral("originType")); }
    void graphicHasPendingKeyChange(QMGraphic &graphic) override;
    bool isSelected(const QMGraphic &graphic) const override;
    QMGizmo *hoveredGizmoOfGraphic(const QMGraphic &graphic) const override;
    QMGizmo *hoveredGizmo() const { return m_hoveredGizmo; }
    void setHoveredGizmo(QMGizmo *gizmo) { m_hoveredGizmo = gizmo; }
    void lockAutoresizing() override;
    // Locks, for a drag of these graphics and the selection, only what their changes can ask
    // about (see the definition); the other graphics answer as unlocked ones do, that they
    // follow no frame. unlockAutoresizing() ends either lock.
    void lockAutoresizingOfGraphics(const std::vector<QMGraphic *> &changing = {});
    void unlockAutoresizing() override;
    bool isAutoresizingInProgress() const override { return m_isAutoresizingInProgress; }
    bool isGraphicInvalid(const QMGraphic &graphic) const override;
    void setGraphicInvalid(QMGraphic &graphic, bool invalid) override;
    void clearInvalidGraphics() override;

    // End of the document's outermost batch. The walk looks at the graphics that changed since
    // the last one; after a batch that changed what anchors read besides their graphics
    // (variables, library items, the canvas itself) the document asks for every graphic.
    virtual void updateDirtyAnchors();
    void walkEveryAnchorNextTime() { m_walksEveryAnchor = true; }
    // Walks every anchor now if the next walk is to, as it is after an import: on a large
    // canvas that walk would otherwise fall on the next change, a drag's first move.
    void walkEveryAnchorIfDue();
    virtual void documentFinishedAllModelChanges();
    // The canvas's render snapshot (made by the registered QMRendererFactory); built when
    // none is cached, none without a factory. The outermost endChanges drops it
    // (dropRenderer); the next request or the next outermost batch, whichever comes first,
    // builds the new one, so a batch still sees the snapshot of the state before it.
    const std::shared_ptr<qm::Object> &renderer();
    void dropRenderer() { m_renderer.reset(); }
    virtual void documentDidChangeCodeGenSetting();
    std::size_t numberOfGraphicsWithPendingKeyChanges() const { return m_graphicsWithPendingKeyChanges.size(); }

    // ---- Library ------------------------------------------------------------------------------
    QMLibraryItemSet usedLibraryItems() const;
    QMLibraryItemSet allTransitivelyUsedLibraryItems() const;
    // The library items the graphics use, once per use.
    virtual std::vector<std::shared_ptr<QMLibraryItem>> countedSetOfUsedLibraryItems() const;
    static std::vector<std::shared_ptr<QMVariable>> allVariablesTransitivelyUsedByGraphics(const Graphics &graphics);
    // Frames, then colour, gradient, shadow and image parameters, then variable parameters.
    std::vector<std::shared_ptr<qm::Object>> parametersForGraphics(const Graphics &graphics) const;
    // The same, given what allVariablesTransitivelyUsedByGraphics returns for the graphics.
    std::vector<std::shared_ptr<qm::Object>>
    parametersForTransitivelyUsedVariables(const std::vector<std::shared_ptr<QMVariable>> &variables) const;
    virtual void libraryDidChangeValuesOfItems(const QMDocumentChanges::Set<QMLibraryItem> &items);
    virtual void libraryDidChangeUsageOfItems(const QMDocumentChanges::Set<QMLibraryItem> &items);
    virtual void libraryDidChangeKindOfVariables(const QMDocumentChanges::Set<QMVariable> &variables);
    virtual void libraryDidChangeStructureOfClasses(const QMDocumentChanges::ClassSet &classes);
    virtual void libraryItemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier);
    virtual void willReplaceItem(const std::shared_ptr<QMLibraryItem> &item,
                                 const std::shared_ptr<QMLibraryItem> &replacement);
    // Identifiers of the graphics, for naming in this canvas's namespace.
    virtual QStringList identifiersOfGraphics(const std::vector<const void *> &exceptForObjects) const;

    // ---- Symbol provider -------------------------------------------------------------------
    QMSymbolProviderID::Ptr symbolProviderID() const override;
    std::vector<QMSymbolParameter::Ptr> symbolParameters() const override;
    std::vector<QMSymbolProvider *> directlyUsedSymbolProviders() const override;
    static QMFrame *symbolFrameForParameters(const std::vector<std::shared_ptr<qm::Object>> &objects);
    QMSymbolParameter::Ptr symbolFrameParameter() const;
    bool hasSymbolFrame() const { return symbolFrameParameter() != nullptr; }
    qm::Size symbolSize() const;
    // The compiled symbol (through the registered compiler); null while none is registered.
    std::shared_ptr<qm::Object> symbolBytecode() const;
    bool hasCachedSymbolParameters() const { return m_hasCachedSymbolParameters; }
    void invalidateSymbolCache();
    // Runs the compiled symbol with the document's renderer (or, without one, the document's
    // own interpreter context) answering the names it uses; nothing when it is already being
    // drawn on this thread.
    void drawSymbolWithParameterValues(const std::map<QString, qm::Value> &values, qm::DrawingContext &context,
                                       double displayScale, bool flipped, qm::ColorSpace colorSpace);
    // The canvases this one shows through symbols, transitively, itself excluded.
    virtual CanvasSet usedSymbolProviders() const;
    virtual void symbolProvidersDidChange(const CanvasSet &providers);
    virtual void didAddSymbolProvider(const std::shared_ptr<QMCanvas> &provider);
    virtual void didRemoveSymbolProvider(const std::shared_ptr<QMCanvas> &provider);
    void didChangeSymbolProviderOldID(const QMSymbolProviderID &oldID, const QMSymbolProviderID::Ptr &newID);
    void didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier, const QString &newIdentifier);

    // ---- Structure editing -----------------------------------------------------------
    // Each runs in one change batch; the composite ones name the undo step after it closes.
    // Groups the graphics (members of one group; others are left alone) where the topmost of
    // them was, selects and answers the new group (null when nothing was grouped).
    QMGroup::Ptr groupGraphics(const GraphicSet &graphics);
    void groupSelection();                                     // "Group Selection"
    // The group's members take its place in its enclosing group and keep their place on the
    // canvas; they become the selection.
    void ungroupGroup(QMGroup *group);
    void ungroupSelection();                                   // "Ungroup Selection"
    void bringToFront(const GraphicSet &graphics);             // "Bring to Front"
    void sendToBack(const GraphicSet &graphics);               // "Send to Back"
    void bringForward(const GraphicSet &graphics);             // "Bring Forward"
    void sendBackward(const GraphicSet &graphics);             // "Send Backward"
    // Removes the members of the active group ("Delete <name>" or "Delete Graphics").
    void deleteGraphics(const GraphicSet &graphics);
    void deleteSelection();                                    // "Delete Selection"
    void replaceShape(QMGraphic *shape, const Graphics &shapes);

    // ---- Guides and magnets ----------------------------------------------------------
    // Bits of enabledMagnets: 1 icon figure, 2 layout rows, 4 layout columns, 8 watch-icon figure.
    bool isIconMagnetEnabled() const { return (m_enabledMagnets & 1) != 0; }
    bool isRowsLayoutMagnetEnabled() const { return (m_enabledMagnets & 2) != 0; }
    bool isColumnsLayoutMagnetEnabled() const { return (m_enabledMagnets & 4) != 0; }
    bool isWatchIconMagnetEnabled() const { return (m_enabledMagnets & 8) != 0; }
    bool areLayoutMagnetsEnabled() const { return (m_enabledMagnets & 6) == 6; }
    // The document's "show custom guides" setting.
    bool areCustomLineMagnetsEnabled() const;
    // 0 or 1 replace the flags; a layout bit (2 or 4) turns the figures off and keeps the
    // other layout bit; anything else does nothing.
    void enableMagnet(int value);
    // Announces the flags again without changing them.
    void setIconMagnetEnabled();
    // A horizontal or vertical guide through the point rounded to whole points.
    std::shared_ptr<QMStaticMagnetLineCustom> addCustomLineMagnetAtPosition(qm::Point position, bool horizontal);
    std::shared_ptr<QMStaticMagnetLineCustom> addCustomLineMagnetWithLine(const QMLine &line);
    void removeCustomLineMagnet(const std::shared_ptr<qm::Archivable> &magnet);

    // The snap targets of the current drag, sorted; empty outside a drag.
    std::vector<std::shared_ptr<QMStaticMagnet>> staticMagnets() const override;
    bool hasStaticMagnets() const { return m_staticMagnets != nullptr; }
    // The same targets as the drag's index holds them, each line made when a snap first nears it.
    const QMStaticMagnetIndex &staticMagnetIndex() const;
    const QMStaticMagnetIndex *indexedStaticMagnets() const override { return &staticMagnetIndex(); }
    // Empties the list and clears the used mark of the custom guides.
    void clearStaticMagnets() override;
    std::vector<std::shared_ptr<QMStaticMagnet>> layoutMagnetMagnets() const;
    std::vector<std::shared_ptr<QMStaticMagnet>> iconMagnetMagnets() const;
    std::vector<std::shared_ptr<QMStaticMagnet>> watchIconMagnetMagnets() const;
    // Layout, icon and watch-icon targets and the enabled custom guides; clears the list first.
    std::vector<std::shared_ptr<QMStaticMagnet>> generalCanvasMagnets();
    void updateStaticMagnetsWithGraphic(QMGraphic *graphic) override;
    void updateStaticMagnetsWithGraphicWhenAsked(QMGraphic *graphic) override;
    // Rebuilds the list for a drag of these graphics: pixel grids, the canvas border, the
    // guides, Shift constraint lines and the other graphics' targets.
    void updateStaticMagnetsWithGraphics(const std::vector<QMGraphic *> &graphics);
    // Collects, while a press waits for its first move, the targets a drag of these graphics
    // would collect then; the drag's start takes them if the canvas has not changed meanwhile.
    // The current list stays as it is. With the view's transformer, the targets within reach of
    // the graphics where they are are made too, as the first move would make them.
    void prepareStaticMagnetsWithGraphics(const std::vector<QMGraphic *> &graphics,
                                          const QMModelViewTransformer *transformer = nullptr);
    bool hasPreparedStaticMagnets() const { return m_preparedStaticMagnets.has_value(); }
    const QMStaticMagnetIndex *preparedStaticMagnetIndex() const
    {
        return m_preparedStaticMagnets ? m_preparedStaticMagnets->index.get() : nullptr;
    }
    void drawMagnetsWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    void drawCustomLineMagnetsWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    void drawLayoutMagnetWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer);

    // ---- Interface drawing, thumbnail and hit testing --------------------------------
    // The graphics' handles and guides, the visible variables' markers, then the cap lines.
    // The size of a variable's name label as the canvas draws it beside the variable; the
    // variable handles measure their hit areas with it.
    static qm::Size variableLabelSize(const QString &name);
    void drawInterfaceWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    // Outlines of all graphics; clipped to the canvas unless the canvas is selected.
    void drawShapeOutlinesWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    // A point or rectangle variable's marker with its name; nothing for other variables.
    void drawVariable(QMVariable &variable, qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    void drawCapLines(qm::DrawingContext &context, const QMCanvasTransformer &transformer);
    // By the document's variable show mode: 2 all, 1 those the graphics use (transitively).
    bool isVariableVisible(const QMVariable &variable) const;
    // 40 × 25 points, kept until the canvas changes.
    qm::Image thumbnail();
    // Every shape, group and frame, breadth first; the root group is not included.
    Graphics allShapesAndGroupsAndFramesOuterFirst() const;
    // Hit tests of the active group.
    QMGraphic *graphicAtPoint(qm::Point viewPoint, bool favorSelection, const QMCanvasTransformer &transformer);
    QMGraphic *nextGraphicAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    std::vector<QMGraphic *> graphicsIntersectingWithBezierPath(const qm::BezierPath &viewPath,
                                                                const QMCanvasTransformer &transformer);
    // The handle under the view point: variables, selected graphics, guides, cap insets, the
    // canvas's resize handles, then its move band.
    std::shared_ptr<QMGizmo> gizmoAtPoint(qm::Point viewPoint, const QMCanvasTransformer &transformer);
    // The cap-inset handle being dragged (a QMCanvasCapInsetHandle), set by that handle; not owned.
    QMGizmo *draggedCapInsetGizmo() const { return m_draggedCapInsetGizmo; }
    void setDraggedCapInsetGizmo(QMGizmo *gizmo) { m_draggedCapInsetGizmo = gizmo; }

    // ---- Library usage, variables and symbol parameters ------------------------------
    // Shapes (in allShapes order), then frames, whose items meet the set.
    Graphics allShapesOrFramesUsingSomeOfLibraryItems(const QMLibraryItemSet &items) const;
    // Groups that use one of the items themselves, not only through their members.
    Graphics allGroupsUsingSomeOfLibraryItems(const QMLibraryItemSet &items) const;
    // A change of the overlay only.
    void setInvalidGraphics(const std::set<const QMGraphic *> &graphics);
    const std::set<const QMGraphic *> &invalidGraphics() const { return m_invalidGraphics; }
    // "isBoxVisible_<box>": whether the inspector box is in the document's visible boxes.
    qm::Value valueForUndefinedKey(const QString &key) const override;
    void setValueForUndefinedKey(const qm::Value &value, const QString &key) override;
    // Pasted into another document: a free name, the desk, the graphics and exporters moved
    // to the library (with the renames the paste made), then added to the desk.
    void importToDesk(QMDesk *desk, QMLibrary *library, const std::map<QString, QString> &libraryItemNameChanges);


    // ---- Placement on the desk -------------------------------------------------------

    // ---- Clones ----------------------------------------------------------------------

    // ---- Archive ------------------------------------------------------------------------------
    QString archiveClassName() const override { return QStringLiteral("QMCanvas"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    // Damaged values (sizes, offsets and positions that are not finite or out of range,
    // a selection outside the tree) are an ArchiveError or are clamped.
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    void migrateFromVersion(int version);

protected:
    QMCanvas();
    void initWithDesk(QMDesk *desk);

private:
    std::shared_ptr<QMCanvas> self() { return std::static_pointer_cast<QMCanvas>(shared_from_this()); }
    QMDocument *reportingDocument() const;
    // A content change, reported by one of the graphics or by the canvas itself.
    void contentDidChange(bool throughGraphic);
    // Registers the inverse (when there is an undo manager) and names the action.
    void registerUndo(const QString &actionName, std::function<void(QMCanvas &)> handler);
    void setCapPosition(double QMCanvas::*field, double position, const QString &identifier,
                        void (QMCanvas::*setter)(double));
    void setRootGroup(const QMGroup::Ptr &group);
    void moveRootAnchorWithoutMovingShapesTo(qm::Point anchor);
    static bool isFrame(const QMGraphic &graphic);
    // Whether a graphic or an exporter uses a library item of one of the classes.
    bool usesItemOfClasses(const QMDocumentChanges::ClassSet &classes) const;
    // A view coordinate in the middle of its pixel, where hairlines draw crisp.
    static double pixelCentre(double v);
    static qm::Point pixelCentre(qm::Point p);
    void codeGenerationAttributeWillChange();
    void codeGenerationAttributeDidChange();
    void reportEntireContent(bool will);
    void resetCollections();

    // private: structure editing
    void changeStackingOrder(const GraphicSet &graphics, void (QMGroup::*operation)(const std::vector<QMGraphic *> &),
                             const QString &actionName);

    // private: guides and magnets
    // The targets of the current drag; none (no list at all) until a drag first collects them.
    std::shared_ptr<const QMStaticMagnetIndex> m_staticMagnets;
    // The graphic whose drag's targets are yet to be collected (see ...WhenAsked).
    std::optional<std::weak_ptr<qm::Object>> m_pendingStaticMagnetsGraphic;
    void collectPendingStaticMagnets() const;
    // Targets collected ahead of a drag, for these graphics, while this render snapshot
    // (dropped by every change of the document) and this active group were current.
    struct PreparedStaticMagnets {
        std::vector<std::weak_ptr<qm::Object>> graphics;
        std::weak_ptr<qm::Object> renderer;
        const QMGroup *activeGroup = nullptr;
        std::shared_ptr<const QMStaticMagnetIndex> index;
    };
    std::optional<PreparedStaticMagnets> m_preparedStaticMagnets;
    bool takePreparedStaticMagnets(const std::vector<QMGraphic *> &graphics);

    // private: interface drawing
    QMGizmo *m_draggedCapInsetGizmo = nullptr;
    qm::Image m_cachedThumbnail;

    // private: library usage
    // Stores the exporters with an undo step of no name of its own (the library's replace names it).
    void replaceExportersForLibraryChange(const Objects &exporters);


    // private: placement

    std::uint64_t m_key;
    QMDesk *m_desk = nullptr;
    mutable std::unique_ptr<QMCanvasGraphicDocument> m_graphicDocument;

    bool m_isAvailableAsSymbol = true;
    bool m_isFlipped = false;
    bool m_isFlippingInProgress = false;
    bool m_useBackgroundImage = false;
    bool m_isAutoresizingInProgress = false;
    // The graphics a lock of some graphics froze; empty under a whole-canvas lock.
    std::vector<std::shared_ptr<QMGraphic>> m_autoresizingLockedGraphics;
    bool m_isAutoresizingLockPartial = false;
    bool m_wantsOutletImageCustomization = true;
    bool m_isExported = true;
    bool m_isBackgroundExported = true;
    bool m_showCanvasExportInterface = false;
    bool m_disableValidationOfCapLines = false;
    bool m_hasCachedThumbnail = false;
    int m_usage = 1;
    int m_scissorsMode = 0;
    int m_resizingMode = 0;
    int m_enabledMagnets = 0;
    int m_imageCustomizationSelector = 0;
    int m_imageRenderingMode = 0;
    QString m_name;
    QString m_identifier;
    QMGroup::Ptr m_rootGroup;
    mutable std::optional<std::vector<QMGraphic::Ptr>> m_symbols;
    // Drops the symbol list and tells the document, whose index of canvases holding symbols
    // follows it.
    void forgetSymbols();
    bool m_walksEveryAnchor = true;
    int m_movesInPlaceDepth = 0;
    QMGroup *m_activeGroup = nullptr;
    GraphicSet m_selection;
    QMGraphic *m_templateGraphic = nullptr;
    double m_displayScale = 1;
    qm::Color m_backgroundColor = qm::Color::white(1);
    qm::Image m_backgroundImage;
    double m_backgroundOffsetX = 0;
    double m_backgroundOffsetY = 0;
    qm::Color m_gridColor = qm::Color::white(0.5);
    std::set<const QMGraphic *> m_invalidGraphics;
    QMGizmo *m_hoveredGizmo = nullptr;
    double m_layoutMagnetGutterWidth = 20;
    double m_layoutMagnetGutterHeight = 20;
    double m_layoutMagnetColumnWidth = 100;
    double m_layoutMagnetRowHeight = 100;
    Objects m_customLineMagnets;
    double m_capLeftPosition = 0;
    double m_capRightPosition = 0;
    double m_capTopPosition = 0;
    double m_capBottomPosition = 0;
    Objects m_exporters;
    std::vector<std::weak_ptr<QMGroup>> m_groupsWaitingForContraction;
    // Held strongly until flushed, so a graphic removed during the batch still gets its notices.
    std::vector<QMGraphic::Ptr> m_graphicsWithPendingKeyChanges;
    std::shared_ptr<qm::Object> m_renderer;
    mutable std::shared_ptr<qm::Object> m_cachedSymbolBytecode;
    mutable std::vector<QMSymbolParameter::Ptr> m_cachedSymbolParameters;
    mutable bool m_hasCachedSymbolParameters = false;
    mutable bool m_isBuildingSymbolParameters = false;
    qm::Rect m_bounds;
};
