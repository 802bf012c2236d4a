/*
 * Serves a generated page from memory by mapping URLs to entries of the resource map. The main
 * address is matched whole, and other URLs are reduced to a name and looked up. A name that isn't
 * found yields a drawn PNG instead of empty data.
 */
#include "ui/shell/QMPreviewResources.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QApplication>

QString QMPreviewResources::resourceNameForURL(const QString &url) const
{
    const QString main = mainResourceURL();
    // Cut only a URL that continues the main address past one separator; anything else would
    // slice past the end of a shorter URL.
    if (url.size() <= main.size() + 1 || !url.startsWith(main))
        return {};
    const QChar separator = url.at(main.size());
    if (separator != QLatin1Char('/') && separator != QLatin1Char('?') && separator != QLatin1Char('#'))
        return {};
    return url.mid(main.size() + 1);
}

QByteArray QMPreviewResources::dataForURL(const QString &url) const
{
    const auto text = [](const QMCodeResource &resource) {
        if (const auto *string = std::get_if<QString>(&resource))
            return string->toUtf8();
        return std::get<QByteArray>(resource);
    };
    if (url == mainResourceURL()) {
        // A missing main resource gives empty bytes, not the caution image.
        const auto found = m_resources.find(m_mainResource);
        return found == m_resources.end() ? QByteArray() : text(found->second);
    }
    // An unrelated URL gives an empty name, so an entry stored under an empty name must not answer
    // for it.
    const auto found = m_resources.find(resourceNameForURL(url));
    if (found == m_resources.end() || found->first.isEmpty())
        return cautionImageData();
    return text(found->second);
}

// Compares bare endings, case included, and the first match wins. The PNG fallback also fits the
// caution image served for unknown names.
QString QMPreviewResources::mimeTypeForURL(const QString &url)
{
    static const std::pair<const char *, const char *> kTypes[] = {
        {"png", "image/png"}, {"gif", "image/gif"},   {"jpg", "image/jpeg"},        {"html", "text/html"},
        {"css", "text/css"},  {"js", "text/javascript"}, {"svg", "image/svg+xml"},
    };
    for (const auto &[suffix, type] : kTypes)
        if (url.endsWith(QLatin1String(suffix)))
            return QString::fromLatin1(type);
    return QStringLiteral("image/png");
}

QByteArray QMPreviewResources::cautionImageData()
{
    QImage image;
    // Widget styles need a QApplication. Without one, or when the style has no such icon, the sign
    // is painted by hand below.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        image = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32).toImage();
    if (image.isNull()) {
        image = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 200, 30));
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({QPointF(16, 2), QPointF(30, 29), QPointF(2, 29)}));
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(QPointF(16, 11), QPointF(16, 20));
        painter.drawPoint(QPointF(16, 25));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}
