/*
 * Turns the text operations of a PDF content stream into attributed text and then into a text
 * layer. beginText opens the text, the append methods add strings, gaps and line breaks with
 * attributes from the current graphics state, and endText trims, styles and places the result
 * before handing it to the content. Once endText has taken the text, the append methods do nothing
 * until the next beginText. Widths of character pairs and spaces are measured by laying out text
 * and kept in one mutex-guarded cache that all builders share.
 */
#include "import/pdf/QMPDFTextBuilder.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFGraphicsState.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFTextLayer.h"
#include "import/pdf/QMPDFTextState.h"
#include "import/pdf/QMPDFUnicodeMap.h"
#include "platform/AttributedString.h"
#include "platform/TextLayout.h"

namespace {

// Kerning is measured at this size and kept per point, so small sizes keep their precision.
constexpr double kKerningMeasureSize = 100;
// Fonts whose pairs are kept; more start the cache afresh.
constexpr size_t kMaxKerningFonts = 256;

// Counts pairs that were laid out, not those found in the cache. Atomic because the increment
// happens outside the cache's mutex.
std::atomic<long> pdfKerningMeasurements{0};

// Keyed by font name, then by pair. The values are per point of font size, so one entry serves a
// font at any size.
struct PDFKerningCache {
    std::mutex mutex;
    std::unordered_map<QString, std::unordered_map<QString, double>> fonts;
};

PDFKerningCache &pdfKerningCache()
{
    static PDFKerningCache cache;
    return cache;
}

bool isPDFTextSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x00A0) || c.isSpace();
}

// The paragraph (line-break-ended) range holding index.
std::pair<int, int> pdfParagraphRange(const QString &text, int index)
{
    int start = index;
    while (start > 0 && text[start - 1] != QLatin1Char('\n'))
        --start;
    int end = index;
    while (end < text.size() && text[end] != QLatin1Char('\n'))
        ++end;
    // The range takes in the newline itself: in "ab\ncd" index 1 gives {0, 3}, while index 4 gives
    // {3, 5}, held to the text's size because no newline follows.
    return {start, std::min<int>(end + 1, int(text.size()))};
}

void setParagraphStyle(QMPDFTextAttributes &a, const QMPDFTextBuilder::ParagraphStyle &style)
{
    a.lineHeightMultiple = style.lineHeightMultiple;
    a.headIndent = style.headIndent;
    a.firstLineHeadIndent = style.firstLineHeadIndent;
}

} // namespace

QMPDFTextBuilder::QMPDFTextBuilder(QMPDFContent &content) : m_content(content) {}

QMPDFTextBuilder::~QMPDFTextBuilder() = default;

void QMPDFTextBuilder::beginText()
{
    m_text = QMPDFAttributedText();
    m_pendingIndent = 0;
    // Later text moves may change the state's baseline, so the one in force at the start is kept
    // for endText to place the whole layer with.
    m_runBaseline = m_content.graphicsState()->text()->baselineTransform();
}

std::optional<QString> QMPDFTextBuilder::decodeString(const QByteArray &data) const
{
    const auto &map = m_content.graphicsState()->text()->unicodeMap();
    std::optional<QString> text = map ? map->stringFromData(data) : std::nullopt;
    if (text) {
        *text = withLigaturesSpelledOut(*text);
        // Codes no map names come through as controls; they are no text and draw as boxes.
        text->removeIf([](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); });
    }
    return text;
}

QString QMPDFTextBuilder::withLigaturesSpelledOut(const QString &text)
{
    // ff, fi, fl, ffi, ffl, long st, st: few fonts have these, and the letters edit as text.
    QString spelled;
    for (QChar c : text) {
        // The decomposition can be longer than the character: U+FB03 becomes the three letters f,
        // f, i.
        if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06)
            spelled += c.decomposition();
        else
            spelled += c;
    }
    return spelled;
}

