#include "canvas/render/QMBytecodeSymbolCompiler.h"

#include "bytecode/INKBytecode.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKInterpreter.h"
#include "canvas/render/QMDocumentInterpreterContext.h"
#include "canvas/render/QMDocumentRenderer.h"
#include "canvas/render/QMLiveDocumentInterpreterContext.h"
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

void QMBytecodeSymbolCompiler::runBytecode(const std::shared_ptr<qm::Object> &bytecode, qm::DrawingContext &context,
                                           qm::ColorSpace colorSpace, std::map<QString, qm::Value> parameterValues,
                                           double displayScale, bool flipped, qm::Object &interpreterContext,
                                           bool isIOS7)
{
    const auto *program = dynamic_cast<const INKBytecode *>(bytecode.get());
    if (!program)
        return;
    const INKParameterValues values = QMLiveDocumentInterpreterContext::interpreterValues(parameterValues, displayScale);
    if (const auto *renderer = dynamic_cast<const QMDocumentRenderer *>(&interpreterContext)) {
        QMDocumentInterpreterContext names(*renderer);
        INKInterpret(*program, context, colorSpace, values, flipped, &names, displayScale, isIOS7);
    } else if (auto *names = dynamic_cast<INKInterpreterContext *>(&interpreterContext)) {
        INKInterpret(*program, context, colorSpace, values, flipped, names, displayScale, isIOS7);
    }
}

std::shared_ptr<qm::Object> QMBytecodeSymbolCompiler::interpreterContextWithDocument(QMDocument &document)
{
    return std::make_shared<QMLiveDocumentInterpreterContext>(document);
}
