// The pop-up buttons as themselves: fading when disabled, fitted widths, the parent colour
// report, and the symbol and clip menus against a selection that counts its writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QMenu>
#include <QTest>

#include "ControlTestSupport.h"
#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMClipShapePopUpButton.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMDarkPopUpButton.h"
#include "ui/controls/QMDropDownButtonCell.h"
#include "ui/controls/QMImageSelectorPopUpButton.h"
#include "ui/controls/QMMemoryManagementPopUpButton.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMParentColorPopUpButton.h"
#include "ui/controls/QMPlainPopUpButton.h"
#include "ui/controls/QMPopUpButtonCellColorMode.h"
#include "ui/controls/QMSymbolPopUpButton.h"
#include "foundation/QMValueBox.h"

namespace {

using qmtest::SelectionStub;

// Calls the button's drawing directly at its current size, so the button need not be on screen. It
// must have been resized and given its menu first, because both go into the picture.
QImage popUpPicture(const QMPopUpButton &button)
{
    return qmtest::controlPicture({double(button.width()), double(button.height())}, true,
                                  [&](qm::DrawingContext &c, const qm::Rect &dirty) { button.drawControl(c, dirty); });
}

using qmtest::menuOf;

// The button's picture enabled, then disabled.
std::pair<QImage, QImage> enabledAndDisabled(QMPopUpButton &button)
{
    // The order matters to callers: the button is left disabled, and one that goes on to draw it
    // enabled has to switch it back on.
    button.setEnabled(true);
    const QImage enabled = popUpPicture(button);
    button.setEnabled(false);
    return {enabled, popUpPicture(button)};
}

// Text lays itself out y up while the pop-ups are flipped: the title must still stand upright.
// A "T" (left in the bezel, clear of the arrows) darkens its rows most near its top, the bar.
TEST(QMPopUpButtonWidget, TheTitleStandsUpright)
{
    QMPopUpButton plain;
    QMDarkPopUpButton dark;
    // The list type is spelled out because the two addresses have different pointer types, from
    // which a braced list could not deduce a common one.
    for (QMPopUpButton *button : std::initializer_list<QMPopUpButton *>{&plain, &dark}) {
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("T"));
        button->setMenu(menu);
        button->resize(120, 24);
        button->selectItemAtIndex(0);
        const QImage picture = popUpPicture(*button);
        // Darkness of each row against the bezel left of the title (x 4).
        std::vector<double> ink(size_t(picture.height()), 0);
        // Each pixel is compared with the bezel in its own row, so shading that runs from top to
        // bottom cancels out. Pixels lighter than the bezel count as zero rather than offsetting
        // dark ones.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 6; x < 16; ++x)
                ink[size_t(y)] += std::max(0, qGray(picture.pixel(4, y)) - qGray(picture.pixel(x, y)));
        int first = -1, last = -1;
        double mass = 0, moment = 0;
        // Finds the centre of mass of the inked rows. With ink 600 in row 5 and 100 in each of
        // rows 6 to 14, it is 12000 / 1500 = 8, above the midpoint 9.5. Upside down, with the bar
        // in row 14, it would be 11.
        for (int y = 0; y < int(ink.size()); ++y)
            if (ink[size_t(y)] > 20) {
                if (first < 0)
                    first = y;
                last = y;
                mass += ink[size_t(y)];
                moment += ink[size_t(y)] * y;
            }
        const char *name = button->metaObject()->className();
        // This has to stop the test when no row is inked: first and last are then both -1 and mass
        // is 0, which the next check divides by.
        ASSERT_GT(last - first, 4) << name << ": no title drawn";
        EXPECT_LT(moment / mass, (first + last) / 2.0) << name << ": the bar is not on top";
    }
}

