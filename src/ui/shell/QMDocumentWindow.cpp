#include "ui/shell/QMDocumentWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>
#include <QToolBar>

#include "artwork/QMStylebook.h"
#include "canvas/tiles/QMRegionManager.h"
#include "canvas/view/QMCanvasScrollView.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMDocumentWindowSetUp.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "import/QMImportProgressController.h"
#include "platform/ArchiveError.h"
#include "platform/DrawingContext.h"
#include "platform/Gradient.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/qt/QtImage.h"
#include "ui/QMCodeView.h"
#include "ui/QMCodeViewController.h"
#include "ui/inspectors/QMInspectorViewController.h"
#include "ui/browsers/QMObjectBrowserViewController.h"
#include "ui/browsers/QMStylebookController.h"
#include "ui/shell/QMCanvasCodeSplitView.h"
#include "ui/shell/QMDocumentController.h"
#include "ui/shell/QMDocumentEditedState.h"
#include "ui/shell/QMLibrarySplitView.h"
#include "ui/shell/QMMainToolbarButton.h"
#include "ui/shell/QMPreviewController.h"
#include "ui/shell/QMPreviewView.h"
#include "ui/shell/QMTabBarView.h"
#include "ui/shell/QMToolbarView.h"
#include "ui/shell/QMWarningsViewController.h"
#include "ui/shell/QMWindowFullscreenView.h"
#include "ui/shell/QMWindowGeometryMap.h"
#include "ui/shell/QMWindowTitleView.h"
#include "ui/shell/QMWindowTitlebarBackgroundView.h"
#include "ui/shell/QMWindowTrafficLight.h"
#include "ui/shell/QMShellSettings.h"
#include "ui/shell/QMSplitViewEnablerButton.h"
#include "ui/shell/QMWindowAreaVisibilityController.h"

