// The library item pickers of the inspector as widgets of their own, driven by QTest events:
// the pop-up, the well, the colour palette and the palette of system colours in the menus.
#include <gtest/gtest.h>

#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QWidgetAction>

#include "common/PaintCountTestSupport.h"
#include "ui/inspectors/LibraryPickerTestSupport.h"
#include "library/QMNullItem.h"
#include "library/QMShadow.h"
#include "ui/browsers/items/QMColorPalette.h"
#include "ui/browsers/items/QMLibraryItemWell.h"
#include "ui/browsers/items/QMLibraryPopUpButton.h"
#include "ui/browsers/items/QMSimpleLibraryItemPalette.h"
#include "ui/browsers/items/QMVariableVisibilityPopUpButton.h"
#include "artwork/QMStylebook.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/controls/QMMenuAdditions.h"

namespace {

using qmtest::LibraryPickerFixture;

// Key path of the fill attribute, shared by fillPopUp and fillWell. It reads through the
// selection, so after f.select() the same picker follows another object's fill without a new
// setTarget(). The shadow wells and the visibility pop-up pass their own paths.
const QString kFillKeyPath = QStringLiteral("items.selection.fill__VAR");

// Builds the pop-up the way most tests here need it, bound to the fill of the selection. It is
// handed the addresses of the fixture's editor and controller, so declare the result after the
// fixture: locals die in reverse order, and the pop-up then goes first.
std::unique_ptr<QMLibraryPopUpButton> fillPopUp(LibraryPickerFixture &f)
{
    auto popUp = std::make_unique<QMLibraryPopUpButton>();
    popUp->resize(160, 22);
    // A reference, so the flags change the pop-up's own contents in place. They are set before the
    // library and the target arrive. Shadows are not asked for, which is why the full menu is
    // later checked not to contain "Drop".
    QMLibraryMenus::Contents &c = popUp->contents();
    c.includeNullItem = c.includeColors = c.includeColorPalette = c.includeGradients = c.includeImages = true;
    c.nullItemTitle = QStringLiteral("None");
    popUp->setItemEditor(&f.editor);
    popUp->setLibrary(f.library);
    popUp->setTarget(&f.controller, kFillKeyPath);
    popUp->show();
    return popUp;
}

// The titles of a menu, submenus in brackets after their title, separators as "-".
QStringList titles(const QMenu *menu)
{
    // Titles go in untrimmed and submenus are walked by recursion, so a submenu Gradients holding
    // Dawn gives "Gradients[Dawn]", and a derived colour keeps its leading spaces as "    Sky
    // Dark". The lists compared in the tests depend on both. An empty menu gives an empty list.
    QStringList out;
    for (QAction *item : menu->actions()) {
        if (item->isSeparator())
            out << QStringLiteral("-");
        else if (item->menu())
            out << item->text() + QStringLiteral("[") + titles(item->menu()).join(QLatin1Char('|')) + QStringLiteral("]");
        else
            out << item->text();
    }
    return out;
}

// Compares trimmed titles, so "Sky Dark" finds the indented entry of a derived colour. Returns
// null when nothing matches; callers that cast the result check it afterwards.
QAction *itemTitled(const QMenu *menu, const QString &title)
{
    QAction *found = nullptr;
    // The callback cannot stop the walk, so the test of found keeps the first match when a title
    // occurs twice.
    eachMenuItem(menu, [&](QAction *item) {
        if (!found && item->text().trimmed() == title)
            found = item;
    });
    return found;
}

// Opens the menu with a real click and returns with it still open, so the caller has to choose
// from it or close it.
QMenu *openMenu(QMLibraryPopUpButton &popUp)
{
    QTest::mouseClick(&popUp, Qt::LeftButton, {}, QPoint(20, 10));
    // Read after the click, not before: the pop-up may replace its menu object when it refreshes,
    // and a pointer taken earlier could be a stale one.
    return popUp.menu();
}

// Clicks the middle of the item's rectangle. The rectangle is asked of this menu, so the item must
// be one of its own actions and not one inside a submenu.
void chooseInMenu(QMenu *menu, QAction *item)
{
    // ASSERT_TRUE returns from this helper alone, so the calling test runs on and its later
    // expectations fail too. The macro also requires the helper to return void.
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

TEST(QMLibraryPopUpButton, FullMenuHasItsSectionsInOrderAndTheChosenSubmenuItemOnTop)
{
    LibraryPickerFixture f;
    f.select({f.boxes[1]}); // its fill is the gradient, which lives in a submenu
    auto popUp = fillPopUp(f);
    // The closed face holds only the chosen item.
    EXPECT_EQ(titles(popUp->menu()), QStringList({QStringLiteral("Dawn"), QStringLiteral("-")}));
    // menu() gave two entries while the pop-up was closed; after the click it gives the full list,
    // so the contents are filled in on opening.
    QMenu *menu = openMenu(*popUp);
    ASSERT_TRUE(menu && menu->isVisible());
    const QStringList shown = titles(menu);
    // Eight is the five leading entries plus the three trailing ones checked below, so the two
    // slices cannot overlap.
    ASSERT_GE(shown.size(), 8);
    EXPECT_EQ(shown.mid(0, 5), QStringList({QStringLiteral("Dawn"), QStringLiteral("-"), QStringLiteral("None"),
                                            QStringLiteral("-"), QStringLiteral("Color Palette")}));
    // Derived colours are indented under their parents; kinds go to submenus; add-new entries
    // come last since the pop-up has an editor.
    EXPECT_TRUE(shown.contains(QStringLiteral("Sky"))) << shown.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("    Sky Dark")));
    // The gradient is listed in its submenu as well as on top: the top entry is an extra one for
    // the chosen item and does not move it out of its place.
    EXPECT_TRUE(shown.contains(QStringLiteral("Gradients[Dawn]")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Images[Logo]")));
    EXPECT_FALSE(shown.join(QLatin1Char(',')).contains(QLatin1String("Drop")));
    EXPECT_EQ(shown.mid(shown.size() - 3), QStringList({QStringLiteral("Add New Color..."), QStringLiteral("Add New Gradient..."),
                                                         QStringLiteral("Add New Image...")}));
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Dawn"));
    menu->close();

    // Without an editor there is nothing to add.
    popUp->setItemEditor(nullptr);
    menu = openMenu(*popUp);
    EXPECT_FALSE(titles(menu).join(QLatin1Char(',')).contains(QLatin1String("Add New")));
    menu->close();

    // A system colour's title is readable.
    f.boxes[1]->setFill(f.library->systemColorWithName(QStringLiteral("lightGrayColor")));
    // No menu is opened here. Box 1 is selected, so its new fill reaches the title through the
    // binding, where "lightGrayColor" loses its suffix and is split into words.
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Light Gray"));
}

TEST(QMLibraryPopUpButton, ChoosingWritesEverySelectedObjectOnceAndChoosingAgainOpensTheEditor)
{
    LibraryPickerFixture f;
    // The two boxes start with different fills, sky and dawn, so the undo further down can show
    // that each gets its own value back.
    f.select({f.boxes[0], f.boxes[1]});
    auto popUp = fillPopUp(f);
    EXPECT_EQ(popUp->selectedLibraryItem(), nullptr) << "differing fills show no item";
    QMenu *menu = openMenu(*popUp);
    chooseInMenu(menu, itemTitled(menu, QStringLiteral("Sky Dark")));
    EXPECT_EQ(f.boxes[0]->fill(), f.skyDark);
    EXPECT_EQ(f.boxes[1]->fill(), f.skyDark);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Sky Dark"));
    EXPECT_TRUE(f.editor.calls.empty());
    // Ends the undo group of the choice first, so that the single undo() has to take back both
    // writes as one step.
    f.document->undoManager()->closeEventGroup();
    f.document->undoManager()->undo();
    EXPECT_EQ(f.boxes[0]->fill(), f.sky);
    EXPECT_EQ(f.boxes[1]->fill(), f.dawn);

    // The chosen item chosen again opens its editor and writes nothing.
    f.select({f.boxes[0]});
    // Empties the undo stack, so that canUndo() below can be true only if choosing the same item
    // again wrote something.
    f.document->undoManager()->removeAllActions();
    menu = openMenu(*popUp);
    chooseInMenu(menu, itemTitled(menu, QStringLiteral("Sky")));
    ASSERT_EQ(f.editor.calls.size(), 1u);
    EXPECT_EQ(f.editor.calls[0].kind, QStringLiteral("color"));
    EXPECT_EQ(f.editor.calls[0].item, f.sky);
    // The editor is told which view asked for it; here that has to be the pop-up itself.
    EXPECT_EQ(f.editor.calls[0].view, popUp.get());
    EXPECT_FALSE(f.document->undoManager()->canUndo());
    EXPECT_GE(f.editor.stops, 1) << "opening the menu closes any editor";

    // A system colour and the null item open nothing.
    for (const QMLibraryItemPtr &item : {f.library->systemColorWithName(QStringLiteral("redColor")),
                                         QMLibraryItemPtr(f.library->nullItem())}) {
        // The fill is set on the model directly, so the pop-up has to pick it up by a refresh
        // before the menu opens.
        f.boxes[0]->setFill(item);
        // Forgets the call recorded for Sky, or by the pass before, so that an entry found below
        // belongs to this item.
        f.editor.calls.clear();
        menu = openMenu(*popUp);
        // The first entry is taken as the current fill. For the null item that is "None"; for an
        // item outside the top level the pop-up puts the chosen one on top, as it does with Dawn.
        chooseInMenu(menu, menu->actions().first());
        EXPECT_TRUE(f.editor.calls.empty()) << item->name().toStdString();
    }
}

TEST(QMLibraryPopUpButton, RefreshesNeverWriteTheModel)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0]});
    auto popUp = fillPopUp(f);
    // Showing the current value is the first refresh. The ones that follow would spoil the fills
    // if the pop-up treated a displayed item as a choice.
    EXPECT_EQ(popUp->selectedLibraryItem(), f.sky);
    // Another object, a mixed selection, none: each arrives as a refresh and is only shown.
    f.select({f.boxes[1]});
    EXPECT_EQ(popUp->selectedLibraryItem(), f.dawn);
    // A mixed selection shows no item, so a write here would replace both fills with nothing.
    // Going through an empty selection next covers the case with no object to read from.
    f.select({f.boxes[0], f.boxes[1]});
    f.select({});
    f.select({f.boxes[1]});
    EXPECT_EQ(f.boxes[0]->fill(), f.sky);
    EXPECT_EQ(f.boxes[1]->fill(), f.dawn);
    // Compares the name of the undo action instead of asking canUndo(), so steps with other names
    // that are already on the stack do not fail the test.
    EXPECT_NE(f.document->undoManager()->undoActionName(), QStringLiteral("Change Fill")) << "a refresh wrote the model";
}

