// The sidebar's commands, menus and editor popovers: defaults and names of new items, the
// context menu per list, the "Replace With" candidates, the delayed add and editor after a
// double click, editors and the usage list following the selection, and the variable editor's
// error surviving a close-popovers notice.
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include "canvas/view/QMConnectionDestinationViewProtocol.h"
#include "common/ScopedPointer.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"
#include "ui/browsers/QMLibraryTableView.h"
#include "ui/browsers/QMUsageDropDownButton.h"
#include "ui/browsers/QMUsageViewController.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPlainFlippedView.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMPopoverView.h"
#include "ui/browsers/items/QMConnectionSourceView.h"
#include "ui/browsers/items/QMExpressionTextView.h"
#include "ui/inspectors/QMVariableViewController.h"

namespace {

using Sidebar = QMLibrarySidebarViewController;

QStringList titles(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

// A modal menu is about to open: once it shows, its item named `name` acts (no name: it just
// closes). The check repeats until the menu is up, so a loaded machine cannot make it act
// early, and it ends with its scope, so a menu that never opened cannot leave it to take the
// next test's menu.
class MenuPick
{
public:
    explicit MenuPick(const QString &name = {})
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this, name] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            m_poll.stop();
            // As a click does: the menu closes, then its item acts.
            QAction *action = name.isEmpty() ? nullptr : menu->findChild<QAction *>(name);
            menu->close();
            if (action) {
                m_picked = true;
                action->trigger();
            }
        });
        m_poll.start(10);
    }
    bool picked() const { return m_picked; }

private:
    QTimer m_poll;
    bool m_picked = false;
};

class SidebarCommands : public testing::Test {
protected:
    void SetUp() override
    {
        QMDocument::registerArchiveClasses();
        document = QMDocument::makeDocument();
        library = document->library();
        window.resize(300, 600);
        sidebar = std::make_unique<Sidebar>(document.get(), &window);
        int y = 0;
        for (auto kind : {Sidebar::ColorKind, Sidebar::GradientKind, Sidebar::ShadowKind, Sidebar::ImageKind}) {
            QMLibraryOutlineView *outline = sidebar->outlineView(kind);
            outline->setParent(&window);
            outline->setGeometry(0, y, 300, 140);
            y += 150;
        }
        window.show();
        document->undoManager()->closeEventGroup();
    }
    void TearDown() override
    {
        sidebar.reset();
        document->undoManager()->removeAllActions();
    }
    // The variables list below the outlines.
    QMLibraryTableView *placeVariables()
    {
        QMLibraryTableView *table = sidebar->variableTableView();
        window.resize(300, 760);
        table->setParent(&window);
        table->setGeometry(0, 600, 300, 150);
        table->show();
        return table;
    }
    QMLibraryItemPtr addColor(const QString &name, const qm::Color &color)
    {
        return library->addColorWithName(name, color);
    }
    // The pointer over a point of the outline's viewport.
    static qm::Point over(QMLibraryOutlineView *outline, QPoint at)
    {
        const QPoint global = outline->viewport()->mapToGlobal(at);
        return {double(global.x()), -double(global.y())};
    }

    QWidget window;
    std::shared_ptr<QMDocument> document;
    QMLibrary *library = nullptr;
    std::unique_ptr<Sidebar> sidebar;
};

TEST_F(SidebarCommands, NewColorsCycleHuesAndTakeFreeNames)
{
    const double hues[] = {0, 0.218, 0.436, 0.654, 0.872, 0.09};
    for (int i = 0; i < 6; ++i) {
        const auto color = sidebar->addNewColor();
        ASSERT_TRUE(color);
        EXPECT_EQ(color->name(), i == 0 ? QStringLiteral("Color") : QStringLiteral("Color %1").arg(i + 1));
        const qm::Color value = QMColor::asColor(color)->nsColor();
        EXPECT_NEAR(value.hue(), hues[i], 1e-5) << i;
        EXPECT_NEAR(value.saturation(), 0.6, 1e-6);
        EXPECT_NEAR(value.brightness(), 0.8, 1e-6);
    }
    EXPECT_EQ(sidebar->colorOutlineView()->numberOfRows(), 6);
}

