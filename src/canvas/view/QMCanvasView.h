#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QCursor>
#include <QStringList>
#include <QString>
#include <QWidget>

#include "canvas/tiles/QMCanvasViewGeometry.h"
#include "canvas/tiles/QMRegionManager.h"
#include "canvas/view/QMCanvasGesture.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMDocumentChanges.h"
#include "foundation/QMTransitionDelegate.h"
#include "graphics/handles/QMGizmoCursor.h"
#include "platform/Color.h"
#include "platform/MenuItem.h"
#include "platform/NotificationCenter.h"
#include "canvas/view/QMConnectionDestinationViewProtocol.h"

namespace qm {
class DrawingContext;
class Pasteboard;
class KeyedArchiver;
class KeyedUnarchiver;
struct TextAttributes;
}
class QMBezier;
class QMEditingTextView;
class QMStaticMagnet;
class QMCanvas;
class QMCanvasGesture;
class QMCanvasGLSurface;
class QMGizmo;
class QMLibraryItem;
class QMGraphic;
class QMSymbolProvider;
class QMCanvasViewTransformer;
class QMClock;
class QMDesk;
class QMDeskViewTransformer;
class QMDocument;
class QMDocumentChanges;
class QMPathGraphic;
class QMRegionTextures;
class QMTransition;
class QMenu;

// Posted on the default centre when the tool changes; sender the view's window, user info
// {"tool": the new tool}.
inline constexpr const char *QMCanvasViewToolDidChangeNotification = "QMCanvasViewToolDidChangeNotification";

