// Document files: the archive as a package or a flat file, opening with the errors the user
// sees, saving without ever leaving a half-written file in place of the old one, and revert.
#include <exception>

#include <QFileInfo>

#include "document/QMDocument.h"
#include "platform/Logger.h"

namespace {

const QString kProductName = QStringLiteral("Quillmark");
const QString kSupportAddress = QStringLiteral("support@halvorin.com");

QMDocument::ForeignFileImporter &foreignFileImporter()
{
    // One importer for all documents. Until one is set its functions are empty, and
    // readFromFileWrapperAtPath then reads every file as an archive.
    static QMDocument::ForeignFileImporter importer;
    return importer;
}

QMDocument::FileError damagedFileError(const QString &path, const QString &detail)
{
    QMDocument::FileError error;
    error.domain = QMDocument::errorDomain();
    error.code = QMDocument::kDamagedFileError;
    error.localizedDescription = QStringLiteral("Document cannot be opened");
    // Both values go into a single arg call, which fills the placeholders in one pass. With two
    // chained calls, a %1 or %2 within an inserted value could be taken for a placeholder.
    error.localizedRecoverySuggestion =
        QStringLiteral("The document seems to be damaged. Please send it to %1 so that we can look into it.\n\n"
                       "Document path:\n%2")
            .arg(kSupportAddress, path);
    error.detail = detail;
    return error;
}

QMDocument::FileError newerVersionError(const QString &detail)
{
    QMDocument::FileError error;
    error.domain = QMDocument::errorDomain();
    error.code = QMDocument::kNewerVersionError;
    // This error carries a failure reason and no description, unlike the one for damaged files, so
    // code that shows it has to look at both fields.
    error.localizedFailureReason = QStringLiteral("This document was created by a newer version of %1.").arg(kProductName);
    error.localizedRecoverySuggestion = QStringLiteral("Please, update %1 to open this document.").arg(kProductName);
    error.detail = detail;
    return error;
}

QMDocument::FileError fileSystemError(const QString &description, const QString &reason)
{
    QMDocument::FileError error;
    error.domain = QMDocument::errorDomain();
    error.code = QMDocument::kFileSystemError;
    error.localizedDescription = description;
    error.localizedFailureReason = reason;
    error.detail = reason;
    return error;
}

// Always returns false, so that a failing method can report and return in one statement. out may
// be null when the caller does not want the error.
bool report(QMDocument::FileError *out, QMDocument::FileError error)
{
    // A file from a newer version is an ordinary case and is not logged. The log line is written
    // before the move below, which may leave error without its texts.
    if (error.code != QMDocument::kNewerVersionError)
        qm::Logger::log(QStringLiteral("%1: %2").arg(error.localizedDescription, error.detail));
    if (out)
        *out = std::move(error);
    return false;
}

} // namespace

QString QMDocument::packageType()
{
    return QStringLiteral("com.halvorin.quillmark");
}

QString QMDocument::flatType()
{
    return QStringLiteral("com.halvorin.qmvd");
}

QString QMDocument::errorDomain()
{
    return QStringLiteral("com.halvorin.quillmark");
}

void QMDocument::setForeignFileImporter(ForeignFileImporter importer)
{
    foreignFileImporter() = std::move(importer);
}

QString QMDocument::typeOfFileAtPath(const QString &path)
{
    // A path that does not exist also gets the flat type, since isDir is false for it.
    return QFileInfo(path).isDir() ? packageType() : flatType();
}

QByteArray QMDocument::dataOfType(const QString &type) const
{
    // Types other than the two own ones throw; writeToPath turns this exception into an error for
    // the user.
    if (type != packageType() && type != flatType())
        throw UnimplementedMethod("dataOfType is unimplemented");
    return archivedData();
}

qm::FileWrapper::Ptr QMDocument::fileWrapperOfType(const QString &type) const
{
    // dataOfType has already refused unknown types, so whatever is not the package type below must
    // be the flat one.
    const QByteArray data = dataOfType(type);
    if (type != packageType())
        return qm::FileWrapper::makeRegularFile(data);
    auto package = qm::FileWrapper::makeDirectory();
    package->addRegularFileWithContents(data, QString::fromLatin1(kPackageContentName));
    package->addFileWrapper(qm::FileWrapper::makeDirectory(), QString::fromLatin1(kPackageQuickLookName));
    return package;
}

bool QMDocument::readFromFileWrapper(const qm::FileWrapper &wrapper, const QString &type, FileError *error)
{
    // The document's own path serves only for the text of an error; the contents come from the
    // wrapper alone.
    return readFromFileWrapperAtPath(wrapper, type, m_filePath, error);
}

