#pragma once

#include <QString>

// The rules exported file names keep, so that nothing typed or read from a document writes
// outside the folder the user chose.
class QMExportFileName {
public:
    QMExportFileName() = delete;

    // A suffix goes between a canvas identifier and an extension: no "/", "\", "..", NUL or
    // other control character. The empty suffix is safe; a null one is not.
    static bool isSafeSuffix(const QString &suffix);
    // A file name relative to the export folder: "/" separates subfolders, but the name is not
    // absolute, has no empty, "." or ".." part, no "\" and no control character.
    static bool isSafeRelativeName(const QString &name);
    // Why a folder at that path cannot be made, from the nearest part of the path that
    // exists: a file in the way or a folder without write permission; empty otherwise.
    static QString reasonFolderCannotBeMade(const QString &folder);
};
