#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "codegen/core/QMCodeProceduralStylebook.h"
#include "document/QMGeneratedCode.h"

// The result of one Stylebook generation as the document keeps it, and the entry point that
// picks the target's Stylebook generator. Languages register their makers by target code; a
// target without a maker gives an empty result.
class QMCodeStylebook : public QMGeneratedCode {
public:
    // Everything a language's Stylebook maker may take from the caller. The entry point fixes
    // the OS X version at 90 for target 64 and the iOS version at 70 for target 128.
    struct Request {
        QMCodeProceduralStylebook::Arguments arguments;
        int operatingSystem = 0;
        int memoryManagement = 0;
        int iosVersion = 0;
        int osxVersion = 0;
    };
    using Maker = std::function<std::shared_ptr<QMCodeProceduralStylebook>(const Request &request)>;
    // Only the Stylebook targets (1, 2, 4, 64, 128) take a maker; an empty maker removes it.
    static void registerMaker(int operatingSystem, Maker maker);
    static Maker registeredMaker(int operatingSystem);

    static std::shared_ptr<QMCodeStylebook> stylebookCodeWithIdentifier(
        const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
        const QMCodeProceduralStylebook::Desks &desks, const std::shared_ptr<QMLibrary> &library,
        int operatingSystem, int memoryManagement, int iosVersion, int osxVersion);

    const QMCodeResources &resources() const override { return m_resources; }
    QString mainResource() const override { return m_mainResource; }
    QString resourceForCopy() const override { return m_mainResource; }
    const QMCodeWarningList &warnings() const override { return m_warnings; }
    const QMCodeIdentifiers &allIdentifiers() const override { return m_allIdentifiers; }
    // Whether a generator ran (false: the target has none, every property is empty).
    bool hasGenerator() const { return m_hasGenerator; }

private:
    QMCodeResources m_resources;
    QString m_mainResource;
    QMCodeWarningList m_warnings;
    QMCodeIdentifiers m_allIdentifiers;
    bool m_hasGenerator = false;
};
