/*
 * Tests the desk tab bar by driving its tabs with mouse and key events and reading back both the
 * tabs' geometry and the document's desks. The fixture ties a document, a bar and a hand-driven
 * clock together; slides advance only when a test moves that clock, so positions in mid-flight can
 * be checked. A change travels from the tab to the document and back into the bar, which decides
 * which desks get tabs and which go to the overflow menu. Desks are set up with undo registration
 * off, so undo concerns only what a test does itself.
 */
#include "ui/shell/ShellTestSupport.h"

#include <QLineEdit>
#include <QMenu>

#include "document/QMCanvas.h"
#include "ui/controls/QMAlert.h"
#include "document/QMMenuItemCanvasSize.h"
#include "foundation/QMManualClock.h"
#include "foundation/QMTransition.h"
#include "ui/shell/DeskTabsTestSupport.h"
#include "document/QMCommandTable.h"
#include "ui/shell/QMTabAddView.h"
#include "ui/shell/QMTabBarView.h"
#include "ui/shell/QMTabMoreView.h"
#include "ui/shell/QMTabNameField.h"
#include "ui/shell/QMTabView.h"

namespace {

class DeskTabBarTest : public ShellTest {
protected:
    // Replaces the fixture's bar and clock, so a test works on one bar at a time. The returned
    // pointer belongs to the fixture.
    QMTabBarView *makeBar(const std::shared_ptr<QMDocument> &shown, int width)
    {
        m_document = shown;
        QMDocument &document = *shown;
        m_bar = std::make_unique<QMTabBarView>();
        // Time starts at 100, which is why the tests advance to absolute times such as 100.3. The
        // clock goes in before the document, so the bar has it from the first layout on.
        m_clock = std::make_shared<QMManualClock>(100);
        m_bar->setClock(m_clock);
        m_bar->resize(width, 24);
        m_bar->setDocument(&document);
        m_bar->show();
        settle();
        return m_bar.get();
    }
    // The desks whose tabs show, left to right.
    QStringList visibleDesks() const
    {
        std::vector<std::pair<int, QString>> shown;
        for (QMTabView *tab : m_bar->deskTabs())
            if (tab->isVisible() && tab->desk())
                shown.emplace_back(tab->x(), tab->desk()->name());
        // The order of deskTabs() need not match the screen, so the pairs are sorted by x first.
        std::sort(shown.begin(), shown.end());
        QStringList names;
        for (const auto &entry : shown)
            names << entry.second;
        return names;
    }
    QStringList overflowDesks() const
    {
        QStringList names;
        for (const auto &desk : m_bar->moreDesksTab()->moreDesks())
            names << desk->name();
        return names;
    }
    // Also finds tabs that are hidden, and gives null when no tab holds a desk of that name. Names
    // are looked up afresh because a tab's desk can change.
    QMTabView *tabNamed(const QString &name) const
    {
        for (QMTabView *tab : m_bar->deskTabs())
            if (tab->desk() && tab->desk()->name() == name)
                return tab;
        return nullptr;
    }
    // Presses on the tab's middle, moves the pointer by dx with the button held, releases.
    // Without a first move at the start, as a busy loop delivers compressed moves.
    void dragTab(QMTabView *tab, int dx, bool moveAtStart = true)
    {
        const QPoint start = tab->rect().center();
        QTest::mousePress(tab, Qt::LeftButton, {}, start);
        if (moveAtStart)
            qmtest::dragMove(tab, start);
        // The full distance goes into one move. Positions are local to the tab and become global
        // as each event is sent, so once the tab has slid, a further move would have the tab's own
        // shift added to it.
        qmtest::dragMove(tab, start + QPoint(dx, 0));
        QTest::mouseRelease(tab, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }

    // The bar goes before its document.
    std::shared_ptr<QMDocument> m_document;
    std::unique_ptr<QMTabBarView> m_bar;
    std::shared_ptr<QMManualClock> m_clock;
};

TEST_F(DeskTabBarTest, WidthListFitsTheBar)
{
    struct Case {
        int desks;
        double width;
        std::vector<float> widths;
        bool more;
    };
    // Each list holds the Stylebook tab, the desk tabs, the overflow tab of 30 if needed and the
    // add tab of 26. With 3 desks in 500, 474 is shared by four tabs: 118 each, and the 2 left
    // over go to the first two. With 9 desks in 400, 344 remains for three tabs, so 7 desks
    // overflow. One desk in 600 could have 287 but stops at 200, and at 150 nothing fits.
    const Case cases[] = {
        {1, 600, {200, 200, 26}, false},
        {3, 500, {119, 119, 118, 118, 26}, false},
        {3, 426, {100, 100, 100, 100, 26}, false},
        {9, 400, {115, 115, 114, 30, 26}, true},
        {9, 156, {100, 30, 26}, true},
        {9, 150, {}, true},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of what is expected, so a call that leaves the flag untouched
        // fails.
        bool more = !c.more;
        EXPECT_EQ(QMTabBarView::tabWidths(c.desks, c.width, &more), c.widths) << c.desks << " desks in " << c.width;
        EXPECT_EQ(more, c.more) << c.desks << " desks in " << c.width;
    }
}

TEST_F(DeskTabBarTest, PlacesTabsAndKeepsTheSelectedDeskOnTheLastSlot)
{
    auto document = qmtest::documentWithDesks({"A", "B", "C", "D", "E"});
    QMTabBarView *bar = makeBar(document, 400);
    // The widths are 115, 115, 114, 30 and 26. The Stylebook and desk tabs each begin one pixel
    // early and are one wider than their share, so neighbours overlap by a pixel: A's share starts
    // at 115, its tab at 114 with width 116.
    EXPECT_EQ(bar->stylebookTab()->geometry(), QRect(-1, 0, 116, 24));
    EXPECT_EQ(visibleDesks(), QStringList({"A", "B"}));
    EXPECT_EQ(tabNamed("A")->geometry(), QRect(114, 0, 116, 24));
    EXPECT_EQ(tabNamed("B")->geometry(), QRect(229, 0, 115, 24));
    EXPECT_EQ(bar->moreDesksTab()->geometry(), QRect(344, 0, 30, 24));
    EXPECT_EQ(bar->addDeskTab()->geometry(), QRect(374, 0, 26, 24));
    EXPECT_EQ(overflowDesks(), QStringList({"C", "D", "E"}));
    // The overflow menu lists them in desk order.
    std::unique_ptr<QMenu> menu(bar->moreDesksTab()->makeDeskMenu(nullptr));
    QStringList titles;
    for (QAction *item : menu->actions()) {
        titles << item->text();
        EXPECT_FALSE(item->isCheckable());
    }
    EXPECT_EQ(titles, QStringList({"C", "D", "E"}));
    menu->actions().last()->trigger();
    EXPECT_EQ(document->selectedDesk()->name(), QStringLiteral("E"));
    // E lies beyond the two desk slots, so it takes the last one and B moves to the overflow. The
    // document's own order is unchanged.
    EXPECT_EQ(visibleDesks(), QStringList({"A", "E"}));
    EXPECT_EQ(overflowDesks(), QStringList({"B", "C", "D"}));
    // A desk on an earlier slot leaves the chosen one where it is.
    QTest::mouseClick(tabNamed("A"), Qt::LeftButton, {}, tabNamed("A")->rect().center());
    EXPECT_EQ(document->selectedDesk()->name(), QStringLiteral("A"));
    EXPECT_EQ(visibleDesks(), QStringList({"A", "E"}));
    // Removing the forced desk clears it.
    document->removeDesk(document->desks().back());
    EXPECT_EQ(bar->forceShowingDesk(), nullptr);
    EXPECT_EQ(visibleDesks(), QStringList({"A", "B"}));
    // Too narrow for anything.
    bar->resize(150, 24);
    EXPECT_FALSE(bar->stylebookTab()->isVisible());
    EXPECT_FALSE(bar->addDeskTab()->isVisible());
    EXPECT_TRUE(visibleDesks().isEmpty());
}

TEST_F(DeskTabBarTest, DraggingATabPastHalfItsWidthMovesItsDesk)
{
    auto document = qmtest::documentWithDesks({"A", "B", "C"});
    makeBar(document, 1000);
    QMTabView *a = tabNamed("A");
    // The bar has room to spare, so tabs get the full 200 plus the one-pixel overlap: 201 wide,
    // with slots at 199, 399 and 599. Half a width is 100.5.
    const int width = a->width();
    // 80 pixels, short of half, so the order stays and the tab slides back.
    dragTab(a, int(0.4 * width));
    EXPECT_EQ(qmtest::deskNames(*document), QStringList({"A", "B", "C"}));
    m_clock->advanceTo(100.3);
    EXPECT_EQ(a->x(), 199) << "back in its slot";
    // 120 pixels, past half, so A changes places with B.
    dragTab(a, int(0.6 * width));
    EXPECT_EQ(qmtest::deskNames(*document), QStringList({"B", "A", "C"}));
    // Dropped, it slides into its slot over 0.2 s.
    EXPECT_NE(a->x(), 399);
    m_clock->advanceTo(100.4);
    // The drop was at 100.3, so this is halfway through the slide: the tab must be beyond 199 +
    // 120 = 319 and short of 399.
    EXPECT_GT(a->x(), 199 + int(0.6 * width)) << "on its way";
    EXPECT_LT(a->x(), 399);
    m_clock->advanceTo(100.6);
    EXPECT_EQ(a->geometry(), QRect(399, 0, 201, 24)) << a->x() << " " << a->width();
    EXPECT_FALSE(a->isBeingDragged());
    // The drag is measured from the press, not from the first move that arrives.
    dragTab(a, int(0.6 * width), false);
    EXPECT_EQ(qmtest::deskNames(*document), QStringList({"B", "C", "A"}));
}

TEST_F(DeskTabBarTest, DraggingBesideTheForcedDeskJoinsItToTheVisibleOrder)
{
    auto document = qmtest::documentWithDesks({"A", "B", "C", "D", "E"});
    QMTabBarView *bar = makeBar(document, 400);
    // Puts E on the last slot while it is still fifth in the document.
    bar->moreDesksTab()->deskClicked(document->desks().back());
    ASSERT_EQ(visibleDesks(), QStringList({"A", "E"}));
    QMTabView *a = tabNamed("A");
    dragTab(a, int(0.6 * a->width()));
    // A passes E on screen, and the document takes over what is seen: E and A come first and the
    // hidden desks follow in their old order. Moving A behind E's old place would have given B, C,
    // D, E, A.
    EXPECT_EQ(qmtest::deskNames(*document), QStringList({"E", "A", "B", "C", "D"}));
    m_clock->advanceTo(100.5);
    EXPECT_EQ(visibleDesks(), QStringList({"E", "A"}));
    EXPECT_EQ(overflowDesks(), QStringList({"B", "C", "D"}));
}

TEST_F(DeskTabBarTest, UndoAndRedoAnimateOtherChangesPlaceAtOnce)
{
    auto document = qmtest::documentWithDesks({"A", "B", "C"});
    makeBar(document, 1000);
    // A copy of the order, which stays as it was while the document's own list is rearranged.
    const auto desks = document->desks();
    document->setDesks({desks[2], desks[0], desks[1]});
    EXPECT_EQ(tabNamed("C")->x(), 199) << "placed at once";
    // C goes from the first desk slot at 199 to the third at 599, but only as the clock advances.
    document->undoManager()->undo();
    EXPECT_EQ(qmtest::deskNames(*document), QStringList({"A", "B", "C"}));
    EXPECT_EQ(tabNamed("C")->x(), 199) << "not yet moved";
    m_clock->advanceTo(100.1);
    const int halfway = tabNamed("C")->x();
    EXPECT_GT(halfway, 199);
    EXPECT_LT(halfway, 599);
    m_clock->advanceTo(100.25);
    EXPECT_EQ(tabNamed("C")->x(), 599);
    // Redo starts at 100.25 from the finished position, and by 100.5 C is back at 199.
    document->undoManager()->redo();
    EXPECT_EQ(tabNamed("C")->x(), 599);
    m_clock->advanceTo(100.5);
    EXPECT_EQ(tabNamed("C")->x(), 199);
}

TEST_F(DeskTabBarTest, ClickingSelectsLoneDeskShowsNoCloseButton)
{
    auto document = qmtest::documentWithDesks({"A"});
    QMTabBarView *bar = makeBar(document, 600);
    QTest::mouseClick(bar->stylebookTab(), Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_FALSE(document->showCanvas());
    EXPECT_TRUE(bar->stylebookTab()->isSelected());
    QMTabView *a = tabNamed("A");
    EXPECT_FALSE(a->isCloseEnabled());
    // Where the close button would be, a click selects the desk.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_TRUE(document->showCanvas());
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(a->deleteQuestion(), nullptr);
    QTest::mouseClick(bar->addDeskTab(), Qt::LeftButton, {}, QPoint(10, 12));
    ASSERT_EQ(document->desks().size(), 2u);
    EXPECT_EQ(document->selectedDesk(), document->desks().back());
    // A second desk makes closing possible again on a tab that already exists.
    EXPECT_TRUE(a->isCloseEnabled());
}

// A right click on the add tab offers a plain desk and a desk for each control the Stylebook
// shows live; each adds its desk, selected, with the canvas shown.
TEST_F(DeskTabBarTest, TheAddTabsMenuAddsPlainAndControlDesks)
{
    auto document = qmtest::documentWithDesks({"A"});
    QMTabBarView *bar = makeBar(document, 600);
    // Starting from the Stylebook makes the later check that the canvas is shown mean something.
    document->setShowCanvas(false);
    QWidget *add = bar->addDeskTab();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 12), add->mapToGlobal(QPoint(10, 12)));
    QApplication::sendEvent(add, &event);
    // The menu is found as a named child of the add tab. The event call returns while it is still
    // open, so the test can go on to send it keys.
    QMenu *menu = add->findChild<QMenu *>(QStringLiteral("addDeskMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Add Desk"));
    QMenu *controls = menu->actions()[1]->menu();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Add Control Desk"));
    QStringList kinds;
    for (QAction *kind : controls->actions())
        kinds << kind->text();
    EXPECT_EQ(kinds, QStringList({"Button", "Progress View", "Slider", "Text Field"}));
    // Chosen with the keys, as a user may: the submenu's third entry.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Right);
    ASSERT_TRUE(controls->isVisible());
    QTest::keyClick(controls, Qt::Key_Down);
    QTest::keyClick(controls, Qt::Key_Down);
    QTest::keyClick(controls, Qt::Key_Return);
    ASSERT_EQ(document->desks().size(), 2u);
    EXPECT_EQ(document->desks().back()->control(), 5);
    EXPECT_EQ(document->selectedDesk(), document->desks().back());
    EXPECT_TRUE(document->showCanvas());
    EXPECT_FALSE(document->desks().back()->canvases().empty()) << "a control desk comes with its state canvases";
}

TEST_F(DeskTabBarTest, TheDeleteQuestionsFirstButtonDeletes)
{
    auto document = qmtest::documentWithDesks({"A", "B"});
    makeBar(document, 600);
    QMTabView *b = tabNamed("B");
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 12));
    // The click returns with the question still open, so its buttons can be found by object name
    // and pressed.
    ASSERT_NE(b->deleteQuestion(), nullptr);
    EXPECT_EQ(b->deleteQuestion()->informativeText(), QStringLiteral("Are you sure you want to delete tab \"B\"?"));
    b->deleteQuestion()->findChild<QAbstractButton *>(QStringLiteral("cancel"))->click();
    settle();
    EXPECT_EQ(document->desks().size(), 2u);
    // After a cancel the same tab must be able to ask again.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 12));
    ASSERT_NE(b->deleteQuestion(), nullptr);
    b->deleteQuestion()->findChild<QAbstractButton *>(QStringLiteral("delete"))->click();
    settle();
    EXPECT_EQ(qmtest::deskNames(*document), QStringList({"A"}));
}

