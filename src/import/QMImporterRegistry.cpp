/*
 * Keeps the ordered list of importer classes and leads data, files and pasteboards to the first
 * class that accepts their type. Each entry point makes its importers first and then passes them
 * to runImporters, which schedules them as one sequence. Data that only names a file takes a
 * detour: importerForData goes to importerForURL, which reads the file and comes back with the
 * file's own type. The receiver argument narrows each lookup to one class and those derived from
 * it. The classes must be registered before a lookup can find them.
 */
#include <algorithm>

#include <QFileInfo>
#include <QRegularExpression>

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "import/QMAdobeColorImporter.h"
#include "import/QMImageImporter.h"
#include "import/QMImportProgressController.h"
#include "import/QMImporter.h"
#include "import/QMImporterDelegate.h"
#include "import/QMImportSequence.h"
#include "import/QMUniformTypes.h"
#include "platform/Logger.h"
#include "platform/Pasteboard.h"
#include "platform/RegularFile.h"

namespace {

// The list is built on first use, so a registration made during static initialisation finds it
// ready.
std::vector<QMImporter::Class> &registry()
{
    static std::vector<QMImporter::Class> classes;
    return classes;
}

// One item of a pasteboard: its types in order and their bytes.
struct PasteboardItem {
    QStringList types;
    std::function<QByteArray(const QString &type)> data;
};

// The clipboard names formats by MIME type; the importers speak of our type identifiers.
QString typeOfPasteboardFormat(const QString &format)
{
    // Has to come before the test for a slash, as this is a MIME type as well but stands for file
    // URLs here.
    if (format == QLatin1String("text/uri-list"))
        return QMImporter::fileURLUTI();
    if (format.contains(QLatin1Char('/')))
        return QMUniformTypes::typeForMimeType(format);
    return format;
}

// Our pasteboard holds one item; a URI list of several files counts as one item per file
// after the first, which stays with the item's other types.
std::vector<PasteboardItem> itemsOfPasteboard(const qm::Pasteboard &pasteboard)
{
    // The first item is returned even when it has no types, so callers must expect an item that
    // offers nothing.
    PasteboardItem first;
    QHash<QString, QString> formatOfType;
    for (const QString &format : pasteboard.types()) {
        const QString type = typeOfPasteboardFormat(format);
        // Several formats can map to one type; the first one listed supplies the bytes and later
        // ones are skipped.
        if (type.isEmpty() || formatOfType.contains(type))
            continue;
        formatOfType.insert(type, format);
        first.types << type;
    }
    QStringList urls;
    if (formatOfType.contains(QMImporter::fileURLUTI())) {
        const QString text = pasteboard.stringForType(formatOfType.value(QMImporter::fileURLUTI()));
        for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1Char('#')))
                urls << line.trimmed();
    }
    const QString firstURL = urls.value(0);
    // The pasteboard is captured by reference, so the items must not outlive it. For the file URL
    // type only the first URL is returned, not the whole list, as the others have their own items.
    first.data = [&pasteboard, formatOfType, firstURL](const QString &type) {
        if (type == QMImporter::fileURLUTI())
            return firstURL.toUtf8();
        return pasteboard.dataForType(formatOfType.value(type));
    };
    std::vector<PasteboardItem> items{first};
    for (qsizetype i = 1; i < urls.size(); ++i) {
        const QByteArray url = urls[i].toUtf8();
        // The URL is captured by value, because the loop's variable is gone by the time the
        // function is called.
        items.push_back({{QMImporter::fileURLUTI()}, [url](const QString &) { return url; }});
    }
    return items;
}

QUrl urlOfFileURLData(const QByteArray &data)
{
    return QUrl(QString::fromUtf8(data).trimmed());
}

} // namespace

// ---- Registry ---------------------------------------------------------------------------

bool QMImporter::Class::isKindOf(const QString &className) const
{
    // The base importer's name matches each registered class, so passing it as receiver leaves the
    // search unrestricted.
    return className == name || className == QMImporter::className() || superclasses.contains(className);
}

bool QMImporter::Class::accepts(const QString &type) const
{
    // A class's own test replaces the comparison with its main type altogether. A class with
    // neither accepts nothing.
    if (supportsUTI)
        return supportsUTI(type);
    return !mainUTI.isEmpty() && QMUniformTypes::conformsTo(type, mainUTI);
}