// A header-bar pop-up fits its bezel to the title as the title is drawn: one line, never wrapped.
TEST(QMPopUpButtonWidget, AFittedTitleStaysOnOneLine)
{
    for (const char *title : {"iOS", "OS X", "Retain Release", "W"}) {
        QMDarkPopUpButton button;
        button.resize(200, 24);
        auto *menu = new QMenu;
        menu->addAction(QString::fromLatin1(title));
        button.setMenu(menu);
        button.selectItemAtIndex(0);
        const QImage picture = popUpPicture(button);
        // Rows darker than the bezel left of the title (x 4), across the title's columns.
        int first = -1, last = -1;
        for (int y = 0; y < picture.height(); ++y) {
            int ink = 0;
            // The scan ends 20 points before the right edge to keep the arrows, which also darken
            // their rows, out of the count.
            for (int x = 6; x < button.width() - 20; ++x)
                ink += std::max(0, qGray(picture.pixel(4, y)) - qGray(picture.pixel(x, y)));
            if (ink > 20) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        // Without this check a title that was not drawn at all would pass, since last - first
        // would be 0.
        ASSERT_GE(first, 0) << title;
        // A difference of 12 allows 13 rows, enough for one line of text but not for two stacked
        // ones.
        EXPECT_LE(last - first, 12) << title << " takes more than one line";
    }
}

// Only pixels that are fully opaque when enabled are compared, because their faded alpha is known
// exactly: 0.6 of 255 is 153. Edge pixels that are already partly clear are skipped.
TEST(QMPopUpButtonWidget, ADisabledBezelDrawsAtSixtyPercent)
{
    QMPopUpButton standard;
    QMDropDownButtonCell dropDown;
    for (QMPopUpButton *button : std::initializer_list<QMPopUpButton *>{&standard, &dropDown}) {
        SCOPED_TRACE(button->metaObject()->className());
        button->resize(120, 22);
        const auto [enabled, disabled] = enabledAndDisabled(*button);
        int opaque = 0;
        for (int y = 0; y < enabled.height(); ++y)
            for (int x = 0; x < enabled.width(); ++x)
                if (qAlpha(enabled.pixel(x, y)) == 255) {
                    ++opaque;
                    EXPECT_NEAR(qAlpha(disabled.pixel(x, y)), 153, 2) << x << "," << y;
                }
        // Keeps the loop from passing on an empty picture, in which no pixel would have been
        // compared.
        EXPECT_GT(opaque, 500);
    }
}

// The reference is drawn straight from the stylebook, 19 points high in a 22 point picture, and
// must match what the button draws for itself.
TEST(QMPopUpButtonWidget, TheDropDownDrawsItsArtworkThreePointsShortOfTheFrame)
{
    QMDropDownButtonCell button;
    button.resize(44, 22);
    const QImage expected = qmtest::controlPicture({44, 22}, true, [](qm::DrawingContext &c, const qm::Rect &) {
        QMStylebook::drawDropDownButton(c, {0, 0, 44, 19}, false);
    });
    const QImage shown = popUpPicture(button);
    // Counts pixels, not channels: the two tests are joined into one truth value, so a pixel that
    // is off in both alpha and grey adds 1.
    int differing = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 44; ++x)
            differing += std::abs(qAlpha(shown.pixel(x, y)) - qAlpha(expected.pixel(x, y))) > 2 ||
                         std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y))) > 2;
    EXPECT_EQ(differing, 0);
    // The ordinary bezel serves as a counter-check, so a button that fell back to the inherited
    // drawing would be noticed.
    const QImage popUpBezel = qmtest::controlPicture({44, 22}, true, [](qm::DrawingContext &c, const qm::Rect &) {
        QMStylebook::drawPopUpButton(c, {0, 0, 44, 20}, false);
    });
    EXPECT_NE(shown, popUpBezel) << "not the standard bezel";
}

// The colour-model pop-up's title rectangle, reachable from a test.
class ColorModeProbe : public QMPopUpButtonCellColorMode {
public:
    using QMPopUpButtonCellColorMode::titleRect;
};
// Gives the base class's own title rectangle, from which the expected colour-model rectangle is
// derived.
class StandardProbe : public QMPopUpButton {
public:
    using QMPopUpButton::titleRect;
};

