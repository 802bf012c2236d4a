#include "platform/TextContext.h"

#include <pango/pangocairo.h>

#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
// Fontconfig keeps a few blocks of its configuration parser for the life of the process, and
// the web engine of the preview's web mode leaves its own at exit; they are not ours to free.
// Every program that lays out text links this file.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libQt6WebEngineCore.so\n";
}
#endif

namespace qm {

namespace {

struct ThreadTextContext {
    PangoFontMap *fontMap = nullptr;
    PangoContext *context = nullptr;

    ThreadTextContext()
    {
        fontMap = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72.0);
        context = pango_font_map_create_context(fontMap);
        pango_cairo_context_set_resolution(context, 72.0);
        cairo_font_options_t *options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~ThreadTextContext()
    {
        g_object_unref(context);
        g_object_unref(fontMap);
    }
    ThreadTextContext(const ThreadTextContext &) = delete;
    ThreadTextContext &operator=(const ThreadTextContext &) = delete;
};

} // namespace

PangoContext *TextContext::forThisThread()
{
    thread_local ThreadTextContext perThread;
    return perThread.context;
}

} // namespace qm
