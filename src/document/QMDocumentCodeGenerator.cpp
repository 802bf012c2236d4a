#include "document/QMDocumentCodeGenerator.h"

namespace {
std::shared_ptr<QMDocumentCodeGenerator> &registeredGenerator()
{
    static std::shared_ptr<QMDocumentCodeGenerator> generator;
    return generator;
}
} // namespace

void QMDocumentCodeGenerator::registerGenerator(std::shared_ptr<QMDocumentCodeGenerator> generator)
{
    registeredGenerator() = std::move(generator);
}

QMDocumentCodeGenerator *QMDocumentCodeGenerator::registeredGenerator()
{
    return registeredGenerator().get();
}