// Covers both the string the button reports and the one it paints, since the two could be
// shortened in different places.
TEST(QMPopUpButtonWidget, TheColourModelShowsFourCharactersInAWiderTitleRectangle)
{
    ColorModeProbe button;
    button.resize(70, 22);
    button.setMenu(menuOf({{"RGB 0 to 255", 2}, {"HSB 0 to 1", 5}, {"Hex", 3}, {"", 7}}));
    // Four characters are kept as they stand, so "RGB 0 to 255" becomes "RGB " with its trailing
    // space. "Hex" is shorter and stays whole, and an empty title stays empty.
    for (auto [index, shown] : {std::pair{0, "RGB "}, std::pair{1, "HSB "}, std::pair{2, "Hex"}, std::pair{3, ""}}) {
        button.selectItemAtIndex(index);
        EXPECT_EQ(button.title(), QString::fromUtf8(shown));
    }
    StandardProbe standard;
    standard.resize(70, 22);
    // Measured once for the 70 by 22 bounds. Both frames tried below must give a rectangle derived
    // from this one, so the frame passed in has no influence. Starting 5 further left and being 12
    // wider moves the right edge by 7.
    const qm::Rect plain = standard.titleRect(standard.bounds());
    for (const qm::Rect &frame : {button.bounds(), qm::Rect(3, 4, 30, 10)})
        EXPECT_EQ(button.titleRect(frame), qm::Rect(plain.minX() - 5, plain.minY(), plain.width() + 12, plain.height()));
    // What the bezel shows is the shortened title.
    button.selectItemAtIndex(0);
    const QImage longTitle = popUpPicture(button);
    // The item now holds just the four characters that were shown before, so the picture must not
    // change.
    button.menu()->actions()[0]->setText(QStringLiteral("RGB "));
    EXPECT_EQ(popUpPicture(button), longTitle);
    // This shortens to "RGBA", which differs in the fourth character. It shows that the picture
    // follows the item's text and that the equality above was not trivial.
    button.menu()->actions()[0]->setText(QStringLiteral("RGBA 0"));
    EXPECT_NE(popUpPicture(button), longTitle);
}

// A click on the button of any kind opens its menu over the button, the selected item at (9, 3),
// not somewhere below it. Choosing an item selects it.
TEST(QMPopUpButtonWidget, AClickOpensTheMenuOverTheButtonAndAChoiceIsTaken)
{
    QMPopUpButton standard;
    QMPopUpButtonCellColorMode colorMode;
    QMDropDownButtonCell dropDown;
    QMImageSelectorPopUpButton imageSelector;
    QMDarkPopUpButton dark;
    QMPlainPopUpButton plain;
    for (QMPopUpButton *button : std::initializer_list<QMPopUpButton *>{&standard, &colorMode, &dropDown, &imageSelector, &dark, &plain}) {
        SCOPED_TRACE(button->metaObject()->className());
        button->setMenu(menuOf({{"First one", 1}, {"Second one", 2}, {"Third one", 3}}));
        // With the second item selected, the menu has to be shifted up by one row to bring that
        // item to the expected place. A menu simply opened at the button's corner would fail.
        button->selectItemAtIndex(1);
        // The distance from the top leaves space for the rows that open above the selected one.
        button->setGeometry(20, 150, 100, 22);
        button->show();
        // Global positions are compared below, and they are dependable only once the window is on
        // the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(button));
        std::vector<int> chosen;
        // Records the tag of each activated item, so a doubled or missing signal shows up as well
        // as a wrong item.
        QObject::connect(button, &QMPopUpButton::activated, [&](QAction *item) { chosen.push_back(menuItemTag(item)); });
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(30, 11));
        QMenu *menu = button->menu();
        ASSERT_TRUE(menu->isVisible());
        // Runs pending events before the menu's position is read.
        QTest::qWait(20);
        EXPECT_EQ(menu->mapToGlobal(menu->actionGeometry(button->selectedItem()).topLeft()),
                  button->mapToGlobal(QPoint(9, 3)));
        EXPECT_TRUE(menu->geometry().intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
        EXPECT_TRUE(button->isHighlighted());
        // The third item differs from the selected one, so the title at the end can change only if
        // the choice was taken.
        QAction *third = menu->actions()[2];
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(third).center());
        EXPECT_FALSE(menu->isVisible());
        EXPECT_FALSE(button->isHighlighted());
        // Exactly one activation, carrying the third item's tag.
        EXPECT_EQ(chosen, std::vector<int>{3});
        EXPECT_EQ(button->titleOfSelectedItem(), QStringLiteral("Third one"));
        // The next button is placed at the same coordinates, so this one has to be out of its way.
        button->hide();
    }
}

