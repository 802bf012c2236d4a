/*
 * Lays out attributed text with Pango and answers questions about its geometry in UTF-16 indices.
 * The constructor encodes the text as UTF-8 with index maps both ways, describes it to the text
 * module as byte runs, and measures the result once into lines and glyph boxes. Later queries go
 * back to the module's layout handle and convert offsets through the same maps. Without the module
 * the handle stays null, and the queries give an empty or fixed answer instead.
 */
#include "platform/TextLayout.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/DrawingContext.h"
#include "platform/TextModule.h"

namespace qm {

namespace {

// Pango measures in 1/1024 pt.
constexpr double kScale = 1024;
// At the limit the text takes 3 * 268,435,456 = 805,306,368 bytes, which still fits an int.
constexpr int kMaxLength = 1 << 28; // UTF-16 units; at most 3 bytes each in UTF-8

Rect rectOf(const double r[4])
{
    return {r[0], r[1], r[2], r[3]};
}

// UTF-8 for Pango with both index maps. Lone surrogates and NUL (which Pango refuses)
// become U+FFFD, so the maps stay exact.
std::string encode(const QString &text, std::vector<int> &byteToUtf16, std::vector<int> &utf16ToByte)
{
    std::string out;
    // A surrogate pair takes four bytes for two units, so three per unit is the worst case and the
    // string never has to grow.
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
        // Both halves of a pair map to the pair's first byte, and each byte of a character maps
        // back to its first unit. For "a" followed by U+1F600 the units give 0, 1, 1 and the end
        // 5; the bytes give 0, 1, 1, 1, 1 and the end 3.
        for (int k = 0; k < width; ++k)
            utf16ToByte[size_t(i + k)] = int(at);
        byteToUtf16.resize(out.size(), int(i));
        i += width;
    }
    // The end of the text has an entry in both maps, so an exclusive range end converts like any
    // other index.
    utf16ToByte[size_t(n)] = int(out.size());
    byteToUtf16.push_back(int(n));
    return out;
}

} // namespace

// A NaN width counts as unlimited and a negative one as zero.
TextLayout::TextLayout(const AttributedString &text, double containerWidth)
    : m_text(text), m_width(std::isnan(containerWidth) ? kUnlimitedWidth : std::max(containerWidth, 0.0))
{
    // Pango indexes bytes with int; text beyond that is laid out as nothing.
    if (m_text.length() > kMaxLength)
        m_text = AttributedString();
    // Encoding precedes the module check because the index conversions read the maps without
    // testing for emptiness, and they must work without a module too.
    const std::string utf8 = encode(m_text.string(), m_byteToUtf16, m_utf16ToByte);
    const TextModule *module = loadTextModule();
    if (!module)
        return;
    TextLayoutSpec spec;
    spec.utf8 = QByteArray(utf8.data(), qsizetype(utf8.size()));
    // Widths Pango cannot hold in its integer units are as good as unlimited.
    spec.width = m_width > 1e6 ? -1 : m_width;
    switch (m_text.alignment()) {
    case TextAlignment::Right: spec.alignment = TextModuleAlignment::Right; break;
    case TextAlignment::Center: spec.alignment = TextModuleAlignment::Center; break;
    case TextAlignment::Justified: spec.alignment = TextModuleAlignment::Justified; break;
    case TextAlignment::Left:
    case TextAlignment::Natural: spec.alignment = TextModuleAlignment::Left; break;
    }
    spec.runs.reserve(m_text.runs().size());
    for (const AttributedString::Run &run : m_text.runs()) {
        TextRunSpec &r = spec.runs.emplace_back();
        // Runs are counted in UTF-16 units but the module expects bytes, with the end exclusive.
        r.startByte = byteForUtf16Index(run.start);
        r.endByte = byteForUtf16Index(run.start + run.length);
        r.font = textFontSpec(run.attributes.font);
        const Color &c = run.attributes.color;
        r.color[0] = c.red;
        r.color[1] = c.green;
        r.color[2] = c.blue;
        r.color[3] = c.alpha;
        r.kern = run.attributes.kern;
        r.underline = run.attributes.underline;
        r.kerning = run.attributes.kerning;
    }
    m_module = module;
    m_layout = static_cast<PangoLayout *>(module->createLayout(spec));
    // Measuring needs the module, the handle and both maps, so it comes last.
    measure();
}

TextLayout::~TextLayout()
{
    // A handle exists only if the module was loaded, so m_module is not null here.
    if (m_layout)
        m_module->destroyLayout(m_layout);
}