TEST(QMLibraryPopUpButton, ARenameRefreshesTheFaceASelectionChangeAloneDoesNot)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0]});
    auto popUp = fillPopUp(f);
    // The menu's address serves as a mark: a refresh of the face builds a new menu, so an
    // unchanged pointer means that no refresh took place.
    const QMenu *face = popUp->menu();
    // A batch that also changes the selection leaves the face to the inspector's reload.
    f.document->beginChanges();
    // The rename and the selection change sit between beginChanges() and endChanges(), so they
    // reach the pop-up together as one batch.
    f.sky->setName(QStringLiteral("Cloud"));
    f.canvas->setSelection({f.boxes[1]});
    f.document->endChanges();
    EXPECT_EQ(popUp->menu(), face);
    // A rename with no selection change, so the face is refreshed. The selection was changed on
    // the canvas and not through f.select(), and the pop-up still shows Sky, whose new name
    // becomes the title.
    f.sky->setName(QStringLiteral("Ocean"));
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Ocean"));
    EXPECT_NE(popUp->menu(), face);
}

TEST(QMLibraryPopUpButton, AColourChangeRepaintsTheClosedFaceWithTheNewThumbnail)
{
    // No target: a binding that refreshes the face on its own would hide a missed repaint.
    LibraryPickerFixture f;
    QMLibraryPopUpButton popUp;
    popUp.resize(160, 22);
    popUp.contents().includeColors = true;
    popUp.setLibrary(f.library);
    // With no target there is no key path to read, so the item to show is set directly.
    popUp.setSelectedLibraryItem(f.sky);
    popUp.show();
    // A window that is not yet exposed gets no paint events, so the wait for a repaint below would
    // have nothing to count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popUp));
    qmtest::PaintCounter counter;
    // The thumbnail sits at the face's left, inside its frame.
    const QPoint swatch(7 + 8, popUp.height() / 2);
    // grab() renders the widget into a pixmap, which makes this a reading of the face as it looks
    // now. The point is x 15 at half the height, 11 for a pop-up 22 high.
    const QColor before = popUp.grab().toImage().pixelColor(swatch);
    // Lets paints still queued from showing the window run out before the counter is installed.
    // Otherwise one of them could be counted as the repaint under test.
    QTest::qWait(50);
    popUp.installEventFilter(&counter);

    QMColor::asColor(f.sky)->setBasicNSColor(qm::Color::rgb(1, 0, 0));
    // Waited for before the second grab, because grab() paints the widget itself and would raise
    // the count without any change having been noticed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 3000)) << "the face was not repainted";
    const QColor after = popUp.grab().toImage().pixelColor(swatch);
    EXPECT_NE(after, before);
    // Pure red is (255, 0, 0); the limits leave room for blending. Sky's own (51, 128, 230) fails
    // all three, so an old thumbnail cannot pass.
    EXPECT_GT(after.red(), 200);
    EXPECT_LT(after.green(), 60);
    EXPECT_LT(after.blue(), 60);
}