// The label, the target object and the key path are stored for others to read. The test checks
// that they come back unchanged.
TEST(QMPopUpButtonWidget, AnImageSelectorKeepsWhatItsBindingsNeed)
{
    QMImageSelectorPopUpButton button;
    QLabel label(QStringLiteral("Image"));
    QMObjectController controller;
    button.setLabel(&label);
    button.setTargetObject(&controller);
    button.setTargetKeyPath(QStringLiteral("items.selection.image"));
    EXPECT_EQ(button.label(), &label);
    EXPECT_EQ(button.targetObject(), &controller);
    EXPECT_EQ(button.targetKeyPath(), QStringLiteral("items.selection.image"));
    {
        // This label is destroyed at the end of the scope while the button still refers to it. The
        // button must notice that by itself, as nobody calls setLabel again.
        QLabel gone;
        button.setLabel(&gone);
    }
    EXPECT_EQ(button.label(), nullptr) << "a label that goes away is not left dangling";
}

// Gradient and arrows fade by different factors, so each is probed at a pixel of its own. No menu
// is set, which keeps a title out of the picture.
TEST(QMPopUpButtonWidget, AHeaderBarPopUpFadesItsGradientAndItsArrowsApart)
{
    QMDarkPopUpButton button;
    button.resize(80, 24);
    const auto [enabled, disabled] = enabledAndDisabled(button);
    // Gradient only, away from lines, arrows and title.
    const double gradientOn = qAlpha(enabled.pixel(4, 4)) / 255.0;
    const double gradientOff = qAlpha(disabled.pixel(4, 4)) / 255.0;
    // A very faint gradient would make the ratio below too coarse in eight-bit alpha, and a
    // missing one would divide by zero.
    ASSERT_GT(gradientOn, 0.1);
    // The ratio drops whatever strength the gradient has at this spot, leaving 0.08 / 0.4 = 0.2 as
    // the fade alone.
    EXPECT_NEAR(gradientOff / gradientOn, 0.08 / 0.4, 0.03);
    // Inside the up arrow: the symbol's layer at 0.3 over the gradient at 0.08.
    const int x0 = 80 - 14;
    // For a height of 24 this is floor(7.5) - 1 = 6. With x0 at 66, the arrow is probed at pixel
    // (68, 9).
    const int y0 = int(std::floor((24 - 10) / 2.0 + 0.5)) - 1;
    const QRgb arrowOn = enabled.pixel(x0 + 2, y0 + 3);
    // The probe must hit the solid inside of the arrow. On its soft edge the blend worked out
    // below would not hold.
    ASSERT_EQ(qAlpha(arrowOn), 255);
    const double arrowOff = qAlpha(disabled.pixel(x0 + 2, y0 + 3)) / 255.0;
    // Taken in the same column but above the arrow, this is the faded gradient alone and stands in
    // for what lies beneath the symbol.
    const double under = qAlpha(disabled.pixel(x0 + 2, 4)) / 255.0;
    // One layer over another gives a + b * (1 - a). With 0.06 underneath, the result is 0.3 + 0.06
    // * 0.7 = 0.342.
    EXPECT_NEAR(arrowOff, 0.3 + under * 0.7, 0.03);

    button.setZoomPopUp(true);
    // The pictures above left the button disabled. Drawn that way, the arrow's pixel would fall
    // below 200 even if the arrow were still there.
    button.setEnabled(true);
    const QImage zoom = popUpPicture(button);
    EXPECT_LT(qAlpha(zoom.pixel(x0 + 2, y0 + 3)), 200) << "a zoom pop-up has no arrows";
}

