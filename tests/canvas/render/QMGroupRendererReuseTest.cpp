// A group's snapshot made after a change takes its unchanged members' snapshots from the one
// before: it must draw what a snapshot made from nothing draws, and the one before must keep
// drawing the state it was made of.
#include <functional>

#include "RenderTestSupport.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMGroupRenderer.h"
#include "graphics/QMSymbol.h"
#include "platform/qt/QtImage.h"

using qm::Rect;

namespace {

// Builds a document with a large root group, changes it in one way after another, and compares the
// drawn images pixel for pixel. build() replaces the document and the graphics the fixture points
// at, so it has to run before a test touches members, innerMembers, inner or symbol. The reference
// image comes from an archive round trip, whose graphics have no earlier snapshot to take anything
// from. The second test leaves pixels aside and compares the member snapshots of two root
// renderers directly.
class GroupRendererReuseTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // freshRender() reads the document back from its archive, so the classes are registered
        // before a test begins.
        QMDocument::registerArchiveClasses();
        QMBytecodeSymbolCompiler::install();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp(), before the base class takes its own state down.
        QMBytecodeSymbolCompiler::uninstall();
        RenderTest::TearDown();
    }

    // A new document: a provider canvas holding one square, and a canvas holding more members
    // than one run of a group's snapshot takes, a group of members with opacity among them, and
    // a symbol of the provider. Colours and opacity survive an archive exactly.
    void build()
    {
        document = QMDocument::makeDocument();
        document->setOperatingSystem(1);
        desk = document->desks().front();
        canvas = desk->canvases().front();
        canvas->setName(QStringLiteral("Drawing"));
        provider = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(provider);
        provider->setName(QStringLiteral("Provider"));
        setCanvasSize(20, 20, provider.get());
        setCanvasSize(160, 120);
        // The tests pick colours by index, and a changed fill has to differ from the one given
        // here by index modulo 4. For example, members[70] starts with palette[2], as 70 % 4 is 2,
        // so palette[3] is a visible change.
        palette = {color(1, 0, 0), color(0, 0.5, 1), color(0.25, 0.75, 0, 0.5), color(1, 1, 0)};
        providerSquare = QMRectangle::rectangleWithCanvas(provider.get());
        providerSquare->setFrame(Rect(2, 2, 16, 16));
        providerSquare->setFill(palette[0]);
        provider->rootGroup()->addGraphic(providerSquare);

        // build() runs once per case on the same fixture. Without clearing, the indices would
        // still reach graphics of the previous document.
        members.clear();
        innerMembers.clear();
        QMGroup::Graphics top;
        for (int i = 0; i < 150; ++i) {
            auto rect = QMRectangle::rectangleWithCanvas(canvas.get());
            // Fifteen columns and ten rows with gaps of two between the squares, so none hides
            // another. Member 140 has column 5 and row 9, which gives the frame (51, 73, 8, 6).
            rect->setFrame(Rect(1 + (i % 15) * 10, 1 + (i / 15) * 8, 8, 6));
            rect->setFill(palette[std::size_t(i) % palette.size()]);
            members.push_back(rect);
            top.push_back(rect);
        }
        canvas->rootGroup()->addGraphics(top);
        inner = addGroup();
        inner->setAlpha(0.5);
        QMGroup::Graphics nested;
        for (int i = 0; i < 70; ++i) {
            auto oval = QMOval::ovalWithCanvas(canvas.get());
            // Rows are 4 apart but the ovals are 6 high, so neighbouring rows overlap by 2.
            // Opacity applied per oval instead of once to the group would therefore give other
            // pixels.
            oval->setFrame(Rect(5 + (i % 10) * 15, 85 + (i / 10) * 4, 12, 6));
            oval->setFill(palette[std::size_t(i + 1) % palette.size()]);
            innerMembers.push_back(oval);
            nested.push_back(oval);
        }
        inner->addGraphics(nested);
        symbol = QMSymbol::symbolWithCanvas(canvas.get());
        // Lies over the last columns of ovals, so the drawing order of the nested group and the
        // symbol can be seen in the image.
        symbol->setFrame(Rect(120, 90, 30, 30));
        canvas->rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(provider->symbolProviderID());
        commit();
    }

    // The canvas as drawn by a document read from this one's archive: every snapshot new.
    QImage freshRender() const
    {
        auto copy = QMDocument::makeDocument();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(copy->readFromData(document->archivedData()));
        for (const auto &c : copy->allCanvases())
            if (c->name() == canvas->name()) {
                // The rectangle and the two last arguments are the same as in imageOf(), otherwise
                // the images could not be compared for equality.
                const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(c->renderer());
                const auto bitmap = renderer->bitmapForRect(Rect(qm::Point(), c->size()), 1, 3);
                return qm::toQImage(bitmap->makeImage());
            }
        // The null image returned after this also fails the comparison in the caller.
        ADD_FAILURE() << "no copy of the canvas";
        return {};
    }
    static QImage imageOf(const QMCanvasRenderer &renderer, const QMCanvas &target)
    {
        return qm::toQImage(renderer.bitmapForRect(Rect(qm::Point(), target.size()), 1, 3)->makeImage());
    }
    // Takes the graphic out of its group and appends it to the other.
    static void move(const std::shared_ptr<QMGraphic> &graphic, QMGroup &to)
    {
        // The caller's shared pointer keeps the graphic alive between leaving one group and
        // joining the other. The graphic must be in a group already, since the result of group()
        // is used unchecked.
        static_cast<QMGroup *>(graphic->group())->removeGraphics({graphic.get()});
        to.addGraphic(graphic);
    }

    std::shared_ptr<QMCanvas> provider;
    std::shared_ptr<QMRectangle> providerSquare;
    std::vector<QMLibraryItemPtr> palette;
    std::vector<std::shared_ptr<QMRectangle>> members;
    std::shared_ptr<QMGroup> inner;
    std::vector<std::shared_ptr<QMOval>> innerMembers;
    std::shared_ptr<QMSymbol> symbol;
};

