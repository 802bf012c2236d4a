/*
 * Tests which names QMIdentifiers and the document refuse for generated code, and checks the
 * keyword table against real compilers. A refused name can come from a library item, a function
 * variable's arguments, a canvas's method names, a keyword, or another name plus a generator's
 * suffix. The scope argument picks the viewpoint: null asks for document names such as library
 * items, a canvas for names inside it. The last three tests write each keyword as a variable name,
 * run cc, mcs or node on it, and skip when the tool is missing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "CodeTestSupport.h"
#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMIdentifiers.h"
#include "common/ExternalTool.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"

using qm::Rect;

namespace {

// The keywords of the languages that have a compiler or an interpreter here.
const QStringList kCKeywords = QString("auto break case char const continue default do double else enum extern float "
                                       "for goto if inline int long register restrict return short signed sizeof "
                                       "static struct switch typedef union unsigned void volatile while _Bool "
                                       "_Complex _Imaginary")
                                   .split(' ');
// The pieces must join with exactly one space between words: split keeps empty parts, so a doubled
// space would add an empty word to the tests.
const QStringList kCSharpKeywords =
    QString("abstract event new struct as explicit null switch base extern object this bool false operator throw "
            "break finally out true byte fixed override try case float params typeof catch for private uint char "
            "foreach protected ulong checked goto public unchecked class if readonly unsafe const implicit ref ushort "
            "continue in return using decimal int sbyte virtual default interface sealed volatile delegate internal "
            "short void do is sizeof while double lock stackalloc else long static enum namespace string")
        .split(' ');
// Neither word is in the C or C# list, so the node test is what covers them.
const QStringList kJavaScriptKeywords = {"function", "var"};
// A name every language takes, so a tool that refuses everything fails the test.
const QString kControl = QStringLiteral("width");

class QMIdentifiersTest : public CodeTest {
protected:
    // Objects whose addresses are in except do not count, so a caller can ask what would be taken
    // if they had no name.
    QSet<QString> reserved(const QMCanvas *scope, const std::vector<const void *> &except = {})
    {
        return QMIdentifiers::allReservedIdentifiersForCanvas(scope, *document, except);
    }
};

} // namespace

TEST_F(QMIdentifiersTest, TheSuffixesCoverThePartTableAndWhatTheLanguagesAppendBesides)
{
    const QStringList expected = QString("Targets RGBA HSBA Colors Locations Offset BlurRadius WithOffset Rect Transform "
                                         "InnerRect Style FontAttributes Path Pattern Bounds ResizeRatio Transformation "
                                         "RotatedPath OpaqueShadow Inset OpaqueTextShadow Font Canvas TextRect TextHeight "
                                         "TextContent ShadowFontAttributes InnerShadowFontAttributes CornerRadius "
                                         "RedComponent GreenComponent BlueComponent HueComponent SaturationComponent "
                                         "BrightnessComponent")
                                     .split(' ');
    // Lists are compared in order, so a suffix that moves fails here just as a missing one does.
    QStringList suffixes;
    for (const QString &suffix : QMIdentifiers::allIdentifierSuffixes())
        suffixes.append(suffix);
    EXPECT_EQ(suffixes, expected);
    // The two counts are pinned: adding or removing a keyword means changing the number here too.
    EXPECT_EQ(QMIdentifiers::allKeywordIdentifiers().size(), 11u);
    EXPECT_EQ(QMIdentifiers::allKeywords().size(), 124u);
}

TEST_F(QMIdentifiersTest, ALibraryNameReservesItsSuffixedFormsInEveryScope)
{
    auto color = library()->addColorWithName("Main", qm::Color::rgb(1, 0, 0));
    // The forms below are built from this identifier, so the test stops here if "Main" turns into
    // something else.
    ASSERT_EQ(color->identifier(), "main");
    // The casts give both elements one type; a bare nullptr beside canvas.get() would leave the
    // list's type undeducible.
    for (const QMCanvas *scope : {static_cast<const QMCanvas *>(nullptr), static_cast<const QMCanvas *>(canvas.get())}) {
        const QSet<QString> set = reserved(scope);
        for (const QString &form : QMIdentifiers::allIdentifiersReservedByIdentifier("main"))
            EXPECT_TRUE(set.contains(form)) << form.toStdString();
        EXPECT_TRUE(set.contains("mainTextRect") && set.contains("mainRedComponent"));
    }
    // The 36 suffixes listed in the first test give 36 forms, such as mainRect, and the bare name
    // makes 37.
    EXPECT_EQ(QMIdentifiers::allIdentifiersReservedByIdentifier("main").size(), 37);
}

TEST_F(QMIdentifiersTest, AFunctionVariableReservesItsArgumentsWithoutSuffixes)
{
    auto function = functionVariable("scaled", "width * height");
    // The names used in the expression become the function's arguments, in order of appearance
    // here.
    ASSERT_EQ(function->additionalIdentifiers(), (QStringList{"width", "height"}));
    const QSet<QString> set = reserved(nullptr);
    EXPECT_TRUE(set.contains("scaled") && set.contains("width") && set.contains("height"));
    // The function's own name is reserved bare as well, unlike the color above, whose name also
    // takes mainTextRect and the rest.
    EXPECT_FALSE(set.contains("scaledRect"));
    EXPECT_FALSE(set.contains("widthRect"));
}

TEST_F(QMIdentifiersTest, PrefixesAreReservedForDocumentNamesOnlyAndKeywordsEverywhere)
{
    EXPECT_TRUE(QMIdentifiers::hasReservedPrefix("newColor", nullptr));
    EXPECT_TRUE(QMIdentifiers::hasReservedPrefix("copyShape", nullptr));
    // The same name is free inside a canvas, so a graphic may be called newColor while a library
    // color may not.
    EXPECT_FALSE(QMIdentifiers::hasReservedPrefix("newColor", canvas.get()));
    EXPECT_FALSE(QMIdentifiers::hasReservedPrefix("Copy", nullptr));
    // Whole words are looked up here, in both scopes. Nothing in this test is named "text", so
    // textContent is reserved in its own right and not as a suffixed form.
    for (const QMCanvas *scope : {static_cast<const QMCanvas *>(nullptr), static_cast<const QMCanvas *>(canvas.get())})
        for (const char *word : {"context", "self", "id", "string", "__LINE__", "textContent"})
            EXPECT_TRUE(reserved(scope).contains(word)) << word;
}

TEST_F(QMIdentifiersTest, AnObjectsOwnNameDoesNotCollide)
{
    auto box = rectangleAt("box", Rect(0, 0, 10, 10));
    // The second argument is the object asking for the name, and its own forms are left out. With
    // null there, the same question finds the box and answers true.
    EXPECT_FALSE(document->isReservedIdentifier("box", box.get(), canvas.get()));
    EXPECT_TRUE(document->isReservedIdentifier("box", nullptr, canvas.get()));
    EXPECT_TRUE(document->isReservedIdentifier("boxPath", nullptr, canvas.get()));
}

// "x" beside "xText" would give both a variable xTextRect: a name whose suffixed forms meet
// the reserved forms of another is taken, in either order.
TEST_F(QMIdentifiersTest, NamesWhoseGeneratedFormsMeetAreNumbered)
{
    rectangleAt("x", Rect(0, 0, 10, 10));
    // The result is a display name, so the number follows a space, and numbering starts at 2.
    EXPECT_EQ(document->firstAvailableNameForProposedName("xText", "Shape", canvas.get()), "xText 2");
    EXPECT_TRUE(document->isReservedIdentifier("xText", nullptr, canvas.get()));

    // The other order: here the longer name exists first and the shorter one is proposed. yText
    // with Rect and y with TextRect both give yTextRect. A second canvas keeps these names apart
    // from x.
    auto other = document->addNewDesk()->canvases().front();
    auto text = QMRectangle::rectangleWithCanvas(other.get());
    other->rootGroup()->addGraphic(text);
    text->setName("yText");
    EXPECT_EQ(document->firstAvailableNameForProposedName("y", "Shape", other.get()), "y 2");
    // Graphic names are taken per canvas: yText lives in the other one, so y is free here.
    EXPECT_EQ(document->firstAvailableNameForProposedName("y", "Shape", canvas.get()), "y");
}

// A global library item named like a canvas's Stylebook method would clash with it.
TEST_F(QMIdentifiersTest, ACanvasReservesItsStylebookMethodNamesForDocumentNames)
{
    canvas->setName("Button");
    ASSERT_EQ(canvas->identifier(), "button");
    EXPECT_TRUE(reserved(nullptr).contains("drawButton"));
    EXPECT_TRUE(reserved(nullptr).contains("imageOfButton"));
    // Inside the canvas the method names are not reserved, so a graphic there may use drawButton.
    EXPECT_FALSE(reserved(canvas.get()).contains("drawButton"));
    // "Draw Button" would become drawButton, the canvas's method, so the library item is numbered.
    EXPECT_EQ(library()->addColorWithName("Draw Button", qm::Color::rgb(0, 0, 0))->name(), "Draw Button 2");
    // With the canvas itself excepted its method names drop out, so it does not clash with its own
    // name.
    EXPECT_FALSE(reserved(nullptr, {canvas.get()}).contains("drawButton"));
}

// Every suffix a generator appends is one that names cannot take: checked as each language
// registers its classes, in builds without NDEBUG (a release build with tests has none).
TEST_F(QMIdentifiersTest, EveryRegisteredGeneratorsSuffixesAreReserved)
{
    const QStringList generators = QMCode::registeredGeneratorClasses();
    // Guards the loop below, which would pass without checking anything if no generator were
    // registered.
    ASSERT_TRUE(generators.contains(QMCodeTestLanguage::generatorClassName()));
    for (const QString &generator : generators)
        for (const QString &suffix : QMCode::allIdentifierSuffixesOfGeneratorClass(generator))
            EXPECT_TRUE(QMIdentifiers::allIdentifierSuffixes().contains(suffix))
                << generator.toStdString() << " appends " << suffix.toStdString();

    // Neither "Glyphs" nor "Targets2" is in the suffix table. The second begins with a listed
    // suffix, which shows that the whole suffix has to match.
    class Unreserved : public QMCodeElement {
    public:
        QMCodeIdentifiers allIdentifierSuffixes() const override { return {QStringLiteral("Glyphs")}; }
    };
    // Has to exist before the two registrations, since it counts the checks that fail during them.
    qm::Logger::ScopedAssertionCapture capture;
    QMCodeElement::registerElement("QMCodeLint", "QMOval", std::make_shared<Unreserved>());
    QMCode::registerGeneratorClass("QMCodeLint", [] { return QMCodeIdentifiers{QStringLiteral("Targets2")}; });
#ifndef NDEBUG
    // One failure comes from the element's suffix and one from the generator class's.
    EXPECT_EQ(capture.failures().size(), 2u);
#else
    EXPECT_TRUE(capture.failures().empty()) << "the check runs in checked builds only";
#endif
    // The registries outlive this test. If QMCodeLint stayed, the loop above would meet Targets2
    // when the tests repeat in one process, and fail.
    QMCodeElement::unregisterElementsOfGenerator("QMCodeLint");
    QMCode::unregisterGeneratorClass("QMCodeLint");
}

// ---- The languages' own tools refuse every keyword as a variable name -----------------------

TEST_F(QMIdentifiersTest, CRefusesEveryCKeywordAsAVariableName)
{
    if (!qmtest::hasTool("cc"))
        GTEST_SKIP() << "cc is missing";
    const QStringList words = kCKeywords + QStringList{kControl};
    QTemporaryDir dir;
    QFile file(dir.filePath("keywords.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (qsizetype i = 0; i < words.size(); ++i) {
        EXPECT_TRUE(QMIdentifiers::allKeywords().contains(words[i]) || words[i] == kControl);
        file.write(QStringLiteral("void f%1(void) { int %2 = 0; (void)%2; }\n").arg(i).arg(words[i]).toUtf8());
    }
    file.close();
    QString errors;
    // The limit of 0 lets the compiler report all its errors; stopping early would make later
    // keywords look accepted. The exit status is ignored because errors are expected.
    qmtest::runTool("cc", {"-fsyntax-only", "-fmax-errors=0", "-std=c11", file.fileName()}, {}, &errors);
    QSet<int> refusedLines;
    // Matches errors alone, so a warning or note on the control's line does not count as a
    // refusal.
    const QRegularExpression error(QStringLiteral("keywords\\.c:(\\d+):\\d+: error"));
    for (auto it = error.globalMatch(errors); it.hasNext();)
        refusedLines.insert(it.next().captured(1).toInt());
    // Checks both ways: a keyword must have an error on its line, and the control must have none.
    for (qsizetype i = 0; i < words.size(); ++i)
        EXPECT_EQ(refusedLines.contains(int(i) + 1), words[i] != kControl) << words[i].toStdString();
}

TEST_F(QMIdentifiersTest, MonoRefusesEveryCSharpKeywordAsAVariableName)
{
    if (!qmtest::hasTool("mcs"))
        GTEST_SKIP() << "mcs is missing";
    const QStringList words = kCSharpKeywords + QStringList{kControl};
    QTemporaryDir dir;
    QStringList files;
    // One file per word: the compiler reports every file, where one file's errors may swallow
    // the next line's.
    for (qsizetype i = 0; i < words.size(); ++i) {
        EXPECT_TRUE(QMIdentifiers::allKeywords().contains(words[i]) || words[i] == kControl);
        QFile file(dir.filePath(QStringLiteral("k%1.cs").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The class is numbered too, because all the files are compiled into one library, where
        // equal class names would clash.
        file.write(QStringLiteral("class K%1 { static int F() { int %2 = 0; return %2; } }\n").arg(i).arg(words[i]).toUtf8());
        files.append(file.fileName());
    }
    QString errors;
    // Built as a library because no file has a Main method.
    qmtest::runTool("mcs", QStringList{"-target:library", "-out:" + dir.filePath("k.dll")} + files, {}, &errors);
    QSet<int> refused;
    const QRegularExpression error(QStringLiteral("k(\\d+)\\.cs\\(\\d+,\\d+\\): error"));
    for (auto it = error.globalMatch(errors); it.hasNext();)
        refused.insert(it.next().captured(1).toInt());
    // The captured number is the one in the file name, which is the index itself, so nothing is
    // added as in the C test.
    for (qsizetype i = 0; i < words.size(); ++i)
        EXPECT_EQ(refused.contains(int(i)), words[i] != kControl) << words[i].toStdString();
}

TEST_F(QMIdentifiersTest, NodeRefusesEveryScriptKeywordAsAVariableName)
{
    if (!qmtest::hasTool("node"))
        GTEST_SKIP() << "node is missing";
    const QStringList words = kJavaScriptKeywords + QStringList{kControl};
    // With -e there is no script path, so the words start at argv[1]. new Function parses its text
    // without running it and throws on a syntax error, which the script prints as refused.
    const QByteArray out = qmtest::runTool(
        "node", QStringList{"-e", "for (const k of process.argv.slice(1)) {"
                                  "  let ok = true;"
                                  "  try { new Function('var ' + k + ' = 1; return ' + k + ';'); } catch (e) { ok = false; }"
                                  "  console.log(k + ' ' + (ok ? 'accepted' : 'refused'));"
                                  "}"} + words);
    for (const QString &word : words) {
        EXPECT_TRUE(QMIdentifiers::allKeywords().contains(word) || word == kControl);
        EXPECT_TRUE(out.contains((word + (word == kControl ? " accepted" : " refused")).toUtf8())) << word.toStdString();
    }
}
