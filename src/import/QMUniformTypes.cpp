/*
 * Answers questions about type identifiers from one constant table, which is searched from the
 * top, so the order of its rows decides which type wins when several share a MIME type.
 * conformsTo() climbs the parents column recursively, while typeOfFile() tries the extension, then
 * the content through Qt's MIME database, and last makes up a dynamic type. Such dynamic types
 * have no row: conformsTo() and preferredExtension() recognise them by their prefix.
 */
#include "import/QMUniformTypes.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// One row of the table. The strings are never null, because words() and the tests of their first
// character read them directly; an empty string stands for none. Each name in parents needs a row
// of its own, or the climb in conformsTo() ends there.
struct TypeEntry {
    const char *type;
    const char *parents;    // space separated
    const char *extensions; // space separated, the preferred one first
    const char *mimeType;
    bool bitmap = false;    // our codecs open it
};

// The parents of a type list every type it conforms to directly.
const TypeEntry kTypes[] = {
    {"public.item", "", "", ""},
    {"public.data", "public.item", "", "application/octet-stream"},
    {"public.content", "public.item", "", ""},
    {"public.composite-content", "public.content", "", ""},
    {"public.image", "public.data public.content", "", ""},
    {"public.text", "public.data public.content", "", "text/plain"},
    {"public.plain-text", "public.text", "txt text", "text/plain"},
    {"public.utf8-plain-text", "public.plain-text", "", "text/plain"},
    {"public.url", "public.data", "", ""},
    {"public.file-url", "public.url", "", "text/uri-list"},
    {"public.png", "public.image", "png", "image/png", true},
    {"public.jpeg", "public.image", "jpg jpeg jpe", "image/jpeg", true},
    {"com.compuserve.gif", "public.image", "gif", "image/gif", true},
    {"public.tiff", "public.image", "tif tiff", "image/tiff", true},
    {"com.microsoft.bmp", "public.image", "bmp", "image/bmp", true},
    {"com.microsoft.ico", "public.image", "ico", "image/vnd.microsoft.icon", true},
    {"org.webmproject.webp", "public.image", "webp", "image/webp", true},
    {"com.apple.icns", "public.image", "icns", "image/x-icns", true},
    {"public.pbm", "public.image", "pbm", "image/x-portable-bitmap", true},
    {"com.adobe.photoshop-image", "public.image", "psd", "image/vnd.adobe.photoshop"},
    {"com.adobe.pdf", "public.data public.composite-content", "pdf", "application/pdf"},
    // Illustrator files carry PDF content, and that is what file(1) reports for them.
    {"com.adobe.illustrator.ai-image", "public.data public.composite-content", "ai", "application/pdf"},
    {"com.adobe.illustrator.aicb", "public.data", "", ""},
    {"public.svg-image", "public.image", "svg svgz", "image/svg+xml"},
    // Before plain PostScript: data on the pasteboard typed application/postscript is EPS.
    {"com.adobe.encapsulated-postscript", "public.image", "eps epsf epsi", "application/postscript"},
    {"com.adobe.postscript", "public.data", "ps", "application/postscript"},
    {"dyn.ah62d4rv4ge80c25t", "public.data", "aco", "application/x-adobe-aco"},
};

// Tested before the table is searched, so no type in the table may begin with it. The Adobe swatch
// type begins with "dyn." but not with this prefix, and is found in its row.
const QString kDynamicPrefix = QStringLiteral("dyn.extension.");

// Compares case-sensitively. Null for dynamic types and for public.folder, so callers check the
// result.
const TypeEntry *entryFor(const QString &type)
{
    for (const TypeEntry &entry : kTypes)
        if (type == QLatin1String(entry.type))
            return &entry;
    return nullptr;
}

// Skipping empty parts makes an empty string an empty list, not a list of one empty word.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A type's own extension types, e.g. "dyn.extension.xyz" for files named *.xyz.
QString dynamicTypeForExtension(const QString &extension)
{
    return kDynamicPrefix + extension.toLower();
}

} // namespace