TEST_F(GroupRendererReuseTest, SnapshotAfterAChangeDrawsAsANewOneAndTheOneBeforeStays)
{
    struct Case {
        const char *change;
        std::function<void()> apply;
    };
    // This table is made before the first build(), while the vectors are still empty. The lambdas
    // capture the fixture and not the graphics, so they find those of the current build when they
    // run.
    const Case cases[] = {
        {"fill of a member", [this] { members[70]->setFill(palette[3]); }},
        {"frame of a member", [this] { members[3]->setFrame(Rect(40, 40, 30, 20)); }},
        {"members of two runs",
         [this] {
             members[1]->setFill(palette[3]);
             members[140]->setFrame(Rect(60, 10, 25, 25));
         }},
        {"member hidden", [this] { members[20]->setIsHidden(true); }},
        {"member added",
         [this] {
             auto oval = QMOval::ovalWithCanvas(canvas.get());
             oval->setFrame(Rect(30, 30, 50, 40));
             oval->setFill(palette[1]);
             canvas->rootGroup()->addGraphic(oval);
         }},
        {"member removed", [this] { canvas->deleteGraphics(setOf({members[100]})); }},
        {"nested group brought to front", [this] { canvas->bringToFront(setOf({inner})); }},
        {"member moved into the nested group", [this] { move(members[10], *inner); }},
        {"member moved out of the nested group", [this] { move(innerMembers[5], *canvas->rootGroup()); }},
        {"fill of a nested member", [this] { innerMembers[66]->setFill(palette[0]); }},
        {"opacity of the nested group", [this] { inner->setAlpha(1); }},
        {"content of the symbol's canvas", [this] { providerSquare->setFill(palette[1]); }},
        {"member changed twice, then the second undone",
         [this] {
             document->undoManager()->setGroupsByEvent(false);
             document->undoManager()->beginUndoGrouping();
             members[75]->setFill(palette[3]);
             document->undoManager()->endUndoGrouping();
             commit();
             document->undoManager()->beginUndoGrouping();
             members[75]->setFrame(Rect(2, 2, 50, 50));
             document->undoManager()->endUndoGrouping();
             commit();
             document->undoManager()->undo();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        build();
        // Some earlier change, so that the snapshots before the one tested were made in turn.
        members[149]->setFill(palette[2]);
        commit();
        // Held for the whole case, so that the same snapshot can be drawn again after the change.
        const auto before = canvasRenderer();
        const QImage old = imageOf(*before, *canvas);
        // Checks the starting point: if reuse had already gone wrong here, the comparisons below
        // would say nothing about the case. A failure ends the whole test, not just this case.
        ASSERT_EQ(old, freshRender());

        document->beginChanges();
        c.apply();
        document->endChanges();
        const QImage now = render();
        // Guards against a case that changes nothing visible, for which the two other comparisons
        // would prove little.
        EXPECT_NE(now, old) << "the change shows";
        EXPECT_EQ(now, freshRender());
        EXPECT_EQ(imageOf(*before, *canvas), old) << "the snapshot held from before";
    }
}

// A change of one member shares every other run of members with the snapshot before.
TEST_F(GroupRendererReuseTest, ChangeOfOneMemberKeepsTheOtherMembersSnapshots)
{
    build();
    // Asks the root group again at each call, so it gives the snapshot current at that moment.
    const auto root = [this] { return std::dynamic_pointer_cast<QMGroupRenderer>(canvas->rootGroup()->renderer()); };
    // Keeping the old snapshot alive also means the new one cannot get its address, so comparing
    // the pointers is meaningful.
    const auto before = root();
    members[70]->setFill(palette[3]);
    commit();
    const auto after = root();
    ASSERT_NE(before, after);
    // Members are compared by index, which makes sense only while both snapshots hold equally
    // many. The squares were added first, so members[70] is looked up at index 70.
    ASSERT_EQ(after->memberCount(), before->memberCount());
    EXPECT_NE(after->member(70), before->member(70));
    // The range excludes its end: 0 to 70 stops before the changed member, and 71 to the count
    // starts after it.
    EXPECT_TRUE(after->hasSameMembers(*before, 0, 70));
    EXPECT_TRUE(after->hasSameMembers(*before, 71, after->memberCount()));
    // The same comparison over a range with member 70 in it has to fail, which shows that it does
    // notice a replaced member.
    EXPECT_FALSE(after->hasSameMembers(*before, 0, after->memberCount()));
}

} // namespace