TEST_F(SidebarCommands, NewItemsOfEveryKindHaveTheirDefaults)
{
    const auto gradient = std::dynamic_pointer_cast<QMGradient>(sidebar->addNewGradient());
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->name(), QStringLiteral("Gradient"));
    const auto shadow = std::dynamic_pointer_cast<QMShadow>(sidebar->addNewShadow());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->name(), QStringLiteral("Shadow"));
    EXPECT_EQ(shadow->xOffset(), 3);
    EXPECT_EQ(shadow->yOffset(), -3);
    EXPECT_EQ(shadow->blurRadius(), 5);
    EXPECT_EQ(shadow->opacity(), 1);
    EXPECT_EQ(shadow->color(), library->blackColor());
    EXPECT_EQ(sidebar->addNewImage()->name(), QStringLiteral("Image"));
    // Variables: the kind's default name, without a space before the number.
    EXPECT_EQ(sidebar->finishAddingNewVariable(0)->name(), QStringLiteral("number"));
    EXPECT_EQ(sidebar->finishAddingNewVariable(0)->name(), QStringLiteral("number2"));
    // Each command is one undo step named by the library.
    EXPECT_TRUE(document->undoManager()->canUndo());
}

TEST_F(SidebarCommands, VariableKindMenuListsTheKindsInGroups)
{
    QMenu *menu = sidebar->variableKindMenu();
    EXPECT_EQ(titles(menu), QStringList({"Expression", "-", "Number", "Fraction", "Angle", "-", "Text", "Boolean", "-",
                                         "Point", "Size", "Rectangle"}));
    std::vector<int> tags;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            tags.push_back(menuItemTag(action));
    EXPECT_EQ(tags, std::vector<int>({13, 0, 2, 3, 4, 5, 6, 7, 8}));
    menu->actions().at(4)->trigger(); // Angle
    ASSERT_FALSE(library->variables().empty());
    EXPECT_EQ(library->variables().back()->kind(), 3);
    delete menu;
}

TEST_F(SidebarCommands, ContextMenusPerList)
{
    const auto sky = addColor(QStringLiteral("Sky"), qm::Color::rgb(0.2, 0.5, 0.9));
    const auto sea = addColor(QStringLiteral("Sea"), qm::Color::rgb(0.1, 0.3, 0.7));
    library->addGradientWithName(QStringLiteral("Dawn"), sky, sea);
    QMLibraryOutlineView *colors = sidebar->colorOutlineView();
    colors->selectRowIndexes({0}, false);
    std::unique_ptr<QMenu> menu(sidebar->contextualMenuForTableView(colors));
    EXPECT_EQ(titles(menu.get()), QStringList({"Edit", "Show Usage", "-", "Replace With", "-",
                                               "Create Shadow with Selected Color",
                                               "Create Color Derived from Selected Color"}));
    // A lone gradient has no replacement: no "Replace With".
    sidebar->gradientOutlineView()->selectRowIndexes({0}, false);
    menu.reset(sidebar->contextualMenuForTableView(sidebar->gradientOutlineView()));
    EXPECT_EQ(titles(menu.get()), QStringList({"Edit", "Show Usage", "-"}));
    // No selection: nothing at all.
    sidebar->gradientOutlineView()->deselectAll();
    menu.reset(sidebar->contextualMenuForTableView(sidebar->gradientOutlineView()));
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST_F(SidebarCommands, RightClickSelectsTheRowAloneBeforeTheMenu)
{
    for (int i = 0; i < 3; ++i)
        addColor(QStringLiteral("C"), qm::Color::rgb(0.1 * i, 0, 0));
    QMLibraryOutlineView *colors = sidebar->colorOutlineView();
    colors->selectRowIndexes({0, 1, 2}, false);
    // The menu opens modally: close it from a timer, then look at the selection.
    MenuPick closeTheMenu;
    QContextMenuEvent event(QContextMenuEvent::Mouse, colors->rectOfRow(1).center(),
                            colors->viewport()->mapToGlobal(colors->rectOfRow(1).center()));
    QApplication::sendEvent(colors->viewport(), &event);
    EXPECT_EQ(colors->selectedRowIndexes(), std::set<int>({1}));
    // Outside the rows: no menu and the selection stays.
    QContextMenuEvent outside(QContextMenuEvent::Mouse, QPoint(5, 130), colors->viewport()->mapToGlobal(QPoint(5, 130)));
    QApplication::sendEvent(colors->viewport(), &outside);
    EXPECT_EQ(colors->selectedRowIndexes(), std::set<int>({1}));
}

TEST_F(SidebarCommands, ReplaceCandidatesPutIdenticalFirstAndSpillIntoOther)
{
    // The selected gradient and twelve others at growing distances, one of them identical and
    // two at the same distance (their library order decides).
    const auto black = library->blackColor();
    const auto target = library->addGradientWithName(QStringLiteral("Target"), black, library->whiteColor());
    std::vector<QString> expected;
    for (int i = 11; i >= 1; --i) {
        const auto end = addColor(QStringLiteral("E"), qm::Color::white(1 - 0.05 * i));
        library->addGradientWithName(QStringLiteral("G%1").arg(i), black, end);
    }
    const auto twin = library->addGradientWithName(QStringLiteral("Twin"), black, library->whiteColor());
    sidebar->gradientOutlineView()->selectRowIndexes({0}, false);
    ASSERT_EQ(sidebar->selectedItem(), target);
    const auto candidates = sidebar->replacementCandidates(target);
    ASSERT_EQ(candidates.size(), 12u);
    EXPECT_EQ(candidates[0].item, twin);
    EXPECT_TRUE(candidates[0].identical);
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        EXPECT_FALSE(candidates[i].identical);
        EXPECT_EQ(candidates[i].item->name(), QStringLiteral("G%1").arg(i)) << i;
    }
    std::unique_ptr<QMenu> menu(sidebar->libraryItemReplaceMenuForCurrentSelection());
    ASSERT_TRUE(menu);
    const QStringList shown = titles(menu.get());
    ASSERT_EQ(shown.size(), 12); // ten candidates, a separator, "Other"
    EXPECT_EQ(shown[0], QStringLiteral("Twin (identical)"));
    EXPECT_EQ(shown[10], QStringLiteral("-"));
    EXPECT_EQ(shown[11], QStringLiteral("Other"));
    EXPECT_EQ(titles(menu->actions().at(11)->menu()), QStringList({"G10", "G11"}));
    // Choosing one switches the uses and removes the replaced item.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(std::count(library->gradients().begin(), library->gradients().end(), target), 0);
}