QMDocumentWindow::QMDocumentWindow(std::shared_ptr<QMDocument> document, const Outlets &outlets)
    : m_document(std::move(document)), m_outlets(outlets)
{
    setObjectName(QStringLiteral("documentWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette palette = this->palette();
    QImage pattern = backgroundPatternImage(devicePixelRatioF());
    palette.setBrush(QPalette::Window, QBrush(pattern));
    setPalette(palette);
    setAutoFillBackground(true);
    // The menu bar stands on that dark pattern: its titles take the light colour of the tabs.
    QPalette bar = menuBar()->palette();
    const qm::Color light = QMStylebook::tabTitleColor();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
        bar.setColor(role, QColor::fromRgbF(float(light.red), float(light.green), float(light.blue), float(light.alpha)));
    menuBar()->setPalette(bar);
    if (m_outlets.toolbar)
        addToolBar(Qt::TopToolBarArea, m_outlets.toolbar);
    setCentralWidget(m_outlets.librarySplitView);
    m_areaVisibility = new QMWindowAreaVisibilityController(m_outlets.codeSplitView, m_outlets.librarySplitView,
                                                           m_outlets.codeButton, m_outlets.codeButton2,
                                                           m_outlets.libraryButton, this);
    if (m_outlets.codeSplitView) {
        connect(m_outlets.codeSplitView, &QSplitter::splitterMoved, this, [this] { scheduleGeometryMap(); });
        m_outlets.codeSplitView->setDocument(m_document.get());
    }
    if (m_outlets.librarySplitView)
        connect(m_outlets.librarySplitView, &QSplitter::splitterMoved, this, [this] { scheduleGeometryMap(); });
    // The canvas view announces its tool with its window as the sender.
    for (QMMainToolbarButton *button : m_outlets.toolbarButtons)
        if (button->isCheckable())
            button->observeToolChangesOf(static_cast<const QWidget *>(this));
    // Inspector: its fields move whenever it lays its sections out again.
    if (auto *inspector = qobject_cast<QMInspectorViewController *>(m_outlets.inspectorPane))
        connect(inspector, &QMInspectorViewController::laidOut, this, [this] { scheduleGeometryMap(); });
    // Image export and the feedback form: their popovers and sheet are windows of their own, so
    // the map follows them by the clock.
    if (!qEnvironmentVariableIsEmpty("QM_WINDOW_GEOMETRY_FILE")) {
        auto *exportMapTimer = new QTimer(this);
        connect(exportMapTimer, &QTimer::timeout, this, [this] { scheduleGeometryMap(); });
        exportMapTimer->start(500);
    }
    qApp->installEventFilter(this);
    if (m_document) {
        m_editedState = std::make_unique<QMDocumentEditedState>(*m_document->undoManager());
        m_editedState->setEditedHandler([this] { synchronizeWindowTitle(); });
    }
    synchronizeWindowTitle();
    if (QSettings().value(QString::fromLatin1(kOwnTitleBarSetting), false).toBool())
        makeTitleBarChrome();
}

// ---- Title-bar chrome ----

void QMDocumentWindow::makeTitleBarChrome()
{
    setWindowFlag(Qt::FramelessWindowHint);
    setContentsMargins(0, kTitleBarHeight, 0, 0);
    m_titlebarBackground = new QMWindowTitlebarBackgroundView(this);
    m_titleView = new QMWindowTitleView(this);
    m_fullscreenView = new QMWindowFullscreenView(this);
    for (int kind = 0; kind < 3; ++kind)
        m_lights[kind] = new QMWindowTrafficLight(kind, this);
    m_lights[0]->setOtherLights(m_lights[1], m_lights[2]);
    m_lights[1]->setOtherLights(m_lights[0], m_lights[2]);
    m_lights[2]->setOtherLights(m_lights[0], m_lights[1]);
    if (m_document)
        m_titleChanges = QMDocument::observeChanges(m_document.get(), [this](const QMDocumentChanges &) {
            // The edited state follows the undo group, which closes after the batch.
            QTimer::singleShot(0, this, [this] { synchronizeCustomizationViews(); });
        });
    synchronizeCustomizationViews();
}

void QMDocumentWindow::synchronizeCustomizationViews()
{
    if (!m_titleView)
        return;
    const int w = width(), h = height();
    const bool fullScreen = isFullScreen();
    for (QWidget *view : std::initializer_list<QWidget *>{m_titlebarBackground, m_titleView, m_fullscreenView, m_lights[0],
                                                          m_lights[1], m_lights[2]})
        view->setVisible(!fullScreen);
    setContentsMargins(0, fullScreen ? 0 : kTitleBarHeight, 0, 0);
    if (fullScreen)
        return;
    m_titlebarBackground->setGeometry(0, 0, w, kTitleBarHeight);
    m_titlebarBackground->lower();
    for (int kind = 0; kind < 3; ++kind) {
        m_lights[kind]->setGeometry(5 + 20 * kind, 3, 25, 18);
        m_lights[kind]->raise();
    }
    m_fullscreenView->setGeometry(w - 25, 0, 25, 25);
    m_fullscreenView->raise();
    m_titleView->setTitle(displayName());
    m_titleView->setEdited(isDocumentEdited());
    // The frame in y up over the whole window, as the title bar's coordinates are.
    const qm::Rect frame = QMWindowTitleView::titleFrame(qm::Rect(0, 0, w, h), m_titleView->titleWidth(), false);
    m_titleView->setGeometry(int(frame.minX()), int(h - frame.maxY()), std::max(0, int(frame.width())),
                             int(frame.height()));
    m_titleView->raise();
}

QMDocumentWindow::~QMDocumentWindow()
{
    qApp->removeEventFilter(this);
    // Preview window: a window that goes leaves it blank.
    if (QMPreviewController::shared().canvasView() == canvasView())
        QMPreviewController::shared().setActiveCanvasView(nullptr);
    // Desk tabs, code header bar and warnings: they stop following the document.
    if (m_outlets.tabBar)
        m_outlets.tabBar->setDocument(nullptr);
    if (m_outlets.codeHeaderBar)
        m_outlets.codeHeaderBar->setDocument(nullptr);
    if (m_outlets.codeViewController)
        m_outlets.codeViewController->setWarningsHandler(nullptr);
    // A window deleted without closing keeps its state too.
    if (!m_restorableStateSaved)
        saveRestorableState();
    if (m_document) {
        if (m_document->areaVisibilityController() == m_areaVisibility)
            m_document->setAreaVisibilityController(nullptr);
        if (m_outlets.codeViewController && m_document->codeViewController() == m_outlets.codeViewController)
            m_document->setCodeViewController(nullptr);
        if (QMCanvasView *view = canvasView())
            view->setDocument(nullptr);
    }
    if (m_outlets.codeSplitView)
        m_outlets.codeSplitView->setDocument(nullptr);
}

QMCanvasView *QMDocumentWindow::canvasView() const
{
    return m_outlets.canvasScrollView ? m_outlets.canvasScrollView->canvasView() : nullptr;
}

void QMDocumentWindow::windowControllerDidLoadNib()
{
    QMDocument &document = *m_document;
    document.setAreaVisibilityController(m_areaVisibility);
    document.setCodeViewController(m_outlets.codeViewController);
    // The code pane waits for a pause in edits that come faster than it is written.
    document.setPacesCodeUpdates(true);
    document.startObservingChanges();
    QMCanvasView *view = canvasView();
    QMDocumentWindowSetUp::initializeDocumentInLoadedNib(document, [&document, view] {
        if (!view)
            return;
        view->setDocument(&document);
        view->setDesk(document.selectedDesk());
    });
    if (view) {
        if (document.filePath().isEmpty())
            view->zoomToFitDesk();
        else
            view->adaptToCanvasResize();
        view->setFocus();
    }
    if (m_outlets.stylebookController) {
        m_outlets.stylebookController->setCanvasView(view);
        m_stylebookModeChanges = QMDocument::observeChanges(&document, [this](const QMDocumentChanges &changes) {
            if (changes.stylebookModeDidChange)
                showStylebookOrCanvas();
        });
        showStylebookOrCanvas();
    }
    if (m_outlets.layersViewController) {
        m_outlets.layersViewController->setCanvasView(view);
        m_outlets.layersViewController->setDesk(document.selectedDesk());
        m_outlets.layersViewController->updateCanvasMenu();
    }
    if (m_outlets.codeSplitView)
        m_outlets.codeSplitView->adoptDocumentFileName();
    // Desk tabs, code header bar and warnings.
    if (m_outlets.tabBar)
        m_outlets.tabBar->setDocument(&document);
    if (m_outlets.codeHeaderBar) {
        m_outlets.codeHeaderBar->setDocument(&document);
        m_outlets.codeHeaderBar->setCanvasView(view);
    }
    if (isActiveWindow())
        QMPreviewController::shared().setActiveCanvasView(view);
    // After the divider, which the split view puts back on the next pass too: the visible
    // rectangle depends on it.
    QTimer::singleShot(0, this, [this] { restoreRestorableState(); });
}

void QMDocumentWindow::showStylebookOrCanvas()
{
    if (!m_outlets.middleStack || !m_document)
        return;
    if (m_document->showCanvas()) {
        m_outlets.middleStack->setCurrentWidget(m_outlets.canvasScrollView);
    } else {
        m_outlets.stylebookController->refresh();
        m_outlets.middleStack->setCurrentWidget(m_outlets.stylebookController);
    }
}

void QMDocumentWindow::synchronizeWindowTitle()
{
    setWindowTitle(isDocumentEdited() ? displayName() + QStringLiteral(" \u2014 Edited") : displayName());
    synchronizeCustomizationViews();
}

QString QMDocumentWindow::displayName() const
{
    const QString path = m_document ? m_document->filePath() : QString();
    return path.isEmpty() ? m_untitledName : QFileInfo(path).fileName();
}

void QMDocumentWindow::setUntitledName(const QString &name)
{
    m_untitledName = name;
    synchronizeWindowTitle();
}

QImage QMDocumentWindow::backgroundPatternImage(double scale)
{
    auto context = qm::DrawingContext::makeBitmapForSize(qm::Size(kBackgroundPatternWidth, kBackgroundPatternHeight),
                                                         scale);
    if (!context)
        return {};
    // At -90 degrees: from the top edge down, in the y-up context.
    context->drawLinearGradient(QMStylebook::backgroundGradient(), qm::Point(0, kBackgroundPatternHeight),
                                qm::Point(0, 0),
                                qm::GradientDrawsBeforeStartLocation | qm::GradientDrawsAfterEndLocation);
    QImage pattern = qm::toQImage(context->makeImage());
    pattern.setDevicePixelRatio(scale);
    return pattern;
}

bool QMDocumentWindow::validateWindowMenuItem(qm::MenuItem &item, bool *hidden) const
{
    if (item.action == QLatin1String("changeToDefaultSize:")) {
        if (hidden)
            *hidden = true;
        return false;
    }
    return true;
}

bool QMDocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Progress sheet: its Cancel button joins the geometry map while the sheet shows.
    if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("progressSheet")
        && watched->parent() == this)
        scheduleGeometryMap();
    if (event->type() == QEvent::Paint && watched == canvasView())
        canvasViewWillPaint();
    // Control-click (Meta here) inside the visible canvas is the canvas view's, not a context
    // menu's; elsewhere it keeps its meaning.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    QMCanvasView *view = canvasView();
    // A press the view ignores goes on to its parents: route it once.
    if (m_isRoutingClick)
        return QMainWindow::eventFilter(watched, event);
    auto *target = static_cast<QWidget *>(watched);
    if (!view || target == view || target->window() != this || mouse->button() != Qt::LeftButton
        || !(mouse->modifiers() & Qt::MetaModifier))
        return QMainWindow::eventFilter(watched, event);
    const QPoint inView = view->mapFromGlobal(mouse->globalPosition().toPoint());
    if (!view->visibleRegion().contains(inView))
        return QMainWindow::eventFilter(watched, event);
    QMouseEvent routed(QEvent::MouseButtonPress, QPointF(inView), mouse->globalPosition(), mouse->button(),
                       mouse->buttons(), mouse->modifiers());
    m_isRoutingClick = true;
    QApplication::sendEvent(view, &routed);
    m_isRoutingClick = false;
    return true;
}

