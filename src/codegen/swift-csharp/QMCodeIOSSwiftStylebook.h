#pragma once

#include "codegen/swift-csharp/QMCodeSwiftStylebook.h"

// The iOS Swift Stylebook (target 128, UIKit): images made in an image context, outlets that
// hand them to interface objects, the colour extension and the two setter protocols.
class QMCodeIOSSwiftStylebook : public QMCodeSwiftStylebook {
public:
    QMCodeIOSSwiftStylebook(const Arguments &arguments, int iosVersion);
    static std::shared_ptr<QMCodeIOSSwiftStylebook> stylebookCodeWithIdentifier(
        const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
        const Desks &desks, const std::shared_ptr<QMLibrary> &library, int iosVersion);
    // Registers the Stylebook maker of target 128 (idempotent).
    static void install();

    int iosVersion() const { return m_iosVersion; }
    void setIosVersion(int value) { m_iosVersion = value; }

    QString declarationOfGeneratedImageGetter(QMCanvas &canvas) override;
    QString customizationInfrastructureDeclarations() override;
    QString colorCategoryCode();

protected:
    int iosVersionOfCanvases() const override { return m_iosVersion; }
    int osxVersionOfCanvases() const override { return 70; }
    QString supportCode() override;

private:
    int m_iosVersion = 0;
};
