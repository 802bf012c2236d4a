#include "platform/qt/MimeDataPasteboard.h"

#include <QMimeData>

namespace qm {

MimeDataPasteboard::MimeDataPasteboard(const QMimeData *mimeData) : m_mimeData(mimeData) {}

QString MimeDataPasteboard::formatForType(const QString &type)
{
    return type == stringType() ? QStringLiteral("text/plain") : type;
}

QStringList MimeDataPasteboard::typesOfMimeData(const QMimeData *mimeData)
{
    QStringList result;
    if (!mimeData)
        return result;
    for (const QString &format : mimeData->formats())
        result.push_back(format == QLatin1String("text/plain") ? stringType() : format);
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
