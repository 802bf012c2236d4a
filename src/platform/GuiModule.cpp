/*
 * Gives access to the function table of a GUI module that is loaded at run time. One
 * function-local LoadableModule serves every function here, so the path set by setGuiModulePath
 * and the table from loadGuiModule belong to the same instance.
 */
#include "platform/GuiModule.h"

#include "platform/LoadableModule.h"

#include "QMGuiModulePath.h"

namespace qm {

namespace {

LoadableModule &guiModule()
{
    static LoadableModule module("libqm_gui_module.so", QM_GUI_MODULE_BUILD_PATH, QM_GUI_MODULE_ENTRY,
                                 [](void *symbol) -> const void * {
                                     const GuiModule *table = reinterpret_cast<const GuiModule *(*)()>(symbol)();
                                     return table && table->version == GuiModule::kVersion ? table : nullptr;
                                 });
    return module;
}

} // namespace

const GuiModule *loadGuiModule(QString *failure)
{
    return static_cast<const GuiModule *>(guiModule().table(failure));
}

bool announcedImageSize(const QByteArray &data, qint64 *pixelsWide, qint64 *pixelsHigh)
{
    // Empty data gives null without asking for the module, and the answer is then false.
    const GuiModule *module = data.isEmpty() ? nullptr : loadGuiModule();
    if (!module)
        return false;
    const QByteArray format = module->imageFormat(data);
    return !format.isEmpty() && module->announcedSize(data, format, pixelsWide, pixelsHigh);
}

void setGuiModulePath(const QString &path)
{
    guiModule().setPath(path);
}

} // namespace qm
