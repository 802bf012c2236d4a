// Text layers: a rectangle showing the layer's text in the font, size, colour and alignment
// its engine data names, sized and placed so that the laid-out text covers the layer, with the
// layer's drop shadow on the text.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "graphics/QMRectangle.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopItem.h"
#include "import/psd/QMPhotoshopLayer.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMNullItem.h"
#include "platform/TextLayout.h"

namespace {

// A forward scanner over the engine data text, reading the way the format's writer spaces it.
class EngineDataScanner {
public:
    explicit EngineDataScanner(const QString &text) : m_text(text) {}

    void rewind() { m_position = 0; }
    // Moves to the next occurrence of the key, or to the end when there is none.
    void scanTo(const QString &key)
    {
        const qsizetype found = m_text.indexOf(key, m_position);
        m_position = found < 0 ? m_text.size() : found;
    }
    void stepOver(const QString &key)
    {
        if (m_text.mid(m_position, key.size()) == key)
            m_position += key.size();
    }
    template <class Stop>
    void skipUntil(Stop stop)
    {
        while (m_position < m_text.size() && !stop(m_text[m_position]))
            ++m_position;
    }
    void skipToWhiteSpace() { skipUntil([](QChar c) { return c.isSpace(); }); }
    void skipToDigit() { skipUntil([](QChar c) { return c >= u'0' && c <= u'9'; }); }

    // A decimal number after white space: sign, digits, fraction and exponent.
    std::optional<double> scanNumber(bool integer = false)
    {
        skipUntil([](QChar c) { return !c.isSpace(); });
        qsizetype end = m_position;
        const auto digits = [&] {
            const qsizetype start = end;
            while (end < m_text.size() && m_text[end] >= u'0' && m_text[end] <= u'9')
                ++end;
            return end > start;
        };
        if (end < m_text.size() && (m_text[end] == u'-' || m_text[end] == u'+'))
            ++end;
        bool any = digits();
        if (!integer && end < m_text.size() && m_text[end] == u'.') {
            ++end;
            any = digits() || any;
        }
        if (!any)
            return std::nullopt;
        if (!integer && end + 1 < m_text.size() && (m_text[end] == u'e' || m_text[end] == u'E')) {
            qsizetype exponent = end + 1;
            if (m_text[exponent] == u'-' || m_text[exponent] == u'+')
                ++exponent;
            if (exponent < m_text.size() && m_text[exponent] >= u'0' && m_text[exponent] <= u'9') {
                end = exponent;
                digits();
            }
        }
        bool ok = false;
        const double value = m_text.mid(m_position, end - m_position).toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        m_position = end;
        return value;
    }
    std::optional<std::int64_t> scanInteger()
    {
        const auto value = scanNumber(true);
        if (!value || std::abs(*value) > 1e15)
            return std::nullopt;
        return std::int64_t(*value);
    }
    // Up to the stop character (or the end), which stays unread.
    QString scanUpTo(QChar stop)
    {
        const qsizetype start = m_position;
        skipUntil([stop](QChar c) { return c == stop; });
        return m_text.mid(start, m_position - start);
    }

private:
    const QString &m_text;
    qsizetype m_position = 0;
};

// The paragraph alignment of an engine data justification; none leaves the default.
std::optional<int> alignmentForJustification(std::int64_t justification)
{
    switch (justification) {
    case 0: case 3: return 0;
    case 1: return 1;
    case 2: return 2;
    default: return std::nullopt;
    }
}

} // namespace

QString QMPhotoshopLayer::stringFromEngineData(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    const auto byte = [&](qsizetype i) { return std::uint8_t(bytes[i]); };
    if (n == 2)
        return QString::fromLatin1(bytes.left(1));
    QString result;
    qsizetype run = 0;
    qsizetype i = 0;
    while (i + 2 < n) {
        if (byte(i) != '(' || byte(i + 1) != 0xFE || byte(i + 2) != 0xFF) {
            ++i;
            continue;
        }
        result += QString::fromLatin1(bytes.mid(run, i + 1 - run));
        // A backslash escapes the byte after it, so an escaped ")" does not end the string.
        qsizetype close = i + 4;
        while (close < n && byte(close) != ')') {
            if (byte(close) == '\\')
                ++close;
            ++close;
        }
        close = std::min(close, n);
        qsizetype end = close;
        if (end - 2 >= i + 3 && byte(end - 2) == 0x00 && byte(end - 1) == 0x0D)
            end -= 2;
        const QByteArray utf16 = bytes.mid(i + 3, end - (i + 3));
        for (qsizetype k = 0; k + 1 < utf16.size(); k += 2)
            result += QChar(char16_t((std::uint8_t(utf16[k]) << 8) | std::uint8_t(utf16[k + 1])));
        run = close;
        i = close + 1;
    }
    if (run < n - 1)
        result += QString::fromLatin1(bytes.mid(run, n - 1 - run));
    return result;
}

