// The symbol picker: the document's canvases grouped by desk, for choosing a symbol's provider.
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"

qm::MenuItem::Ptr QMDocument::menuWithSymbolProviders(const QMDocumentChanges::Set<QMCanvas> *providers) const
{
    auto menu = qm::MenuItem::make(QStringLiteral("Symbol Providers Menu"));
    for (const auto &desk : m_desks) {
        qm::MenuItem::Ptr deskItem;
        for (const auto &canvas : desk->canvases()) {
            if (providers && !providers->contains(canvas))
                continue;
            if (!deskItem) {
                deskItem = qm::MenuItem::make(desk->name());
                menu->submenu.push_back(deskItem);
            }
            auto item = qm::MenuItem::make(canvas->name(), QStringLiteral("didSelectSymbol:"), kSymbolPickerItemTag);
            item->representedObject = canvas->symbolProviderID();
            // No thumbnail here: canvas thumbnails are drawn by the canvas module's renderers.
            deskItem->submenu.push_back(std::move(item));
        }
    }
    if (menu->submenu.size() == 1) {
        auto deskMenu = qm::MenuItem::make(QStringLiteral("Desk Submenu"));
        deskMenu->submenu = menu->submenu.front()->submenu;
        return deskMenu;
    }
    return menu;
}