bool QMDocument::readFromFileWrapperAtPath(const qm::FileWrapper &wrapper, const QString &type, const QString &path,
                                           FileError *error)
{
    // Everything that goes wrong, down to a failed allocation, refuses the file; the archive
    // reader touches the document only once the whole file has been decoded.
    try {
        const QByteArray *data = &wrapper.regularFileContents();
        if (wrapper.isDirectory()) {
            auto content = wrapper.fileWrapperNamed(QString::fromLatin1(kPackageContentName));
            if (!content || !content->isRegularFile())
                return report(error, damagedFileError(path, QStringLiteral("The package has no \"content.qmdoc\".")));
            // The pointer refers to bytes inside the child wrapper. content goes out of scope at
            // the end of this block, so the pointer relies on the package wrapper still holding
            // that child.
            data = &content->regularFileContents();
        } else if (const auto &importer = foreignFileImporter();
                   importer.isTypeSupported && importer.importData && importer.isTypeSupported(type)) {
            // The importer has no result to check: returning means success, and a failure has to
            // come as an exception, which the handlers below report as a damaged file. Packages
            // never get here, as the branch above takes them.
            importer.importData(*data, type, *this);
            return true;
        }
        ReadError readError;
        if (readFromData(*data, &readError))
            return true;
        // Only the newer version code is told apart; every other read error is shown as a damaged
        // file, with the reader's message as the detail.
        return report(error, readError.code == kNewerVersionError ? newerVersionError(readError.message)
                                                                  : damagedFileError(path, readError.message));
    } catch (const std::exception &e) {
        return report(error, damagedFileError(path, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        return report(error, damagedFileError(path, QStringLiteral("unknown exception")));
    }
}

bool QMDocument::readFromPath(const QString &path, const QString &type, FileError *error)
{
    QString reason;
    qm::FileWrapper::Ptr wrapper;
    if (QFileInfo(path).isDir()) {
        // Of a package only the content is read, and only a regular file (links inside are not
        // followed): what else lies in it (the preview folder, a pipe, a huge file) is never
        // opened.
        wrapper = qm::FileWrapper::makeDirectory();
        const QString name = QString::fromLatin1(kPackageContentName);
        const QString contentPath = path + QLatin1Char('/') + name;
        // If the content is missing or is a link, the wrapper stays empty and
        // readFromFileWrapperAtPath reports a damaged document. Content that is there but cannot
        // be read is a file system error, reported here with its reason.
        if (const QFileInfo info(contentPath); !info.isSymLink() && info.isFile()) {
            const auto content = qm::FileWrapper::fileWrapperWithPath(contentPath, &reason);
            if (!content)
                return report(error, fileSystemError(QStringLiteral("Document cannot be opened"), reason));
            wrapper->addFileWrapper(content, name);
        }
    } else {
        wrapper = qm::FileWrapper::fileWrapperWithPath(path, &reason);
    }
    if (!wrapper)
        return report(error, fileSystemError(QStringLiteral("Document cannot be opened"), reason));
    // The path is passed along explicitly because m_filePath may be empty or name another file at
    // this point; makeDocumentWithContentsOfPath sets it only after a successful read.
    return readFromFileWrapperAtPath(*wrapper, type, path, error);
}

bool QMDocument::writeToPath(const QString &path, const QString &type, FileError *error) const
{
    qm::FileWrapper::Ptr wrapper;
    try {
        // The whole archive is built in memory before the disk is touched, so an unsupported type
        // fails without affecting the file at path. Other exceptions are not caught here and reach
        // the caller.
        wrapper = fileWrapperOfType(type);
    } catch (const UnimplementedMethod &e) {
        return report(error, fileSystemError(QStringLiteral("Document cannot be saved"), QString::fromLatin1(e.what())));
    }
    QString reason;
    if (!wrapper->writeToPath(path, &reason))
        return report(error, fileSystemError(QStringLiteral("Document cannot be saved"), reason));
    return true;
}

bool QMDocument::saveToPath(const QString &path, const QString &type, FileError *error)
{
    // Path and type change only after a successful write, so after a failure the document still
    // belongs to its former file. writeToPath alone never changes them.
    if (!writeToPath(path, type, error))
        return false;
    m_filePath = path;
    m_fileType = type;
    return true;
}

bool QMDocument::revertToContentsOfPath(const QString &path, const QString &type, FileError *error)
{
    // As in saveToPath, a failed read keeps the former path and type.
    if (!readFromPath(path, type, error))
        return false;
    m_filePath = path;
    m_fileType = type;
    return true;
}

std::shared_ptr<QMDocument> QMDocument::makeDocumentWithContentsOfPath(const QString &path, const QString &type,
                                                                       FileError *error)
{
    // The file is read into a fresh document, which is dropped if reading fails; the caller then
    // gets null and finds the cause in error.
    auto document = makeDocument();
    if (!document->readFromPath(path, type, error))
        return nullptr;
    document->m_filePath = path;
    document->m_fileType = type;
    return document;
}
