/*
 * Exercises a desk's naming, canvas selection, bounds and lookup by key, and the limits on a
 * canvas's frame. Most tests start from the first desk of a fresh document, which already holds
 * one canvas, so added canvases join that one. Desks made for a control kind behave differently
 * from the plain desk: their name is locked and their set of canvases is closed to the user.
 * Change recorders, observers and the undo manager show what a change reports besides the value it
 * leaves.
 */
#include "DocumentTestSupport.h"

#include "document/QMDeskViewSettings.h"
#include "platform/KVObserver.h"
#include "platform/Logger.h"

namespace {

class QMDeskTest : public DocumentTest {};

TEST_F(QMDeskTest, ControlKindsNameTheirDesks)
{
    EXPECT_EQ(QMDesk::classStringFromControl(5), "UISlider");
    EXPECT_EQ(QMDesk::classStringFromControl(13), "UIBarButtonItem");
    EXPECT_EQ(QMDesk::defaultNameFromControl(13), "Back Bar Button Item");
    // Kind 14 lies just past the last one named here; an unknown kind gives a marker string rather
    // than an empty one. Kind -1 is accepted and yields the name a new document's first desk
    // carries.
    EXPECT_EQ(QMDesk::classStringFromControl(14), "!BadClass!");
    EXPECT_EQ(QMDesk::defaultNameFromControl(-1), "Tab");
    auto document = QMDocument::makeDocument();
    auto button = QMDesk::deskWithDocument(document.get(), 1);
    EXPECT_EQ(button->name(), "Button");
    EXPECT_EQ(button->identifier(), "button");
    EXPECT_EQ(button->defaultDisplayName(), "UIButton");
    EXPECT_FALSE(button->canUserAddOrRemoveCanvases());
    EXPECT_TRUE(button->isNameLocked());
}

TEST_F(QMDeskTest, DeletingTheSelectedCanvasSelectsTheLastRemaining)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    auto first = desk->canvases().front();
    auto second = QMCanvas::canvasWithDesk(desk.get());
    auto third = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    desk->addCanvas(third);
    desk->setSingleSelectedCanvas(second);
    // Two of the three canvases go in turn, so both branches are seen: removing an unselected
    // canvas, then the selected one.
    desk->deleteCanvas(first); // not selected: the selection stays
    EXPECT_EQ(desk->singleSelectedCanvas(), second);
    desk->deleteCanvas(second);
    EXPECT_EQ(desk->singleSelectedCanvas(), third);
    EXPECT_EQ(desk->canvases(), QMDesk::CanvasList{third});
}

TEST_F(QMDeskTest, SelectionOnAControlDeskRedrawsOldAndNewSelection)
{
    auto document = QMDocument::makeDocument();
    auto plain = document->desks().front();
    auto control = QMDesk::deskWithDocument(document.get(), 1);
    auto normal = QMCanvas::canvasWithDesk(control.get());
    auto highlighted = QMCanvas::canvasWithDesk(control.get());
    control->setCanvases({normal, highlighted});
    control->setSingleSelectedCanvas(normal);
    // Created after the first selection, so the single record expected below comes from the switch
    // alone.
    ChangeRecorder recorder(document.get());
    control->setSingleSelectedCanvas(highlighted);
    ASSERT_EQ(recorder.records.size(), 1u);
    // Both canvases need drawing again, the one that lost the selection as well as the one that
    // gained it. On the plain desk the same call lists no canvas.
    EXPECT_TRUE(recorder.last().canvasesWithChangedEntireContent.hasSameElements({normal, highlighted}));
    plain->setSingleSelectedCanvas(plain->canvases().front());
    EXPECT_TRUE(recorder.last().canvasesWithChangedEntireContent.empty());
}

// Renamed by key, as a bound field does, and observed by key.
TEST_F(QMDeskTest, RenameIsUndoable)
{
    // Reads the name back from the object during the notification, which shows that the new value
    // is already in place when observers are called.
    struct NameObserver : qm::KVObserver {
        void observeValueForKeyPath(const QString &, qm::KVObject *object, const qm::KVChange &, void *) override
        {
            names.append(object->valueForKey(QStringLiteral("name")).toString());
        }
        QStringList names;
    } observer;
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    desk->addObserver(&observer, QStringLiteral("name"));
    resetUndo(*document);
    QMUndoManager &undo = *document->undoManager();
    qm::Logger::clear();
    // The explicit group closes the rename into one finished step, so the single undo() below
    // takes it back whole.
    undo.beginUndoGrouping();
    desk->setValueForKey(qm::Value(QStringLiteral("Icons Set")), QStringLiteral("name"));
    undo.endUndoGrouping();
    EXPECT_EQ(desk->identifier(), "iconsSet");
    EXPECT_EQ(undo.undoActionName(), "Change Desk Name");
    undo.undo();
    EXPECT_EQ(desk->name(), "Tab");
    EXPECT_EQ(desk->identifier(), "tab");
    // Two entries: undo passes through the same observed path as the rename.
    EXPECT_EQ(observer.names, QStringList({"Icons Set", "Tab"}));
    EXPECT_TRUE(qm::Logger::messages().isEmpty()) << qm::Logger::messages().join(u'\n').toStdString();
    desk->removeObserver(&observer, QStringLiteral("name"));
}

TEST_F(QMDeskTest, BoundsUniteTheCanvasesUnlessLocked)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    auto canvas = QMCanvas::canvasWithDesk(desk.get());
    canvas->setBounds(qm::Rect(300, -50, 100, 100));
    desk->addCanvas(canvas);
    // The first canvas starts at (0, 0) and ends at y 120; the new one spans x 300 to 400 and y
    // -50 to 50. Together that is x 0 to 400 and y -50 to 120, a height of 170.
    EXPECT_EQ(desk->bounds(), qm::Rect(0, -50, 400, 170));
    desk->lockBounds();
    canvas->setBounds(qm::Rect(1000, 0, 10, 10));
    EXPECT_EQ(desk->bounds(), qm::Rect(0, -50, 400, 170));
    desk->unlockBounds();
    // Unlocking takes up the move made meanwhile: x now runs to 1010, and y starts at 0 again.
    EXPECT_EQ(desk->bounds(), qm::Rect(0, 0, 1010, 120));
}

TEST_F(QMDeskTest, KeysFindLivingDesksOnly)
{
    auto document = QMDocument::makeDocument();
    QString key;
    {
        // This scope holds the desk's shared pointer. Once it ends the lookup must give null, so
        // finding desks by key must not keep them alive.
        auto desk = QMDesk::deskWithDocument(nullptr);
        key = desk->key();
        EXPECT_EQ(QMDesk::deskForKey(key), desk);
        EXPECT_NE(key, document->desks().front()->key());
    }
    EXPECT_EQ(QMDesk::deskForKey(key), nullptr);
}

TEST_F(QMDeskTest, CanvasBoundsAreClampedAndRounded)
{
    auto document = QMDocument::makeDocument();
    auto canvas = document->allCanvases().front();
    canvas->setBounds(qm::Rect(10.6, -3.4, 0.2, 30000));
    // 10.6 rounds to 11 and -3.4 to -3; the width 0.2 is raised to 1 and the height 30000 is cut
    // to 20000.
    EXPECT_EQ(canvas->bounds(), qm::Rect(11, -3, 1, 20000));
}

} // namespace
