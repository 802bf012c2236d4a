#include "platform/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/DrawingContext.h"
#include "platform/TextContext.h"

namespace qm {

namespace {

constexpr double kScale = PANGO_SCALE;
// The original platform's default tab stops are 28 points apart.
constexpr int kTabInterval = 28;
constexpr int kMaxLength = 1 << 28; // UTF-16 units; at most 3 bytes each in UTF-8

Rect fromPango(const PangoRectangle &r)
{
    return {r.x / kScale, r.y / kScale, r.width / kScale, r.height / kScale};
}

guint16 channel(double v)
{
    return guint16(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 65535));
}

// UTF-8 for Pango with both index maps. Lone surrogates and NUL (which Pango refuses)
// become U+FFFD, so the maps stay exact.
std::string encode(const QString &text, std::vector<int> &byteToUtf16, std::vector<int> &utf16ToByte)
{
    std::string out;
    out.reserve(size_t(text.size()) * 3);
    utf16ToByte.assign(size_t(text.size()) + 1, 0);
    byteToUtf16.clear();
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t cp = units[i];
        int width = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            cp = QChar::surrogateToUcs4(units[i], units[i + 1]);
            width = 2;
        } else if (QChar::isSurrogate(cp) || cp == 0) {
            cp = 0xFFFD;
        }
        const size_t at = out.size();
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
        for (int k = 0; k < width; ++k)
            utf16ToByte[size_t(i + k)] = int(at);
        byteToUtf16.resize(out.size(), int(i));
        i += width;
    }
    utf16ToByte[size_t(n)] = int(out.size());
    byteToUtf16.push_back(int(n));
    return out;
}

} // namespace

TextLayout::TextLayout(const AttributedString &text, double containerWidth)
    : m_text(text), m_width(std::isnan(containerWidth) ? kUnlimitedWidth : std::max(containerWidth, 0.0))
{
    m_layout = pango_layout_new(TextContext::forThisThread());
    // Pango indexes bytes with int; text beyond that is laid out as nothing.
    if (m_text.length() > kMaxLength)
        m_text = AttributedString();
    const std::string utf8 = encode(m_text.string(), m_byteToUtf16, m_utf16ToByte);
    pango_layout_set_text(m_layout, utf8.data(), int(utf8.size()));

    // Widths Pango cannot hold in its integer units are as good as unlimited.
    if (m_width > 1e6)
        pango_layout_set_width(m_layout, -1);
    else
        pango_layout_set_width(m_layout, int(std::lround(m_width * kScale)));
    pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    switch (m_text.alignment()) {
    case TextAlignment::Right: pango_layout_set_alignment(m_layout, PANGO_ALIGN_RIGHT); break;
    case TextAlignment::Center: pango_layout_set_alignment(m_layout, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Justified:
        pango_layout_set_alignment(m_layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(m_layout, TRUE);
        break;
    case TextAlignment::Left:
    case TextAlignment::Natural: pango_layout_set_alignment(m_layout, PANGO_ALIGN_LEFT); break;
    }
    PangoTabArray *tabs = pango_tab_array_new_with_positions(1, TRUE, PANGO_TAB_LEFT, kTabInterval);
    pango_layout_set_tabs(m_layout, tabs);
    pango_tab_array_free(tabs);

    PangoAttrList *attributes = pango_attr_list_new();
    for (const AttributedString::Run &run : m_text.runs()) {
        const guint start = guint(byteForUtf16Index(run.start));
        const guint end = guint(byteForUtf16Index(run.start + run.length));
        auto add = [&](PangoAttribute *a) {
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(attributes, a);
        };
        PangoFontDescription *description = run.attributes.font.newPangoDescription();
        add(pango_attr_font_desc_new(description));
        pango_font_description_free(description);
        // A word broken across lines takes no hyphen: the generated code's engines add none.
        add(pango_attr_insert_hyphens_new(FALSE));
        const Color &c = run.attributes.color;
        add(pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)));
        add(pango_attr_foreground_alpha_new(std::max<guint16>(channel(c.alpha), 1)));
        if (run.attributes.kern != 0 && std::isfinite(run.attributes.kern))
            add(pango_attr_letter_spacing_new(int(std::lround(std::clamp(run.attributes.kern, -1e4, 1e4) * kScale))));
        if (run.attributes.underline)
            add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (!run.attributes.kerning)
            add(pango_attr_font_features_new("kern 0"));
    }
    pango_layout_set_attributes(m_layout, attributes);
    pango_attr_list_unref(attributes);
    measure();
}

