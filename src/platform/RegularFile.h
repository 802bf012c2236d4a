#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>
#include <QStringView>

class QIODevice;
class QSaveFile;

namespace qm {

// Files that hold a drawing's or a result's bytes. Only regular files are read or replaced:
// reading a pipe or a device may never end, and replacing one destroys it.
class RegularFile {
public:
    // The whole file at the path (a symbolic link followed), or nothing with the reason alone in
    // error ("not a regular file") when it is not a regular file, holds more than maximumSize
    // bytes or cannot be read. The size is checked before anything is read, and nothing waits
    // for a pipe's writer.
    static std::optional<QByteArray> read(const QString &path, qint64 maximumSize, QString *error = nullptr);

    // Why the item at the path (a symbolic link followed) may not be replaced by a write: it is
    // not a regular file, or no one may write it (checked by its mode, so root respects it too).
    // Empty for a regular file that may be written and for a new path.
    static QString reasonNotToReplace(const QString &path);
    // Writes the bytes through QSaveFile, so the path keeps what it held when writing fails;
    // refuses what reasonNotToReplace refuses. The error is "<path>: <reason>".
    static bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // A piece of a file that writeUtf8Atomically writes: a text, or the bytes of an open file
    // from its start (a text written out earlier, when it was made).
    using Piece = std::variant<QStringView, QIODevice *>;
    // The same with the pieces one after the other, the texts in UTF-8, each as QString::toUtf8
    // writes it, encoded a slice at a time: a large text never exists a second time as a whole.
    static bool writeUtf8Atomically(const QString &path, std::initializer_list<Piece> pieces,
                                    QString *error = nullptr);
    // Appends the text in UTF-8 as writeUtf8Atomically does; false when a write fails.
    static bool writeUtf8(QIODevice &device, QStringView text);
    // The UTF-16 units encoded per slice; a slice never ends between the two halves of a pair.
    static constexpr qsizetype kUtf8SliceLength = 1 << 16;

    // Whether two paths name one file: the same device and inode when both exist, otherwise the
    // same path once symbolic links are followed (as a write follows them) and the folder is
    // made canonical.
    static bool isSameFile(const QString &a, const QString &b);

private:
    // Refuses what reasonNotToReplace refuses, lets write fill the file and commits it; a
    // failed write leaves the path as it was.
    static bool writeThroughSaveFile(const QString &path, const std::function<bool(QSaveFile &)> &write,
                                     QString *error);
};

} // namespace qm