void QMDocumentWindow::canvasViewWillPaint()
{
    // The launch benchmark ends the run once a canvas with content has been painted.
    static const bool quitAfterPaint = qEnvironmentVariableIsSet("QM_QUIT_AFTER_FIRST_CANVAS_PAINT");
    if (!quitAfterPaint || m_quitScheduled)
        return;
    // Only once the import is over and the canvas has tiles (rendered before each paint): a
    // paint during the import shows part of the drawing or none of it.
    QMCanvasView *view = canvasView();
    const QMDesk *desk = view ? view->desk().get() : nullptr;
    if (!desk)
        return;
    // Nothing repaints an idle offscreen window: look again shortly.
    QTimer::singleShot(20, view, [view] { view->update(); });
    if (QMImportProgressController::forDocument(*m_document)->isImporting())
        return;
    for (const auto &canvas : desk->canvases()) {
        const QMRegionManager *tiles = view->regionManagerForCanvas(canvas.get());
        if (!canvas->rootGroup()->shapesAndGroups().empty() && tiles && tiles->regionCount() > 0) {
            // What was painted, for the benchmark to check, said once this paint is over:
            // the benchmark takes the moment it reads it as the canvas's first paint.
            std::size_t graphics = 0;
            canvas->forEachGraphic([&graphics](QMGraphic &) { ++graphics; });
            m_quitScheduled = true;
            // exit, not quit: quitting closes the windows first, which would ask about the
            // imported drawing's unsaved changes.
            QTimer::singleShot(0, qApp, [graphics] {
                std::fprintf(stderr, "painted a canvas of %zu graphics\n", graphics);
                std::fflush(stderr);
                QCoreApplication::exit(0);
            });
            return;
        }
    }
}

