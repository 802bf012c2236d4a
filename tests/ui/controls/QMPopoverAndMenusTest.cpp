// The popover's background against a picture the test paints itself, its outside clicks, and
// the library menus' structure, indents and cut titles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ControlTestSupport.h"
#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMPopoverView.h"

namespace {

// Counts direct children whose class is exactly the background view; an instance of a subclass
// would not match. It is used to see that showing a popover again does not pile up backgrounds.
int popoverBackgroundCount(const QMPopover &popover)
{
    int count = 0;
    for (QObject *child : popover.children())
        count += child->metaObject() == &QMPopoverView::staticMetaObject;
    return count;
}

// The content is surrounded by 13 points on each side, which makes 200 by 100 into 226 by 126. The
// yellow shape is inset by 5, so 8 points of yellow remain between its edge and the content.
TEST(QMPopover, DrawsTheYellowRoundedBackgroundAroundTheContent)
{
    QWidget anchor;
    anchor.resize(100, 40);
    anchor.show();
    QMPopover popover;
    auto *content = new QWidget;
    content->resize(200, 100);
    popover.setContentWidget(content);
    popover.showRelativeToRect({10, 10, 20, 20}, &anchor, Qt::BottomEdge);
    QMPopoverView *background = popover.backgroundView();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->size(), QSize(226, 126));
    EXPECT_EQ(popover.size(), QSize(226, 126));
    EXPECT_EQ(background->backgroundRect(), qm::Rect(5, 5, 216, 116));
    EXPECT_EQ(content->pos(), QPoint(13, 13));

    // The same shape painted here: radius 5, colour 1 at the bottom, colour 2 at the top.
    const QImage drawn = qmtest::controlPicture({226, 126}, false, [&](qm::DrawingContext &c, const qm::Rect &dirty) {
        background->drawControl(c, dirty);
    });
    QImage expected(226, 126, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the area outside the shape is compared as well.
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        // QPainter counts y downwards, so a ramp from 126 to 0 has its first colour at the bottom.
        // It spans the whole height of the picture, not just that of the yellow shape.
        QLinearGradient ramp(0, 126, 0, 0);
        ramp.setColorAt(0, QColor::fromRgbF(0.905f, 0.723f, 0.114f));
        ramp.setColorAt(1, QColor::fromRgbF(0.993f, 0.932f, 0.464f));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(5, 5, 216, 116), 5, 5);
        painter.fillPath(shape, ramp);
    }
    const QImage reference = expected.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < 126; ++y)
        for (int x = 0; x < 226; ++x) {
            const QRgb a = drawn.pixel(x, y), b = reference.pixel(x, y);
            // A pixel counts once however many channels are off. Alpha has the wider tolerance
            // because two ways of drawing a curve differ most in how much of an edge pixel they
            // cover.
            differing += std::abs(qAlpha(a) - qAlpha(b)) > 40 || std::abs(qRed(a) - qRed(b)) > 12 ||
                         std::abs(qGreen(a) - qGreen(b)) > 12 || std::abs(qBlue(a) - qBlue(b)) > 12;
        }
    EXPECT_LT(differing, 30) << "only anti-aliased corner pixels may differ";
    // Column 4 is the last one left of the shape, which starts at 5.
    EXPECT_EQ(qAlpha(drawn.pixel(4, 60)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(5, 5)), 0) << "the corner is rounded";
    EXPECT_EQ(qAlpha(drawn.pixel(113, 63)), 255);

    content->resize(120, 60);
    // Shown a second time with smaller content, the popover must take the new size, 120 + 26 by 60
    // + 26, and still have a single background.
    popover.showRelativeToRect({10, 10, 20, 20}, &anchor, Qt::BottomEdge);
    EXPECT_EQ(popoverBackgroundCount(popover), 1);
    EXPECT_EQ(popover.backgroundView()->size(), QSize(146, 86));
}

