#pragma once

#include <atomic>
#include <mutex>

#include <QString>

namespace qm {

// A shared library of the platform that programs load on the first call needing it, so that
// those never making that call do not map it and the libraries behind it. Searched for beside
// the program (or library) holding the platform, at its install place (../lib/quillmark), then
// in the build tree, unless a path was set. Loaded once and never unloaded: what it made may
// outlive any caller.
class LoadableModule {
public:
    // entry: the name of an extern "C" function without arguments answering the module's
    // table; open calls that symbol with its own type and answers the table when it is one of
    // this build, else null.
    LoadableModule(const char *fileName, const char *buildPath, const char *entry, const void *(*open)(void *symbol));

    // The module's table, or null with the reason.
    const void *table(QString *failure = nullptr);
    // Where to look first (tests point it elsewhere); empty restores the default search. Has no
    // effect once the module is loaded.
    void setPath(const QString &path);

private:
    const char *m_fileName;
    const char *m_buildPath;
    const char *m_entry;
    const void *(*m_open)(void *);
    std::mutex m_mutex;
    QString m_overridePath;
    bool m_tried = false;
    // Read without the lock once set: text is laid out on the tile workers too.
    std::atomic<const void *> m_table = nullptr;
    QString m_failure;
};

} // namespace qm
