#pragma once

#include "document/QMCanvasSymbolCompiler.h"

// Canvases used as symbols compile through the bytecode compiler and draw through the
// interpreter, with the document's renderer answering the names the bytecode uses.
class QMBytecodeSymbolCompiler : public QMCanvasSymbolCompiler {
public:
    // Registers the compiler and the document renderer's runner (idempotent).
    static void install();
    static void uninstall();

    std::shared_ptr<qm::Object> bytecodeWithCanvas(QMCanvas &canvas) override;
    void runBytecode(const std::shared_ptr<qm::Object> &bytecode, QMCanvas &canvas, qm::DrawingContext &context,
                     std::map<QString, qm::Value> parameterValues, double displayScale, bool flipped,
                     bool isIOS7) override;
};