TEST_F(SidebarCommands, EqualFitnessKeepsLibraryOrder)
{
    // Several candidates at exactly the same distance: a comparator that never answers
    // "ascending" scrambles them; the stable sort keeps the library's order.
    const auto base = addColor(QStringLiteral("Base"), qm::Color::rgb(0.5, 0.5, 0.5));
    for (int i = 0; i < 40; ++i)
        addColor(QStringLiteral("Same %1").arg(i), qm::Color::rgb(0.5, 0.5, 0.9));
    const auto candidates = sidebar->replacementCandidates(base);
    ASSERT_EQ(candidates.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(candidates[std::size_t(i)].item->name(), QStringLiteral("Same %1").arg(i));
}

TEST_F(SidebarCommands, DerivedColorFromSkyIsSky2UnderSkyWithItsEditor)
{
    const auto sky = addColor(QStringLiteral("Sky"), qm::Color::rgb(0.2, 0.5, 0.9));
    QMLibraryOutlineView *colors = sidebar->colorOutlineView();
    colors->selectRowIndexes({0}, false);
    sidebar->addColorDerivedFromSelection();
    ASSERT_EQ(library->colors().size(), 2u);
    const auto derived = library->colors().back();
    auto *color = QMColor::asColor(derived);
    EXPECT_EQ(derived->name(), QStringLiteral("Sky 2"));
    EXPECT_EQ(color->parentColor(), sky);
    EXPECT_EQ(color->operation(), 1);
    EXPECT_EQ(color->operationAmount(), 0.5);
    EXPECT_EQ(colors->shownChildren(sky), QMLibraryItemList({derived}));
    EXPECT_EQ(colors->selectedRowIndexes(), std::set<int>({1}));
    EXPECT_EQ(sidebar->objectController(Sidebar::ColorKind)->selectedObjects().front(), derived);
    EXPECT_TRUE(sidebar->popover(Sidebar::ColorKind)->isShown());
}

TEST_F(SidebarCommands, SelectRequestsFindTheRowInPreorder)
{
    // Library order A, B, D (derived from A): the rows show A, D, B.
    const auto a = addColor(QStringLiteral("A"), qm::Color::rgb(1, 0, 0));
    const auto b = addColor(QStringLiteral("B"), qm::Color::rgb(0, 1, 0));
    const auto d = addColor(QStringLiteral("D"), qm::Color::rgb(0.5, 0, 0));
    QMColor::asColor(d)->setParentColor(a);
    auto &center = qm::NotificationCenter::defaultCenter();
    center.post(QStringLiteral("QMSelectLibraryItemNotification"), document.get(),
                {{QStringLiteral("item"), qm::Value(d)}, {QStringLiteral("edit"), false}});
    EXPECT_EQ(sidebar->colorOutlineView()->selectedRowIndexes(), std::set<int>({1}));
    EXPECT_FALSE(sidebar->popover(Sidebar::ColorKind)->isShown());
    // An item of another document selects its equivalent; with "edit" its editor opens.
    auto other = QMDocument::makeDocument();
    const auto twin = other->library()->addColorWithName(QStringLiteral("B"), qm::Color::rgb(0, 1, 0));
    center.post(QStringLiteral("QMSelectLibraryItemNotification"), document.get(),
                {{QStringLiteral("item"), qm::Value(twin)}, {QStringLiteral("edit"), true}});
    EXPECT_EQ(sidebar->colorOutlineView()->selectedRowIndexes(), std::set<int>({2}));
    EXPECT_EQ(sidebar->selectedItem(), b);
    EXPECT_TRUE(sidebar->popover(Sidebar::ColorKind)->isShown());
    // Another document's notice is not for this sidebar.
    center.post(QStringLiteral("QMSelectLibraryItemNotification"), other.get(),
                {{QStringLiteral("item"), qm::Value(a)}, {QStringLiteral("edit"), false}});
    EXPECT_EQ(sidebar->selectedItem(), b);
}

TEST_F(SidebarCommands, GradientAndShadowFromColors)
{
    const auto a = addColor(QStringLiteral("A"), qm::Color::rgb(1, 0, 0));
    const auto b = addColor(QStringLiteral("B"), qm::Color::rgb(0, 1, 0));
    const auto c = addColor(QStringLiteral("C"), qm::Color::rgb(0, 0, 1));
    EXPECT_EQ(sidebar->addGradientWithColors({a}), nullptr);
    EXPECT_TRUE(library->gradients().empty());
    auto gradient = std::dynamic_pointer_cast<QMGradient>(sidebar->addGradientWithColors({a, b, c}));
    ASSERT_TRUE(gradient);
    std::vector<double> locations;
    for (const auto &step : gradient->mainColors())
        locations.push_back(step->location());
    EXPECT_EQ(locations, std::vector<double>({0, 0.5, 1}));
    const auto shadow = std::dynamic_pointer_cast<QMShadow>(sidebar->addShadowWithColor(b));
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->color(), b);
    // The new gradient's editor opens at the last row once the delay has passed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->popover(Sidebar::ShadowKind)->isShown(); }));
    EXPECT_EQ(sidebar->shadowOutlineView()->selectedRowIndexes(), std::set<int>({0}));
}

