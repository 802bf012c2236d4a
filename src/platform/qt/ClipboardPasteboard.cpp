#include "platform/qt/ClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qm {

// The system clipboard --------------------------------------------------------------------

QString ClipboardPasteboard::formatForType(const QString &type)
{
    return type == stringType() ? QStringLiteral("text/plain") : type;
}

int ClipboardPasteboard::declareTypes(const QStringList &types)
{
    m_declared = types;
    m_declared.removeDuplicates();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->clear();
    return ++m_changeCount;
}

bool ClipboardPasteboard::setData(const QByteArray &data, const QString &type)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || !m_declared.contains(type))
        return false;
    // The clipboard takes whole mime data objects: rebuild it with what it holds already,
    // in declaration order.
    auto mime = new QMimeData;
    const QMimeData *current = clipboard->mimeData();
    for (const QString &declared : m_declared) {
        const QString format = formatForType(declared);
        if (declared == type) {
            if (format == QLatin1String("text/plain"))
                mime->setText(QString::fromUtf8(data));
            else
                mime->setData(format, data);
        } else if (current && current->hasFormat(format)) {
            mime->setData(format, current->data(format));
        }
    }
    clipboard->setMimeData(mime);
    return true;
}

QStringList ClipboardPasteboard::types() const
{
    QStringList result;
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime)
        return result;
    for (const QString &format : mime->formats())
        result.push_back(format == QLatin1String("text/plain") ? stringType() : format);
    return result;
}

QByteArray ClipboardPasteboard::dataForType(const QString &type) const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
    const QString format = formatForType(type);
    if (!mime || !mime->hasFormat(format))
        return {};
    if (format == QLatin1String("text/plain"))
        return mime->text().toUtf8();
    return mime->data(format);
}

void installClipboardPasteboard()
{
    Pasteboard::setSystemPasteboard(std::make_shared<ClipboardPasteboard>());
}

} // namespace qm
