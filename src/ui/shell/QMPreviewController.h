#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QPointer>

#include "platform/NotificationCenter.h"
#include "platform/Point.h"
#include "platform/Size.h"
#include "ui/shell/QMPreviewResources.h"

class QMCanvas;
class QMCanvasView;
class QMDocument;
class QMPreviewView;
class QAbstractButton;
class QScrollArea;
class QWidget;

// The one floating preview window of the application: the canvas chosen for preview in the
// active document window at its display size, drawn by the canvas renderer (bitmap mode) or,
// for a web target in web mode, the generated page captured into an image. Made on first use.
class QMPreviewController {
public:
    static QMPreviewController &shared();
    ~QMPreviewController();

    // The canvas view of the active document window; null when none is active (blank preview).
    void setActiveCanvasView(QMCanvasView *view);
    QMCanvasView *canvasView() const;
    bool isActive() const;
    QMDocument *document() const;
    std::shared_ptr<QMCanvas> canvas() const;

    bool preferWebView() const { return m_preferWebView; }
    void setPreferWebView(bool prefer);
    bool canShowWebView() const;
    bool showWebView() const { return m_preferWebView && canShowWebView(); }
    // Whether the document should go on generating code for the preview.
    bool wantsCodeGeneration() const;

    qm::Size canvasDisplaySize() const;
    qm::Size pointSize() const;

    QWidget *previewWindow();
    QMPreviewView *previewView();
    QWidget *switchView();
    bool isPreviewWindowVisible() const;
    void togglePreviewWindow();
    void refreshPreviews();
    void refreshCanvasPreview();
    void refreshWebPreview();
    void refreshInterface();
    void fitPreviewWindowToContent();
    void focusOnNormalizedPoint(qm::Point point);

    // The last capture of the generated page.
    QImage webViewImage() const { return m_webViewImage; }
    const QMPreviewResources &resources() const { return m_resources; }
    // What renders a generated page into an image; none without web support.
    using PageRenderer = std::function<void(const QMPreviewResources &, qm::Size, std::function<void(QImage)>)>;
    static void setPageRenderer(PageRenderer renderer);

private:
    QMPreviewController() = default;
    void makeWindow();

    QPointer<QMCanvasView> m_canvasView;
    QPointer<QWidget> m_window;
    QMPreviewView *m_previewView = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_switchView = nullptr;
    QAbstractButton *m_webButton = nullptr;
    QAbstractButton *m_bitmapButton = nullptr;
    bool m_preferWebView = true;
    qm::Size m_oldSize;
    QImage m_webViewImage;
    QMPreviewResources m_resources;
    qm::NotificationCenter::ScopedObserver m_changes;
    bool m_fitting = false;
    bool m_placed = false;
};
