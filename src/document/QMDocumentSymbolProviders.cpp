// The document's canvases as symbol providers: finding them by identifier, which ones a
// canvas may use without a cycle, and forwarding provider events to every canvas
// that holds symbols.
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"

namespace {

// Provider events concern the symbols a canvas holds: a document of many pages has many
// canvases and few symbols, and a canvas added tells every other one.
QMDocument::CanvasList canvasesHoldingSymbols(const QMDocument &document)
{
    QMDocument::CanvasList holding;
    for (const auto &desk : document.desks())
        for (const auto &canvas : desk->canvases())
            if (!canvas->symbols().empty())
                holding.push_back(canvas);
    return holding;
}

} // namespace

QString QMDocument::firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                                      QMGraphicCanvas *inNamespace)
{
    return firstAvailableNameForProposedName(proposedName, defaultName, true,
                                             dynamic_cast<const QMCanvas *>(inNamespace));
}

bool QMDocument::isNamingInBatch(QMGraphicCanvas *inNamespace) const
{
    const auto *nameSpace = dynamic_cast<const QMCanvas *>(inNamespace);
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
    std::vector<QMSymbolProvider *> providers;
    for (const auto &canvas : symbolProviderCanvases())
        providers.push_back(canvas.get());
    return providers;
}

std::shared_ptr<QMCanvas> QMDocument::symbolProviderWithIDKey(const QString &key) const
{
    if (!m_symbolProviderCache) {
        QHash<QString, std::shared_ptr<QMCanvas>> cache;
        for (const auto &canvas : symbolProviderCanvases())
            if (const auto providerID = canvas->symbolProviderID())
                cache.insert(providerID->key(), canvas);
        m_symbolProviderCache = std::move(cache);
    }
    return m_symbolProviderCache->value(key);
}

QMSymbolProvider *QMDocument::symbolProviderWithID(const QMSymbolProviderID &providerID) const
{
    return symbolProviderWithIDKey(providerID.key()).get();
}

QMDocumentChanges::Set<QMCanvas> QMDocument::validSymbolProvidersForCanvas(const QMCanvas *canvas) const
{
    QMDocumentChanges::Set<QMCanvas> valid;
    for (const auto &provider : symbolProviderCanvases())
        if (provider.get() != canvas && !provider->usesSymbolProvider(canvas))
            valid.insert(provider);
    return valid;
}

void QMDocument::didAddSymbolProvider(const std::shared_ptr<QMCanvas> &provider)
{
    for (const auto &canvas : canvasesHoldingSymbols(*this))
        canvas->didAddSymbolProvider(provider);
}

void QMDocument::didRemoveSymbolProvider(const std::shared_ptr<QMCanvas> &provider)
{
    for (const auto &canvas : canvasesHoldingSymbols(*this))
        canvas->didRemoveSymbolProvider(provider);
}

void QMDocument::didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier,
                                                               const QString &newIdentifier)
{
    for (const auto &canvas : canvasesHoldingSymbols(*this))
        canvas->didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
}

void QMDocument::symbolProviderDidChangeOldID(const QMSymbolProviderID::Ptr &oldID,
                                              const QMSymbolProviderID::Ptr &newID)
{
    if (!oldID)
        return;
    for (const auto &canvas : canvasesHoldingSymbols(*this))
        canvas->didChangeSymbolProviderOldID(*oldID, newID);
}
