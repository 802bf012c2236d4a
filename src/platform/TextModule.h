#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

typedef struct _cairo cairo_t;
typedef struct cairo_path cairo_path_t;

// The boundary between the platform and its text module, a shared library holding the Pango
// (and HarfBuzz) side of fonts and text layout, loaded on the first call that lays out or
// measures text, so programs and files without text do not map Pango and the libraries behind
// it. Only Qt Core types, Cairo handles and plain data cross it; lengths are in Pango units
// turned into points, offsets in the layout's UTF-8 bytes.
namespace qm {

struct TextFontSpec {
    QByteArray family; // the drawing family
    int weight = 400;
    bool italic = false;
    bool condensed = false;
    double size = 12;
};

struct TextRunSpec {
    int startByte = 0;
    int endByte = 0;
    TextFontSpec font;
    double color[4] = {0, 0, 0, 1};
    double kern = 0;
    bool underline = false;
    bool kerning = true;
};

enum class TextModuleAlignment { Left, Right, Center, Justified };

struct TextLayoutSpec {
    QByteArray utf8;
    double width = -1; // negative: unlimited
    TextModuleAlignment alignment = TextModuleAlignment::Left;
    std::vector<TextRunSpec> runs;
};

// Rectangles as x, y, width, height, y down from the layout's top-left corner.
struct TextLineOut {
    double logical[4] = {};
    double baseline = 0;
    int startByte = 0;
};

struct TextGlyphOut {
    int startByte = 0; // the cluster's bytes
    int endByte = 0;
    double rect[4] = {};
    double origin[2] = {};
};

struct TextMeasureOut {
    bool unlimited = false;
    double layoutWidth = 0; // the logical width of the whole layout
    std::vector<TextLineOut> lines;
    std::vector<TextGlyphOut> glyphs;
};

// A glyph's baseline origin and, for a glyph with an outline, its path in layout space (the
// caller frees it with cairo_path_destroy).
struct TextGlyphOutline {
    double origin[2] = {};
    cairo_path_t *path = nullptr;
};

struct TextFontMetricsOut {
    double ascender = 0;
    double descender = 0;
    double height = 0;
    double underlinePosition = 0;
    double underlineThickness = 0;
    double capHeight = 0;
    double xHeight = 0;
};

struct TextModule {
    static constexpr int kVersion = 3;
    int version = kVersion;
    // A layout of the calling thread (the module keeps a font map per thread).
    void *(*createLayout)(const TextLayoutSpec &spec) = nullptr;
    void (*destroyLayout)(void *layout) = nullptr;
    void (*measure)(void *layout, TextMeasureOut *out) = nullptr;
    // x, y, width, height of each line's glyph outlines, line by line.
    std::vector<double> (*lineInks)(void *layout) = nullptr;
    // x, y, width, height for each part of the byte range, line by line.
    std::vector<double> (*rangeRects)(void *layout, int beginByte, int endByte) = nullptr;
    std::vector<TextGlyphOutline> (*outlines)(void *layout) = nullptr;
    // Draws the layout at the current point, y down.
    void (*show)(void *layout, cairo_t *cr) = nullptr;
    // The byte under a point in layout space (Pango units are clamped by the caller).
    int (*byteAtPoint)(void *layout, int x, int y) = nullptr;
    // False when no font loads.
    bool (*fontMetrics)(const TextFontSpec &font, TextFontMetricsOut *out) = nullptr;
    // A PangoFontDescription (free with pango_font_description_free) and the thread's
    // PangoContext, for callers that talk to Pango themselves.
    void *(*newFontDescription)(const TextFontSpec &font) = nullptr;
    void *(*threadContext)() = nullptr;
};

class Font;
// What the module draws the font with.
TextFontSpec textFontSpec(const Font &font);

// The module, loaded on first use; null with the reason when it cannot be loaded.
const TextModule *loadTextModule(QString *failure = nullptr);
void setTextModulePath(const QString &path);

} // namespace qm

#define QM_TEXT_MODULE_ENTRY "qm_text_module"
extern "C" const qm::TextModule *qm_text_module();
