#include "document/QMDocumentCodeGenerator.h"

namespace {
std::shared_ptr<QMDocumentCodeGenerator> &registered()
{
    static std::shared_ptr<QMDocumentCodeGenerator> generator;
    return generator;
}
} // namespace

void QMDocumentCodeGenerator::registerGenerator(std::shared_ptr<QMDocumentCodeGenerator> generator)
{
    registered() = std::move(generator);
}

QMDocumentCodeGenerator *QMDocumentCodeGenerator::registeredGenerator()
{
    return registered().get();
}