void QMDocumentWindow::showNotice(const QString &name, const QString &text)
{
    if (!m_notice) {
        m_notice = new QLabel(this);
        m_notice->setWordWrap(true);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Light text on the dark glass the window's popovers use: well above 4.5:1.
        m_notice->setStyleSheet(QStringLiteral("QLabel { background: rgba(20, 20, 20, 235); color: white; "
                                               "border-radius: 6px; padding: 6px 12px; }"));
        m_noticeTimer = new QTimer(this);
        m_noticeTimer->setSingleShot(true);
        connect(m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
    }
    m_notice->setObjectName(name);
    m_notice->setText(text);
    m_notice->setToolTip(text);
    placeNotice();
    m_notice->show();
    m_notice->raise();
    m_noticeTimer->start(kNoticeMilliseconds);
    scheduleGeometryMap();
}

void QMDocumentWindow::placeNotice()
{
    if (!m_notice)
        return;
    const int width = std::min(this->width() - 40, 640);
    m_notice->setFixedWidth(std::max(width, 100));
    m_notice->adjustSize();
    m_notice->move((this->width() - m_notice->width()) / 2, height() - m_notice->height() - 24);
}

void QMDocumentWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeNotice();
    synchronizeCustomizationViews();
    scheduleGeometryMap();
}

void QMDocumentWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    scheduleGeometryMap();
}

void QMDocumentWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    scheduleGeometryMap();
}