// The expected width is worked out here from the same text measure the button class offers, so the
// test does not depend on one font's exact widths.
TEST(QMPopUpButtonWidget, APlainBezelHugsTheLeadingWordsThatFit)
{
    QMPlainPopUpButton button;
    button.resize(110, 20);
    button.setMenu(menuOf({{"Alpha Beta Gamma Delta", 0}, {"Supercalifragilisticexpialidocious", 0}}));
    button.selectItemAtIndex(0);
    const qm::Rect frame = button.bounds();
    // A frame 110 wide leaves 82 for the words.
    const double room = frame.width() - 28;
    QString fits;
    // Candidates run from longest to shortest and the first that fits is kept, since fits is no
    // longer empty afterwards.
    for (const QString &candidate : {QStringLiteral("Alpha Beta Gamma Delta"), QStringLiteral("Alpha Beta Gamma"),
                                     QStringLiteral("Alpha Beta"), QStringLiteral("Alpha")})
        if (fits.isEmpty() && QMPopUpButton::smallSystemTextWidth(candidate) <= room)
            fits = candidate;
    ASSERT_FALSE(fits.isEmpty());
    // If the whole title fitted, nothing would be cut and the test would prove nothing.
    ASSERT_NE(fits, QStringLiteral("Alpha Beta Gamma Delta"));
    const double width = QMPopUpButton::smallSystemTextWidth(fits);
    EXPECT_DOUBLE_EQ(button.bezelRect(frame).width(), width + 16);
    // The right edge stays 8 short of the frame whatever the words measure, so a shorter title
    // moves the left edge.
    EXPECT_DOUBLE_EQ(button.bezelRect(frame).maxX(), frame.maxX() - 8);
    button.selectItemAtIndex(1);
    // With no words left the text width is 0, and only the 16 points around it remain.
    EXPECT_DOUBLE_EQ(button.bezelRect(frame).width(), 16) << "not even the first word fits";
}

// The width has to follow both ways of changing the value: an item triggered in the menu, and
// setMemoryManagement called from code.
TEST(QMPopUpButtonWidget, MemoryManagementTakesTheWidthOfItsChoice)
{
    QMMemoryManagementPopUpButton button;
    button.resize(80, 20);
    button.setMenu(menuOf({{"Retain Release", 0}, {"ARC", 1}}));
    button.menu()->actions()[1]->trigger();
    EXPECT_EQ(button.width(), 47);
    EXPECT_EQ(button.memoryManagement(), 1);
    button.menu()->actions()[0]->trigger();
    EXPECT_EQ(button.width(), 105);
    // Set from code this time. The width and the selected item must both follow without any menu
    // action.
    button.setMemoryManagement(1);
    EXPECT_EQ(button.width(), 47);
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("ARC"));
    // Only the width is fitted; the height given at the start is kept.
    EXPECT_EQ(button.height(), 20);
}

// Choosing another parent does two things: it re-parents the edited colour and reports the colour
// that was in force before.
TEST(QMPopUpButtonWidget, AParentColourChangeSendsThePreviousColour)
{
    auto document = QMDocument::makeDocument();
    QMLibrary *library = document->library();
    auto red = QMColor::colorWithName(QStringLiteral("Red"), qm::Color{1, 0, 0, 1}, library);
    auto blue = QMColor::colorWithName(QStringLiteral("Blue"), qm::Color{0, 0, 1, 1}, library);
    auto edited = QMColor::colorWithName(QStringLiteral("Edited"), qm::Color{0.5, 0.5, 0.5, 1}, library);
    library->setColors({red, blue, edited});
    // The old parent has to be in place before the button learns of the edited colour, otherwise
    // there would be no previous colour to report.
    edited->setParentColor(red);
    QMParentColorPopUpButton button;
    auto *menu = new QMenu;
    // Each item carries its library colour as its represented object, which ties the triggered
    // item to a new parent.
    for (const auto &color : {red, blue})
        setRepresentedObject(menu->addAction(color->name()), QMLibraryItemPtr(color));
    button.setMenu(menu);
    button.setEditedColor(edited);
    std::vector<qm::Color> sent;
    QObject::connect(&button, &QMParentColorPopUpButton::colorReplaced, [&](const qm::Color &c) { sent.push_back(c); });
    menu->actions()[1]->trigger();
    ASSERT_EQ(sent.size(), 1u);
    // Red 1 and blue 0 belong to the state before the change. The newly chosen parent would give 0
    // and 1.
    EXPECT_EQ(sent.front().red, 1);
    EXPECT_EQ(sent.front().blue, 0);
    EXPECT_EQ(edited->parentColor(), QMLibraryItemPtr(blue));
}