// Tries each parent in turn: public.png reaches public.item by way of public.image and
// public.data. The parents must not form a cycle, or a failed search would recurse without end.
bool QMUniformTypes::conformsTo(const QString &type, const QString &parent)
{
    if (type.isEmpty() || parent.isEmpty())
        return false;
    if (type == parent)
        return true;
    // A dynamic type counts as a child of public.data, so it conforms to public.item too.
    if (type.startsWith(kDynamicPrefix))
        return conformsTo(data(), parent);
    const TypeEntry *entry = entryFor(type);
    if (!entry)
        return false;
    // The table is a shallow tree, so the walk is short.
    for (const QString &up : words(entry->parents))
        if (conformsTo(up, parent))
            return true;
    return false;
}

// Takes the extension without its dot and in any case: "JPE" is lowered and found in the row of
// public.jpeg.
QString QMUniformTypes::typeForExtension(const QString &extension)
{
    const QString lower = extension.toLower();
    if (lower.isEmpty())
        return {};
    for (const TypeEntry &entry : kTypes)
        if (words(entry.extensions).contains(lower))
            return QString::fromLatin1(entry.type);
    return {};
}

QString QMUniformTypes::typeForMimeType(const QString &mimeType)
{
    // The generic MIME type says nothing about the format; the empty answer lets typeOfFile() go
    // on to its last resort.
    if (mimeType.isEmpty() || mimeType == QLatin1String("application/octet-stream"))
        return {};
    // Rows without extensions are passed over: text/plain gives public.plain-text rather than
    // public.text, and text/uri-list gives nothing. application/pdf gives com.adobe.pdf because
    // that row comes before Illustrator's.
    for (const TypeEntry &entry : kTypes)
        if (mimeType == QLatin1String(entry.mimeType) && *entry.extensions)
            return QString::fromLatin1(entry.type);
    return {};
}

QString QMUniformTypes::typeOfFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {};
    // This type has no row in the table, so it conforms only to itself.
    if (info.isDir())
        return QStringLiteral("public.folder");
    const QString extension = info.suffix();
    // A known extension wins over the content: a PNG file named a.pdf is reported as
    // com.adobe.pdf.
    if (const QString byExtension = typeForExtension(extension); !byExtension.isEmpty())
        return byExtension;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    if (const QString byContent = typeForMimeType(mime.name()); !byContent.isEmpty())
        return byContent;
    // For notes.xyz with unrecognised content this gives dyn.extension.xyz, from which
    // preferredExtension() gets xyz back.
    return extension.isEmpty() ? data() : dynamicTypeForExtension(extension);
}

QString QMUniformTypes::preferredExtension(const QString &type)
{
    if (type.startsWith(kDynamicPrefix))
        return type.mid(kDynamicPrefix.size());
    const TypeEntry *entry = entryFor(type);
    if (!entry)
        return {};
    const QStringList all = words(entry->extensions);
    return all.isEmpty() ? QString() : all.front();
}

QStringList QMUniformTypes::typesOfFiles()
{
    QStringList types;
    for (const TypeEntry &entry : kTypes)
        if (*entry.extensions)
            types << QString::fromLatin1(entry.type);
    return types;
}

// Unlike preferredExtension(), this gives nothing for dynamic types, as they have no row.
QStringList QMUniformTypes::extensions(const QString &type)
{
    const TypeEntry *entry = entryFor(type);
    return entry ? words(entry->extensions) : QStringList();
}

QString QMUniformTypes::mimeType(const QString &type)
{
    const TypeEntry *entry = entryFor(type);
    // Covers unknown types as well as rows with an empty MIME type, such as public.image.
    if (!entry || !*entry->mimeType)
        return QStringLiteral("application/octet-stream");
    return QString::fromLatin1(entry->mimeType);
}

QStringList QMUniformTypes::imageTypes()
{
    QStringList types;
    // Photoshop and SVG types conform to public.image but stay out, as their rows do not set the
    // flag.
    for (const TypeEntry &entry : kTypes)
        if (entry.bitmap)
            types << QString::fromLatin1(entry.type);
    return types;
}
