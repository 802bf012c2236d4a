// The variable editor: the rename of a variable still named after its kind, the kinds it may
// take when used, the value views and bridges that follow the kind, the layout and the close
// rule of an expression that does not compile.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/NotificationCenter.h"
#include "ui/QMPopoverStatusUpdateProtocol.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMPointBindingController.h"
#include "ui/inspectors/QMSizeBindingController.h"
#include "ui/browsers/items/QMExpressionTextView.h"
#include "ui/inspectors/QMVariableViewController.h"

namespace {

// The fixture keeps an editor on a small host window and a second window to click outside the
// popover. Tests add variables to the library, open one in the editor and then change either the
// variable or the editor's views, checking that the other side follows.
class VariableEditor : public testing::Test {
protected:
    void SetUp() override
    {
        document = QMDocument::makeDocument();
        library = document->library();
        host.setGeometry(0, 0, 40, 40);
        host.show();
        outside.resize(10, 10);
        outside.show();
        editor = new QMVariableViewController(&controller, document.get(), &host);
    }
    std::shared_ptr<QMVariable> addVariable(const QString &name, int kind)
    {
        auto variable = QMVariable::variableWithName(name, kind, library);
        library->addLibraryItem(variable);
        return variable;
    }
    void open(const std::shared_ptr<QMVariable> &variable)
    {
        // Closes what an earlier call left open, so each variable gets a popover that is shown
        // anew.
        editor->closeEditor();
        // The selection is set before the popover shows, so it opens on the right variable.
        controller.setSelectedObjects({variable});
        editor->popover()->showRelativeToRect(host.rect(), &host, Qt::TopEdge);
        const QRect popover = editor->popover()->geometry();
        // Puts the click target 20 points beyond the popover's corner, or at 0 where that would
        // reach 780 across or 580 down. A right edge at 300 gives 320; one at 770 would give 790
        // and so gives 0.
        outside.move(popover.right() + 20 < 780 ? popover.right() + 20 : 0, popover.bottom() + 20 < 580 ? popover.bottom() + 20 : 0);
    }
    // The kinds the menu shows, and its shown items as a string: "0 1 | 13".
    QString shownKinds() const
    {
        QStringList shown;
        // Hidden separators are left out as hidden items are, so a bar in the string is one the
        // user would see.
        for (QAction *item : editor->kindMenu()->actions())
            if (item->isVisible())
                shown << (item->isSeparator() ? QStringLiteral("|") : QString::number(menuItemTag(item)));
        return shown.join(QLatin1Char(' '));
    }
    void useInAGraphic(const std::shared_ptr<QMVariable> &variable, const QString &attribute)
    {
        auto canvas = document->desks().front()->canvases().front();
        auto box = QMRectangle::rectangleWithCanvas(canvas.get());
        canvas->rootGroup()->addGraphic(box);
        // Binding the variable to an attribute is what makes it count as used.
        box->useLibraryItem(variable, attribute);
    }

    std::shared_ptr<QMDocument> document;
    QMLibrary *library = nullptr;
    QMObjectController controller;
    // Declared after the document and the controller, so both windows are destroyed before them.
    QWidget host, outside;
    QMVariableViewController *editor = nullptr;
};

TEST_F(VariableEditor, AKindChangeRenamesOnlyAVariableStillNamedAfterItsKind)
{
    // Takes the plain name "number", so the first row has to move on to "number2".
    addVariable(QStringLiteral("number"), QMVariableKindNumber);
    const struct {
        const char *name;
        int from, to;
        const char *expected;
    } cases[] = {{"angle3", QMVariableKindAngle, QMVariableKindNumber, "number2"},
                 {"Angle", QMVariableKindAngle, QMVariableKindNumber, "Angle"},
                 {"size", QMVariableKindAngle, QMVariableKindNumber, "size"},
                 {"fraction", QMVariableKindFraction, QMVariableKindPercent, "percent"}};
    for (const auto &t : cases) {
        auto variable = addVariable(QString::fromLatin1(t.name), t.from);
        // Makes sure that adding the variable to the library did not already alter the name.
        ASSERT_EQ(variable->name(), QString::fromLatin1(t.name));
        open(variable);
        // The kind is set on the variable and not through the menu, with the editor open on it.
        variable->setKind(t.to);
        EXPECT_EQ(variable->name(), QString::fromLatin1(t.expected)) << t.name;
        EXPECT_EQ(editor->kind(), t.to);
    }
}

TEST_F(VariableEditor, AUsedVariableOffersOnlyKindsOfItsTypeWithoutStraySeparators)
{
    auto unused = addVariable(QStringLiteral("free"), QMVariableKindNumber);
    open(unused);
    editor->updateKindOptions();
    // An unused variable may become anything, so this is the full menu, written as item tags.
    EXPECT_EQ(shownKinds(), QStringLiteral("0 1 2 3 | 4 5 | 6 7 8 | 13 14"));

    auto used = addVariable(QStringLiteral("width"), QMVariableKindNumber);
    useInAGraphic(used, QStringLiteral("displayWidth"));
    ASSERT_TRUE(used->isBeingUsed());
    open(used);
    editor->updateKindOptions();
    // The groups "4 5" and "6 7 8" are gone, and only one of the separators around them may stay.
    EXPECT_EQ(shownKinds(), QStringLiteral("0 1 2 3 | 13"));

    auto toggle = addVariable(QStringLiteral("shown"), QMVariableKindBoolean);
    useInAGraphic(toggle, QStringLiteral("visibilityMode"));
    ASSERT_TRUE(toggle->isBeingUsed());
    open(toggle);
    editor->updateKindOptions();
    // Here the whole first group is hidden too, so the separator after it must not be left in
    // front.
    EXPECT_EQ(shownKinds(), QStringLiteral("5 | 13")) << "no separator leads, trails or doubles";
}

TEST_F(VariableEditor, AUsedFunctionOffersOnlyTheFunctionKind)
{
    auto twice = addVariable(QStringLiteral("twice"), QMVariableKindFunction);
    auto *function = dynamic_cast<QMValueProviderExpression *>(twice->valueProvider().get());
    ASSERT_TRUE(function);
    // setExpression() gives back something that tests false when the expression was accepted.
    ASSERT_FALSE(function->setExpression(QStringLiteral("x * 2"), {}));
    open(twice);
    editor->updateKindOptions();
    EXPECT_EQ(shownKinds(), QStringLiteral("0 1 2 3 | 4 5 | 6 7 8 | 13 14")) << "unused";

    auto caller = addVariable(QStringLiteral("six"), QMVariableKindExpression);
    auto *call = dynamic_cast<QMValueProviderExpression *>(caller->valueProvider().get());
    ASSERT_TRUE(call);
    // Calling the function by name in another variable's expression is enough to count as using
    // it.
    ASSERT_FALSE(call->setExpression(QStringLiteral("twice(3)"), {}));
    ASSERT_TRUE(twice->isBeingUsed());
    open(twice);
    editor->updateKindOptions();
    EXPECT_EQ(shownKinds(), QStringLiteral("14"));
}

TEST_F(VariableEditor, ValueViewsBridgesAndLayoutFollowTheKind)
{
    auto spot = addVariable(QStringLiteral("spot"), QMVariableKindPoint);
    // The value is in place before the editor opens, so the bridge has to pick it up on opening.
    spot->setPointValue({3, 4});
    open(spot);
    EXPECT_TRUE(editor->isConstant());
    EXPECT_EQ(editor->pointBindingController()->target(), spot.get());
    EXPECT_EQ(editor->pointBindingController()->point(), qm::Point(3, 4));
    EXPECT_EQ(editor->variableControllerForKind(QMVariableKindPoint).selectedObjects().size(), 1u);
    auto *x = editor->valueView()->findChild<QLineEdit *>(QStringLiteral("component0"));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->text(), QStringLiteral("3"));

