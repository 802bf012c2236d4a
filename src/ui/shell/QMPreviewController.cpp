/*
 * Drives a single preview window from whichever canvas view is active. Changes of the previewed
 * canvas or of the document lead to refreshPreviews, which redraws the bitmap or asks the page
 * renderer for a new capture, then fits the window to the content. The mode depends on the user's
 * preference, the document's target and whether a renderer is set, and is worked out anew at each
 * use. The window is built lazily, so the methods must work before it exists. A change of view,
 * mode or visibility also updates the document's code generation status.
 */
#include "ui/shell/QMPreviewController.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QGuiApplication>
#include <QScreen>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMDocumentWindowSetUp.h"
#include "ui/shell/QMPreviewView.h"

namespace {

// A function-local static is built on first use, so a renderer can be set before the controller
// exists.
QMPreviewController::PageRenderer &pageRenderer()
{
    static QMPreviewController::PageRenderer renderer;
    return renderer;
}

constexpr int kSwitchViewHeight = 28;

} // namespace

// The controller is allocated once and never deleted, so no destructor touches its widgets during
// static destruction at exit.
QMPreviewController &QMPreviewController::shared()
{
    static QMPreviewController *controller = new QMPreviewController();
    return *controller;
}

QMPreviewController::~QMPreviewController() = default;

void QMPreviewController::setPageRenderer(PageRenderer renderer)
{
    pageRenderer() = std::move(renderer);
}

void QMPreviewController::setActiveCanvasView(QMCanvasView *view)
{
    if (view == m_canvasView)
        return;
    if (m_canvasView)
        QObject::disconnect(m_canvasView, nullptr, m_window, nullptr);
    m_canvasView = view;
    m_changes.reset();
    // With no window yet there is no context object for the connection; makeWindow connects the
    // current view when it creates one.
    if (view && m_window)
        QObject::connect(view, &QMCanvasView::canvasForPreviewDidChange, m_window, [this] { refreshPreviews(); });
    // Document changes refresh only a visible window, since togglePreviewWindow refreshes when it
    // shows the window again. Assigning here replaces the observer cleared above, and with no
    // document none is left.
    if (QMDocument *doc = document())
        m_changes = QMDocument::observeChanges(doc, [this](const QMDocumentChanges &) {
            if (isPreviewWindowVisible())
                refreshPreviews();
        });
    if (m_window)
        refreshPreviews();
    if (QMDocument *doc = document())
        QMDocumentWindowSetUp::updateCodeGenerationStatus(*doc);
}

QMCanvasView *QMPreviewController::canvasView() const
{
    return m_canvasView;
}

bool QMPreviewController::isActive() const
{
    return m_canvasView != nullptr;
}

// The view is held by a QPointer, so this turns null by itself when the view is destroyed.
QMDocument *QMPreviewController::document() const
{
    return m_canvasView ? m_canvasView->document() : nullptr;
}

std::shared_ptr<QMCanvas> QMPreviewController::canvas() const
{
    return m_canvasView ? m_canvasView->canvasForPreview() : nullptr;
}

// Any one of the three bits is enough: a value of 16 masked with 56 gives 16 and passes, while 4
// gives 0 and does not. Without a page renderer the answer is no whatever the target.
bool QMPreviewController::canShowWebView() const
{
    const QMDocument *doc = document();
    return doc && (doc->operatingSystem() & (8 | 16 | 32)) != 0 && bool(pageRenderer());
}

void QMPreviewController::setPreferWebView(bool prefer)
{
    m_preferWebView = prefer;
    // Both buttons are made together, so testing one is enough. setChecked does not emit clicked,
    // so this does not call back into setPreferWebView.
    if (m_webButton)
        (prefer ? m_webButton : m_bitmapButton)->setChecked(true);
    refreshCanvasPreview();
    refreshWebPreview();
    if (QMDocument *doc = document())
        QMDocumentWindowSetUp::updateCodeGenerationStatus(*doc);
}

bool QMPreviewController::wantsCodeGeneration() const
{
    return showWebView() && isPreviewWindowVisible();
}

