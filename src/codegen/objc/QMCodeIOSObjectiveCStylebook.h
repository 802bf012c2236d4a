#pragma once

#include "codegen/objc/QMCodeObjectiveCStylebook.h"

class QMDesk;
class QMGraphic;

// The iOS Stylebook (target 2, UIKit): besides the shared parts, the gradient class and the
// colour category it may need, and the styling of UIKit controls from control desks.
class QMCodeIOSObjectiveCStylebook : public QMCodeObjectiveCStylebook {
public:
    QMCodeIOSObjectiveCStylebook(const Arguments &arguments, int memoryManagement, int iosVersion);
    static std::shared_ptr<QMCodeIOSObjectiveCStylebook> stylebookCodeWithIdentifier(
        const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
        const Desks &desks, const std::shared_ptr<QMLibrary> &library, int memoryManagement, int iosVersion);

    int iosVersion() const { return m_iosVersion; }
    void setIosVersion(int value) { m_iosVersion = value; }

    QString gradientClassCode();
    QString colorBlendCategoryCode();
    QString classHeaderCode() override;
    QString declarationOfGeneratedImageGetter(QMCanvas &canvas) override;
    QString publicControlsCustomizationOutlets() override;
    QString publicCustomizationMethods() override;
    // A dictionary literal of the text's colour, font and shadow for UIKit's title attributes.
    QString textStyleDictionaryForTextGraphic(QMGraphic &text, QMCodeProcedural &code);
    QString customizationDeclarations() override;
    QString customizationInfrastructureDeclarations() override;
    QString initializationDeclarations() override;

protected:
    int iosVersionOfCanvases() const override { return m_iosVersion; }
    int osxVersionOfCanvases() const override { return 70; }
    QString supportCode() override;

private:
    QString controlLines(QMDesk &desk);
    QString imageOfState(QMDesk &desk, const char *state) const;
    QString fontExpression(QMGraphic &text, QMCodeProcedural &code) const;
    QString colorExpression(const QMLibraryItemPtr &color, QMCodeProcedural &code) const;
    QString assignmentLines(const QString &name);

    int m_iosVersion = 0;
};