void QMImporter::registerImporterClass(Class importerClass)
{
    auto &classes = registry();
    // A class of the same name is replaced, not doubled. This must come before the position is
    // searched, since erasing would invalidate the iterator.
    unregisterImporterClass(importerClass.name);
    // Puts the class behind those of equal order: with orders 10, 20 and 30 present, a new 20 goes
    // between 20 and 30. As lookups take the first match, the earlier registration wins a tie.
    const auto at = std::upper_bound(classes.begin(), classes.end(), importerClass.order,
                                     [](int order, const Class &c) { return order < c.order; });
    classes.insert(at, std::move(importerClass));
}

void QMImporter::unregisterImporterClass(const QString &name)
{
    auto &classes = registry();
    classes.erase(std::remove_if(classes.begin(), classes.end(), [&](const Class &c) { return c.name == name; }),
                  classes.end());
}

// Registers the built-in classes and then hooks the importers into the document, which reaches
// them through these callbacks.
void QMImporter::registerStandardImporters()
{
    QMAdobeColorImporter::registerImporterClass();
    QMImageImporter::registerImporterClass();
    QMDocument::setForeignFileImporter({
        [](const QString &type) { return !type.isEmpty() && isUTISupported(type); },
        [](const QByteArray &data, const QString &type, QMDocument &document) {
            importData(data, type, document, nullptr, qm::Point(), QMImportProgressController::forDocument(document));
        },
    });
    QMDocument::setPasteboardImporter({
        [](const qm::Pasteboard &pasteboard) { return isPasteboardSupported(pasteboard); },
        [](qm::Pasteboard &pasteboard, QMDocument &document, QMCanvas *preferredCanvas, qm::Point position) {
            std::shared_ptr<QMCanvas> canvas;
            if (preferredCanvas)
                canvas = std::static_pointer_cast<QMCanvas>(preferredCanvas->shared_from_this());
            return importPasteboard(pasteboard, document, canvas, position,
                                    QMImportProgressController::forDocument(document));
        },
    });
    QMImportProgressController::registerWithDocuments();
}

// The pointers lead into the registry's own storage and are valid only until a class is registered
// or unregistered.
std::vector<const QMImporter::Class *> QMImporter::importerSubclasses()
{
    std::vector<const Class *> classes;
    for (const Class &c : registry())
        classes.push_back(&c);
    return classes;
}

// The registry is sorted by order, so the first match is the class with the lowest one. The
// returned pointer does not survive a change of the registry.
const QMImporter::Class *QMImporter::importerSubclassForUTI(const QString &type, const QString &receiver)
{
    for (const Class &c : registry())
        if (c.isKindOf(receiver) && c.accepts(type))
            return &c;
    return nullptr;
}

bool QMImporter::isUTISupported(const QString &type, const QString &receiver)
{
    if (!QM_ASSERT_PARAM(type.size() > 0))
        return false;
    return importerSubclassForUTI(type, receiver) != nullptr;
}

QString QMImporter::fileURLUTI()
{
    return QMUniformTypes::fileURL();
}

// Lists main types only; a class that decides by its own test and has no main type does not
// appear.
QStringList QMImporter::supportedBaseUTIs()
{
    QStringList types{fileURLUTI()};
    for (const Class &c : registry())
        if (!c.mainUTI.isEmpty())
            types << c.mainUTI;
    return types;
}

QStringList QMImporter::supportedFileExtensions(const QString &receiver)
{
    QStringList extensions;
    // Goes through the known file types rather than the classes, so that classes deciding by their
    // own test are covered too.
    for (const QString &type : QMUniformTypes::typesOfFiles())
        if (importerSubclassForUTI(type, receiver))
            for (const QString &extension : QMUniformTypes::extensions(type))
                if (!extensions.contains(extension))
                    extensions << extension;
    return extensions;
}

// The order of the given types is the preference. A file URL is only the last resort: if an
// accepted image type stands behind it in the list, the image type is returned.
QString QMImporter::firstSupportedUTIFrom(const QStringList &types, bool allowFileURL, const QString &receiver)
{
    for (const QString &type : types)
        if (!type.isEmpty() && importerSubclassForUTI(type, receiver))
            return type;
    if (allowFileURL && containsFileURLUTI(types))
        return fileURLUTI();
    return {};
}

