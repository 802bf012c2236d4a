// The Pango side of fonts and text layout, loaded by the platform on first use
// (platform/TextModule.h). It has no platform code: plain data in, plain data out.
#include "platform/TextModule.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

// Pango counts in 1/1024 of a unit. This is a double so that dividing integer extents keeps the
// fraction: 1536 / kScale is 1.5.
constexpr double kScale = PANGO_SCALE;
// The original platform's default tab stops are 28 points apart.
constexpr int kTabInterval = 28;

// Per thread: its own font map at 72 dpi (1 pt = 1 px at scale 1), hinting off and unrounded
// glyph positions, so that layout does not depend on the device. Pango's font maps are not
// thread-safe (tiles render on workers); each is freed when its thread ends.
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
        // The context takes its own copy of the options, so they can be destroyed right after.
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    // Drops only this struct's own references; a layout that still exists holds one on the
    // context.
    ~ThreadTextContext()
    {
        g_object_unref(context);
        g_object_unref(fontMap);
    }
    // A copy would release the same two references a second time.
    ThreadTextContext(const ThreadTextContext &) = delete;
    ThreadTextContext &operator=(const ThreadTextContext &) = delete;
};

// The first call on a thread builds the context, later ones return the same one. The pointer is
// borrowed: callers must neither unref it nor hand it to another thread.
PangoContext *threadPangoContext()
{
    thread_local ThreadTextContext perThread;
    return perThread.context;
}

void *threadContext()
{
    return threadPangoContext();
}

// The caller owns the result and must free it with pango_font_description_free(); this also holds
// for newFontDescription().
PangoFontDescription *fontDescription(const qm::TextFontSpec &font)
{
    PangoFontDescription *d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.constData());
    // Weights outside Pango's range move to its nearest end: 0 becomes 100, 1200 becomes 1000.
    pango_font_description_set_weight(d, PangoWeight(std::clamp(font.weight, 100, 1000)));
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(d, font.condensed ? PANGO_STRETCH_CONDENSED : PANGO_STRETCH_NORMAL);
    // At 72 dpi a point is a device unit.
    pango_font_description_set_absolute_size(d, font.size * PANGO_SCALE);
    return d;
}

void *newFontDescription(const qm::TextFontSpec &font)
{
    return fontDescription(font);
}

// Maps a 0 to 1 component to Pango's 16 bits: 0.5 gives 32768, 1.7 gives 65535. NaN and infinities
// become 0 first, because clamp lets NaN through and lround has no defined result for it.
guint16 channel(double v)
{
    return guint16(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 65535));
}

void setRect(double out[4], const PangoRectangle &r)
{
    out[0] = r.x / kScale;
    out[1] = r.y / kScale;
    out[2] = r.width / kScale;
    out[3] = r.height / kScale;
}

// Builds a layout that the caller releases with destroyLayout(). It hangs on the calling thread's
// context, so it has to be used on that thread. The runs' byte offsets count into spec.utf8, which
// Pango copies.
void *createLayout(const qm::TextLayoutSpec &spec)
{
    PangoLayout *layout = pango_layout_new(threadPangoContext());
    pango_layout_set_text(layout, spec.utf8.constData(), int(spec.utf8.size()));
    // Negative widths are all passed as -1, Pango's mark for no limit, which measure() reads back
    // as unlimited. Others go over in Pango units: 200.5 becomes 205312.
    if (spec.width < 0)
        pango_layout_set_width(layout, -1);
    else
        pango_layout_set_width(layout, int(std::lround(spec.width * kScale)));
    // Lines break between words, and inside a word only when it does not fit on a line of its own.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    switch (spec.alignment) {
    case qm::TextModuleAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
    case qm::TextModuleAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
    case qm::TextModuleAlignment::Justified:
        // The left alignment still matters here: it places the lines Pango does not stretch, such
        // as the last of a paragraph.
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, TRUE);
        break;
    case qm::TextModuleAlignment::Left: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
    // One stop is enough, as Pango repeats the last interval beyond it: 28, 56, 84 and so on. TRUE
    // says that the position is in device units, not Pango units.
    PangoTabArray *tabs = pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, kTabInterval);
    pango_layout_set_tabs(layout, tabs);
    pango_tab_array_free(tabs);

    PangoAttrList *attributes = pango_attr_list_new();
    for (const qm::TextRunSpec &run : spec.runs) {
        // The range is in bytes with its end excluded. Inserting hands the attribute to the list,
        // so it must not be freed here.
        auto add = [&](PangoAttribute *a) {
            a->start_index = guint(run.startByte);
            a->end_index = guint(run.endByte);
            pango_attr_list_insert(attributes, a);
        };
        PangoFontDescription *description = fontDescription(run.font);
        add(pango_attr_font_desc_new(description));
        pango_font_description_free(description);
        // A word broken across lines takes no hyphen: the generated code's engines add none.
        add(pango_attr_insert_hyphens_new(FALSE));
        const double *c = run.color;
        add(pango_attr_foreground_new(channel(c[0]), channel(c[1]), channel(c[2])));
        // Pango takes a foreground alpha of 0 as not set, which would make fully transparent text
        // visible. The lowest value is therefore 1 of 65535, too faint to see.
        add(pango_attr_foreground_alpha_new(std::max<guint16>(channel(c[3]), 1)));
        // NaN passes the test against 0, hence the second check. The clamp keeps the product well
        // inside an int: at most 10240000, while a usual kern of 0.5 gives 512.
        if (run.kern != 0 && std::isfinite(run.kern))
            add(pango_attr_letter_spacing_new(int(std::lround(std::clamp(run.kern, -1e4, 1e4) * kScale))));
        if (run.underline)
            add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        // This turns off the font's own pair kerning and is independent of run.kern, which adds
        // the same spacing throughout the run.
        if (!run.kerning)
            add(pango_attr_font_features_new("kern 0"));
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    return layout;
}