    // Point to size: the point bridge lets go before the size bridge takes the value.
    spot->setKind(QMVariableKindSize);
    // A bridge still aimed at the variable could go on treating it as a point after it has become
    // a size.
    EXPECT_EQ(editor->pointBindingController()->target(), nullptr);
    EXPECT_TRUE(editor->variableControllerForKind(QMVariableKindPoint).selectedObjects().empty());
    EXPECT_EQ(editor->sizeBindingController()->target(), spot.get());

    // Width at least 230, height the value view's plus 70.
    QWidget *view = editor->valueView();
    // 180 is below the least width, so the popover takes 230; its height is 100 + 70 = 170.
    view->resize(180, 100);
    editor->updateViews();
    EXPECT_EQ(editor->popover()->contentSize(), QSize(230, 170));
    EXPECT_EQ(view->geometry().top(), 70);
    EXPECT_TRUE(editor->usagePopUpButton()->isVisible());
    // Kept as the reference for the expression kind, so the test does not fix the width itself.
    const int constantNameWidth = editor->nameTextField()->width();

    // Expression kinds: no usage controls, a name field 44 wider.
    spot->setKind(QMVariableKindExpression);
    EXPECT_FALSE(editor->isConstant());
    EXPECT_FALSE(editor->usagePopUpButton()->isVisible());
    EXPECT_FALSE(editor->usageLabel()->isVisible());
    EXPECT_EQ(editor->nameTextField()->width(), constantNameWidth + 44);
}

TEST_F(VariableEditor, AnExpressionThatDoesNotCompileStaysOpenUntilEscape)
{
    auto sum = addVariable(QStringLiteral("sum"), QMVariableKindExpression);
    open(sum);
    QMExpressionTextView *text = editor->expressionTextViewForKind(QMVariableKindExpression);
    ASSERT_TRUE(text && text->isVisible());
    text->setFocus();
    text->selectAll();
    // The sum lacks its right side, so it cannot compile; the error must show while typing, with
    // no Return.
    QTest::keyClicks(text, QStringLiteral("1 + "));
    EXPECT_TRUE(editor->hasError());
    auto *label = editor->valueView()->findChild<QLabel *>(QStringLiteral("expressionErrorLabel"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(label->toolTip().isEmpty());
    // A click outside would normally close the popover, but the error has to hold it open.
    QTest::mouseClick(&outside, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(editor->popover()->isShown());
    // Escape reaches the editor as a notification, so it is posted here instead of pressing a key.
    qm::NotificationCenter::defaultCenter().post(QStringLiteral("QMEscapeObservingContext"));
    EXPECT_FALSE(editor->popover()->isShown());

    // A good expression: the next outside click closes.
    open(sum);
    ASSERT_FALSE(editor->hasError()) << "a popover shown again starts without the old error";
    // Whatever text is left from the first opening is selected, so the new expression replaces it.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("2 * 3"));
    EXPECT_FALSE(editor->hasError());
    // The value is already 6 before the popover closes, so the text was stored as it was typed.
    EXPECT_EQ(sum->doubleValue(), 6);
    QTest::mouseClick(&outside, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(editor->popover()->isShown());
}

} // namespace
