/*
 * Finds, loads and checks one shared library on demand, then hands out the table its entry
 * function answers. The first call tries the paths in order under a mutex and stores the outcome,
 * table or reason; later calls return the stored table without locking. Setting a path reopens the
 * search only while nothing is loaded.
 */
#include "platform/LoadableModule.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qm {

namespace {

QStringList candidates(const char *fileName, const char *buildPath)
{
    QStringList paths;
    Dl_info info{};
    // Asks which binary contains this very function, so the search starts beside the library
    // holding this code, even when the executable lies elsewhere.
    if (dladdr(reinterpret_cast<void *>(&candidates), &info) && info.dli_fname) {
        const QString dir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        paths << dir + QLatin1Char('/') + QLatin1String(fileName)
              << dir + QStringLiteral("/../lib/quillmark/") + QLatin1String(fileName);
    }
    if (buildPath && *buildPath)
        paths << QString::fromLocal8Bit(buildPath);
    return paths;
}

} // namespace

LoadableModule::LoadableModule(const char *fileName, const char *buildPath, const char *entry,
                               const void *(*open)(void *))
    : m_fileName(fileName), m_buildPath(buildPath), m_entry(entry), m_open(open)
{
}

const void *LoadableModule::table(QString *failure)
{
    // Pairs with the release store below: a thread that sees the pointer also sees what loading
    // wrote.
    if (const void *loaded = m_table.load(std::memory_order_acquire))
        return loaded;
    std::lock_guard lock(m_mutex);
    if (!m_tried) {
        // Set before the search, so a failure is remembered too and the disk is not searched on
        // every call.
        m_tried = true;
        const QStringList paths = m_overridePath.isEmpty() ? candidates(m_fileName, m_buildPath)
                                                            : QStringList{m_overridePath};
        QString reason = QStringLiteral("%1 not found").arg(QLatin1String(m_fileName));
        for (const QString &path : paths) {
            if (!QFileInfo::exists(path))
                continue;
            void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                reason = QString::fromLocal8Bit(dlerror());
                continue;
            }
            void *entry = dlsym(handle, m_entry);
            const void *table = entry ? m_open(entry) : nullptr;
            if (table) {
                m_table.store(table, std::memory_order_release);
                break;
            }
            // The last failure wins; paths that do not exist leave the reason as it was.
            reason = QStringLiteral("%1 is not a matching module").arg(path);
        }
        if (!m_table)
            m_failure = reason;
    }
    const void *loaded = m_table.load(std::memory_order_relaxed);
    if (!loaded && failure)
        *failure = m_failure;
    return loaded;
}

void LoadableModule::setPath(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_overridePath = path;
    if (!m_table) {
        m_tried = false;
        m_failure.clear();
    }
}

} // namespace qm
