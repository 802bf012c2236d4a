/*
 * Checks that several changes of one property within one event leave a single undo registration,
 * and that undoing it restores the first value with a single change notice. One table of setters
 * drives the test: each row runs against the same library objects, and its undo puts them back
 * before the next row starts. The final value checks therefore cover the whole table.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ItemTestSupport.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMGradientStep.h"
#include "library/QMShadow.h"

using namespace itemtest;

namespace {

class LibraryUndoCoalescingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installItems(); }

    Document doc;
};

} // namespace

// Outside an explicit group the first registration opens the event's automatic group; the
// changes that follow in the same event must still coalesce into that one inverse.
TEST_F(LibraryUndoCoalescingTest, RepeatedChangesInTheEventsGroupRegisterOnce)
{
    auto color = std::static_pointer_cast<QMColor>(doc.library->addColorWithName("Color", qm::Color::rgb(0, 0, 0)));
    auto child = std::static_pointer_cast<QMColor>(doc.library->addColorWithName("Child", qm::Color::rgb(0, 0, 0)));
    child->setOperation(QMColor::OperationAlpha);
    child->setParentColor(color);
    auto shadow = std::static_pointer_cast<QMShadow>(doc.library->addShadowWithName("Shadow", color, 1, 2, 5, 1));
    auto gradient =
        std::static_pointer_cast<QMGradient>(doc.library->addGradientWithName("Gradient", color, child));
    // The first main step sits at location 0, the value expected back at the end.
    auto step = gradient->sortedMainColors()[0];

    // The lambdas capture the local pointers by reference, so the table must not outlive this
    // scope.
    const struct {
        const char *name;
        QString item; // the item whose change notices undo posts
        std::function<void(double)> change;
    } cases[] = {
        {"basic colour", "Color", [&](double v) { color->setBasicNSColor(qm::Color::rgb(v, v, v)); }},
        {"operation amount", "Child", [&](double v) { child->setOperationAmount(v); }},
        {"shadow x offset", "Shadow", [&](double v) { shadow->setXOffset(v * 10); }},
        {"shadow y offset", "Shadow", [&](double v) { shadow->setYOffset(v * 10); }},
        {"shadow x then y offset", "Shadow",
         [&](double v) {
             // Two setters take turns here, yet one registration is expected: both offsets share
             // one inverse.
             shadow->setXOffset(v * 10);
             shadow->setYOffset(-v * 10);
         }},
        {"shadow offset", "Shadow", [&](double v) { shadow->setOffset({v * 10, v * 20}); }},
        {"blur radius", "Shadow", [&](double v) { shadow->setBlurRadius(v * 10); }},
        {"opacity", "Shadow", [&](double v) { shadow->setOpacity(v); }},
        {"gradient step location", "Gradient", [&](double v) { step->setLocation(v); }},
    };
    for (const auto &c : cases) {
        // Closes the group left open by the setup or the previous row before clearing, so the
        // first change below opens a new one and counts from zero.
        doc.undo.closeEventGroup();
        doc.undo.removeAllActions();
        doc.undo.registrations = 0;
        // Three different values, so that none is passed over as no change. For the x offset they
        // are 3, 6 and 9, and undo must return to 1, not to 3 or 6.
        c.change(0.3);
        c.change(0.6);
        c.change(0.9);
        EXPECT_EQ(doc.undo.registrations, 1) << c.name;
        // The group is closed so that undo takes it as a whole, and the reports are cleared so
        // that only notices posted by undo are counted.
        doc.undo.closeEventGroup();
        doc.reports.clear();
        doc.undo.undo();
        EXPECT_EQ(doc.reports.count("didChangeValue " + c.item), 1) << c.name << ": " << doc.reports.join(", ").toStdString();
        // Nothing may remain after one undo; a leftover action would mean the changes were split.
        EXPECT_FALSE(doc.undo.canUndo()) << c.name;
    }
    // Undo gave back the values from before the first change.
    EXPECT_EQ(shadow->xOffset(), 1);
    EXPECT_EQ(shadow->yOffset(), 2);
    EXPECT_EQ(shadow->blurRadius(), 5);
    EXPECT_EQ(shadow->opacity(), 1);
    EXPECT_EQ(step->location(), 0);
}