void QMPDFTextBuilder::appendString(const std::optional<QString> &string)
{
    if (!string || string->isEmpty() || !m_text)
        return;
    // Text without a usable font or size (no Tf yet, Tf 0) makes nothing.
    std::shared_ptr<QMPDFTextState> e = m_content.graphicsState()->finalizeTextState();
    if (!e)
        return;
    const QMPDFGraphicsState &state = *m_content.graphicsState();
    QMPDFTextAttributes a;
    a.font = *e->font();
    // The sign of the stroke width tells the two cases apart: negative for text that is filled as
    // well as stroked, positive for stroke alone.
    double sign = 1;
    const QMPDFPaint &fill = *state.fill();
    std::optional<qm::Color> fillColor = fill.solidColor() ? fill.solidColor()->color() : std::nullopt;
    if (e->isFilled() && fillColor) {
        a.foregroundColor = fillColor->withAlpha(fillColor->alpha * fill.opacity());
        sign = -1;
    } else {
        // Text without a solid fill still gets a foreground colour, the colour space's default or
        // else black, but at alpha 0, so its characters stay in the text without a visible fill.
        std::optional<QMPDFColor> base = fill.colorSpace() ? fill.colorSpace()->defaultColor() : std::nullopt;
        std::optional<qm::Color> color = base ? base->color() : std::nullopt;
        a.foregroundColor = color.value_or(qm::Color{0, 0, 0, 1}).withAlpha(0);
    }
    const QMPDFPaint &stroke = *state.stroke();
    std::optional<qm::Color> strokeColor = stroke.solidColor() ? stroke.solidColor()->color() : std::nullopt;
    if (e->isStroked() && strokeColor) {
        a.strokeColor = strokeColor->withAlpha(strokeColor->alpha * stroke.opacity());
        // On the page, as the font's size is: the line width is in user space.
        a.strokeWidth = sign * state.lineWidth() * m_content.currentScale();
    }
    if (e->rise() != 0 && std::isfinite(e->rise()))
        a.baselineOffset = e->rise();
    if (e->characterSpacing() != 0 && std::isfinite(e->characterSpacing()))
        a.kern = e->characterSpacing();
    // The expansion is the natural logarithm of the scale, so 1.5 becomes about 0.405. A scale of
    // 1 would give 0 and is left unset; zero and negative scales have no usable logarithm.
    if (e->horizontalScale() != 1 && e->horizontalScale() > 0 && std::isfinite(e->horizontalScale()))
        a.expansion = std::log(e->horizontalScale());
    QMPDFAttributedText piece;
    piece.append(*string, a);
    // Applied to the new piece before it joins m_text; applied to m_text, it would be added again
    // to the words already there.
    if (std::isfinite(e->wordSpacing()))
        addWordSpacing(piece, e->wordSpacing());
    // Must be read before the runs are appended, as the length is no longer 0 afterwards.
    const bool first = m_text->length() == 0;
    for (const QMPDFAttributedText::Run &run : piece.runs())
        m_text->append(piece.string().mid(run.start, run.length), run.attributes);
    // A gap before the first character waited for a character to indent.
    if (first && m_pendingIndent != 0) {
        expandFirstHeadIndent(*m_text, m_pendingIndent);
        m_pendingIndent = 0;
    }
}

void QMPDFTextBuilder::appendSpace(double amount)
{
    if (!m_text || !std::isfinite(amount))
        return;
    // Gaps before the first character add up in m_pendingIndent; later ones widen the kern of the
    // last character.
    if (m_text->length() == 0)
        m_pendingIndent += amount;
    else
        expandSpace(*m_text, amount, m_text->length());
}

void QMPDFTextBuilder::appendWordGap(double amount)
{
    if (!m_text || !std::isfinite(amount))
        return;
    std::shared_ptr<QMPDFTextState> e = m_content.graphicsState()->finalizeTextState();
    // At the start of the text or after white space no further space character is added, just the
    // gap.
    if (!e || m_text->length() == 0 || isPDFTextSpace(m_text->string().back())) {
        appendSpace(amount);
        return;
    }
    // The gap becomes a space, kerned so that the next word still starts where it was placed.
    const double space = spaceWidth(*e->font()) * e->horizontalScale();
    appendString(QStringLiteral(" "));
    // With a space 3 wide, a gap of 5 adds 2 to the space's kern and a gap of 2 adds -1.
    appendSpace(amount - space);
}

void QMPDFTextBuilder::appendNewLine()
{
    if (!m_text)
        return;
    appendString(QStringLiteral("\n"));
    // Without a usable font appendString adds nothing; a line that got no break is then not styled
    // as a finished paragraph.
    if (m_text->length() == 0 || m_text->string().back() != QLatin1Char('\n'))
        return;
    ParagraphStyle style;
    // A style from setLeading takes precedence over the text state's own leading.
    if (m_paragraphStyle) {
        style = *m_paragraphStyle;
    } else if (std::shared_ptr<QMPDFTextState> e = m_content.graphicsState()->finalizeTextState()) {
        // Without a line move the leading is a length: it becomes a multiple of the line height.
        style.lineHeightMultiple = lineHeightMultiple(e->leading(), e->font());
    }
    // The last character is the new line break, so the last paragraph is the line it has just
    // ended.
    applyLastParagraph(*m_text, style);
}

