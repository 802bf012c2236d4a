// Literals and markup written by the string additions are read back by real compilers,
// interpreters and parsers of each language. Each test skips when its tool is missing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/ExternalTool.h"
#include "foundation/StringAdditions.h"

using namespace qm;
using qmtest::hasTool;
using qmtest::runTool;

namespace {

// Inputs shared by the tests below. Where output is read back, line i is matched with text i, so a
// test that adds texts appends them to its own copy.
QList<QString> texts()
{
    QList<QString> t = {
        u"plain"_qs,
        u"\\\"\r\n"_qs,
        u"it's \"quoted\""_qs,
        u"{0} {{x}} }"_qs,
        u"tab\there"_qs,
        u"é ü ß € \U0001F600"_qs,
        u"line\u2028para\u2029end"_qs,
        u"?\?= ?\?/ trigraphs"_qs,
        u"\\n is not a line break"_qs,
        u"$x ${y} `z` %d %@"_qs,
        u"</script><!-- -->"_qs,
        u"bidi \u202Eevil\u202C \u2066x\u2069 \u200B\u200F\uFEFF\u00AD tag\U000E0041"_qs,
        u""_qs,
    };
    // The digit 7 follows a control character directly. In C a hexadecimal escape takes in every
    // hex digit after it, so a literal that wrote \x1F and then 7 would read back as something
    // else.
    t << (u"ctl"_qs + QChar(0x01) + QChar(0x1F) + u"7"_qs + QChar(0x7F) + QChar(0x1B) + u"[0m"_qs);
    // The text goes on after the NUL, so a reader or writer that stops there loses the 1.
    t << (u"nul"_qs + QChar(0) + u"1"_qs);
    // Neither surrogate has a partner: the high one is followed by x and the low one ends the
    // text.
    t << (u"lone"_qs + QChar(0xD800) + u"x"_qs + QChar(0xDFFF));
    return t;
}

// What a reader of the literal gets: every line break is a line feed, and in
// Objective-C (UTF-8) a lone surrogate is U+FFFD.
QString expectedText(const QString &s, bool utf8)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Each break is mapped by itself, so a carriage return and line feed become two line
        // feeds.
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029)) {
            out += u'\n';
        } else if (utf8 && c.isSurrogate()) {
            // Both halves of a pair are copied and ++i steps over the second. Otherwise the low
            // half would be looked at alone and replaced. The length check covers a high surrogate
            // at the very end.
            if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
                out += c;
                out += s.at(++i);
            } else {
                out += QChar(0xFFFD);
            }
        } else {
            // With utf8 false a lone surrogate ends up here unchanged, since C# and JavaScript
            // strings can hold one.
            out += c;
        }
    }
    return out;
}

// Four lower-case digits for each UTF-16 unit, the form the generated C# and JavaScript programs
// print. U+1F600 gives d83dde00.
QByteArray utf16Hex(const QString &s)
{
    QByteArray out;
    for (QChar c : s)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    return out;
}

QList<QByteArray> lines(const QByteArray &output)
{
    QList<QByteArray> result = output.split('\n');
    // The line feed that ends the output leaves one empty item after it, and only that one is
    // dropped. An empty line before it is the result for an empty text and must stay, or the
    // indices would shift.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // The count is compared so that a short write fails too. QFile closes when the function
    // returns, so the bytes are flushed before a tool opens the file.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(LiteralOracle, ObjectiveCLiteralsFollowCStringRules)
{
    if (!hasTool(u"gcc"_qs))
        GTEST_SKIP() << "gcc missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto t = texts();
    QByteArray source = "#include <stdio.h>\n";
    for (qsizetype i = 0; i < t.size(); ++i) {
        QString literal = sanitizedLiteralStringForObjectiveC(t[i]);
        // Without its @ the literal is a plain C string, which gcc can compile without any
        // Objective-C support. The prefix is checked before mid(1) cuts it off.
        ASSERT_TRUE(literal.startsWith(u"@\""));
        // An array, not a pointer, so that sizeof gives the full length even when the text holds a
        // NUL.
        source += "static const char s" + QByteArray::number(i) + "[] = " + literal.mid(1).toUtf8() + ";\n";
    }
    source += "int main(void) {\n";
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QByteArray name = "s" + QByteArray::number(i);
        // i + 1 leaves out the terminating NUL. The cast matters for bytes above 0x7F: a signed
        // 0xC3 would be printed as ffffffc3.
        source += "  for (size_t i = 0; i + 1 < sizeof " + name + "; ++i) printf(\"%02x\", (unsigned char)" + name
                  + "[i]);\n  printf(\"\\n\");\n";
    }
    source += "  return 0;\n}\n";
    ASSERT_TRUE(writeFile(dir.filePath(u"lit.c"_qs), source));
    QString errors;
    // Failure is a null result. An empty one is normal here, as gcc prints nothing to standard
    // output when it succeeds.
    ASSERT_FALSE(runTool(u"gcc"_qs, {u"-Wall"_qs, u"-Wno-trigraphs"_qs, u"-o"_qs, dir.filePath(u"lit"_qs), dir.filePath(u"lit.c"_qs)},
                         {}, &errors)
                     .isNull())
        << errors.toStdString();
    const auto out = lines(runTool(dir.filePath(u"lit"_qs), {}));
    ASSERT_EQ(out.size(), t.size());
    for (qsizetype i = 0; i < t.size(); ++i)
        EXPECT_EQ(out[i], expectedText(t[i], true).toUtf8().toHex()) << i;
}