TEST_F(DeskTabBarTest, RenamesKeepSpacesRefuseBadNamesAndEscapeCommits)
{
    auto document = qmtest::documentWithDesks({"A", "B"});
    makeBar(document, 600);
    int beeps = 0;
    // The handler refers to a local counter, so the previous one is put back at the end of the
    // test.
    auto previous = QMDocument::setBeepHandler([&beeps] { ++beeps; });
    struct Case {
        QString typed;
        QString name;
        bool beeps;
    };
    // Spaces around a name are kept. An empty name, one with a double underscore and one already
    // used by the other desk are refused with a beep, and the old name stays.
    const Case cases[] = {
        {" Main Desk ", " Main Desk ", false},
        {"", "A", true},
        {"a__b", "A", true},
        {"B", "A", true},
    };
    for (const Case &c : cases) {
        // The first case leaves a new name behind, so every round starts from "A" again, which the
        // lookup below depends on.
        document->desks().front()->setName(QStringLiteral("A"));
        QMTabView *tab = tabNamed("A");
        ASSERT_NE(tab, nullptr);
        const int before = beeps;
        QTest::mouseDClick(tab, Qt::LeftButton, {}, tab->rect().center());
        ASSERT_TRUE(tab->label()->isEditing());
        tab->label()->selectAll();
        QTest::keyClicks(tab->label(), c.typed);
        // Typing nothing would leave the selected old name in place, so a key press clears the
        // field.
        if (c.typed.isEmpty())
            QTest::keyClick(tab->label(), Qt::Key_Backspace);
        QTest::keyClick(tab->label(), Qt::Key_Return);
        EXPECT_FALSE(tab->label()->isEditing());
        EXPECT_EQ(document->desks().front()->name(), c.name) << c.typed.toStdString();
        EXPECT_EQ(tab->label()->text(), c.name) << c.typed.toStdString();
        EXPECT_EQ(beeps > before, c.beeps) << c.typed.toStdString();
    }
    // Escape commits what was typed.
    document->desks().front()->setName(QStringLiteral("A"));
    QMTabView *tab = tabNamed("A");
    QTest::mouseDClick(tab, Qt::LeftButton, {}, tab->rect().center());
    tab->label()->selectAll();
    QTest::keyClicks(tab->label(), QStringLiteral("Icons"));
    QTest::keyClick(tab->label(), Qt::Key_Escape);
    EXPECT_EQ(document->desks().front()->name(), QStringLiteral("Icons"));
    QMDocument::setBeepHandler(previous);
}

