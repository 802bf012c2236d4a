#pragma once

#include <map>
#include <vector>

#include <QString>

#include "graphics/QMGraphic.h"
#include "platform/Value.h"

class QMSymbol;
class QMSymbolProvider;

// Replaces a symbol by a flattened copy of what it shows. The copy needs a temporary document,
// so the document layer implements this and registers it at start-up; until then symbols stay.
class QMSymbolContentReplacer {
public:
    virtual ~QMSymbolContentReplacer() = default;

    // Puts the provider's content, drawn with the parameter values the way the symbol shows
    // it, in the symbol's place; answers the graphics that took it (none when it could not).
    virtual std::vector<QMGraphic::Ptr> replaceSymbolWithContent(QMSymbol &symbol, QMSymbolProvider &provider,
                                                                 const std::map<QString, qm::Value> &parameters,
                                                                 bool transitively) = 0;

    // Not owned; null unregisters.
    static void registerReplacer(QMSymbolContentReplacer *replacer);
    static QMSymbolContentReplacer *registeredReplacer();
};
