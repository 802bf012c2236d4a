/*
 * Builds one canvas of styled text, gradients, image patterns and properties driven by
 * expressions, then has clang check the Objective-C written for it. The library is filled before
 * the shapes, because they are bound to its variables, and the text is generated anew for each mix
 * of target, origin, memory setting and version. Each text is wrapped into a source file in a
 * temporary directory, where clang checks syntax and types without building or running anything.
 * Its messages come back as the result, so an empty string means success.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "ObjectiveCTestSupport.h"
#include "graphics/QMBezier.h"
#include "library/QMFont.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

namespace {

// Text, gradient and image fills and translated expressions compile against headers of the
// platform calls they may use, for every platform version the text depends on.
class QMCodeObjectiveCDrawingCompileTest : public ObjectiveCTest {
protected:
    // The cast to the expression provider is unchecked, so kind must be one whose variables hold
    // an expression; the fixture passes 13 and 14. ADD_FAILURE is used because the ASSERT macros
    // return without a value and cannot stand in a function that returns one; the variable is
    // returned even when the expression is refused.
    std::shared_ptr<QMVariable> variableWithText(const QString &name, int kind, const QString &text)
    {
        auto variable = library()->addVariableWithName(name, kind);
        auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
        if (const auto error = provider->setExpression(text, {}, nullptr))
            ADD_FAILURE() << error->message().toStdString();
        variable->setUsage(0);
        return variable;
    }

    // Variables are added before the expressions that name them: side and twice come before width,
    // label before caption.
    void buildFixture()
    {
        auto ink = color("ink", qm::Color::rgb(0.1, 0.2, 0.7));
        auto paper = color("paper", qm::Color::rgb(1, 1, 0.9));
        auto drop = shadow("drop", ink, 2, -2, 3);
        // The first and last stop share a colour, so a stop cannot be told by its colour alone.
        // Stops pair with the positions 0, 0.4 and 1 by index, so both lists need the same length.
        QMLibraryItemList stops = {ink, paper, ink};
        auto fade = library()->addGradientWithName("fade", stops, {0, 0.4, 1});
        fade->setUsage(0);
        auto tile = library()->addImageWithName("tile");
        tile->setUsage(0);

        auto side = library()->addVariableWithName("side", 0);
        side->setDoubleValue(30);
        side->setUsage(0);
        // Kind 14 is called like a function, with v as its argument. With side at 30, width takes
        // the first branch: twice(30) is 60 plus a fraction of 0, and 60 % 50 gives 10.
        auto twice = variableWithText("twice", 14, "v * 2 + frac(v)");
        auto width = variableWithText("width", 13, "side > 20 ? twice(side) % 50 : max(side, 10)");
        auto label = library()->addVariableWithName("label", 4);
        label->setUsage(0);
        auto caption = variableWithText("caption", 13, "label + stringFromNumber(side)");
        // C has no == for structs, and on string objects it compares pointers. Copying the
        // operators from the expression would therefore fail for the points and mean something
        // else for the label.
        auto same = variableWithText("same", 13, "makePoint(side, 2) == makePoint(1, 2) || label == \"x\"");

        // Each vertical and each horizontal alignment occurs once, in different pairs. Only the
        // middle row has insets, so text is written both with and without them.
        const struct {
            const char *name;
            int vertical, horizontal;
            double inset;
        } texts[] = {{"top", 0, 0, 0}, {"middle", 1, 2, 3}, {"bottom", 2, 1, 0}};
        double y = 10;
        for (const auto &t : texts) {
            auto box = rectangle(QString::fromLatin1(t.name), qm::Rect(10, y, 90, 30));
            box->setText("Line one\nline \"two\"");
            box->setFont(QMFont::fontWithFamily("Helvetica", "Bold", "Helvetica-Bold", QMFont::IOS));
            box->setFontSize(13);
            box->setFontColor(ink);
            box->setVerticalAlignment(t.vertical);
            box->setHorizontalAlignment(t.horizontal);
            box->setTextInsetHorizontal(t.inset);
            box->setTextInsetVertical(t.inset);
            box->setTextOuterShadow(drop);
            // Rows sit at y 10, 50 and 90, which leaves y at 130 for the box after the loop.
            y += 40;
        }
        auto bound = rectangle("bound", qm::Rect(10, y, 90, 30));
        // Here text and width are both known only when the drawing runs, so the layout code has to
        // work from expressions instead of numbers.
        bound->useVariable(caption, "text");
        bound->setVerticalAlignment(1);
        bound->setFont(QMFont::systemFontWithName("systemFont", QMFont::OSX));
        bound->setFontColor(ink);
        bound->useVariable(width, "displayWidth");

        const struct {
            const char *name;
            int type;
            double angle;
        } gradients[] = {{"linear", 2, 0}, {"radial", 1, 0}, {"angled", 0, 30}, {"upright", 0, 90}};
        double x = 120;
        for (const auto &g : gradients) {
            auto shape = oval(QString::fromLatin1(g.name), qm::Rect(x, 10, 40, 30));
            shape->setFill(fade);
            shape->setFillGradientType(g.type);
            shape->setFillGradientAngle(g.angle);
            // Only the two gradients of type 0 get a bound width, so their angle has to be worked
            // out for a shape whose size is not a constant.
            if (g.type == 0)
                shape->useVariable(width, "displayWidth");
            x += 50;
        }
        auto shaded = rectangle("shaded", qm::Rect(120, 60, 40, 30));
        shaded->setFill(fade);
        shaded->setFillGradientType(2);
        shaded->setFillOuterShadow(drop);

        // The three pattern types share one image and offset. Type 1 also gets the bound width, so
        // a pattern is written for a frame that is not constant.
        for (int pattern : {0, 1, 2}) {
            auto filled = rectangle(QStringLiteral("pattern%1").arg(pattern), qm::Rect(120 + 50 * pattern, 100, 40, 30));
            filled->setFill(tile);
            filled->setFillPatternType(pattern);
            filled->setFillPatternOffset({2, 3});
            if (pattern == 1)
                filled->useVariable(width, "displayWidth");
        }
        auto flag = rectangle("flag", qm::Rect(120, 140, 40, 30));
        flag->setFill(ink);
        flag->useVariable(same, "visibilityMode");
    }

    // Empty when it compiles, else the compiler's messages.
    static QString compile(const QString &text, const QStringList &flags, const QString &header)
    {
        QTemporaryDir dir;
        QFile out(dir.filePath(QStringLiteral("main.m")));
        if (!out.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write");
        // Function variables come before the drawing method, at file scope.
        const qsizetype method = text.indexOf(QStringLiteral("- (void)draw"));
        // The search yields -1 when there is no method and 0 when nothing precedes it. In both
        // cases the functions stay empty and the whole text becomes the body.
        const QString functions = method > 0 ? text.left(method) : QString();
        const QString body = method > 0 ? text.mid(method) : text;
        // The three parts are filled in by one call, which replaces the markers in a single pass.
        // Chained calls would also replace any %2 or %3 that the generated text itself contains.
        out.write(QStringLiteral("#include \"%1\"\n\n@interface Canvas : NSObject\n@end\n\n%2@implementation Canvas\n%3@end\n")
                      .arg(header, functions, body)
                      .toUtf8());
        // Closing flushes the buffered text to disk; clang would otherwise read a short or empty
        // file.
        out.close();
        QProcess clang;
        // Clang only warns about an unknown method or a mismatched pointer and still exits with 0.
        // As the exit code decides the result, these warnings have to be errors for the header to
        // act as the list of permitted calls.
        QStringList arguments = {QStringLiteral("-fsyntax-only"), QStringLiteral("-x"), QStringLiteral("objective-c"),
                                 QStringLiteral("-Werror=implicit-function-declaration"),
                                 QStringLiteral("-Werror=objc-method-access"), QStringLiteral("-Werror=incompatible-pointer-types"),
                                 QStringLiteral("-I") + QStringLiteral(QM_SOURCE_DIR "/tests/codegen/objc/headers")};
        arguments << flags << out.fileName();
        clang.start(QStringLiteral("clang"), arguments);
        // The wait ends after 60 seconds, and it also fails when clang could not be started.
        if (!clang.waitForFinished(60000))
            return QStringLiteral("clang did not finish");
        // The text follows the messages because the file they refer to is deleted on return.
        // Warnings of a successful run are dropped.
        return clang.exitCode() == 0 ? QString() : QString::fromUtf8(clang.readAllStandardError()) + text;
    }
};

TEST_F(QMCodeObjectiveCDrawingCompileTest, TextGradientsImagesAndExpressionsCompile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clang")).isEmpty())
        GTEST_SKIP() << "clang is not installed";
    buildFixture();
    // Three versions, two origins and two memory settings make 12 compiler runs for each platform.
    const struct {
        int target;
        std::vector<int> versions;
        const char *header, *runtime;
    } platforms[] = {{kIOS, {50, 60, 70}, "UIKitDrawingSubset.h", "-fobjc-runtime=ios-7.0"},
                     {kOSX, {79, 100, 110}, "AppKitDrawingSubset.h", "-fobjc-runtime=macosx"}};
    for (const auto &platform : platforms)
        for (int originType : {0, 2}) {
            canvas->setOriginType(originType);
            for (int memoryManagement : {0, 1})
                for (int version : platform.versions) {
                    QStringList flags = {QString::fromLatin1(platform.runtime)};
                    if (memoryManagement == 1)
                        flags << QStringLiteral("-fobjc-arc");
                    const QString text = mainText(platform.target, memoryManagement, version);
                    // Looked for separately, since the word could stand in a comment, where the
                    // compile would pass over it.
                    EXPECT_FALSE(text.contains("CodeGenError")) << text.toStdString();
                    EXPECT_EQ(compile(text, flags, QString::fromLatin1(platform.header)), "")
                        << platform.target << " " << originType << memoryManagement << version;
                }
        }
}

} // namespace