void destroyLayout(void *layout)
{
    g_object_unref(static_cast<PangoLayout *>(layout));
}

// Walks the layout twice, first for the lines and then for the glyph boxes, and gives lengths in
// points from the layout's origin. Results are appended, so out should come in with empty lists.
void measure(void *handle, qm::TextMeasureOut *out)
{
    auto *layout = static_cast<PangoLayout *>(handle);
    out->unlimited = pango_layout_get_width(layout) < 0;
    PangoRectangle layoutLogical;
    pango_layout_get_extents(layout, nullptr, &layoutLogical);
    out->layoutWidth = layoutLogical.width / kScale;

    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine *line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        qm::TextLineOut &fragment = out->lines.emplace_back();
        setRect(fragment.logical, logical);
        fragment.baseline = pango_layout_iter_get_baseline(iter) / kScale;
        fragment.startByte = line->start_index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);

    iter = pango_layout_get_iter(layout);
    std::vector<int> clusterStarts;
    do {
        PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter);
        // In a do-while loop, continue jumps to the condition, so the iterator still moves on to
        // the next run.
        if (!run)
            continue; // the end of a line
        PangoRectangle runLogical, lineLogical;
        pango_layout_iter_get_run_extents(iter, nullptr, &runLogical);
        pango_layout_iter_get_line_extents(iter, nullptr, &lineLogical);
        const double baseline = pango_layout_iter_get_baseline(iter) / kScale;
        const PangoGlyphString *glyphs = run->glyphs;
        // Cluster values count from the start of the item, so its offset is added to get bytes of
        // the whole text.
        const int itemStart = run->item->offset;
        const int itemEnd = itemStart + run->item->length;
        double x = runLogical.x / kScale;
        // A cluster ends where the next larger cluster starts (glyph order runs backwards in
        // right-to-left runs), so sort the starts once instead of scanning the run per glyph.
        clusterStarts.assign(glyphs->log_clusters, glyphs->log_clusters + glyphs->num_glyphs);
        std::sort(clusterStarts.begin(), clusterStarts.end());
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo &info = glyphs->glyphs[i];
            const double advance = info.geometry.width / kScale;
            const int cluster = glyphs->log_clusters[i];
            // Later glyphs of the same cluster are folded into its box.
            if (i > 0 && glyphs->log_clusters[i - 1] == cluster && !out->glyphs.empty()) {
                // Only the width grows; the origin stays that of the cluster's first glyph.
                // Advances of 6 and 2 give one box 8 wide.
                out->glyphs.back().rect[2] += advance;
                x += advance;
                continue;
            }
            // With sorted starts 0, 0, 2, 5 in a run of 7 bytes, cluster 0 ends at 2 and cluster 2
            // at 5. Nothing is larger than 5, so that cluster ends with the run, at 7.
            const auto next = std::upper_bound(clusterStarts.begin(), clusterStarts.end(), cluster);
            const int clusterEnd = next == clusterStarts.end() ? itemEnd - itemStart : std::min(*next, itemEnd - itemStart);
            qm::TextGlyphOut &box = out->glyphs.emplace_back();
            box.startByte = itemStart + cluster;
            box.endByte = itemStart + clusterEnd;
            box.rect[0] = x;
            // Top and height come from the line, not the run, so boxes on a line match even where
            // font sizes differ.
            box.rect[1] = lineLogical.y / kScale;
            box.rect[2] = advance;
            box.rect[3] = lineLogical.height / kScale;
            // The offsets shift where the glyph is drawn, without moving the box or the pen
            // position x.
            box.origin[0] = x + info.geometry.x_offset / kScale;
            box.origin[1] = baseline + info.geometry.y_offset / kScale;
            x += advance;
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
}

