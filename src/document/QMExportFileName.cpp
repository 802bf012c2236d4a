/*
 * Judges names by their text alone and folders by asking the file system; nothing here creates or
 * changes a file.
 */
#include "document/QMExportFileName.h"

#include <QFileInfo>
#include <QStringList>

namespace {

bool hasControlCharacter(const QString &text)
{
    // The category test adds the controls from 0x80 to 0x9F, which the two comparisons leave out.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

bool QMExportFileName::isSafeSuffix(const QString &suffix)
{
    if (suffix.isNull())
        return false;
    // Two dots in a row are refused anywhere, so "a..b" fails while "a.b" passes.
    return !suffix.contains(QLatin1Char('/')) && !suffix.contains(QLatin1Char('\\'))
        && !suffix.contains(QLatin1String("..")) && !hasControlCharacter(suffix);
}

bool QMExportFileName::isSafeRelativeName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || hasControlCharacter(name))
        return false;
    // The split keeps empty parts, so "/a", "a//b" and "a/" are all refused here.
    for (const QString &part : name.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

QString QMExportFileName::reasonFolderCannotBeMade(const QString &folder)
{
    QString existing = folder;
    // Climbs to the nearest existing ancestor: with only "/out" present, "/out/a/b" ends at
    // "/out". The second condition stops the climb at the root, whose path is itself.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
    const QFileInfo info(existing);
    if (info.exists() && !info.isDir())
        return QStringLiteral("\u201C%1\u201D is a file, not a folder.").arg(existing);
    if (info.isDir() && !info.isWritable())
        return QStringLiteral("You do not have permission to write in \u201C%1\u201D.").arg(existing);
    return {};
}
