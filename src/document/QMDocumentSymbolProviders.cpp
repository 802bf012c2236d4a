// The document's canvases as symbol providers: finding them by identifier, which ones a
// canvas may use without a cycle, and forwarding provider events to every canvas.
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"

QString QMDocument::firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                                      QMGraphicCanvas *inNamespace)
{
    return firstAvailableNameForProposedName(proposedName, defaultName, true,
                                             nullptr);
}

void QMDocument::didAddSymbolProvider(const std::shared_ptr<QMCanvas> &provider)
{
    for (const auto &canvas : allCanvases())
        canvas->didAddSymbolProvider(provider);
}

void QMDocument::didRemoveSymbolProvider(const std::shared_ptr<QMCanvas> &provider)
{
    for (const auto &canvas : allCanvases())
        canvas->didRemoveSymbolProvider(provider);
}

// Canvases become symbol providers with the full canvas model; until then there are none.
std::vector<QMSymbolProvider *> QMDocument::allSymbolProviders() const { return {}; }
QMSymbolProvider *QMDocument::symbolProviderWithID(const QMSymbolProviderID &) const { return nullptr; }