// Offsets outside the text are clamped: a negative one gives the first index, one past the end
// gives the text's length.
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
    TextMeasureOut out;
    m_module->measure(m_layout, &out);
    bool first = true;
    for (const TextLineOut &line : out.lines) {
        LineFragment fragment;
        fragment.usedRect = rectOf(line.logical);
        fragment.baseline = line.baseline;
        // A container passed on as unlimited may have an infinite width, so its lines take the
        // width of the whole layout.
        const double width = out.unlimited ? out.layoutWidth : m_width;
        fragment.rect = {0, fragment.usedRect.origin.y, width, fragment.usedRect.size.height};
        fragment.start = utf16IndexForByte(line.startByte);
        fragment.length = 0; // completed below from the next line's start
        // A line ends where the next one starts, so its trailing spaces and line break belong to
        // it. Starts 0 and 6 in a text of 11 units give the lengths 6 and, after the loop, 5.
        if (!m_lines.empty())
            m_lines.back().length = fragment.start - m_lines.back().start;
        m_lines.push_back(fragment);
        // The first line seeds the union; starting from the zero rectangle would stretch it to the
        // origin.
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
    }
    if (!m_lines.empty())
        m_lines.back().length = m_text.length() - m_lines.back().start;
    m_glyphs.reserve(out.glyphs.size());
    for (const TextGlyphOut &glyph : out.glyphs) {
        GlyphBox box;
        box.characterIndex = utf16IndexForByte(glyph.startByte);
        // The difference is taken after conversion, so a cluster of one three-byte character has
        // length 1.
        box.characterLength = utf16IndexForByte(glyph.endByte) - box.characterIndex;
        box.rect = rectOf(glyph.rect);
        box.origin = {glyph.origin[0], glyph.origin[1]};
        m_glyphs.push_back(box);
    }
}

std::vector<Rect> TextLayout::lineInkRects() const
{
    std::vector<Rect> rects;
    if (m_text.length() == 0 || !m_layout)
        return rects;
    const std::vector<double> inks = m_module->lineInks(m_layout);
    // The module returns a flat list with four numbers per rectangle.
    for (size_t i = 0; i + 3 < inks.size(); i += 4)
        rects.push_back({inks[i], inks[i + 1], inks[i + 2], inks[i + 3]});
    return rects;
}

std::vector<Rect> TextLayout::rectsForCharacterRange(int start, int length) const
{
    std::vector<Rect> rects;
    const int begin = std::clamp(start, 0, m_text.length());
    // The sum is made in 64 bits so that a huge length cannot overflow: begin 5 with length
    // 2,147,483,647 in a text of 11 units ends at 11.
    const int end = int(std::clamp<qint64>(qint64(begin) + std::max(length, 0), begin, m_text.length()));
    if (begin == end)
        return rects;
    if (!m_layout)
        return rects;
    const std::vector<double> found = m_module->rangeRects(m_layout, byteForUtf16Index(begin), byteForUtf16Index(end));
    for (size_t i = 0; i + 3 < found.size(); i += 4)
        rects.push_back({found[i], found[i + 1], found[i + 2], found[i + 3]});
    return rects;
}

BezierPath TextLayout::outlinePath(Point topLeft) const
{
    BezierPath out;
    if (m_text.length() == 0 || !m_layout)
        return out;
    // Flips y and moves the corner: with topLeft at (10, 100), a baseline origin at (5, 12) lands
    // on (15, 88).
    const AffineTransform toModel(1, 0, 0, -1, topLeft.x, topLeft.y);
    for (const TextGlyphOutline &glyph : m_module->outlines(m_layout)) {
        out.moveTo(toModel.apply(Point(glyph.origin[0], glyph.origin[1])));
        if (glyph.path) {
            out.append(BezierPath::fromCairoPath(glyph.path).transformed(toModel));
            // The module passes ownership of the path, so it is freed here once its contours have
            // been appended.
            cairo_path_destroy(glyph.path);
        }
    }
    return out;
}

void TextLayout::draw(DrawingContext &context, Point topLeft) const
{
    // A non-finite translation would put the Cairo context into an error state, which sticks and
    // stops later drawing on it.
    if (m_text.length() == 0 || !m_layout || !std::isfinite(topLeft.x) || !std::isfinite(topLeft.y))
        return;
    context.drawCustom([this, topLeft](cairo_t *cr) {
        cairo_save(cr);
        // Pango lays out y-down from the top-left corner.
        cairo_translate(cr, topLeft.x, topLeft.y);
        cairo_scale(cr, 1, -1);
        // The module draws at the current point, which must be the layout's corner under the new
        // transform.
        cairo_move_to(cr, 0, 0);
        m_module->show(m_layout, cr);
        cairo_restore(cr);
    });
}

int TextLayout::characterIndexAtPoint(Point p) const
{
    if (m_text.length() == 0)
        return -1;
    if (!m_layout)
        return 0;
    // 1e6 pt becomes 1,024,000,000 Pango units, which fits an int, so the rounded value survives
    // the cast.
    const double limit = 1e6;
    const int index = m_module->byteAtPoint(m_layout, int(std::lround(std::clamp(p.x, -limit, limit) * kScale)),
                                            int(std::lround(std::clamp(p.y, -limit, limit) * kScale)));
    // The map's last entry is the text's length, one past the last character, so the result is
    // capped.
    return std::min(utf16IndexForByte(index), m_text.length() - 1);
}

} // namespace qm