TEST_F(SidebarCommands, DoubleClickOnTheEmptyListAddsThenOpensTheEditor)
{
    QMLibraryOutlineView *shadows = sidebar->shadowOutlineView();
    ScopedPointer pointer(over(shadows, QPoint(40, 100)));
    QTest::mouseDClick(shadows->viewport(), Qt::LeftButton, {}, QPoint(40, 100));
    // Not at once: the add waits for its delay.
    EXPECT_TRUE(library->shadows().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->shadows().size() == 1u; }));
    EXPECT_FALSE(sidebar->popover(Sidebar::ShadowKind)->isShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->popover(Sidebar::ShadowKind)->isShown(); }));
    EXPECT_EQ(shadows->selectedRowIndexes(), std::set<int>({0}));
    // A click on the empty part closes the editor.
    QTest::mouseClick(shadows->viewport(), Qt::LeftButton, {}, QPoint(40, 100));
    EXPECT_FALSE(sidebar->popover(Sidebar::ShadowKind)->isShown());
}

// On the variables list the empty part pops the kind menu up at the pointer; the chosen kind
// makes a variable, selected with its editor open. A double click on a row edits that variable.
TEST_F(SidebarCommands, DoubleClickOnTheEmptyVariablesListOffersTheKinds)
{
    const auto a = library->addVariableWithName(QStringLiteral("a"), QMVariableKindNumber);
    QMLibraryTableView *table = placeVariables();
    table->reloadData();
    const QPoint empty(60, 120);
    const QPoint global = table->viewport()->mapToGlobal(empty);
    ScopedPointer pointer({double(global.x()), -double(global.y())});
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, empty);
    QMenu *menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }));
    EXPECT_EQ(menu->title(), QStringLiteral("Variable Kind Menu"));
    QAction *number = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QLatin1String("Number"))
            number = action;
    ASSERT_NE(number, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(number).center());
    ASSERT_EQ(library->variables().size(), 2u);
    EXPECT_EQ(library->variables().back()->name(), QStringLiteral("number"));
    EXPECT_EQ(sidebar->selectedItem(), library->variables().back());
    EXPECT_TRUE(sidebar->popover(Sidebar::VariableKind)->isShown());

    sidebar->popover(Sidebar::VariableKind)->closeDirectly();
    const QPoint row = table->visualRect(table->model()->index(0, 0)).center();
    const QPoint rowGlobal = table->viewport()->mapToGlobal(row);
    pointer.moveTo({double(rowGlobal.x()), -double(rowGlobal.y())});
    table->selectRow(0);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(library->variables().size(), 2u) << "a row is edited, not added to";
    EXPECT_EQ(sidebar->selectedItem(), a);
    EXPECT_TRUE(sidebar->popover(Sidebar::VariableKind)->isShown());
}