TEST(LiteralOracle, ObjectiveCLiteralsCompileInClang)
{
    if (!hasTool(u"clang"_qs))
        GTEST_SKIP() << "clang missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // These few declarations let the literals be type-checked without any framework headers. Only
    // acceptance is tested here, as nothing is run.
    QByteArray source = "@interface NSObject { void *isa; } @end\n@interface NSString : NSObject @end\n"
                        "@interface NSConstantString : NSString @end\nNSString *strings[] = {\n";
    for (const QString &s : texts())
        source += "  " + sanitizedLiteralStringForObjectiveC(s).toUtf8() + ",\n";
    source += "};\n";
    ASSERT_TRUE(writeFile(dir.filePath(u"lit.m"_qs), source));
    QString errors;
    EXPECT_FALSE(runTool(u"clang"_qs, {u"-x"_qs, u"objective-c"_qs, u"-fsyntax-only"_qs, dir.filePath(u"lit.m"_qs)}, {},
                         &errors)
                     .isNull())
        << errors.toStdString();
}

TEST(LiteralOracle, CSharpLiteralsReadBackInMono)
{
    if (!hasTool(u"mcs"_qs) || !hasTool(u"mono"_qs))
        GTEST_SKIP() << "mcs or mono missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto t = texts();
    // The generated program prints one line per string. A C# char is a UTF-16 unit, so NUL and
    // lone surrogates show up as they are.
    QByteArray source = "using System;\nclass P {\n  static void Main() {\n    string[] a = {\n";
    for (const QString &s : t)
        source += "      " + sanitizedLiteralStringForCSharp(s).toUtf8() + ",\n";
    source += "    };\n    foreach (string s in a) {\n      foreach (char c in s) Console.Write(((int)c).ToString(\"x4\"));\n"
              "      Console.Write(\"\\n\");\n    }\n  }\n}\n";
    ASSERT_TRUE(writeFile(dir.filePath(u"p.cs"_qs), source));
    QString errors;
    // The code page has to agree with the toUtf8 above, or characters written unescaped would be
    // read as others.
    ASSERT_FALSE(runTool(u"mcs"_qs, {u"-codepage:utf8"_qs, u"-out:"_qs + dir.filePath(u"p.exe"_qs), dir.filePath(u"p.cs"_qs)},
                         {}, &errors)
                     .isNull())
        << errors.toStdString();
    const auto out = lines(runTool(u"mono"_qs, {dir.filePath(u"p.exe"_qs)}, {}, &errors));
    ASSERT_EQ(out.size(), t.size()) << errors.toStdString();
    for (qsizetype i = 0; i < t.size(); ++i)
        EXPECT_EQ(out[i], utf16Hex(expectedText(t[i], false))) << i;
}

TEST(LiteralOracle, JavaScriptLiteralsReadBackInNode)
{
    if (!hasTool(u"node"_qs))
        GTEST_SKIP() << "node missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto t = texts();
    // Strict mode rejects octal escapes, so a NUL written as \0 straight before the digit 1 would
    // be a syntax error.
    QByteArray source = "'use strict';\nconst a = [\n";
    for (const QString &s : t)
        source += "  " + sanitizedLiteralStringForJavaScript(s).toUtf8() + ",\n";
    // charCodeAt with an index sees each half of a surrogate pair, whereas for...of over the
    // string would join them.
    source += "];\nfor (const s of a) {\n  let h = '';\n"
              "  for (let i = 0; i < s.length; i++) h += s.charCodeAt(i).toString(16).padStart(4, '0');\n"
              "  process.stdout.write(h + '\\n');\n}\n";
    // Lone surrogates cannot be written to a UTF-8 file, so the source holds only escapes.
    ASSERT_TRUE(writeFile(dir.filePath(u"p.js"_qs), source));
    QString errors;
    const auto out = lines(runTool(u"node"_qs, {dir.filePath(u"p.js"_qs)}, {}, &errors));
    // One bad literal keeps the whole script from running, so the mistake shows up as a wrong line
    // count, with node's message.
    ASSERT_EQ(out.size(), t.size()) << errors.toStdString();
    for (qsizetype i = 0; i < t.size(); ++i)
        EXPECT_EQ(out[i], utf16Hex(expectedText(t[i], false))) << i;
}

