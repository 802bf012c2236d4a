#pragma once

#include "codegen/swift-csharp/QMCodeSwiftStylebook.h"

// The OS X Swift Stylebook (target 64, AppKit): images made by an NSImage drawing handler.
class QMCodeOSXSwiftStylebook : public QMCodeSwiftStylebook {
public:
    QMCodeOSXSwiftStylebook(const Arguments &arguments, int osxVersion);
    static std::shared_ptr<QMCodeOSXSwiftStylebook> stylebookCodeWithIdentifier(
        const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
        const Desks &desks, const std::shared_ptr<QMLibrary> &library, int osxVersion);
    // Registers the Stylebook maker of target 64 (idempotent).
    static void install();

    int osxVersion() const { return m_osxVersion; }
    void setOsxVersion(int value) { m_osxVersion = value; }

    QString declarationOfGeneratedImageGetter(QMCanvas &canvas) override;

protected:
    int iosVersionOfCanvases() const override { return 60; }
    int osxVersionOfCanvases() const override { return m_osxVersion; }

private:
    int m_osxVersion = 0;
};
