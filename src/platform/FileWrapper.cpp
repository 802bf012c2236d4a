/*
 * Loads a file or a folder tree from disk into nested wrappers, and writes such a tree back.
 * Reading starts in fileWrapperWithPath and recurses through readItem, with one budget shared by
 * the whole tree. Writing starts in writeToPath: a plain file normally goes through QSaveFile,
 * anything else is built in a staging folder beside the destination by writeItem and then put in
 * place by replaceItem, so a failed build leaves the destination as it was. Failures come back as
 * null or false, with the reason in the optional error string.
 */
#include "platform/FileWrapper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace qm {

namespace fs = std::filesystem;

namespace {

// The hook is process-wide: once set, it is consulted by the writes of all wrappers until it is
// replaced. An empty function means no simulated failures.
FileWrapper::WriteFault &writeFault()
{
    static FileWrapper::WriteFault fault;
    return fault;
}

// Returns false in every case, so that a bool function can report and leave in one statement;
// error may be null.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A simulated failure of the step, if a test asked for one.
bool faultAt(const char *step, const QString &path, QString *error)
{
    if (!writeFault())
        return false;
    const QString reason = writeFault()(QString::fromLatin1(step), path);
    // An empty reason lets the step go ahead, so a hook can pick out one step or path and pass the
    // others.
    if (reason.isEmpty())
        return false;
    fail(error, reason);
    return true;
}

// Entry names are later joined onto a folder path, so a name such as ".." or "a/b" would land
// outside that folder. A hidden name such as ".a" is accepted.
bool isSingleComponent(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

fs::path nativePath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

struct ReadBudget {
    int entries = 0;
    qint64 bytes = 0;
};

// The caller supplies the type because links are treated differently: followed for the root,
// skipped for entries. The root has depth 0.
FileWrapper::Ptr readItem(const QString &path, fs::file_type type, int depth, ReadBudget &budget, QString *error)
{
    // The root counts too, so a folder holding 4 files uses 5 entries.
    if (++budget.entries > FileWrapper::kMaximumEntries) {
        fail(error, QStringLiteral("%1: too many entries").arg(path));
        return nullptr;
    }
    if (type == fs::file_type::regular) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
            return nullptr;
        }
        const qint64 size = file.size();
        // Comparing with what is left avoids an overflowing sum. With a limit of 100 and 70
        // already read, a size of 30 passes and 31 is refused.
        if (size < 0 || size > FileWrapper::kMaximumTotalSize - budget.bytes) {
            fail(error, QStringLiteral("%1: too large").arg(path));
            return nullptr;
        }
        QByteArray contents = file.read(size);
        // A file that shrank after its size was taken gives a short read and fails; one that grew
        // is read only up to that size, which keeps the budget exact.
        if (contents.size() != size || file.error() != QFileDevice::NoError) {
            fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
            return nullptr;
        }
        budget.bytes += size;
        return FileWrapper::makeRegularFile(std::move(contents));
    }
    if (type != fs::file_type::directory) {
        fail(error, QStringLiteral("%1: neither a file nor a folder").arg(path));
        return nullptr;
    }
    // Only folders are held to this limit: if it were 3, folders could sit at depths 0 to 2 and
    // files still at depth 3.
    if (depth >= FileWrapper::kMaximumDepth) {
        fail(error, QStringLiteral("%1: folders nested too deeply").arg(path));
        return nullptr;
    }
    auto folder = FileWrapper::makeDirectory();
    std::error_code ec;
    fs::directory_iterator it(nativePath(path), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::file_type entryType = it->symlink_status(ec).type();
        if (ec)
            break;
        // Links inside a folder are left out without an error, which also keeps the recursion from
        // following a link back to a parent.
        if (entryType == fs::file_type::symlink)
            continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().native()));
        auto entry = readItem(path + QLatin1Char('/') + name, entryType, depth + 1, budget, error);
        // One unreadable entry fails the whole read, so a caller never gets a partial tree.
        if (!entry)
            return nullptr;
        folder->addFileWrapper(entry, name);
    }
    // The loop ends both at the last entry and on an error; only ec tells them apart.
    if (ec) {
        fail(error, QStringLiteral("%1: %2").arg(path, QString::fromStdString(ec.message())));
        return nullptr;
    }
    return folder;
}

