// The font pop-ups with their controller against a target: what each choice writes and what
// the pop-ups then list and show.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>

#include "library/QMFont.h"
#include "ui/controls/QMFontFacePopUpButton.h"
#include "ui/controls/QMFontFamilyPopUpButton.h"
#include "ui/controls/QMFontSelectionController.h"
#include "ui/controls/QMFontSizePopUpButton.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "foundation/QMValueBox.h"

namespace {

// Separators become "---", so a comparison covers the grouping and order of a menu as well as its
// texts.
std::vector<QString> menuTitles(const QMenu *menu)
{
    std::vector<QString> out;
    for (QAction *item : menu->actions())
        out.push_back(item->isSeparator() ? QStringLiteral("---") : item->text());
    return out;
}

// Looks only at the menu's own items, not into submenus, and returns the first exact match or
// null.
QAction *topItemTitled(const QMenu *menu, const QString &title)
{
    for (QAction *item : menu->actions())
        if (item->text() == title)
            return item;
    return nullptr;
}

class FontSelectionTest : public ::testing::Test {
protected:
    // The pop-ups are handed over before the font is bound, so the controller already has them
    // when the first font arrives. The target gets its font before that binding too, so each test
    // begins from the default font. The size of 30 differs from the 14 that the system font sets,
    // which lets the tests tell a kept size from a written one.
    void SetUp() override
    {
        controller.setPopUps(&family, &face, &size);
        size.bind(&target, QStringLiteral("fontSize"));
        target.setValueForKey(QMValueBox<QMFont>::box(QMFont::defaultFont()), QStringLiteral("font"));
        target.setValueForKey(30.0, QStringLiteral("fontSize"));
        controller.bind(&target, QStringLiteral("font"));
    }

    // Reads the font back from the target and not from the controller, so a choice that never
    // reached the binding shows up.
    QMFont::FontPtr targetFont() const
    {
        return QMValueBox<QMFont>::unbox(target.valueForKey(QStringLiteral("font")));
    }

    // Members are destroyed in reverse order, so the controller goes before the pop-ups and the
    // target whose addresses it was given.
    QMObjectController target;
    QMFontFamilyPopUpButton family;
    QMFontFacePopUpButton face;
    QMFontSizePopUpButton size;
    QMFontSelectionController controller;
};

TEST_F(FontSelectionTest, TheIOSSystemFontTakesTheFirstSystemFaceAndSize14)
{
    QAction *system = topItemTitled(family.menu(), QStringLiteral("iOS System Font"));
    ASSERT_TRUE(system);
    // trigger() sends the action's signal just as a user's choice from the menu would.
    system->trigger();
    const QMFont::FontList &systemFonts = QMFont::iosSystemFonts();
    ASSERT_FALSE(systemFonts.empty());
    EXPECT_EQ(targetFont(), systemFonts.front());
    EXPECT_EQ(target.valueForKey(QStringLiteral("fontSize")).toDouble(), 14);
    std::vector<QString> faces;
    for (const auto &font : systemFonts)
        faces.push_back(font->systemName());
    // The face menu must list the system fonts alone and in list order, with no separator or
    // leftover face of the default font.
    EXPECT_EQ(menuTitles(face.menu()), faces);
    EXPECT_EQ(face.titleOfSelectedItem(), systemFonts.front()->systemName());
    EXPECT_EQ(family.titleOfSelectedItem(), QStringLiteral("iOS System Font"));
    // The size follows through its binding: 14 is the named "System" size of iOS.
    EXPECT_EQ(size.titleOfSelectedItem(), QStringLiteral("System"));
}

TEST_F(FontSelectionTest, AnIOSFamilyIsRepeatedAtTheTopAndLeavesTheSize)
{
    QMenu *iosFonts = nullptr;
    for (QAction *item : family.menu()->actions())
        if (item->menu() && item->text() == QStringLiteral("iOS Fonts"))
            iosFonts = item->menu();
    ASSERT_TRUE(iosFonts);
    ASSERT_GE(iosFonts->actions().size(), 2);
    QAction *second = iosFonts->actions()[1];
    // Copied before the choice, because triggering the item changes the family menu.
    const QString name = second->text();
    second->trigger();
    const QMFont::FontList &members = QMFont::iosFontsDictionary().at(name);
    EXPECT_EQ(targetFont(), members.front());
    EXPECT_EQ(target.valueForKey(QStringLiteral("fontSize")).toDouble(), 30);
    const std::vector<QString> top = menuTitles(family.menu());
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top[0], name);
    EXPECT_EQ(top[1], QStringLiteral("---"));
    EXPECT_EQ(top[2], QStringLiteral("Mac OS X System Font"));
    // The shown item is the copy at the top of the menu, not the one in the submenu that was
    // triggered.
    EXPECT_EQ(family.selectedItem(), family.menu()->actions().first());
    EXPECT_EQ(family.titleOfSelectedItem(), name);