double QMPhotoshopLayer::textScale(const QMPhotoshopDictionary *typeTool)
{
    if (!typeTool)
        return 1;
    const auto entry = [&](const char *key) { return typeTool->value(QString::fromLatin1(key)).toDouble(); };
    const double xx = entry("xx"), xy = entry("xy"), yx = entry("yx"), yy = entry("yy");
    const double scale = (std::hypot(xx, xy) + std::hypot(yx, yy)) / 2;
    // A transform that is not there, or that cannot be meant (nothing drawn at all), scales nothing.
    return std::isfinite(scale) && scale > 1e-3 && scale < 1e3 ? scale : 1;
}

qm::Size QMPhotoshopLayer::boundingSizeOfText(const QMPathGraphic &graphic, double lineSpacing, bool isBoundedWidth)
{
    const double width = isBoundedWidth ? std::max(0.0, graphic.rectInShapeSpace().size.width)
                                        : qm::TextLayout::kUnlimitedWidth;
    const qm::TextLayout layout(graphic.attributedString(), width);
    const auto &lines = layout.lineFragments();
    const std::vector<qm::Rect> inks = layout.lineInkRects();
    // With a leading the lines' baselines lie that far apart, as the file's text engine sets
    // them; without one they keep the font's own spacing.
    qm::Rect ink = qm::Rect::null();
    for (std::size_t index = 0; index < lines.size() && index < inks.size(); ++index) {
        const qm::LineFragment &line = lines[index];
        if (inks[index].isEmpty())
            continue;
        double shift = 0;
        if (lineSpacing > 0)
            shift = lines.front().baseline + double(index) * lineSpacing - line.baseline;
        ink = ink.unionWith(inks[index].offsetBy(0, shift));
    }
    return ink.isNull() ? qm::Size() : ink.size;
}

