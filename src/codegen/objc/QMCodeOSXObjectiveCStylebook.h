/*
 * Declares the AppKit Stylebook generator. One version number, set at construction, decides how
 * image getters are written and is also handed to the code of the canvases, so both target the
 * same system.
 */
#pragma once

#include "codegen/objc/QMCodeObjectiveCStylebook.h"

// The OS X Stylebook (target 1, AppKit).
class QMCodeOSXObjectiveCStylebook : public QMCodeObjectiveCStylebook {
public:
    QMCodeOSXObjectiveCStylebook(const Arguments &arguments, int memoryManagement, int osxVersion);
    static std::shared_ptr<QMCodeOSXObjectiveCStylebook> stylebookCodeWithIdentifier(
        const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
        const Desks &desks, const std::shared_ptr<QMLibrary> &library, int memoryManagement, int osxVersion);

    int osxVersion() const { return m_osxVersion; }
    void setOsxVersion(int value) { m_osxVersion = value; }

    QString declarationOfGeneratedImageGetter(QMCanvas &canvas) override;
    QString classHeaderCode() override;

protected:
    // A fixed value, since this target does not let the caller choose an iOS version.
    int iosVersionOfCanvases() const override { return 60; }
    int osxVersionOfCanvases() const override { return m_osxVersion; }

private:
    // Compared with 80 when an image getter is written.
    int m_osxVersion = 0;
};
