/*
 * Checks which calls a batch of document changes makes on the view, and in which order. The
 * recorded calls are cleared, the change runs between the start and end of a batch, and the calls
 * are compared as a list. The changes go from adding a canvas down to an empty batch, and the list
 * gets shorter along the way.
 */
#include <gtest/gtest.h>

#include "DocumentCommandTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

class CanvasViewDrivingTest : public DocumentCommandTest {
protected:
    void SetUp() override
    {
        DocumentCommandTest::SetUp();
        document->startObservingChanges();
    }
    void commit()
    {
        document->beginChanges();
        document->endChanges();
    }
    Calls callsOfBatch(const std::function<void()> &change)
    {
        view.calls.clear();
        document->beginChanges();
        change();
        document->endChanges();
        return view.calls;
    }
};

TEST_F(CanvasViewDrivingTest, EachBatchDrivesTheViewInOrderWithOnlyTheCallsItNeeds)
{
    EXPECT_EQ(callsOfBatch([&] { addCanvas(QStringLiteral("Second"), qm::Size(50, 50)); }),
              (Calls{"adaptToNewCanvases", "adaptToCanvasResize", "documentDidChange", "refresh"}));
    EXPECT_EQ(callsOfBatch([&] { canvas->setSize(qm::Size(300, 200)); }),
              (Calls{"adaptToCanvasResize", "documentDidChange", "refresh"}));
    EXPECT_EQ(callsOfBatch([&] { addRectangle(1, 2, 3, 4); }), (Calls{"documentDidChange", "refresh"}));
    // An empty batch still reports a change but asks for no refresh.
    EXPECT_EQ(callsOfBatch([] {}), (Calls{"documentDidChange"}));

    // Canvases of a desk not shown do not resize the view.
    const auto other = document->addNewDesk();
    document->setSelectedDesk(desk);
    // Settles the desk changes first, so their calls stay out of the measured batch.
    commit();
    ASSERT_FALSE(other->canvases().empty());
    const Calls resized = callsOfBatch([&] { other->canvases().front()->setSize(qm::Size(10, 10)); });
    EXPECT_EQ(std::count(resized.begin(), resized.end(), "adaptToCanvasResize"), 0);
}

} // namespace
