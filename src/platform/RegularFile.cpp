/*
 * Reads and writes whole files, refusing anything that is not a regular file. Reading checks type
 * and size twice, by path before opening and on the open descriptor, then reads up to the size
 * found. The atomic writes meet in writeThroughSaveFile(), which checks the target, lets a
 * callback fill a QSaveFile and commits only if that succeeded, so a failure before the commit
 * leaves the old file as it was. Reasons for failure go to an optional error string.
 */
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace qm {

namespace {

// As QSaveFile follows them.
constexpr int kMaximumLinkDepth = 128;
// Bytes of a file piece copied at a time.
constexpr qsizetype kFilePieceBlockSize = 1 << 20;

// Its return type converts to an empty optional, so a caller can report and return in one
// statement.
std::nullopt_t refuseRead(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

QString reasonOfErrno(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// An empty answer means the file is acceptable; a size equal to the maximum still passes.
QString reasonOfType(const struct stat &status, qint64 maximumSize)
{
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file");
    if (status.st_size > maximumSize) {
        // The shift gives whole megabytes: a maximum of 5242880 reads as 5 MB.
        if (maximumSize >= (qint64(1) << 20))
            return QStringLiteral("larger than %1 MB").arg(maximumSize >> 20);
        return QStringLiteral("larger than %1 bytes").arg(maximumSize);
    }
    return {};
}

// The path a write to this one lands on, with its folder canonical where the folder exists.
QString resolvedPath(const QString &path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // Followed by hand because the last target may not exist; the depth limit ends a loop of
    // links.
    for (int depth = 0; depth < kMaximumLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    // Only the folder is made canonical: canonicalFilePath() is empty for a path that does not
    // exist, and the file itself may be yet to be written.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return QDir(folder).filePath(info.fileName());
}

} // namespace

std::optional<QByteArray> RegularFile::read(const QString &path, qint64 maximumSize, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    // Devices are not even opened: opening some of them acts on the hardware.
    if (::stat(native.constData(), &status) != 0)
        return refuseRead(error, reasonOfErrno(errno));
    if (const QString reason = reasonOfType(status, maximumSize); !reason.isEmpty())
        return refuseRead(error, reason);
    // Without blocking, should a pipe have taken the file's place since.
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return refuseRead(error, reasonOfErrno(errno));
    // Failures past this point are collected here rather than returned, so that the descriptor is
    // closed on every path. The text is also made from errno before close() can change it.
    QString reason;
    QByteArray bytes;
    if (::fstat(descriptor, &status) != 0) {
        reason = reasonOfErrno(errno);
    } else if (reason = reasonOfType(status, maximumSize); reason.isEmpty()) {
        // No more than the size checked, should the file grow meanwhile.
        bytes.resize(qsizetype(status.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t count = ::read(descriptor, bytes.data() + done, size_t(bytes.size() - done));
            // A signal interrupted the call before any byte arrived, so the read is simply
            // repeated.
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                reason = reasonOfErrno(errno);
                break;
            }
            // The file ended early because it shrank after the check; the truncation below drops
            // the unread tail, and the shorter contents count as success.
            if (count == 0)
                break;
            done += count;
        }
        bytes.truncate(done);
    }
    ::close(descriptor);
    if (!reason.isEmpty())
        return refuseRead(error, reason);
    return bytes;
}

QString RegularFile::reasonNotToReplace(const QString &path)
{
    struct stat status;
    // With nothing found at the path there is nothing to protect, so a new file may be written.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("not a regular file");
    // Refuses only when no one has write permission: mode 0444 is refused, 0644 and 0460 pass.
    // Whether this process may write is left for the opening to find out.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return QStringLiteral("the file is read-only");
    return {};
}

bool RegularFile::writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeThroughSaveFile(
        path, [&](QSaveFile &file) { return file.write(bytes) == bytes.size(); }, error);
}

bool RegularFile::writeUtf8(QIODevice &device, QStringView text)
{
    QByteArray slice;
    while (!text.isEmpty()) {
        // Encoding slice by slice avoids holding a UTF-8 copy of the whole text in memory.
        qsizetype length = std::min(text.size(), kUtf8SliceLength);
        // A pair stays whole, so each slice encodes as the whole text would.
        if (length < text.size() && text.at(length - 1).isHighSurrogate())
            --length;
        slice = text.first(length).toUtf8();
        if (device.write(slice) != slice.size())
            return false;
        text = text.sliced(length);
    }
    return true;
}

bool RegularFile::writeUtf8Atomically(const QString &path, std::initializer_list<Piece> pieces, QString *error)
{
    // Kept apart because writeThroughSaveFile() reports the target's error string, which says
    // nothing of a source that failed to seek or read.
    QString sourceError;
    const bool written = writeThroughSaveFile(
        path,
        [&](QSaveFile &file) {
            for (const Piece &piece : pieces) {
                if (const auto *text = std::get_if<QStringView>(&piece)) {
                    if (!writeUtf8(file, *text))
                        return false;
                    continue;
                }
                QIODevice *source = std::get<QIODevice *>(piece);
                // The source is copied from its start wherever its position was, and is left
                // wherever the reading stopped.
                if (!source->seek(0)) {
                    sourceError = source->errorString();
                    return false;
                }
                QByteArray block(kFilePieceBlockSize, Qt::Uninitialized);
                for (;;) {
                    const qint64 read = source->read(block.data(), block.size());
                    if (read < 0) {
                        sourceError = source->errorString();
                        return false;
                    }
                    if (read == 0)
                        break;
                    if (file.write(block.constData(), read) != read)
                        return false;
                }
            }
            return true;
        },
        error);
    // Replaces the message already set by writeThroughSaveFile() with the source's own reason.
    if (!written && !sourceError.isEmpty() && error)
        *error = QStringLiteral("%1: %2").arg(path, sourceError);
    return written;
}

bool RegularFile::writeThroughSaveFile(const QString &path, const std::function<bool(QSaveFile &)> &write,
                                       QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    };
    if (const QString reason = reasonNotToReplace(path); !reason.isEmpty())
        return fail(reason);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (!write(file)) {
        // Taken before cancelWriting(), so that the reason is the one from the failed write. When
        // the callback failed for another cause, this text may not describe it.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool RegularFile::isSameFile(const QString &a, const QString &b)
{
    struct stat first, second;
    const bool firstExists = ::stat(QFile::encodeName(a).constData(), &first) == 0;
    const bool secondExists = ::stat(QFile::encodeName(b).constData(), &second) == 0;
    // Both numbers are needed, since inode numbers repeat between devices. Hard links and symbolic
    // links to one file therefore count as the same.
    if (firstExists && secondExists)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (firstExists || secondExists)
        return false;
    // Neither path can be examined, so the places they lead to are compared: a dangling link
    // matches its missing target.
    return resolvedPath(a) == resolvedPath(b);
}

} // namespace qm
