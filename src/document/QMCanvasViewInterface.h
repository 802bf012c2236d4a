#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Rect.h"

class QMCanvas;
class QMDocumentChanges;
class QMSymbolProviderID;

// What the document's commands ask of the canvas view showing it. The canvas view implements
// it; a document without a view (tests, command-line tools) has none and these commands
// act as if the selection tool were active.
class QMCanvasViewInterface {
public:
    virtual ~QMCanvasViewInterface() = default;

    // 0 select, 1 rectangle, 2 rounded rectangle, 3 oval, 4 text, 5 bezier pen, 6 edit,
    // 7 polygon, 8 star, 9 frame, 10 symbol.
    virtual int tool() const = 0;
    virtual void setTool(int tool) = 0;
    virtual std::shared_ptr<QMSymbolProviderID> symbolProviderIDForNewSymbol() const = 0;
    virtual void setSymbolProviderIDForNewSymbol(std::shared_ptr<QMSymbolProviderID> identifier) = 0;
    // Deletes selected bezier points while editing them, else the selected graphics of the
    // single selected canvas, else the selected canvases.
    virtual void deleteSelection() = 0;

    // The document's change observer calls these after every change batch, in this order
    // and each only when the batch asks for it: a desk's canvas list changed; a canvas of the
    // selected desk changed its display size; a desk's canvas list or the size of a canvas of
    // the selected desk changed; always; anything changed.
    virtual void adaptToNewCanvases() {}
    virtual void adaptToNewDeskDisplaySize() {}
    virtual void adaptToCanvasResize() {}
    virtual void documentDidChange(const QMDocumentChanges &changes) { (void)changes; }
    virtual void refresh() {}
    // The canvas whose code is shown while no single canvas is selected: brought up to date,
    // then asked for (none without a view).
    virtual void updateCanvasForPreview() {}
    virtual std::shared_ptr<QMCanvas> canvasForPreview() const { return nullptr; }
    // Keeps the action until the paint asked for last has ended, then runs it on a later turn
    // of the event loop (never, should the view go first). False, and nothing kept, when no
    // paint is due.
    virtual bool runAfterPendingPaint(std::function<void()> action)
    {
        (void)action;
        return false;
    }
    // Scrolls, over the duration in seconds and keeping the zoom, so that the point (in
    // fractions of the canvas's width and height) comes into view.
    virtual void focusOnNormalizedPoint(qm::Point point, QMCanvas *canvas, double duration)
    {
        (void)point, (void)canvas, (void)duration;
    }
    // Animates the view, only zooming out, so that the rectangle (in the canvas's
    // coordinates; the whole canvas when it has no size) comes into view.
    virtual void focusOnCanvas(QMCanvas *canvas, const qm::Rect &rect, double duration)
    {
        (void)canvas, (void)rect, (void)duration;
    }
    // The same for the union of the canvases' frames; nothing for none.
    virtual void focusOnCanvases(const std::vector<QMCanvas *> &canvases, double duration)
    {
        (void)canvases, (void)duration;
    }
};