TEST(QMLibraryPopUpButton, ASwatchOfTheSystemColourPaletteClosesTheMenuAndAssigns)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0]});
    auto popUp = fillPopUp(f);
    QMenu *menu = openMenu(*popUp);
    // The palette is a widget inside the menu, carried by a QWidgetAction. The action is found by
    // its text like any other entry, and its default widget is the palette that gets the mouse
    // events.
    auto *host = qobject_cast<QWidgetAction *>(itemTitled(menu, QStringLiteral("Color Palette")));
    ASSERT_NE(host, nullptr);
    auto *palette = dynamic_cast<QMSimpleLibraryItemPalette *>(host->defaultWidget());
    ASSERT_NE(palette, nullptr);
    // The third swatch is light grey: its cell's middle, y down.
    const qm::Rect cell = palette->rectForItemIndex(2);
    // The cell's rectangle has y going up while QTest counts y down from the top, hence height()
    // minus midY().
    const QPoint at(int(cell.midX()), palette->height() - int(cell.midY()));
    QTest::mousePress(palette, Qt::LeftButton, {}, at);
    QTest::mouseRelease(palette, Qt::LeftButton, {}, at);
    EXPECT_FALSE(menu->isVisible());
    // Compares the items, not their values: the box has to use the library's own system colour and
    // not a copy of it.
    EXPECT_EQ(f.boxes[0]->fill(), f.library->systemColorWithName(QStringLiteral("lightGrayColor")));

    // The grid of hues under it: a press and release on a cell closes the menu and uses a
    // colour of that value.
    menu = openMenu(*popUp);
    auto *huesHost = qobject_cast<QWidgetAction *>(itemTitled(menu, QStringLiteral("Hues")));
    ASSERT_NE(huesHost, nullptr);
    auto *hues = dynamic_cast<QMColorPalette *>(huesHost->defaultWidget());
    ASSERT_NE(hues, nullptr);
    // The grid starts 5 points in and its cells are 11 apart, with 5 more to reach the middle. So
    // x is 5 + 33 + 5 = 43, and the point lies 5 + 22 + 5 = 32 above the bottom edge.
    const QPoint hue(5 + 3 * 11 + 5, hues->height() - (5 + 2 * 11 + 5)); // column 3, row 2, y down
    QTest::mousePress(hues, Qt::LeftButton, {}, hue);
    QTest::mouseRelease(hues, Qt::LeftButton, {}, hue);
    EXPECT_FALSE(menu->isVisible());
    const auto *chosen = QMColor::asColor(f.boxes[0]->fill());
    ASSERT_NE(chosen, nullptr);
    // Compared by value, since the hue grid yields a colour and not a library item; which item
    // ends up carrying it is the subject of a later test.
    EXPECT_EQ(chosen->nsColor(), hues->colorForColumn(3, 2));
}

// A menu that opens shifted over the pointer gets the release of the press that opened it:
// neither palette takes that release as a choice.
TEST(QMLibraryPopUpButton, APalettesReleaseChoosesOnlyAfterAPressInsideIt)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0]});
    auto popUp = fillPopUp(f);
    // Both palettes have to keep the same rule although they are different classes, so each is
    // driven as a plain QWidget.
    for (const char *host : {"Color Palette", "Hues"}) {
        SCOPED_TRACE(host);
        QMenu *menu = openMenu(*popUp);
        auto *item = qobject_cast<QWidgetAction *>(itemTitled(menu, QString::fromLatin1(host)));
        ASSERT_NE(item, nullptr);
        QWidget *palette = item->defaultWidget();
        // One point that hits a cell in both: x is 32 and y is 10 above the bottom. In the hue
        // grid that is column 2, row 0; among the system colours it lies left of the third swatch,
        // which starts at 43.
        const QPoint cell(5 + 2 * 11 + 5, palette->height() - 10);
        // A stray choice in the hue grid could add a colour to the library, so the count is
        // compared as well as the fill.
        const std::size_t colours = f.library->colors().size();
        // A release with no press before it, as the palette sees it when the press went to the
        // pop-up.
        QTest::mouseRelease(palette, Qt::LeftButton, {}, cell);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(f.boxes[0]->fill(), f.sky);
        EXPECT_EQ(f.library->colors().size(), colours);
        // A press and a release inside choose.
        QTest::mousePress(palette, Qt::LeftButton, {}, cell);
        QTest::mouseRelease(palette, Qt::LeftButton, {}, cell);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_NE(f.boxes[0]->fill(), f.sky);
        // Puts Sky back so that the second palette starts from the fill its checks expect.
        f.boxes[0]->setFill(f.sky);
    }
}

