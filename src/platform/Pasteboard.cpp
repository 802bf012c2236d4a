#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qm {

namespace {

std::shared_ptr<Pasteboard> &installedPasteboard()
{
    static std::shared_ptr<Pasteboard> pasteboard;
    return pasteboard;
}

} // namespace

Pasteboard::~Pasteboard() = default;

Pasteboard &Pasteboard::generalPasteboard()
{
    if (auto &installed = installedPasteboard())
        return *installed;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        static ClipboardPasteboard clipboard;
        return clipboard;
    }
    static MemoryPasteboard memory;
    return memory;
}

void Pasteboard::setGeneralPasteboard(std::shared_ptr<Pasteboard> pasteboard)
{
    installedPasteboard() = std::move(pasteboard);
}

QString Pasteboard::stringForType(const QString &type) const
{
    const QByteArray data = dataForType(type);
    return data.isNull() ? QString() : QString::fromUtf8(data);
}

QString Pasteboard::availableTypeFromArray(const QStringList &types) const
{
    const QStringList held = this->types();
    for (const QString &type : types)
        if (held.contains(type))
            return type;
    return {};
}

// In memory ------------------------------------------------------------------------------

int MemoryPasteboard::declareTypes(const QStringList &types)
{
    m_declared = types;
    m_declared.removeDuplicates();
    m_contents.clear();
    return ++m_changeCount;
}

bool MemoryPasteboard::setData(const QByteArray &data, const QString &type)
{
    if (!m_declared.contains(type))
        return false;
    const QByteArray stored = data.isNull() ? QByteArray("") : data;
    for (auto &[t, d] : m_contents)
        if (t == type) {
            d = stored;
            return true;
        }
    m_contents.emplace_back(type, stored);
    return true;
}

QStringList MemoryPasteboard::types() const
{
    // Declaration order, whatever order the data came in.
    QStringList result;
    for (const QString &type : m_declared)
        for (const auto &[t, d] : m_contents)
            if (t == type)
                result.push_back(type);
    return result;
}

QByteArray MemoryPasteboard::dataForType(const QString &type) const
{
    for (const auto &[t, d] : m_contents)
        if (t == type)
            return d;
    return {};
}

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

} // namespace qm
