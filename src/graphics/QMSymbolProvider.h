#pragma once

#include <vector>

#include "graphics/QMSymbolParameter.h"
#include "graphics/QMSymbolProviderID.h"

// A canvas used as a symbol: what symbols ask of the canvas they place. The document layer
// implements it.
class QMSymbolProvider {
public:
    virtual ~QMSymbolProvider() = default;

    virtual QMSymbolProviderID::Ptr symbolProviderID() const = 0;
    // The parameters the provider's drawing takes, the frame among them.
    virtual std::vector<QMSymbolParameter::Ptr> symbolParameters() const = 0;
    // The providers that symbols directly in this provider's graphic tree place, in tree
    // order; symbols nested in those providers are not followed.
    virtual std::vector<QMSymbolProvider *> directlyUsedSymbolProviders() const = 0;

    // Every provider reachable through symbols, each once, breadth first. Documents from
    // outside may hold cycles (a canvas placing itself through other canvases): the walk keeps
    // a visited set, and a provider on a cycle lists itself.
    std::vector<QMSymbolProvider *> usedSymbolProviders() const;
    bool usesSymbolProvider(const QMSymbolProvider *provider) const;
};

// What symbols ask of the document: finding providers by identifier and bracketing inspector
// refreshes. The document implements it beside its graphic-document interface.
class QMSymbolProviderSource {
public:
    virtual ~QMSymbolProviderSource() = default;

    // None when no canvas of the document has that identifier.
    virtual QMSymbolProvider *symbolProviderWithID(const QMSymbolProviderID &providerID) const = 0;
    virtual std::vector<QMSymbolProvider *> allSymbolProviders() const = 0;
    virtual void beginInspectorRefresh() = 0;
    virtual void endInspectorRefresh() = 0;
};