TextLayout::~TextLayout()
{
    g_object_unref(m_layout);
}

int TextLayout::utf16IndexForByte(int byteOffset) const
{
    const int last = int(m_byteToUtf16.size()) - 1;
    return m_byteToUtf16[size_t(std::clamp(byteOffset, 0, last))];
}

int TextLayout::byteForUtf16Index(int index) const
{
    const int last = int(m_utf16ToByte.size()) - 1;
    return m_utf16ToByte[size_t(std::clamp(index, 0, last))];
}

void TextLayout::measure()
{
    m_lines.clear();
    m_glyphs.clear();
    m_usedRect = Rect::zero();
    if (m_text.length() == 0)
        return;
    const bool unlimited = pango_layout_get_width(m_layout) < 0;
    PangoRectangle layoutLogical;
    pango_layout_get_extents(m_layout, nullptr, &layoutLogical);

    PangoLayoutIter *iter = pango_layout_get_iter(m_layout);
    bool first = true;
    do {
        PangoLayoutLine *line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle ink, logical;
        pango_layout_iter_get_line_extents(iter, &ink, &logical);
        LineFragment fragment;
        fragment.usedRect = fromPango(logical);
        fragment.inkRect = fromPango(ink);
        fragment.baseline = pango_layout_iter_get_baseline(iter) / kScale;
        const double width = unlimited ? layoutLogical.width / kScale : m_width;
        fragment.rect = {0, fragment.usedRect.origin.y, width, fragment.usedRect.size.height};
        fragment.start = utf16IndexForByte(line->start_index);
        fragment.length = 0; // completed below from the next line's start
        if (!m_lines.empty())
            m_lines.back().length = fragment.start - m_lines.back().start;
        m_lines.push_back(fragment);
        if (first) {
            m_usedRect = fragment.usedRect;
        } else {
            const Rect &u = fragment.usedRect;
            const double x0 = std::min(m_usedRect.origin.x, u.origin.x), y0 = std::min(m_usedRect.origin.y, u.origin.y);
            const double x1 = std::max(m_usedRect.origin.x + m_usedRect.size.width, u.origin.x + u.size.width);
            const double y1 = std::max(m_usedRect.origin.y + m_usedRect.size.height, u.origin.y + u.size.height);
            m_usedRect = {x0, y0, x1 - x0, y1 - y0};
        }
        first = false;
    } while (pango_layout_iter_next_line(iter));
    m_lines.back().length = m_text.length() - m_lines.back().start;
    pango_layout_iter_free(iter);

    iter = pango_layout_get_iter(m_layout);
    std::vector<int> clusterStarts;
    do {
        PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter);
        if (!run)
            continue; // the end of a line
        PangoRectangle runLogical, lineLogical;
        pango_layout_iter_get_run_extents(iter, nullptr, &runLogical);
        pango_layout_iter_get_line_extents(iter, nullptr, &lineLogical);
        const double baseline = pango_layout_iter_get_baseline(iter) / kScale;
        const PangoGlyphString *glyphs = run->glyphs;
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
            if (i > 0 && glyphs->log_clusters[i - 1] == cluster && !m_glyphs.empty()) {
                m_glyphs.back().rect.size.width += advance;
                x += advance;
                continue;
            }
            const auto next = std::upper_bound(clusterStarts.begin(), clusterStarts.end(), cluster);
            const int clusterEnd = next == clusterStarts.end() ? itemEnd - itemStart : std::min(*next, itemEnd - itemStart);
            GlyphBox box;
            box.characterIndex = utf16IndexForByte(itemStart + cluster);
            box.characterLength = utf16IndexForByte(itemStart + clusterEnd) - box.characterIndex;
            box.rect = {x, lineLogical.y / kScale, advance, lineLogical.height / kScale};
            box.origin = {x + info.geometry.x_offset / kScale, baseline + info.geometry.y_offset / kScale};
            m_glyphs.push_back(box);
            x += advance;
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
}