// The visible part of a document's desk: its canvases' tiles (rendered by their tile caches
// on worker threads) under an interface overlay drawn through the DrawingContext. The
// widget is the visible area; the desk with its margins is scrolled virtually by the
// QMCanvasScrollView around it. View coordinates are y-up; the widget flips once at its
// edge (viewPointForWidgetPoint). Zoom and offset live in the desk's view settings.
class QMCanvasView : public QWidget,
                     public QMCanvasViewInterface,
                     public QMTransitionDelegate,
                     public QMConnectionDestinationViewProtocol {
    Q_OBJECT
public:
    static constexpr double kZoomSteps[] = {0.25, 0.5, 1, 2, 4, 6, 8, 12, 16, 24, 32};

    struct ZoomMenu {
        std::vector<QString> titles;
        std::vector<int> tags; // percent
        int selected = -1;
    };

    explicit QMCanvasView(QWidget *parent = nullptr);
    ~QMCanvasView() override;

    // Registers what the view supplies to the document (the canvases' own handles); once at
    // start-up.
    static void install();

    // Not owned.
    void setDocument(QMDocument *document);
    QMDocument *document() const { return m_document; }
    void setDesk(const std::shared_ptr<QMDesk> &desk);
    const std::shared_ptr<QMDesk> &desk() const { return m_geometry->desk(); }
    const std::shared_ptr<QMCanvasViewGeometry> &geometry() const { return m_geometry; }

    const std::shared_ptr<QMRegionTextures> &regionTextures() const { return m_textures; }
    // Tests drive animations by hand and hold modifier keys without a keyboard.
    void setClock(std::shared_ptr<QMClock> clock) { m_clock = std::move(clock); }
    void setModifierProvider(std::function<Qt::KeyboardModifiers()> provider)
    {
        m_modifiers = std::move(provider);
        m_modifiersOfEvent.reset();
    }

    // ---- Geometry -------------------------------------------------------------------------
    double zoom() const { return m_geometry->zoom(); }
    qm::Point offset() const { return m_geometry->offset(); }
    double targetZoom() const { return m_targetZoom; }
    std::shared_ptr<QMCanvasViewTransformer> canvasViewTransformerForCanvas(QMCanvas *canvas) const;
    std::shared_ptr<QMDeskViewTransformer> deskViewTransformer() const;
    // Widget pixels (y down) to view coordinates (y up) and back.
    qm::Point viewPointForWidgetPoint(QPointF point) const;
    QPointF widgetPointForViewPoint(qm::Point point) const;
    QRectF widgetRectForViewRect(const qm::Rect &rect) const;
    // Where the canvas's name stands above it, in view coordinates; empty without a label font.
    qm::Rect viewRectOfCanvasTitle(QMCanvas &canvas) const;

    // ---- Model binding --------------------------------------------------------------------
    void adaptToNewCanvases() override;
    void adaptToNewDeskDisplaySize() override;
    void adaptToCanvasResize() override;
    void documentDidChange(const QMDocumentChanges &changes) override;
    void refresh() override;
    QMRegionManager *regionManagerForCanvas(const QMCanvas *canvas) const;
    std::vector<QMCanvas *> canvasesOrderedForRendering() const;

    // ---- Zoom and scrolling ---------------------------------------------------------------
    void setZoom(double zoom);
    void setTargetZoom(double zoom);
    void setOffset(qm::Point offset);
    void scrollToOffset();
    // The scroll bars moved to this position (y up from the bottom of the frame).
    void didScroll(qm::Point position);
    void zoomBy(double steps);
    void zoomIn() { zoomByAboutCentreOrPointer(1, false); }
    void zoomOut() { zoomByAboutCentreOrPointer(-1, false); }
    // Ctrl+wheel: a step about the pointer, as with Option, for the whole animation.
    void zoomByAboutCentreOrPointer(double steps, bool aboutPointer);
    void zoomActual();
    void zoomToFitDesk();
    static double bestZoomForZoom(double zoom);
    void animateToZoom(double zoom, qm::Point offset, double duration);
    bool isAnimating() const { return bool(m_transition); }
    void resetZoomingPointOfInterest();
    void focusOnRect(const qm::Rect &deskRect, bool onlyZoomOut, double duration);
    void focusOnNormalizedPoint(qm::Point point, QMCanvas *canvas, double duration) override;
    void focusOnCanvas(QMCanvas *canvas, const qm::Rect &rect, double duration) override;
    void focusOnCanvases(const std::vector<QMCanvas *> &canvases, double duration) override;
    static ZoomMenu zoomMenuForZoom(double zoom);
    void zoomMenuChosen(int tag);

    // ---- Interface of the document's commands ---------------------------------------------
    int tool() const override { return m_geometry->tool; }
    void setTool(int tool) override;
    std::shared_ptr<QMSymbolProviderID> symbolProviderIDForNewSymbol() const override { return m_symbolProviderID; }
    void setSymbolProviderIDForNewSymbol(std::shared_ptr<QMSymbolProviderID> identifier) override;
    void deleteSelection() override;
    void updateCanvasForPreview() override;
    std::shared_ptr<QMCanvas> canvasForPreview() const override { return m_canvasForPreview; }
    bool runAfterPendingPaint(std::function<void()> action) override;
    // The end of every paint of the view or of its surface: traced, and what waits for it runs.
    void paintDidEnd();
    void setCanvasForPreview(const std::shared_ptr<QMCanvas> &canvas);

    // ---- Drawing --------------------------------------------------------------------------
    // Asks every visible canvas's tile cache for its tiles and renders those that wait.
    void renderRegions();
    // Renders the tiles if a refresh asked for them since the last render. Paints call it, so a
    // burst of changes between two frames costs one render, of the newest state.
    void renderRegionsIfNeeded();
    const std::map<std::uint64_t, QMRegionManager::RegionList> &canvasRegions() const { return m_canvasRegions; }
    // The interface overlay of the visible area at the backing scale, transparent where the
    // canvases show through; none for an empty visible area. The view keeps the bitmap and
    // draws the next overlay into it.
    const qm::DrawingContext *renderInterfaceOverlay() const;
    void setDrawsInterfaceOverlay(bool draws);
    bool drawsInterfaceOverlay() const { return m_drawsOverlay; }
    static qm::Color backgroundColor();
    // The OpenGL picture, when this machine makes OpenGL contexts; the painter's otherwise.
    QMCanvasGLSurface *glSurface() const { return m_surface; }
    bool isUsingOpenGL() const { return m_surface && m_textures; }
    // Marks the view, and its OpenGL surface, for display.
    void redisplay();
    // Name labels shrink to fit their canvas, never below 2 points.
    static double labelFontSizeForName(double nameWidth, double availableWidth, double labelFontSize);
    // The grid lines across one axis: position from the canvas's view edge and width.
    struct GridLine {
        double position;
        double width;
    };
    static std::vector<GridLine> gridLines(double zoom, double length, double originCoordinate);
    // The canvas the symbol tool would place its symbol on, under the pointer, when the
    // symbol may go there: never on its provider or a canvas that shows the provider, nor while
    // the origin is hovered, dragged or asked about.
    QMCanvas *symbolPreviewCanvas() const;


    // ---- Mouse dispatch, creating, selecting and modifying graphics -----------------------
    // A left-button press picks one gesture; every move with the button down and every
    // modifier key change is a step of it, and the release ends it, as one undo group. Each
    // step samples the pointer and the modifier keys from the providers, so a key change
    // re-applies at the last pointer position. Widget coordinates (y down); the default is
    // where the last mouse event over the view saw the pointer.
    void setPointerProvider(std::function<QPointF()> provider) { m_pointerProvider = std::move(provider); }
    // The pointer now, in view coordinates.
    qm::Point mousePosition() const;
    // The modifier keys now as QMMagnetController flags (Ctrl is Command, Alt Option, Meta Control).
    unsigned modifierFlags() const;
    QMCanvasGesture *gesture() const { return m_gesture.get(); }
    // The dispatch of a left-button press at the pointer.
    void mouseDown(int clickCount);
    void setSpacePressed(bool pressed) { m_isSpacePressed = pressed; }
    QMCanvas *targetCanvas() const { return m_targetCanvas; }
    void setTargetCanvas(QMCanvas *canvas);
    bool isModifyingGraphics() const { return m_geometry->isModifyingGraphics; }
    bool isCreatingGraphics() const { return m_geometry->isCreatingGraphics; }
    // While graphics are modified, the tiles keep pictures of the others (QMRegionManager).
    void setIsModifyingGraphics(bool modifying);
    void setIsCreatingGraphics(bool creating) { m_geometry->isCreatingGraphics = creating; }
    qm::Rect selectionRect() const { return m_geometry->selectionRect; }
    void setSelectionRect(const qm::Rect &rect) { m_geometry->selectionRect = rect; }
    std::shared_ptr<QMCanvasViewTransformer> selectedCanvasTransformer() const;
    // Hit tests, view points.
    QMCanvas *canvasAtPoint(qm::Point point, bool preferSelected) const;
    std::shared_ptr<QMGizmo> gizmoAtPoint(qm::Point point) const;
    QMCanvas *canvasWithGraphicOrGizmoAtPoint(qm::Point point) const;
    QMCanvas *bestCanvasAtPoint(qm::Point point) const;
    void selectBestCanvasAtPoint(qm::Point point);
    std::vector<QMCanvas *> canvasesWithSelectedCanvasesFirst() const;
    bool isiOSTarget() const;
    bool isOSXTarget() const;
    bool isOriginAtPoint(qm::Point point) const;
    static bool isResizeCanvasGizmo(const QMGizmo *gizmo);
    static bool isMoveCanvasGizmo(const QMGizmo *gizmo);
    static bool isResizeVariableGizmo(const QMGizmo *gizmo);
    static bool isMoveVariableGizmo(const QMGizmo *gizmo);
    static bool isMoveCustomLineMagnetGizmo(const QMGizmo *gizmo);
    static bool isMoveCapInsetGizmo(const QMGizmo *gizmo);
    bool isResizeCanvasGizmoAtPoint(qm::Point point) const { return isResizeCanvasGizmo(gizmoAtPoint(point).get()); }
    bool isMoveCanvasGizmoAtPoint(qm::Point point) const { return isMoveCanvasGizmo(gizmoAtPoint(point).get()); }
    bool isResizeVariableGizmoAtPoint(qm::Point point) const { return isResizeVariableGizmo(gizmoAtPoint(point).get()); }
    bool isMoveVariableGizmoAtPoint(qm::Point point) const { return isMoveVariableGizmo(gizmoAtPoint(point).get()); }
    bool isMoveCustomLineMagnetGizmoAtPoint(qm::Point point) const
    {
        return isMoveCustomLineMagnetGizmo(gizmoAtPoint(point).get());
    }
    bool isMoveCapInsetGizmoAtPoint(qm::Point point) const { return isMoveCapInsetGizmo(gizmoAtPoint(point).get()); }
    // The bezier whose points the edit tool edits: the edited bezier, else the selected canvas's only selected
    // graphic when it is a bezier and the edit tool is on.
    QMBezier *bezierBeingEdited() const;
    // Whether every symbol among the graphics (and inside their groups) may be drawn on the
    // canvas: its provider is one the canvas may show, so no canvas shows itself.
    bool canvasAcceptsSymbolsOfGraphics(const QMCanvas *canvas, const std::vector<QMGraphic *> &graphics) const;
    bool isValidSymbolProviderForCanvas(const QMSymbolProvider *provider, const QMCanvas *canvas) const;
    // The gestures a press starts; each lasts until the release.
    void createByDragging(qm::Point point);
    void selectByDragging(qm::Point point);
    void selectCanvasesByDragging(qm::Point point);
    void subselectByDragging(qm::Point point);
    void modifyGraphic(bool allowSelectionChange, bool onlyAllowMoving, qm::Point point,
                       const std::shared_ptr<QMGizmo> &gizmo);
    void modifyMultiselection(qm::Point point);
    void editGraphic(qm::Point point, int clickCount);
    void moveDesk();
    // Drags of the desk, canvases, guides, cap insets, the origin and variables; text editing
    // in place.
    void moveCapInset(const std::shared_ptr<QMGizmo> &gizmo);
    void moveCustomLineMagnet(const std::shared_ptr<QMGizmo> &gizmo);
    void moveOrigin();
    void resizeVariable(const std::shared_ptr<QMGizmo> &gizmo, qm::Point point);
    void moveVariable(const std::shared_ptr<QMGizmo> &gizmo, qm::Point point);
    void resizeCanvas(const std::shared_ptr<QMGizmo> &gizmo, qm::Point point);
    void moveCanvas(const std::shared_ptr<QMGizmo> &gizmo, qm::Point point);
    void beginTextEditingOfGraphic(QMGraphic *graphic, int clickCount);
    // Runs the gesture from this press to the release.
    void startGesture(std::unique_ptr<QMCanvasGesture> gesture);
    // The tiles under the selection begin the pictures a gesture that modifies it will need.
    void prepareTilesForGesture();

    // ---- Tools, keyboard and canvas commands (QMCanvasViewTools.cpp) -----------------------
    static constexpr int kSelectTool = 0;
    static constexpr int kPenTool = 5;
    static constexpr int kEditTool = 6;
    static constexpr int kSymbolTool = 10;
    // The sender's tag is the tool.
    void insertShape(const qm::ActionSender *sender);
    void edit() { setTool(kEditTool); }
    void editBezier();
    // Escape: leaves an entered group (unless editing) and returns to the select tool.
    void cancelOperation();
    const std::shared_ptr<QMBezier> &editedBezier() const { return m_editedBezier; }
    void setEditedBezier(const std::shared_ptr<QMBezier> &bezier);
    // Held space bar: the next drag pans.
    bool isSpacePressed() const { return m_isSpacePressed; }
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();
    // Option halves, Shift multiplies by 10; whole points when a selected graphic prefers them.
    void fineMoveSelectionByOffset(qm::Point offset);
    // Asks first (see setDeleteCanvasesConfirmation); beeps for the last canvas of a desk or
    // a desk that simulates a control.
    void deleteCanvases(const QMDocumentChanges::Set<QMCanvas> &canvases);
    // 1000 deletes, anything else keeps the canvases.
    void finishDeletingCanvases(const QMDocumentChanges::Set<QMCanvas> &canvases, int returnCode);
    // Shows the question and later calls `done` with the button's return code (1000 for the
    // first button). Defaults to a window-modal message box.
    using Confirmation = std::function<void(const QString &message, const QString &informative,
                                            const std::function<void(int returnCode)> &done)>;
    void setDeleteCanvasesConfirmation(Confirmation confirmation) { m_confirmDeletion = std::move(confirmation); }
    // A non-zero tag adds a horizontal guide, zero a vertical one.
    void addCustomLineGuide(const qm::ActionSender *sender);
    // The context menu's model for a press at the view point; null for no menu.
    qm::MenuItem::Ptr menuModelForPoint(qm::Point viewPoint);
    // The same as a menu whose items run their actions; null for no menu. The caller owns it.
    QMenu *menuForEvent(qm::Point viewPoint);
    // Pops the context menu up at the view point.
    void rightMouseDown(qm::Point viewPoint);
    // Runs an item of the context menu model: the document's, the desk's, the graphics' and
    // the view's own actions. False for an action nobody takes.
    bool performMenuItem(qm::MenuItem &item);
    // ---- Origin marker, hover, cursors, editor placement, restorable state ---------------
    // The origin's handle: a 10 × 10 square around the canvas origin in view coordinates.
    qm::Rect originRectForCanvas(const QMCanvas &canvas) const;
    // Shown for a single selected canvas whose origin is not locked, unless the selection sits
    // inside a transformed group.
    bool isOriginVisible() const;
    bool isOriginHovered() const { return m_isOriginHovered; }
    void setIsOriginHovered(bool hovered);
    // Recomputes what a click at the pointer would do: hovered handle, graphic and guide,
    // the origin's hover and the cursor.
    void refreshHovers();
    // The cursor over the whole visible area; none is the arrow.
    const std::optional<QMGizmoCursor> &hoverCursor() const { return m_hoverCursor; }
    void setHoverCursor(std::optional<QMGizmoCursor> cursor);
    // The platform cursor of a handle's cursor kind on a screen of that pixel ratio.
    static QCursor cursorForGizmoCursor(const QMGizmoCursor &cursor, double devicePixelRatio);
    // Desk-level guides shown while canvases are moved or resized.
    void setDeskStaticMagnets(std::vector<std::shared_ptr<QMStaticMagnet>> magnets);
    const std::vector<std::shared_ptr<QMStaticMagnet>> &deskStaticMagnets() const { return m_deskStaticMagnets; }
    // The graphic that would receive the attribute connection being dragged.
    void setHoveredConnectionCandidateGraphic(std::shared_ptr<QMGraphic> graphic);
    const std::shared_ptr<QMGraphic> &hoveredConnectionCandidateGraphic() const { return m_connectionCandidate; }
    // In-place text editing: the editor sits upright over the graphic's text box at the zoom.
    void setEditedText(const std::shared_ptr<QMPathGraphic> &graphic);
    const std::shared_ptr<QMPathGraphic> &editedText() const { return m_editedText; }
    QMEditingTextView *textView() const { return m_textView; }
    void updateTextView();
    // Window restoration: the zoom under "zoom" and the offset under "offset".
    void encodeRestorableStateWithCoder(qm::KeyedArchiver &coder) const;
    void restoreStateWithCoder(qm::KeyedUnarchiver &coder);
    // The window's pixels per point changed (another screen): the tiles follow.
    void windowDidChangeBackingProperties();

    // ---- Text editing in place, hover, wheel, pinch, file drops and connections ---------
    // Where the overlay centres the symbol the symbol tool would place, snapped (view point).
    qm::Point symbolDrawingOffset() const { return m_symbolDrawingOffset; }
    // A pinch of that magnification: at least one zoom step, none below 0.01.
    void magnifyWithEvent(double magnification);
    // The zoom step a pinch of that magnification asks for; 0 for none.
    static double zoomStepForMagnification(double magnification);
    // File drops: what importers take, imported at the pointer's canvas (none outside every
    // canvas, which deselects them all).
    bool canImportPasteboard(const qm::Pasteboard &pasteboard) const;
    bool performDrop(const qm::Pasteboard &pasteboard);
    // Attribute connections from the library and variables browsers.
    QMGraphic *graphicForConnectionAtPoint(qm::Point point) const;
    bool canUseLibraryItemOfTypes(const std::vector<int> &types, qm::Point point) const override;
    int preferredTypeFromTypes(const std::vector<int> &types, qm::Point point) const override;
    std::optional<qm::BezierPath> connectionDestinationPathAtPoint(qm::Point point) const override;
    qm::Point connectionPointForWidgetPoint(qm::Point widgetPoint) const override;
    qm::Point widgetPointForConnectionPoint(qm::Point point) const override;
    bool overlayWindowShouldDrawDestinationPath() const override { return true; }
    void useLibraryItem(const std::shared_ptr<QMLibraryItem> &item, const std::vector<int> &types, qm::Point point) override;
    // The attribute menu of a drop at the point; null when no graphic lies there. The caller
    // owns it.
    QMenu *connectionMenu(const std::shared_ptr<QMLibraryItem> &item, const std::vector<int> &types, qm::Point point);
    struct ConnectionChoice {
        std::weak_ptr<QMGraphic> graphic;
        QString attributeName;
        std::shared_ptr<QMLibraryItem> libraryItem; // none: a variable is made from the attribute's value
        int type = 0;
    };
    void connectionMenuDidSelect(const ConnectionChoice &choice);
    // ---- Canvases on the desk, panning, origin, guides, variables and cap insets ----------
    // The pointer in screen coordinates with y up, and a view point there: desk drags measure
    // the pointer on the screen, so scrolling under a still pointer is no movement.
    qm::Point screenMousePosition() const;
    qm::Point screenPointForViewPoint(qm::Point point) const;
    // The edges of each canvas and the lines a neighbour keeps its gap on, sorted for snapping.
    static std::vector<std::shared_ptr<QMStaticMagnet>> staticMagnetsForCanvases(const std::vector<QMCanvas *> &canvases);
    // What the dragged side of a canvas snaps to: the other canvases' lines, where the canvas
    // becomes square (side handles only) and the edge of its content. Unsorted.
    static std::vector<std::shared_ptr<QMStaticMagnet>> staticMagnetsForResizingCanvas(QMCanvas &canvas,
                                                                                       std::int64_t xOffset,
                                                                                       std::int64_t yOffset);
    // The end of a drag of canvases: the desk's bounds follow the canvases again and the view
    // scrolls by as much as the desk grew or shrank at its origin, so nothing moves on screen.
    void endCanvasDrag(const qm::Rect &startDeskBounds, qm::Point startOffset);
    // The rectangle with the sides of a handle at offsets (−1, 0 or +1 per axis) moved by the
    // delta: a minimum side moves the origin and the size, a maximum side the size alone.
    static qm::Rect rectDraggedBySides(const qm::Rect &rect, std::int64_t xOffset, std::int64_t yOffset,
                                       qm::Point delta);
    // A window-modal question with buttons in order; `done` gets 1000 for the first button,
    // 1001 for the second and so on. Tests put their own in.
    using Sheet = std::function<void(const QString &message, const QString &informative, const QStringList &buttons,
                                     const std::function<void(int returnCode)> &done)>;
    void setOriginSheet(Sheet sheet) { m_originSheet = std::move(sheet); }
    // Asks whether to keep the origin where the drag left it and ends the drag's undo group,
    // which stays open until then, by the answer: Cancel undoes it.
    void askAboutMovedOrigin(const std::shared_ptr<QMCanvas> &canvas);
    void finishMovingOriginSheet(QMCanvas &canvas, int returnCode);
    // Whether the origin lies on the edge where the Y axis should point the other way.
    bool originSuggestsFlipping(const QMCanvas &canvas) const;

signals:
    void frameDidChange();
    void zoomDidChange();
    void canvasForPreviewDidChange();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Mouse dispatch and gestures.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void transition(QMTransition *transition, const QMap<QString, double> &values) override;
    void transitionDidFinish(QMTransition *transition) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Wheel, pinch and file drops.
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // The tiles and the overlay drawn with a painter into the widget.
    void paintTiles(QPainter &painter) const;
    void paintOverlay(QPainter &painter) const;
    double backingScaleFactor() const;

private:
    void updateRegionsWithCurrentDeskCanvases();
    void useOpenGLTextures();
    void updateRegionManagerZooms();
    void adaptToNewCanvasSize();
    void applyFrame();
    bool isOptionPressed() const;
    // Option held, or a zoom asked for about the pointer still running.
    bool zoomsAboutPointer() const { return m_zoomAboutPointer || isOptionPressed(); }
    bool isModifierPressed(Qt::KeyboardModifier modifier) const;
    void postToolDidChange();
    void removeUnfinishedBezier(const std::shared_ptr<QMBezier> &bezier);
    void deleteKey();
    void nudgeOrStepPoints(qm::Point offset, bool forward);
    bool enterSelectedGraphic();
    bool hasCanvasForMenuAtViewPoint(qm::Point viewPoint);
    void takePointerAsZoomingPointOfInterest();
    void updatePointer();
    qm::Point windowPointForViewPoint(qm::Point point) const;
    qm::Point unroundedVisibleOrigin() const;
    void drawInterfaceOverlay(qm::DrawingContext &context) const;
    void drawCanvasChrome(qm::DrawingContext &context, QMCanvas &canvas) const;
    // The name label's rectangle (view coordinates) and the attributes it is drawn with.
    qm::Rect canvasTitleLayout(QMCanvas &canvas, qm::TextAttributes *attributes) const;
    void drawGridForCanvas(qm::DrawingContext &context, QMCanvas &canvas) const;
    void drawInteractionInterfaceForCanvas(qm::DrawingContext &context, QMCanvas &canvas) const;
    void drawSymbolPreview(qm::DrawingContext &context, QMCanvas &canvas) const;
    bool isSelectedCanvas(const QMCanvas &canvas) const;
    QMCanvas *singleSelectedCanvas() const;
    void drawOriginMarker(qm::DrawingContext &context, QMCanvas &canvas) const;
    void drawDeskGuidesAndConnectionHighlight(qm::DrawingContext &context) const;
    void updateCursor();
    // Canvases keep a plain pointer to their hovered handle: the view keeps the handle alive.
    void setHoveredGizmo(std::shared_ptr<QMGizmo> gizmo, QMCanvas *canvas);
    void createTextView();
    void textViewDidChange();
    void growEditedTextToItsLines();

    std::shared_ptr<QMCanvasViewGeometry> m_geometry;
    QMDocument *m_document = nullptr;
    std::shared_ptr<QMRegionTextures> m_textures;
    std::map<std::uint64_t, std::unique_ptr<QMRegionManager>> m_canvasRegionManagers;
    std::map<std::uint64_t, QMRegionManager::RegionList> m_canvasRegions;
    bool m_regionsNeedRendering = false;
    // An arrow key held down: its repeats modify the selection as a gesture does.
    bool m_isNudging = false;
    void setTilesFollowModifiedGraphics(bool follow);
    double m_targetZoom = 1;
    std::shared_ptr<QMTransition> m_transition;
    bool m_zoomAboutPointer = false;
    std::shared_ptr<QMClock> m_clock;
    std::function<Qt::KeyboardModifiers()> m_modifiers;
    // The keys as first asked while the view handles an event: asking the display server is a
    // round trip, and a drag's snapping asks for every target it weighs.
    mutable std::optional<Qt::KeyboardModifiers> m_modifiersOfEvent;
    mutable std::unique_ptr<qm::DrawingContext> m_overlayBitmap;
    int m_eventDepth = 0;
    Qt::KeyboardModifiers liveModifiers() const;
    qm::Point m_viewZoomingPointOfInterest;  // widget coordinates, y up
    qm::Point m_modelZoomingPointOfInterest; // desk coordinates
    std::shared_ptr<QMSymbolProviderID> m_symbolProviderID;
    std::shared_ptr<QMCanvas> m_canvasForPreview;
    bool m_drawsOverlay = true;
    // Where the pointer was last seen over the widget; its view point moves with scrolling.
    QPointF m_pointerInWidget;
    QMCanvasGLSurface *m_surface = nullptr;
    // Asked for and not yet begun; what waits for it runs once it has ended.
    bool m_isPaintPending = false;
    std::vector<std::function<void()>> m_afterPaint;

    // Mouse dispatch and gestures.
    void pressLeftButton(int clickCount);
    void stepGesture();
    void finishGesture();
    // Escape while the button is down: the gesture ends and the press's changes are taken
    // back, leaving no step to undo or redo; NO when no press is under way.
    bool cancelGesture();
    void endPress();
    void graphicClick(QMGraphic *graphic, const std::shared_ptr<QMGizmo> &gizmo, int clickCount, qm::Point point);
    std::function<QPointF()> m_pointerProvider;
    std::unique_ptr<QMCanvasGesture> m_gesture;
    bool m_isPressing = false;
    // Steps on the undo stack and the tool when the press began.
    std::uint64_t m_pushedGroupsAtPress = 0;
    int m_toolAtPress = 0;
    // The document whose code waits for the press to end.
    QMDocument *m_codeDeferredDocument = nullptr;
    QMCanvas *m_targetCanvas = nullptr;
    std::function<unsigned()> m_savedModifierFlagsProvider;
    std::shared_ptr<QMBezier> m_editedBezier;
    bool m_isSpacePressed = false;
    std::optional<Qt::KeyboardModifiers> m_keyEventModifiers; // while a key event is handled
    Confirmation m_confirmDeletion;
    // Origin marker, hover, cursors, editor placement.
    bool m_isOriginHovered = false;
    std::shared_ptr<QMGizmo> m_hoveredGizmo;
    std::weak_ptr<QMCanvas> m_hoveredGizmoCanvas;
    std::optional<QMGizmoCursor> m_hoverCursor;
    std::vector<std::shared_ptr<QMStaticMagnet>> m_deskStaticMagnets;
    std::shared_ptr<QMGraphic> m_connectionCandidate;
    std::shared_ptr<QMPathGraphic> m_editedText;
    QMEditingTextView *m_textView = nullptr;
    bool m_isUpdatingTextView = false;
    // The backing scale the tile caches were last given.
    double m_tileBackingScale = 0;

    // Text editing in place, hover, wheel, pinch, file drops and connections.
    void refreshCreationHover(qm::Point point);
    void connectionUpdate(const qm::Notification &notification);
    void connectionEnd();
    void observeConnections();
    qm::Point connectionPointer() const;
    qm::Point m_symbolDrawingOffset;
    qm::NotificationCenter::ScopedObserver m_connectionUpdateObserver;
    qm::NotificationCenter::ScopedObserver m_connectionEndObserver;
    // Canvases on the desk, origin.
    Sheet m_originSheet;
};
