/*
 * Flattens the graph of providers that place one another into a list, which the usage test then
 * searches.
 */
#include "graphics/QMSymbolProvider.h"

#include <algorithm>
#include <unordered_set>

std::vector<QMSymbolProvider *> QMSymbolProvider::usedSymbolProviders() const
{
    // Walked by index below, since push_back can invalidate iterators.
    std::vector<QMSymbolProvider *> result;
    std::unordered_set<const QMSymbolProvider *> visited;
    // This provider is not marked visited: if A places B and B places A, A's list is B, A.
    for (QMSymbolProvider *p : directlyUsedSymbolProviders())
        if (p && visited.insert(p).second)
            result.push_back(p);
    // result grows while it is walked: each provider's own uses are appended once.
    for (std::size_t i = 0; i < result.size(); ++i)
        for (QMSymbolProvider *p : result[i]->directlyUsedSymbolProviders())
            if (p && visited.insert(p).second)
                result.push_back(p);
    return result;
}

bool QMSymbolProvider::usesSymbolProvider(const QMSymbolProvider *provider) const
{
    const auto used = usedSymbolProviders();
    // Null is never found, as the walk skips null entries.
    return std::find(used.begin(), used.end(), provider) != used.end();
}
