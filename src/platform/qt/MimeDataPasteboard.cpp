/*
 * Reads Qt mime data through pasteboard type names, using one table that is searched in both
 * directions. Listing turns formats into types, and reading turns a type back into its format
 * before asking the mime data, so a type taken from the list can be passed straight to the read.
 * The static functions keep no state; what they read comes in as an argument.
 */
#include "platform/qt/MimeDataPasteboard.h"

#include <QMimeData>

namespace qm {

MimeDataPasteboard::MimeDataPasteboard(const QMimeData *mimeData) : m_mimeData(mimeData) {}

namespace {

// Pasteboard types whose MIME format differs from their name, one line each; any other type
// is its own format.
struct TypeFormat {
    const char *type;
    const char *format;
};
constexpr TypeFormat kTypeFormats[] = {
    {"public.utf8-plain-text", "text/plain"},
    {"Halvorin Quillmark Variables Local Reorder Pasteboard Type", "application/x-quillmark-variables-reorder"},
    {"Halvorin Quillmark Colors Local Drag Pasteboard Type", "application/x-quillmark-colors-local-drag"},
    {"Halvorin Quillmark Gradients Local Drag Pasteboard Type", "application/x-quillmark-gradients-local-drag"},
    {"Halvorin Quillmark Shadows Local Drag Pasteboard Type", "application/x-quillmark-shadows-local-drag"},
    {"Halvorin Quillmark Images Local Drag Pasteboard Type", "application/x-quillmark-images-local-drag"},
    {"Halvorin Quillmark Variables Local Drag Pasteboard Type", "application/x-quillmark-variables-local-drag"},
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
    // Missing mime data and an absent format both give an empty array, so a caller cannot tell
    // them from an entry that is present but empty.
    if (!mimeData || !mimeData->hasFormat(format))
        return {};
    // Text goes through a QString and so leaves as UTF-8, as the type name says.
    if (format == QLatin1String("text/plain"))
        return mimeData->text().toUtf8();
    return mimeData->data(format);
}

} // namespace qm
