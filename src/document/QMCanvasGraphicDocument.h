#pragma once

#include "graphics/QMGraphicDocument.h"
#include "graphics/QMSymbolProvider.h"

class QMCanvas;

// What the graphics of a canvas ask of its document (undo, library, naming, settings, symbol
// providers), answered from the canvas's desk's document. Canvases hand it out while the
// document does not answer these questions itself.
class QMCanvasGraphicDocument : public QMGraphicDocument, public QMSymbolProviderSource {
public:
    explicit QMCanvasGraphicDocument(const QMCanvas *canvas) : m_canvas(canvas) {}

    qm::UndoManager *undoManager() const override;
    QMLibrary *library() const override;
    QString firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                              QMGraphicCanvas *inNamespace) override;
    int resolutionBehavior() const override;
    void setResolutionBehavior(int behavior) override;
    QSet<QString> visibleInspectorBoxes() const override;
    void setVisibleInspectorBoxes(const QSet<QString> &boxes) override;
    bool drawOutlinesOnly() const override;

    // The document's canvases that are available as symbols.
    QMSymbolProvider *symbolProviderWithID(const QMSymbolProviderID &providerID) const override;
    std::vector<QMSymbolProvider *> allSymbolProviders() const override;
    void beginInspectorRefresh() override;
    void endInspectorRefresh() override;

private:
    const QMCanvas *m_canvas;
};
