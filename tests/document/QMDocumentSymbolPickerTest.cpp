// The symbol picker menu: desks with submenus of their canvases, filtered by a provider set.
#include "CanvasTestSupport.h"

namespace {

// Menus are built from small documents and checked by title, action and represented object. When
// one desk remains to be shown, the menu is that desk's list of canvases; with several, each desk
// gets an item with its own submenu. A null provider set means no filter, while an empty set
// leaves nothing. The helpers add named canvases and unpack the menu items.
class DocumentSymbolPickerTest : public CanvasTest {
protected:
    std::shared_ptr<QMCanvas> addCanvas(QMDesk &onDesk, const QString &name)
    {
        auto c = QMCanvas::canvasWithDesk(&onDesk);
        onDesk.addCanvas(c);
        c->setName(name);
        return c;
    }
    static QStringList titles(const std::vector<qm::MenuItem::Ptr> &items)
    {
        QStringList result;
        for (const auto &item : items)
            result << item->title;
        return result;
    }
    static QMSymbolProviderID::Ptr providerID(const qm::MenuItem &item)
    {
        // The pointer form of any_cast gives null on a type mismatch where the reference form
        // would throw, so an item holding something else yields a null ID.
        auto *id = std::any_cast<QMSymbolProviderID::Ptr>(&item.representedObject);
        return id ? *id : nullptr;
    }
};

TEST_F(DocumentSymbolPickerTest, OneDeskAnswersItsSubmenuOfCanvases)
{
    canvas->setName("Button");
    auto knob = addCanvas(*desk, "Knob");
    auto menu = document->menuWithSymbolProviders(nullptr);
    EXPECT_EQ(menu->title, "Desk Submenu");
    ASSERT_EQ(titles(menu->submenu), (QStringList{"Button", "Knob"}));
    // A reference into the menu, valid only while menu is held.
    const qm::MenuItem &item = *menu->submenu[1];
    EXPECT_EQ(item.action, "didSelectSymbol:");
    EXPECT_EQ(item.tag, QMDocument::kSymbolPickerItemTag);
    ASSERT_TRUE(providerID(item));
    EXPECT_TRUE(providerID(item)->isEqual(*knob->symbolProviderID()));
    // The round trip a choice depends on: the ID carried by the item leads back to the very same
    // canvas.
    EXPECT_EQ(document->symbolProviderWithID(*providerID(item)), knob.get());
    EXPECT_TRUE(item.image.isNull());
}

TEST_F(DocumentSymbolPickerTest, SeveralDesksGetOneItemEachOnlyWhenTheyHaveAProviderInTheSet)
{
    desk->setName("Main");
    canvas->setName("Button");
    // A new desk already comes with a canvas, which the test renames through front().
    auto second = document->addNewDesk();
    second->setName("Icons");
    auto icon = second->canvases().front();
    icon->setName("Star");
    auto third = document->addNewDesk();
    third->setName("Others");
    auto other = third->canvases().front();

    auto menu = document->menuWithSymbolProviders(nullptr);
    EXPECT_EQ(menu->title, "Symbol Providers Menu");
    ASSERT_EQ(titles(menu->submenu), (QStringList{"Main", "Icons", "Others"}));
    // Desk items carry no action; they only open their submenu.
    EXPECT_TRUE(menu->submenu[0]->action.isEmpty());
    EXPECT_EQ(titles(menu->submenu[1]->submenu), (QStringList{"Star"}));

    // Icons has no canvas in this set, so the whole desk item goes and not just its submenu
    // entries.
    const QMDocumentChanges::Set<QMCanvas> set{canvas, other};
    menu = document->menuWithSymbolProviders(&set);
    ASSERT_EQ(titles(menu->submenu), (QStringList{"Main", "Others"}));
    EXPECT_EQ(titles(menu->submenu[0]->submenu), (QStringList{"Button"}));

    // The document still has three desks, but only one passes the filter, so the menu collapses to
    // the single-desk form.
    const QMDocumentChanges::Set<QMCanvas> justOne{icon};
    menu = document->menuWithSymbolProviders(&justOne);
    EXPECT_EQ(menu->title, "Desk Submenu");
    EXPECT_EQ(titles(menu->submenu), (QStringList{"Star"}));

    const QMDocumentChanges::Set<QMCanvas> none;
    EXPECT_TRUE(document->menuWithSymbolProviders(&none)->submenu.empty());
}

} // namespace