// Preview window: the active document window's canvas is the one previewed.
void QMDocumentWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Title-bar chrome: the title, and the lights' and title's look as the window becomes key.
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowStateChange)
        synchronizeCustomizationViews();
    if (event->type() == QEvent::ActivationChange && m_titleView) {
        for (QMWindowTrafficLight *light : m_lights)
            light->setActive(isActiveWindow());
        m_titleView->update();
        m_fullscreenView->update();
    }
    if (event->type() != QEvent::ActivationChange)
        return;
    QMPreviewController &preview = QMPreviewController::shared();
    if (isActiveWindow()) {
        preview.setActiveCanvasView(canvasView());
    } else if (preview.canvasView() == canvasView()) {
        // Only another document window or none takes it away; the preview window itself does not.
        QTimer::singleShot(0, this, [this] {
            QWidget *active = QApplication::activeWindow();
            if (active == this || (active && active == QMPreviewController::shared().previewWindow()))
                return;
            if (!qobject_cast<QMDocumentWindow *>(active) && QMPreviewController::shared().canvasView() == canvasView())
                QMPreviewController::shared().setActiveCanvasView(nullptr);
        });
    }
}

void QMDocumentWindow::scheduleGeometryMap()
{
    if (m_geometryMapPending || qEnvironmentVariableIsEmpty("QM_WINDOW_GEOMETRY_FILE"))
        return;
    m_geometryMapPending = true;
    QTimer::singleShot(100, this, [this] {
        m_geometryMapPending = false;
        QMWindowGeometryMap::write(*this);
    });
}

// ---- Unsaved changes and restorable state ----

bool QMDocumentWindow::isDocumentEdited() const
{
    return m_editedState && m_editedState->isDocumentEdited();
}

void QMDocumentWindow::closeEvent(QCloseEvent *event)
{
    if (!QMDocumentController::shared().windowShouldClose(this)) {
        event->ignore();
        return;
    }
    saveRestorableState();
    QMainWindow::closeEvent(event);
}

void QMDocumentWindow::restoreFrame(const qm::Rect &frame)
{
    // The frame as it was, not fitted to a screen that may have changed since; any size the
    // window can take, any place a screen of today could show.
    constexpr double kLargest = 16384;
    const QSize least = minimumSizeHint().expandedTo(QSize(200, 150));
    if (frame.size.width <= 0 || frame.size.height <= 0)
        return;
    resize(int(std::clamp(frame.size.width, double(least.width()), kLargest)),
           int(std::clamp(frame.size.height, double(least.height()), kLargest)));
    move(int(std::clamp(frame.origin.x, -kLargest, kLargest)), int(std::clamp(frame.origin.y, -kLargest, kLargest)));
}

QString QMDocumentWindow::restorableStateSettingsKey(const QString &documentPath)
{
    return QMShellSettings::escapedKey(QStringLiteral("WindowStates"), documentPath);
}

void QMDocumentWindow::saveRestorableState()
{
    QMCanvasView *view = canvasView();
    if (!m_document || m_document->filePath().isEmpty() || !view || !view->desk())
        return;
    qm::KeyedArchiver coder;
    view->encodeRestorableStateWithCoder(coder);
    const QRect frame = geometry();
    coder.encodeRect(qm::Rect(frame.x(), frame.y(), frame.width(), frame.height()), QStringLiteral("windowFrame"));
    QSettings().setValue(restorableStateSettingsKey(m_document->filePath()), coder.encodedData());
    m_restorableStateSaved = true;
}

bool QMDocumentWindow::restoreRestorableState()
{
    QMCanvasView *view = canvasView();
    if (!m_document || m_document->filePath().isEmpty() || !view)
        return false;
    const QByteArray data = QSettings().value(restorableStateSettingsKey(m_document->filePath())).toByteArray();
    if (data.isEmpty())
        return false;
    // Settings are outside input: a damaged record restores what it can and nothing else.
    try {
        qm::KeyedUnarchiver coder(data);
        try {
            if (coder.containsValueForKey(QStringLiteral("windowFrame")))
                restoreFrame(coder.decodeRect(QStringLiteral("windowFrame")));
        } catch (const qm::ArchiveError &) {
        }
        // The view's size follows the frame and the divider before the offset is clamped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view->restoreStateWithCoder(coder);
    } catch (const qm::ArchiveError &) {
        return false;
    }
    return true;
}
