#pragma once

#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "platform/Size.h"
#include "ui/shell/QMPreviewResources.h"

class QMSimulatedURLProtocol;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// The preview's web view in a window shown beyond every screen: it loads the generated page
// through the "halvorin" scheme on a profile of its own (off the record, the scheme installed on
// it alone) and hands a capture of the rendered page to the preview.
class QMNativeColorSpaceWindow : public QWidget {
public:
    // What the web engine needs before the application object exists: the scheme, shared GL
    // contexts and, as root, no sandbox (the engine refuses to start otherwise).
    static void prepareApplication();
    // Makes the preview controller render web pages here.
    static void install();
    // Made on first use; released when the event loop quits, or by the owner of an application
    // that never runs one (widgets of the engine cannot outlive the application object).
    static QMNativeColorSpaceWindow &shared();
    static void releaseShared();

    // Loads the page at that size and calls back once with the capture (a null image when the
    // page failed to load). One page loads at a time; of the requests made meanwhile only the
    // last is loaded next, the others are dropped.
    void renderPage(const QMPreviewResources &page, qm::Size size, std::function<void(QImage)> done);

    QWebEngineView *webView() const { return m_view; }
    QMSimulatedURLProtocol *protocol() const { return m_protocol; }

    ~QMNativeColorSpaceWindow() override;

private:
    struct Request {
        QMPreviewResources page;
        qm::Size size;
        std::function<void(QImage)> done;
    };

    QMNativeColorSpaceWindow();
    void startNext();
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void poll();
    void deliver(QImage image);

    QWebEngineProfile *m_profile = nullptr;
    QMSimulatedURLProtocol *m_protocol = nullptr;
    QWebEnginePage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    std::optional<Request> m_next;
    std::function<void(QImage)> m_done;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_ready = false;
    QTimer m_poll;
    QElapsedTimer m_sinceLoad;
    QImage m_before;
    QImage m_last;
};
