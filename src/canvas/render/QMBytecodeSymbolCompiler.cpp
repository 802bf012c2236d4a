#include "canvas/render/QMBytecodeSymbolCompiler.h"

#include "bytecode/INKCompiler.h"
#include "canvas/render/QMDocumentInterpreterContext.h"
#include "canvas/render/QMDocumentRenderer.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"

namespace {

QMBytecodeSymbolCompiler &instance()
{
    static QMBytecodeSymbolCompiler compiler;
    return compiler;
}

} // namespace

void QMBytecodeSymbolCompiler::install()
{
    QMCanvasSymbolCompiler::registerCompiler(&instance());
    QMDocumentRenderer::setBytecodeRunner(&QMDocumentInterpreterContext::runBytecode);
}

void QMBytecodeSymbolCompiler::uninstall()
{
    if (QMCanvasSymbolCompiler::registeredCompiler() == &instance()) {
        QMCanvasSymbolCompiler::registerCompiler(nullptr);
        QMDocumentRenderer::setBytecodeRunner(nullptr);
    }
}

std::shared_ptr<qm::Object> QMBytecodeSymbolCompiler::bytecodeWithCanvas(QMCanvas &canvas)
{
    auto shared = std::dynamic_pointer_cast<QMCanvas>(canvas.shared_from_this());
    QMDocument *document = canvas.owningDocument();
    if (!shared || !document)
        return nullptr;
    const auto graphics = canvas.allNonHiddenGraphics();
    return INKCompiler::bytecodeWithCanvas(shared, QMCode::GraphicSet(graphics.begin(), graphics.end()),
                                           document->sharedLibrary());
}

void QMBytecodeSymbolCompiler::runBytecode(const std::shared_ptr<qm::Object> &bytecode, QMCanvas &canvas,
                                           qm::DrawingContext &context, std::map<QString, qm::Value> parameterValues,
                                           double displayScale, bool flipped, bool isIOS7)
{
    QMDocument *document = canvas.owningDocument();
    const auto renderer = document ? std::dynamic_pointer_cast<QMDocumentRenderer>(document->renderer()) : nullptr;
    if (!bytecode || !renderer)
        return;
    QMDocumentRenderer::ParameterValues values;
    for (auto &[name, value] : parameterValues)
        values.emplace(name, std::move(value));
    const QString key = canvas.symbolProviderID() ? canvas.symbolProviderID()->key() : QString();
    renderer->runBytecode(key, *bytecode, context, values, displayScale, flipped, isIOS7);
}
