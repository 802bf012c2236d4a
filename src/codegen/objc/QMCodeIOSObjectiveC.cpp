/*
 * Connects the iOS Objective-C generator to the rest of the code generation. The constructor hands
 * the iOS templates and version to the shared Objective-C base, and install registers one maker
 * for canvas code and one for Stylebook code under the same target number. install has to run
 * before either can be made through the registries.
 */
#include "codegen/objc/QMCodeIOSObjectiveC.h"

#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeStylebook.h"
#include "codegen/objc/QMCodeIOSObjectiveCStylebook.h"

QMCodeIOSObjectiveC::QMCodeIOSObjectiveC(const Request &request)
    : QMCodeObjectiveC(request, iosTemplates(), request.iosVersion)
{
}

std::shared_ptr<QMCodeIOSObjectiveC> QMCodeIOSObjectiveC::codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                                        const GraphicSet &selection,
                                                                        const std::shared_ptr<QMLibrary> &library,
                                                                        int memoryManagement, int iosVersion,
                                                                        const QString &stylebookIdentifier)
{
    Request request;
    request.canvas = canvas;
    request.selection = selection;
    request.library = library;
    request.operatingSystem = kTarget;
    request.memoryManagement = memoryManagement;
    request.iosVersion = iosVersion;
    request.stylebookIdentifier = stylebookIdentifier;
    return std::make_shared<QMCodeIOSObjectiveC>(request);
}

void QMCodeIOSObjectiveC::install()
{
    // allIdentifierSuffixes looks up the elements' suffixes by this same class name, so the
    // elements are registered before that function is handed over.
    registerElementsOfGenerator(generatorClassName());
    QMCode::registerGeneratorClass(generatorClassName(), &QMCodeIOSObjectiveC::allIdentifierSuffixes);
    QMCode::registerMaker(kTarget, [](const Request &request) { return std::make_shared<QMCodeIOSObjectiveC>(request); });
    QMCodeStylebook::registerMaker(kTarget, [](const QMCodeStylebook::Request &request) {
        return std::make_shared<QMCodeIOSObjectiveCStylebook>(request.arguments, request.memoryManagement, request.iosVersion);
    });
}

QMCode::StringSet QMCodeIOSObjectiveC::allIdentifierSuffixes()
{
    // The control customisation's targets.
    StringSet suffixes = QMCodeElement::allIdentifierSuffixesOfGenerator(generatorClassName());
    // No element contributes this one: the Stylebook code appends it to canvas names. It must also
    // be in QMIdentifiers::allIdentifierSuffixes.
    suffixes.insert(QStringLiteral("Targets"));
    return suffixes;
}
