#include <gtest/gtest.h>

#include "platform/UndoManager.h"

using qm::UndoManager;

namespace {

// A coalesced setter: registers its inverse only for the first change of the property in
// the current undo group.
struct Slider {
    UndoManager *undo = nullptr;
    std::uint64_t key = 7;
    double value = 0;

    void setValue(double v)
    {
        if (!undo->isCoalescingObject(key, "value")) {
            const double old = value;
            undo->registerUndo(this, [this, old] { setValue(old); });
            undo->setActionName("Change Value");
            undo->coalesceObject(key, "value");
        }
        value = v;
    }
};

TEST(UndoManagerCoalescingTest, OneStepPerPropertyAndGroup)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    Slider slider{&undo};

    undo.beginUndoGrouping();
    for (double v : {1.0, 2.0, 3.0})
        slider.setValue(v);
    EXPECT_TRUE(undo.isCoalescingObject(7, "value"));
    EXPECT_FALSE(undo.isCoalescingObject(7, "other"));
    EXPECT_FALSE(undo.isCoalescingObject(8, "value"));
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.isCoalescingObject(7, "value")); // forgotten when the group ends

    undo.beginUndoGrouping();
    slider.setValue(10);
    undo.beginUndoGrouping(); // a nested group starts a new record too
    EXPECT_FALSE(undo.isCoalescingObject(7, "value"));
    undo.endUndoGrouping();
    undo.endUndoGrouping();

    undo.undo();
    EXPECT_EQ(slider.value, 3);
    undo.undo();
    EXPECT_EQ(slider.value, 0);
    undo.redo();
    EXPECT_EQ(slider.value, 3);
}

} // namespace