TEST(QMLibraryPopUpButton, ColourPaletteChoicesReuseChangeOrAddColoursAndNeverRemoveOne)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0]});
    auto popUp = fillPopUp(f);
    // A palette of its own, in no menu. The selected colour is set on it and the pop-up is called
    // directly, so the rule for applying a colour is tested without mouse events.
    QMColorPalette palette;
    const qm::Color green = palette.colorForColumn(6, 3);
    // A plain colour with one use takes the palette's colour in place.
    const QMLibraryItemPtr lone = f.library->addColorWithName(QStringLiteral("Lone"), qm::Color::rgb(0.3, 0.3, 0.3));
    // This gives Lone its one use. That makes an in-place change possible, since no other user of
    // the colour would change with it.
    f.boxes[0]->setFill(lone);
    palette.setSelectedColor(green);
    popUp->adjustTargetUsingSelectionInPalette(&palette);
    EXPECT_EQ(f.boxes[0]->fill(), lone);
    EXPECT_EQ(QMColor::asColor(lone)->nsColor(), green);
    // A colour equal to a plain user colour uses that one; the colour used before stays in
    // the library although nothing uses it now.
    const qm::Color pale = palette.colorForColumn(18, 2);
    const QMLibraryItemPtr grey = f.library->addColorWithName(QStringLiteral("Grey"), pale);
    palette.setSelectedColor(pale);
    // Lone again has one use and could be changed in place, but the match with Grey has to win:
    // the fill becomes Grey and no second colour of the same value appears.
    popUp->adjustTargetUsingSelectionInPalette(&palette);
    EXPECT_EQ(f.boxes[0]->fill(), grey);
    // A reference to the library's own list, not a copy, so it also reflects what is added later
    // in the test.
    const auto &colors = f.library->colors();
    EXPECT_NE(std::find(colors.begin(), colors.end(), lone), colors.end()) << "a picker removed a library item";
    // Sky has more than one use (a derived colour, a gradient): a new colour is added.
    f.boxes[0]->setFill(f.sky);
    const qm::Color blue = palette.colorForColumn(12, 5);
    palette.setSelectedColor(blue);
    // Taken as a number before the call, because colors follows the library and would show the new
    // size afterwards.
    const std::size_t count = colors.size();
    popUp->adjustTargetUsingSelectionInPalette(&palette);
    EXPECT_EQ(f.library->colors().size(), count + 1);
    EXPECT_EQ(QMColor::asColor(f.boxes[0]->fill())->nsColor(), blue);
    // Sky keeps its value. Had it been changed in place, its derived colour and the gradient using
    // it would have changed too.
    EXPECT_EQ(QMColor::asColor(f.sky)->nsColor(), qm::Color::rgb(0.2, 0.5, 0.9));
}

TEST(QMLibraryPopUpButton, AddActionsCreateTheirDefaultsUseAndEditThem)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0]});
    auto popUp = fillPopUp(f);
    // The add methods have the signature of menu actions. A null action is passed because no menu
    // entry takes part here.
    popUp->addNewShadow(nullptr);
    const auto *shadow = dynamic_cast<const QMShadow *>(f.boxes[0]->fill().get());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->name(), QStringLiteral("Shadow"));
    EXPECT_EQ(shadow->color(), f.library->blackColor());
    // Offsets, blur and opacity are compared as one vector, so a failure prints all four side by
    // side. The order is x, y, blur, opacity.
    EXPECT_EQ(std::vector<double>({shadow->xOffset(), shadow->yOffset(), shadow->blurRadius(), shadow->opacity()}),
              std::vector<double>({3, -3, 5, 1}));
    // Pairs a method to call with the kind of editor it should open and the default name of the
    // new item, so that one loop covers three add methods.
    struct Case {
        void (QMLibraryPopUpButton::*add)(QAction *);
        const char *kind;
        QString name;
    };
    for (const Case &c : {Case{&QMLibraryPopUpButton::addNewColor, "color", QStringLiteral("Color")},
                          Case{&QMLibraryPopUpButton::addNewGradient, "gradient", QStringLiteral("Gradient")},
                          Case{&QMLibraryPopUpButton::addNewImage, "image", QStringLiteral("Image")}}) {
        ((*popUp).*c.add)(nullptr);
        // Has to be an ASSERT: back() on an empty list is undefined behaviour.
        ASSERT_FALSE(f.editor.calls.empty());
        EXPECT_EQ(f.editor.calls.back().kind, QString::fromLatin1(c.kind));
        // The item being edited and the new fill are the same object, so what the user changes in
        // the editor shows on the box.
        EXPECT_EQ(f.editor.calls.back().item, f.boxes[0]->fill());
        EXPECT_EQ(f.boxes[0]->fill()->name(), c.name);
    }
    // Index 1 because the shadow added first made call 0; colour, gradient and image follow as 1,
    // 2 and 3.
    const auto *red = QMColor::asColor(f.editor.calls[1].item);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->nsColor(), qm::Color::rgb(1, 0, 0));
}

// ---- The well ----

std::unique_ptr<QMLibraryItemWell> fillWell(LibraryPickerFixture &f)
{
    // The counterpart of fillPopUp for the well. No contents are chosen here, since the well
    // decides by itself what its menu offers. The same rule of lifetime holds: declare the result
    // after the fixture.
    auto well = std::make_unique<QMLibraryItemWell>();
    well->resize(60, 24);
    well->setItemEditor(&f.editor);
    well->setLibrary(f.library);
    well->setTarget(&f.controller, kFillKeyPath);
    well->show();
    return well;
}

