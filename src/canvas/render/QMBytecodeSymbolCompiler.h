#pragma once

#include "document/QMCanvasSymbolCompiler.h"

// Canvases used as symbols compile through the bytecode compiler and draw through the
// interpreter, with the document's renderer (or, without one, the live document) answering
// the names the bytecode uses.
class QMBytecodeSymbolCompiler : public QMCanvasSymbolCompiler {
public:
    // Registers the compiler and the document renderer's runner (idempotent).
    static void install();
    static void uninstall();

    std::shared_ptr<qm::Object> bytecodeWithCanvas(QMCanvas &canvas) override;
    void runBytecode(const std::shared_ptr<qm::Object> &bytecode, qm::DrawingContext &context, qm::ColorSpace colorSpace,
                     std::map<QString, qm::Value> parameterValues, double displayScale, bool flipped,
                     qm::Object &interpreterContext, bool isIOS7) override;
    std::shared_ptr<qm::Object> interpreterContextWithDocument(QMDocument &document) override;
};
