#include "platform/GuiModule.h"

#include <mutex>

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "QMGuiModulePath.h"

namespace qm {

namespace {

constexpr char kGuiModuleName[] = "libqm_gui_module.so";

struct GuiModuleState {
    std::mutex mutex;
    QString overridePath;
    bool tried = false;
    const GuiModule *module = nullptr;
    QString failure;
};

GuiModuleState &guiModuleState()
{
    static GuiModuleState state;
    return state;
}

QStringList guiModuleCandidates()
{
    QStringList candidates;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&guiModuleCandidates), &info) && info.dli_fname) {
        const QString dir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        candidates << dir + QLatin1Char('/') + QLatin1String(kGuiModuleName)
                   << dir + QStringLiteral("/../lib/quillmark/") + QLatin1String(kGuiModuleName);
    }
    if (*QM_GUI_MODULE_BUILD_PATH)
        candidates << QString::fromLocal8Bit(QM_GUI_MODULE_BUILD_PATH);
    return candidates;
}

} // namespace

const GuiModule *loadGuiModule(QString *failure)
{
    GuiModuleState &state = guiModuleState();
    std::lock_guard lock(state.mutex);
    if (!state.tried) {
        state.tried = true;
        const QStringList candidates =
            state.overridePath.isEmpty() ? guiModuleCandidates() : QStringList{state.overridePath};
        QString reason = QStringLiteral("%1 not found").arg(QLatin1String(kGuiModuleName));
        for (const QString &path : candidates) {
            if (!QFileInfo::exists(path))
                continue;
            // Never closed: decoded images may hold the module's pixels.
            void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                reason = QString::fromLocal8Bit(dlerror());
                continue;
            }
            auto entry = reinterpret_cast<const GuiModule *(*)()>(dlsym(handle, QM_GUI_MODULE_ENTRY));
            const GuiModule *module = entry ? entry() : nullptr;
            if (module && module->version == GuiModule::kVersion) {
                state.module = module;
                break;
            }
            reason = QStringLiteral("%1 is not a matching module").arg(path);
        }
        if (!state.module)
            state.failure = reason;
    }
    if (!state.module && failure)
        *failure = state.failure;
    return state.module;
}

void setGuiModulePath(const QString &path)
{
    GuiModuleState &state = guiModuleState();
    std::lock_guard lock(state.mutex);
    state.overridePath = path;
    if (!state.module) {
        state.tried = false;
        state.failure.clear();
    }
}

} // namespace qm
