/*
 * Lists markup and CSS texts with the coloured runs they must produce, and feeds them to the
 * Highlighting suite, whose single test body also serves the source code table. A row gives a
 * name, the text, the file extension that picks the highlighter, and runs of start, length and
 * colour name. Characters that no run lists keep the base colour, so a gap in a row is part of the
 * expectation. Many rows stop in the middle of a construct to fix what happens at the end of the
 * text.
 */
#include <gtest/gtest.h>

#include "codegen/core/HighlighterTestSupport.h"

using qmtest::HighlightCase;
using qmtest::Highlighting;

namespace {

// In the first row the run at 0 takes "<path " with its space, 6 is the name d, 7 the equals sign,
// and 8 to 22 the value with both quotes: 13 characters plus 2 gives 15. A tag whose value or list
// never closes gets no colour at all, while one that ends within its attribute name keeps its
// runs. In CSS, everything up to the colon is one attribute run, so "a { border" takes 10
// characters; the colon stays plain, and 10px splits into a number and a unit.
const HighlightCase kMarkupCases[] = {
    {"PathElement", u"<path d=\"M 0 0 L 10 10\"/>"_qs, u"svg"_qs,
     {{0, 6, "TAG_COLOR"}, {6, 1, "ATTRIBUTE_COLOR"}, {7, 1, "TAG_COLOR"}, {8, 15, "VALUE_COLOR"}, {23, 2, "TAG_COLOR"}}},
    {"ListItemsAfterCommaAndSpace", u"<a fill=\"rgb(10, 20, 30)\">"_qs, u"html"_qs,
     {{0, 3, "TAG_COLOR"}, {3, 4, "ATTRIBUTE_COLOR"}, {7, 1, "TAG_COLOR"}, {8, 5, "VALUE_COLOR"},
      {13, 2, "INATTRIBUTEVALUE_COLOR"}, {15, 2, "VALUE_COLOR"}, {17, 2, "INATTRIBUTEVALUE_COLOR"},
      {19, 2, "VALUE_COLOR"}, {21, 2, "INATTRIBUTEVALUE_COLOR"}, {23, 2, "VALUE_COLOR"}, {25, 1, "TAG_COLOR"}}},
    {"ListWithoutSpacesIsOneItem", u"<a fill=\"rgb(10,20,30)\">"_qs, u"html"_qs,
     {{0, 3, "TAG_COLOR"}, {3, 4, "ATTRIBUTE_COLOR"}, {7, 1, "TAG_COLOR"}, {8, 5, "VALUE_COLOR"},
      {13, 8, "INATTRIBUTEVALUE_COLOR"}, {21, 2, "VALUE_COLOR"}, {23, 1, "TAG_COLOR"}}},
    {"ClosingTagWithSlash", u"x</svg>"_qs, u"svg"_qs, {{1, 6, "TAG_COLOR"}}},
    {"TagsAttributesAndText", u"<rect x=\"1\" y=\"2\">t</rect>"_qs, u"svg"_qs,
     {{0, 6, "TAG_COLOR"}, {6, 1, "ATTRIBUTE_COLOR"}, {7, 1, "TAG_COLOR"}, {8, 3, "VALUE_COLOR"}, {11, 1, "TAG_COLOR"},
      {12, 1, "ATTRIBUTE_COLOR"}, {13, 1, "TAG_COLOR"}, {14, 3, "VALUE_COLOR"}, {17, 1, "TAG_COLOR"},
      {19, 7, "TAG_COLOR"}}},
    {"AttributesWithoutSpace", u"<a b=\"1\"c=\"2\">"_qs, u"html"_qs,
     {{0, 3, "TAG_COLOR"}, {3, 1, "ATTRIBUTE_COLOR"}, {4, 1, "TAG_COLOR"}, {5, 3, "VALUE_COLOR"},
      {8, 1, "ATTRIBUTE_COLOR"}, {9, 1, "TAG_COLOR"}, {10, 3, "VALUE_COLOR"}, {13, 1, "TAG_COLOR"}}},
    {"CommentEndsAtFirstGreaterThan", u"<!-- a > b -->"_qs, u"html"_qs, {{0, 8, "DOCTYPE_COLOR"}}},
    {"InstructionAndDocumentType", u"<?xml version=\"1.0\"?>\n<!DOCTYPE svg>"_qs, u"svg"_qs,
     {{0, 21, "DOCTYPE_COLOR"}, {22, 14, "DOCTYPE_COLOR"}}},
    {"UnclosedCommentUncoloured", u"<!-- a"_qs, u"html"_qs, {}},
    {"TagRunsIntoTheEnd", u"<g a"_qs, u"svg"_qs, {{0, 3, "TAG_COLOR"}, {3, 1, "ATTRIBUTE_COLOR"}}},
    {"OpenValueLeavesTagUncoloured", u"<g a=\"1"_qs, u"svg"_qs, {}},
    {"OpenListLeavesTagUncoloured", u"<g a=\"f(1, "_qs, u"svg"_qs, {}},
    {"NameRunsIntoTheEnd", u"<b>x<g"_qs, u"svg"_qs, {{0, 3, "TAG_COLOR"}}},
    {"TextOnly", u"a > b"_qs, u"html"_qs, {}},

    {"PropertyWithUnit", u"a { border: 10px solid; }\n"_qs, u"css"_qs,
     {{0, 10, "ATTRIBUTE_COLOR"}, {11, 1, "PARAMETER_COLOR"}, {12, 2, "NUMBER_COLOR"}, {14, 2, "UNIT_COLOR"},
      {16, 6, "PARAMETER_COLOR"}}},
    {"PercentNegativeAndHyphenatedWord", u"b { width: 50%; margin: -5; font: sans-serif; }\n"_qs, u"css"_qs,
     {{0, 9, "ATTRIBUTE_COLOR"}, {10, 1, "PARAMETER_COLOR"}, {11, 2, "NUMBER_COLOR"}, {13, 1, "UNIT_COLOR"},
      {16, 6, "ATTRIBUTE_COLOR"}, {23, 1, "PARAMETER_COLOR"}, {24, 2, "NUMBER_COLOR"}, {28, 4, "ATTRIBUTE_COLOR"},
      {33, 11, "PARAMETER_COLOR"}}},
    {"ClassSelectorSteppedOver", u".c { x: 1; }\n"_qs, u"css"_qs,
     {{1, 5, "ATTRIBUTE_COLOR"}, {7, 1, "PARAMETER_COLOR"}, {8, 1, "NUMBER_COLOR"}}},
    {"IdentifierSelectorLeftAlone", u"#main { color: red; }\n"_qs, u"css"_qs,
     {{8, 5, "ATTRIBUTE_COLOR"}, {14, 4, "PARAMETER_COLOR"}}},
    {"MediaQuery", u"@media screen { a: b; }\n"_qs, u"css"_qs,
     {{0, 6, "QUERY_COLOR"}, {6, 8, "QUERY_SELECTOR_COLOR"}, {16, 1, "ATTRIBUTE_COLOR"}, {18, 2, "PARAMETER_COLOR"}}},
    {"MediaQueryWithoutBrace", u"@media x y"_qs, u"css"_qs, {{0, 6, "QUERY_COLOR"}, {6, 3, "QUERY_SELECTOR_COLOR"}}},
    {"BlockComment", u"/* x */ a: b;\n"_qs, u"css"_qs,
     {{0, 7, "COMMENT_COLOR"}, {8, 1, "ATTRIBUTE_COLOR"}, {10, 2, "PARAMETER_COLOR"}}},
    {"UnclosedBlockComment", u"/* x"_qs, u"css"_qs, {}},
    {"QuotedTextAndCommas", u"f: 'A, B', serif;\n"_qs, u"css"_qs,
     {{0, 1, "ATTRIBUTE_COLOR"}, {2, 7, "PARAMETER_COLOR"}, {11, 5, "PARAMETER_COLOR"}}},
    {"ParenthesesSplitSegments", u"c: rgb(1, 2);\n"_qs, u"css"_qs,
     {{0, 1, "ATTRIBUTE_COLOR"}, {2, 4, "PARAMETER_COLOR"}, {7, 1, "NUMBER_COLOR"}, {10, 1, "NUMBER_COLOR"}}},
    {"OpenSegmentAtTheEnd", u"a: b"_qs, u"css"_qs, {{0, 1, "ATTRIBUTE_COLOR"}}},
    {"OpenNumberAtTheEnd", u"a: 12"_qs, u"css"_qs, {{0, 1, "ATTRIBUTE_COLOR"}, {2, 1, "PARAMETER_COLOR"}}},
    {"PropertyWithoutColon", u"abc"_qs, u"css"_qs, {}},
};

// The row's name becomes part of the test's name, so it must be unique within the table and hold
// only letters, digits and underscores. The prefix Markup keeps these tests apart from the rows
// instantiated as Source.
INSTANTIATE_TEST_SUITE_P(Markup, Highlighting, testing::ValuesIn(kMarkupCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
