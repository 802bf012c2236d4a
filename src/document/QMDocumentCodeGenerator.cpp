#include "document/QMDocumentCodeGenerator.h"

namespace {
std::shared_ptr<QMDocumentCodeGenerator> &generatorSlot()
{
    static std::shared_ptr<QMDocumentCodeGenerator> generator;
    return generator;
}
} // namespace

void QMDocumentCodeGenerator::registerGenerator(std::shared_ptr<QMDocumentCodeGenerator> generator)
{
    generatorSlot() = std::move(generator);
}

QMDocumentCodeGenerator *QMDocumentCodeGenerator::registeredGenerator()
{
    return generatorSlot().get();
}