    // Another face of the family writes only the font.
    if (members.size() > 1) {
        // Face items stand in the order of the family's members, so index 1 must write members[1].
        // A family with a single face has nothing to switch to and is passed over.
        face.menu()->actions()[1]->trigger();
        EXPECT_EQ(targetFont(), members[1]);
        EXPECT_EQ(target.valueForKey(QStringLiteral("fontSize")).toDouble(), 30);
    }
}

TEST_F(FontSelectionTest, TheIOSSizeMenuNamesSizesAndFallsBackToCustom)
{
    // Choosing an iOS font on the controller is enough to give the size menu the iOS names; the
    // family menu is not involved.
    controller.setSelectedFont(QMFont::iosSystemFonts().front());
    EXPECT_EQ(menuTitles(size.menu()),
              (std::vector<QString>{QStringLiteral("Custom"), QStringLiteral("---"), QStringLiteral("Small System"),
                                    QStringLiteral("System"), QStringLiteral("Label"), QStringLiteral("Button")}));
    struct Case {
        double size;
        const char *shown;
    };
    // A size need not match exactly to get a name: 14.4 still shows "System", whose own size is
    // 14, but 15 is a full point away and shows "Custom", as does 0. The sizes are set on the
    // target, so they reach the pop-up through its binding.
    for (const Case &c : {Case{14.4, "System"}, Case{15, "Custom"}, Case{17.2, "Label"}, Case{0, "Custom"}}) {
        SCOPED_TRACE(c.size);
        target.setValueForKey(c.size, QStringLiteral("fontSize"));
        EXPECT_EQ(size.titleOfSelectedItem(), QString::fromLatin1(c.shown));
    }
    QLineEdit field;
    field.setText(QStringLiteral("21"));
    // The field has to be attached before "Custom" is triggered, since that item has no size of
    // its own.
    size.setSizeTextField(&field);
    size.menu()->actions().first()->trigger(); // "Custom" takes the field's value
    EXPECT_EQ(target.valueForKey(QStringLiteral("fontSize")).toDouble(), 21);
    topItemTitled(size.menu(), QStringLiteral("Button"))->trigger();
    EXPECT_EQ(target.valueForKey(QStringLiteral("fontSize")).toDouble(), 18);
}

TEST_F(FontSelectionTest, AFontFromTheBindingIsNotWrittenBack)
{
    int writes = 0;
    // Observing starts after SetUp, so its writes are not counted. The set below counts once, and
    // a controller that wrote the font back would make it two.
    target.observeBindingPath(QStringLiteral("font"), [&] { ++writes; });
    target.setValueForKey(QMValueBox<QMFont>::box(QMFont::iosSystemFonts().front()), QStringLiteral("font"));
    EXPECT_EQ(writes, 1) << "the controller took it without writing it again";
    EXPECT_EQ(controller.selectedFont(), QMFont::iosSystemFonts().front());
    // A lookup that finds no faces answers an empty list instead of failing.
    EXPECT_TRUE(QMFontSelectionController::facesForFamily(QStringLiteral("Any"), 3).empty());
}

} // namespace