// A click at a point of the well given y up.
void clickWell(QMLibraryItemWell &well, qm::Point at, Qt::KeyboardModifiers modifiers = {})
{
    // Flips y for QTest. In a well 24 high, y 12 stays 12. The tests use x 40 for the content and
    // x 10 for the close box, or for the empty well when there is none.
    QTest::mouseClick(&well, Qt::LeftButton, modifiers, QPoint(int(at.x), well.height() - int(at.y)));
}

TEST(QMLibraryItemWell, ClicksEditSystemColoursAsCopiesDuplicateWithControlAndCloseOnASecondClick)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0]});
    const QMLibraryItemPtr red = f.library->systemColorWithName(QStringLiteral("redColor"));
    // Set before the well is built, so the well starts out on a system colour. Sky, the box's
    // first fill, would not need a copy before editing.
    f.boxes[0]->setFill(red);
    auto well = fillWell(f);
    const qm::Point middle{40, 12};
    clickWell(*well, middle);
    ASSERT_EQ(f.editor.calls.size(), 1u);
    const QMLibraryItemPtr copy = f.boxes[0]->fill();
    EXPECT_NE(copy, red);
    EXPECT_EQ(copy->name(), QStringLiteral("Color"));
    EXPECT_EQ(QMColor::asColor(copy)->nsColor(), QMColor::asColor(red)->nsColor());
    // The editor gets the copy that is already in use as the fill, not the shared system colour.
    EXPECT_EQ(f.editor.calls[0].item, copy);
    EXPECT_TRUE(well->isHighlighted());
    // A second click closes the editor.
    clickWell(*well, middle);
    // Still one call: the second click has opened nothing. The checks after it tell that the
    // editor is closed and that the well has dropped its highlight.
    EXPECT_EQ(f.editor.calls.size(), 1u);
    EXPECT_EQ(f.editor.editing.data(), nullptr);
    EXPECT_FALSE(well->isHighlighted());
    EXPECT_FALSE(f.editor.popover->isVisible()) << "the editor closed on the press and stays closed";

    // Ctrl-click edits a duplicate of a colour, a gradient and an image; the original stays.
    for (const QMLibraryItemPtr &original : {f.sky, f.dawn, f.logo}) {
        f.boxes[0]->setFill(original);
        // Counts all items and not just colours, because the loop also duplicates a gradient and
        // an image.
        const std::size_t count = f.library->allItems().size();
        clickWell(*well, middle, Qt::ControlModifier);
        const QMLibraryItemPtr duplicate = f.boxes[0]->fill();
        EXPECT_NE(duplicate, original) << original->name().toStdString();
        // References to the items, so that typeid reports their dynamic types. Applied to the two
        // pointers it would compare the pointer type with itself and prove nothing.
        const QMLibraryItem &copied = *duplicate, &kept = *original;
        EXPECT_EQ(typeid(copied), typeid(kept));
        EXPECT_EQ(f.library->allItems().size(), count + 1);
        EXPECT_EQ(f.editor.calls.back().item, duplicate);
        // Closes the editor before the next round. Otherwise the next click on the well would
        // count as the second click, which closes the editor instead of duplicating.
        f.editor.stopEditing();
    }
    EXPECT_EQ(QMColor::asColor(f.sky)->nsColor(), qm::Color::rgb(0.2, 0.5, 0.9));
}

TEST(QMLibraryItemWell, MixedValuesShowSlotsAndTheCloseBoxClearsEverySelectedObject)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0], f.boxes[1]});
    auto well = fillWell(f);
    EXPECT_EQ(well->item(), nullptr);
    // The differing fills are listed in selection order, sky before dawn, and this is the order in
    // which the slots are drawn.
    EXPECT_EQ(well->distinctItems(), (QMLibraryItemList{f.sky, f.dawn}));
    clickWell(*well, {40, 12});
    EXPECT_TRUE(f.editor.calls.empty()) << "a mixed well opens nothing";
    // x 10 hits the close box, which a mixed well has too. One click sets the fill of both boxes
    // to the null item.
    clickWell(*well, {10, 12});
    EXPECT_TRUE(f.boxes[0]->fill()->isNull());
    EXPECT_TRUE(f.boxes[1]->fill()->isNull());
    // Empty now: no close box, the content takes the full width, a click opens the menu.
    EXPECT_EQ(well->contentRect().minX(), 4);
    // The same point that was the close box a moment ago. With the well empty it belongs to the
    // content, so the click now opens the menu.
    clickWell(*well, {10, 12});
    ASSERT_NE(well->wellMenu(), nullptr);
    const QString all = titles(well->wellMenu()).join(QLatin1Char(','));
    EXPECT_FALSE(all.contains(QLatin1String("Drop"))) << "the well's menu never offers shadows";
    EXPECT_TRUE(all.contains(QLatin1String("Add New Gradient...")));
    well->wellMenu()->close();
    // Switched on after the first menu is closed; the next click opens a menu with the restriction
    // applied. It leaves the palette and solid colours, and of the add entries just the one for a
    // colour.
    well->setOnlySolidColor(true);
    clickWell(*well, {10, 12});
    const QStringList solid = titles(well->wellMenu());
    EXPECT_TRUE(solid.contains(QStringLiteral("Color Palette")));
    EXPECT_EQ(solid.filter(QStringLiteral("Add New")), QStringList({QStringLiteral("Add New Color...")}));
    EXPECT_FALSE(solid.join(QLatin1Char(',')).contains(QLatin1String("Dawn")));
    QAction *sky = itemTitled(well->wellMenu(), QStringLiteral("Sky"));
    chooseInMenu(well->wellMenu(), sky);
    EXPECT_EQ(f.boxes[0]->fill(), f.sky);
}

