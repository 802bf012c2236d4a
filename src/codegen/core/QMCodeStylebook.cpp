/*
 * Keeps a table of generator makers by target code and runs the matching one to fill a result
 * object. Registration must come before the request, since a lookup that finds nothing ends in an
 * empty result. The generator serves a single call: its output is assigned to the result's
 * members, which callers read afterwards.
 */
#include "codegen/core/QMCodeStylebook.h"

#include <map>

namespace {

// The table is built on the first call, so makers can register during static initialisation
// whatever order the source files start in.
std::map<int, QMCodeStylebook::Maker> &stylebookMakers()
{
    static std::map<int, QMCodeStylebook::Maker> makers;
    return makers;
}

bool isStylebookTarget(int operatingSystem)
{
    return operatingSystem == 1 || operatingSystem == 2 || operatingSystem == 4 || operatingSystem == 64
           || operatingSystem == 128;
}

} // namespace

void QMCodeStylebook::registerMaker(int operatingSystem, Maker maker)
{
    // The only check of the target: lookup relies on other codes never entering the table.
    if (!isStylebookTarget(operatingSystem))
        return;
    if (maker)
        stylebookMakers()[operatingSystem] = std::move(maker);
    else
        stylebookMakers().erase(operatingSystem);
}

QMCodeStylebook::Maker QMCodeStylebook::registeredMaker(int operatingSystem)
{
    const auto found = stylebookMakers().find(operatingSystem);
    return found == stylebookMakers().end() ? Maker() : found->second;
}

std::shared_ptr<QMCodeStylebook> QMCodeStylebook::stylebookCodeWithIdentifier(
    const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
    const QMCodeProceduralStylebook::Desks &desks, const std::shared_ptr<QMLibrary> &library, int operatingSystem,
    int memoryManagement, int iosVersion, int osxVersion)
{
    auto result = std::make_shared<QMCodeStylebook>();
    const Maker maker = registeredMaker(operatingSystem);
    // Callers get an object rather than null, here and when the maker returns null; hasGenerator()
    // stays false in both cases.
    if (!maker)
        return result;
    Request request;
    request.arguments = {identifier, projectName, authorName, companyName, desks, library};
    request.operatingSystem = operatingSystem;
    request.memoryManagement = memoryManagement;
    request.iosVersion = operatingSystem == 128 ? 70 : iosVersion;
    request.osxVersion = operatingSystem == 64 ? 90 : osxVersion;
    const std::shared_ptr<QMCodeProceduralStylebook> generator = maker(request);
    if (!generator)
        return result;
    generator->generate();
    result->m_resources = generator->resources();
    result->m_mainResource = generator->mainResource();
    result->m_warnings = generator->warnings();
    result->m_allIdentifiers = generator->allIdentifiers();
    result->m_hasGenerator = true;
    return result;
}
