#pragma once

#include <QWebEngineUrlSchemeHandler>

#include "ui/shell/QMPreviewResources.h"

// Serves the "halvorin" scheme from the generated page held in memory. Installed only on the
// preview's own profile, so no other page can reach it.
class QMSimulatedURLProtocol : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Makes the scheme known to the web engine; once per process, before the application object
    // exists.
    static void registerProtocol();
    // The address the page asked for, in the page's own terms: the engine lower-cases the host
    // (the main resource's name) and ends a bare host with a slash.
    static QString resourceURLForRequest(const QUrl &url, const QMPreviewResources &page);

    void setResources(QMPreviewResources page) { m_page = std::move(page); }
    const QMPreviewResources &resources() const { return m_page; }

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QMPreviewResources m_page;
};
