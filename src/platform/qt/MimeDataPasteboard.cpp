#include "platform/qt/MimeDataPasteboard.h"

#include <QMimeData>

namespace qm {

MimeDataPasteboard::MimeDataPasteboard(const QMimeData *mimeData) : m_mimeData(mimeData) {}

namespace {

// Pasteboard types with a MIME format of their own; every other type is its own format.
struct TypeFormat {
    const char *type;
    const char *format;
};
const TypeFormat kTypeFormats[] = {
    {"public.utf8-plain-text", "text/plain"},
    {"Halvorin Quillmark Variables Local Reorder Pasteboard Type", "application/x-quillmark-variables-reorder"},
};

} // namespace

QString MimeDataPasteboard::formatForType(const QString &type)
{
    for (const TypeFormat &entry : kTypeFormats)
        if (type == QLatin1String(entry.type))
            return QString::fromLatin1(entry.format);
    return type;
}

QString MimeDataPasteboard::typeForFormat(const QString &format)
{
    for (const TypeFormat &entry : kTypeFormats)
        if (format == QLatin1String(entry.format))
            return QString::fromLatin1(entry.type);
    return format;
}

QStringList MimeDataPasteboard::typesOfMimeData(const QMimeData *mimeData)
{
    QStringList result;
    if (!mimeData)
        return result;
    for (const QString &format : mimeData->formats())
        result.push_back(typeForFormat(format));
    return result;
}

QByteArray MimeDataPasteboard::dataOfMimeData(const QMimeData *mimeData, const QString &type)
{
    const QString format = formatForType(type);
    if (!mimeData || !mimeData->hasFormat(format))
        return {};
    if (format == QLatin1String("text/plain"))
        return mimeData->text().toUtf8();
    return mimeData->data(format);
}

} // namespace qm