// Around its background the popover shows the theme: its palette's window colour in a frame of
// the palette's mid tone, whatever the window system does with see-through windows.
TEST(QMPopover, ShowsThePalettesColoursAroundItsBackground)
{
    QWidget anchor;
    anchor.resize(100, 40);
    anchor.show();
    QMPopover popover;
    QPalette palette = popover.palette();
    // Both colours are far from each other and from the yellow, so a match cannot be an accident
    // of the current theme.
    palette.setColor(QPalette::Window, QColor(10, 200, 30));
    palette.setColor(QPalette::Mid, QColor(200, 10, 90));
    popover.setPalette(palette);
    auto *content = new QWidget;
    content->resize(200, 100);
    popover.setContentWidget(content);
    popover.showRelativeToRect({10, 10, 20, 20}, &anchor, Qt::BottomEdge);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    EXPECT_FALSE(popover.testAttribute(Qt::WA_TranslucentBackground));
    const QImage shown = popover.grab().toImage();
    // The corner, the last column and the last row: the frame is probed on the outermost pixels.
    for (const QPoint frame : {QPoint(0, 0), QPoint(225, 60), QPoint(113, 125)})
        EXPECT_EQ(QColor(shown.pixel(frame)), QColor(200, 10, 90)) << frame.x() << ", " << frame.y();
    // These points lie between the outer frame and the yellow shape, which begins 5 points in.
    for (const QPoint margin : {QPoint(2, 2), QPoint(3, 60), QPoint(113, 123)})
        EXPECT_EQ(QColor(shown.pixel(margin)), QColor(10, 200, 30)) << margin.x() << ", " << margin.y();
    // The yellow background stays inside.
    const QColor inside(shown.pixel(113, 8));
    // At y 8 the probe is past the shape's edge at 5 and short of the content at 13, so it sees
    // the yellow alone. The bounds are loose because the colour is part of a ramp.
    EXPECT_TRUE(inside.red() > 200 && inside.green() > 180 && inside.blue() < 170) << inside.name().toStdString();
}

// Where the preferred edge leaves no room on the screen, the popover opens on the other side of
// what it points at rather than over it.
TEST(QMPopover, NearTheScreensEdgeItOpensOnTheOtherSideOfWhatItPointsAt)
{
    // The available area leaves out space the desktop reserves, such as a task bar, and the
    // popover has to stay inside it as well.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        Qt::Edge edge;
        QPoint at; // the anchor's top left on the screen
    };
    // Each anchor is put so near one side that the popover, 226 by 126 around its content, cannot
    // fit there. At the right, an anchor 60 wide placed 70 from the edge leaves only about 10.
    const Case cases[] = {
        {Qt::RightEdge, {room.right() - 70, room.center().y()}},
        {Qt::LeftEdge, {room.left() + 10, room.center().y()}},
        {Qt::BottomEdge, {room.center().x(), room.bottom() - 40}},
        {Qt::TopEdge, {room.center().x(), room.top() + 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.edge));
        QWidget anchor;
        anchor.setGeometry(QRect(c.at, QSize(60, 24)));
        anchor.show();
        QMPopover popover;
        auto *content = new QWidget;
        content->resize(200, 100);
        popover.setContentWidget(content);
        popover.showRelativeToRect(anchor.rect(), &anchor, c.edge);
        const QRect shown = popover.geometry();
        const QRect pointedAt(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
        // Both checks are needed. Pushing the popover back onto the screen would satisfy the
        // second alone but could cover the anchor.
        EXPECT_FALSE(shown.intersects(pointedAt)) << "covers what it points at";
        EXPECT_TRUE(room.contains(shown)) << "off the screen";
    }
}