namespace {

// The text a markup reader should get back: characters XML cannot hold removed.
QString withoutForbidden(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return are the controls XML allows. The "ctl" text loses
        // 0x01, 0x1F and 0x1B but keeps 7, 0x7F and [0m.
        if (c.isSurrogate() || (u < 0x20 && u != 9 && u != 10 && u != 13) || u == 0xFFFE || u == 0xFFFF)
            continue;
        out += c;
    }
    return out;
}

} // namespace

TEST(LiteralOracle, SvgTextParsesInXmllint)
{
    if (!hasTool(u"xmllint"_qs) || !hasTool(u"python3"_qs))
        GTEST_SKIP() << "xmllint or python3 missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto t = texts();
    QString entities;
    // HTML has names for these characters, but XML without a DTD knows only five, so a name such
    // as eacute would stop the parser.
    for (char16_t c = 0xA0; c < 0x100; ++c)
        entities += QChar(c);
    // The second text already looks escaped. It has to come back as the five characters of &amp;,
    // which means its ampersand must be escaped again, while U+FFFE disappears.
    t << entities << QString(QChar(0xFFFE)) + u"&amp;"_qs;
    QByteArray doc = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
    for (const QString &s : t)
        doc += "<text>" + sanitizedLiteralStringForSVG(s).toUtf8() + "</text>\n";
    doc += "</svg>\n";
    const QString path = dir.filePath(u"t.svg"_qs);
    ASSERT_TRUE(writeFile(path, doc));
    QString errors;
    ASSERT_FALSE(runTool(u"xmllint"_qs, {u"--noout"_qs, path}, {}, &errors).isNull()) << errors.toStdString();
    // The parsed text of every element (carriage returns are line ends to XML).
    const QByteArray script =
        "import sys, xml.etree.ElementTree as E\n"
        "for e in E.parse(sys.argv[1]).getroot():\n"
        "    print((e.text or '').encode('utf-8').hex())\n";
    // Hex keeps a text with line breaks on one output line. An empty element has no text in
    // ElementTree, hence the "or ''" in the script.
    const auto out = lines(runTool(u"python3"_qs, {u"-c"_qs, QString::fromUtf8(script), path}, {}, &errors));
    ASSERT_EQ(out.size(), t.size()) << errors.toStdString();
    for (qsizetype i = 0; i < t.size(); ++i) {
        QString expected = withoutForbidden(t[i]);
        // Pairs are replaced first; the other way round, each pair would turn into two line feeds.
        expected.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n');
        EXPECT_EQ(out[i], expected.toUtf8().toHex()) << i;
    }
}

TEST(LiteralOracle, HtmlEntitiesUnescapeInPython)
{
    if (!hasTool(u"python3"_qs))
        GTEST_SKIP() << "python3 missing";
    auto t = texts();
    QString entities;
    for (char16_t c = 0xA0; c < 0x100; ++c)
        entities += QChar(c);
    t << entities;
    QByteArray input;
    // Hex keeps breaks inside a text from splitting its line. The script drops the leading x, so
    // the empty text travels as a line with just that letter.
    for (const QString &s : t)
        input += "x" + stringBySanitizingHtmlEntities(s).toUtf8().toHex() + "\n";
    const QByteArray script = "import sys, html\n"
                              "for line in sys.stdin.read().splitlines():\n"
                              "    print(html.unescape(bytes.fromhex(line[1:]).decode('utf-8')).encode('utf-8').hex())\n";
    QString errors;
    const auto out = lines(runTool(u"python3"_qs, {u"-c"_qs, QString::fromUtf8(script)}, input, &errors));
    ASSERT_EQ(out.size(), t.size()) << errors.toStdString();
    // Carriage returns stay in the expected text here, as unescaping entities does not normalise
    // line ends the way an XML parser does.
    for (qsizetype i = 0; i < t.size(); ++i)
        EXPECT_EQ(out[i], withoutForbidden(t[i]).toUtf8().toHex()) << i;
}
