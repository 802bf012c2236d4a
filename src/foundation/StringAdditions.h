#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

#include <QByteArray>
#include <QString>

// Additions to the string type: identifiers from display names, literals for generated
// code, markup entities, URL form encoding and the changed-line region of two texts.
// All functions are pure; character tests work on UTF-16 code units and "letter" and
// "digit" mean ASCII unless stated.
namespace qm {

// A range of UTF-16 units.
struct StringRange {
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const StringRange &, const StringRange &) = default;
};

// Identifiers and names
QString identifierString(const QString &displayName);
bool isValidIdentifier(const QString &s);
QString unidentifierString(const QString &identifier);
QString stringWithCapitalizedFirstChar(const QString &s);
QString stringWithDecapitalizedFirstChar(const QString &s);
bool startsWithCapitalLetter(const QString &s);
QString pluralizedString(const QString &s);
QString stringWithoutNumericAndSpaceSuffix(const QString &s);
// Lossy 7-bit ASCII: letters lose their diacritics, anything else without an ASCII
// counterpart becomes "?".
QString stringByRemovingAccents(const QString &s);

// Unicode format characters (category Cf: bidirectional controls, zero-width characters, the
// byte order mark, tags). Invisible, they make code read otherwise than it runs.
bool isFormatCharacter(char32_t c);

// Complete literals of the code targets, quotes included. Control and format characters are
// escaped; lone surrogates are escaped where the language can hold them (C#, JavaScript)
// and become U+FFFD where it cannot (Objective-C, Swift).
QString sanitizedLiteralStringForObjectiveC(const QString &s);
QString sanitizedLiteralStringForSwift(const QString &s);
QString sanitizedLiteralStringForCSharp(const QString &s);
QString sanitizedLiteralStringForJavaScript(const QString &s);
// Markup text. Characters XML cannot hold (C0 controls but tab, line feed and carriage
// return; lone surrogates; U+FFFE, U+FFFF) are dropped; format characters become character
// references.
QString sanitizedLiteralStringForHTML(const QString &s);
QString sanitizedLiteralStringForSVG(const QString &s);
QString stringBySanitizingHtmlEntities(const QString &s);
QString stringBySanitizingSvgEntities(const QString &s);

// Other operations
// True when text is null or empty, or occurs in s (literal, case-sensitive).
bool containsSubstring(const QString &s, const QString &text);
bool containsReferenceToAngleOrRotation(const QString &s);
QString stringByTrimmingTrailingCharactersInSet(const QString &s, const std::function<bool(QChar)> &set);
QString stringByTrimmingTrailingWhitespaceAndNewlineCharacters(const QString &s);
// The length of the text without the line feeds it ends in: where to cut them without a copy.
qsizetype lengthWithoutTrailingLineFeeds(QStringView text);
// Hexadecimal scan: leading white space, optional "0x", digits up to the first other
// character; 0 when nothing is read, UINT32_MAX on overflow.
uint32_t hexadecimalToDecimal(const QString &s);
QString stringByPaddingToLeftToLength(const QString &s, qsizetype length, const QString &pad, qsizetype startingAtIndex);
QString prettyFloat1(double number);
// Locale-free, with at most that many fraction digits and no trailing zeros or point:
// 1.5, 2, 0 (never -0); "nan", "inf" and "-inf" for the values that are no number.
QString decimalStringWithoutTrailingZeros(double number, int fractionDigits);

// The format with "%1" to "%n" filled from the n arguments all at once, as QString::arg with
// several arguments fills them (an argument that holds "%1" stays as it is). Generated code
// fills templates for every point of a path, so the common case is one pass and one allocation.
// At most six arguments.
QString stringByFillingPlaces(QLatin1StringView format, std::initializer_list<QStringView> arguments);

// In place, the one exception to purity: head put in front of a large text by growing the
// text's own buffer (reallocated where it lies) and moving its characters up, so the text
// never exists twice. head must not lie inside text.
void prependToText(QString &text, QStringView head);
// An empty text with room for body characters and, in front of them, for a head that
// prependToText then writes where it is without moving the body.
void reserveTextWithHead(QString &text, qsizetype head, qsizetype body);
// head followed by body, written into whichever of the two buffers has the room (the body's in
// front, else the head's behind), so a large head, such as the colour declarations of a large
// drawing, is not copied into a regrown body; only where neither has room is one regrown.
QString joinedText(QString &&head, QString &&body);
bool isValidEmailAddress(const QString &s);
QString stringEncodedForURL(const QString &s);
// Bytes as the platform describes data: lower-case hexadecimal in groups of four bytes,
// between angle brackets ("<89504e47 0d0a>").
QString stringWithDataDescription(const QByteArray &data);
// The changed line region of an old and a new text: range1 in the old, range2 in the
// new text; a range is empty when its length would be negative.
void getLongestUncommonInnerRangesOfString1(const QString &oldText, const QString &newText,
                                            std::optional<StringRange> *range1,
                                            std::optional<StringRange> *range2);

} // namespace qm
