/*
 * Holds one process-wide pointer to the replacer; a later registration simply overwrites the
 * earlier one.
 */
#include "graphics/QMSymbolContentReplacer.h"

namespace {
QMSymbolContentReplacer *g_replacer = nullptr;
}

void QMSymbolContentReplacer::registerReplacer(QMSymbolContentReplacer *replacer)
{
    g_replacer = replacer;
}

QMSymbolContentReplacer *QMSymbolContentReplacer::registeredReplacer()
{
    return g_replacer;
}