// Divides the canvas's pixels by the window's pixel ratio, so one canvas pixel covers one screen
// pixel: 800 x 600 pixels at ratio 2 give 400 x 300 points. Before the window exists the ratio
// counts as 1.
qm::Size QMPreviewController::canvasDisplaySize() const
{
    const auto shown = canvas();
    if (!shown)
        return {};
    const double backing = m_window ? m_window->devicePixelRatioF() : 1.0;
    const qm::Size pixels = shown->pixelSize();
    return {pixels.width / backing, pixels.height / backing};
}

// Web mode uses the canvas's own size, the same size refreshWebPreview hands to the page renderer.
qm::Size QMPreviewController::pointSize() const
{
    const auto shown = canvas();
    if (!shown)
        return {};
    return showWebView() ? shown->size() : canvasDisplaySize();
}

void QMPreviewController::makeWindow()
{
    auto *window = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("previewWindow"));
    window->setWindowTitle(QStringLiteral("Preview"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_previewView = new QMPreviewView(this);
    m_scrollView = new QScrollArea(window);
    m_scrollView->setObjectName(QStringLiteral("previewScrollView"));
    m_scrollView->setAlignment(Qt::AlignCenter);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the view, which was created without a parent. It must not
    // resize it, because QMPreviewView::refresh fixes the size and the scroll bars follow from
    // that.
    m_scrollView->setWidget(m_previewView);
    m_scrollView->setWidgetResizable(false);
    // The preview redraws what scrolls into view.
    QObject::connect(m_scrollView->horizontalScrollBar(), &QScrollBar::valueChanged, m_previewView,
                     [this] { m_previewView->update(); });
    QObject::connect(m_scrollView->verticalScrollBar(), &QScrollBar::valueChanged, m_previewView,
                     [this] { m_previewView->update(); });
    layout->addWidget(m_scrollView, 1);
    m_switchView = new QWidget(window);
    m_switchView->setObjectName(QStringLiteral("previewSwitchView"));
    m_switchView->setFixedHeight(kSwitchViewHeight);
    auto *switchLayout = new QHBoxLayout(m_switchView);
    switchLayout->setContentsMargins(6, 2, 6, 2);
    auto *group = new QButtonGroup(m_switchView);
    auto *web = new QPushButton(QStringLiteral("Web"), m_switchView);
    auto *own = new QPushButton(QStringLiteral("Quillmark"), m_switchView);
    web->setObjectName(QStringLiteral("previewWebMode"));
    own->setObjectName(QStringLiteral("previewBitmapMode"));
    // A button group is exclusive by default, so checking one button unchecks the other.
    for (QPushButton *button : {web, own}) {
        button->setCheckable(true);
        group->addButton(button);
        switchLayout->addWidget(button);
    }
    m_webButton = web;
    m_bitmapButton = own;
    (m_preferWebView ? web : own)->setChecked(true);
    QObject::connect(web, &QAbstractButton::clicked, window, [this] { setPreferWebView(true); });
    QObject::connect(own, &QAbstractButton::clicked, window, [this] { setPreferWebView(false); });
    layout->addWidget(m_switchView);
    // Set before the connection below, which uses it as its context. That connection serves a view
    // that became active while there was no window.
    m_window = window;
    if (m_canvasView)
        QObject::connect(m_canvasView, &QMCanvasView::canvasForPreviewDidChange, m_window,
                         [this] { refreshPreviews(); });
}

QWidget *QMPreviewController::previewWindow()
{
    if (!m_window)
        makeWindow();
    return m_window;
}

QMPreviewView *QMPreviewController::previewView()
{
    previewWindow();
    return m_previewView;
}

QWidget *QMPreviewController::switchView()
{
    previewWindow();
    return m_switchView;
}

bool QMPreviewController::isPreviewWindowVisible() const
{
    return m_window && m_window->isVisible();
}

// The order matters: fitting comes first because the placement uses the window's width, and the
// refresh comes after show because refreshWebPreview does nothing while the window is hidden. The
// status update at the end then sees the new visibility.
void QMPreviewController::togglePreviewWindow()
{
    QWidget *window = previewWindow();
    if (window->isVisible()) {
        window->hide();
    } else {
        fitPreviewWindowToContent();
        // First shown at the top right of the screen, clear of the document window's menus.
        if (!m_placed) {
            // Set on the first showing only, so later toggles leave the window where the user
            // moved it. With a right edge of 1919 and a width of 400, the window starts at x 1479.
            m_placed = true;
            if (const QScreen *screen = QGuiApplication::primaryScreen()) {
                const QRect room = screen->availableGeometry();
                window->move(room.right() - window->width() - 40, room.top() + 80);
            }
        }
        window->show();
        window->raise();
        refreshPreviews();
    }
    if (QMDocument *doc = document())
        QMDocumentWindowSetUp::updateCodeGenerationStatus(*doc);
}

void QMPreviewController::refreshPreviews()
{
    refreshCanvasPreview();
    refreshWebPreview();
}

void QMPreviewController::refreshCanvasPreview()
{
    if (!m_window)
        return;
    // In web mode the view is not refreshed here; the capture callback does that once the new
    // image has arrived.
    if (!showWebView())
        m_previewView->refresh();
    refreshInterface();
    fitPreviewWindowToContent();
}

void QMPreviewController::refreshWebPreview()
{
    if (!showWebView() || !isPreviewWindowVisible())
        return;
    QMDocument *doc = document();
    const auto shown = canvas();
    // The web page draws the code, so it cannot wait for the code pane's timer.
    if (doc)
        doc->updateCodeIfNeeded();
    if (!doc || !shown || !doc->code())
        return;
    // Kept in a member, which the renderer receives by reference, and which resources() hands out
    // until the next refresh.
    m_resources = QMPreviewResources(doc->code()->resources(), doc->code()->mainResource());
    // The image is stored before the view refreshes, because the repaint reads it through
    // webViewImage. Until the callback runs, the previous capture stays on show.
    if (pageRenderer())
        pageRenderer()(m_resources, shown->size(), [this](QImage image) {
            m_webViewImage = std::move(image);
            if (m_previewView)
                m_previewView->refresh();
        });
}

void QMPreviewController::refreshInterface()
{
    if (!m_window)
        return;
    m_switchView->setVisible(canShowWebView());
}

void QMPreviewController::fitPreviewWindowToContent()
{
    // Setting size limits and resizing can cause events that lead back here; m_fitting makes such
    // a nested call return at once.
    if (!m_window || !canvas() || m_fitting)
        return;
    m_fitting = true;
    const qm::Size size = showWebView() ? canvas()->size() : canvasDisplaySize();
    // Room for a scroll bar is added on both axes, whether or not one is showing.
    const int scroller = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    double width = size.width + scroller;
    double height = size.height + scroller;
    if (canShowWebView())
        height += kSwitchViewHeight;
    // Rounds up and applies the minimum. With an extent of 16 and no switch row, content of 300.5
    // x 60 gives 316.5 x 76, hence 317 x 100.
    width = std::max(200.0, std::ceil(width));
    height = std::max(100.0, std::ceil(height));
    // The window can't grow past its content. Both limits agree because width and height are
    // already at least 200 and 100.
    m_window->setMaximumSize(int(width), int(height));
    m_window->setMinimumSize(200, 100);
    const qm::Size display = canvasDisplaySize();
    // If the user narrowed the window to 500 for content that needs 800, it stays at 500. Once the
    // canvas's display size differs from the remembered one, the window takes the full size again,
    // as it does when hidden.
    if (m_window->isVisible() && m_oldSize == display) {
        // A size the user made smaller stays while the canvas keeps its size.
        width = std::min(width, double(m_window->width()));
        height = std::min(height, double(m_window->height()));
    }
    m_oldSize = display;
    m_window->resize(int(width), int(height));
    m_fitting = false;
}

// The local shared pointer keeps the canvas alive during the call, which passes only a raw
// pointer.
void QMPreviewController::focusOnNormalizedPoint(qm::Point point)
{
    const auto shown = canvas();
    if (m_canvasView && shown)
        m_canvasView->focusOnNormalizedPoint(point, shown.get(), 0.1);
}