std::shared_ptr<QMRectangle> QMPhotoshopLayer::textRectangleWithCanvas(QMGraphicCanvas *canvas,
                                                                       QMLibrary *library) const
{
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas);
    // As the other layers' shapes: the place is in y-up document space.
    rectangle->setAnchor(qm::Point());
    rectangle->setX(0);
    rectangle->setY(0);
    rectangle->setFill(QMNullItem::nullItem());
    rectangle->setStrokeColor(QMNullItem::nullItem());
    rectangle->setName(m_name);

    auto typeTool = information("TySh").dictionary();
    if (!typeTool)
        typeTool = information("tySh").dictionary();
    const auto textData = typeTool ? typeTool->value(QStringLiteral("textData")).descriptor() : nullptr;
    const auto textItem = textData ? textData->item(QStringLiteral("Txt ")) : nullptr;
    QString text = textItem ? textItem->textValue() : QString();
    text.replace(QChar(3), QChar(u'\n'));
    text.remove(QChar(0));
    rectangle->setText(text);

    const auto engineItem = textData ? textData->item(QStringLiteral("EngineData")) : nullptr;
    const QMPhotoshopValue engineBytes = engineItem ? engineItem->value(QStringLiteral("data")) : QMPhotoshopValue();
    const QString engineData =
        stringFromEngineData(engineBytes.get<QByteArray>() ? *engineBytes.get<QByteArray>() : QByteArray());
    EngineDataScanner scanner(engineData);
    scanner.scanTo(QStringLiteral("/Justification"));
    scanner.skipToWhiteSpace();
    if (const auto justification = scanner.scanInteger())
        if (const auto alignment = alignmentForJustification(*justification))
            rectangle->setHorizontalAlignment(*alignment);
    scanner.scanTo(QStringLiteral("/Font"));
    scanner.skipToWhiteSpace();
    // A negative index counts as the first font.
    const std::int64_t fontIndex = std::max<std::int64_t>(0, scanner.scanInteger().value_or(0));
    scanner.scanTo(QStringLiteral("/FontSize "));
    scanner.skipToWhiteSpace();
    // Sizes are those of the type tool's own space; the layer's transform scales them.
    const double scale = textScale(typeTool.get());
    if (const auto size = scanner.scanNumber())
        rectangle->setFontSize(*size * scale);
    scanner.scanTo(QStringLiteral("/Leading"));
    scanner.skipToWhiteSpace();
    const double leading = scanner.scanNumber().value_or(0) * scale;

    scanner.rewind();
    scanner.scanTo(QStringLiteral("/FillColor"));
    scanner.scanTo(QStringLiteral("/Values"));
    scanner.skipToDigit();
    const auto readFour = [&scanner]() -> std::optional<std::array<double, 4>> {
        std::array<double, 4> values{};
        for (double &value : values) {
            const auto number = scanner.scanNumber();
            if (!number)
                return std::nullopt;
            value = *number;
        }
        return values;
    };
    if (const auto values = readFour()) {
        const qm::Color color = qm::Color::rgb(std::clamp((*values)[1], 0.0, 1.0), std::clamp((*values)[2], 0.0, 1.0),
                                               std::clamp((*values)[3], 0.0, 1.0), 1.0);
        QMLibraryItemPtr libraryColor = QMColor::colorWithName(m_name + QStringLiteral("Color"), color, nullptr);
        libraryColor = libraryColor->importedToLibrary(library);
        if (libraryColor)
            rectangle->setFontColor(libraryColor);
    }
    double boxWidth = 0, boxHeight = 0;
    scanner.scanTo(QStringLiteral("/BoxBounds"));
    scanner.skipToDigit();
    if (const auto box = readFour()) {
        boxWidth = (*box)[2] * scale;
        boxHeight = (*box)[3] * scale;
    } else {
        scanner.rewind();
    }
    scanner.scanTo(QStringLiteral("/FontSet"));
    // Past the end the search stays at the end, so a large index ends there too.
    for (std::int64_t index = 0; index <= fontIndex && index <= engineData.size(); ++index) {
        scanner.scanTo(QStringLiteral("/Name"));
        scanner.stepOver(QStringLiteral("/Name"));
    }
    scanner.scanTo(QStringLiteral("("));
    scanner.skipUntil([](QChar c) { return c.isLetterOrNumber(); });
    const QString fontName = scanner.scanUpTo(QChar(u')'));
    if (!fontName.isEmpty()) {
        for (const auto &font : QMFont::allFonts())
            if (font->fontName() == fontName) {
                rectangle->setFont(font);
                break;
            }
    }

    const auto outline = rectangle->textBezierPathForConversion();
    if (text.isEmpty() || !outline || outline->drawnBounds().isNull())
        return rectangle;

    const double layerWidth = double(width()), layerHeight = double(height());
    if (boxWidth > 0) {
        // The box's width as the file gives it may wrap differently here: widen it a little
        // while the measured text does not match the layer's size.
        const auto differs = [&](qm::Size size) {
            return std::abs(size.width - layerWidth) > 2 || std::abs(size.height - layerHeight) > 2;
        };
        rectangle->setWidth(boxWidth);
        qm::Size measured = boundingSizeOfText(*rectangle, leading, true);
        for (int extra = 0; extra < 10 && differs(measured); ++extra) {
            rectangle->setWidth(boxWidth + extra);
            measured = boundingSizeOfText(*rectangle, leading, true);
        }
        if (differs(measured))
            rectangle->setWidth(boxWidth);
        rectangle->setHeight(boxHeight);
    } else {
        rectangle->setHeight(layerHeight);
        rectangle->setWidth(layerWidth + 100);
    }

    const double documentHeight = m_documentSize.height;
    rectangle->setY(documentHeight - double(m_dimensions.bottom));
    const auto placed = rectangle->textBezierPathForConversion();
    const qm::Rect ink = placed ? placed->drawnBounds() : qm::Rect();
    // The top of the outline meets the layer's top, its left edge the layer's left.
    rectangle->setHeight(rectangle->height() + (documentHeight - double(m_dimensions.top)) - ink.maxY());
    rectangle->setX(double(m_dimensions.left) - (ink.minX() - rectangle->x()) + 1);
    rectangle->setWidth(std::max(boxWidth, rectangle->width()));

    // Grow downwards to hold every line.
    const qm::TextLayout layout(rectangle->attributedString(), std::max(0.0, rectangle->width()));
    const double extra = std::max(0.0, layout.usedRect().size.height - rectangle->height());
    rectangle->setHeight(rectangle->height() + extra);
    rectangle->setY(rectangle->y() - extra);

    rectangle->setY(std::floor(rectangle->y()) + rectangle->anchorY());
    rectangle->setHeight(std::ceil(rectangle->height()));
    rectangle->setTextOuterShadow(getDropShadowForLibrary(library));
    return rectangle;
}