// The same outside click is sent twice, first while the popover's callback refuses and then while
// it agrees. A click on the content comes before both.
TEST(QMPopover, AClickOutsideClosesItWhenItAgrees)
{
    QWidget window;
    window.resize(300, 300);
    auto *button = new QPushButton(QStringLiteral("Elsewhere"), &window);
    button->setGeometry(200, 250, 80, 30);
    window.show();
    QMPopover popover;
    auto *content = new QPushButton(QStringLiteral("Inside"));
    content->resize(60, 30);
    popover.setContentWidget(content);
    std::vector<QString> events;
    bool agree = false;
    // Captured by reference, so changing the flag later changes the answer without setting the
    // callback again.
    popover.popoverShouldClose = [&] { return agree; };
    popover.popoverWillClose = [&] { events.push_back(QStringLiteral("will")); };
    popover.popoverDidClose = [&] { events.push_back(QStringLiteral("did")); };
    popover.showRelativeToRect({0, 0, 10, 10}, &window, Qt::RightEdge);
    ASSERT_TRUE(popover.isVisible());

    qmtest::sendMouse(content, QEvent::MouseButtonPress, {5, 5});
    qmtest::sendMouse(content, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_TRUE(popover.isVisible()) << "a click inside keeps it";
    qmtest::sendMouse(button, QEvent::MouseButtonPress, {5, 5});
    qmtest::sendMouse(button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_TRUE(popover.isVisible()) << "it may refuse";
    // From here on the callback agrees, so the next press outside must close the popover.
    agree = true;
    qmtest::sendMouse(button, QEvent::MouseButtonPress, {5, 5});
    qmtest::sendMouse(button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_FALSE(popover.isVisible());
    // The list covers the whole test. The refused click must have announced nothing, and the
    // accepted one reports each step once, in order.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("will"), QStringLiteral("did")}));
}

// A library with a chain of three colours, one system colour and one image. The chain shows
// indentation, the system colour adds a second kind of colour, and no gradient is added.
class LibraryMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = QMDocument::makeDocument();
        library = document->library();
        root = QMColor::colorWithName(QStringLiteral("Root"), qm::Color{0.2, 0.3, 0.4, 1}, library);
        child = QMColor::colorWithName(QStringLiteral("Child"), qm::Color{0.2, 0.3, 0.4, 1}, library);
        grandchild = QMColor::colorWithName(QStringLiteral("Grandchild"), qm::Color{0.2, 0.3, 0.4, 1}, library);
        // The list is copied, extended and set back, so colours the library already holds are
        // kept.
        QMLibraryItemList colors = library->colors();
        colors.insert(colors.end(), {root, child, grandchild, QMColor::systemColorWithName(QStringLiteral("lightGrayColor"), QMColor::OSX, library)});
        library->setColors(colors);
        child->setParentColor(root);
        grandchild->setParentColor(child);
        image = QMImage::imageWithName(QStringLiteral("Logo"), library);
        library->setImages({image});
    }

    // Indentation is made of leading spaces in the item text, so titles are trimmed here and the
    // indent is checked separately.
    std::vector<QString> titles(const QMenu *menu)
    {
        std::vector<QString> out;
        for (QAction *item : menu->actions())
            out.push_back(item->isSeparator() ? QStringLiteral("---") : item->text().trimmed());
        return out;
    }

    // Looks an item up by the object it carries, with tag 0.
    QAction *itemFor(const QMenu *menu, const QMLibraryItemPtr &item)
    {
        return menuItemForRepresentedObject(menu, item.get(), 0);
    }

    std::shared_ptr<QMDocument> document;
    QMLibrary *library = nullptr;
    QMColorPtr root, child, grandchild;
    QMImagePtr image;
};

// Records the library item behind each choice, so a test can see both what was chosen and how
// often.
struct MenuChoices : QMLibraryMenuTarget {
    std::vector<QMLibraryItemPtr> chosen;
    void menuDidChangeSelection(QAction *item) override { chosen.push_back(representedObject<QMLibraryItem>(item)); }
};

TEST_F(LibraryMenusTest, SubmenusIndentsAndSections)
{
    // Declared before the menu so that it outlives it; the menu reports its choices to this
    // object.
    MenuChoices target;
    QMLibraryMenus::Contents contents;
    contents.includeNullItem = true;
    contents.nullItemTitle = QStringLiteral("None");
    contents.includeColors = true;
    contents.includeImages = true;
    contents.includeGradients = true;
    // The menu is handed over to the caller, here held by the unique pointer.
    std::unique_ptr<QMenu> menu(QMLibraryMenus::menuWithLibrary(library, &target, contents));
    const std::vector<QString> top = titles(menu.get());
    EXPECT_EQ(top.front(), QStringLiteral("None"));
    EXPECT_EQ(std::count(top.begin(), top.end(), QStringLiteral("Gradients")), 0) << "no empty submenu";
    ASSERT_EQ(top.back(), QStringLiteral("Images"));
    EXPECT_TRUE(menu->actions().last()->menu()) << "two kinds of colours, gradients and images: submenus";
    // The level is the distance from the top of the chain of parents: root 0, child 1, grandchild
    // 2.
    EXPECT_EQ(QMLibraryMenus::indentationLevel(itemFor(menu.get(), root)), 0);
    EXPECT_EQ(QMLibraryMenus::indentationLevel(itemFor(menu.get(), child)), 1);
    QAction *deep = itemFor(menu.get(), grandchild);
    ASSERT_TRUE(deep);
    EXPECT_EQ(QMLibraryMenus::indentationLevel(deep), 2);
    // Level 2 is shown as eight spaces, four for each level.
    EXPECT_TRUE(deep->text().startsWith(QStringLiteral("        Grandchild")));
    // Each derived colour follows its parent.
    const auto at = [&](const QMLibraryItemPtr &item) { return menu->actions().indexOf(itemFor(menu.get(), item)); };
    // The three must be consecutive. A derived colour listed elsewhere in the menu would lose the
    // meaning of its indent.
    EXPECT_EQ(at(child), at(root) + 1);
    EXPECT_EQ(at(grandchild), at(child) + 1);
    // The library name "lightGrayColor" appears in the menu as "Light Gray", without the suffix
    // and split at the capital.
    const auto lightGray = std::find(top.begin(), top.end(), QStringLiteral("Light Gray"));
    EXPECT_NE(lightGray, top.end()) << "system colours read as words";
    EXPECT_NE(top.back(), QStringLiteral("---"));

    deep->trigger();
    ASSERT_EQ(target.chosen.size(), 1u);
    EXPECT_EQ(target.chosen.front(), QMLibraryItemPtr(grandchild));

    // A menu made from an explicit list keeps the order given and does not indent, even for a
    // colour with two ancestors above it.
    std::unique_ptr<QMenu> flat(QMLibraryMenus::menuWithLibraryItems({grandchild, library->nullItem()},
                                                                      QStringLiteral("Flat"), library, &target));
    EXPECT_EQ(titles(flat.get()), (std::vector<QString>{QStringLiteral("Grandchild"), QStringLiteral("Unused")}));
    EXPECT_EQ(QMLibraryMenus::indentationLevel(flat->actions().first()), 0);
}

// Unlike colours with images, colours with shadows get no submenus. The entries for adding new
// items close the menu, one for each kind asked for.
TEST_F(LibraryMenusTest, ColoursAndShadowsStayFlatAndTheMenuNeverEndsWithASeparator)
{
    QMLibraryMenus::Contents contents;
    contents.includeColors = true;
    contents.includeShadows = true;
    contents.includeAddNewItems = true;
    contents.includeColorPalette = true;
    std::unique_ptr<QMenu> menu(QMLibraryMenus::menuWithLibrary(library, nullptr, contents));
    for (QAction *item : menu->actions())
        EXPECT_FALSE(item->menu()) << item->text().toStdString();
    const std::vector<QString> top = titles(menu.get());
    EXPECT_EQ(top.front(), QStringLiteral("Color Palette"));
    // The entry for colours comes next to last and the one for shadows last, with no separator
    // after them.
    EXPECT_EQ(top[top.size() - 2], QStringLiteral("Add New Color..."));
    EXPECT_EQ(top.back(), QStringLiteral("Add New Shadow..."));

    QMLibraryMenus::Contents nullOnly;
    nullOnly.includeNullItem = true;
    nullOnly.nullItemTitle = QStringLiteral("No Color");
    std::unique_ptr<QMenu> single(QMLibraryMenus::menuWithLibrary(library, nullptr, nullOnly));
    EXPECT_EQ(titles(single.get()), (std::vector<QString>{QStringLiteral("No Color")}));
    // Without a library no menu is made, even when the requested content is only the null item.
    EXPECT_EQ(QMLibraryMenus::menuWithLibrary(nullptr, nullptr, nullOnly), nullptr);
}

// The reference: try each count in turn until the cut title fits.
QString linearEllipsis(const QString &title, double width, const std::function<double(const QString &)> &measure)
{
    if (measure(title) <= width)
        return title;
    QString tried;
    // A larger i cuts more out of the middle, so the first title that fits is also the longest one
    // that does. If none fits, the most heavily cut title is returned.
    for (qsizetype i = 1; i <= title.size(); ++i) {
        tried = QMLibraryMenus::cutInTheMiddle(title, i);
        if (measure(tried) <= width)
            break;
    }
    return tried;
}

// A bisection can stop one step away from the best cut. Comparing it with the plain scan catches
// that for real font widths.
TEST(QMLibraryMenusTitles, CutsInTheMiddleByBisectionAsTheLinearScanWould)
{
    // Two of the titles have wide letters at one end and narrow ones at the other, so the width
    // saved per character varies as the cut grows.
    const QString examples[] = {
        QStringLiteral("Short"),
        QStringLiteral("A rather long colour name that will not fit in one hundred and eighty points"),
        QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
        QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiWWWWWWWWWWW"),
        QStringLiteral("Ünïcödé näme wïth äccénts änd mörë tëxt thän fïts ïn thë mënü"),
    };
    for (const QString &title : examples) {
        SCOPED_TRACE(title.toStdString());
        const QString cut = QMLibraryMenus::ellipsisedMenuItemString(title);
        EXPECT_EQ(cut, linearEllipsis(title, 180, &QMLibraryMenus::menuTitleWidth));
        EXPECT_LE(QMLibraryMenus::menuTitleWidth(cut), 180);
    }
    EXPECT_EQ(QMLibraryMenus::ellipsisedMenuItemString(QStringLiteral("Short")), QStringLiteral("Short"));
    // With a measure of one point a character the cut is exact and centred.
    const auto count = [](const QString &s) { return double(s.size()); };
    // Two letters, three dots and two letters are exactly 7. Six of the ten letters are gone, the
    // same number from each half.
    EXPECT_EQ(QMLibraryMenus::ellipsisedString(QStringLiteral("abcdefghij"), 7, count), QStringLiteral("ab...ij"));
    // The dots alone measure 3 and do not fit in 2, but they are still returned: the cut never
    // goes below them.
    EXPECT_EQ(QMLibraryMenus::ellipsisedString(QStringLiteral("abcdefghij"), 2, count), QStringLiteral("..."));

    // A document may carry a name of any length: the cut still fits and keeps both ends.
    const QString huge = QStringLiteral("Begin") + QString(50000, QLatin1Char('m')) + QStringLiteral("End");
    // The name has 50008 characters. The linear reference is not run on it, since it might have to
    // measure nearly as many titles, so only the properties of the result are checked.
    const QString cut = QMLibraryMenus::ellipsisedMenuItemString(huge);
    EXPECT_LE(QMLibraryMenus::menuTitleWidth(cut), 180);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("Begin")));
    EXPECT_TRUE(cut.endsWith(QStringLiteral("End")));
    EXPECT_TRUE(cut.contains(QStringLiteral("...")));
}

