/*
 * Writes points, sizes and rectangles as brace-delimited text and reads them back. The writers
 * build on pair, so a rectangle is two pairs inside one more set of braces. The readers run a
 * Scanner from left to right through the same grammar and give a value only when the cursor
 * reaches the end of the text, so trailing characters reject the whole string.
 */
#include "platform/GeometryStrings.h"

#include <charconv>

#include "platform/NumberFormatter.h"

namespace qm {

namespace {

QString number(double v)
{
    return QString::fromStdString(NumberFormatter::shortest(v));
}

QString pair(double a, double b)
{
    return QLatin1Char('{') + number(a) + QLatin1String(", ") + number(b) + QLatin1Char('}');
}

// A cursor over the Latin-1 form of the text; non-Latin-1 characters never match.
class Scanner {
public:
    explicit Scanner(const QString &text) : m_text(text.toLatin1()) {}

    void skipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    bool accept(char c)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool number(double &out)
    {
        skipSpace();
        const char *begin = m_text.constData() + m_pos;
        const char *end = m_text.constData() + m_text.size();
        // from_chars ignores the locale and does not skip leading blanks, hence the skipSpace
        // above. On failure the cursor stays at the start of the number.
        auto [ptr, ec] = std::from_chars(begin, end, out);
        if (ec != std::errc() || ptr == begin)
            return false;
        m_pos += int(ptr - begin);
        return true;
    }
    bool pair(double &a, double &b)
    {
        return accept('{') && number(a) && accept(',') && number(b) && accept('}');
    }
    bool atEnd()
    {
        skipSpace();
        return m_pos == m_text.size();
    }

private:
    QByteArray m_text;
    int m_pos = 0;
};

} // namespace

QString stringFromPoint(Point p)
{
    return pair(p.x, p.y);
}

QString stringFromSize(Size s)
{
    return pair(s.width, s.height);
}

QString stringFromRect(const Rect &r)
{
    return QLatin1Char('{') + pair(r.origin.x, r.origin.y) + QLatin1String(", ")
           + pair(r.size.width, r.size.height) + QLatin1Char('}');
}

std::optional<Point> pointFromString(const QString &text)
{
    Scanner s(text);
    Point p;
    if (s.pair(p.x, p.y) && s.atEnd())
        return p;
    return std::nullopt;
}

std::optional<Size> sizeFromString(const QString &text)
{
    Scanner s(text);
    Size size;
    if (s.pair(size.width, size.height) && s.atEnd())
        return size;
    return std::nullopt;
}

std::optional<Rect> rectFromString(const QString &text)
{
    Scanner s(text);
    Rect r;
    // For "{{1, 2}, {3, 4}}" the outer braces and the middle comma are taken here and pair takes
    // "{1, 2}" and "{3, 4}"; the chain stops at the first mismatch.
    if (s.accept('{') && s.pair(r.origin.x, r.origin.y) && s.accept(',')
        && s.pair(r.size.width, r.size.height) && s.accept('}') && s.atEnd())
        return r;
    return std::nullopt;
}

} // namespace qm
