#pragma once

#include <map>
#include <memory>

#include <QString>

#include "platform/Object.h"
#include "platform/Value.h"

namespace qm {
class DrawingContext;
}
class QMCanvas;

// Compiles a canvas used as a symbol and draws the compiled form. The bytecode subsystem sits
// above the document and registers its implementation at start-up; until then canvases have
// no bytecode and draw nothing as symbols.
class QMCanvasSymbolCompiler {
public:
    virtual ~QMCanvasSymbolCompiler() = default;

    // The compiled drawing of the canvas's non-hidden graphics; null when it cannot compile.
    virtual std::shared_ptr<qm::Object> bytecodeWithCanvas(QMCanvas &canvas) = 0;
    virtual void runBytecode(const std::shared_ptr<qm::Object> &bytecode, QMCanvas &canvas,
                             qm::DrawingContext &context, std::map<QString, qm::Value> parameterValues,
                             double displayScale, bool flipped, bool isIOS7) = 0;

    // Not owned; null unregisters.
    static void registerCompiler(QMCanvasSymbolCompiler *compiler);
    static QMCanvasSymbolCompiler *registeredCompiler();
};
