// A symbol replaced by a flattened copy of its provider's content.
#include "graphics/QMSymbol.h"
#include "graphics/QMSymbolContentReplacer.h"
#include "platform/Logger.h"
#include "platform/UndoManager.h"

// The items are added to the submenu of the menu passed in, and that same menu is returned.
qm::MenuItem &QMSymbol::populatePopUpMenu(qm::MenuItem &menu)
{
    // An empty submenu, or one already ending in a separator, gets no extra separator.
    if (!menu.submenu.empty() && !menu.submenu.back()->isSeparator)
        menu.submenu.push_back(qm::MenuItem::separator());
    auto item = qm::MenuItem::make(QStringLiteral("Replace Symbol With Its Content"),
                                   QStringLiteral("replaceSymbolWithContent"));
    // A weak reference, so an open menu does not keep the symbol alive.
    item->representedObject = std::weak_ptr<QMSymbol>(std::static_pointer_cast<QMSymbol>(sharedGraphic()));
    menu.submenu.push_back(std::move(item));
    return menu;
}

std::vector<QMGraphic::Ptr> QMSymbol::replaceSymbolWithContentTransitively(bool transitively)
{
    QMSymbolContentReplacer *replacer = QMSymbolContentReplacer::registeredReplacer();
    QMSymbolProvider *provider = symbolProvider();
    if (!replacer || !provider)
        return {};
    std::map<QString, qm::Value> values;
    // A parameter without a value is logged and left out of the map, so the replacer finds no
    // entry for it instead of a null one.
    for (const auto &parameter : provider->symbolParameters()) {
        qm::Value value = currentValueOfParameter(*parameter);
        if (value.isNull())
            qm::Logger::log(QStringLiteral("Current value of parameter %1 is nil!").arg(parameter->identifier()));
        else
            values[parameter->identifier()] = value;
    }
    // The replacer takes the symbol out of its group: keep it alive until it returns.
    auto keep = sharedGraphic();
    return replacer->replaceSymbolWithContent(*this, *provider, values, transitively);
}

void QMSymbol::replaceSymbolWithContent()
{
    // Fetched before the replacement: the symbol may be destroyed once that call drops its own
    // reference, so nothing after it may touch this object.
    qm::UndoManager *undo = undoManager();
    replaceSymbolWithContentTransitively(true);
    if (undo)
        undo->setActionName(QStringLiteral("Replace Symbol with its Content"));
}
