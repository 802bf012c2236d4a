#pragma once

#include <QByteArray>
#include <QString>

#include "document/QMGeneratedCode.h"

// The generated page the preview's web view loads from memory through the "halvorin" scheme:
// the main resource at "halvorin://<main>", every other resource named by what follows the
// main resource's address and one separator.
class QMPreviewResources {
public:
    static constexpr const char *kScheme = "halvorin";

    QMPreviewResources() = default;
    QMPreviewResources(QMCodeResources resources, QString mainResource)
        : m_resources(std::move(resources)), m_mainResource(std::move(mainResource))
    {
    }

    const QMCodeResources &resources() const { return m_resources; }
    const QString &mainResource() const { return m_mainResource; }
    QString mainResourceURL() const { return QStringLiteral("halvorin://") + m_mainResource; }
    // The resource's name in a URL; empty when the URL is not the main address followed by a
    // separator and a name.
    QString resourceNameForURL(const QString &url) const;
    // Text as UTF-8, image data as it is; the caution image for a resource the page does not hold.
    QByteArray dataForURL(const QString &url) const;
    static QString mimeTypeForURL(const QString &url);
    // A PNG of the caution sign.
    static QByteArray cautionImageData();

private:
    QMCodeResources m_resources;
    QString m_mainResource;
};
