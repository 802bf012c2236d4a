/*
 * Feeds the code that the Swift and C# generators write for library items to an outside parser or
 * compiler, so that a fault in the syntax or a wrong call fails a test. The fixture fills a
 * library with colours, a gradient, a shadow and an image, and fragments() turns them into one
 * method body of declarations followed by uses. The Swift test parses that body together with a
 * whole generated Stylebook, for both Swift targets. The C# test compiles the body against stubs.
 * Where the tool is missing, a test is skipped, not failed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CSharpBindingStubs.h"
#include "CSharpEvaluationTestSupport.h"
#include "SwiftCSharpTestSupport.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Font.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "common/ExternalTool.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"


// The library items' text checked by real grammars and a real compiler: tree-sitter for
// Swift (there is no Swift compiler here), mcs against stubs of the bindings for C#.
class QMCodeSwiftCSharpSyntaxTest : public SwiftCSharpTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it installs the generators and names the canvas that the
        // rest builds on.
        SwiftCSharpTest::SetUp();
        auto ink = library()->addColorWithName("ink", qm::Color::rgb(0.1, 0.2, 0.3, 0.9));
        ink->setUsage(0);
        items.push_back(ink);
        // One derived colour for each operation number from 0 to 6, tint0 to tint6, all with ink
        // as parent, so the text holds a declaration for each of them.
        for (int operation = 0; operation <= 6; ++operation) {
            auto derived = library()->addColorWithName(QStringLiteral("tint%1").arg(operation), qm::Color::rgb(1, 1, 1));
            derived->setUsage(0);
            auto *color = dynamic_cast<QMColor *>(derived.get());
            color->setParentColor(ink);
            color->setOperation(operation);
            color->setOperationAmount(0.4);
            items.push_back(derived);
        }
        auto other = library()->addColorWithName("paper", qm::Color::rgb(1, 1, 0.9));
        other->setUsage(0);
        items.push_back(other);
        auto sky = library()->addGradientWithName("sky", ink, other);
        sky->setUsage(0);
        // Moves the first step to 0.3, so the gradient has a fractional location to write.
        std::dynamic_pointer_cast<QMGradient>(sky)->linearitySteps().front()->setLocation(0.3);
        items.push_back(sky);
        // The negative and fractional arguments put a sign and a decimal point into the generated
        // text.
        auto drop = library()->addShadowWithName("drop", ink, 2, -3, 4, 0.5);
        drop->setUsage(0);
        items.push_back(drop);
        auto logo = library()->addImageWithName("logo");
        logo->setUsage(0);
        items.push_back(logo);
        // The inner shadow code needs a graphic to refer to. The badge also lands on the canvas,
        // so the whole-canvas text includes it.
        shape = rectangleAt("badge", qm::Rect(0, 0, 20, 20));
    }

    // Declarations and uses of every item, written by the generator at the top level of a
    // drawing method body.
    QString fragments(QMCodeProcedural &code, bool csharp)
    {
        // The uses are gathered first but returned last, behind the declarations they refer to.
        QString uses;
        // Relies on the order in SetUp: the shadow is the last item but one, before the image. An
        // item added after the logo would make this cast give null.
        auto *drop = dynamic_cast<QMShadow *>(items[items.size() - 2].get());
        const auto &shadows = *code.codeGenClassOfObject<QMCodeProcedural_Shadow>(drop);
        uses += shadows.usagePrefixOfShadow(*drop, code) + shadows.setShadow(*drop, nullptr, code) +
                shadows.usageSuffixOfShadow(*drop, code);
        uses += shadows.usageOfShadowAsInnerShadowForGraphic(*drop, nullptr, *shape, code);
        // The same inner shadow again in the same body. Its OpaqueShadow name gets a 2 at the end,
        // because C# does not accept two locals of one name in one scope.
        uses += shadows.usageOfShadowAsInnerShadowForGraphic(*drop, nullptr, *shape, code).replace(
            shape->identifier() + "OpaqueShadow", shape->identifier() + "OpaqueShadow2");
        // Runs on across the fonts, so each variable name is unique: three fonts in three sizes
        // give font0 to font8, and the third font at 13 points is font6.
        int n = 0;
        for (const auto &font : {QMFont::systemFontWithName("systemFont", 1), QMFont::systemFontWithName("boldSystemFont", 2),
                                 QMFont::fontWithFamily("Avenir Next", "Heavy", "AvenirNext-Heavy", 2)}) {
            const auto &fonts = *code.codeGenClassOfObject<QMCodeProcedural_Font>(font.get());
            for (double size : {13.0, 17.0, 21.0})
                uses += code.line(code.declarationOfVariableWithIdentifier(
                    QStringLiteral("font%1").arg(n++), csharp ? QStringLiteral("var") : QStringLiteral("let"),
                    fonts.usageExpressionForSizeExpression(code.formattedPrettyFloat2(size), *font, code)));
        }
        for (const auto &item : items) {
            if (auto *color = dynamic_cast<QMColor *>(item.get()))
                uses += code.codeGenClassOfObject<QMCodeProcedural_Color>(color)->setFillOfColor(*color, nullptr, code);
            // The expression is generated but left out of the text; of the image, only the
            // declaration below appears.
            if (auto *image = dynamic_cast<QMImage *>(item.get()))
                code.codeGenClassOfObject<QMCodeProcedural_Image>(image)->usageExpressionOfImage(*image, nullptr, code);
        }
        // Declarations after the uses, as the declaration pass writes them; all components.
        QString declarations = code.line(code.declarationOfCGContext());
        if (csharp)
            declarations += code.line(code.declarationOfCGColorSpace());
        // An empty path under the badge's name, since the badge's own drawing code is not part of
        // this body.
        declarations += code.line(code.declarationOfVariableWithIdentifier(
            shape->identifier() + "Path", csharp ? QStringLiteral("var") : QStringLiteral("let"),
            csharp ? QStringLiteral("new UIBezierPath()") : QStringLiteral("UIBezierPath()")));
        // The order of items is the order of declaration: ink comes before the tints, and both
        // colours come before the gradient built from them.
        for (const auto &item : items) {
            if (auto *color = dynamic_cast<QMColor *>(item.get()))
                declarations += code.codeGenClassOfObject<QMCodeProcedural_Color>(color)->declarationOfColor(*color, code, 127);
            else if (auto *gradient = dynamic_cast<QMGradient *>(item.get()))
                declarations += code.codeGenClassOfObject<QMCodeProcedural_Gradient>(gradient)->declarationsOfGradient(*gradient, code);
            else if (auto *shadow = dynamic_cast<QMShadow *>(item.get()))
                declarations += code.codeGenClassOfObject<QMCodeProcedural_Shadow>(shadow)->declarationsOfShadow(*shadow, code);
            else if (auto *image = dynamic_cast<QMImage *>(item.get()))
                declarations += code.codeGenClassOfObject<QMCodeProcedural_Image>(image)->declarationOfImage(*image, code);
        }
        return declarations + uses;
    }

    static std::optional<QString> swiftParseFaults(const QString &text) { return qmtest::swiftParseFaults(text); }

    // Parents must precede what refers to them, and the shadow must stay last but one; fragments()
    // depends on both.
    std::vector<QMLibraryItemPtr> items;
    std::shared_ptr<QMRectangle> shape;
};

TEST_F(QMCodeSwiftCSharpSyntaxTest, SwiftParsesWithoutErrorNodes)
{
    // With the badge, the frame and the variable give the whole-canvas text graphics and a number
    // to write.
    auto frame = frameAt("frame", qm::Rect(0, 0, 40, 40));
    numberVariable("angle", 30);
    for (auto code : {std::static_pointer_cast<QMCodeProcedural>(generator<QMCodeOSXSwift>()),
                      std::static_pointer_cast<QMCodeProcedural>(generator<QMCodeIOSSwift>())}) {
        // Statements are wrapped in a function that is closed before the Stylebook's text follows
        // at file level.
        QString text = QStringLiteral("func drawLibrary() {\n") + fragments(*code, false) + QStringLiteral("}\n");
        // A second generator for the same target, this time for the whole canvas; the first one
        // only wrote fragments.
        auto whole = std::dynamic_pointer_cast<QMCodeProcedural>(QMCode::codeForCanvas(
            canvas, wholeCanvas(), library(), code->className() == QMCodeOSXSwift::generatorClassName() ? 64 : 128, 0, 70,
            100, 0, QStringLiteral("Stylebook")));
        whole->generate();
        text += std::get<QString>(whole->resources().at(whole->mainResource()));
        // Checked apart from the grammar, because a text with this marker in a comment or string
        // would still parse.
        EXPECT_FALSE(text.contains("Error!")) << text.toStdString();
        const auto faults = swiftParseFaults(text);
        if (!faults)
            GTEST_SKIP() << "node or tree-sitter-swift is missing (scripts/setup installs them)";
        EXPECT_EQ(*faults, "") << text.toStdString();
    }
    // The check does find a fault.
    const auto broken = swiftParseFaults("let x = NSColor(calibratedRed: 1, green: 0.5\n");
    // Output that is empty could also come from a checker that prints nothing, so a call with an
    // unclosed parenthesis has to produce some.
    ASSERT_TRUE(broken);
    EXPECT_NE(*broken, "");
}

TEST_F(QMCodeSwiftCSharpSyntaxTest, CSharpCompilesAgainstTheBindings)
{
    if (!qmtest::hasTool("mcs"))
        GTEST_SKIP() << "mcs is missing";
    auto code = generator<QMCodeIOSMonoTouch>();
    const QString body = fragments(*code, true);
    EXPECT_FALSE(body.contains("Error!")) << body.toStdString();
    QTemporaryDir dir;
    QFile file(dir.filePath("Library.cs"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // C# wants using directives ahead of type declarations, so any of them must be in this first
    // piece.
    file.write(QString::fromLatin1(qmtest::csharpStubSource()).toUtf8());
    file.write(qmtest::csharpBindingStubs());
    file.write("public static class Drawing {\n    public static void DrawLibrary() {\n");
    file.write(body.toUtf8());
    file.write("    }\n}\n");
    // Closing flushes the buffer, so mcs reads the complete source.
    file.close();
    QString errors;
    // The font variables are assigned and never read, which is what warning 219 reports; other
    // warnings count as errors.
    const QByteArray built = qmtest::runTool("sh", {"-c", QStringLiteral("mcs -nologo -target:library -warnaserror+ -nowarn:219 "
                                                                         "-out:'%1' '%2' 2>&1; echo \"exit $?\"")
                                                              .arg(dir.filePath("Library.dll"), file.fileName())});
    EXPECT_TRUE(built.endsWith("exit 0\n")) << built.toStdString() << body.toStdString();
}