// QSaveFile collects the data in a temporary file and commit renames it over the path, so leaving
// before commit keeps the old contents.
bool writeRegularFile(const QString &path, const QByteArray &contents, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (file.write(contents) != contents.size()) {
        // Taken before cancelWriting, which can change the file's error state.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(error, QStringLiteral("%1: %2").arg(path, reason));
    }
    if (faultAt("file", path, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

// Puts the fresh item at the path. An existing item is exchanged with it in one rename, so the
// path never lacks a complete item; the old one ends up where the fresh one was, inside the
// staging folder that the caller removes.
bool replaceItem(const QString &fresh, const QString &path, const QString &staging, QString *error)
{
    const QByteArray from = QFile::encodeName(fresh);
    const QByteArray to = QFile::encodeName(path);
    struct stat existing;
    // lstat looks at the item itself, so even a dangling link counts as existing.
    if (::lstat(to.constData(), &existing) != 0) {
        if (errno != ENOENT)
            return fail(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
        if (::rename(from.constData(), to.constData()) != 0)
            return fail(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
        return true;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    // These codes are taken to mean that the exchange is not supported here; others, such as a
    // permission error, are final.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return fail(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
    // A file system without exchange: move the old item aside, and back if the new one cannot
    // take its place.
    const QByteArray aside = QFile::encodeName(staging + QStringLiteral("/.previous"));
    if (::rename(to.constData(), aside.constData()) != 0)
        return fail(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
    if (::rename(from.constData(), to.constData()) != 0) {
        // Saved first because the rename that moves the old item back can overwrite errno.
        const int code = errno;
        ::rename(aside.constData(), to.constData());
        return fail(error, QStringLiteral("%1: %2").arg(path, systemReason(code)));
    }
    return true;
}

} // namespace

FileWrapper::Ptr FileWrapper::makeRegularFile(QByteArray contents)
{
    Ptr wrapper(new FileWrapper);
    wrapper->m_contents = std::move(contents);
    return wrapper;
}

FileWrapper::Ptr FileWrapper::makeDirectory()
{
    Ptr wrapper(new FileWrapper);
    wrapper->m_isDirectory = true;
    return wrapper;
}

FileWrapper::Ptr FileWrapper::fileWrapperNamed(const QString &name) const
{
    auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : found->second;
}

// An entry with the same name is replaced. The wrapper itself is refused as its own entry, since
// writeItem would then recurse without end.
bool FileWrapper::addFileWrapper(const Ptr &wrapper, const QString &filename)
{
    if (!m_isDirectory || !wrapper || wrapper.get() == this || !isSingleComponent(filename))
        return false;
    m_entries[filename] = wrapper;
    return true;
}

void FileWrapper::setWriteFaultForTesting(WriteFault fault)
{
    writeFault() = std::move(fault);
}

FileWrapper::Ptr FileWrapper::fileWrapperWithPath(const QString &path, QString *error)
{
    std::error_code ec;
    const fs::file_type type = fs::status(nativePath(path), ec).type();
    if (ec) {
        fail(error, QStringLiteral("%1: %2").arg(path, QString::fromStdString(ec.message())));
        return nullptr;
    }
    ReadBudget budget;
    return readItem(path, type, 0, budget, error);
}

// For a folder the path must not exist yet, as mkdir refuses it otherwise. A failure midway leaves
// what was already written; writeToPath relies on its staging folder to remove that.
bool FileWrapper::writeItem(const QString &path, QString *error) const
{
    if (!m_isDirectory)
        return writeRegularFile(path, m_contents, error);
    if (faultAt("folder", path, error))
        return false;
    if (!QDir().mkdir(path))
        return fail(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
    for (const auto &[name, entry] : m_entries)
        if (!entry->writeItem(path + QLatin1Char('/') + name, error))
            return false;
    return true;
}

bool FileWrapper::writeToPath(const QString &requestedPath, QString *error) const
{
    QFileInfo info(requestedPath);
    // Saving through a symbolic link replaces what it points to, not the link.
    if (info.isSymLink())
        info = QFileInfo(info.symLinkTarget());
    const QString path = info.absoluteFilePath();
    const QString name = info.fileName();
    // A path ending in a slash, such as "docs/", has an empty file name and is refused here.
    if (!isSingleComponent(name))
        return fail(error, QStringLiteral("%1: not a file name").arg(requestedPath));
    // A plain file replacing an existing folder takes the staging route, because a rename cannot
    // put a file over a folder.
    if (!m_isDirectory && !info.isDir())
        return writeRegularFile(path, m_contents, error);

    const QString parent = info.absolutePath();
    if (faultAt("folder", parent, error))
        return false;
    // Staging sits in the destination's parent because rename works only within one file system.
    // The object removes the folder when it goes out of scope, with a half-written tree or the
    // replaced item in it, so it must live until replaceItem has returned.
    QTemporaryDir staging(parent + QStringLiteral("/.") + name + QStringLiteral("-XXXXXX"));
    if (!staging.isValid())
        return fail(error, QStringLiteral("%1: %2").arg(parent, staging.errorString()));
    const QString fresh = staging.filePath(name);
    if (!writeItem(fresh, error))
        return false;
    if (faultAt("replace", path, error))
        return false;
    return replaceItem(fresh, path, staging.path(), error);
}

} // namespace qm