void QMPDFTextBuilder::setLeading(double leading, double indent)
{
    std::optional<ParagraphStyle> previous = m_paragraphStyle;
    const QMPDFTextState &t = *m_content.graphicsState()->text();
    const qm::Size matrix = t.matrixScale();
    std::shared_ptr<QMPDFTextState> e = m_content.graphicsState()->finalizeTextState();
    ParagraphStyle style;
    style.lineHeightMultiple = lineHeightMultiple(leading * matrix.height, e ? e->font() : std::nullopt);
    // Indents add up from call to call: at a matrix width of 2, indents of 5 and then -2 give head
    // indents of 10 and then 6. A sum that is not finite starts again from 0.
    double headIndent = indent * matrix.width + (previous ? previous->headIndent : 0);
    style.headIndent = std::isfinite(headIndent) ? headIndent : 0;
    m_paragraphStyle = style;
}

double QMPDFTextBuilder::lineHeightMultiple(double leading, const std::optional<qm::Font> &font)
{
    // A leading of 18 over a line height of 12 gives 1.5. Without a font the height is 0 and the
    // quotient is not finite, so the result is 1, as it is for a zero or negative leading.
    double lineHeight = font ? font->metrics().lineHeight : 0;
    double multiple = leading / lineHeight;
    return std::isfinite(multiple) && multiple > 0 ? multiple : 1;
}

void QMPDFTextBuilder::endText()
{
    if (!m_text)
        return;
    // Taken out and reset first, so that the early returns below also leave no open text behind.
    QMPDFAttributedText t = std::move(*m_text);
    m_text.reset();
    trimWhitespace(t, true);
    if (t.length() == 0)
        return;
    // The last line may have had no appendNewLine after it, so its paragraph style is set here.
    if (m_paragraphStyle)
        applyLastParagraph(t, *m_paragraphStyle);
    addShadow(t, m_content.shadow());
    removeDefaultKerning(t, 0.00005);
    QMPDFTextState &state = *m_content.graphicsState()->text();
    const std::optional<qm::AffineTransform> current = state.baselineTransform();
    // The starting baseline is put in just for finalizeTextState and the current one restored
    // right after, so the text state itself keeps its position. If beginText found no baseline,
    // the current one serves.
    state.setBaselineTransform(m_runBaseline ? m_runBaseline : current);
    std::shared_ptr<QMPDFTextState> e = m_content.graphicsState()->finalizeTextState();
    state.setBaselineTransform(current);
    if (!e || !e->baselineTransform())
        return;
    qm::AffineTransform transform = *e->baselineTransform();
    // One line draws its first-line indent as a move of the layer.
    const double indent = t.attributesAt(0).firstLineHeadIndent + t.attributesAt(0).headIndent;
    // Text of several lines keeps its indents as paragraph attributes. For a single line they are
    // cleared once the transform holds them, or the indent would count twice.
    if (indent != 0 && !t.string().contains(QLatin1Char('\n'))) {
        transform = transform.translated(indent, 0);
        t.modifyAttributes(0, t.length(), [](QMPDFTextAttributes &a) { a.firstLineHeadIndent = a.headIndent = 0; });
    }
    auto layer = QMPDFTextLayer::layer();
    layer->setText(std::move(t));
    layer->setTransformation(transform);
    // Text can be drawn, used as a clip, or both. The layer is added before the clip group begins,
    // so it does not become part of the group it clips.
    if (e->isFilled() || e->isStroked())
        m_content.addLayer(layer);
    if (e->isClipped())
        m_content.beginGroupWithClip(layer);
}