TEST_F(SidebarCommands, EditorsFollowTheSelection)
{
    addColor(QStringLiteral("A"), qm::Color::rgb(1, 0, 0));
    addColor(QStringLiteral("B"), qm::Color::rgb(0, 1, 0));
    library->addGradientWithName(QStringLiteral("G"), library->blackColor(), library->whiteColor());
    QMLibraryOutlineView *colors = sidebar->colorOutlineView();
    colors->selectRowIndexes({0}, false);
    sidebar->editItem(library->colors()[0]);
    QMPopover *colorPopover = sidebar->popover(Sidebar::ColorKind);
    ASSERT_TRUE(colorPopover->isShown());
    // The anchor: a band through the middle of the selected row.
    const auto anchor = [&] { return colorPopover->backgroundView()->positioningRect(); };
    EXPECT_EQ(anchor().center().y(), colors->rectOfRow(0).center().y());
    colors->selectRowIndexes({1}, false);
    EXPECT_TRUE(colorPopover->isShown());
    EXPECT_EQ(anchor().center().y(), colors->rectOfRow(1).center().y());
    EXPECT_EQ(colorPopover->backgroundView()->positioningView(), colors->viewport());
    // Another kind: the colour editor closes and the colour list loses its selection.
    sidebar->gradientOutlineView()->selectRowIndexes({0}, false);
    EXPECT_FALSE(colorPopover->isShown());
    EXPECT_TRUE(colors->selectedRowIndexes().empty());
    // Two items: no single item, every editor closes.
    sidebar->gradientOutlineView()->selectRowIndexes({0}, false);
    sidebar->editItem(library->gradients()[0]);
    colors->setFocus();
    colors->selectRowIndexes({0, 1}, false);
    EXPECT_FALSE(sidebar->popover(Sidebar::GradientKind)->isShown());
    EXPECT_EQ(sidebar->selectedItem(), nullptr);
}

// "Show Usage" from a row's menu, then the list follows the selection: a click on another row
// of the inspected list keeps it open for the new item, beside that row; a selection made
// elsewhere takes it along to the other kind's list; two rows or an editor close it.
// Each list's command button: the drop-down bezel, idle without a selection; a click opens the
// selected item's commands below the button, and one of them runs and leaves no title behind.
TEST_F(SidebarCommands, TheCommandButtonOpensTheSelectedItemsCommandsBelowIt)
{
    addColor(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
    QMLibraryOutlineView *colors = sidebar->colorOutlineView();
    QMUsageDropDownButton *button = sidebar->usageButton(Sidebar::ColorKind);
    ASSERT_NE(button, nullptr);
    button->setParent(&window);
    button->move(120, 300);
    button->show();
    // The bezel is the drop-down's, as a plain drop-down of the same size beside it draws it.
    QMDropDownButtonCell reference(&window);
    reference.setGeometry(180, 300, button->width(), button->height());
    reference.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(button->isEnabled()) << "nothing selected";
    reference.setEnabled(false);
    EXPECT_EQ(button->grab().toImage(), reference.grab().toImage());

    colors->selectRowIndexes({0}, false);
    ASSERT_TRUE(button->isEnabled());
    reference.setEnabled(true);
    EXPECT_EQ(button->grab().toImage(), reference.grab().toImage());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 11));
    QMenu *menu = button->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(titles(menu).mid(0, 2), QStringList({"Edit", "Show Usage"}));
    EXPECT_EQ(menu->geometry().topLeft(), button->mapToGlobal(QPoint(-1, 24)));
    EXPECT_GE(menu->width(), button->width() - 12);
    EXPECT_TRUE(button->isHighlighted());
    QAction *showUsage = menu->findChild<QAction *>(QStringLiteral("showUsage:"));
    ASSERT_NE(showUsage, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(showUsage).center());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(sidebar->isUsagePopoverShown());
    EXPECT_EQ(sidebar->usageViewController()->sentence(), QStringLiteral("'Red' is not used in this document."));
    EXPECT_EQ(button->titleOfSelectedItem(), QString());
}

