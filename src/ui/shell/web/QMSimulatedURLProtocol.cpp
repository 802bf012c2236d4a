/*
 * Answers the web engine's requests from the page held in memory. requestStarted() translates the
 * requested address into the page's own form, then uses that one string to look up both the data
 * and the MIME type.
 */
#include "ui/shell/web/QMSimulatedURLProtocol.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

void QMSimulatedURLProtocol::registerProtocol()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // A host part, so that the page's relative references resolve below the main resource.
    QWebEngineUrlScheme scheme(QMPreviewResources::kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QString QMSimulatedURLProtocol::resourceURLForRequest(const QUrl &url, const QMPreviewResources &page)
{
    // Another host is not part of this page, so its address passes through unchanged.
    if (url.host().compare(page.mainResource(), Qt::CaseInsensitive) != 0)
        return url.toString();
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path == QLatin1String("/"))
        return page.mainResourceURL();
    // The path is percent-decoded: "/a%20b.png" is looked up as the main URL followed by "/a
    // b.png".
    return page.mainResourceURL() + path;
}

void QMSimulatedURLProtocol::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QString url = resourceURLForRequest(job->requestUrl(), m_page);
    // The engine reads the buffer after this method returns; as a child of the job it lives until
    // the job is deleted.
    auto *body = new QBuffer(job);
    body->setData(m_page.dataForURL(url));
    body->open(QIODevice::ReadOnly);
    job->reply(QMPreviewResources::mimeTypeForURL(url).toLatin1(), body);
}