bool QMImporter::isPasteboardSupported(const qm::Pasteboard &pasteboard, const QString &receiver)
{
    for (const PasteboardItem &item : itemsOfPasteboard(pasteboard)) {
        // File URLs are not allowed to count here, since a URL alone does not tell whether the
        // file it names can be imported; that is checked below.
        if (!firstSupportedUTIFrom(item.types, false, receiver).isEmpty())
            return true;
        if (!containsFileURLUTI(item.types))
            continue;
        const QUrl url = urlOfFileURLData(item.data(fileURLUTI()));
        if (!url.isLocalFile())
            continue;
        // Only the type is checked and no importer is made, so a file reported as supported can
        // still be refused later, for example for its size.
        const QString type = QMUniformTypes::typeOfFile(url.toLocalFile());
        if (!type.isEmpty() && importerSubclassForUTI(type, receiver))
            return true;
    }
    return false;
}

// ---- Making importers ------------------------------------------------------------------------

QMImporter::Ptr QMImporter::importerForData(const QByteArray &data, const QString &type, QMDocument &document,
                                            const QString &receiver)
{
    if (!QM_ASSERT_PARAM(type.size() > 0))
        return nullptr;
    // Must come before the class lookup: the bytes are a URL, and the importer has to be chosen by
    // the type of the file behind it.
    if (isFileURLUTI(type))
        return importerForURL(urlOfFileURLData(data), document, receiver);
    const Class *importerClass = importerSubclassForUTI(type, receiver);
    // A class can be registered without a make function; it is then found by lookups but yields no
    // importer.
    if (!importerClass || !importerClass->make)
        return nullptr;
    return importerClass->make(data, type, document);
}

QMImporter::Ptr QMImporter::importerForURL(const QUrl &url, QMDocument &document, const QString &receiver,
                                           QString *reason)
{
    // Outside input names the file: anything but a readable local file has no importer.
    if (!url.isLocalFile())
        return nullptr;
    const QString path = url.toLocalFile();
    // Folders, pipes and devices are refused unread, larger files before they are read; a file
    // that is gone or locked says why. Its type is asked only of a file that could be read.
    const std::optional<QByteArray> data = qm::RegularFile::read(path, kMaximumFileSize, reason);
    if (!data)
        return nullptr;
    const QString type = QMUniformTypes::typeOfFile(path);
    if (type.isEmpty())
        return nullptr;
    Ptr importer = importerForData(*data, type, document, receiver);
    // The title is the file name with its extension, without the folders.
    if (importer)
        importer->setTitle(QFileInfo(path).fileName());
    return importer;
}

// Gives at most one importer per item, in the order of the items. Those without a usable type or
// importer are left out.
std::vector<QMImporter::Ptr> QMImporter::importersFromPasteboard(const qm::Pasteboard &pasteboard,
                                                                 QMDocument &document, const QString &receiver)
{
    std::vector<Ptr> importers;
    for (const PasteboardItem &item : itemsOfPasteboard(pasteboard)) {
        const QString type = firstSupportedUTIFrom(item.types, true, receiver);
        if (type.isEmpty())
            continue;
        if (Ptr importer = importerForData(item.data(type), type, document, receiver))
            importers.push_back(std::move(importer));
    }
    return importers;
}

// ---- Entry points --------------------------------------------------------------------------------

bool QMImporter::importData(const QByteArray &data, const QString &type, QMDocument &document,
                            const std::shared_ptr<QMCanvas> &preferredCanvas, qm::Point preferredPosition,
                            const Delegate &delegate, const QString &receiver)
{
    // An empty type goes straight to the failure report, as importerForData would assert on it.
    Ptr importer = type.isEmpty() ? nullptr : importerForData(data, type, document, receiver);
    if (!importer) {
        // Data naming a file reports the file.
        const QMImportIssue issue = isFileURLUTI(type) ? issueOfUnsupportedFile(urlOfFileURLData(data), QString())
                                                       : issueOfUnsupportedFile(QUrl(), type);
        if (delegate)
            delegate->importFailedWithIssue(issue);
        return false;
    }
    return runImporters({importer}, preferredCanvas, preferredPosition, delegate);
}