QMPDFTextBuilder::FontEntry QMPDFTextBuilder::fontEntry(const QMPDFObject &dictionary,
                                                        const std::function<FontEntry()> &make)
{
    // Fonts are found by the dictionary's address, not its contents. An object that is not a
    // dictionary has no key, and its entry is made anew at each call.
    const void *key = dictionary.isDictionary() ? static_cast<const void *>(&dictionary.toDictionary()) : nullptr;
    if (key) {
        auto it = m_fonts.find(key);
        if (it != m_fonts.end())
            return it->second.second;
    }
    FontEntry entry = make();
    // A full cache keeps the entries it has; further fonts are made but not stored.
    if (key && m_fonts.size() < kMaxCachedFonts)
        m_fonts.emplace(key, std::make_pair(dictionary, entry));
    return entry;
}

// In "ab cd " the b and the d take the amount. The end of the text also ends a word, but a tab or
// no-break space inside one does not, although both are skipped ahead of a word.
void QMPDFTextBuilder::addWordSpacing(QMPDFAttributedText &text, double amount)
{
    if (text.length() == 0 || amount == 0)
        return;
    // The last character of every word, up to each space, takes the amount.
    const QString &s = text.string();
    std::vector<bool> wordEnds(size_t(s.size()), false);
    int i = 0;
    while (i < s.size()) {
        while (i < s.size() && isPDFTextSpace(s[i]))
            ++i;
        if (i >= s.size())
            break;
        while (i < s.size() && s[i] != QLatin1Char(' '))
            ++i;
        // s[i] was not white space when the loop above began, so i has moved at least one step and
        // i - 1 is a valid index.
        wordEnds[size_t(i - 1)] = true;
    }
    text.mapCharacters([&](int index, QMPDFTextAttributes &a) {
        if (wordEnds[size_t(index)])
            a.kern = a.kern.value_or(0) + amount;
    });
}

// The index is the number of characters ahead of the gap: the character before it takes the amount
// as kern, index 0 turns it into an indent, and an index past the end is ignored.
void QMPDFTextBuilder::expandSpace(QMPDFAttributedText &text, double amount, int index)
{
    if (index > text.length())
        return;
    if (index < 1) {
        expandFirstHeadIndent(text, amount);
        return;
    }
    if (amount == 0)
        return;
    text.modifyAttributes(index - 1, 1, [amount](QMPDFTextAttributes &a) { a.kern = a.kern.value_or(0) + amount; });
}

void QMPDFTextBuilder::expandFirstHeadIndent(QMPDFAttributedText &text, double amount)
{
    if (text.length() == 0)
        return;
    auto [start, end] = pdfParagraphRange(text.string(), 0);
    // The first character's indent is the base for the whole paragraph, which therefore ends up
    // with a single value.
    const double indent = text.attributesAt(0).firstLineHeadIndent + amount;
    text.modifyAttributes(start, end - start, [indent](QMPDFTextAttributes &a) { a.firstLineHeadIndent = indent; });
}

void QMPDFTextBuilder::applyLastParagraph(QMPDFAttributedText &text, const ParagraphStyle &style)
{
    if (text.length() == 0)
        return;
    auto [start, end] = pdfParagraphRange(text.string(), text.length() - 1);
    // The first paragraph keeps the indent its first gap gave it.
    ParagraphStyle applied = style;
    if (start == 0)
        applied.firstLineHeadIndent = text.attributesAt(0).firstLineHeadIndent;
    text.modifyAttributes(start, end - start, [&applied](QMPDFTextAttributes &a) { setParagraphStyle(a, applied); });
}

// Compares the kern k of a character with the font's own kerning d for it and its successor. With
// d = -0.5, a k of -0.5 is removed, a k of -0.2 becomes 0.3, and no kern becomes an explicit 0.
// Text longer than kMaxKernedLength keeps its kerns, as an uncached pair costs two layouts.
void QMPDFTextBuilder::removeDefaultKerning(QMPDFAttributedText &text, double tolerance)
{
    if (text.length() > kMaxKernedLength)
        return;
    const QString s = text.string();
    const int last = text.length() - 1;
    text.mapCharacters([&](int i, QMPDFTextAttributes &a) {
        // The last character has no successor to form a pair with and keeps its kern.
        if (i >= last)
            return;
        const double k = a.kern.value_or(0);
        const double d = kerningOfString(s.mid(i, 2), a.font);
        // The tolerance scales with the font: 0.00005 at 12 points allows a difference of 0.0006.
        if (std::abs(k - d) > a.font.pointSize() * tolerance)
            a.kern = k != 0 ? k - d : 0.0;
        else
            a.kern.reset();
    });
}