TEST_F(DeskTabBarTest, ThePresetMenuAddsCanvasesOfItsSizes)
{
    auto document = qmtest::documentWithDesks({"A", "B"});
    makeBar(document, 600);
    const auto desk = document->desks().back();
    const auto menu = tabNamed("B")->canvasPresetMenu();
    ASSERT_EQ(menu->submenu.size(), 1u);
    EXPECT_EQ(menu->submenu[0]->title, QStringLiteral("Add New Canvas..."));
    // These plain pointers refer to items owned by the menu, so they are good only as long as the
    // menu is kept.
    std::vector<QMMenuItemCanvasSize *> presets;
    QStringList headings;
    for (const auto &item : menu->submenu[0]->submenu) {
        // The item's class separates presets from headings; separators are neither and are left
        // out.
        if (auto *preset = dynamic_cast<QMMenuItemCanvasSize *>(item.get()))
            presets.push_back(preset);
        else if (!item->isSeparator)
            headings << item->title;
    }
    ASSERT_EQ(presets.size(), 18u);
    EXPECT_EQ(presets.front()->title, QStringLiteral("Default (200 \u00D7 200)"));
    EXPECT_EQ(presets[13]->title, QStringLiteral("iPhone (60 \u00D7 60)"));
    EXPECT_TRUE(presets[13]->isIcon);
    // Entries 12 and 13 lie on either side of the step from canvas sizes to icons.
    EXPECT_FALSE(presets[12]->isIcon);
    EXPECT_EQ(headings, QStringList({"iPhone 6 Plus", "iPhone 6", "iPhone 5/5s", "iPhone 4/4s", "iPad", "Apple Watch",
                                     "iOS Icons"}));
    // The last entry follows a separator and not a heading, so the Mac icon adds nothing to the
    // list of headings.
    EXPECT_TRUE(menu->submenu[0]->submenu[menu->submenu[0]->submenu.size() - 2]->isSeparator);
    QMMenuItemCanvasSize *mac = presets.back();
    EXPECT_EQ(mac->title, QStringLiteral("Mac Icon (512 \u00D7 512)"));
    const std::size_t before = desk->canvases().size();
    // The item goes along as the sender, since one action serves for different sizes. The document
    // was set up with A selected, yet the canvas must land on B, whose tab made the menu.
    QMCommandTable::perform(*document, mac->action, mac);
    ASSERT_EQ(desk->canvases().size(), before + 1);
    const auto &added = desk->canvases().back();
    EXPECT_EQ(added->size(), qm::Size(512, 512));
    EXPECT_EQ(added->enabledMagnets(), 1);
    // A right click opens it on a desk tab, and nothing on the Stylebook tab.
    const auto rightClick = [](QWidget *tab) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 12), tab->mapToGlobal(QPoint(50, 12)));
        QApplication::sendEvent(tab, &event);
    };
    rightClick(m_bar->stylebookTab());
    EXPECT_EQ(m_bar->stylebookTab()->findChild<QMenu *>(QStringLiteral("canvasPresetMenu")), nullptr);
    rightClick(tabNamed("B"));
    QMenu *shown = tabNamed("B")->findChild<QMenu *>(QStringLiteral("canvasPresetMenu"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    // Closed by hand so that the popup does not stay open after the test.
    shown->close();
}

} // namespace
