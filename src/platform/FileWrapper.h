#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QByteArray>
#include <QString>

namespace qm {

// A regular file or a folder of entries, held in memory: what a document writes as a package
// or a flat file, and what it reads back.
class FileWrapper {
public:
    using Ptr = std::shared_ptr<FileWrapper>;
    // Entries by name; sorted, so folders are written in a stable order.
    using Entries = std::map<QString, Ptr>;

    static Ptr makeRegularFile(QByteArray contents);
    static Ptr makeDirectory();

    bool isRegularFile() const { return !m_isDirectory; }
    bool isDirectory() const { return m_isDirectory; }
    // Empty for a folder.
    const QByteArray &regularFileContents() const { return m_contents; }
    // Empty for a regular file.
    const Entries &fileWrappers() const { return m_entries; }
    // The entry of that name, or null.
    Ptr fileWrapperNamed(const QString &name) const;
    // Adds (or replaces) the folder's entry of that name. A name that is not one path component
    // ("", ".", "..", or holding '/' or NUL) or a regular file as receiver is refused: false.
    bool addFileWrapper(const Ptr &wrapper, const QString &filename);
    bool addRegularFileWithContents(const QByteArray &contents, const QString &filename)
    {
        return addFileWrapper(makeRegularFile(contents), filename);
    }

    // What is at the path; a symbolic link there is followed. Inside a folder, symbolic links
    // are left out and entries that are neither files nor folders (pipes, devices) refuse the
    // read. Null, with the reason in error, when the item cannot be read or is too deep or
    // too large to hold.
    static Ptr fileWrapperWithPath(const QString &path, QString *error = nullptr);

    // Writes the wrapper at the path. What was there (a file or a folder; a symbolic link's
    // target) is replaced only once the new item is complete: a regular file goes through
    // QSaveFile, anything else is written into a temporary folder beside the path and then
    // exchanged with the old item in one rename. On failure the old item is untouched, no
    // temporary is left and error tells why.
    bool writeToPath(const QString &path, QString *error = nullptr) const;

    // Tests simulate failures of the file system: the hook runs before each step of a write
    // ("folder" creating a folder, "file" committing a file, "replace" putting the new item in
    // place) with the path concerned; a non-empty answer fails that step with the answer as
    // reason. An empty function removes the hook.
    using WriteFault = std::function<QString(const QString &step, const QString &path)>;
    static void setWriteFaultForTesting(WriteFault fault);

    // Limits of fileWrapperWithPath.
    static constexpr int kMaximumDepth = 16;
    static constexpr int kMaximumEntries = 4096;
    static constexpr qint64 kMaximumTotalSize = qint64(1) << 31;

private:
    FileWrapper() = default;
    bool writeItem(const QString &path, QString *error) const;

    bool m_isDirectory = false;
    QByteArray m_contents;
    Entries m_entries;
};

} // namespace qm