TEST(QMLibraryItemWell, MixedColoursShareTheContentInEqualSlots)
{
    LibraryPickerFixture f;
    // Rose and Mint are picked to differ clearly from Sky and from each other, so a pixel within
    // the tolerance used below can match just one of the three.
    const QMLibraryItemPtr rose = f.library->addColorWithName(QStringLiteral("Rose"), qm::Color::rgb(0.9, 0.3, 0.4));
    const QMLibraryItemPtr mint = f.library->addColorWithName(QStringLiteral("Mint"), qm::Color::rgb(0.3, 0.9, 0.6));
    f.boxes[1]->setFill(rose);
    auto third = QMRectangle::rectangleWithCanvas(f.canvas.get());
    third->setFill(mint);
    f.canvas->rootGroup()->addGraphic(third);
    f.select({f.boxes[0], f.boxes[1], third});
    auto well = fillWell(f);
    // Widened from 60 to 90 so that each of the three slots has enough pixels to measure.
    well->resize(90, 24);
    ASSERT_EQ(well->distinctItems(), (QMLibraryItemList{f.sky, rose, mint}));
    // Along the content's middle row: one run of each colour, in selection order, of equal
    // widths, with the frame's 1-point line between them.
    const QImage shot = well->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qm::Rect content = well->contentRect();
    const int row = well->height() - int(content.midY());
    // The three fills as 8-bit values in the order of the selection: Sky's 0.2, 0.5, 0.9 times 255
    // rounds to 51, 128, 230, and Rose's and Mint's follow in the same way.
    const QRgb colours[] = {qRgb(51, 128, 230), qRgb(230, 77, 102), qRgb(77, 230, 153)};
    // For each colour, the number of matching pixels and the x of the first one. A first of -1
    // means not seen yet; 0 would be a valid position.
    std::vector<int> runs(3, 0), firsts(3, -1);
    for (int x = int(content.minX()); x < int(content.maxX()); ++x) {
        const QRgb p = shot.pixel(x, row);
        // A pixel counts for a colour when each channel is within 3 of it, which allows for
        // rounding. Pixels of the separating lines match none and are skipped.
        for (int i = 0; i < 3; ++i)
            if (std::abs(qRed(p) - qRed(colours[i])) <= 3 && std::abs(qGreen(p) - qGreen(colours[i])) <= 3 &&
                std::abs(qBlue(p) - qBlue(colours[i])) <= 3) {
                ++runs[std::size_t(i)];
                if (firsts[std::size_t(i)] < 0)
                    firsts[std::size_t(i)] = x;
            }
    }
    const double slot = content.width() / 3;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The line takes one point of each slot, so a slot of 24 would give a run of about 23. The
        // tolerance of 2 covers slot edges that fall between pixels.
        EXPECT_NEAR(runs[std::size_t(i)], slot - 1, 2) << "a slot less its 1-point line";
        EXPECT_NEAR(firsts[std::size_t(i)], content.minX() + i * slot + 1, 1.5);
    }
}

TEST(QMLibraryItemWell, AShadowWellOnlyClears)
{
    LibraryPickerFixture f;
    f.boxes[0]->setFillOuterShadow(f.drop);
    f.select({f.boxes[0]});
    // Built by hand because fillWell binds the fill. setMakesShadows() is not called, unlike in
    // the test after this one.
    auto well = std::make_unique<QMLibraryItemWell>();
    well->resize(60, 24);
    well->setItemEditor(&f.editor);
    well->setLibrary(f.library);
    well->setTarget(&f.controller, QStringLiteral("items.selection.fillOuterShadow__VAR"));
    // A plain click and a Ctrl-click on the content, the two gestures that open an editor in a
    // fill well. Here both leave the editor and the shadow alone.
    clickWell(*well, {40, 12});
    clickWell(*well, {40, 12}, Qt::ControlModifier);
    EXPECT_TRUE(f.editor.calls.empty());
    EXPECT_EQ(f.boxes[0]->fillOuterShadow(), f.drop);
    clickWell(*well, {10, 12});
    EXPECT_TRUE(f.boxes[0]->fillOuterShadow()->isNull());
}

// The well of a shadow attribute: a swatch or a library colour chosen from its menu becomes a
// new shadow of that colour, which the shape then casts; its menu adds shadows, not colours.
TEST(QMLibraryItemWell, AShadowWellTurnsAChosenColourIntoAShadow)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0]});
    auto well = std::make_unique<QMLibraryItemWell>();
    well->resize(60, 24);
    // Changes what the menu offers and what a chosen colour turns into, so it is set before the
    // well gets its library and target.
    well->setMakesShadows(true);
    well->setItemEditor(&f.editor);
    well->setLibrary(f.library);
    well->setTarget(&f.controller, QStringLiteral("items.selection.fillOuterShadow__VAR"));
    well->show();
    ASSERT_TRUE(f.boxes[0]->fillOuterShadow()->isNull());
    // The attribute starts out null, so there is no close box and a click at x 10 opens the menu.
    clickWell(*well, {10, 12});
    ASSERT_NE(well->wellMenu(), nullptr);
    const QStringList offered = titles(well->wellMenu());
    EXPECT_EQ(offered.filter(QStringLiteral("Add New")), QStringList({QStringLiteral("Add New Shadow...")}));
    EXPECT_FALSE(offered.join(QLatin1Char(',')).contains(QLatin1String("Dawn"))) << "no gradients";
    auto *host = qobject_cast<QWidgetAction *>(itemTitled(well->wellMenu(), QStringLiteral("Color Palette")));
    ASSERT_NE(host, nullptr);
    auto *palette = dynamic_cast<QMSimpleLibraryItemPalette *>(host->defaultWidget());
    ASSERT_NE(palette, nullptr);
    // The sixth swatch is black.
    const qm::Rect cell = palette->rectForItemIndex(5);
    const QPoint at(int(cell.midX()), palette->height() - int(cell.midY()));
    QTest::mousePress(palette, Qt::LeftButton, {}, at);
    QTest::mouseRelease(palette, Qt::LeftButton, {}, at);
    const auto *shadow = dynamic_cast<const QMShadow *>(f.boxes[0]->fillOuterShadow().get());
    ASSERT_NE(shadow, nullptr) << "the swatch did not become a shadow";
    // The shadow refers to the system colour itself and not to a copy. Its offsets, blur and
    // opacity are the same defaults that addNewShadow gives.
    EXPECT_EQ(shadow->color(), f.library->systemColorWithName(QStringLiteral("blackColor")));
    EXPECT_EQ(std::vector<double>({shadow->xOffset(), shadow->yOffset(), shadow->blurRadius(), shadow->opacity()}),
              std::vector<double>({3, -3, 5, 1}));

    // A library colour from the cleared well's menu; then "Add New Shadow..." opens its editor.
    clickWell(*well, {10, 12});
    // The click before this hit the close box, since the well had a shadow. The next one, at the
    // same point, finds the well empty and opens the menu; the pair is repeated further down.
    ASSERT_TRUE(f.boxes[0]->fillOuterShadow()->isNull());
    clickWell(*well, {10, 12});
    chooseInMenu(well->wellMenu(), itemTitled(well->wellMenu(), QStringLiteral("Sky")));
    // Fetched anew: the raw pointer from before belonged to the shadow that has just been cleared
    // and must not be used again.
    shadow = dynamic_cast<const QMShadow *>(f.boxes[0]->fillOuterShadow().get());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->color(), f.sky);
    clickWell(*well, {10, 12});
    clickWell(*well, {10, 12});
    chooseInMenu(well->wellMenu(), itemTitled(well->wellMenu(), QStringLiteral("Add New Shadow...")));
    ASSERT_FALSE(f.editor.calls.empty());
    EXPECT_EQ(f.editor.calls.back().kind, QStringLiteral("shadow"));
    EXPECT_EQ(f.editor.calls.back().item, f.boxes[0]->fillOuterShadow());
}

