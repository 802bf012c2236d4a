#pragma once

#include "codegen/core/QMCodeProceduralStylebook.h"

// The C# Stylebook (target 4): one class inside the project's namespace with static
// properties for the global items (set by a static constructor, images loaded on first use),
// the drawing methods, image properties and methods, outlets and the colour-blending extension.
class QMCodeIOSMonoTouchStylebook : public QMCodeProceduralStylebook {
public:
    QMCodeIOSMonoTouchStylebook(const Arguments &arguments, int iosVersion);
    static std::shared_ptr<QMCodeIOSMonoTouchStylebook> stylebookCodeWithIdentifier(
        const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
        const Desks &desks, const std::shared_ptr<QMLibrary> &library, int iosVersion);
    // Registers the Stylebook maker of target 4 (idempotent).
    static void install();

    int iosVersion() const { return m_iosVersion; }
    void setIosVersion(int value) { m_iosVersion = value; }
    // The namespace: the project name as an identifier, or a default.
    QString namespaceName() const;

    QString implementationFileName() const override { return identifier() + QStringLiteral(".cs"); }
    std::shared_ptr<QMCodeProcedural> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas) override;
    int defaultMethodIndent() const override { return 2; }
    QMCodeResources sourceCodeResources() override;
    QString cacheDeclarations() override;
    QString initializationMethodPrefix() override;
    QString localInitializationDeclarationsHasGradients(bool hasGradients) override;
    QString declarationOfColorGetter(QMLibraryItem &color) override;
    QString declarationOfGradientGetter(QMLibraryItem &gradient) override;
    QString declarationOfShadowGetter(QMLibraryItem &shadow) override;
    QString declarationOfImageGetter(QMLibraryItem &image) override;
    QString declarationOfVariableGetter(QMVariable &variable, const QString &localDeclarations,
                                        QMCodeProcedural &code) override;
    QString codeForCallingDrawingMethodOfCanvas(QMCanvas &canvas) override;
    QString declarationOfGeneratedImageGetter(QMCanvas &canvas) override;
    QString customizationInfrastructureDeclarations() override;
    QString implementationCode() override;
    QString colorBlendCategoryCode();

private:
    int m_iosVersion = 0;
};
