#pragma once

#include <QString>
#include <QStringList>

// Our registry of the type identifiers the importers speak of (the original platform's
// uniform type identifiers): each type with the types it conforms to, its file extensions
// (the preferred one first) and its MIME type. It answers conformance, the type of a file,
// a type's preferred extension and MIME type, and the types bitmap codecs open.
class QMUniformTypes {
public:
    static QString item() { return QStringLiteral("public.item"); }
    static QString data() { return QStringLiteral("public.data"); }
    static QString image() { return QStringLiteral("public.image"); }
    static QString fileURL() { return QStringLiteral("public.file-url"); }
    static QString plainText() { return QStringLiteral("public.plain-text"); }
    static QString png() { return QStringLiteral("public.png"); }
    static QString jpeg() { return QStringLiteral("public.jpeg"); }
    static QString gif() { return QStringLiteral("com.compuserve.gif"); }
    static QString tiff() { return QStringLiteral("public.tiff"); }
    static QString pdf() { return QStringLiteral("com.adobe.pdf"); }
    static QString illustrator() { return QStringLiteral("com.adobe.illustrator.ai-image"); }
    static QString illustratorClipboard() { return QStringLiteral("com.adobe.illustrator.aicb"); }
    static QString photoshop() { return QStringLiteral("com.adobe.photoshop-image"); }
    static QString svg() { return QStringLiteral("public.svg-image"); }
    static QString eps() { return QStringLiteral("com.adobe.encapsulated-postscript"); }
    // The platform's dynamic type of Adobe colour swatch files.
    static QString adobeColorSwatches() { return QStringLiteral("dyn.ah62d4rv4ge80c25t"); }

    // Whether the type is the parent or conforms to it through the table. Types we do not
    // know conform only to themselves (and a dynamic type of an extension to public.data).
    static bool conformsTo(const QString &type, const QString &parent);
    // The type of an existing file by its extension; a file with an extension we do not know
    // by its content, then a dynamic type of the extension; public.data for a file without
    // an extension whose content says nothing. Empty when there is no such file.
    static QString typeOfFile(const QString &path);
    // The type a file name's extension names, or empty.
    static QString typeForExtension(const QString &extension);
    // The type of a MIME type (of a clipboard format), or empty.
    static QString typeForMimeType(const QString &mimeType);
    // Lower-case; empty when the type has none.
    static QString preferredExtension(const QString &type);
    // "application/octet-stream" for types without one of their own.
    static QString mimeType(const QString &type);
    // Every type of the table that files have an extension for, in table order.
    static QStringList typesOfFiles();
    // All extensions of a type, the preferred one first.
    static QStringList extensions(const QString &type);
    // The bitmap types our image codecs open, in table order.
    static QStringList imageTypes();
};