// ---- The visibility pop-up ----

TEST(QMVariableVisibilityPopUpButton, OffersBooleanVariablesWritesChoicesAndShowsRetiredModesInRed)
{
    LibraryPickerFixture f;
    f.select({f.boxes[0]});
    QMVariableVisibilityPopUpButton popUp;
    popUp.resize(170, 22);
    popUp.setItemEditor(&f.editor);
    popUp.setLibrary(f.library);
    popUp.setTarget(&f.controller, QStringLiteral("items.selection.visibilityMode__VAR"));
    popUp.show();
    // Clicks the pop-up and then asks for its menu, so that after each change to the variables the
    // test gets the menu as it is now.
    const auto open = [&popUp] {
        QTest::mouseClick(&popUp, Qt::LeftButton, {}, QPoint(20, 10));
        return popUp.menu();
    };
    QMenu *menu = open();
    // With no variables in the library there is a single entry, and no separator left hanging
    // under it.
    EXPECT_EQ(titles(menu), QStringList({QStringLiteral("Always Visible")}));
    menu->close();

    // The variables added with 5 are offered in the menu; "count", added with 0, is not.
    const auto night = f.library->addVariableWithName(QStringLiteral("isNight"), 5);
    f.library->addVariableWithName(QStringLiteral("count"), 0);
    // Sixty wide letters make a title longer than the menu allows, so it has to be cut and end up
    // containing "...".
    const QString longName(60, QLatin1Char('W'));
    const auto wide = f.library->addVariableWithName(longName, 5);
    menu = open();
    const QStringList shown = titles(menu);
    // "Always Visible", the separator and the two offered variables. A fifth entry would mean that
    // "count" had slipped in.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.mid(0, 3), QStringList({QStringLiteral("Always Visible"), QStringLiteral("-"), QStringLiteral("Visible if isNight")}));
    EXPECT_TRUE(shown[3].contains(QLatin1String("..."))) << shown[3].toStdString();
    EXPECT_LE(QMLibraryMenus::menuTitleWidth(shown[3]), QMLibraryMenus::kMaximumTitleWidth);
    chooseInMenu(menu, itemTitled(menu, QStringLiteral("Visible if isNight")));
    // The choice binds the variable itself to the property, so the key gives back that very object
    // and not its current value.
    EXPECT_EQ(f.boxes[0]->valueForKey(QStringLiteral("visibilityMode__VAR")).toObject<QMVariable>(), night);
    EXPECT_TRUE(f.editor.calls.empty());
    // The chosen variable again opens its editor.
    menu = open();
    chooseInMenu(menu, itemTitled(menu, QStringLiteral("Visible if isNight")));
    ASSERT_EQ(f.editor.calls.size(), 1u);
    EXPECT_EQ(f.editor.calls[0].kind, QStringLiteral("variable"));
    EXPECT_EQ(f.editor.calls[0].view, &popUp);
    // A rename shows at once.
    night->setName(QStringLiteral("isDark"));
    EXPECT_EQ(popUp.titleOfSelectedItem(), QStringLiteral("Visible if isDark"));
    menu = open();
    chooseInMenu(menu, itemTitled(menu, QStringLiteral("Always Visible")));
    // Going back to "Always Visible" has to undo the binding as well as set the mode to 1. With
    // the variable left in place the plain value would not be the one in force.
    EXPECT_FALSE(f.boxes[0]->hasVariableValueForProperty(QStringLiteral("visibilityMode")));
    EXPECT_EQ(f.boxes[0]->visibilityMode(), 1);

    // A retired mode shows, in red, only while it is the value.
    EXPECT_EQ(popUp.textColor(), QMStyle::popUpTextColor());
    f.boxes[1]->setVisibilityMode(3);
    f.select({f.boxes[1]});
    EXPECT_EQ(popUp.titleOfSelectedItem(), QStringLiteral("Visible on non-Retina (deprecated)"));
    EXPECT_EQ(popUp.textColor(), QMStylebook::invalidColor());
    // Box 0 has an ordinary mode, so the retired entry has to be gone from the menu although box 1
    // still uses it.
    f.select({f.boxes[0]});
    menu = open();
    EXPECT_FALSE(titles(menu).join(QLatin1Char(',')).contains(QLatin1String("deprecated")));
    menu->close();
    EXPECT_EQ(f.boxes[1]->visibilityMode(), 3) << "a refresh wrote the model";
    (void)wide;
}

// ---- The colour palette ----