std::vector<Rect> TextLayout::rectsForCharacterRange(int start, int length) const
{
    std::vector<Rect> rects;
    const int begin = std::clamp(start, 0, m_text.length());
    const int end = int(std::clamp<qint64>(qint64(begin) + std::max(length, 0), begin, m_text.length()));
    if (begin == end)
        return rects;
    const int beginByte = byteForUtf16Index(begin), endByte = byteForUtf16Index(end);
    PangoLayoutIter *iter = pango_layout_get_iter(m_layout);
    do {
        PangoLayoutLine *line = pango_layout_iter_get_line_readonly(iter);
        if (line->start_index >= endByte || line->start_index + line->length < beginByte)
            continue;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int *ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, beginByte, endByte, &ranges, &count);
        for (int i = 0; i < count; ++i) {
            const double x0 = ranges[2 * i] / kScale, x1 = ranges[2 * i + 1] / kScale;
            if (x1 > x0)
                rects.push_back({x0, logical.y / kScale, x1 - x0, logical.height / kScale});
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

BezierPath TextLayout::outlinePath(Point topLeft) const
{
    BezierPath out;
    if (m_text.length() == 0)
        return out;
    const AffineTransform toModel(1, 0, 0, -1, topLeft.x, topLeft.y);
    cairo_surface_t *surface = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
    cairo_t *cr = cairo_create(surface);
    PangoLayoutIter *iter = pango_layout_get_iter(m_layout);
    do {
        PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter);
        if (!run)
            continue;
        PangoRectangle runLogical;
        pango_layout_iter_get_run_extents(iter, nullptr, &runLogical);
        const double baseline = pango_layout_iter_get_baseline(iter) / kScale;
        cairo_scaled_font_t *font = run->item->analysis.font
                                        ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font))
                                        : nullptr;
        double x = runLogical.x / kScale;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo &info = run->glyphs->glyphs[i];
            const Point origin(x + info.geometry.x_offset / kScale, baseline + info.geometry.y_offset / kScale);
            x += info.geometry.width / kScale;
            out.moveTo(toModel.apply(origin));
            if (!font || (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || info.glyph == PANGO_GLYPH_EMPTY)
                continue;
            cairo_new_path(cr);
            cairo_set_scaled_font(cr, font);
            const cairo_glyph_t glyph{info.glyph, origin.x, origin.y};
            cairo_glyph_path(cr, &glyph, 1);
            cairo_path_t *path = cairo_copy_path(cr);
            if (path->status == CAIRO_STATUS_SUCCESS)
                out.append(BezierPath::fromCairoPath(path).transformed(toModel));
            cairo_path_destroy(path);
        }
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

void TextLayout::draw(DrawingContext &context, Point topLeft) const
{
    if (m_text.length() == 0 || !std::isfinite(topLeft.x) || !std::isfinite(topLeft.y))
        return;
    context.drawCustom([this, topLeft](cairo_t *cr) {
        cairo_save(cr);
        // Pango lays out y-down from the top-left corner.
        cairo_translate(cr, topLeft.x, topLeft.y);
        cairo_scale(cr, 1, -1);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, m_layout);
        cairo_restore(cr);
    });
}

int TextLayout::characterIndexAtPoint(Point p) const
{
    if (m_text.length() == 0)
        return -1;
    const double limit = 1e6;
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(m_layout, int(std::lround(std::clamp(p.x, -limit, limit) * kScale)),
                             int(std::lround(std::clamp(p.y, -limit, limit) * kScale)), &index, &trailing);
    return std::min(utf16IndexForByte(index), m_text.length() - 1);
}

} // namespace qm
