// The document's small commands: delete, tools and the symbol to place, the display mode
// cycle and the code and library areas.
#include <any>

#include "document/QMAreaVisibilityController.h"
#include "document/QMCanvas.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMDocument.h"
#include "document/QMToolbarButton.h"
#include "graphics/QMSymbolProviderID.h"

namespace {

// The tag that marks the symbol tool. addSymbol puts it on the menu items, and changeTool compares
// a sender's tag with it to decide whether representedObject holds a symbol to place.
constexpr int kSymbolTool = 10;

// The provider ID of what a symbol picker item represents: a symbol canvas (or any symbol
// provider) or already its ID; none for anything else.
QMSymbolProviderID::Ptr symbolProviderIDOfRepresentedObject(const std::any &object)
{
    // The pointer form of any_cast returns null on a mismatch instead of throwing, and it matches
    // only the exact stored type. A shared_ptr to a canvas is therefore not found by the test for
    // a shared_ptr to a provider, and each form needs its own test.
    if (const auto *id = std::any_cast<QMSymbolProviderID::Ptr>(&object))
        return *id;
    if (const auto *canvas = std::any_cast<std::shared_ptr<QMCanvas>>(&object))
        return *canvas ? (*canvas)->symbolProviderID() : nullptr;
    if (const auto *provider = std::any_cast<std::shared_ptr<QMSymbolProvider>>(&object))
        return *provider ? (*provider)->symbolProviderID() : nullptr;
    if (const auto *canvas = std::any_cast<QMCanvas *>(&object))
        return *canvas ? (*canvas)->symbolProviderID() : nullptr;
    if (const auto *provider = std::any_cast<QMSymbolProvider *>(&object))
        return *provider ? (*provider)->symbolProviderID() : nullptr;
    return nullptr;
}

} // namespace

void QMDocument::delete_(qm::ActionSender *)
{
    if (m_canvasView)
        m_canvasView->deleteSelection();
}

void QMDocument::addSymbol(qm::ActionSender *sender)
{
    auto *button = dynamic_cast<QMToolbarButton *>(sender);
    if (!button)
        return;
    button->state = m_canvasView && m_canvasView->symbolProviderIDForNewSymbol() ? 1 : 0;
    QMDocumentChanges::Set<QMCanvas> providers;
    for (QMSymbolProvider *provider : allSymbolProviders())
        if (auto *canvas = dynamic_cast<QMCanvas *>(provider))
            if (auto shared = std::static_pointer_cast<QMCanvas>(canvas->shared_from_this()))
                providers.insert(shared);
    qm::MenuItem::Ptr menu = menuWithSymbolProviders(&providers);
    // The function captures itself by reference so that it can recurse, which holds because it is
    // only called while this method runs. Only leaves get the action and the tag; an item with a
    // submenu just leads to its children.
    std::function<void(const qm::MenuItem::Ptr &)> arm = [&arm](const qm::MenuItem::Ptr &item) {
        if (item->submenu.empty()) {
            item->action = QStringLiteral("didSelectSymbol:");
            item->tag = kSymbolTool;
        }
        for (const auto &child : item->submenu)
            arm(child);
    };
    for (const auto &item : menu->submenu)
        arm(item);
    button->appearanceName = QStringLiteral("NSAppearanceNameAqua");
    button->popUpMenu(menu, qm::Point(0, button->bounds.origin.y + button->bounds.size.height));
}

void QMDocument::didSelectSymbol(qm::ActionSender *sender)
{
    changeTool(sender);
}

void QMDocument::changeTool(qm::ActionSender *sender)
{
    if (!sender)
        return;
    if (m_canvasView) {
        // An object of an unknown type yields a null ID, which is passed on and replaces the
        // symbol chosen before.
        if (sender->tag == kSymbolTool)
            m_canvasView->setSymbolProviderIDForNewSymbol(symbolProviderIDOfRepresentedObject(sender->representedObject));
        m_canvasView->setTool(sender->tag);
    }
    // The sender is marked as on even when there is no canvas view to take the tool.
    sender->state = 1;
}

int QMDocument::nextDisplayMode(int mode)
{
    // Repeated calls run 0, 1, 3, 2 and back to 0; a mode outside this cycle also goes to 0.
    switch (mode) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}

void QMDocument::toggleDisplayMode(qm::ActionSender *)
{
    setDisplayMode(nextDisplayMode(m_displayMode));
}

void QMDocument::toggleDocumentCodePart(qm::ActionSender *sender)
{
    if (m_areaVisibilityController)
        m_areaVisibilityController->toggleCodePart(sender);
}

void QMDocument::toggleDocumentLibraryPart(qm::ActionSender *sender)
{
    if (m_areaVisibilityController)
        m_areaVisibilityController->toggleLibraryPart(sender);
}