struct PaletteReports : QMColorPaletteDelegate {
    // Changes during a drag and the end of it are counted apart, since the palette reports them
    // through different methods.
    int adjusted = 0, finalized = 0;
    void userAdjustedColorSelectionInPalette(QMColorPalette *) override { ++adjusted; }
    void userFinalizedColorSelectionInPalette(QMColorPalette *) override { ++finalized; }
};

TEST(QMColorPalette, EveryCellMatchesPythonsHsvConversion)
{
    // The hue columns from Python's colorsys, the grey column and the clear swatch from the rule.
    QProcess python;
    // Prints one line per cell: column, row, red, green, blue. The row sets v from 0.1 to 0.9;
    // below 0.5 saturation is full and brightness is 2v, above it brightness is full and
    // saturation falls. Row 0 gives v 0.1, s 1, b 0.2; row 7 gives v 0.9, s 0.2, b 1.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import colorsys
for c in range(18):
    for r in range(8):
        v = r / 7 * 0.8 + 0.1
        s, b = (1, 2 * v) if v < 0.5 else (2 * (1 - v), 1)
        print(c, r, *('%.9f' % x for x in colorsys.hsv_to_rgb(c / 18, s, b)))
)")});
    // Also false when python3 cannot be started, so the test then stops here instead of comparing
    // against no lines at all.
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Guards the loop below, which would pass without checking anything if the script had printed
    // nothing.
    ASSERT_EQ(lines.size(), 18 * 8);
    QMColorPalette palette;
    for (const QString &line : lines) {
        const QStringList w = line.split(QLatin1Char(' '));
        const qm::Color color = palette.colorForColumn(w[0].toUInt(), w[1].toUInt());
        EXPECT_NEAR(color.red, w[2].toDouble(), 1e-6) << line.toStdString();
        EXPECT_NEAR(color.green, w[3].toDouble(), 1e-6) << line.toStdString();
        EXPECT_NEAR(color.blue, w[4].toDouble(), 1e-6) << line.toStdString();
        EXPECT_EQ(color.alpha, 1);
    }
    // Column 18 comes after the hue columns 0 to 17. Its rows run from black at 0 to white at 6,
    // and row 7 is the clear swatch, for which just the alpha is checked.
    EXPECT_EQ(palette.colorForColumn(18, 0), qm::Color::rgb(0, 0, 0));
    EXPECT_EQ(palette.colorForColumn(18, 6), qm::Color::rgb(1, 1, 1));
    EXPECT_EQ(palette.colorForColumn(18, 7).alpha, 0);
}

TEST(QMColorPalette, ScrubbingSelectsAndAReleaseOutsideStillReports)
{
    QMColorPalette palette;
    // Exactly the grid plus its margins: 19 columns of 11 plus 10 is 219, and 8 rows of 11 plus 10
    // is 98.
    palette.resize(219, 98);
    PaletteReports reports;
    palette.setDelegate(&reports);
    palette.show();
    // Cell (0, 0) sits at the bottom left, 5 points in: y down it is near the bottom.
    const QPoint bottomLeft(10, 98 - 10), topRight(5 + 18 * 11 + 5, 98 - (5 + 7 * 11 + 5));
    QTest::mousePress(&palette, Qt::LeftButton, {}, bottomLeft);
    // Checked before any release: the press alone already selects.
    EXPECT_EQ(palette.selectedColor(), palette.colorForColumn(0, 0));
    QTest::mouseMove(&palette, topRight);
    // Far outside the 219 by 98 palette. The selection stays at the last cell the pointer was
    // over, column 18, row 7, and the end of the drag is still reported once.
    QTest::mouseRelease(&palette, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(palette.selectedColor()->alpha, 0) << "the clear swatch was scrubbed to";
    EXPECT_EQ(reports.finalized, 1);
    // At least one report for the press and one for the move.
    EXPECT_GE(reports.adjusted, 2);
}

// ---- The palette of system colours ----

struct ChoiceRecorder : QMLibraryMenuTarget {
    QMLibraryItemList chosen;
    // Appends for each message received, so a choice that is sent twice shows up as two entries.
    void menuDidChangeSelection(QAction *item) override { chosen.push_back(representedObject<QMLibraryItem>(item)); }
};

TEST(QMSimpleLibraryItemPalette, OnlyAReleaseOverASwatchSendsOnceForThatSwatch)
{
    LibraryPickerFixture f;
    QMSimpleLibraryItemPalette palette;
    palette.resize(185, 20);
    // A placeholder in the middle leaves its cell empty and inert.
    palette.setItems({f.sky, nullptr, f.skyDark});
    ChoiceRecorder target;
    palette.setTarget(&target);
    palette.show();
    // The middle of a cell in widget coordinates, with y flipped. It works for indexes past the
    // last item too, which the loop below uses.
    const auto middleOf = [&](std::size_t i) {
        const qm::Rect r = palette.rectForItemIndex(i);
        return QPoint(int(r.midX()), palette.height() - int(r.midY()));
    };
    // Three points that must do nothing: the margin left of the first cell, the cell of the
    // placeholder, and a place for a sixth item when there are just three.
    for (const QPoint &inert : {QPoint(1, 10), middleOf(1), middleOf(5)}) {
        QTest::mousePress(&palette, Qt::LeftButton, {}, inert);
        QTest::mouseRelease(&palette, Qt::LeftButton, {}, inert);
    }
    EXPECT_TRUE(target.chosen.empty());
    QTest::mousePress(&palette, Qt::LeftButton, {}, middleOf(0));
    // Slides from the first swatch to the third with the button down. The swatch under the release
    // is the one sent, and the one pressed is not.
    QTest::mouseMove(&palette, middleOf(2));
    QTest::mouseRelease(&palette, Qt::LeftButton, {}, middleOf(2));
    EXPECT_EQ(target.chosen, (QMLibraryItemList{f.skyDark}));
    // Cells are 20 apart after a margin of 3, so the third starts at 43. The placeholder before it
    // still takes up its full cell.
    EXPECT_EQ(palette.rectForItemIndex(2).minX(), 2 * 20 + 3);
}

} // namespace