TEST_F(SidebarCommands, UsageFollowsTheSelection)
{
    const auto red = addColor(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
    const auto blue = addColor(QStringLiteral("Blue"), qm::Color::rgb(0, 0, 1));
    const auto dawn = library->addGradientWithName(QStringLiteral("Dawn"), library->blackColor(), library->whiteColor());
    const auto canvas = document->desks().front()->canvases().front();
    for (const auto &[name, fill] : {std::pair{"Box", red}, std::pair{"Disc", blue}, std::pair{"Tile", blue}}) {
        auto shape = QMRectangle::rectangleWithCanvas(canvas.get());
        shape->setName(QString::fromLatin1(name));
        shape->setFill(fill);
        canvas->rootGroup()->addGraphic(shape);
    }
    QMLibraryOutlineView *colors = sidebar->colorOutlineView();
    QMLibraryOutlineView *gradients = sidebar->gradientOutlineView();
    const auto center = [](QMLibraryOutlineView *outline, int row) { return outline->rectOfRow(row).center(); };
    const auto places = [&] {
        QStringList names;
        for (const auto &row : sidebar->usageViewController()->usageArray())
            if (!QMUsageViewController::isHeading(row.get()))
                names << QMUsageViewController::nameOfThing(row.get());
        return names;
    };
    QMPopover *usage = sidebar->usagePopover();
    const auto anchorY = [&] { return usage->backgroundView()->positioningRect().center().y(); };

    // A right click on the red row and "Show Usage" from its menu. The window's activation
    // comes first: arriving while the menu is up, it would close it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ScopedPointer pointer(over(colors, center(colors, 0)));
    MenuPick showUsage(QStringLiteral("showUsage:"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, center(colors, 0), colors->viewport()->mapToGlobal(center(colors, 0)));
    QApplication::sendEvent(colors->viewport(), &event);
    ASSERT_TRUE(showUsage.picked()) << "the row's menu has no Show Usage";
    ASSERT_TRUE(usage->isShown()) << "Show Usage did not open the list";
    // The list takes the keys: the arrows move through its places, not through the colours.
    QWidget *usageTable = sidebar->usageViewController()->findChild<QWidget *>(QStringLiteral("usageTable"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == usageTable; }));
    QTest::keyClick(usageTable, Qt::Key_Down);
    EXPECT_EQ(colors->selectedRowIndexes(), std::set<int>({0}));
    EXPECT_EQ(sidebar->usageViewController()->sentence(), QStringLiteral("'Red' is used here:"));
    EXPECT_EQ(places(), QStringList({canvas->desk()->name(), canvas->name(), "Box"}));
    EXPECT_EQ(anchorY(), center(colors, 0).y());

    // A click on the blue row: the pointer is over the inspected list, so the list stays.
    pointer.moveTo(over(colors, center(colors, 1)));
    QTest::mouseClick(colors->viewport(), Qt::LeftButton, {}, center(colors, 1));
    EXPECT_TRUE(usage->isShown());
    EXPECT_EQ(sidebar->usageViewController()->itemToInspect(), blue);
    EXPECT_EQ(places(), QStringList({canvas->desk()->name(), canvas->name(), "Disc", "Tile"}));
    EXPECT_EQ(sidebar->usageViewController()->contentSize(), QSize(333, 43 + 3 * 25 + 4 * 18));
    EXPECT_EQ(anchorY(), center(colors, 1).y()) << "the list moves along to the new row";
    EXPECT_FALSE(sidebar->usageViewController()->isForcedToRemainOpen());
    EXPECT_FALSE(sidebar->popover(Sidebar::ColorKind)->isShown()) << "no editor opens beside it";

    // A request from elsewhere selects the gradient: the list goes along to the gradients.
    qm::NotificationCenter::defaultCenter().post(QStringLiteral("QMSelectLibraryItemNotification"), document.get(),
                                                 {{QStringLiteral("item"), qm::Value(dawn)}, {QStringLiteral("edit"), false}});
    EXPECT_TRUE(usage->isShown());
    EXPECT_EQ(sidebar->usageViewController()->sentence(), QStringLiteral("'Dawn' is not used in this document."));
    EXPECT_EQ(usage->backgroundView()->positioningView(), gradients->viewport());
    EXPECT_EQ(sidebar->usageViewController()->tableView(), gradients);

    // A click into another list than the inspected one closes it, as any click outside does.
    pointer.moveTo(over(colors, center(colors, 0)));
    QTest::mouseClick(colors->viewport(), Qt::LeftButton, {}, center(colors, 0));
    EXPECT_FALSE(usage->isShown());

    // Two rows: no single item, the list closes (the clicked list, in the active window, keeps
    // its rows).
    sidebar->showUsageOfItemsOfTableView(colors);
    ASSERT_TRUE(usage->isShown());
    // The list has the keys; the user turns back to the window.
    // The offscreen platform keeps a hidden window focused, so ask it for its focus window, not
    // the application for its active one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == usage->windowHandle(); }));
    // Asked of the platform itself: the window counts as active while the list, its transient
    // child, has the keys, so activateWindow() would do nothing.
    window.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    colors->setFocus();
    QTest::mouseClick(colors->viewport(), Qt::LeftButton, Qt::ControlModifier, center(colors, 1));
    EXPECT_EQ(colors->selectedRowIndexes(), std::set<int>({0, 1}));
    EXPECT_FALSE(usage->isShown());

    // A double click on a row opens its editor in the list's place.
    QTest::mouseClick(colors->viewport(), Qt::LeftButton, {}, center(colors, 1));
    sidebar->showUsageOfItemsOfTableView(colors);
    ASSERT_TRUE(usage->isShown());
    pointer.moveTo(over(colors, center(colors, 1)));
    QTest::mouseDClick(colors->viewport(), Qt::LeftButton, {}, center(colors, 1));
    EXPECT_FALSE(usage->isShown());
    EXPECT_TRUE(sidebar->popover(Sidebar::ColorKind)->isShown());
}

TEST_F(SidebarCommands, VariableEditorWithAnErrorSurvivesClosePopovers)
{
    auto variable = library->addVariableWithName(QStringLiteral("expression"), 13);
    placeVariables();
    sidebar->selectLibraryItem(variable, true);
    auto *editor = dynamic_cast<QMVariableViewController *>(sidebar->editor(Sidebar::VariableKind));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->popover()->isShown());
    addColor(QStringLiteral("A"), qm::Color::rgb(1, 0, 0));
    sidebar->popover(Sidebar::ColorKind)->showRelativeToRect(QRect(0, 0, 10, 10), &window, Qt::RightEdge);
    // An expression that does not compile: the variable editor stays, the others close.
    QMExpressionTextView *text = editor->expressionTextViewForKind(QMVariableKindExpression);
    ASSERT_TRUE(text);
    text->setFocus();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("1 + "));
    ASSERT_TRUE(editor->hasError());
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), window.window());
    EXPECT_TRUE(editor->popover()->isShown());
    EXPECT_FALSE(sidebar->popover(Sidebar::ColorKind)->isShown());
    // With the error mended everything closes; another window's notice changes nothing.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("2"));
    ASSERT_FALSE(editor->hasError());
    QWidget other;
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), &other);
    EXPECT_TRUE(editor->popover()->isShown());
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), window.window());
    EXPECT_FALSE(editor->popover()->isShown());
}

