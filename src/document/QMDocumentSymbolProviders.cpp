// The document's canvases as symbol providers: finding them by identifier, which ones a
// canvas may use without a cycle, and forwarding provider events to every canvas
// that holds symbols.
#include <algorithm>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"

// ---- Canvases holding symbols ---------------------------------------------------------------

QMDocument::CanvasList QMDocument::canvasesHoldingSymbols() const
{
    // The candidate set is pruned as it is read, although the method is const. deskDidAddCanvas
    // and canvasMayHaveChangedSymbols put canvases in without looking at their symbols, so the
    // real test happens here, once per event.
    CanvasList holding;
    for (auto it = m_possibleSymbolHolders.begin(); it != m_possibleSymbolHolders.end();) {
        // The candidate is a bare pointer and serves only as a lookup key; it is not dereferenced
        // until the weak reference stored for it has been locked.
        const auto member = m_deskCanvases.find(*it);
        std::shared_ptr<QMCanvas> canvas = member != m_deskCanvases.end() ? member->second.canvas.lock() : nullptr;
        // A canvas found without symbols stays out until its tree changes again.
        if (!canvas || canvas->symbols().empty()) {
            // erase() hands back the next iterator, so this branch must not advance again.
            it = m_possibleSymbolHolders.erase(it);
            continue;
        }
        holding.push_back(std::move(canvas));
        ++it;
    }
    // Sorting by key gives the forwarded events an order that does not depend on how the set
    // iterates.
    std::sort(holding.begin(), holding.end(), [](const auto &l, const auto &r) { return l->key() < r->key(); });
    return holding;
}

void QMDocument::deskDidAddCanvas(const QMDesk &desk, const std::shared_ptr<QMCanvas> &canvas)
{
    // A desk being built joins with all its canvases when it joins the document.
    if (!canvas || std::none_of(m_desks.begin(), m_desks.end(), [&](const auto &d) { return d.get() == &desk; }))
        return;
    // The entry counts the desks holding the canvas. With two desks the count is 2: the first
    // removal leaves 1 and keeps the entry, the second reaches 0 and erases it.
    DeskCanvas &member = m_deskCanvases[canvas.get()];
    ++member.desks;
    member.canvas = canvas;
    m_possibleSymbolHolders.insert(canvas.get());
}

void QMDocument::deskDidRemoveCanvas(const QMDesk &desk, const QMCanvas &canvas)
{
    if (std::none_of(m_desks.begin(), m_desks.end(), [&](const auto &d) { return d.get() == &desk; }))
        return;
    const auto member = m_deskCanvases.find(&canvas);
    // The end check must come before the decrement, which changes the stored count even when the
    // method returns here.
    if (member == m_deskCanvases.end() || --member->second.desks > 0)
        return;
    m_deskCanvases.erase(member);
    m_possibleSymbolHolders.erase(&canvas);
}

void QMDocument::canvasMayHaveChangedSymbols(const QMCanvas &canvas)
{
    // Canvases outside the document's desks are ignored. Inserting one that is already a candidate
    // changes nothing.
    if (m_deskCanvases.contains(&canvas))
        m_possibleSymbolHolders.insert(&canvas);
}

QString QMDocument::firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                                      QMGraphicCanvas *inNamespace)
{
    return firstAvailableNameForProposedName(proposedName, defaultName, true,
                                             dynamic_cast<const QMCanvas *>(inNamespace));
}

bool QMDocument::isNamingInBatch(QMGraphicCanvas *inNamespace) const
{
    const auto *nameSpace = dynamic_cast<const QMCanvas *>(inNamespace);
    // Carried names count only for the same namespace, where null matches null. A reserved
    // identifier set counts for any namespace.
    return (m_carriedNames && m_carriedNames->inBatch && m_carriedNames->nameSpace == nameSpace)
        || m_reservedIdentifiersInMultipleNameAddition != nullptr;
}

QMDocument::CanvasList QMDocument::symbolProviderCanvases() const
{
    CanvasList providers;
    for (const auto &canvas : allCanvases())
        if (canvas->isAvailableAsSymbol())
            providers.push_back(canvas);
    return providers;
}

std::vector<QMSymbolProvider *> QMDocument::allSymbolProviders() const
{
    // These pointers own nothing and the list of shared pointers they come from is temporary, so
    // they last only as long as something else holds the canvases.
    std::vector<QMSymbolProvider *> providers;
    for (const auto &canvas : symbolProviderCanvases())
        providers.push_back(canvas.get());
    return providers;
}

std::shared_ptr<QMCanvas> QMDocument::symbolProviderWithIDKey(const QString &key) const
{
    // The table is built on the first lookup and then reused, so a change to the providers or
    // their identifiers shows up only after the cache has been reset.
    if (!m_symbolProviderCache) {
        QHash<QString, std::shared_ptr<QMCanvas>> cache;
        // Canvases without an identifier are left out, and with equal keys the later canvas
        // replaces the earlier one.
        for (const auto &canvas : symbolProviderCanvases())
            if (const auto providerID = canvas->symbolProviderID())
                cache.insert(providerID->key(), canvas);
        m_symbolProviderCache = std::move(cache);
    }
    // An unknown key yields a null pointer.
    return m_symbolProviderCache->value(key);
}

QMSymbolProvider *QMDocument::symbolProviderWithID(const QMSymbolProviderID &providerID) const
{
    // The raw pointer outlives the temporary because the cache keeps its own shared reference.
    return symbolProviderWithIDKey(providerID.key()).get();
}

QMDocumentChanges::Set<QMCanvas> QMDocument::validSymbolProvidersForCanvas(const QMCanvas *canvas) const
{
    QMDocumentChanges::Set<QMCanvas> valid;
    // A provider that already uses this canvas would close a loop. If A uses B, then A is not
    // offered to B, while B stays available to A unless it uses A.
    for (const auto &provider : symbolProviderCanvases())
        if (provider.get() != canvas && !provider->usesSymbolProvider(canvas))
            valid.insert(provider);
    return valid;
}

void QMDocument::didAddSymbolProvider(const std::shared_ptr<QMCanvas> &provider)
{
    // The loop runs over a separate list of shared pointers, so a canvas that reports changed
    // symbols while handling the event does not disturb the iteration.
    for (const auto &canvas : canvasesHoldingSymbols())
        canvas->didAddSymbolProvider(provider);
}

void QMDocument::didRemoveSymbolProvider(const std::shared_ptr<QMCanvas> &provider)
{
    for (const auto &canvas : canvasesHoldingSymbols())
        canvas->didRemoveSymbolProvider(provider);
}

void QMDocument::didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier,
                                                               const QString &newIdentifier)
{
    for (const auto &canvas : canvasesHoldingSymbols())
        canvas->didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
}

void QMDocument::symbolProviderDidChangeOldID(const QMSymbolProviderID::Ptr &oldID,
                                              const QMSymbolProviderID::Ptr &newID)
{
    // The old identifier is dereferenced below and must exist; the new one is passed on as a
    // pointer and may be null.
    if (!oldID)
        return;
    for (const auto &canvas : canvasesHoldingSymbols())
        canvas->didChangeSymbolProviderOldID(*oldID, newID);
}
