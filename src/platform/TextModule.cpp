#include "platform/TextModule.h"

#include <mutex>

#include "platform/Font.h"
#include "platform/LoadableModule.h"
#include "platform/Logger.h"

#include "QMTextModulePath.h"

#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
// Fontconfig keeps a few blocks of its configuration parser for the life of the process, and
// the web engine of the preview's web mode leaves its own at exit; they are not ours to free.
// Every program that lays out or measures text links this file.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libQt6WebEngineCore.so\n";
}
#endif

namespace qm {

namespace {

LoadableModule &textModule()
{
    static LoadableModule module("libqm_text_module.so", QM_TEXT_MODULE_BUILD_PATH, QM_TEXT_MODULE_ENTRY,
                                 [](void *symbol) -> const void * {
                                     const TextModule *table = reinterpret_cast<const TextModule *(*)()>(symbol)();
                                     return table && table->version == TextModule::kVersion ? table : nullptr;
                                 });
    return module;
}

} // namespace

TextFontSpec textFontSpec(const Font &font)
{
    TextFontSpec spec;
    spec.family = font.drawingFamily().toUtf8();
    spec.weight = font.weight();
    spec.italic = font.isItalic();
    spec.condensed = font.isCondensed();
    spec.size = font.pointSize();
    return spec;
}

const TextModule *loadTextModule(QString *failure)
{
    QString reason;
    const auto *module = static_cast<const TextModule *>(textModule().table(&reason));
    if (!module) {
        // Without it no text is laid out or measured; say so once rather than per call.
        static std::once_flag logged;
        std::call_once(logged, [&] { Logger::log(QStringLiteral("Text cannot be laid out: %1").arg(reason)); });
        if (failure)
            *failure = reason;
    }
    return module;
}

void setTextModulePath(const QString &path)
{
    textModule().setPath(path);
}

} // namespace qm