// Each kind's circle starts a drag of no item that promises the types a new item of the kind
// can take, the variable's in the order a destination prefers them.
TEST_F(SidebarCommands, EachKindsCircleDragsANewItemOfItsTypes)
{
    const struct {
        Sidebar::Kind kind;
        const char *name;
        std::vector<int> types;
    } cases[] = {
        {Sidebar::ColorKind, "colorConnectionSourceView", {5}},
        {Sidebar::GradientKind, "gradientConnectionSourceView", {6}},
        {Sidebar::ShadowKind, "shadowConnectionSourceView", {7}},
        {Sidebar::ImageKind, "imageConnectionSourceView", {8}},
        {Sidebar::VariableKind, "variableConnectionSourceView", {2, 4, 9, 10, 11, 3}},
    };
    std::vector<qm::ValueMap> begun;
    qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMConnectionBeginNotification), document.get(),
        [&begun](const qm::Notification &n) { begun.push_back(n.userInfo); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QMConnectionSourceView *circle = sidebar->connectionSourceView(c.kind);
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->objectName(), QLatin1String(c.name));
        circle->setParent(&window);
        circle->move(280, 2);
        circle->show();
        begun.clear();
        QTest::mousePress(circle, Qt::LeftButton, {}, QPoint(7, 7));
        ASSERT_EQ(begun.size(), 1u);
        EXPECT_TRUE(begun[0][QStringLiteral("libraryItem")].isNull());
        std::vector<int> types;
        for (const qm::Value &type : begun[0][QStringLiteral("promisedTypes")].toList())
            types.push_back(int(type.toDouble()));
        EXPECT_EQ(types, c.types);
        QTest::mouseRelease(circle, Qt::LeftButton, {}, QPoint(7, 7));
        EXPECT_FALSE(circle->isDragging());
    }
    EXPECT_FALSE(sidebar->connectionSourceView(Sidebar::NoKind));
}