// Two null items of the same class serve as represented objects, so a lookup that compared content
// instead of identity would confuse them.
TEST(QMMenuAdditions, FindsByIdentityDepthFirst)
{
    QMenu menu;
    auto first = std::make_shared<QMNullItem>();
    auto twin = std::make_shared<QMNullItem>();
    QMenu *submenu = menu.addMenu(QStringLiteral("Sub"));
    QAction *inner = submenu->addAction(QStringLiteral("inner"));
    setRepresentedObject(inner, first);
    setMenuItemTag(inner, 3);
    QAction *later = menu.addAction(QStringLiteral("later"));
    setRepresentedObject(later, first);
    // The search goes into the submenu, and both the object and the tag have to match.
    EXPECT_EQ(menuItemForRepresentedObject(&menu, first.get(), 3), inner);
    // The inner item comes first and carries the same object, but its tag is 3. The later one was
    // never given a tag, which reads as 0.
    EXPECT_EQ(menuItemForRepresentedObject(&menu, first.get(), 0), later);
    EXPECT_EQ(menuItemForRepresentedObject(&menu, twin.get(), 3), nullptr);
    // The first call adds a separator after the submenu and the later item. The second finds one
    // at the end and adds nothing, so three actions remain.
    addSeparatorItemIfNeeded(&menu);
    addSeparatorItemIfNeeded(&menu);
    EXPECT_EQ(menu.actions().size(), 3);
    QMenu empty;
    // An empty menu gets no separator, as there is nothing above it to set apart.
    addSeparatorItemIfNeeded(&empty);
    EXPECT_TRUE(empty.actions().isEmpty());
}

} // namespace