// Ink extents cost a look at every glyph's outline, so they are asked for on their own.
std::vector<double> lineInks(void *handle)
{
    // Four numbers a line (x, y, width, height) in the same line order as measure(), so line n
    // starts at index 4n. A line without ink still takes its four places.
    std::vector<double> inks;
    PangoLayoutIter *iter = pango_layout_get_iter(static_cast<PangoLayout *>(handle));
    do {
        PangoRectangle ink;
        pango_layout_iter_get_line_extents(iter, &ink, nullptr);
        double rect[4];
        setRect(rect, ink);
        inks.insert(inks.end(), rect, rect + 4);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return inks;
}

// Gives x, y, width and height for each visible piece of the bytes from beginByte up to, not
// including, endByte. Text of mixed direction can give several pieces on one line.
std::vector<double> rangeRects(void *handle, int beginByte, int endByte)
{
    auto *layout = static_cast<PangoLayout *>(handle);
    std::vector<double> rects;
    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine *line = pango_layout_iter_get_line_readonly(iter);
        // For a line of bytes 10 to 20, a range ending at 10 is skipped, but one beginning at 20
        // is not: a paragraph break there is not counted in the line's length.
        if (line->start_index >= endByte || line->start_index + line->length < beginByte)
            continue;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int *ranges = nullptr;
        int count = 0;
        // The ranges are pairs of left and right edges measured from the layout's edge, not the
        // line's, so no line offset is added. Where the selection runs on beyond the line, Pango
        // extends the piece to the layout's edge. The array is ours to free.
        pango_layout_line_get_x_ranges(line, beginByte, endByte, &ranges, &count);
        for (int i = 0; i < count; ++i) {
            const double x0 = ranges[2 * i] / kScale, x1 = ranges[2 * i + 1] / kScale;
            if (x1 > x0)
                rects.insert(rects.end(), {x0, logical.y / kScale, x1 - x0, logical.height / kScale});
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

// Gives one entry per glyph, even for those without an outline. Clusters are not folded as in
// measure(), so entries and boxes need not match one to one.
std::vector<qm::TextGlyphOutline> outlines(void *handle)
{
    auto *layout = static_cast<PangoLayout *>(handle);
    std::vector<qm::TextGlyphOutline> out;
    // The surface only serves to get a cairo context for building paths; nothing is painted on it.
    cairo_surface_t *surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t *cr = cairo_create(surface);
    PangoLayoutIter *iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter);
        if (!run)
            continue;
        PangoRectangle runLogical;
        pango_layout_iter_get_run_extents(iter, nullptr, &runLogical);
        const double baseline = pango_layout_iter_get_baseline(iter) / kScale;
        // The scaled font is borrowed from the Pango font and must not be destroyed here.
        cairo_scaled_font_t *font = run->item->analysis.font
                                        ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font))
                                        : nullptr;
        double x = runLogical.x / kScale;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo &info = run->glyphs->glyphs[i];
            qm::TextGlyphOutline &glyphOut = out.emplace_back();
            glyphOut.origin[0] = x + info.geometry.x_offset / kScale;
            glyphOut.origin[1] = baseline + info.geometry.y_offset / kScale;
            // The pen moves before the check below, so a glyph that is skipped still takes up its
            // width.
            x += info.geometry.width / kScale;
            // With the unknown flag set, the value holds a character no font could show, not a
            // glyph index, and the empty glyph has nothing to draw.
            if (!font || (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || info.glyph == PANGO_GLYPH_EMPTY)
                continue;
            // Without this, each copy would also contain the glyphs before it.
            cairo_new_path(cr);
            cairo_set_scaled_font(cr, font);
            // The origin goes into the glyph itself, so the path is already in layout coordinates
            // and must not be shifted by origin again.
            const cairo_glyph_t glyph{info.glyph, glyphOut.origin[0], glyphOut.origin[1]};
            cairo_glyph_path(cr, &glyph, 1);
            cairo_path_t *path = cairo_copy_path(cr);
            // Cairo returns a path object even on failure, with the error in its status, so the
            // failed one has to be destroyed too. A good one passes to its entry.
            if (path->status == CAIRO_STATUS_SUCCESS)
                glyphOut.path = path;
            else
                cairo_path_destroy(path);
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

// The layout's top left corner lands on the current point of cr, which the caller sets beforehand.
void show(void *layout, cairo_t *cr)
{
    pango_cairo_show_layout(cr, static_cast<PangoLayout *>(layout));
}

// Here x and y are already in Pango units. A point outside the text gives the nearest position.
// The trailing part is dropped, so the result is the start of the character hit, whichever half
// was met.
int byteAtPoint(void *layout, int x, int y)
{
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(static_cast<PangoLayout *>(layout), x, y, &index, &trailing);
    return index;
}

// Returns false and leaves m as it was when no font can be loaded.
bool fontMetrics(const qm::TextFontSpec &spec, qm::TextFontMetricsOut *m)
{
    PangoFontDescription *description = fontDescription(spec);
    PangoFont *font = pango_context_load_font(threadPangoContext(), description);
    pango_font_description_free(description);
    if (!font)
        return false;
    // No language is given, so the metrics are for the whole font.
    PangoFontMetrics *pm = pango_font_get_metrics(font, nullptr);
    m->ascender = pango_font_metrics_get_ascent(pm) / kScale;
    // Pango counts the descent as positive below the baseline; here it is turned negative, so 3
    // becomes -3.
    m->descender = -pango_font_metrics_get_descent(pm) / kScale;
    m->height = pango_font_metrics_get_height(pm) / kScale;
    m->underlinePosition = pango_font_metrics_get_underline_position(pm) / kScale;
    m->underlineThickness = pango_font_metrics_get_underline_thickness(pm) / kScale;
    pango_font_metrics_unref(pm);

    // The HarfBuzz font belongs to the Pango font, which is therefore released only at the end.
    // Without one, capHeight and xHeight keep the values they came in with.
    if (hb_font_t *hb = pango_font_get_hb_font(font)) {
        int xScale = 0, yScale = 0;
        hb_font_get_scale(hb, &xScale, &yScale);
        // Turns HarfBuzz lengths into points: at size 12 and scale 12288, a height of 8192 gives
        // 8. A scale of 0 gives heights of 0 instead of a division by zero.
        const double perUnit = yScale ? spec.size / yScale : 0;
        // The OS/2 table's heights when it has them (version 2 and later), else the tops
        // of "H" and "x", as the original platform measures them.
        auto height = [&](hb_ot_metrics_tag_t tag, hb_codepoint_t letter) {
            hb_position_t value = 0;
            if (hb_ot_metrics_get_position(hb, tag, &value) && value > 0)
                return value * perUnit;
            hb_codepoint_t glyph = 0;
            hb_glyph_extents_t extents{};
            // y_bearing is the distance from the baseline up to the glyph's top. A font without
            // the letter ends at 0.
            if (hb_font_get_nominal_glyph(hb, letter, &glyph) && hb_font_get_glyph_extents(hb, glyph, &extents))
                return extents.y_bearing * perUnit;
            return 0.0;
        };
        m->capHeight = height(HB_OT_METRICS_TAG_CAP_HEIGHT, 'H');
        m->xHeight = height(HB_OT_METRICS_TAG_X_HEIGHT, 'x');
    }
    g_object_unref(font);
    return true;
}

// The entries are matched by position, so they must stand in the order of TextModule's members.
const qm::TextModule kModule = {qm::TextModule::kVersion,
                                createLayout,
                                destroyLayout,
                                measure,
                                lineInks,
                                rangeRects,
                                outlines,
                                show,
                                byteAtPoint,
                                fontMetrics,
                                newFontDescription,
                                threadContext};

} // namespace

// C linkage keeps the name unmangled and the visibility exports it, so the function can be found
// by name at run time. The table is static and is not to be freed.
extern "C" __attribute__((visibility("default"))) const qm::TextModule *qm_text_module()
{
    return &kModule;
}
