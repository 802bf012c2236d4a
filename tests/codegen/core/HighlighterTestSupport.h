#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "codegen/core/QMHighlighter.h"

namespace qmtest {

// A coloured range as the tables of the tests give it: the colour by its key, "BASE" for
// the highlighter's base colour.
struct Token {
    qsizetype location;
    qsizetype length;
    const char *key;
};

// One table row: the text, its extension, the identifiers the generator declared and the
// tokens in order; text between tokens is expected in the base colour.
struct HighlightCase {
    const char *name;
    QString text;
    QString extension;
    std::vector<Token> tokens;
    QMCodeIdentifiers identifiers = {};
};

inline void PrintTo(const HighlightCase &c, std::ostream *os)
{
    *os << c.name;
}

// Colour to key for the extension's highlighter; where keys share a colour the
// alphabetically first names it, so two descriptions are equal exactly when the colours are.
inline std::map<std::string, qm::Color> colorsForExtension(const QString &extension)
{
    const auto highlighter = QMHighlighter::highlighterWithString({}, extension, {});
    std::map<std::string, qm::Color> colors{{"BASE", highlighter->baseColor()}};
    const QMHighlighterColors &table = highlighter->colorDictionary();
    for (auto it = table.begin(); it != table.end(); ++it)
        colors.emplace(it.key().toStdString(), it.value());
    return colors;
}

inline std::string nameOfColor(const std::map<std::string, qm::Color> &colors, const qm::Color &color)
{
    if (colors.at("BASE") == color)
        return "BASE";
    for (const auto &[key, value] : colors)
        if (value == color)
            return key;
    return "?";
}

// The runs as "location+length KEY" lines.
inline std::string describeRuns(const std::vector<QMColorRun> &runs, const QString &extension)
{
    const auto colors = colorsForExtension(extension);
    std::string out;
    for (const QMColorRun &run : runs)
        out += std::to_string(run.location) + "+" + std::to_string(run.length) + " " + nameOfColor(colors, run.color)
            + "\n";
    return out;
}

// The runs a highlighter must give for the tokens: gaps filled with the base colour,
// neighbours of one colour merged.
inline std::vector<QMColorRun> expectedRuns(const HighlightCase &c)
{
    const auto colors = colorsForExtension(c.extension);
    std::vector<QMColorRun> runs;
    const auto add = [&runs](qsizetype location, qsizetype length, const qm::Color &color) {
        if (length <= 0)
            return;
        if (!runs.empty() && runs.back().color == color)
            runs.back().length += length;
        else
            runs.push_back({location, length, color});
    };
    qsizetype at = 0;
    for (const Token &token : c.tokens) {
        add(at, token.location - at, colors.at("BASE"));
        add(token.location, token.length, colors.at(token.key));
        at = token.location + token.length;
    }
    add(at, c.text.size() - at, colors.at("BASE"));
    return runs;
}

// The tables of both test files instantiate it; the test itself is in QMHighlighterTest.cpp.
class Highlighting : public testing::TestWithParam<HighlightCase> {};

} // namespace qmtest