bool QMImporter::importURL(const QUrl &url, QMDocument &document, const std::shared_ptr<QMCanvas> &preferredCanvas,
                           qm::Point preferredPosition, const Delegate &delegate, const QString &receiver)
{
    QString reason;
    Ptr importer = importerForURL(url, document, receiver, &reason);
    // The reason stays empty unless reading the file supplied one, and the message then goes
    // without it.
    if (!importer) {
        if (delegate)
            delegate->importFailedWithIssue(issueOfUnsupportedFile(url, QString(), reason));
        return false;
    }
    return runImporters({importer}, preferredCanvas, preferredPosition, delegate);
}

// URLs without an importer are passed over and not reported to the delegate, unlike in importURL;
// the remaining ones run as one sequence.
bool QMImporter::importURLs(const std::vector<QUrl> &urls, QMDocument &document,
                            const std::shared_ptr<QMCanvas> &preferredCanvas, qm::Point preferredPosition,
                            const Delegate &delegate, const QString &receiver)
{
    std::vector<Ptr> importers;
    for (const QUrl &url : urls)
        if (Ptr importer = importerForURL(url, document, receiver))
            importers.push_back(std::move(importer));
    return runImporters(importers, preferredCanvas, preferredPosition, delegate);
}

bool QMImporter::importPaths(const QStringList &paths, QMDocument &document,
                             const std::shared_ptr<QMCanvas> &preferredCanvas, qm::Point preferredPosition,
                             const Delegate &delegate, const QString &receiver)
{
    std::vector<QUrl> urls;
    for (const QString &path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    return importURLs(urls, document, preferredCanvas, preferredPosition, delegate, receiver);
}

bool QMImporter::importPasteboard(const qm::Pasteboard &pasteboard, QMDocument &document,
                                  const std::shared_ptr<QMCanvas> &preferredCanvas, qm::Point preferredPosition,
                                  const Delegate &delegate, const QString &receiver)
{
    return runImporters(importersFromPasteboard(pasteboard, document, receiver), preferredCanvas, preferredPosition,
                        delegate);
}

bool QMImporter::runImporters(const std::vector<Ptr> &importers, std::shared_ptr<QMCanvas> preferredCanvas,
                              qm::Point preferredPosition, const Delegate &delegate)
{
    return QMImportSequence::schedule(importers, std::move(preferredCanvas), preferredPosition, delegate);
}

// ---- Supporting operations ---------------------------------------------------------------------------

QString QMImporter::descriptionOfUTI(const QString &type)
{
    // The type is shown as its extension in capitals, such as PNG; a type without an extension
    // gives an empty text, which issueOfUnsupportedFile relies on.
    return QMUniformTypes::preferredExtension(type).toUpper();
}

// Builds the message from what is known: a PNG file a.png with the reason "locked" gives "Cannot
// import PNG (a.png): locked". Without a URL only the type is named.
QMImportIssue QMImporter::issueOfUnsupportedFile(const QUrl &url, const QString &type, const QString &reason)
{
    const QString fileName = url.isEmpty() ? QString() : QFileInfo(url.path()).fileName();
    QString fileType = type;
    // A type given by the caller is taken as it is; the file is asked only when there is none.
    if (fileType.isEmpty() && !url.isEmpty()) {
        fileType = url.isLocalFile() ? QMUniformTypes::typeOfFile(url.toLocalFile()) : QString();
        // A file that is gone, not a file or of no describable type is described by its name.
        if (QMUniformTypes::preferredExtension(fileType).isEmpty())
            fileType = QMUniformTypes::typeForExtension(QFileInfo(fileName).suffix());
    }
    const QString description = descriptionOfUTI(fileType);
    // A file of no describable type is named alone.
    QString message = QStringLiteral("Cannot import %1").arg(description.isEmpty() ? fileName : description);
    // Each part is formatted by itself before it is appended, so a percent sign in a file name is
    // not taken for a placeholder.
    if (!fileName.isEmpty() && !description.isEmpty())
        message += QStringLiteral(" (%1)").arg(fileName);
    if (!reason.isEmpty())
        message += QStringLiteral(": %1").arg(reason);
    return QMImportIssue(QMImportIssue::Failure, QMImportIssue::unsupportedFileType(),
                         fileName.isEmpty() ? description : fileName, QString(), message);
}
