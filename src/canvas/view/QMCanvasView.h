#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

#include "canvas/tiles/QMCanvasViewGeometry.h"
#include "canvas/tiles/QMRegionManager.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMDocumentChanges.h"
#include "foundation/QMTransitionDelegate.h"
#include "platform/Color.h"
#include "platform/MenuItem.h"

namespace qm {
class DrawingContext;
}
class QMBezier;
class QMCanvas;
class QMCanvasGLSurface;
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
class QMCanvasView : public QWidget, public QMCanvasViewInterface, public QMTransitionDelegate {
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
    void setModifierProvider(std::function<Qt::KeyboardModifiers()> provider) { m_modifiers = std::move(provider); }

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
    void zoomIn() { zoomBy(1); }
    void zoomOut() { zoomBy(-1); }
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
    void setCanvasForPreview(const std::shared_ptr<QMCanvas> &canvas);

    // ---- Drawing --------------------------------------------------------------------------
    // Asks every visible canvas's tile cache for its tiles and renders those that wait.
    void renderRegions();
    const std::map<std::uint64_t, QMRegionManager::RegionList> &canvasRegions() const { return m_canvasRegions; }
    // The interface overlay of the visible area at the backing scale, transparent where the
    // canvases show through; none for an empty visible area.
    std::unique_ptr<qm::DrawingContext> renderInterfaceOverlay() const;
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
    // symbol may go there: never on its provider or a canvas that shows the provider.
    QMCanvas *symbolPreviewCanvas() const;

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
    const std::shared_ptr<QMPathGraphic> &editedText() const { return m_editedText; }
    void setEditedText(const std::shared_ptr<QMPathGraphic> &graphic);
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

signals:
    void frameDidChange();
    void zoomDidChange();
    void canvasForPreviewDidChange();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void transition(QMTransition *transition, const QMap<QString, double> &values) override;
    void transitionDidFinish(QMTransition *transition) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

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
    void drawInterfaceOverlay(qm::DrawingContext &context) const;
    void drawCanvasChrome(qm::DrawingContext &context, QMCanvas &canvas) const;
    void drawGridForCanvas(qm::DrawingContext &context, QMCanvas &canvas) const;
    void drawInteractionInterfaceForCanvas(qm::DrawingContext &context, QMCanvas &canvas) const;
    void drawSymbolPreview(qm::DrawingContext &context, QMCanvas &canvas) const;
    bool isSelectedCanvas(const QMCanvas &canvas) const;
    QMCanvas *singleSelectedCanvas() const;

    std::shared_ptr<QMCanvasViewGeometry> m_geometry;
    QMDocument *m_document = nullptr;
    std::shared_ptr<QMRegionTextures> m_textures;
    std::map<std::uint64_t, std::unique_ptr<QMRegionManager>> m_canvasRegionManagers;
    std::map<std::uint64_t, QMRegionManager::RegionList> m_canvasRegions;
    double m_targetZoom = 1;
    std::shared_ptr<QMTransition> m_transition;
    std::shared_ptr<QMClock> m_clock;
    std::function<Qt::KeyboardModifiers()> m_modifiers;
    qm::Point m_viewZoomingPointOfInterest;  // widget coordinates, y up
    qm::Point m_modelZoomingPointOfInterest; // desk coordinates
    std::shared_ptr<QMSymbolProviderID> m_symbolProviderID;
    std::shared_ptr<QMCanvas> m_canvasForPreview;
    bool m_drawsOverlay = true;
    // Where the pointer was last seen over the widget; its view point moves with scrolling.
    QPointF m_pointerInWidget;
    QMCanvasGLSurface *m_surface = nullptr;
    std::shared_ptr<QMBezier> m_editedBezier;
    std::shared_ptr<QMPathGraphic> m_editedText;
    bool m_isSpacePressed = false;
    Qt::KeyboardModifiers m_keyEventModifiers;
    Confirmation m_confirmDeletion;
};