// A document with two desks and a selection stub. The tests name canvases by index: 0 and 1 are
// "Badge" and "Button" on the first desk, 2 is "Icon" on the second. Each test binds the button
// itself, so it decides which values exist before and after binding.
class SymbolPopUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = QMDocument::makeDocument();
        auto first = document->desks().front();
        // A new document already has one desk, so only the second has to be added.
        first->setName(QStringLiteral("First Desk"));
        for (const char *name : {"Badge", "Button"})
            canvases.push_back(addCanvas(first, name));
        auto second = document->addNewDesk();
        second->setName(QStringLiteral("Second Desk"));
        canvases.push_back(addCanvas(second, "Icon"));
        stub = std::make_shared<SelectionStub>();
        // The controller has its selection before any test binds the button to it.
        controller.setSelectedObjects({stub});
    }

    std::shared_ptr<QMCanvas> addCanvas(const std::shared_ptr<QMDesk> &desk, const char *name)
    {
        auto canvas = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(canvas);
        canvas->setName(QString::fromLatin1(name));
        return canvas;
    }

    // Replaces the whole list of valid providers on the stub. Nothing tells the button to rebuild:
    // the write has to reach it through the controller it is bound to.
    void offer(std::initializer_list<int> indices)
    {
        qm::ValueList providers;
        for (int i : indices)
            providers.push_back(qm::Value(canvases[i]));
        stub->setValueForKey(qm::Value(providers), QStringLiteral("validSymbolProviders"));
    }

    // Lists the top level only. A submenu appears under its own title, and a separator as three
    // dashes, so that structure and text can be compared in one vector.
    std::vector<QString> titles() const
    {
        std::vector<QString> out;
        for (QAction *item : button.menu()->actions())
            out.push_back(item->isSeparator() ? QStringLiteral("---") : item->text());
        return out;
    }

    std::shared_ptr<QMDocument> document;
    std::vector<std::shared_ptr<QMCanvas>> canvases;
    std::shared_ptr<SelectionStub> stub;
    QMObjectController controller;
    // Members are destroyed in reverse order, so the button goes before the controller and the
    // document it was bound to.
    QMSymbolPopUpButton button;
};

TEST_F(SymbolPopUpTest, ListsFlatForOneDeskAndInSubmenusForSeveral)
{
    button.bind(&controller, document.get());
    // With no provider offered yet there is neither a separator nor an empty section, only the
    // item for no symbol.
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("No Symbol")});
    offer({0, 1});
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral("No Symbol"), QStringLiteral("---"),
                                              QStringLiteral("Badge"), QStringLiteral("Button")}));
    EXPECT_FALSE(button.menu()->actions().first()->icon().isNull()) << "the no-symbol image";
    // Adding the third canvas brings in the second desk, which turns the flat list into one
    // submenu per desk.
    offer({0, 1, 2});
    // The current symbol now sits inside a submenu. It is therefore repeated at the end of the top
    // level, where the button can select it.
    stub->setValueForKey(QMValueBox<QMSymbolProviderID>::box(canvases[2]->symbolProviderID()),
                         QStringLiteral("symbolProviderID"));
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral("No Symbol"), QStringLiteral("---"),
                                              QStringLiteral("First Desk"), QStringLiteral("Second Desk"),
                                              QStringLiteral("---"), QStringLiteral("Icon")}));
    EXPECT_EQ(button.selectedItem(), button.menu()->actions().last());
    EXPECT_EQ(button.textColor(), QMStyle::popUpTextColor());
}

TEST_F(SymbolPopUpTest, AnInvalidChoiceStaysListedLastInTheErrorColour)
{
    button.bind(&controller, document.get());
    offer({0});
    // Canvas 1 was not offered, so the selection holds a symbol that is no longer a valid choice.
    stub->setValueForKey(QMValueBox<QMSymbolProviderID>::box(canvases[1]->symbolProviderID()),
                         QStringLiteral("symbolProviderID"));
    const std::vector<QString> shown = titles();
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("No Symbol"), QStringLiteral("---"),
                                           QStringLiteral("Badge"), QStringLiteral("---"), QStringLiteral("Button")}));
    QAction *last = button.menu()->actions().last();
    EXPECT_EQ(button.selectedItem(), last);
    EXPECT_FALSE(last->icon().isNull());
    // The colour travels with the action as a dynamic property.
    EXPECT_EQ(last->property("qmTextColor").value<QColor>(), QMControlDrawing::qColor(QMStylebook::invalidColor()));
    EXPECT_EQ(button.textColor(), QMStylebook::invalidColor());
    // The menu draws that title in the error colour: reddish pixels in its row only.
    button.menu()->ensurePolished();
    // The menu was never shown, so it has to be given its size before its rows can be measured and
    // grabbed.
    button.menu()->adjustSize();
    const QImage picture = button.menu()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const auto reddish = [&](const QRect &row) {
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // A pixel counts when red is strong and leads both other channels by more than 80,
                // which leaves out greys and the usual text colours.
                count += c.red() > 150 && c.red() > c.green() + 80 && c.red() > c.blue() + 80;
            }
        return count;
    };
    const QRect invalidRow = button.menu()->actionGeometry(last).adjusted(24, 0, 0, 0); // past the icon
    EXPECT_GT(reddish(invalidRow), 5);
    // "Badge" is a valid choice, and its row is checked over its full width.
    EXPECT_EQ(reddish(button.menu()->actionGeometry(button.menu()->actions()[2])), 0);
    EXPECT_EQ(reddish(button.menu()->actionGeometry(button.menu()->actions()[0]).adjusted(24, 0, 0, 0)), 0)
        << "the no-symbol image of \"No Symbol\" stays left of the probed part";
}

