#include "platform/qt/ClipboardPasteboard.h"
#include "platform/qt/MimeDataPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qm {

// The system clipboard --------------------------------------------------------------------

QString ClipboardPasteboard::formatForType(const QString &type)
{
    return MimeDataPasteboard::formatForType(type);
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
    QClipboard *clipboard = QGuiApplication::clipboard();
    return MimeDataPasteboard::typesOfMimeData(clipboard ? clipboard->mimeData() : nullptr);
}

QByteArray ClipboardPasteboard::dataForType(const QString &type) const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return MimeDataPasteboard::dataOfMimeData(clipboard ? clipboard->mimeData() : nullptr, type);
}

void installClipboardPasteboard()
{
    Pasteboard::setSystemPasteboard(std::make_shared<ClipboardPasteboard>());
}

} // namespace qm
