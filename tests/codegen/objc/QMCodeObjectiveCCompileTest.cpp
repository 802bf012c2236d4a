#include <gtest/gtest.h>

#include <QStandardPaths>

#include "ObjectiveCCompileTestSupport.h"
#include "ObjectiveCTestSupport.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"

// The generated text of a fixture that reaches shapes, groups, colours and shadows compiles
// against headers of the platform calls it may use: a call outside them fails.
class QMCodeObjectiveCCompileTest : public ObjectiveCTest {
protected:
    void buildFixture()
    {
        auto black = color("black", qm::Color::rgb(0, 0, 0, 0.8));
        auto fillColor = color("fillColor", qm::Color::rgb(0.9, 0.2, 0.1));
        auto light = library()->addColorWithName("light", qm::Color::rgb(1, 1, 1));
        auto &derived = *std::dynamic_pointer_cast<QMColor>(light);
        derived.setUsage(0);
        derived.setParentColor(fillColor);
        derived.setOperation(0);
        derived.setOperationAmount(0.3);
        auto outer = shadow("outer", black, 3, -2, 4, 0.5);
        auto inner = shadow("inner", black, 1, 1, 2);

        auto box = rectangle("box", qm::Rect(10, 10, 40, 30));
        box->setFill(fillColor);
        box->setFillOuterShadow(outer);
        box->setFillInnerShadow(inner);
        box->setStrokeColor(light);
        box->setStrokeShadow(outer);
        box->setHasStrokePattern(true);
        box->setStrokePatternDash(4);
        box->setStrokePatternGap(2);

        auto rounded = roundedRectangle("rounded", qm::Rect(60, 10, 40, 30));
        rounded->setCornerRadius(6);
        rounded->setIsTopLeftCornerRounded(false);
        rounded->setFill(light);

        auto pie = oval("pie", qm::Rect(10, 50, 30, 30));
        pie->setStartAngle(20);
        pie->setEndAngle(200);
        pie->setFill(fillColor);
        auto arc = oval("arc", qm::Rect(50, 50, 40, 20));
        arc->setStartAngle(0);
        arc->setEndAngle(120);
        arc->setIsClosed(false);
        arc->setStrokeColor(black);
        arc->setRotation(15);

        qm::BezierPath path;
        path.moveTo({0, 0});
        path.curveTo({20, 20}, {5, 10}, {15, 25});
        path.lineTo({30, 0});
        path.closePath();
        auto curve = QMBezier::bezierWithBezierPath(path, canvas.get());
        curve->setName("curve");
        curve->setWindingRule(1);
        curve->setMiterLimit(3);
        curve->setFill(black);

        auto group = QMGroup::groupWithCanvas(canvas.get());
        group->setName("group");
        canvas->rootGroup()->addGraphic(group);
        group->addGraphic(curve);
        group->setBlendMode(1);
        group->setAlpha(0.7);
        group->setShadow(outer);
    }

    // Empty when it compiles, else the compiler's messages.
    static QString compile(const QString &text, const QStringList &flags, const QString &header)
    {
        return objctest::syntaxErrors(text, flags, header);
    }
};

TEST_F(QMCodeObjectiveCCompileTest, IOSTextCompilesUnderBothOptions)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clang")).isEmpty())
        GTEST_SKIP() << "clang is not installed";
    buildFixture();
    for (int originType : {0, 2}) {
        canvas->setOriginType(originType);
        for (int memoryManagement : {0, 1}) {
            QStringList flags = {QStringLiteral("-fobjc-runtime=ios-7.0")};
            if (memoryManagement == 1)
                flags << QStringLiteral("-fobjc-arc");
            const QString text = mainText(kIOS, memoryManagement);
            EXPECT_FALSE(text.contains(QLatin1Char('!'))) << text.toStdString();
            EXPECT_EQ(compile(text, flags, QStringLiteral("UIKitSubset.h")), "") << originType << memoryManagement;
        }
    }
}

TEST_F(QMCodeObjectiveCCompileTest, OSXTextCompilesUnderBothOptions)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clang")).isEmpty())
        GTEST_SKIP() << "clang is not installed";
    buildFixture();
    for (int originType : {0, 2}) {
        canvas->setOriginType(originType);
        for (int memoryManagement : {0, 1}) {
            QStringList flags = {QStringLiteral("-fobjc-runtime=macosx")};
            if (memoryManagement == 1)
                flags << QStringLiteral("-fobjc-arc");
            for (int version : {99, 110}) {
                const QString text = mainText(kOSX, memoryManagement, version);
                EXPECT_FALSE(text.contains(QLatin1Char('!'))) << text.toStdString();
                EXPECT_EQ(compile(text, flags, QStringLiteral("AppKitSubset.h")), "") << originType << memoryManagement;
            }
        }
    }
}
