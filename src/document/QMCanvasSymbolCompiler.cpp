/*
 * Keeps one process-wide pointer to the symbol compiler, null until one is registered; a later
 * registration replaces it without deleting it.
 */
#include "document/QMCanvasSymbolCompiler.h"

namespace {
QMCanvasSymbolCompiler *&compilerSlot()
{
    static QMCanvasSymbolCompiler *compiler = nullptr;
    return compiler;
}
} // namespace

void QMCanvasSymbolCompiler::registerCompiler(QMCanvasSymbolCompiler *compiler)
{
    compilerSlot() = compiler;
}

QMCanvasSymbolCompiler *QMCanvasSymbolCompiler::registeredCompiler()
{
    return compilerSlot();
}