void QMPDFTextBuilder::addShadow(QMPDFAttributedText &text, const std::optional<qm::Shadow> &shadow)
{
    text.modifyAttributes(0, text.length(), [&shadow](QMPDFTextAttributes &a) { a.shadow = shadow; });
}

// Trims the end of the text; leading white space stays.
void QMPDFTextBuilder::trimWhitespace(QMPDFAttributedText &text, bool includingNewLines)
{
    int end = text.length();
    while (end > 0) {
        QChar c = text.string()[end - 1];
        bool newLine = c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029);
        // Line breaks also pass isPDFTextSpace, so they are told apart first; otherwise they would
        // be trimmed even when includingNewLines is false.
        if (newLine ? !includingNewLines : !isPDFTextSpace(c))
            break;
        --end;
    }
    text.truncate(end);
}

double QMPDFTextBuilder::spaceWidth(const qm::Font &font)
{
    PDFKerningCache &cache = pdfKerningCache();
    // Kept beside the font's pairs under a key no pair has.
    const QString key = QStringLiteral(" ");
    const QString name = font.fontName();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto f = cache.fonts.find(name);
        if (f != cache.fonts.end()) {
            auto p = f->second.find(key);
            if (p != f->second.end())
                return p->second * font.pointSize();
        }
    }
    qm::TextAttributes plain;
    plain.font = font.withSize(kKerningMeasureSize);
    plain.kerning = false;
    const double spaced = qm::TextLayout(qm::AttributedString(QStringLiteral("x x"), plain)).usedRect().width();
    const double joined = qm::TextLayout(qm::AttributedString(QStringLiteral("xx"), plain)).usedRect().width();
    // Widths of 150 and 122 at size 100 give 0.28 per point, which makes a space 3.36 wide at 12
    // points.
    double perPoint = (spaced - joined) / kKerningMeasureSize;
    // A quarter of the font size stands in for a width that is negative or not finite, and is
    // cached like a measured one.
    if (!std::isfinite(perPoint) || perPoint < 0)
        perPoint = 0.25;
    // The lock is not held during layout, so two threads may measure the same font at once; the
    // later one just stores its value over the earlier.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.fonts.size() >= kMaxKerningFonts && !cache.fonts.count(name))
        cache.fonts.clear();
    cache.fonts[name][key] = perPoint;
    return perPoint * font.pointSize();
}

double QMPDFTextBuilder::kerningOfString(const QString &pair, const qm::Font &font)
{
    // Two UTF-16 units, as removeDefaultKerning cuts them; a one-character string could also
    // collide with the key spaceWidth uses.
    Q_ASSERT_X(pair.size() == 2, "kerningOfString", "string.length == 2");
    PDFKerningCache &cache = pdfKerningCache();
    const QString name = font.fontName();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto f = cache.fonts.find(name);
        if (f != cache.fonts.end()) {
            auto p = f->second.find(pair);
            if (p != f->second.end())
                return p->second * font.pointSize();
        }
    }
    const qm::Font measured = font.withSize(kKerningMeasureSize);
    qm::TextAttributes kerned;
    kerned.font = measured;
    qm::TextAttributes unkerned = kerned;
    unkerned.kerning = false;
    const double width = qm::TextLayout(qm::AttributedString(pair, kerned)).usedRect().width();
    const double plain = qm::TextLayout(qm::AttributedString(pair, unkerned)).usedRect().width();
    ++pdfKerningMeasurements;
    // A pair 118 wide with kerning and 122 without gives -0.04 per point, or -0.48 at 12 points.
    double perPoint = (width - plain) / kKerningMeasureSize;
    if (!std::isfinite(perPoint))
        perPoint = 0;
    std::lock_guard<std::mutex> lock(cache.mutex);
    // A new font arriving at a full cache empties it altogether; a font already held does not.
    if (cache.fonts.size() >= kMaxKerningFonts && !cache.fonts.count(name))
        cache.fonts.clear();
    // The reference is taken after the possible clear above, which would have left it dangling.
    auto &pairs = cache.fonts[name];
    // Starts this font's pairs afresh and leaves other fonts alone. Its space width is in the same
    // map, so spaceWidth measures it again when next asked.
    if (pairs.size() >= kMaxCachedPairs)
        pairs.clear();
    pairs[pair] = perPoint;
    return perPoint * font.pointSize();
}

long QMPDFTextBuilder::kerningMeasurements()
{
    return pdfKerningMeasurements;
}