// The variables list belongs to the sidebar: its selection is the variable editor's content,
// a select request picks its row and opens the editor beside it, its rows follow the library,
// and the delete key and the right click go through the sidebar's commands.
TEST_F(SidebarCommands, TheVariablesListIsTheSidebars)
{
    const auto a = library->addVariableWithName(QStringLiteral("a"), QMVariableKindNumber);
    const auto b = library->addVariableWithName(QStringLiteral("b"), QMVariableKindNumber);
    QMLibraryTableView *table = placeVariables();
    table->reloadData();
    ASSERT_EQ(table->model()->rowCount(), 2);
    table->setFocus();
    table->selectRow(1);
    EXPECT_EQ(sidebar->selectedItems(Sidebar::VariableKind), QMLibraryItemList({b}));
    ASSERT_EQ(sidebar->objectController(Sidebar::VariableKind)->selectedObjects().size(), 1u);
    EXPECT_EQ(sidebar->objectController(Sidebar::VariableKind)->selectedObjects().front(), b);
    // Selecting a colour clears the variables list, and the other way round.
    const auto red = addColor(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
    sidebar->colorOutlineView()->setFocus();
    sidebar->selectLibraryItem(red, false);
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(sidebar->selectedItems(Sidebar::VariableKind).empty());
    table->setFocus();
    qm::NotificationCenter::defaultCenter().post(QStringLiteral("QMSelectLibraryItemNotification"), document.get(),
                                                 {{QStringLiteral("item"), qm::Value(a)}, {QStringLiteral("edit"), true}});
    ASSERT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table->selectionModel()->selectedRows().front().row(), 0);
    EXPECT_EQ(sidebar->selectedItem(), a);
    EXPECT_TRUE(sidebar->popover(Sidebar::VariableKind)->isShown());
    EXPECT_TRUE(sidebar->selectedItems(Sidebar::ColorKind).empty());
    // A variable leaving the library leaves the list.
    library->removeLibraryItem(b);
    EXPECT_EQ(table->model()->rowCount(), 1);
    // The delete key asks the sidebar's delete handler about the selected variable.
    QMLibraryItemList asked;
    sidebar->setRemoveItemsHandler([&asked](const QMLibraryItemList &items) { asked = items; });
    table->selectRow(0);
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(asked, QMLibraryItemList({a}));
    // A right click opens the sidebar's menu for a variable.
    QMenu *menu = sidebar->contextualMenuForTableView(table);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), QStringList({QStringLiteral("Edit"), QStringLiteral("Show Usage"), QStringLiteral("-")}));
}

TEST_F(SidebarCommands, TheVariablesListMakesTheRowsItShowsAndTheOthersWhenScrolledTo)
{
    QMLibraryTableView *table = placeVariables();
    // Made at once: adding each by name would check every name against all the others.
    QMVariableList variables;
    for (int i = 0; i < 5000; ++i)
        variables.push_back(QMVariable::variableWithName(
            QStringLiteral("v%1").arg(i), i == 4999 ? QMVariableKindBoolean : QMVariableKindNumber, library));
    library->setVariables(variables);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(table->model()->rowCount(), 5000);
    const auto rowsMade = [table] {
        return table->findChildren<QMPlainFlippedView *>(QStringLiteral("variableRowView")).size();
    };
    // 150 points show eight rows; the scroll range is still that of every row.
    EXPECT_LE(rowsMade(), 40);
    EXPECT_EQ(table->verticalHeader()->length(), 5000 * 20);
    EXPECT_TRUE(table->findChild<QWidget *>(QStringLiteral("variableRow0")));
    EXPECT_FALSE(table->findChild<QWidget *>(QStringLiteral("variableRow4999")));

    table->setFocus();
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    QWidget *last = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            last = table->findChild<QWidget *>(QStringLiteral("variableRow4999"));
            return last && last->isVisible() && table->viewport()->rect().contains(last->geometry());
        },
        30000))
        << (last ? "the last row lies outside the view" : "no last row");
    EXPECT_EQ(table->selectionModel()->selectedRows().front().row(), 4999);
    EXPECT_EQ(sidebar->selectedItem(), library->variables().back());
    EXPECT_LE(rowsMade(), 80) << "the rows passed over were not made";
    // The row works: its check box sets the variable.
    const auto flag = library->variables().back();
    const bool before = flag->boolValue();
    auto *box = table->findChild<QWidget *>(QStringLiteral("variableValue4999_1"));
    ASSERT_TRUE(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_EQ(flag->boolValue(), !before);
    EXPECT_EQ(table->findChildren<QWidget *>(QStringLiteral("variableConnection4999")).size(), 1);
}

} // namespace
