/*
 * Plugs the AppKit generator into the shared machinery. Construction hands the OS X spelling table
 * and the requested version to the Objective-C base, which writes the code. install() makes the
 * class reachable by target number, for single canvases as well as for Stylebooks.
 */
#include "codegen/objc/QMCodeOSXObjectiveC.h"

#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeStylebook.h"
#include "codegen/objc/QMCodeOSXObjectiveCStylebook.h"

QMCodeOSXObjectiveC::QMCodeOSXObjectiveC(const Request &request)
    : QMCodeObjectiveC(request, osxTemplates(), request.osxVersion)
{
}

std::shared_ptr<QMCodeOSXObjectiveC> QMCodeOSXObjectiveC::codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                                        const GraphicSet &selection,
                                                                        const std::shared_ptr<QMLibrary> &library,
                                                                        int memoryManagement, int osxVersion,
                                                                        const QString &stylebookIdentifier)
{
    // setUp is not assigned here and keeps the default that Request gives it.
    Request request;
    request.canvas = canvas;
    request.selection = selection;
    request.library = library;
    request.operatingSystem = kTarget;
    request.memoryManagement = memoryManagement;
    request.osxVersion = osxVersion;
    request.stylebookIdentifier = stylebookIdentifier;
    return std::make_shared<QMCodeOSXObjectiveC>(request);
}

void QMCodeOSXObjectiveC::install()
{
    // Elements are filed under the same class name that allIdentifierSuffixes() looks up, so both
    // have to use generatorClassName().
    registerElementsOfGenerator(generatorClassName());
    QMCode::registerGeneratorClass(generatorClassName(), &QMCodeOSXObjectiveC::allIdentifierSuffixes);
    QMCode::registerMaker(kTarget, [](const Request &request) { return std::make_shared<QMCodeOSXObjectiveC>(request); });
    // Stylebooks have their own maker table, so the target number is registered a second time,
    // with the version and memory option passed on unchanged.
    QMCodeStylebook::registerMaker(kTarget, [](const QMCodeStylebook::Request &request) {
        return std::make_shared<QMCodeOSXObjectiveCStylebook>(request.arguments, request.memoryManagement, request.osxVersion);
    });
}

QMCode::StringSet QMCodeOSXObjectiveC::allIdentifierSuffixes()
{
    return QMCodeElement::allIdentifierSuffixesOfGenerator(generatorClassName());
}