// Counts writes rather than comparing values, because writing the same symbol again would leave
// the value unchanged and go unnoticed.
TEST_F(SymbolPopUpTest, WritesOnlyAChoiceThatDiffers)
{
    button.bind(&controller, document.get());
    offer({0, 1});
    stub->setValueForKey(QMValueBox<QMSymbolProviderID>::box(canvases[0]->symbolProviderID()),
                         QStringLiteral("symbolProviderID"));
    // Setting up the selection was itself a write, so the count is compared with this starting
    // point and not with zero.
    const int before = stub->writes[QStringLiteral("symbolProviderID")];
    button.selectedItem()->trigger();
    EXPECT_EQ(stub->writes[QStringLiteral("symbolProviderID")], before) << "re-choosing writes nothing";
    button.menu()->actions()[3]->trigger(); // "Button"
    EXPECT_EQ(stub->writes[QStringLiteral("symbolProviderID")], before + 1);
    const auto held = QMValueBox<QMSymbolProviderID>::unbox(stub->values[QStringLiteral("symbolProviderID")]);
    ASSERT_TRUE(held);
    // The identifiers are compared by content, not by pointer.
    EXPECT_TRUE(held->isEqual(*canvases[1]->symbolProviderID()));
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("Button"));
}

// Item 0 is "No Clip", which shifts each clip by one: the clip at index 1, "Ring", is item 2.
TEST(QMClipShapePopUpButtonWidget, ClipKSelectsItemKPlusOneAndNoClipClears)
{
    auto document = QMDocument::makeDocument();
    auto canvas = document->desks().front()->canvases().front();
    std::vector<QMGraphic::Ptr> clips;
    qm::ValueList valid;
    for (const char *name : {"Circle", "Ring", "Disc"}) {
        auto oval = QMOval::ovalWithCanvas(canvas.get());
        canvas->rootGroup()->addGraphic(oval);
        oval->setName(QString::fromLatin1(name));
        clips.push_back(oval);
        valid.push_back(qm::Value(QMGraphic::Ptr(oval)));
    }
    auto stub = std::make_shared<SelectionStub>();
    stub->setValueForKey(qm::Value(valid), QStringLiteral("validClips"));
    // The clip is set before the button is bound, so the first selection has to come from reading
    // the current value and not from a change.
    stub->setValueForKey(qm::Value(clips[1]), QStringLiteral("clip"));
    QMObjectController controller;
    controller.setSelectedObjects({stub});
    QMClipShapePopUpButton button;
    button.bind(&controller);
    EXPECT_EQ(button.indexOfSelectedItem(), 2);
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("Ring"));
    const int writes = stub->writes[QStringLiteral("clip")];
    // Item 3 is the clip at index 2. The stub must hold that very object, not an equal one.
    button.menu()->actions()[3]->trigger();
    EXPECT_EQ(stub->values[QStringLiteral("clip")].toObject<QMGraphic>(), clips[2]);
    EXPECT_EQ(button.indexOfSelectedItem(), 3);
    button.menu()->actions()[3]->trigger();
    EXPECT_EQ(stub->writes[QStringLiteral("clip")], writes + 1) << "the same clip again writes nothing";
    // Choosing "No Clip" writes a null value to the key.
    button.menu()->actions()[0]->trigger();
    EXPECT_TRUE(stub->values[QStringLiteral("clip")].isNull());
    EXPECT_EQ(button.titleOfSelectedItem(), QStringLiteral("No Clip"));
}

} // namespace
