#pragma once

#include <map>
#include <memory>

#include <QString>

#include "platform/Color.h"
#include "platform/Object.h"
#include "platform/Value.h"

namespace qm {
class DrawingContext;
}
class QMCanvas;
class QMDocument;

// Compiles a canvas used as a symbol and draws the compiled form. The bytecode subsystem sits
// above the document and registers its implementation at start-up; until then canvases have
// no bytecode and draw nothing as symbols.
class QMCanvasSymbolCompiler {
public:
    virtual ~QMCanvasSymbolCompiler() = default;

    // The compiled drawing of the canvas's non-hidden graphics; null when it cannot compile.
    virtual std::shared_ptr<qm::Object> bytecodeWithCanvas(QMCanvas &canvas) = 0;
    // Runs compiled drawing; the interpreter context (the document's renderer, or what
    // interpreterContextWithDocument made) answers the library items and nested symbols it
    // names. Cycles are the caller's to stop.
    virtual void runBytecode(const std::shared_ptr<qm::Object> &bytecode, qm::DrawingContext &context,
                             qm::ColorSpace colorSpace, std::map<QString, qm::Value> parameterValues,
                             double displayScale, bool flipped, qm::Object &interpreterContext, bool isIOS7) = 0;
    // The document's own interpreter context, answering from its live library, for drawing
    // without a document renderer. Main thread only.
    virtual std::shared_ptr<qm::Object> interpreterContextWithDocument(QMDocument &document) = 0;

    // Not owned; null unregisters.
    static void registerCompiler(QMCanvasSymbolCompiler *compiler);
    static QMCanvasSymbolCompiler *registeredCompiler();
};
