#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMSymbol.h"
#include "graphics/QMSymbolProviderID.h"
#include "library/QMLibrary.h"

// Documents whose canvases show themselves through symbols, as opened files, pastes and
// symbols moved between canvases make them: "Ring0" shows "Ring1" … and the last shows
// "Ring0" (one canvas showing itself for a length of 1). Each canvas also holds a rectangle.
namespace symbolcycles {

enum class Origin { File, Paste, Move };

inline const char *nameOf(Origin origin)
{
    switch (origin) {
    case Origin::File: return "file";
    case Origin::Paste: return "paste";
    case Origin::Move: return "move";
    }
    return "";
}

inline QString ringName(int i)
{
    return QStringLiteral("Ring%1").arg(i);
}

// A symbol on the host that names its provider by identifier (which need not exist yet).
inline std::shared_ptr<QMSymbol> addSymbolNaming(QMCanvas &host, const QString &identifier, const qm::Rect &frame)
{
    auto symbol = QMSymbol::symbolWithCanvas(&host);
    symbol->setFrame(frame);
    host.rootGroup()->addGraphic(symbol);
    symbol->setSymbolProviderID(QMSymbolProviderID::symbolProviderIDWithIdentifier(identifier, identifier, QString()));
    return symbol;
}

inline std::shared_ptr<QMCanvas> addRingCanvas(QMDocument &document, int i)
{
    QMDesk &desk = *document.desks().front();
    auto canvas = QMCanvas::canvasWithDesk(&desk);
    desk.addCanvas(canvas);
    canvas->setName(ringName(i));
    canvas->setSize(qm::Size(40, 40));
    auto rect = QMRectangle::rectangleWithCanvas(canvas.get());
    rect->setFrame(qm::Rect(2, 2, 20, 10));
    rect->setFill(document.library()->addColorWithName(QStringLiteral("Ring"), qm::Color::rgb(0.8, 0.2, 0.1)));
    canvas->rootGroup()->addGraphic(rect);
    return canvas;
}

// The ring's canvases in a new document made the given way.
inline std::shared_ptr<QMDocument> documentWithRing(int length, Origin origin)
{
    QMDocument::registerArchiveClasses();
    auto source = QMDocument::makeDocument();
    source->setOperatingSystem(1);
    source->beginChanges();
    std::vector<std::shared_ptr<QMCanvas>> ring;
    for (int i = 0; i < length; ++i)
        ring.push_back(addRingCanvas(*source, i));
    // The last link is made by the origin, except for a file, which holds the whole ring.
    for (int i = 0; i + 1 < length; ++i)
        addSymbolNaming(*ring[i], ring[i + 1]->identifier(), qm::Rect(20, 20, 16, 16));
    if (origin != Origin::Move)
        addSymbolNaming(*ring[length - 1], ring[0]->identifier(), qm::Rect(20, 20, 16, 16));
    source->endChanges();
    auto document = QMDocument::makeDocument();
    document->setOperatingSystem(1);
    switch (origin) {
    case Origin::File:
        if (!document->readFromData(source->archivedData()))
            return nullptr;
        break;
    case Origin::Paste: {
        // A canvas pasted from elsewhere whose symbols name canvases of this document.
        if (length > 1) {
            document->beginChanges();
            auto first = addRingCanvas(*document, 0);
            if (first->identifier() != ring[0]->identifier())
                return nullptr;
            addSymbolNaming(*first, ring[1]->identifier(), qm::Rect(20, 20, 16, 16));
            document->endChanges();
        }
        const QMDocument::CanvasList rest(ring.begin() + (length > 1 ? 1 : 0), ring.end());
        document->addCanvasesWithPasteboardData(QMDocument::pasteboardDataWithCanvases(rest, source->library()), false);
        break;
    }
    case Origin::Move: {
        // A symbol of the first canvas dragged from a scratch canvas onto the last one.
        if (!document->readFromData(source->archivedData()))
            return nullptr;
        const auto canvases = document->allCanvases();
        std::shared_ptr<QMCanvas> last, scratch;
        for (const auto &c : canvases) {
            if (c->name() == ringName(length - 1))
                last = c;
            if (!c->name().startsWith(QStringLiteral("Ring")))
                scratch = c;
        }
        auto symbol = addSymbolNaming(*scratch, ring[0]->identifier(), qm::Rect(0, 0, 16, 16));
        document->desks().front()->moveGraphics({symbol}, scratch.get(), last.get());
        break;
    }
    }
    return document;
}

} // namespace symbolcycles
