#pragma once

#include <optional>

#include <QString>

// A cursor over SVG attribute text for the value parsers. Before each read it passes over
// the characters it skips: white space (SVG's blanks, tabs and line breaks, and the other
// Unicode spaces) and, when asked, commas.
//
// Numbers have the decimal syntax of SVG and of the original platform's scanner: an
// optional sign, digits with an optional decimal point (".5" and "5." both read), and an
// optional exponent that is only taken when digits follow it ("1e" reads 1 and leaves "e").
// Names such as "nan" or "inf" are no numbers. A number too large for a double reads as an
// infinity of its sign, one too small as 0: callers decide what a non-finite value means.
class SVGScanner {
public:
    explicit SVGScanner(const QString &text, bool skipCommas = false);

    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = position; }
    const QString &text() const { return m_text; }

    // Passes over the skipped characters.
    void skip();
    // Nothing but skipped characters left.
    bool atEnd();
    // The character at the position after skipping; a null character at the end.
    QChar peek();

    std::optional<double> scanDouble();
    // Takes the character when it comes next (after skipping).
    bool scanCharacter(QChar c);

    static bool isSpace(QChar c);
    // Reads a number at the start of the text (leading white space allowed); the length
    // read goes to *length. Exposed for parsers that read lengths with units.
    static std::optional<double> readNumber(const QString &text, qsizetype from, qsizetype *end);

private:
    QString m_text;
    qsizetype m_position = 0;
    bool m_skipCommas = false;
};
