#include "ui/shell/web/QMNativeColorSpaceWindow.h"

#include <cmath>
#include <unistd.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "ui/shell/QMPreviewController.h"
#include "ui/shell/QMPreviewResources.h"
#include "ui/shell/web/QMSimulatedURLProtocol.h"

namespace {

QMNativeColorSpaceWindow *&sharedWebWindow()
{
    static QMNativeColorSpaceWindow *window = nullptr;
    return window;
}

// How often the capture is taken while the page settles, and how long an unchanged page is
// waited for before it is taken as it is (a page that looks as the one before never changes).
constexpr int kPollInterval = 15;
constexpr int kSettleLimit = 2000;
// Images (those of patterns among them) may load and decode after the page reports its load, so
// the page says when every one is decoded, its fonts are there and two frames have passed.
const char *const kReadinessScript =
    "(function() {"
    "  window.__quillmarkReady = false;"
    "  var waits = Array.prototype.map.call(document.querySelectorAll('img, image'), function(image) {"
    "    return image.decode ? image.decode().catch(function() {}) : null;"
    "  });"
    "  if (document.fonts) waits.push(document.fonts.ready);"
    "  Promise.all(waits).then(function() {"
    "    requestAnimationFrame(function() { requestAnimationFrame(function() { window.__quillmarkReady = true; }); });"
    "  });"
    "})();";

// A load that neither ends nor fails in this time gives no picture, so later pages can load.
constexpr int kLoadLimit = 20000;

// The top left corner of a window of that size lying wholly above and left of every screen.
QPoint offScreenCorner(QSize size)
{
    QRect screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens |= screen->virtualGeometry();
    return {screens.left() - size.width() - 1000, screens.top() - size.height() - 1000};
}

} // namespace

#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
// The web engine's own code deletes some objects through a pointer of another type
// (AddressSanitizer's new-delete-type-mismatch); that library is not ours to mend. Options given
// in ASAN_OPTIONS still apply on top.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

void QMNativeColorSpaceWindow::prepareApplication()
{
    QMSimulatedURLProtocol::registerProtocol();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine describes its set-up on every start.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void QMNativeColorSpaceWindow::install()
{
    QMPreviewController::setPageRenderer(
        [](const QMPreviewResources &page, qm::Size size, std::function<void(QImage)> done) {
            shared().renderPage(page, size, std::move(done));
        });
}

QMNativeColorSpaceWindow &QMNativeColorSpaceWindow::shared()
{
    QMNativeColorSpaceWindow *&window = sharedWebWindow();
    if (!window) {
        window = new QMNativeColorSpaceWindow();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { releaseShared(); });
    }
    return *window;
}

void QMNativeColorSpaceWindow::releaseShared()
{
    delete std::exchange(sharedWebWindow(), nullptr);
}

QMNativeColorSpaceWindow::QMNativeColorSpaceWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
{
    // The engine paints only a view whose window is shown, so the window is shown where no screen
    // reaches, placed there by itself rather than by a window manager, and never takes a click or
    // the focus. (A window kept from the screen by Qt alone still gets mapped by the engine at the
    // screen's corner, where it covers the menu bar, and is never painted.)
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_profile = new QWebEngineProfile(this);
    m_protocol = new QMSimulatedURLProtocol(m_profile);
    m_profile->installUrlSchemeHandler(QMPreviewResources::kScheme, m_protocol);
    m_page = new QWebEnginePage(m_profile, this);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, this,
                     [this](const QWebEngineLoadingInfo &info) { loadingChanged(info); });
    m_poll.setInterval(kPollInterval);
    QObject::connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
}

QMNativeColorSpaceWindow::~QMNativeColorSpaceWindow()
{
    // The page before its profile.
    delete m_view;
    delete m_page;
    delete m_profile;
}

void QMNativeColorSpaceWindow::renderPage(const QMPreviewResources &page, qm::Size size,
                                          std::function<void(QImage)> done)
{
    m_next = Request{page, size, std::move(done)};
    if (!m_loading)
        startNext();
}

void QMNativeColorSpaceWindow::startNext()
{
    if (!m_next)
        return;
    Request request = std::move(*m_next);
    m_next.reset();
    m_loading = true;
    m_loaded = false;
    m_sinceLoad.start();
    m_poll.start();
    m_done = std::move(request.done);
    m_protocol->setResources(std::move(request.page));
    const QSize size(std::max(1, int(std::ceil(request.size.width))), std::max(1, int(std::ceil(request.size.height))));
    setGeometry(QRect(offScreenCorner(size), size));
    show();
    m_page->load(QUrl(m_protocol->resources().mainResourceURL()));
}

void QMNativeColorSpaceWindow::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (!m_loading || info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus) {
        deliver({});
        return;
    }
    // The engine reports the load before it has painted it: wait for the page to be ready, then
    // for the capture to change and hold still for one poll.
    m_loaded = true;
    m_ready = false;
    m_before = m_view->grab().toImage();
    m_last = QImage();
    m_sinceLoad.start();
    m_page->runJavaScript(QString::fromLatin1(kReadinessScript));
}

void QMNativeColorSpaceWindow::poll()
{
    if (!m_loaded) {
        if (m_sinceLoad.elapsed() > kLoadLimit)
            deliver({});
        return;
    }
    if (!m_ready && m_sinceLoad.elapsed() <= kSettleLimit) {
        m_page->runJavaScript(QStringLiteral("window.__quillmarkReady === true"), [this](const QVariant &ready) {
            if (ready.toBool() && !m_ready) {
                m_ready = true;
                m_sinceLoad.start();
            }
        });
        return;
    }
    const QImage image = m_view->grab().toImage();
    const bool settled = image != m_before && image == m_last;
    if (settled || m_sinceLoad.elapsed() > kSettleLimit) {
        deliver(image);
        return;
    }
    m_last = image;
}

void QMNativeColorSpaceWindow::deliver(QImage image)
{
    m_poll.stop();
    m_loading = false;
    m_before = m_last = QImage();
    if (auto done = std::exchange(m_done, nullptr))
        done(std::move(image));
    startNext();
}
